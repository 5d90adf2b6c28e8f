#include "cli/CommandLineConverter.h"

#include "base/AppPaths.h"
#include "base/DestinationFolder.h"
#include "base/PathHistory.h"
#include "base/ProductProfile.h"
#include "base/RegFile.h"
#include "base/RegistryRoutines.h"
#include "cli/CliRunView.h"
#include "cli/CommandLineTools.h"
#include "cli/ConverterInputs.h"
#include "cli/FolderTree.h"
#include "cli/InterruptibleLoop.h"
#include "cli/JsonRunEvents.h"
#include "cli/RunRows.h"
#include "cli/TerminalProgress.h"
#include "engine/MediaEngine.h"
#include "options/OptionsRecord.h"
#include "options/OptionsStore.h"
#include "run/RunTexts.h"
#include "scenarios/DestinationNaming.h"
#include "scenarios/ScenarioEngine.h"
#include "scenarios/ScenarioStore.h"
#include "scenarios/mdlScens.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <csignal>

namespace {

const QString kProgram = QStringLiteral("quorvane-convert");

// A destination read from the path history is used only when it is a
// plain absolute path: a damaged history must not make a folder named
// after garbage in the working folder.
bool UsableHistoryFolder(const QString &folder)
{
    if (!QDir::isAbsolutePath(folder))
        return false;
    for (const QChar c : folder)
        if (c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter)
            return false;
    const QFileInfo info(folder);
    return info.isDir() || !info.exists();
}

} // namespace

CommandLineConverter::CommandLineConverter(CliConsole &console, QObject *parent)
    : QObject(parent)
    , m_console(console)
{
}

// A run still going is stopped while its view (this object's outputs) is
// whole.
CommandLineConverter::~CommandLineConverter()
{
    if (m_run && m_run->isRunning())
        m_run->AbortNow();
    if (m_parallel && m_parallel->isRunning())
        m_parallel->AbortNow();
}

int CommandLineConverter::run(const CliOptions &options)
{
    m_options = options;
    if (options.help) {
        m_console.out(ConverterUsage());
        return CliExit::Ok;
    }
    if (const int status = checkSettings(); status != CliExit::Ok)
        return status;
    if (options.listScenarios)
        return listScenarios();
    int status = CliExit::Ok;
    if (options.copy) { // a stream copy converts nothing: no scenario
        QString folder;
        if (!loadInputs(options, folder, status))
            return status;
        return RunToolJob(m_console, options, {QString(), ScenarioSettings(), folder}, *m_engine, m_inputs->items(),
                          m_inputs->unopened());
    }
    const std::optional<QString> scenario = chooseScenario(options, status);
    if (!scenario)
        return status;
    const ScenarioDocument doc = ScenarioStore::read(*scenario);
    if (!doc.parsed) {
        m_console.err(kProgram + QStringLiteral(": the scenario '") + *scenario + QStringLiteral("' cannot be read: ")
                      + doc.errorMessage().replace(QStringLiteral("\r\n"), QStringLiteral(" ")) + QLatin1Char('\n'));
        return CliExit::Failed;
    }
    QString folder;
    if (!loadInputs(options, folder, status))
        return status;
    const ScenarioSettings settings = ScenarioSettingsFromDocument(doc.fields);
    if (options.tool)
        return RunToolJob(m_console, options, {*scenario, settings, folder}, *m_engine, m_inputs->items(),
                          m_inputs->unopened());
    return convert(*scenario, settings, folder);
}

// The settings file must be readable and hold the program's key; the
// options stored there are loaded into g_Options once.
int CommandLineConverter::checkSettings()
{
    if (g_sAppName.isEmpty())
        SetProductProfile();
    if (const QString problem = SettingsFile::problem(AppPaths::settingsFile()); !problem.isEmpty()) {
        m_console.err(kProgram + QStringLiteral(": could not read the settings file ") + AppPaths::settingsFile()
                      + QStringLiteral(": ") + problem + QStringLiteral(".\n"));
        return CliExit::Failed;
    }
    if (!RegistryRoutines(ProductKeyPath(), QStringLiteral("General")).KeyExists()) {
        m_console.err(QStringLiteral("This program cannot run, please reinstall the software or connect to the "
                                     "sofrware aurhor.\n\nThe main reistry key doesn't existed.\n"));
        return CliExit::Failed;
    }
    OptionsStore::Load(g_Options);
    return CliExit::Ok;
}

int CommandLineConverter::listScenarios()
{
    for (const QString &name : ScenarioStore::names())
        m_console.out(name + QLatin1Char('\n'));
    return CliExit::Ok;
}

std::optional<QString> CommandLineConverter::chooseScenario(const CliOptions &options, int &status)
{
    if (!options.scenario.isEmpty()) {
        if (ScenarioStore::isSafeName(options.scenario) && ScenarioStore::exists(options.scenario))
            return options.scenario;
        m_console.err(kProgram + QStringLiteral(": no scenario named '") + options.scenario
                      + QStringLiteral("' (--list-scenarios shows them)\n"));
        status = CliExit::Usage;
        return std::nullopt;
    }
    const QString stored = ReadMainScen();
    if (ScenarioStore::isSafeName(stored) && ScenarioStore::exists(stored))
        return stored;
    // Like the scenario box: a stored name that is gone leaves the first one.
    const QStringList names = ScenarioStore::names();
    if (!names.isEmpty())
        return names.first();
    m_console.err(kProgram + QStringLiteral(": no scenario is installed in ") + ScenarioStore::folder()
                  + QLatin1Char('\n'));
    status = CliExit::Failed;
    return std::nullopt;
}

bool CommandLineConverter::chooseDestination(const CliOptions &options, QString &folder, int &status)
{
    folder = options.destination;
    if (const QString encoding = NameEncodingProblem(folder); !encoding.isEmpty()) {
        m_console.err(kProgram + QStringLiteral(": --dest: ") + folder + QStringLiteral(": ") + encoding
                      + QLatin1Char('\n'));
        status = CliExit::Usage;
        return false;
    }
    if (folder.isEmpty()) {
        // A history that cannot be read must not move the destination
        // silently to the application folder.
        QString problem;
        folder = PathHistory::read(&problem).value(0);
        if (!problem.isEmpty()) {
            m_console.err(kProgram + QStringLiteral(": ")
                          + problem.replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" ("))
                          + QStringLiteral("); give the destination with --dest DIR\n"));
            return false;
        }
        if (!folder.isEmpty() && !UsableHistoryFolder(folder)) {
            m_console.err(kProgram
                          + QStringLiteral(": the most recent destination in the path history is not an "
                                           "absolute folder path; give the destination with --dest DIR\n"));
            status = CliExit::Usage;
            return false;
        }
    }
    if (folder.isEmpty())
        folder = AppPaths::applicationFolder();
    folder = AppPaths::withTrailingSeparator(QFileInfo(folder).absoluteFilePath());
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    if (info.exists()) {
        m_console.err(kProgram + QStringLiteral(": ") + folder + QStringLiteral(" is not a folder\n"));
        return false;
    }
    if (m_console.canAsk() && m_options.existing == CliOptions::Existing::Ask) {
        m_console.err(QStringLiteral("The folder ") + folder
                      + QStringLiteral(" not exist.\nWould you like to create it? [y/n] "));
        const QString answer = m_console.readLine().value_or(QString()).trimmed().toLower();
        if (answer != QLatin1String("y") && answer != QLatin1String("yes"))
            return false;
    }
    if (MakeFolderPath(folder) != 0) {
        m_console.err(QStringLiteral("The path: ") + folder + QStringLiteral(" cannot be created.\n"));
        return false;
    }
    return true;
}

// The items and the destination folder. A walked tree leaves out the
// destination, so then it is chosen first; else after the items.
bool CommandLineConverter::loadInputs(const CliOptions &options, QString &folder, int &status)
{
    // The engine probes the given files, so it exists before the items do.
    m_engine = CreateMediaEngine(this);
    m_inputs = new ConverterInputs(m_console, m_options, this);
    if (options.recursive || !options.watch.isEmpty()) {
        status = CliExit::Failed;
        if (!chooseDestination(options, folder, status) || !m_inputs->checkWalkedFolders(folder, status))
            return false;
    }
    if (!m_inputs->load(*m_engine, folder, status))
        return false;
    status = CliExit::Failed;
    if (folder.isEmpty() && !chooseDestination(options, folder, status))
        return false;
    m_rows = std::make_unique<RunRows>(m_inputs->items(), m_inputs->indexes());
    return true;
}

int CommandLineConverter::convert(const QString &scenarioName, const ScenarioSettings &settings, const QString &folder)
{
    const int n = m_inputs->items().itemCount();
    const int jobs = m_options.jobs > 0 ? m_options.jobs : qMax(1, QThread::idealThreadCount());
    // A drop folder starts with no items and may get many.
    const bool oneJob = jobs == 1 || (n <= 1 && !m_inputs->watching());
    setUpOutputs(!oneJob);
    if (!m_options.quiet)
        m_view->terminal().print(QStringLiteral("Scenario: ") + scenarioName + QStringLiteral("\nDestination: ")
                                 + folder + QLatin1Char('\n'));
    logLine(QStringLiteral("Loading properties..."));
    logLine(QStringLiteral("Ready."));
    logLine(QString::number(n) + QStringLiteral(" items to convert."));
    m_view->noteSignal(ReceivedInterrupt());
    // Two items with one output name: the later one fails naming the
    // earlier, where the window asks before overwriting.
    m_runSettings = {folder, settings.value(QStringLiteral("Prefix")), settings.value(QStringLiteral("ConvertTo")),
                     [settings](MediaEngine &engine) { ApplyScenarioToEngine(settings, engine); }, true};
    // A drop folder's run takes the files as they settle (up to --jobs at
    // once) and waits for more; a file it cannot open then fails alone,
    // the watch goes on.
    m_runSettings.waitForItems = m_runSettings.failUnopenedSources = m_inputs->watching();
    if (oneJob)
        m_run = new ConversionRun(*m_engine, m_inputs->items(), *m_view, this);
    if ((n > 0 || m_inputs->watching()) && m_view->signal() == 0)
        runUntilEnded(jobs);
    m_view->terminal().clearLine();
    buildSummary();
    return printSummary();
}

// The run's view with its progress outputs (the terminal's, one job or
// several; the JSON events when asked, with the inputs that failed before
// the run).
void CommandLineConverter::setUpOutputs(bool severalJobs)
{
    m_view = std::make_unique<CliRunView>(m_console, m_options, *m_rows, severalJobs);
    // The halt completes (its message and log lines) before the run is ended.
    m_view->onHalt = [this](int) { QTimer::singleShot(0, this, [this] { endHaltedRun(); }); };
    m_view->onEnded = [this](const RunTally &tally) { runFinished(tally); };
    JsonRunEvents *json = m_view->json();
    if (!json)
        return;
    JsonProgress &writer = json->writer();
    writer.start(m_rows->count() + int(m_inputs->unopened().size()));
    for (qsizetype i = 0; i < m_inputs->unopened().size(); ++i)
        writer.failed(m_inputs->unopenedIndexes().value(i), m_inputs->unopened()[i], m_inputs->unopenedReasons()[i]);
}

void CommandLineConverter::logLine(const QString &text)
{
    m_view->logLine(text);
}

// Starts the run and waits in the event loop until it ends; a signal
// aborts it.
void CommandLineConverter::runUntilEnded(int jobs)
{
    InterruptibleLoop loop([this](int signalNumber) { interrupt(signalNumber); });
    m_loop = &loop;
    startRun(jobs);
    if (m_inputs->watching() && isRunning()) {
        logLine(QStringLiteral("Watching ") + QFileInfo(m_options.watch).absoluteFilePath()
                + QStringLiteral(" for new files (settled after %1 s).").arg(m_inputs->settleMs() / 1000.0));
        if (m_run)
            m_inputs->startWatching(m_run, [run = m_run] { run->ItemsAdded(); });
        else
            m_inputs->startWatching(m_parallel, [run = m_parallel] { run->ItemsAdded(); });
    }
    if (isRunning())
        loop.exec();
    m_loop = nullptr;
}

// One job: the window's run as it is. Several: a parallel run, after the
// questions about existing outputs (asked all before the first job starts,
// so no question is torn by the progress of running jobs).
void CommandLineConverter::startRun(int jobs)
{
    if (m_run) {
        m_run->Start(m_runSettings);
        return;
    }
    if (!askBeforeParallelRun())
        return;
    m_parallel = new ParallelConversionRun(m_inputs->items(), jobs, *m_view, this);
    connect(m_parallel, &ParallelConversionRun::runEvent, this, [this](const RunEvent &e) { m_view->runEvent(e); });
    m_parallel->Start(m_runSettings, [this](int row, const QString &path) { return parallelAnswer(row, path); });
}

bool CommandLineConverter::isRunning() const
{
    return (m_run && m_run->isRunning()) || (m_parallel && m_parallel->isRunning());
}

// On a terminal without --overwrite or --skip-existing: every item whose
// output exists is asked about now. False when the run is cancelled.
bool CommandLineConverter::askBeforeParallelRun()
{
    if (m_options.existing != CliOptions::Existing::Ask || !m_console.canAsk())
        return true;
    QSet<QString> asked;
    const RunItemSource &items = m_inputs->items();
    for (int row = 1; row <= items.itemCount(); ++row) {
        RunItem item = items.runItem(row);
        if (item.number <= 0)
            item.number = row;
        const QString output = ConversionRun::OutputPath(m_runSettings, item, row);
        const QFileInfo info(output);
        if (output.isEmpty() || asked.contains(output) || !(info.exists() || info.isSymLink()))
            continue;
        asked.insert(output);
        const OverwriteAnswer answer = m_view->askOverwrite(output);
        if (answer == OverwriteAnswer::Cancel)
            return false;
        m_answers.insert(row, answer);
    }
    return true;
}

// An output that exists: the option's answer, the one given before the run,
// or (a file that appeared since, or nobody to ask) kept.
OverwriteAnswer CommandLineConverter::parallelAnswer(int row, const QString &) const
{
    if (m_options.existing == CliOptions::Existing::Overwrite)
        return OverwriteAnswer::Overwrite;
    return m_answers.value(row, OverwriteAnswer::Skip);
}

void CommandLineConverter::interrupt(int signalNumber)
{
    if (m_view)
        m_view->noteSignal(signalNumber > 0 ? signalNumber : SIGINT);
    if (m_run && m_run->isRunning())
        m_run->AbortNow();
    if (m_parallel && m_parallel->isRunning()) {
        logLine(RunTexts::aborted());
        m_parallel->AbortNow();
    }
}

// A source that cannot be opened halts the run until Abort; nobody is there
// to press it, so the run ends here with that item failed (a run of several
// jobs ends a halted item itself).
void CommandLineConverter::endHaltedRun()
{
    if (!m_run || !m_run->isRunning() || !m_run->isHalted())
        return;
    m_run->AbortNow();
}

// The row's result as the summary takes it (see CliRunView::finalResult).
RunItemResult CommandLineConverter::finalResult(int row) const
{
    const QList<RunItemResult> results = m_parallel ? m_parallel->results()
                                         : m_run    ? m_run->results()
                                                    : QList<RunItemResult>();
    return m_view->finalResult(results.value(row - 1));
}

void CommandLineConverter::buildSummary()
{
    m_summary = Summary();
    m_summary.failed = m_inputs->unopened();
    m_summary.failedReasons = m_inputs->unopenedReasons();
    for (int row = 1; row <= m_rows->count(); ++row)
        m_summary.add(m_rows->source(row), finalResult(row));
}

int CommandLineConverter::printSummary()
{
    m_view->terminal().print(m_summary.text(m_options.quiet));
    const int status = exitStatus();
    if (JsonRunEvents *json = m_view->json())
        json->writer().summary(m_summary.counts(m_rows->count() + m_inputs->unopened().size(), status));
    return status;
}

int CommandLineConverter::exitStatus() const
{
    const int signal = m_view->signal();
    if (signal == SIGINT)
        return CliExit::Interrupted;
    if (signal != 0)
        return CliExit::BySignal(signal);
    if (!m_summary.failed.isEmpty() || !m_summary.notConverted.isEmpty())
        return CliExit::Failed;
    return CliExit::Ok;
}

// The run ended (one job or several): the loop returns. A run of several
// jobs says " - Done." itself when nothing failed.
void CommandLineConverter::runFinished(const RunTally &tally)
{
    if (m_parallel && !tally.runAborted && tally.failed == 0)
        logLine(RunTexts::done());
    if (m_loop)
        m_loop->quit();
}
