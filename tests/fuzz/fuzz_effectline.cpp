// Effect lines and effects scripts read back by the creator: any bytes give
// a script's video paths and effect lines, and each line a page's fields,
// without a crash. Properties: the lists read, written as a script again,
// read back the same; a page's fields read from a line, written as the
// page's line again, read back the same (for field texts without commas
// and double quotes, which the line format does not escape).
#include "FuzzCheck.h"
#include "effects/AvsScript.h"
#include "effects/EffectLines.h"

#include <cstddef>
#include <cstdint>

namespace {

bool anyContains(const QStringList &texts, const char *what)
{
    for (const QString &text : texts)
        if (text.contains(QLatin1String(what)))
            return true;
    return false;
}

void checkScript(const QString &text)
{
    const AvsScript::Contents first = AvsScript::ParseScriptText(text);
    FUZZ_CHECK(first.text.endsWith(QStringLiteral("\r\n")) || first.text.isEmpty());
    for (const QString &effect : first.effectLines)
        FUZZ_CHECK(!effect.isEmpty() && effect == TrimBlanks(effect));

    // A path or a line holding what marks the other kind of line is read as
    // both, and an effect line that starts like the join line is taken for
    // it; such lists cannot come back unchanged.
    if (anyContains(first.videoPaths, "videoclip =") || anyContains(first.effectLines, "Directshowsource(")
        || anyContains(first.effectLines, "videoclip = File1"))
        return;
    for (const QString &effect : first.effectLines)
        if (effect.startsWith(QLatin1String("File1")))
            return;
    const QString written = AvsScript::CreateAVS(first.videoPaths, first.effectLines, false);
    const QString stored = AvsScript::DecodeScriptBytes(AvsScript::ScriptFileBytes(written));
    FUZZ_CHECK(stored == written + QStringLiteral("\r\n"));
    const AvsScript::Contents second = AvsScript::ParseScriptText(stored);
    FUZZ_CHECK(second.videoPaths == first.videoPaths);
    QStringList videoEffects;
    // An audio line is not read back, unless it holds what marks an effect.
    for (const QString &effect : first.effectLines)
        if (EffectLineName(effect) != QLatin1String("WavSource")
            || (effect.contains(QLatin1String("videoclip =")) && !effect.contains(QLatin1String("videoclip = File1"))))
            videoEffects << effect;
    FUZZ_CHECK(second.effectLines == videoEffects);
}

void checkEffectLine(const QString &line)
{
    GetIconEffectIdByName(line);
    const EffectFields fields = ParseEffectLine(line);
    if (fields.page.isEmpty())
        return;
    FUZZ_CHECK(FindEffectPage(fields.page) != nullptr);
    FUZZ_CHECK(fields.fields.keys() == InitialEffectFields(fields.page).fields.keys());
    const BuiltEffectLine built = BuildEffectLine(fields);
    if (!built.problem.isEmpty()) {
        FUZZ_CHECK(fields.field(QStringLiteral("txtSubTitleText")).isEmpty());
        return;
    }
    FUZZ_CHECK(built.icon == FindEffectPage(fields.page)->icon);
    FUZZ_CHECK(EffectLineName(built.line) != QString());
    const QStringList texts = fields.fields.values();
    if (anyContains(texts, ",") || anyContains(texts, "\""))
        return;
    FUZZ_CHECK(ParseEffectLine(built.line) == fields);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = AvsScript::DecodeScriptBytes(bytes);
    checkScript(text);
    const AvsScript::Contents contents = AvsScript::ParseScriptText(text);
    for (const QString &line : contents.text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        checkEffectLine(line);
    for (const QString &effect : contents.effectLines)
        checkEffectLine(effect);
    return 0;
}
