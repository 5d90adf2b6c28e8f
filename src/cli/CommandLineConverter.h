#pragma once

#include "run/ConversionRun.h"
#include "run/DefaultRunView.h"
#include "run/ParallelConversionRun.h"
#include "scenarios/ScenarioSettings.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ItemsModel;
class JsonProgress;
class DropFolder;
class DropFolderItems;
class MediaEngine;
struct TreeFile;
class QEventLoop;
class QSocketNotifier;

// What quorvane-convert was asked to do.
struct CliOptions
{
    enum class Existing { Ask, Overwrite, Skip };

    bool help = false;
    bool listScenarios = false;
    QString scenario;   // empty: the stored default scenario
    QString destination; // empty: the first folder of the path history
    QString list;       // a list name of the items lists folder, or a list file
    QStringList files;
    Existing existing = Existing::Ask;
    bool quiet = false;
    // A join (--join) or a split (--split-parts, --split-seconds) instead of
    // a conversion; see cli/CommandLineTools.h.
    enum class Job { Convert, Join, SplitParts, SplitSeconds };
    Job job = Job::Convert;
    long splitNumber = 0;  // parts, or seconds per part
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

// The usage text printed by --help and after a usage error.
QString ConverterUsage();

// Exit statuses of quorvane-convert.
namespace CliExit {
enum : int { Ok = 0, Failed = 1, Usage = 2, Interrupted = 130, Terminated = 143 };
// A run ended by a signal exits with 128 plus the signal's number.
int BySignal(int signalNumber);
}

// Where the converter writes and reads: standard output for the log,
// progress and summary, standard error for messages and questions, standard
// input for answers.
class CliConsole
{
public:
    virtual ~CliConsole() = default;
    virtual void out(const QString &text) = 0;
    virtual void err(const QString &text) = 0;
    // One line typed by the user, without its line end; nothing at the end of
    // input or when a signal interrupted the read.
    virtual std::optional<QString> readLine() = 0;
    // True when standard output is a terminal (progress bar instead of lines).
    virtual bool outIsTerminal() const = 0;
    // True when a user can be asked (standard input and error are terminals).
    virtual bool canAsk() const = 0;
    // Width of the terminal in characters.
    virtual int columns() const { return 80; }
};

// The process's own standard streams.
std::unique_ptr<CliConsole> StandardConsole();

// Ctrl-C (SIGINT), SIGTERM, SIGHUP (the terminal closed), SIGQUIT and
// SIGPIPE (the reader of the output went away, as "| head" does): installs
// handlers that only note the signal; the converter aborts its job when it
// sees it. Returns the signal number
// noted so far (0 when none).
void InstallInterruptHandlers();
int ReceivedInterrupt();
// For tests and the handlers: notes a signal as if it had arrived.
void NoteInterrupt(int signalNumber);
// A file descriptor that becomes readable when a signal was noted (-1 when
// the handlers are not installed).
int InterruptNotifyDescriptor();

// The scenario settings stored in a scenario file, read the way the editor
// loads them: a list field takes a stored text of its list, a number field
// any stored text, ManualRes a stored 0 or 1; anything missing or not valid
// keeps its initial value.
ScenarioSettings ScenarioSettingsFromDocument(const QHash<QString, QString> &fields);

// A new item for a file given (or found in a folder): the whole file, with
// the tags of the "IDv Tags" key.
RunItem TaggedItemPrototype();

// The command-line converter: the converter window's run without a window.
// It converts a list or the given files with one scenario into one folder,
// shows progress, asks (or answers by option) before replacing a file, and
// ends with a summary. One object converts once.
class CommandLineConverter : public QObject, private DefaultRunView, private ParallelConversionRun::View
{
    Q_OBJECT

public:
    explicit CommandLineConverter(CliConsole &console, QObject *parent = nullptr);
    ~CommandLineConverter() override;

    // Does what the options ask and returns the exit status (CliExit).
    int run(const CliOptions &options);

    // Stops the run as Ctrl-C does: the current job is aborted, its partial
    // output removed, and run() returns Interrupted (or Terminated for
    // SIGTERM).
    void interrupt(int signalNumber = 2);

    // The items of the last run and what became of them.
    struct Summary
    {
        QStringList done;    // output paths
        QStringList warned;  // output paths converted with a warning
        QStringList warnings; // per entry of warned: its warning lines
        QStringList skipped; // output paths that existed
        QStringList failed;  // source paths (or names)
        QStringList failedReasons; // per entry of failed: why
        QStringList notConverted; // left when the run stopped early
    };
    const Summary &summary() const { return m_summary; }

private:
    int listScenarios();
    std::optional<QString> chooseScenario(const CliOptions &options, int &status);
    bool chooseDestination(const CliOptions &options, QString &folder, int &status);
    void warnAboutLeftOutItems(const QString &listPath);
    bool loadItems(const CliOptions &options, int &status);
    bool loadList(const QString &list, int &status);
    bool checkWalkedFolders(const CliOptions &options, int &status);
    QList<TreeFile> walkInputs(const QStringList &files);
    void addFiles(const QList<TreeFile> &files);
    void watchFolder();
    void startWatching();
    QString whyNotAdded(const QString &path);
    bool inShard(long position) const;
    int convert(const QString &scenarioName, const ScenarioSettings &settings, const QString &folder);
    void startRun(int jobs);
    bool askBeforeParallelRun();
    OverwriteAnswer parallelAnswer(int row, const QString &path) const;
    void checkHalted();
    QList<ConversionRun::ItemResult> runResults() const;
    bool haltedRow(int row) const;
    long itemIndex(int row) const { return m_indexes.value(row - 1, row); }
    void emitItemStart(int row, const QString &output);
    void emitItemProgress(int row, int percent, long fps);
    void emitItemEnd(int row);
    void emitEndsUpTo(int row);
    void buildSummary();
    int printSummary();
    int exitStatus() const;

    // Display of progress.
    void human(const QString &text);
    void drawProgress(bool force);
    QString parallelProgressLine() const;
    void plainParallelProgress(int row, int percent);
    void clearProgressLine();
    void printLine(const QString &text);

    // DefaultRunView
    void itemState(int row, const QString &text, bool percent) override;
    void itemError(int row, long code, const QString &text) override;
    void waitingForItems() override;
    void totalLabel(const QString &text) override;
    void currentLabel(const QString &text) override;
    void itemBar(int value, const QString &text) override;
    void runBar(int value, int maximum, const QString &text) override;
    void fpsText(const QString &text) override;
    void timeLeftText(const QString &text) override;
    void logLine(const QString &text) override;
    void runEnded(bool aborted) override;
    OverwriteAnswer askOverwrite(const QString &path) override;
    bool confirmAbort() override;
    void showMessage(const QString &text) override;

    // ParallelConversionRun::View
    void onItemStarted(int row, const QString &outputPath) override;
    void onItemProgress(int row, int percent, long fps, long etaSeconds) override;
    void onItemLog(int row, const QString &text) override;
    void onItemError(int row, long code, const QString &text) override;
    void onItemMessage(int row, const QString &text) override;
    void onItemEnded(int row, const ConversionRun::ItemResult &result) override;
    void onRunEnded(const RunTally &tally) override;

    CliConsole &m_console;
    CliOptions m_options;
    MediaEngine *m_engine = nullptr;
    std::unique_ptr<ItemsModel> m_model;
    std::unique_ptr<RunItemSource> m_items;
    QStringList m_unopened; // files given that the engine cannot open
    QStringList m_unopenedReasons;
    QList<long> m_unopenedIndexes;
    QList<long> m_indexes; // per item row: its position in the list or among the files given
    ConversionRun::Settings m_runSettings;
    ConversionRun *m_run = nullptr;
    ParallelConversionRun *m_parallel = nullptr;
    QHash<int, OverwriteAnswer> m_answers; // asked before a run of several jobs
    std::unique_ptr<JsonProgress> m_json;
    int m_startedRow = 0; // the last row whose item event was written (one job)
    int m_endedRow = 0;   // rows up to here have had their end event (one job)
    QHash<int, qint64> m_itemStarted; // per row: when it started (ms)
    QMap<int, int> m_runningPercent;  // several jobs: running rows and their percent
    QHash<int, int> m_plainSteps;     // several jobs: last plain line step per row
    int m_endedCount = 0;
    bool m_messageShown = false;
    QEventLoop *m_loop = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    QString m_destination; // chosen before the items when folders are walked
    DropFolder *m_drop = nullptr;
    DropFolderItems *m_dropItems = nullptr;
    Summary m_summary;
    int m_signal = 0;
    long m_haltedRow = 0; // the row whose source could not be opened
    bool m_cancelled = false; // Cancel at the overwrite question

    // Progress state shown on the terminal.
    QString m_current;
    QString m_total;
    int m_row = 0;
    int m_itemPercent = 0;
    int m_lastPlainStep = -1;
    QString m_plainPending; // a plain progress line waiting for the run bar
    QString m_runText = QStringLiteral("0 %");
    QString m_timeLeft;
    QString m_fps;
    bool m_barShown = false;
    qint64 m_lastDraw = 0;
};
