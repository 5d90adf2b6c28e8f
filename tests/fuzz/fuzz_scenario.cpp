// Scenario reader: any bytes parse without a crash (deep nesting is
// refused, never recursed into); the fields read, written back by the
// program's writer, read back the same; and the settings a run takes from
// them hold only what their fields may hold: a list field a text of its
// list (or its initial value), ManualRes 0 or 1 (or its initial value), a
// number field the text stored.
#include "FuzzCheck.h"
#include "scenarios/ScenarioFile.h"
#include "scenarios/ScenarioLists.h"

#include <cstddef>
#include <cstdint>

namespace {

void CheckSettings(const ScenarioDocument &doc)
{
    const ScenarioSettings initial;
    const ScenarioSettings settings = ScenarioSettingsFromDocument(doc.fields);
    for (const ScenarioFieldInfo &field : ScenarioFields()) {
        const QString value = settings.value(field.tag);
        const bool stored = doc.has(field.tag) && value == doc.field(field.tag);
        switch (field.kind) {
        case ScenarioFieldInfo::List:
            FUZZ_CHECK(value == initial.value(field.tag)
                       || ScenarioLists::PositionOf(ScenarioLists::ForTag(field.tag), value) > 0);
            FUZZ_CHECK(stored || value == initial.value(field.tag));
            break;
        case ScenarioFieldInfo::Number:
            FUZZ_CHECK(doc.has(field.tag) ? stored : value == initial.value(field.tag));
            break;
        case ScenarioFieldInfo::Check:
            FUZZ_CHECK(value == initial.value(field.tag) || value == QLatin1String("0") || value == QLatin1String("1"));
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ScenarioDocument doc = ParseScenarioFile(bytes);
    if (!doc.parsed)
        return 0;
    ScenarioSettings settings;
    const auto &fields = ScenarioFields();
    for (int i = 0; i < fields.size(); ++i)
        if (doc.has(fields[i].tag))
            settings.setValue(i, doc.field(fields[i].tag));
    const ScenarioDocument again = ParseScenarioFile(FormatScenarioFile(settings));
    FUZZ_CHECK(again.parsed);
    for (int i = 0; i < fields.size(); ++i)
        FUZZ_CHECK(again.field(fields[i].tag) == settings.value(i));
    CheckSettings(doc);
    return 0;
}
