#include "cli/CommandLineTools.h"

#include "base/ProductProfile.h"
#include "cli/CommandLineConverter.h"
#include "cli/InterruptibleLoop.h"
#include "cli/OverwritePrompt.h"
#include "cli/ProgressLine.h"
#include "engine/MediaEngine.h"
#include "run/DefaultRunView.h"
#include "run/EndEvents.h"
#include "run/RunNumbers.h"
#include "run/RunTexts.h"
#include "scenarios/ScenarioEngine.h"
#include "scenarios/ScenarioStore.h"
#include "scenarios/mdlScens.h"
#include "tools/JoinRun.h"
#include "tools/SplitRun.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QTimer>

#include <csignal>

namespace {

const QString kProgram = QStringLiteral("quorvane-convert");

// A join or split on the terminal: log lines, a progress line (or plain
// lines every tenth when the output is not a terminal), the answers to the
// overwrite question from the options, and Ctrl-C.
class CliToolView : public QObject, public DefaultRunView
{
public:
    CliToolView(CliConsole &console, const CliOptions &options, QString workFolder)
        : m_console(console)
        , m_options(options)
        , m_workFolder(std::move(workFolder))
        , m_line(console)
        , m_prompt(console, options.existing, m_line)
    {
    }

    EngineJobDriver *run = nullptr;
    int signal = 0;
    bool halted = false;

    bool cancelled() const { return m_prompt.cancelled(); }

    // Asks about an existing output before the run starts; the answer
    // stands when the run reaches that file.
    OverwriteAnswer decide(const QString &path)
    {
        const OverwriteAnswer answer = askOverwrite(path);
        m_decided.insert(path, answer);
        return answer;
    }

    void logLine(const QString &text) override
    {
        if (m_options.quiet)
            return;
        m_line.clear();
        m_console.out(LogLineText(QDateTime::currentDateTime(), text) + QLatin1Char('\n'));
    }
    void currentLabel(const QString &text) override { m_current = text; }
    void totalLabel(const QString &text) override { m_total = text; }
    void timeLeftText(const QString &text) override { m_timeLeft = text; }
    void itemBar(int value, const QString &) override
    {
        if (m_options.quiet || value <= 0)
            return;
        if (m_console.outIsTerminal()) {
            m_line.show(m_total + QLatin1Char(' ') + m_current + QStringLiteral(": ") + QString::number(value)
                        + QStringLiteral(" %  ") + m_timeLeft);
        } else if (value / 10 != m_lastStep || m_current != m_lastLabel) {
            m_lastStep = value / 10;
            m_lastLabel = m_current;
            m_console.out(m_total + QLatin1Char(' ') + m_current + QStringLiteral(": ") + QString::number(value)
                          + QStringLiteral(" %\n"));
        }
    }
    void runEnded(bool) override
    {
        m_line.clear();
        if (m_loop)
            m_loop->quit();
    }
    void showMessage(const QString &text) override
    {
        m_line.clear();
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_console.err(shown.trimmed() + QLatin1Char('\n'));
    }
    bool confirmAbort() override { return true; }
    void runHalted() override
    {
        // Nobody is there to press Abort: the run ends here, failed.
        halted = true;
        QTimer::singleShot(0, this, [this] {
            if (run)
                run->AbortNow();
        });
    }
    OverwriteAnswer askOverwrite(const QString &path) override
    {
        // The bridged pieces are this run's own temporary files.
        if (!m_workFolder.isEmpty() && path.startsWith(m_workFolder))
            return OverwriteAnswer::Overwrite;
        if (const auto decided = m_decided.constFind(path); decided != m_decided.constEnd())
            return decided.value();
        const OverwriteAnswer answer = m_prompt.ask(path);
        if (m_prompt.unanswered())
            signal = ReceivedInterrupt();
        return answer;
    }

    // Runs the event loop until the run ends; Ctrl-C aborts it.
    void wait()
    {
        if (!run || !run->isRunning())
            return;
        InterruptibleLoop events([this](int signalNumber) {
            signal = signalNumber;
            run->AbortNow();
        });
        m_loop = &events;
        if (run->isRunning())
            events.exec();
        m_loop = nullptr;
    }

    int interruptedStatus() const
    {
        if (signal == SIGTERM)
            return CliExit::Terminated;
        return signal != 0 ? CliExit::Interrupted : CliExit::Ok;
    }

private:
    CliConsole &m_console;
    const CliOptions &m_options;
    QString m_workFolder;
    ProgressLine m_line;
    OverwritePrompt m_prompt;
    InterruptibleLoop *m_loop = nullptr;
    QString m_current, m_total, m_timeLeft, m_lastLabel;
    QHash<QString, OverwriteAnswer> m_decided;
    int m_lastStep = -1;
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
void PrintCopyCuts(CliConsole &console, const QList<double> &cuts, qsizetype planned)
{
    QStringList times;
    for (const double cut : cuts)
        times << RunTexts::cutTime(cut);
    console.out(QStringLiteral("Cut at key frames (the one at or before each planned start): ")
                + times.join(QStringLiteral(", ")) + QLatin1Char('\n'));
    if (cuts.size() < planned)
        console.out(QStringLiteral("%1 planned start(s) fall within the part before (no key frame since its "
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

int Join(CliConsole &console, const CliOptions &options, const ToolJobInput &input, MediaEngine &engine,
         const RunItemSource &items, const QStringList &unopened)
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
    QString bridge;
    if (!options.copy) {
        bridge = BridgingScenarioName();
        if (bridge.isEmpty()) {
            console.err(kProgram + QStringLiteral(": no bridging scenario (a name holding \"Joining Bridge\") in ")
                        + ScenarioStore::folder() + QLatin1Char('\n'));
            return CliExit::Failed;
        }
    }
    const ScenarioSettings bridgeSettings = bridge.isEmpty()
                                                ? ScenarioSettings()
                                                : ScenarioSettingsFromDocument(ScenarioStore::read(bridge).fields);
    CliToolView view(console, options, options.copy ? QString() : input.folder + QStringLiteral("tmp/"));
    JoinRun run(engine, items, view);
    view.run = &run;
    JoinRun::Settings settings;
    settings.destinationFolder = input.folder;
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
    if (options.copy) {
        QStringList paths;
        bool ranges = false; // a list item's range cuts inside its source
        for (int row = 1; row <= items.itemCount(); ++row) {
            const RunItem item = items.runItem(row);
            paths << item.sourcePath;
            ranges = ranges || (item.rangeAll == QLatin1String("0") && !item.rangeStart.isEmpty());
        }
        if (const QString refusal = engine.CopyRefusal(paths, settings.finalFile, ranges); !refusal.isEmpty()) {
            console.err(kProgram + QStringLiteral(": nothing was joined: the items cannot be joined without converting:\n")
                        + refusal + QLatin1Char('\n'));
            return CliExit::Failed;
        }
    }
    if (OutputNameTaken(settings.finalFile)) {
        const OverwriteAnswer answer = view.decide(settings.finalFile);
        if (view.signal != 0)
            return view.interruptedStatus();
        if (answer == OverwriteAnswer::Cancel) {
            console.err(kProgram + QStringLiteral(": nothing was joined: cancelled at ") + settings.finalFile
                        + QLatin1Char('\n'));
            return CliExit::Failed;
        }
        if (answer == OverwriteAnswer::Skip) {
            console.out(QStringLiteral("Skipped (output exists): ") + settings.finalFile + QLatin1Char('\n'));
            return CliExit::Ok;
        }
    }
    const ScenarioSettings destination = input.settings;
    settings.applyScenario = [bridgeSettings, destination](JoinRun::Stage stage, MediaEngine &e) {
        ApplyScenarioToEngine(stage == JoinRun::Stage::Bridging ? bridgeSettings : destination, e);
    };
    if (!options.quiet && options.copy)
        console.out(QStringLiteral("Joining %1 items without converting (stream copy) into %2\n")
                        .arg(items.itemCount())
                        .arg(settings.finalFile));
    else if (!options.quiet)
        console.out(QStringLiteral("Joining %1 items through '%2' into '%3'\nDestination: %4\n")
                        .arg(items.itemCount())
                        .arg(bridge, input.scenarioName, input.folder));
    if (ReceivedInterrupt() == 0 && run.Start(settings))
        view.wait();
    view.signal = view.signal ? view.signal : ReceivedInterrupt();
    run.RemoveWorkFiles();
    if (view.interruptedStatus() != CliExit::Ok)
        return view.interruptedStatus();
    if (!run.finalFile().isEmpty() && !view.halted && !g_bRunError) {
        console.out(QStringLiteral("Joined: ") + run.finalFile() + QLatin1Char('\n'));
        return CliExit::Ok;
    }
    // The joined file's name was taken (before the final conversion, or
    // while it ran): that file is kept.
    if (!view.halted && !view.cancelled() && !g_bRunError && run.finalOutcome() == RunOutcome::Skipped) {
        console.out(QStringLiteral("Skipped (output exists): ") + settings.finalFile + QLatin1Char('\n'));
        return CliExit::Ok;
    }
    console.err(kProgram + QStringLiteral(": the join did not complete; no joined file was written\n"));
    return CliExit::Failed;
}

int Split(CliConsole &console, const CliOptions &options, const ToolJobInput &input, MediaEngine &engine,
          const RunItemSource &items, const QStringList &unopened)
{
    if (!unopened.isEmpty() || items.itemCount() != 1) {
        console.err(kProgram + QStringLiteral(": nothing was split: ") + unopened.join(QStringLiteral(", "))
                    + QStringLiteral(" cannot be opened\n"));
        return CliExit::Failed;
    }
    CliToolView view(console, options, QString());
    SplitRun run(engine, view);
    view.run = &run;
    SplitRun::Settings settings;
    settings.destinationFolder = input.folder;
    settings.source = items.runItem(1);
    settings.byParts = options.job == CliOptions::Job::SplitParts;
    settings.number = options.splitNumber;
    settings.streamCopy = options.copy;
    settings.destinationFormat = options.copy ? CopyFormat(settings.source.sourcePath)
                                              : input.settings.value(QStringLiteral("ConvertTo"));
    const ScenarioSettings destination = input.settings;
    settings.applyScenario = [destination](MediaEngine &e) { ApplyScenarioToEngine(destination, e); };
    // Existing part files are decided before any work; when every part is
    // kept, nothing is split.
    qsizetype plannedParts = 0;
    if (engine.OpenFile(settings.source.sourcePath) == 0) {
        const SplitPlan plan = PlanSplit(NearestInt32(double(engine.InfoDurationSeconds)), settings.byParts,
                                         settings.number);
        qsizetype parts = plannedParts = plan.starts.size();
        if (options.copy && plan.ok) {
            if (const int status = PlanCopyCuts(console, engine, settings, plan); status != CliExit::Ok)
                return status;
            parts = settings.copyCuts.size();
        }
        int kept = 0;
        for (qsizetype i = 0; plan.ok && i < parts; ++i) {
            const QString part = SplitRun::PartFile(settings.destinationFolder, settings.destinationFormat, i + 1);
            if (!OutputNameTaken(part))
                continue;
            const OverwriteAnswer answer = view.decide(part);
            if (view.signal != 0)
                return view.interruptedStatus();
            if (answer == OverwriteAnswer::Cancel) {
                console.err(kProgram + QStringLiteral(": nothing was split: cancelled at ") + part + QLatin1Char('\n'));
                return CliExit::Failed;
            }
            if (answer == OverwriteAnswer::Skip) {
                console.out(QStringLiteral("Skipped (output exists): ") + part + QLatin1Char('\n'));
                ++kept;
            }
        }
        if (plan.ok && kept == parts)
            return CliExit::Ok;
    }
    if (!options.quiet && options.copy) {
        console.out(QStringLiteral("Splitting '%1' without converting (stream copy)\nDestination: %2\n")
                        .arg(settings.source.sourcePath, input.folder));
        if (!settings.copyCuts.isEmpty())
            PrintCopyCuts(console, settings.copyCuts, plannedParts);
    } else if (!options.quiet)
        console.out(QStringLiteral("Splitting '%1' with '%2'\nDestination: %3\n")
                        .arg(settings.source.sourcePath, input.scenarioName, input.folder));
    bool started = false;
    if (ReceivedInterrupt() == 0) {
        started = run.Start(settings);
        if (started || run.isRunning())
            view.wait();
    }
    view.signal = view.signal ? view.signal : ReceivedInterrupt();
    if (view.interruptedStatus() != CliExit::Ok)
        return view.interruptedStatus();
    const QStringList parts = run.doneParts();
    if (!parts.isEmpty() && !options.quiet) {
        console.out(QStringLiteral("Parts:\n"));
        for (const QString &part : parts)
            console.out(QStringLiteral("  ") + part + CutText(settings, run.copyCuts(), part) + QLatin1Char('\n'));
    }
    if (!started || view.halted || view.cancelled() || g_bRunError)
        return CliExit::Failed;
    return CliExit::Ok;
}

} // namespace

QString BridgingScenarioName()
{
    const QStringList names = ScenarioStore::names();
    const int bridge = BridgingScenarioIndex(names);
    return bridge >= 0 ? names.at(bridge) : QString();
}

int RunToolJob(CliConsole &console, const CliOptions &options, const ToolJobInput &input, MediaEngine &engine,
               const RunItemSource &items, const QStringList &unopened)
{
    if (options.job == CliOptions::Job::Join)
        return Join(console, options, input, engine, items, unopened);
    return Split(console, options, input, engine, items, unopened);
}
