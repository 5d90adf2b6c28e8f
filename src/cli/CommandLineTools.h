#pragma once

#include "cli/CliConsole.h"
#include "cli/CliOptions.h"
#include "scenarios/ScenarioSettings.h"

class MediaEngine;
class RunItemSource;

// quorvane-convert's join and split: the joiner's and the splitter's runs
// (JoinRun, SplitRun) without a window, with the same progress, log,
// overwrite answers and exit statuses as a conversion. With --copy they
// copy the items' streams without converting (the engine's stream copy):
// items that cannot share one stream are refused before any work, naming
// each item that differs and how; a split prints where it cuts.

// What the converter has chosen before handing over: the destination
// scenario (none for a stream copy, --copy) and the destination folder
// (created when missing).
struct ToolJobInput
{
    QString scenarioName;
    ScenarioSettings settings;
    QString folder;
};

// Runs the tool's job the options ask for (CliOptions::tool) over the items
// (the files given or the list's items); `unopened` holds the given files
// the engine could not open. Returns the exit status (CliExit).
int RunToolJob(CliConsole &console, const CliOptions &options, const ToolJobInput &input, MediaEngine &engine,
               const RunItemSource &items, const QStringList &unopened);

// The run of one tool's job, with RunToolJob's arguments and result.
using ToolJobRunner = int (*)(CliConsole &, const CliOptions &, const ToolJobInput &, MediaEngine &,
                              const RunItemSource &, const QStringList &);
// The runner of a tool's job: the join, the split; nullptr for a tool whose
// job no option asks for (the burner). The switch has no default, so a tool
// kind without its case here does not build.
ToolJobRunner RunnerOf(ToolKind kind);

// The bridging scenario of a join among the stored scenarios
// (BridgingScenarioIndex); empty when there is none.
QString BridgingScenarioName();
