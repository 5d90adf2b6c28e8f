/*
 * Reports the script reader installed only when the AviSynth key's default value reads as a
 * non-empty string.
 */
#include "effects/ScriptReaderCheck.h"

#include "base/RegistryRoutines.h"

namespace ScriptReaderCheck {

bool Installed()
{
    const RegistryRoutines key(QStringLiteral("SOFTWARE\\AviSynth"), QString());
    const QVariant value = key.GetRegistryValue(QString());
    return value.typeId() == QMetaType::QString && !value.toString().isEmpty();
}

} // namespace ScriptReaderCheck
