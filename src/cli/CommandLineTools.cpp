#include "cli/CommandLineTools.h"

#include "base/AppPaths.h"
#include "base/ProductProfile.h"
#include "cli/CliRunView.h"
#include "cli/CommandLineConverter.h"
#include "cli/ConversionSummary.h"
#include "cli/InterruptibleLoop.h"
#include "cli/JsonRunEvents.h"
#include "cli/RunRows.h"
#include "cli/TerminalProgress.h"
#include "engine/MediaEngine.h"
#include "run/RunNumbers.h"
#include "run/RunTexts.h"
#include "scenarios/DestinationNaming.h"
#include "scenarios/ScenarioEngine.h"
#include "scenarios/ScenarioStore.h"
#include "scenarios/mdlScens.h"
#include "tools/JoinRun.h"
#include "tools/SplitRun.h"

#include <QFileInfo>
#include <QTimer>

#include <csignal>

namespace {

const QString kProgram = QStringLiteral("quorvane-convert");

// A join or split run by quorvane-convert: its view and progress outputs
// (CliRunView, as a conversion's: the log, the progress line or plain
// lines, the JSON events), the answers to the overwrite question decided
// before the run, Ctrl-C, and what became of each job.
class ToolRun : public QObject
{
public:
    ToolRun(CliConsole &console, const CliOptions &options, JobRows rows)
        : m_rows(std::move(rows))
        , m_view(console, options, m_rows, false)
    {
        // Nobody is there to press Abort: a halted run ends here, failed.
        m_view.onHalt = [this](int) {
            m_halted = true;
            QTimer::singleShot(0, this, [this] {
                if (m_run)
                    m_run->AbortNow();
            });
        };
        m_view.onEnded = [this](const RunTally &tally) {
            m_tally = tally;
            if (m_loop)
                m_loop->quit();
        };
    }

    CliRunView &view() { return m_view; }
    const JobRows &rows() const { return m_rows; }
    int signal() const { return m_view.signal(); }

    // The JSON start line (before anything of the run).
    void start()
    {
        if (JsonRunEvents *json = m_view.json())
            json->writer().start(m_rows.count());
    }

    // Asks about an existing output before the run starts; the answer
    // stands when the run reaches that file.
    OverwriteAnswer decide(const QString &path)
    {
        const OverwriteAnswer answer = m_view.askOverwrite(path);
        m_view.decide(path, answer);
        return answer;
    }

    // A job kept before the run (its output exists): its events, as the run
    // gives those of a job it skips.
    void keep(int row, const QString &path)
    {
        m_view.runEvent(RunEvent::itemStarted(row, path));
        m_view.runEvent(RunEvent::itemEnded(row, {RunOutcome::Skipped, path, RunTexts::outputExists(), {}}));
    }

    // Runs the event loop until the run ends; Ctrl-C aborts it.
    void wait(EngineJobDriver &run)
    {
        m_run = &run;
        if (!run.isRunning())
            return;
        InterruptibleLoop events([this](int signalNumber) {
            m_view.noteSignal(signalNumber);
            m_run->AbortNow();
        });
        m_loop = &events;
        if (run.isRunning())
            events.exec();
        m_loop = nullptr;
        m_view.noteSignal(ReceivedInterrupt());
    }

    int interruptedStatus() const
    {
        if (signal() == SIGTERM)
            return CliExit::Terminated;
        return signal() != 0 ? CliExit::Interrupted : CliExit::Ok;
    }

    // True when every job that ended did so well and nothing stopped the run.
    bool endedWell() const
    {
        return !m_halted && !m_view.cancelled() && !m_tally.runError && m_tally.failed == 0 && m_tally.aborted == 0;
    }

    // The JSON summary: the jobs' counts and the exit status.
    int summary(int status)
    {
        ConversionSummary summary;
        for (int row = 1; row <= m_rows.count(); ++row)
            summary.add(m_rows.source(row), m_view.finalResult(m_view.endedResults().value(row)));
        if (JsonRunEvents *json = m_view.json())
            json->writer().summary(summary.counts(m_rows.count(), status));
        return status;
    }

private:
    JobRows m_rows;
    CliRunView m_view;
    RunTally m_tally; // the run's counts once it ended
    EngineJobDriver *m_run = nullptr;
    InterruptibleLoop *m_loop = nullptr;
    bool m_halted = false;
};

// The format text that names a stream copy's outputs: the first item's
// extension, which also names the container they are written in.
QString CopyFormat(const QString &source)
{
    return QFileInfo(source).suffix().toUpper();
}

// A stream copy's split: where the parts start (the key frame at or before
// each planned start), and whether the source's streams fit the parts'
// container. Returns the exit status of a refusal, else Ok.
int PlanCopyCuts(CliConsole &console, MediaEngine &engine, SplitRun::Settings &settings, const SplitPlan &plan)
{
    const QString source = settings.source.sourcePath;
    settings.copyCuts = SplitRun::CopyCuts(engine, source, plan);
    QString refusal = settings.copyCuts.isEmpty() ? engine.OpenError : QString();
    if (settings.copyCuts.isEmpty() && refusal.isEmpty())
        refusal = source + QStringLiteral(" cannot be read.");
    if (refusal.isEmpty())
        refusal = engine.CopyRefusal({source},
                                     SplitRun::PartFile(settings.destinationFolder, settings.destinationFormat, 1), true);
    if (!refusal.isEmpty()) {
        console.err(kProgram + QStringLiteral(": nothing was split: ") + refusal + QLatin1Char('\n'));
        return CliExit::Failed;
    }
    return CliExit::Ok;
}

// Where a stream copy's split cuts, and how many planned starts fell
// within the part before.
void PrintCopyCuts(TerminalProgress &console, const QList<double> &cuts, qsizetype planned)
{
    QStringList times;
    for (const double cut : cuts)
        times << RunTexts::cutTime(cut);
    console.print(QStringLiteral("Cut at key frames (the one at or before each planned start): ")
                  + times.join(QStringLiteral(", ")) + QLatin1Char('\n'));
    if (cuts.size() < planned)
        console.print(QStringLiteral("%1 planned start(s) fall within the part before (no key frame since its "
                                     "start): %2 part(s), not %3\n")
                          .arg(planned - cuts.size())
                          .arg(cuts.size())
                          .arg(planned));
}

// " (from 2.000 s to 4.000 s)" after a part a stream copy wrote; empty for
// a converted part.
QString CutText(const SplitRun::Settings &settings, const QList<double> &cuts, const QString &part)
{
    for (qsizetype i = 0; i < cuts.size(); ++i) {
        if (SplitRun::PartFile(settings.destinationFolder, settings.destinationFormat, long(i + 1)) != part)
            continue;
        return QStringLiteral(" (from ") + RunTexts::cutTime(cuts[i])
               + (i + 1 < cuts.size() ? QStringLiteral(" to ") + RunTexts::cutTime(cuts[i + 1])
                                      : QStringLiteral(" to the end"))
               + QLatin1Char(')');
    }
    return QString();
}

// A join's jobs as the progress outputs name them: each item's bridging and
// the final conversion (a stream copy: its one job).
JobRows JoinRows(const RunItemSource &items, const JoinRun::Settings &settings)
{
    QList<JobRows::Job> jobs;
    const QString finalName = FileNameOfPath(settings.finalFile);
    if (settings.streamCopy)
        return JobRows({{items.runItem(1).sourcePath, QStringLiteral("Copying - ") + RunTexts::shownName(finalName)}});
    for (int row = 1; row <= items.itemCount(); ++row) {
        const QString source = items.runItem(row).sourcePath;
        jobs << JobRows::Job{source, QStringLiteral("Bridging - ") + RunTexts::shownName(FileNameOfPath(source))};
    }
    jobs << JobRows::Job{AppPaths::withTrailingSeparator(settings.destinationFolder) + QStringLiteral("tmp/")
                             + JoinRun::JoinedTempName(),
                         QStringLiteral("Finishing - ") + RunTexts::shownName(finalName)};
    return JobRows(jobs);
}

// Why the items cannot be joined before anything is done (printed), or
// Ok; `bridge` gets the bridging scenario.
int CheckJoin(CliConsole &console, const CliOptions &options, const RunItemSource &items, const QStringList &unopened,
              QString &bridge)
{
    const int given = items.itemCount() + int(unopened.size());
    if (given < 2) {
        console.err(QStringLiteral("Nothing to join.\n"));
        return CliExit::Usage;
    }
    if (!unopened.isEmpty()) {
        console.err(kProgram + QStringLiteral(": nothing was joined: ") + unopened.join(QStringLiteral(", "))
                    + QStringLiteral(" cannot be opened\n"));
        return CliExit::Failed;
    }
    if (options.copy)
        return CliExit::Ok;
    bridge = BridgingScenarioName();
    if (bridge.isEmpty()) {
        console.err(kProgram + QStringLiteral(": no bridging scenario (a name holding \"Joining Bridge\") in ")
                    + ScenarioStore::folder() + QLatin1Char('\n'));
        return CliExit::Failed;
    }
    return CliExit::Ok;
}

// A stream copy's join needs items alike enough to share one stream.
int CheckCopyJoin(CliConsole &console, MediaEngine &engine, const RunItemSource &items, const QString &finalFile)
{
    QStringList paths;
    bool ranges = false; // a list item's range cuts inside its source
    for (int row = 1; row <= items.itemCount(); ++row) {
        const RunItem item = items.runItem(row);
        paths << item.sourcePath;
        ranges = ranges || (item.rangeAll == QLatin1String("0") && !item.rangeStart.isEmpty());
    }
    if (const QString refusal = engine.CopyRefusal(paths, finalFile, ranges); !refusal.isEmpty()) {
        console.err(kProgram + QStringLiteral(": nothing was joined: the items cannot be joined without converting:\n")
                    + refusal + QLatin1Char('\n'));
        return CliExit::Failed;
    }
    return CliExit::Ok;
}

JoinRun::Settings JoinSettings(const CliOptions &options, const ToolJobInput &input, const RunItemSource &items,
                               const QString &bridge)
{
    JoinRun::Settings settings;
    settings.destinationFolder = AppPaths::withTrailingSeparator(input.folder);
    settings.listName = options.list;
    settings.nameTemplate = options.nameTemplate.isEmpty() ? QStringLiteral("Joined_File-[date]-[time].[dest_extension]")
                                                           : options.nameTemplate;
    settings.streamCopy = options.copy;
    settings.destinationFormat = options.copy ? CopyFormat(items.runItem(1).sourcePath)
                                              : input.settings.value(QStringLiteral("ConvertTo"));
    settings.destination = input.settings;
    // The final file is named once, and an existing one decided before any
    // work: kept, the join is skipped with nothing written.
    settings.finalFile = JoinRun::FinalFileName(settings);
    const ScenarioSettings bridgeSettings = bridge.isEmpty()
                                                ? ScenarioSettings()
                                                : ScenarioSettingsFromDocument(ScenarioStore::read(bridge).fields);
    const ScenarioSettings destination = input.settings;
    settings.applyScenario = [bridgeSettings, destination](JoinRun::Stage stage, MediaEngine &e) {
        ApplyScenarioToEngine(stage == JoinRun::Stage::Bridging ? bridgeSettings : destination, e);
    };
    return settings;
}

int Join(CliConsole &console, const CliOptions &options, const ToolJobInput &input, MediaEngine &engine,
         const RunItemSource &items, const QStringList &unopened)
{
    QString bridge;
    if (const int status = CheckJoin(console, options, items, unopened, bridge); status != CliExit::Ok)
        return status;
    const JoinRun::Settings settings = JoinSettings(options, input, items, bridge);
    if (options.copy)
        if (const int status = CheckCopyJoin(console, engine, items, settings.finalFile); status != CliExit::Ok)
            return status;
    ToolRun tool(console, options, JoinRows(items, settings));
    if (!options.copy)
        tool.view().setOwnFolder(settings.destinationFolder + QStringLiteral("tmp/")); // the bridged pieces
    if (OutputNameTaken(settings.finalFile)) {
        const OverwriteAnswer answer = tool.decide(settings.finalFile);
        if (tool.signal() != 0 || answer == OverwriteAnswer::Cancel) {
            if (tool.signal() == 0)
                console.err(kProgram + QStringLiteral(": nothing was joined: cancelled at ") + settings.finalFile
                            + QLatin1Char('\n'));
            tool.start();
            return tool.summary(tool.signal() != 0 ? tool.interruptedStatus() : int(CliExit::Failed));
        }
        if (answer == OverwriteAnswer::Skip) {
            // Kept: one job, skipped, and nothing written.
            ToolRun kept(console, options, JobRows({{tool.rows().source(tool.rows().count()), QString()}}));
            kept.start();
            kept.keep(1, settings.finalFile);
            kept.view().terminal().print(QStringLiteral("Skipped (output exists): ") + settings.finalFile
                                         + QLatin1Char('\n'));
            return kept.summary(CliExit::Ok);
        }
    }
    TerminalProgress &terminal = tool.view().terminal();
    if (!options.quiet && options.copy)
        terminal.print(QStringLiteral("Joining %1 items without converting (stream copy) into %2\n")
                           .arg(items.itemCount())
                           .arg(settings.finalFile));
    else if (!options.quiet)
        terminal.print(QStringLiteral("Joining %1 items through '%2' into '%3'\nDestination: %4\n")
                           .arg(items.itemCount())
                           .arg(bridge, input.scenarioName, input.folder));
    tool.start();
    JoinRun run(engine, items, tool.view());
    if (ReceivedInterrupt() == 0 && run.Start(settings))
        tool.wait(run);
    tool.view().noteSignal(ReceivedInterrupt());
    run.RemoveWorkFiles();
    if (tool.interruptedStatus() != CliExit::Ok)
        return tool.summary(tool.interruptedStatus());
    if (!run.finalFile().isEmpty() && tool.endedWell()) {
        terminal.print(QStringLiteral("Joined: ") + run.finalFile() + QLatin1Char('\n'));
        return tool.summary(CliExit::Ok);
    }
    // The joined file's name was taken (before the final conversion, or
    // while it ran): that file is kept.
    if (tool.endedWell() && run.finalOutcome() == RunOutcome::Skipped) {
        terminal.print(QStringLiteral("Skipped (output exists): ") + settings.finalFile + QLatin1Char('\n'));
        return tool.summary(CliExit::Ok);
    }
    console.err(kProgram + QStringLiteral(": the join did not complete; no joined file was written\n"));
    return tool.summary(CliExit::Failed);
}

SplitRun::Settings SplitSettings(const CliOptions &options, const ToolJobInput &input, const RunItemSource &items)
{
    SplitRun::Settings settings;
    settings.destinationFolder = input.folder;
    settings.source = items.runItem(1);
    settings.byParts = options.toolForm == ToolJobForm::ByParts;
    settings.number = options.toolNumber;
    settings.streamCopy = options.copy;
    settings.destinationFormat = options.copy ? CopyFormat(settings.source.sourcePath)
                                              : input.settings.value(QStringLiteral("ConvertTo"));
    const ScenarioSettings destination = input.settings;
    settings.applyScenario = [destination](MediaEngine &e) { ApplyScenarioToEngine(destination, e); };
    return settings;
}

// The parts a split plans (a stream copy's found at key frames); -1 with
// the status of a refusal, which is printed.
qsizetype PlanParts(CliConsole &console, MediaEngine &engine, SplitRun::Settings &settings, qsizetype &planned, int &status)
{
    status = CliExit::Ok;
    if (engine.OpenFile(settings.source.sourcePath) != 0)
        return 0; // the run halts on it and says why
    const SplitPlan plan = PlanSplit(NearestInt32(double(engine.InfoDurationSeconds)), settings.byParts, settings.number);
    if (!plan.ok)
        return 0; // the run says the source is too short
    planned = plan.starts.size();
    if (!settings.streamCopy)
        return planned;
    status = PlanCopyCuts(console, engine, settings, plan);
    return status == CliExit::Ok ? settings.copyCuts.size() : -1;
}

JobRows SplitRows(const SplitRun::Settings &settings, qsizetype parts)
{
    QList<JobRows::Job> jobs;
    const QString doing = QStringLiteral("Splitting - ") + RunTexts::shownName(FileNameOfPath(settings.source.sourcePath));
    for (qsizetype i = 0; i < parts; ++i)
        jobs << JobRows::Job{settings.source.sourcePath, doing};
    return JobRows(jobs);
}

int Split(CliConsole &console, const CliOptions &options, const ToolJobInput &input, MediaEngine &engine,
          const RunItemSource &items, const QStringList &unopened)
{
    if (!unopened.isEmpty() || items.itemCount() != 1) {
        console.err(kProgram + QStringLiteral(": nothing was split: ") + unopened.join(QStringLiteral(", "))
                    + QStringLiteral(" cannot be opened\n"));
        return CliExit::Failed;
    }
    SplitRun::Settings settings = SplitSettings(options, input, items);
    qsizetype plannedParts = 0;
    int status = CliExit::Ok;
    const qsizetype parts = PlanParts(console, engine, settings, plannedParts, status);
    if (parts < 0)
        return status;
    ToolRun tool(console, options, SplitRows(settings, parts));
    tool.start();
    // Existing part files are decided before any work; when every part is
    // kept, nothing is split.
    int kept = 0;
    for (qsizetype i = 0; i < parts; ++i) {
        const QString part = SplitRun::PartFile(settings.destinationFolder, settings.destinationFormat, i + 1);
        if (!OutputNameTaken(part))
            continue;
        const OverwriteAnswer answer = tool.decide(part);
        if (tool.signal() != 0)
            return tool.summary(tool.interruptedStatus());
        if (answer == OverwriteAnswer::Cancel) {
            console.err(kProgram + QStringLiteral(": nothing was split: cancelled at ") + part + QLatin1Char('\n'));
            return tool.summary(CliExit::Failed);
        }
        if (answer == OverwriteAnswer::Skip) {
            tool.view().terminal().print(QStringLiteral("Skipped (output exists): ") + part + QLatin1Char('\n'));
            ++kept;
        }
    }
    if (parts > 0 && kept == parts) {
        for (qsizetype i = 0; i < parts; ++i)
            tool.keep(int(i + 1), SplitRun::PartFile(settings.destinationFolder, settings.destinationFormat, i + 1));
        return tool.summary(CliExit::Ok);
    }
    TerminalProgress &terminal = tool.view().terminal();
    if (!options.quiet && options.copy) {
        terminal.print(QStringLiteral("Splitting '%1' without converting (stream copy)\nDestination: %2\n")
                           .arg(settings.source.sourcePath, input.folder));
        if (!settings.copyCuts.isEmpty())
            PrintCopyCuts(terminal, settings.copyCuts, plannedParts);
    } else if (!options.quiet)
        terminal.print(QStringLiteral("Splitting '%1' with '%2'\nDestination: %3\n")
                           .arg(settings.source.sourcePath, input.scenarioName, input.folder));
    SplitRun run(engine, tool.view());
    bool started = false;
    if (ReceivedInterrupt() == 0) {
        started = run.Start(settings);
        if (started || run.isRunning())
            tool.wait(run);
    }
    tool.view().noteSignal(ReceivedInterrupt());
    if (tool.interruptedStatus() != CliExit::Ok)
        return tool.summary(tool.interruptedStatus());
    const QStringList done = run.doneParts();
    if (!done.isEmpty() && !options.quiet) {
        terminal.print(QStringLiteral("Parts:\n"));
        for (const QString &part : done)
            terminal.print(QStringLiteral("  ") + part + CutText(settings, run.copyCuts(), part) + QLatin1Char('\n'));
    }
    return tool.summary(started && tool.endedWell() ? CliExit::Ok : CliExit::Failed);
}

} // namespace

QString BridgingScenarioName()
{
    const QStringList names = ScenarioStore::names();
    const int bridge = BridgingScenarioIndex(names);
    return bridge >= 0 ? names.at(bridge) : QString();
}

ToolJobRunner RunnerOf(ToolKind kind)
{
    switch (kind) {
    case ToolKind::Joiner:
        return Join;
    case ToolKind::Splitter:
        return Split;
    case ToolKind::Burner: // it needs a drive: no option asks for its job
        return nullptr;
    }
    return nullptr;
}

int RunToolJob(CliConsole &console, const CliOptions &options, const ToolJobInput &input, MediaEngine &engine,
               const RunItemSource &items, const QStringList &unopened)
{
    const ToolJobRunner runner = options.tool ? RunnerOf(*options.tool) : nullptr;
    if (!runner) {
        console.err(kProgram + QStringLiteral(": no job of that tool runs without a window\n"));
        return CliExit::Usage;
    }
    return runner(console, options, input, engine, items, unopened);
}
