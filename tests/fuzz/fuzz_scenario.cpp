// Scenario reader: any bytes parse without a crash (deep nesting is
// refused, never recursed into); the fields read, written back by the
// program's writer, read back the same.
#include "FuzzCheck.h"
#include "scenarios/ScenarioFile.h"

#include <cstddef>
#include <cstdint>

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
    return 0;
}
