/*
 * Turns the converter's argument list into CliOptions and builds the usage text.
 * ParseConverterArguments walks the arguments once. "--" ends option reading, and any other
 * argument longer than one character that starts with '-' goes to ReadOption, which tries its own
 * flags and then the tool, scale and folder readers in turn; everything else is a file. Each
 * reader moves the shared index i past a value it takes from the next argument, and reports
 * failure only through the error string. After the walk, whole-command checks run in a fixed
 * order, each only while no error has been found yet. Tool options are both parsed and documented
 * from ToolTable and ToolExtraOptions.
 */
#include "cli/CliOptions.h"

#include <cmath>
#include <utility>

namespace {

// Takes the value of an option given as "--name value" or "--name=value".
bool TakeValue(const QStringList &args, int &i, const QString &name, QString &value, QString &error)
{
    // Copied, because the caller's i may be advanced below while the value is taken.
    const QString arg = args.at(i);
    // "--name=value" form: the value is the text after the '='; e.g. "--dest=/out" with name
    // "--dest" (6 characters) takes the text from position 7, "/out".
    if (arg.startsWith(name + QLatin1Char('='))) {
        value = arg.mid(name.size() + 1);
    } else if (i + 1 < args.size()) {
        // Otherwise the next argument is the value, whatever it looks like (even "-x"), and i is
        // advanced so the caller's loop does not read it again.
        value = args.at(++i);
    } else {
        error = name + QStringLiteral(" needs a value");
        return false;
    }
    // "--dest=" or an empty following argument is refused with the same message as a missing
    // value.
    if (value.isEmpty()) {
        error = name + QStringLiteral(" needs a value");
        return false;
    }
    return true;
}

bool IsOption(const QString &arg, const QString &name)
{
    // Matches the exact name or the name followed by '=', so "--destination" never counts as
    // "--dest".
    return arg == name || arg.startsWith(name + QLatin1Char('='));
}

// Declared ahead because ReadOption calls them and they are defined further down in this
// namespace.
bool ReadToolOption(const QStringList &args, int &i, CliOptions &o, QString &error);
bool ReadScaleOption(const QStringList &args, int &i, CliOptions &o, QString &error);
bool ReadFolderOption(const QStringList &args, int &i, CliOptions &o, QString &error);

// Reads one option; false with an error for an unknown one.
bool ReadOption(const QStringList &args, int &i, CliOptions &o, QString &error)
{
    // Copied rather than referenced, since a value reader may advance i.
    const QString arg = args.at(i);
    if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
        o.help = true;
    else if (arg == QLatin1String("--version"))
        o.version = true;
    else if (arg == QLatin1String("--list-scenarios"))
        o.listScenarios = true;
    else if (arg == QLatin1String("--overwrite") || arg == QLatin1String("--skip-existing")) {
        // Repeating the same choice is accepted; only a mix of the two sets the error. existing
        // still takes the later one, but the non-empty error makes ReadOption return false and
        // parsing stops.
        const auto wanted = arg == QLatin1String("--overwrite") ? CliOptions::Existing::Overwrite
                                                                : CliOptions::Existing::Skip;
        if (o.existing != CliOptions::Existing::Ask && o.existing != wanted)
            error = QStringLiteral("--overwrite and --skip-existing exclude each other");
        o.existing = wanted;
    } else if (arg == QLatin1String("--quiet") || arg == QLatin1String("-q"))
        o.quiet = true;
    else if (IsOption(arg, QStringLiteral("--scenario")))
        return TakeValue(args, i, QStringLiteral("--scenario"), o.scenario, error);
    else if (IsOption(arg, QStringLiteral("--dest")))
        return TakeValue(args, i, QStringLiteral("--dest"), o.destination, error);
    else if (IsOption(arg, QStringLiteral("--list")))
        return TakeValue(args, i, QStringLiteral("--list"), o.list, error);
    else if (ReadToolOption(args, i, o, error) || ReadScaleOption(args, i, o, error) || ReadFolderOption(args, i, o, error))
        return error.isEmpty();
    else
        error = QStringLiteral("unknown option ") + arg;
    // Plain flags always succeed except for the --overwrite/--skip-existing clash above.
    return error.isEmpty();
}

} // namespace

// E.g. SIGINT (2) gives 130 and SIGTERM (15) gives 143, the same values as Interrupted and
// Terminated.
int CliExit::BySignal(int signalNumber)
{
    return 128 + signalNumber;
}

namespace {

// 24 spaces line up under the text after "       quorvane-convert " (7 + 16 + 1 characters); 20
// spaces line up with OptionHelp's two-space margin, 17-character column and separating space.
const QString kSynopsisIndent = QStringLiteral("                        ");
const QString kHelpIndent = QStringLiteral("                    ");

// A line of the synopsis for each line of a tool's usage.
QString ToolSynopsis(const QStringList &lines)
{
    // Only the first usage line gets the program-name prefix; later lines are indented to continue
    // it.
    QString text;
    for (qsizetype i = 0; i < lines.size(); ++i)
        text += (i == 0 ? QStringLiteral("       quorvane-convert ") : kSynopsisIndent) + lines[i] + QLatin1Char('\n');
    return text;
}

// An option of the list: its name and value in the first column, its help
// lines beside it.
QString OptionHelp(const char *name, const char *value, const QStringList &help)
{
    // leftJustified pads to 17 characters without cutting longer text, so a longer name and value
    // push the first help line right; "--split-seconds S" fills the column exactly.
    QString text = QLatin1String(name);
    if (value)
        text += QLatin1Char(' ') + QLatin1String(value);
    text = QStringLiteral("  ") + text.leftJustified(17) + QLatin1Char(' ');
    for (qsizetype i = 0; i < help.size(); ++i)
        text += (i == 0 ? QString() : kHelpIndent) + help[i] + QLatin1Char('\n');
    return text;
}

// The tools' part of the synopsis and of the list of options.
QString ToolsSynopsis()
{
    QString text;
    // Tools with no command-line options contribute no synopsis lines.
    for (const ToolDescription &tool : ToolTable())
        if (!tool.commandLine.options.isEmpty())
            text += ToolSynopsis(tool.commandLine.synopsis);
    return text;
}

QString ToolsOptionsHelp()
{
    QString text;
    // A job option's value word is its number field: an option with a number shows it, one without
    // shows only its name.
    for (const ToolDescription &tool : ToolTable())
        for (const ToolJobOption &option : tool.commandLine.options)
            text += OptionHelp(option.name, option.number, option.help);
    for (const ToolExtraOption &option : ToolExtraOptions())
        text += OptionHelp(option.name, option.value, option.help);
    return text;
}

} // namespace

// The tool table's synopsis lines sit between the general synopsis and the --watch form, and its
// option help follows --version, so adding a tool updates the help without touching this text.
QString ConverterUsage()
{
    return QStringLiteral("Usage: quorvane-convert [--scenario NAME] [--dest DIR] [--list NAME | FILE...]\n"
                          "                        [--overwrite | --skip-existing] [--quiet] [--recursive]\n"
                          "                        [--jobs N] [--shard K/N] [--progress json]\n")
           + ToolsSynopsis()
           + QStringLiteral("       quorvane-convert --watch DIR [--recursive] [--settle SECONDS] [--scenario NAME]\n"
                            "                        [--dest DIR] [--overwrite] [--quiet] [--jobs N]\n"
                            "                        [--progress json]\n"
                            "       quorvane-convert --list-scenarios\n"
                            "       quorvane-convert --install\n"
                            "       quorvane-convert --version\n"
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
                            "                    sub-folders of the destination, in sorted order; a folder\n"
                            "                    that cannot be read counts as a failed item\n"
                            "  --watch DIR       keep running and convert each new file of DIR (its tree\n"
                            "                    with --recursive) once it stops changing and no program\n"
                            "                    has it open for writing; a file that changes again is\n"
                            "                    converted again over its own earlier output; other\n"
                            "                    existing outputs are skipped unless --overwrite; files\n"
                            "                    that are not media are logged and left alone; SIGTERM\n"
                            "                    or Ctrl-C ends the run; up to --jobs files at once,\n"
                            "                    in the order they settled (no --shard)\n"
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
                            "                    the files given (with --recursive: the walked files) are\n"
                            "                    first sorted by path, so a shard depends only on the set\n"
                            "                    of files and K/N, not on their order; a list keeps its\n"
                            "                    own order; without it QUORVANE_SHARD=K/N is used when set\n"
                            "  --progress json   one JSON object a line on standard output (start, item,\n"
                            "                    progress, done/failed/skipped, summary); the log and the\n"
                            "                    summary text then go to standard error; with --watch the\n"
                            "                    start event says 0 items and each file gets its events;\n"
                            "                    a join's items are its jobs (each item's bridging, then\n"
                            "                    the final conversion; --copy: its one job), a split's\n"
                            "                    its parts\n"
                            "  --list-scenarios  print the installed scenarios, one a line\n"
                            "  --install         create the settings file and the application folder with\n"
                            "                    the stock scenarios where missing (alone; prints what it\n"
                            "                    made; exits 1 naming what it could not make, and why)\n"
                            "  --version         print the program's version\n")
           + ToolsOptionsHelp()
           + QStringLiteral("\n"
                            "Exit status: 0 every item converted (or skipped), 1 an item failed or was not\n"
                            "converted, 2 usage error, 130 interrupted by Ctrl-C (143 by SIGTERM, 129 by\n"
                            "SIGHUP, 131 by SIGQUIT, 141 when the output pipe was closed). A join or\n"
                            "split: 0 its file(s) written, 1 a file could not be opened or a job failed.\n");
}

namespace {

// "a, b and c": the words, the last two joined by `last`.
QString Listing(const QStringList &words, const QString &last)
{
    // Zero words give an empty text and one word is returned alone. E.g. {"a join", "a split"}
    // with "or" gives "a join or a split"; three words give "a, b or c", with no comma before
    // `last`.
    if (words.size() < 2)
        return words.join(QString());
    return words.first(words.size() - 1).join(QStringLiteral(", ")) + QLatin1Char(' ') + last + QLatin1Char(' ')
           + words.last();
}

// The options that ask for the tools' jobs: every tool's, or those of the
// tools that take the extra option.
QStringList JobOptionNames(std::optional<ToolExtra> takenWith = std::nullopt)
{
    // With no filter every tool's job options are listed; with one, only tools whose takes set
    // contains that extra option.
    QStringList names;
    for (const ToolDescription &tool : ToolTable())
        if (!takenWith || tool.commandLine.takes.contains(*takenWith))
            for (const ToolJobOption &option : tool.commandLine.options)
                names << QLatin1String(option.name);
    return names;
}

// The jobs of the tools, as the checks name them ("a join", "a split").
QString JobNouns()
{
    // Only tools that have command-line options count, so the noun list matches ToolsSynopsis.
    QStringList nouns;
    for (const ToolDescription &tool : ToolTable())
        if (!tool.commandLine.options.isEmpty())
            nouns << tool.commandLine.noun;
    return Listing(nouns, QStringLiteral("or"));
}

bool IsToolOption(const QString &arg, const char *name, bool takesValue)
{
    // An option with a value matches "name" and "name=..."; a flag matches only its exact name.
    return takesValue ? IsOption(arg, QLatin1String(name)) : arg == QLatin1String(name);
}

// An option asking for the tool's job, with its number when it takes one.
void ReadJobOption(const QStringList &args, int &i, ToolKind kind, const ToolJobOption &option, CliOptions &o, QString &error)
{
    // Options without a number skip value reading and only record the tool and form.
    const QString name = QLatin1String(option.name);
    if (option.number) {
        QString value;
        if (!TakeValue(args, i, name, value, error))
            return;
        bool ok = false;
        // "0", "-3" or "3x" are refused; toolNumber keeps the parsed value even then, but the
        // error stops the parse.
        o.toolNumber = value.toLong(&ok);
        if (!ok || o.toolNumber <= 0)
            error = name + QStringLiteral(" needs a whole number above 0");
    }
    // A second job option is refused unless it names the same tool and form, so "--join --join"
    // passes and a repeated numbered option keeps its last number.
    if (o.tool && (*o.tool != kind || o.toolForm != option.form))
        error = QStringLiteral("give only one of ") + Listing(JobOptionNames(), QStringLiteral("and"));
    o.tool = kind;
    o.toolForm = option.form;
}

void ReadExtraOption(const QStringList &args, int &i, const ToolExtraOption &option, CliOptions &o, QString &error)
{
    // --name's value goes to nameTemplate and a missing value is reported only through error;
    // --copy is a plain flag.
    switch (option.extra) {
    case ToolExtra::Name:
        TakeValue(args, i, QLatin1String(option.name), o.nameTemplate, error);
        break;
    case ToolExtra::Copy:
        o.copy = true;
        break;
    }
}

// The options of the tools' jobs (the tool table); false when the argument
// is none of them.
bool ReadToolOption(const QStringList &args, int &i, CliOptions &o, QString &error)
{
    // Job options are matched before extra options, and the first match in table order wins.
    const QString arg = args.at(i);
    for (const ToolDescription &tool : ToolTable())
        for (const ToolJobOption &option : tool.commandLine.options)
            if (IsToolOption(arg, option.name, option.number)) {
                ReadJobOption(args, i, tool.kind, option, o, error);
                return true;
            }
    for (const ToolExtraOption &option : ToolExtraOptions())
        if (IsToolOption(arg, option.name, option.value)) {
            ReadExtraOption(args, i, option, o, error);
            return true;
        }
    return false;
}

// "K/N" with 1 <= K <= N: the shard's number and the count.
bool ParseShard(const QString &text, int &index, int &count)
{
    // "2/5" gives index 2 and count 5; " 2 / 5 " is accepted because each part is trimmed; "0/3",
    // "4/3" and "1/2/3" are refused. index >= 1 and index <= count also force count >= 1. On
    // failure index and count may already hold partly parsed numbers.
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
        // Keeps the spelling the user typed, so a missing value reads "-j needs a value".
        const QString name = arg == QLatin1String("-j") ? arg : QStringLiteral("--jobs");
        if (!TakeValue(args, i, name, value, error))
            return true;
        bool ok = false;
        // 0 is allowed here (one job per processor core); only negative or non-numeric values are
        // refused.
        o.jobs = value.toInt(&ok);
        if (!ok || o.jobs < 0)
            error = QStringLiteral("--jobs needs a whole number, 0 for one job per processor core");
        return true;
    }
    if (IsOption(arg, QStringLiteral("--shard"))) {
        // The shard error is set only when a value was taken but did not parse; a missing value
        // keeps TakeValue's own message.
        if (TakeValue(args, i, QStringLiteral("--shard"), value, error) && !ParseShard(value, o.shardIndex, o.shardCount))
            error = QStringLiteral("--shard needs K/N with 1 <= K <= N (got '") + value + QStringLiteral("')");
        return true;
    }
    if (IsOption(arg, QStringLiteral("--progress"))) {
        if (TakeValue(args, i, QStringLiteral("--progress"), value, error)) {
            // Only the exact text "json" is accepted.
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
    // Returns the error text instead of setting it. The variable is ignored when --shard was given
    // (shardCount above 0) or for a tool's job, so a tool job is not refused for a set
    // QUORVANE_SHARD the way it is for --shard.
    if (o.shardCount > 0 || o.tool || !qEnvironmentVariableIsSet("QUORVANE_SHARD"))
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
    // Copied, since TakeValue below may advance i.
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
        // SettleMsFromText returns 0 for any refused text, and settleMs 0 also means "not given",
        // so a refused value never counts as a given --settle.
        o.settleMs = SettleMsFromText(value);
        if (o.settleMs == 0)
            error = QStringLiteral("--settle needs a number of seconds from 0.05 to 3600");
    }
    return true;
}

// What --recursive and --watch need besides their options.
QString CheckFolderOptions(const CliOptions &o)
{
    // Checked in this order and the first rule broken is the one reported.
    if ((o.recursive || !o.watch.isEmpty()) && o.tool)
        return QStringLiteral("--recursive and --watch convert; they do not go with ") + JobNouns();
    if (o.recursive && !o.list.isEmpty())
        return QStringLiteral("--recursive walks folders given as FILE; a list holds files only");
    if (!o.watch.isEmpty() && (!o.list.isEmpty() || !o.files.isEmpty()))
        return QStringLiteral("--watch takes its files from DIR; give no --list or FILE");
    // settleMs is non-zero only after a --settle value was accepted.
    if (o.settleMs != 0 && o.watch.isEmpty())
        return QStringLiteral("--settle belongs to --watch");
    // A drop folder is converted by one task: each file is taken once, in
    // the order it settled (up to --jobs of them at once).
    if (!o.watch.isEmpty() && o.shardCount > 0)
        return QStringLiteral("--watch converts every file of DIR; it does not go with --shard");
    return QString();
}

// True when the extra option was given.
bool Given(const CliOptions &o, ToolExtra extra)
{
    // Says whether the user gave the extra option, as seen in the option fields it fills.
    switch (extra) {
    case ToolExtra::Name:
        return !o.nameTemplate.isEmpty();
    case ToolExtra::Copy:
        return o.copy;
    }
    // Reached only for a value outside the enumerators handled above.
    return false;
}

// What a tool's job needs besides its options, and the extra options given
// without a job that takes them.
QString CheckToolJob(const CliOptions &o)
{
    // job stays null for a conversion, so the tool-only rules below are skipped.
    const ToolCommandLine *job = o.tool ? &ToolOf(*o.tool).commandLine : nullptr;
    // A one-file job refuses a list as well as zero or several files.
    if (job && job->oneFile && (!o.list.isEmpty() || o.files.size() != 1))
        return job->noun + QStringLiteral(" needs exactly one FILE");
    // An extra option given without a job that takes it is refused, naming the job options that do
    // take it.
    for (const ToolExtraOption &option : ToolExtraOptions())
        if (Given(o, option.extra) && !(job && job->takes.contains(option.extra)))
            return QLatin1String(option.name) + QStringLiteral(" belongs to ")
                   + Listing(JobOptionNames(option.extra), QStringLiteral("and"));
    if (o.copy && !o.scenario.isEmpty())
        return QStringLiteral("--copy keeps the items' codecs and container; it takes no --scenario");
    // jobs != 1 also catches an explicit --jobs 0.
    if (job && (o.jobs != 1 || o.shardCount > 0))
        return QStringLiteral("--jobs and --shard belong to a conversion, not to ") + JobNouns();
    return QString();
}

} // namespace

// E.g. "2.5" gives 2500 and "0.05" gives 50; "0.04", "3601", "nan" and "inf" give 0. The largest
// accepted value, 3600, gives 3600000, well within int.
int SettleMsFromText(const QString &text)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0.05 || seconds > 3600)
        return 0;
    return int(std::lround(seconds * 1000));
}

CliParseResult ParseConverterArguments(const QStringList &arguments)
{
    CliParseResult result;
    CliOptions &o = result.options;
    bool filesOnly = false;
    // i may be advanced inside ReadOption when an option takes its value from the next argument.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // Only the first "--" switches modes; after it every argument, including "--" and "-x", is
        // a file.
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
    // --help, --version and --list-scenarios print a text and convert nothing.
    const bool printsOnly = o.help || o.version || o.listScenarios;
    // The list-and-files clash is reported even with --help, --version or --list-scenarios; the
    // other checks are skipped for them.
    if (!o.list.isEmpty() && !o.files.isEmpty())
        result.error = QStringLiteral("give either --list or files, not both");
    else if (!printsOnly && o.list.isEmpty() && o.files.isEmpty() && o.watch.isEmpty())
        result.error = QStringLiteral("nothing to convert: give --list NAME or files");
    else if (!printsOnly)
        result.error = ShardFromEnvironment(o);
    if (result.error.isEmpty() && !printsOnly)
        result.error = CheckToolJob(o);
    if (result.error.isEmpty() && !printsOnly)
        result.error = CheckFolderOptions(o);
    // Nobody answers questions in a drop folder: an existing output is kept.
    if (!o.watch.isEmpty() && o.existing == CliOptions::Existing::Ask)
        o.existing = CliOptions::Existing::Skip;
    // ok is derived only from the error text, so any check that set a message refuses the
    // arguments.
    result.ok = result.error.isEmpty();
    return result;
}
