#pragma once

#include "tools/ToolTable.h"

#include <QString>
#include <QStringList>

#include <optional>

// What quorvane-convert was asked to do.
struct CliOptions
{
    enum class Existing { Ask, Overwrite, Skip };

    bool help = false;
    bool version = false;
    bool listScenarios = false;
    QString scenario;   // empty: the stored default scenario
    QString destination; // empty: the first folder of the path history
    QString list;       // a list name of the items lists folder, or a list file
    QStringList files;
    Existing existing = Existing::Ask;
    bool quiet = false;
    // A tool's job instead of a conversion, asked for by one of the tool's
    // options in the tool table (--join, --split-parts N, --split-seconds
    // S): the tool, the form of its job that option asks for and the
    // option's number (parts, or seconds per part); see
    // cli/CommandLineTools.h. No tool: a conversion.
    std::optional<ToolKind> tool;
    ToolJobForm toolForm = ToolJobForm::Whole;
    long toolNumber = 0;
    // --copy: the join or split copies the items' streams as they are
    // stored, cut at key frames, without converting (no scenario).
    bool copy = false;
    QString nameTemplate;  // --name: the joined file's name template
    // --jobs N: items converted at once (0: one per processor core).
    int jobs = 1;
    // --shard K/N (or QUORVANE_SHARD): this task converts the items K,
    // K+N, K+2N, ... of the list or of the files given; 0/0 takes all.
    int shardIndex = 0;
    int shardCount = 0;
    // --progress json: one JSON object a line on standard output.
    bool jsonProgress = false;
    // --recursive: folders among the files are walked, their layout kept
    // below the destination. --watch DIR: a drop folder converted until a
    // signal ends the run; a file counts as complete once unchanged for
    // settleMs (--settle).
    bool recursive = false;
    QString watch;
    int settleMs = 0; // 0: not given (kDefaultSettleMs)
    static constexpr int kDefaultSettleMs = 5000;
};

// The outcome of reading the arguments (without the program name).
struct CliParseResult
{
    bool ok = false;
    QString error; // why the arguments are refused
    CliOptions options;
};
CliParseResult ParseConverterArguments(const QStringList &arguments);

// The settle time of a drop folder from the --settle text (seconds, a
// fraction allowed); 0 when the text is not a number from 0.05 to 3600.
int SettleMsFromText(const QString &text);

// The usage text printed by --help and after a usage error.
QString ConverterUsage();

// Exit statuses of quorvane-convert.
namespace CliExit {
enum : int { Ok = 0, Failed = 1, Usage = 2, Interrupted = 130, Terminated = 143 };
// A run ended by a signal exits with 128 plus the signal's number.
int BySignal(int signalNumber);
}
