#include "cli/CommandLineConverter.h"

#include "cli/CommandLineTools.h"
#include "cli/JsonProgress.h"
#include "cli/DropFolder.h"
#include "cli/FolderTree.h"

#include "base/PathHistory.h"
#include "base/ProductProfile.h"
#include "base/RegistryRoutines.h"
#include "lists/ItemsModel.h"
#include "lists/ListFile.h"
#include "lists/AddingFiles.h"
#include "base/AppPaths.h"
#include "base/RegFile.h"
#include "base/PowerManager.h"
#include "scenarios/DestinationNaming.h"
#include "run/ItemsRunSource.h"
#include "run/RunTexts.h"
#include "engine/MediaEngine.h"
#include "scenarios/ScenarioEngine.h"
#include "scenarios/ScenarioLists.h"
#include "scenarios/ScenarioStore.h"
#include "engine/SourceKind.h"
#include "scenarios/mdlScens.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonObject>
#include <QSet>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

const QString kProgram = QStringLiteral("quorvane-convert");
constexpr qint64 kRedrawMs = 200;
constexpr int kPlainStep = 10; // percent between plain progress lines

volatile std::sig_atomic_t g_signal = 0;
int g_pipe[2] = {-1, -1};

extern "C" void OnInterruptSignal(int signalNumber)
{
    NoteInterrupt(signalNumber);
}

class StdConsole : public CliConsole
{
public:
    void out(const QString &text) override { write(stdout, text); }
    void err(const QString &text) override { write(stderr, text); }

    std::optional<QString> readLine() override
    {
        char buffer[4096];
        clearerr(stdin);
        if (!std::fgets(buffer, sizeof buffer, stdin))
            return std::nullopt; // end of input, or a signal interrupted the read
        QString line = QString::fromLocal8Bit(buffer);
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        return line;
    }

    bool outIsTerminal() const override { return isatty(STDOUT_FILENO) == 1; }
    bool canAsk() const override { return isatty(STDIN_FILENO) == 1 && isatty(STDERR_FILENO) == 1; }

    int columns() const override
    {
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
            return size.ws_col;
        return 80;
    }

private:
    static void write(FILE *stream, const QString &text)
    {
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
        std::fflush(stream);
    }
};

// Takes the value of an option given as "--name value" or "--name=value".
bool TakeValue(const QStringList &args, int &i, const QString &name, QString &value, QString &error)
{
    const QString arg = args.at(i);
    if (arg.startsWith(name + QLatin1Char('='))) {
        value = arg.mid(name.size() + 1);
    } else if (i + 1 < args.size()) {
        value = args.at(++i);
    } else {
        error = name + QStringLiteral(" needs a value");
        return false;
    }
    if (value.isEmpty()) {
        error = name + QStringLiteral(" needs a value");
        return false;
    }
    return true;
}

bool IsOption(const QString &arg, const QString &name)
{
    return arg == name || arg.startsWith(name + QLatin1Char('='));
}

bool ReadToolOption(const QStringList &args, int &i, CliOptions &o, QString &error);
bool ReadScaleOption(const QStringList &args, int &i, CliOptions &o, QString &error);
bool ReadFolderOption(const QStringList &args, int &i, CliOptions &o, QString &error);

// Reads one option; false with an error for an unknown one.
bool ReadOption(const QStringList &args, int &i, CliOptions &o, QString &error)
{
    const QString arg = args.at(i);
    if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
        o.help = true;
    else if (arg == QLatin1String("--list-scenarios"))
        o.listScenarios = true;
    else if (arg == QLatin1String("--overwrite") || arg == QLatin1String("--skip-existing")) {
        const auto wanted = arg == QLatin1String("--overwrite") ? CliOptions::Existing::Overwrite
                                                                : CliOptions::Existing::Skip;
        if (o.existing != CliOptions::Existing::Ask && o.existing != wanted)
            error = QStringLiteral("--overwrite and --skip-existing exclude each other");
        o.existing = wanted;
    }
    else if (arg == QLatin1String("--quiet") || arg == QLatin1String("-q"))
        o.quiet = true;
    else if (IsOption(arg, QStringLiteral("--scenario")))
        return TakeValue(args, i, QStringLiteral("--scenario"), o.scenario, error);
    else if (IsOption(arg, QStringLiteral("--dest")))
        return TakeValue(args, i, QStringLiteral("--dest"), o.destination, error);
    else if (IsOption(arg, QStringLiteral("--list")))
        return TakeValue(args, i, QStringLiteral("--list"), o.list, error);
    else if (ReadToolOption(args, i, o, error) || ReadScaleOption(args, i, o, error)
             || ReadFolderOption(args, i, o, error))
        return error.isEmpty();
    else
        error = QStringLiteral("unknown option ") + arg;
    return error.isEmpty();
}

QString ItemsListsFolder()
{
    RegistryRoutines reg;
    reg.Subkey = QStringLiteral("General");
    QString folder = reg.GetText(QStringLiteral("txtToPath"));
    if (folder.isEmpty())
        folder = AppPaths::applicationFolder() + QStringLiteral("/Main/");
    return AppPaths::withTrailingSeparator(folder);
}

QString Indented(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += QStringLiteral("  ") + line + QLatin1Char('\n');
    return text;
}

// Each entry with its details (reasons, warnings: lines of text) below it.
QString IndentedWithDetails(const QStringList &lines, const QStringList &details)
{
    QString text;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        text += QStringLiteral("  ") + lines[i] + QLatin1Char('\n');
        const QString detail = details.value(i).trimmed();
        if (detail.isEmpty())
            continue;
        for (const QString &line : detail.split(QLatin1Char('\n')))
            text += QStringLiteral("    ") + line.trimmed() + QLatin1Char('\n');
    }
    return text;
}

QString PlainLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.remove(QLatin1Char('\r'));
    return text.trimmed();
}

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

void NoteInterrupt(int signalNumber)
{
    g_signal = signalNumber;
    if (g_pipe[1] >= 0) {
        const char byte = 'x';
        [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    }
}

int CliExit::BySignal(int signalNumber)
{
    return 128 + signalNumber;
}

int ReceivedInterrupt()
{
    return int(g_signal);
}

int InterruptNotifyDescriptor()
{
    return g_pipe[0];
}

void InstallInterruptHandlers()
{
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_pipe[0] = g_pipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = OnInterruptSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a question waiting for input returns at once. A second
    // signal gets the default action, so a stuck abort can still be ended.
    action.sa_flags = SA_RESETHAND;
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaction(signalNumber, &action, nullptr);
    // A closed output pipe raises SIGPIPE at every later write (the abort's
    // own log lines among them): it stays noted, never fatal, so the abort
    // can finish and remove the partial output.
    action.sa_flags = 0;
    sigaction(SIGPIPE, &action, nullptr);
}

std::unique_ptr<CliConsole> StandardConsole()
{
    return std::make_unique<StdConsole>();
}

QString ConverterUsage()
{
    return QStringLiteral(
        "Usage: quorvane-convert [--scenario NAME] [--dest DIR] [--list NAME | FILE...]\n"
        "                        [--overwrite | --skip-existing] [--quiet] [--recursive]\n"
        "                        [--jobs N] [--shard K/N] [--progress json]\n"
        "       quorvane-convert --join [--scenario NAME] [--dest DIR] [--name TEMPLATE]\n"
        "                        [--list NAME | FILE...] [--overwrite | --skip-existing] [--quiet]\n"
        "       quorvane-convert --split-parts N | --split-seconds S [--scenario NAME]\n"
        "                        [--dest DIR] [--overwrite | --skip-existing] [--quiet] FILE\n"
        "       quorvane-convert --watch DIR [--recursive] [--settle SECONDS] [--scenario NAME]\n"
        "                        [--dest DIR] [--overwrite] [--quiet] [--progress json]\n"
        "       quorvane-convert --list-scenarios\n"
        "       quorvane-convert --install\n"
        "       quorvane-convert --help\n"
        "\n"
        "Converts the items of a list, or the given files, with one converting scenario\n"
        "into one destination folder.\n"
        "\n"
        "  --scenario NAME   converting scenario (default: the stored default scenario)\n"
        "  --dest DIR        destination folder (default: the most recent destination)\n"
        "  --list NAME       an items list of the items lists folder, or a list file\n"
        "  FILE...           media files; every file the engine can open is converted\n"
        "  --recursive       FILE may be a folder: every file below it (hidden ones and\n"
        "                    links to folders left out) is converted into the same\n"
        "                    sub-folders of the destination, in sorted order\n"
        "  --watch DIR       keep running and convert each new file of DIR (its tree\n"
        "                    with --recursive) once it stops changing; existing outputs\n"
        "                    are skipped unless --overwrite; files that are not media are\n"
        "                    logged and left alone; SIGTERM or Ctrl-C ends the run;\n"
        "                    one file at a time (no --jobs other than 1, no --shard)\n"
        "  --settle SECONDS  how long a watched file must stay unchanged (default 5)\n"
        "  --overwrite       replace existing output files\n"
        "  --skip-existing   keep existing output files and skip their items\n"
        "                    (without either: asked on a terminal, else skipped)\n"
        "  --quiet           no progress and no log lines; only the summary's counts\n"
        "  --jobs N          convert up to N items at once (default 1; 0: one per\n"
        "                    processor core); the summary keeps the list's order;\n"
        "                    with --recursive each job makes its sub-folder as needed\n"
        "  --shard K/N       convert only the items K, K+N, K+2N, ... of the list or the\n"
        "                    files given (1 <= K <= N), so N tasks share one list;\n"
        "                    without it QUORVANE_SHARD=K/N is used when set; with\n"
        "                    --recursive the shard picks among the walked files\n"
        "  --progress json   one JSON object a line on standard output (start, item,\n"
        "                    progress, done/failed/skipped, summary); the log and the\n"
        "                    summary text then go to standard error; with --watch the\n"
        "                    start event says 0 items and each file gets its events\n"
        "  --list-scenarios  print the installed scenarios, one a line\n"
        "  --install         create the settings file and the application folder with\n"
        "                    the stock scenarios where missing (alone; prints what it made)\n"
        "  --join            join the files (or the list's items) in order into one file:\n"
        "                    each is bridged through the scenario whose name holds\n"
        "                    \"Joining Bridge\" into DIR/tmp/, the pieces are appended, and\n"
        "                    the result is converted with --scenario; DIR/tmp/ is cleaned\n"
        "                    at the end. Fewer than two items: \"Nothing to join.\", status 2\n"
        "  --name TEMPLATE   the joined file's name (default\n"
        "                    Joined_File-[date]-[time].[dest_extension])\n"
        "  --split-parts N   split FILE into N parts of equal length\n"
        "  --split-seconds S split FILE into parts of S seconds; the parts are\n"
        "                    DIR/1.EXT, DIR/2.EXT, ... (EXT from the scenario's format)\n"
        "\n"
        "Exit status: 0 every item converted (or skipped), 1 an item failed or was not\n"
        "converted, 2 usage error, 130 interrupted by Ctrl-C (143 by SIGTERM, 129 by\n"
        "SIGHUP, 131 by SIGQUIT, 141 when the output pipe was closed). A join or\n"
        "split: 0 its file(s) written, 1 a file could not be opened or a job failed.\n");
}

namespace {

// The options of a join or a split; false when the argument is not one.
bool ReadToolOption(const QStringList &args, int &i, CliOptions &o, QString &error)
{
    const QString arg = args.at(i);
    const auto setJob = [&](CliOptions::Job job) {
        if (o.job != CliOptions::Job::Convert && o.job != job)
            error = QStringLiteral("give only one of --join, --split-parts and --split-seconds");
        o.job = job;
    };
    if (arg == QLatin1String("--join")) {
        setJob(CliOptions::Job::Join);
        return true;
    }
    if (IsOption(arg, QStringLiteral("--name")))
        return TakeValue(args, i, QStringLiteral("--name"), o.nameTemplate, error), true;
    for (const auto &[name, job] : {std::pair{QStringLiteral("--split-parts"), CliOptions::Job::SplitParts},
                                    std::pair{QStringLiteral("--split-seconds"), CliOptions::Job::SplitSeconds}}) {
        if (!IsOption(arg, name))
            continue;
        QString value;
        if (!TakeValue(args, i, name, value, error))
            return true;
        bool ok = false;
        o.splitNumber = value.toLong(&ok);
        if (!ok || o.splitNumber <= 0)
            error = name + QStringLiteral(" needs a whole number above 0");
        setJob(job);
        return true;
    }
    return false;
}

// "K/N" with 1 <= K <= N: the shard's number and the count.
bool ParseShard(const QString &text, int &index, int &count)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return false;
    bool okIndex = false, okCount = false;
    index = parts[0].trimmed().toInt(&okIndex);
    count = parts[1].trimmed().toInt(&okCount);
    return okIndex && okCount && index >= 1 && index <= count;
}

// --jobs, --shard and --progress; false when the argument is none of them.
bool ReadScaleOption(const QStringList &args, int &i, CliOptions &o, QString &error)
{
    const QString arg = args.at(i);
    QString value;
    if (IsOption(arg, QStringLiteral("--jobs")) || arg == QLatin1String("-j")) {
        const QString name = arg == QLatin1String("-j") ? arg : QStringLiteral("--jobs");
        if (!TakeValue(args, i, name, value, error))
            return true;
        bool ok = false;
        o.jobs = value.toInt(&ok);
        if (!ok || o.jobs < 0)
            error = QStringLiteral("--jobs needs a whole number, 0 for one job per processor core");
        return true;
    }
    if (IsOption(arg, QStringLiteral("--shard"))) {
        if (TakeValue(args, i, QStringLiteral("--shard"), value, error)
            && !ParseShard(value, o.shardIndex, o.shardCount))
            error = QStringLiteral("--shard needs K/N with 1 <= K <= N (got '") + value + QStringLiteral("')");
        return true;
    }
    if (IsOption(arg, QStringLiteral("--progress"))) {
        if (TakeValue(args, i, QStringLiteral("--progress"), value, error)) {
            o.jsonProgress = value == QLatin1String("json");
            if (!o.jsonProgress)
                error = QStringLiteral("--progress takes only 'json' (got '") + value + QStringLiteral("')");
        }
        return true;
    }
    return false;
}

// A task of an array job names its shard in QUORVANE_SHARD when --shard
// is not given.
QString ShardFromEnvironment(CliOptions &o)
{
    if (o.shardCount > 0 || o.job != CliOptions::Job::Convert || !qEnvironmentVariableIsSet("QUORVANE_SHARD"))
        return QString();
    const QString value = qEnvironmentVariable("QUORVANE_SHARD");
    if (!o.watch.isEmpty()) // a drop folder is never split between tasks
        return QStringLiteral("--watch converts every file of DIR; it takes no shard (QUORVANE_SHARD holds '") + value
               + QStringLiteral("')");
    if (!ParseShard(value, o.shardIndex, o.shardCount))
        return QStringLiteral("QUORVANE_SHARD needs K/N with 1 <= K <= N (it holds '") + value + QStringLiteral("')");
    return QString();
}

// --recursive, --watch DIR and --settle SECONDS; false when the argument is
// not one of them.
bool ReadFolderOption(const QStringList &args, int &i, CliOptions &o, QString &error)
{
    const QString arg = args.at(i);
    if (arg == QLatin1String("--recursive") || arg == QLatin1String("-r")) {
        o.recursive = true;
        return true;
    }
    if (IsOption(arg, QStringLiteral("--watch")))
        return TakeValue(args, i, QStringLiteral("--watch"), o.watch, error), true;
    if (!IsOption(arg, QStringLiteral("--settle")))
        return false;
    QString value;
    if (TakeValue(args, i, QStringLiteral("--settle"), value, error)) {
        o.settleMs = SettleMsFromText(value);
        if (o.settleMs == 0)
            error = QStringLiteral("--settle needs a number of seconds from 0.05 to 3600");
    }
    return true;
}

// What --recursive and --watch need besides their options.
QString CheckFolderOptions(const CliOptions &o)
{
    if ((o.recursive || !o.watch.isEmpty()) && o.job != CliOptions::Job::Convert)
        return QStringLiteral("--recursive and --watch convert; they do not go with --join or --split");
    if (o.recursive && !o.list.isEmpty())
        return QStringLiteral("--recursive walks folders given as FILE; a list holds files only");
    if (!o.watch.isEmpty() && (!o.list.isEmpty() || !o.files.isEmpty()))
        return QStringLiteral("--watch takes its files from DIR; give no --list or FILE");
    if (o.settleMs != 0 && o.watch.isEmpty())
        return QStringLiteral("--settle belongs to --watch");
    // A drop folder is converted one file at a time by one task: each file
    // is taken once, in the order it settled.
    if (!o.watch.isEmpty() && o.shardCount > 0)
        return QStringLiteral("--watch converts every file of DIR; it does not go with --shard");
    if (!o.watch.isEmpty() && o.jobs != 1)
        return QStringLiteral("--watch converts one file at a time; it does not go with --jobs");
    return QString();
}

// What a join or a split needs besides its options.
QString CheckToolJob(const CliOptions &o)
{
    const bool split = o.job == CliOptions::Job::SplitParts || o.job == CliOptions::Job::SplitSeconds;
    if (split && (!o.list.isEmpty() || o.files.size() != 1))
        return QStringLiteral("a split needs exactly one FILE");
    if (!o.nameTemplate.isEmpty() && o.job != CliOptions::Job::Join)
        return QStringLiteral("--name belongs to --join");
    if (o.job != CliOptions::Job::Convert && (o.jobs != 1 || o.shardCount > 0 || o.jsonProgress))
        return QStringLiteral("--jobs, --shard and --progress belong to a conversion, not to a join or a split");
    return QString();
}

} // namespace

CliParseResult ParseConverterArguments(const QStringList &arguments)
{
    CliParseResult result;
    CliOptions &o = result.options;
    bool filesOnly = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (!filesOnly && arg == QLatin1String("--")) {
            filesOnly = true;
        } else if (!filesOnly && arg.size() > 1 && arg.startsWith(QLatin1Char('-'))) {
            if (!ReadOption(arguments, i, o, result.error))
                return result;
        } else if (!arg.isEmpty()) {
            o.files << arg;
        } else {
            result.error = QStringLiteral("an empty file name");
            return result;
        }
    }
    if (!o.list.isEmpty() && !o.files.isEmpty())
        result.error = QStringLiteral("give either --list or files, not both");
    else if (!o.help && !o.listScenarios && o.list.isEmpty() && o.files.isEmpty() && o.watch.isEmpty())
        result.error = QStringLiteral("nothing to convert: give --list NAME or files");
    else if (!o.help && !o.listScenarios)
        result.error = ShardFromEnvironment(o);
    if (result.error.isEmpty() && !o.help && !o.listScenarios)
        result.error = CheckToolJob(o);
    if (result.error.isEmpty() && !o.help && !o.listScenarios)
        result.error = CheckFolderOptions(o);
    // Nobody answers questions in a drop folder: an existing output is kept.
    if (!o.watch.isEmpty() && o.existing == CliOptions::Existing::Ask)
        o.existing = CliOptions::Existing::Skip;
    result.ok = result.error.isEmpty();
    return result;
}

ScenarioSettings ScenarioSettingsFromDocument(const QHash<QString, QString> &fields)
{
    ScenarioSettings settings;
    for (const ScenarioFieldInfo &field : ScenarioFields()) {
        const auto found = fields.constFind(field.tag);
        if (found == fields.constEnd())
            continue;
        const QString &text = found.value();
        switch (field.kind) {
        case ScenarioFieldInfo::List:
            if (ScenarioLists::PositionOf(ScenarioLists::ForTag(field.tag), text) > 0)
                settings.setValue(field.tag, text);
            break;
        case ScenarioFieldInfo::Number:
            settings.setValue(field.tag, text);
            break;
        case ScenarioFieldInfo::Check:
            if (const auto state = ScenarioNumbers::StrictInt32(text); state && (*state == 0 || *state == 1))
                settings.setValue(field.tag, QString::number(*state));
            break;
        }
    }
    return settings;
}

RunItem TaggedItemPrototype()
{
    RegistryRoutines reg;
    reg.Subkey = QStringLiteral("IDv Tags");
    RunItem item;
    item.rangeAll = QStringLiteral("1");
    item.tagTitle = reg.GetText(QStringLiteral("txtIDvTitle"));
    item.tagAuthor = reg.GetText(QStringLiteral("txtIDvAuthor"));
    item.tagComment = reg.GetText(QStringLiteral("txtIDvComment"));
    return item;
}

CommandLineConverter::CommandLineConverter(CliConsole &console, QObject *parent)
    : QObject(parent)
    , m_console(console)
{
}

CommandLineConverter::~CommandLineConverter()
{
    if (m_run && m_run->isRunning())
        m_run->AbortNow();
}

int CommandLineConverter::run(const CliOptions &options)
{
    m_options = options;
    if (options.help) {
        m_console.out(ConverterUsage());
        return CliExit::Ok;
    }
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
    if (options.listScenarios)
        return listScenarios();
    int status = CliExit::Ok;
    const std::optional<QString> scenario = chooseScenario(options, status);
    if (!scenario)
        return status;
    const ScenarioDocument doc = ScenarioStore::read(*scenario);
    if (!doc.parsed) {
        m_console.err(kProgram + QStringLiteral(": the scenario '") + *scenario + QStringLiteral("' cannot be read: ")
                      + doc.errorMessage().replace(QStringLiteral("\r\n"), QStringLiteral(" ")) + QLatin1Char('\n'));
        return CliExit::Failed;
    }
    // The engine probes the given files, so it exists before the items do.
    m_engine = CreateMediaEngine(this);
    QString folder;
    // A walked tree leaves out the destination, so it is chosen first.
    if (options.recursive || !options.watch.isEmpty()) {
        status = CliExit::Failed;
        if (!chooseDestination(options, folder, status))
            return status;
        m_destination = folder;
        if (!checkWalkedFolders(options, status))
            return status;
    }
    if (!loadItems(options, status))
        return status;
    status = CliExit::Failed;
    if (folder.isEmpty() && !chooseDestination(options, folder, status))
        return status;
    if (options.job != CliOptions::Job::Convert)
        return RunToolJob(m_console, options, {*scenario, ScenarioSettingsFromDocument(doc.fields), folder}, *m_engine,
                          *m_items, m_unopened);
    return convert(*scenario, ScenarioSettingsFromDocument(doc.fields), folder);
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
    m_console.err(kProgram + QStringLiteral(": no scenario is installed in ") + ScenarioStore::folder() + QLatin1Char('\n'));
    status = CliExit::Failed;
    return std::nullopt;
}

bool CommandLineConverter::chooseDestination(const CliOptions &options, QString &folder, int &status)
{
    folder = options.destination;
    if (folder.isEmpty()) {
        folder = PathHistory::read().value(0);
        if (!folder.isEmpty() && !UsableHistoryFolder(folder)) {
            m_console.err(kProgram + QStringLiteral(": the most recent destination in the path history is not an "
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
        m_console.err(QStringLiteral("The folder ") + folder + QStringLiteral(" not exist.\nWould you like to create it? [y/n] "));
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

bool CommandLineConverter::loadItems(const CliOptions &options, int &status)
{
    if (!options.list.isEmpty())
        return loadList(options.list, status);
    if (!options.watch.isEmpty())
        watchFolder();
    else
        addFiles(walkInputs(options.files));
    return true;
}

bool CommandLineConverter::loadList(const QString &list, int &status)
{
    QString path;
    if (!list.contains(QLatin1Char('/'))) {
        const QString name = list.endsWith(QLatin1String(".flst")) ? list : list + QStringLiteral(".flst");
        path = ItemsListsFolder() + name;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile())
        path = QFileInfo(list).absoluteFilePath(); // a list file given by its path
    if (!QFileInfo(path).isFile()) {
        m_console.err(kProgram + QStringLiteral(": no items list '") + list + QStringLiteral("' in ")
                      + ItemsListsFolder() + QLatin1Char('\n'));
        status = CliExit::Usage;
        return false;
    }
    m_model = std::make_unique<ItemsModel>();
    QString problem;
    ListFile::LoadListFile(*m_model, path, {}, &problem);
    if (!problem.isEmpty()) {
        m_console.err(kProgram + QStringLiteral(": ") + problem.replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" "))
                      + QLatin1Char('\n'));
        status = CliExit::Failed;
        return false;
    }
    // The items by their record's position in the list file (loading
    // leaves out records whose source is gone); names and tags count the
    // loaded rows, as the window does.
    QSet<int> leftOut;
    for (const auto &entry : ListFile::LeftOutSources(path))
        leftOut.insert(entry.first);
    const ItemsRunSource rows(*m_model);
    auto items = std::make_unique<RunItemList>();
    int record = 0;
    for (int row = 1; row <= rows.itemCount(); ++row) {
        do
            ++record;
        while (leftOut.contains(record));
        if (!inShard(record))
            continue;
        RunItem item = rows.runItem(row);
        item.number = row;
        items->items << item;
        m_indexes << record;
    }
    m_items = std::move(items);
    warnAboutLeftOutItems(path);
    return true;
}

bool CommandLineConverter::inShard(long position) const
{
    return m_options.shardCount <= 0 || (position - 1) % m_options.shardCount == m_options.shardIndex - 1;
}

// Loading a list leaves out the items whose source is not an existing file
// (as the window does). Here each is said, with what its source is, and
// counts as failed: nothing is lost silently.
void CommandLineConverter::warnAboutLeftOutItems(const QString &listPath)
{
    for (const auto &[record, source] : ListFile::LeftOutSources(listPath)) {
        if (!inShard(record))
            continue;
        QString reason = NotAMediaFileReason(source);
        if (reason.isEmpty())
            reason = source.isEmpty() ? QStringLiteral("The item names no source file.")
                                      : source + QStringLiteral(" does not exist.");
        m_console.err(QStringLiteral("Warning: item %1 of the list is left out: ").arg(record) + reason
                      + QLatin1Char('\n'));
        m_unopened << (source.isEmpty() ? QStringLiteral("item %1").arg(record) : source);
        m_unopenedReasons << reason;
        m_unopenedIndexes << record;
    }
}

// Why a file given cannot be an item (said on standard error), or nothing:
// what it is when it is no regular file, a missing file, or one the engine
// cannot open.
QString CommandLineConverter::whyNotAdded(const QString &path)
{
    const QString kind = NotAMediaFileReason(path);
    if (!kind.isEmpty()) {
        m_console.err(QStringLiteral("Cannot add: ") + kind + QLatin1Char('\n'));
        return kind;
    }
    QString reason;
    if (!QFileInfo(path).isFile())
        reason = QStringLiteral("No such file.");
    else if (m_engine->OpenFile(path) != 0)
        reason = m_engine->OpenError.isEmpty() ? QStringLiteral("Format is not supported.") : m_engine->OpenError;
    if (!reason.isEmpty())
        m_console.err(QStringLiteral("Cannot add: ") + path + QStringLiteral(": ") + reason + QLatin1Char('\n'));
    return reason;
}

// Every file the engine can open becomes an item, as the window adds it.
void CommandLineConverter::addFiles(const QList<TreeFile> &files)
{
    const RunItem prototype = TaggedItemPrototype();
    auto list = std::make_unique<RunItemList>();
    for (int position = 1; position <= files.size(); ++position) {
        if (!inShard(position))
            continue; // another task's file: not even probed here
        const TreeFile &file = files[position - 1];
        const QFileInfo info(file.path);
        const QString path = info.absoluteFilePath();
        const QString reason = whyNotAdded(path);
        if (!reason.isEmpty()) {
            m_unopened << path;
            m_unopenedReasons << reason;
            m_unopenedIndexes << position;
            continue;
        }
        // A shard's names and tags count the files given (after the walk),
        // so the tasks of one set number them alike.
        RunItem item = prototype;
        item.displayName = getLegaName(info.fileName());
        item.sourcePath = path;
        item.number = m_options.shardCount > 0 ? position : 0;
        if (!file.subfolder.isEmpty())
            item.destinationFolder = m_destination + file.subfolder;
        list->items << item;
        m_indexes << position;
    }
    m_items = std::move(list);
}

int CommandLineConverter::convert(const QString &scenarioName, const ScenarioSettings &settings, const QString &folder)
{
    const int n = m_items->itemCount();
    if (m_options.jsonProgress) {
        m_json = std::make_unique<JsonProgress>(m_console);
        m_json->start(n + int(m_unopened.size()));
        for (qsizetype i = 0; i < m_unopened.size(); ++i)
            m_json->failed(m_unopenedIndexes.value(i), m_unopened[i], m_unopenedReasons[i]);
    }
    if (!m_options.quiet)
        human(QStringLiteral("Scenario: ") + scenarioName + QStringLiteral("\nDestination: ") + folder
              + QLatin1Char('\n'));
    logLine(QStringLiteral("Loading properties..."));
    logLine(QStringLiteral("Ready."));
    logLine(QString::number(n) + QStringLiteral(" items to convert."));
    m_signal = ReceivedInterrupt();
    // Two items with one output name: the later one fails naming the
    // earlier, where the window asks before overwriting.
    m_runSettings = {folder, settings.value(QStringLiteral("Prefix")), settings.value(QStringLiteral("ConvertTo")),
                     [settings](MediaEngine &engine) { ApplyScenarioToEngine(settings, engine); }, true};
    // A drop folder's run takes one file at a time and waits for more; a
    // file it cannot open then fails alone, the watch goes on.
    m_runSettings.waitForItems = m_runSettings.failUnopenedSources = m_dropItems != nullptr;
    const int jobs = m_options.jobs > 0 ? m_options.jobs : qMax(1, QThread::idealThreadCount());
    if (jobs == 1 || n <= 1 || m_dropItems)
        m_run = new ConversionRun(*m_engine, *m_items, *this, this);
    if ((n > 0 || m_dropItems) && m_signal == 0) {
        // Power-service failures (no system bus on a server) are no concern here.
        setPowerLog([](const QString &) {});
        if (InterruptNotifyDescriptor() >= 0) {
            m_notifier = new QSocketNotifier(InterruptNotifyDescriptor(), QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, [this] {
                char buffer[16];
                while (::read(InterruptNotifyDescriptor(), buffer, sizeof buffer) > 0) {
                }
                interrupt(ReceivedInterrupt());
            });
        }
        QEventLoop loop;
        m_loop = &loop;
        startRun(jobs);
        startWatching();
        if ((m_run && m_run->isRunning()) || (m_parallel && m_parallel->isRunning()))
            loop.exec();
        m_loop = nullptr;
        setPowerLog({});
    }
    clearProgressLine();
    emitEndsUpTo(m_startedRow);
    buildSummary();
    return printSummary();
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
    m_parallel = new ParallelConversionRun(*m_items, jobs, *this, this);
    m_parallel->Start(m_runSettings, [this](int row, const QString &path) { return parallelAnswer(row, path); });
}

// On a terminal without --overwrite or --skip-existing: every item whose
// output exists is asked about now. False when the run is cancelled.
bool CommandLineConverter::askBeforeParallelRun()
{
    if (m_options.existing != CliOptions::Existing::Ask || !m_console.canAsk())
        return true;
    QSet<QString> asked;
    for (int row = 1; row <= m_items->itemCount(); ++row) {
        RunItem item = m_items->runItem(row);
        if (item.number <= 0)
            item.number = row;
        const QString output = ConversionRun::OutputPath(m_runSettings, item, row);
        const QFileInfo info(output);
        if (output.isEmpty() || asked.contains(output) || !(info.exists() || info.isSymLink()))
            continue;
        asked.insert(output);
        const OverwriteAnswer answer = askOverwrite(output);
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
    if (m_signal == 0)
        m_signal = signalNumber > 0 ? signalNumber : SIGINT;
    if (m_run && m_run->isRunning())
        m_run->AbortNow();
    if (m_parallel && m_parallel->isRunning()) {
        logLine(QStringLiteral("Aborted"));
        m_parallel->AbortNow();
    }
}

// A source that cannot be opened halts the run until Abort; nobody is there
// to press it, so the run ends here with that item failed.
void CommandLineConverter::checkHalted()
{
    if (!m_run || !m_run->isRunning() || m_engine->IsConverting())
        return;
    m_haltedRow = m_run->lCurrentItem;
    m_run->AbortNow();
}

QList<ConversionRun::ItemResult> CommandLineConverter::runResults() const
{
    if (m_parallel)
        return m_parallel->results();
    return m_run ? m_run->results() : QList<ConversionRun::ItemResult>();
}

bool CommandLineConverter::haltedRow(int row) const
{
    return row == m_haltedRow || (m_parallel && m_parallel->halted(row));
}

void CommandLineConverter::buildSummary()
{
    m_summary = Summary();
    m_summary.failed = m_unopened;
    m_summary.failedReasons = m_unopenedReasons;
    const QList<ConversionRun::ItemResult> results = runResults();
    for (int row = 1; row <= m_items->itemCount(); ++row) {
        const ConversionRun::ItemResult r = results.value(row - 1);
        const QString source = m_items->runItem(row).sourcePath;
        if (haltedRow(row) || r.outcome == ConversionRun::Outcome::Failed) {
            m_summary.failed << source;
            m_summary.failedReasons << PlainLines(r.reason);
        } else if (r.outcome == ConversionRun::Outcome::Done && !r.warnings.isEmpty()) {
            m_summary.warned << r.outputPath;
            m_summary.warnings << r.warnings.join(QLatin1Char('\n'));
        } else if (r.outcome == ConversionRun::Outcome::Done)
            m_summary.done << r.outputPath;
        else if (r.outcome == ConversionRun::Outcome::Skipped)
            m_summary.skipped << r.outputPath;
        else
            m_summary.notConverted << source;
    }
}

int CommandLineConverter::printSummary()
{
    const Summary &s = m_summary;
    QString text = QStringLiteral("Summary: %1 done, ").arg(s.done.size());
    if (!s.warned.isEmpty())
        text += QStringLiteral("%1 converted with a warning, ").arg(s.warned.size());
    text += QStringLiteral("%1 skipped, %2 failed").arg(s.skipped.size()).arg(s.failed.size());
    if (!s.notConverted.isEmpty())
        text += QStringLiteral(", %1 not converted").arg(s.notConverted.size());
    text += QLatin1Char('\n');
    if (!m_options.quiet) {
        if (!s.done.isEmpty())
            text += QStringLiteral("Converted:\n") + Indented(s.done);
        if (!s.warned.isEmpty())
            text += QStringLiteral("Converted with a warning:\n") + IndentedWithDetails(s.warned, s.warnings);
        if (!s.skipped.isEmpty())
            text += QStringLiteral("Skipped (output exists):\n") + Indented(s.skipped);
        if (!s.failed.isEmpty())
            text += QStringLiteral("Failed:\n") + IndentedWithDetails(s.failed, s.failedReasons);
        if (!s.notConverted.isEmpty())
            text += QStringLiteral("Not converted:\n") + Indented(s.notConverted);
    }
    human(text);
    const int status = exitStatus();
    if (m_json)
        m_json->summary({{QStringLiteral("items"), qint64(m_items->itemCount() + m_unopened.size())},
                         {QStringLiteral("done"), qint64(s.done.size())},
                         {QStringLiteral("warned"), qint64(s.warned.size())},
                         {QStringLiteral("skipped"), qint64(s.skipped.size())},
                         {QStringLiteral("failed"), qint64(s.failed.size())},
                         {QStringLiteral("not_converted"), qint64(s.notConverted.size())},
                         {QStringLiteral("status"), status}});
    return status;
}

int CommandLineConverter::exitStatus() const
{
    if (m_signal == SIGINT)
        return CliExit::Interrupted;
    if (m_signal != 0)
        return CliExit::BySignal(m_signal);
    if (!m_summary.failed.isEmpty() || !m_summary.notConverted.isEmpty())
        return CliExit::Failed;
    return CliExit::Ok;
}

// ---- display --------------------------------------------------------------

// Text for people: standard output, or standard error when standard output
// carries the JSON events.
void CommandLineConverter::human(const QString &text)
{
    if (m_options.jsonProgress)
        m_console.err(text);
    else
        m_console.out(text);
}

void CommandLineConverter::printLine(const QString &text)
{
    const bool redraw = m_barShown;
    clearProgressLine();
    human(text + QLatin1Char('\n'));
    if (redraw)
        drawProgress(true);
}

void CommandLineConverter::clearProgressLine()
{
    if (!m_barShown)
        return;
    m_console.out(QStringLiteral("\r\x1b[K"));
    m_barShown = false;
}

void CommandLineConverter::drawProgress(bool force)
{
    const bool running = (m_run && m_run->isRunning()) || (m_parallel && m_parallel->isRunning());
    if (m_options.quiet || m_options.jsonProgress || !m_console.outIsTerminal() || !running)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!force && m_barShown && now - m_lastDraw < kRedrawMs)
        return;
    m_lastDraw = now;
    if (m_parallel) {
        QString line = parallelProgressLine();
        line.truncate(qMax(10, m_console.columns() - 1));
        m_console.out(QStringLiteral("\r") + line + QStringLiteral("\x1b[K"));
        m_barShown = true;
        return;
    }
    constexpr int kBarWidth = 20;
    const int filled = qBound(0, m_itemPercent, 100) * kBarWidth / 100;
    QString line = m_total + QLatin1Char(' ') + m_runText + QStringLiteral(" [") + QString(filled, QLatin1Char('#'))
                   + QString(kBarWidth - filled, QLatin1Char('-')) + QStringLiteral("] ")
                   + QString::number(m_itemPercent) + QStringLiteral(" %  ") + m_timeLeft + QStringLiteral("  ") + m_fps
                   + QStringLiteral("  ") + m_current;
    line.truncate(qMax(10, m_console.columns() - 1));
    m_console.out(QStringLiteral("\r") + line + QStringLiteral("\x1b[K"));
    m_barShown = true;
}

void CommandLineConverter::itemState(int row, const QString &text, bool percent)
{
    if (row != m_row) {
        m_row = row;
        m_lastPlainStep = -1;
    }
    if (!percent && row > m_startedRow && text == RunTexts::preparing()) {
        emitEndsUpTo(row - 1);
        m_startedRow = row;
        RunItem item = m_items->runItem(row);
        emitItemStart(row, ConversionRun::OutputPath(m_runSettings, item, row));
    }
    if (percent)
        emitItemProgress(row, text.toInt(), m_fps.mid(m_fps.indexOf(QLatin1Char(':')) + 1).toLong());
    if (!percent || m_options.quiet || m_options.jsonProgress || m_console.outIsTerminal())
        return;
    // Not a terminal: one plain line every tenth of the item, printed once
    // the run bar that follows has been updated.
    const int step = text.toInt() / kPlainStep;
    if (step <= m_lastPlainStep)
        return;
    m_lastPlainStep = step;
    m_plainPending = FileNameOfPath(m_items->runItem(row).sourcePath) + QStringLiteral(": ") + text + QStringLiteral(" %");
}

// Every failed item's whole reason, as the engine gave it (the window shows
// its first line and keeps the rest in last_error.txt).
void CommandLineConverter::itemError(int row, long code, const QString &text)
{
    clearProgressLine();
    m_console.err(FileNameOfPath(m_items->runItem(row).sourcePath) + QStringLiteral(": ") + PlainLines(text)
                  + QStringLiteral(" (%1)\n").arg(code));
}

void CommandLineConverter::totalLabel(const QString &text)
{
    m_total = text;
}

void CommandLineConverter::currentLabel(const QString &text)
{
    m_current = text;
    drawProgress(false);
}

void CommandLineConverter::itemBar(int value, const QString &)
{
    // A new percentage is always shown; repeats wait for the next redraw.
    const bool changed = value != m_itemPercent;
    m_itemPercent = value;
    drawProgress(changed);
}

void CommandLineConverter::runBar(int, int, const QString &text)
{
    m_runText = text;
    if (m_plainPending.isEmpty())
        return;
    QString line = m_total + QLatin1Char(' ') + m_plainPending + QStringLiteral(" (run ") + m_runText + QLatin1Char(')');
    if (!m_timeLeft.isEmpty())
        line += QLatin1Char(' ') + m_timeLeft;
    m_plainPending.clear();
    human(line + QLatin1Char('\n'));
}

void CommandLineConverter::fpsText(const QString &text)
{
    m_fps = text;
}

void CommandLineConverter::timeLeftText(const QString &text)
{
    m_timeLeft = text;
    drawProgress(true);
}

void CommandLineConverter::logLine(const QString &text)
{
    if (!m_options.quiet)
        printLine(LogLineText(QDateTime::currentDateTime(), text));
}

void CommandLineConverter::runEnded(bool)
{
    if (m_loop)
        m_loop->quit();
}

OverwriteAnswer CommandLineConverter::askOverwrite(const QString &path)
{
    if (m_options.existing == CliOptions::Existing::Overwrite)
        return OverwriteAnswer::Overwrite;
    if (m_options.existing == CliOptions::Existing::Skip || !m_console.canAsk())
        return OverwriteAnswer::Skip;
    clearProgressLine();
    for (;;) {
        m_console.err(OverwriteQuestionText(path) + QStringLiteral(" [y]es / [n]o / [c]ancel: "));
        const std::optional<QString> line = m_console.readLine();
        if (!line || ReceivedInterrupt() != 0) {
            m_console.err(QStringLiteral("\n"));
            if (ReceivedInterrupt() != 0 && m_signal == 0)
                m_signal = ReceivedInterrupt();
            return OverwriteAnswer::Cancel;
        }
        const QString answer = line->trimmed().toLower();
        if (answer == QLatin1String("y") || answer == QLatin1String("yes"))
            return OverwriteAnswer::Overwrite;
        if (answer == QLatin1String("n") || answer == QLatin1String("no"))
            return OverwriteAnswer::Skip;
        if (answer == QLatin1String("c") || answer == QLatin1String("cancel")) {
            m_cancelled = true;
            return OverwriteAnswer::Cancel;
        }
    }
}

bool CommandLineConverter::confirmAbort()
{
    return true; // only Ctrl-C aborts, and it means it
}

void CommandLineConverter::showMessage(const QString &text)
{
    clearProgressLine();
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_console.err(shown.trimmed() + QLatin1Char('\n'));
    if (text == RunTexts::openError())
        QTimer::singleShot(0, this, &CommandLineConverter::checkHalted);
}

// ---- JSON events ----------------------------------------------------------

void CommandLineConverter::emitItemStart(int row, const QString &output)
{
    m_itemStarted.insert(row, QDateTime::currentMSecsSinceEpoch());
    if (m_json)
        m_json->item(itemIndex(row), m_items->runItem(row).sourcePath, output);
}

void CommandLineConverter::emitItemProgress(int row, int percent, long fps)
{
    if (!m_json || percent <= 0)
        return;
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - m_itemStarted.value(row);
    const long eta = long(qRound64(double(elapsed) * (100 - qMin(percent, 100)) / percent / 1000.0));
    m_json->progress(itemIndex(row), percent, double(fps), eta, percent >= 100);
}

// The item's end event, once its result is final.
void CommandLineConverter::emitItemEnd(int row)
{
    if (!m_json)
        return;
    const ConversionRun::ItemResult r = runResults().value(row - 1);
    const long index = itemIndex(row);
    const QString source = m_items->runItem(row).sourcePath;
    if (haltedRow(row) || r.outcome == ConversionRun::Outcome::Failed)
        m_json->failed(index, source, r.reason.isEmpty() ? QStringLiteral("Failed.") : PlainLines(r.reason));
    else if (r.outcome == ConversionRun::Outcome::Done)
        m_json->done(index, r.outputPath, r.warnings);
    else if (r.outcome == ConversionRun::Outcome::Skipped)
        m_json->skipped(index, r.outputPath, RunTexts::outputExists());
    else
        m_json->failed(index, source, m_signal != 0 ? QStringLiteral("Aborted: the run was interrupted.")
                                                    : QStringLiteral("Not converted: the run was stopped."));
}

// A drop folder's run has finished every file so far: their end events
// are written now, not when the next file comes.
void CommandLineConverter::waitingForItems()
{
    emitEndsUpTo(m_startedRow);
}

// One job: the rows up to `row` have ended (the run went on to the next).
void CommandLineConverter::emitEndsUpTo(int row)
{
    for (; m_endedRow < row; ++m_endedRow)
        emitItemEnd(m_endedRow + 1);
}

// ---- several jobs -----------------------------------------------------------

// "Total 2/8 done 31 % | [3] clip3.avi 45 % | [4] clip4.mp4 12 %"
QString CommandLineConverter::parallelProgressLine() const
{
    const int n = qMax(1, m_items->itemCount());
    long sum = long(m_endedCount) * 100;
    for (const int percent : m_runningPercent)
        sum += percent;
    QString line = QStringLiteral("Total %1/%2 done %3 %").arg(m_endedCount).arg(n).arg(sum / n);
    for (auto it = m_runningPercent.cbegin(); it != m_runningPercent.cend(); ++it)
        line += QStringLiteral(" | [%1] ").arg(itemIndex(it.key())) + FileNameOfPath(m_items->runItem(it.key()).sourcePath)
                + QStringLiteral(" %1 %").arg(it.value());
    return line;
}

// Not a terminal: one line every tenth of each item.
void CommandLineConverter::plainParallelProgress(int row, int percent)
{
    const int step = percent / kPlainStep;
    if (step <= m_plainSteps.value(row, -1))
        return;
    m_plainSteps.insert(row, step);
    human(QStringLiteral("[%1] ").arg(itemIndex(row)) + FileNameOfPath(m_items->runItem(row).sourcePath)
          + QStringLiteral(": %1 % (").arg(percent) + parallelProgressLine().section(QStringLiteral(" | "), 0, 0)
          + QStringLiteral(")\n"));
}

void CommandLineConverter::onItemStarted(int row, const QString &outputPath)
{
    m_runningPercent.insert(row, 0);
    emitItemStart(row, outputPath);
    drawProgress(true);
}

void CommandLineConverter::onItemProgress(int row, int percent, long fps, long)
{
    m_runningPercent.insert(row, percent);
    emitItemProgress(row, percent, fps);
    if (m_options.quiet || m_options.jsonProgress)
        return;
    if (m_console.outIsTerminal())
        drawProgress(false);
    else
        plainParallelProgress(row, percent);
}

void CommandLineConverter::onItemLog(int row, const QString &text)
{
    logLine(QStringLiteral("[%1]").arg(itemIndex(row)) + (text.startsWith(QLatin1Char(' ')) ? text : QLatin1Char(' ') + text));
}

void CommandLineConverter::onItemError(int row, long code, const QString &text)
{
    itemError(row, code, text);
}

// The engine's "format is not supported" box, said once a run as the
// sequential run does.
void CommandLineConverter::onItemMessage(int, const QString &text)
{
    if (m_messageShown)
        return;
    m_messageShown = true;
    showMessage(text);
}

void CommandLineConverter::onItemEnded(int row, const ConversionRun::ItemResult &)
{
    m_runningPercent.remove(row);
    ++m_endedCount;
    emitItemEnd(row);
    drawProgress(true);
}

void CommandLineConverter::onRunEnded(const RunTally &tally)
{
    if (!tally.runAborted && tally.failed == 0)
        logLine(RunTexts::done());
    clearProgressLine();
    if (m_loop)
        m_loop->quit();
}
