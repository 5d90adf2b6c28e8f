// Command-line reader of quorvane-convert: any arguments (the input split
// at NUL bytes) are read without a crash, and arguments it accepts satisfy
// every rule its checks promise, so the orchestrator never meets a job it
// cannot run (a tool's job with a shard, a split without its one file, a
// --copy with a scenario, ...).
#include "FuzzCheck.h"
#include "cli/CliOptions.h"
#include "tools/ToolTable.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

QStringList Arguments(const uint8_t *data, size_t size)
{
    QStringList args;
    for (const QByteArray &part : QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0'))
        args << QString::fromUtf8(part);
    return args;
}

// The options of the tool's job that ask for this form.
bool ToolHasForm(const ToolDescription &tool, ToolJobForm form, bool &takesNumber)
{
    for (const ToolJobOption &option : tool.commandLine.options)
        if (option.form == form) {
            takesNumber = option.number != nullptr;
            return true;
        }
    return false;
}

void CheckToolJob(const CliOptions &o)
{
    if (!o.tool) {
        FUZZ_CHECK(!o.copy && o.nameTemplate.isEmpty());
        return;
    }
    const ToolDescription &tool = ToolOf(*o.tool);
    bool takesNumber = false;
    FUZZ_CHECK(ToolHasForm(tool, o.toolForm, takesNumber));
    FUZZ_CHECK(!takesNumber || o.toolNumber > 0);
    FUZZ_CHECK(!tool.commandLine.oneFile || (o.list.isEmpty() && o.files.size() == 1));
    FUZZ_CHECK(!o.copy || (tool.commandLine.takes.contains(ToolExtra::Copy) && o.scenario.isEmpty()));
    FUZZ_CHECK(o.nameTemplate.isEmpty() || tool.commandLine.takes.contains(ToolExtra::Name));
    FUZZ_CHECK(o.jobs == 1 && o.shardCount == 0 && !o.recursive && o.watch.isEmpty());
}

void CheckAccepted(const CliOptions &o)
{
    FUZZ_CHECK(o.jobs >= 0);
    FUZZ_CHECK(o.shardCount == 0 || (o.shardIndex >= 1 && o.shardIndex <= o.shardCount));
    for (const QString &file : o.files)
        FUZZ_CHECK(!file.isEmpty());
    if (o.help || o.version || o.listScenarios)
        return;
    FUZZ_CHECK(o.list.isEmpty() || o.files.isEmpty());
    FUZZ_CHECK(!o.list.isEmpty() || !o.files.isEmpty() || !o.watch.isEmpty());
    FUZZ_CHECK(o.settleMs == 0 || (!o.watch.isEmpty() && o.settleMs >= 50 && o.settleMs <= 3600000));
    FUZZ_CHECK(o.watch.isEmpty() || (o.existing != CliOptions::Existing::Ask && o.shardCount == 0));
    FUZZ_CHECK(!o.recursive || o.list.isEmpty());
    CheckToolJob(o);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool clean = [] {
        // A shard from the environment would make the outcome depend on it.
        qunsetenv("QUORVANE_SHARD");
        return true;
    }();
    (void)clean;
    const CliParseResult result = ParseConverterArguments(Arguments(data, size));
    FUZZ_CHECK(result.ok == result.error.isEmpty());
    if (result.ok)
        CheckAccepted(result.options);
    return 0;
}
