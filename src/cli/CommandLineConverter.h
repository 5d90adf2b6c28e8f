#pragma once

#include "cli/CliConsole.h"
#include "cli/CliOptions.h"
#include "cli/ConversionSummary.h"
#include "cli/ProgressFanOut.h"
#include "options/OptionsRecord.h"
#include "run/ConversionRun.h"
#include "run/DefaultRunView.h"
#include "run/ParallelConversionRun.h"
#include "scenarios/ScenarioSettings.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ConverterInputs;
class InterruptibleLoop;
class JsonRunEvents;
class MediaEngine;
class OverwritePrompt;
class RunRows;
class TerminalProgress;

// The command-line converter: the converter window's run without a window.
// It converts a list or the given files with one scenario into one folder,
// shows progress, asks (or answers by option) before replacing a file, and
// ends with a summary. One object converts once. The inputs are loaded by
// ConverterInputs; the progress goes to TerminalProgress and, with
// --progress json, JsonRunEvents, both fed as ProgressEvents.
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
    using Summary = ConversionSummary;
    const Summary &summary() const { return m_summary; }

private:
    int checkSettings();
    int listScenarios();
    std::optional<QString> chooseScenario(const CliOptions &options, int &status);
    bool chooseDestination(const CliOptions &options, QString &folder, int &status);
    bool loadInputs(const CliOptions &options, QString &folder, int &status);
    int convert(const QString &scenarioName, const ScenarioSettings &settings, const QString &folder);
    void setUpOutputs(bool severalJobs);
    void runUntilEnded(int jobs);
    void startRun(int jobs);
    bool askBeforeParallelRun();
    OverwriteAnswer parallelAnswer(int row, const QString &path) const;
    void followOneJob();
    void endHaltedRun(int row);
    bool isRunning() const;
    ConversionRun::ItemResult finalResult(int row, ConversionRun::ItemResult r) const;
    ConversionRun::ItemResult finalResult(int row) const;
    void runFinished(const RunTally &tally);
    void buildSummary();
    int printSummary();
    int exitStatus() const;

    // The one-job run's view: log lines, errors, questions (its progress
    // reaches the outputs as the run's typed events, followOneJob).
    void itemError(int row, long code, const QString &text) override;
    void logLine(const QString &text) override;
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
    OptionsRecord m_stored; // the options as stored: lists folder, tags
    MediaEngine *m_engine = nullptr;
    ConverterInputs *m_inputs = nullptr;
    std::unique_ptr<RunRows> m_rows;
    ConversionRun::Settings m_runSettings;
    ConversionRun *m_run = nullptr;
    ParallelConversionRun *m_parallel = nullptr;
    QHash<int, OverwriteAnswer> m_answers; // asked before a run of several jobs
    std::unique_ptr<TerminalProgress> m_terminal;
    std::unique_ptr<JsonRunEvents> m_json;
    std::unique_ptr<OverwritePrompt> m_prompt;
    ProgressFanOut m_progress; // the terminal, and the JSON events when asked
    InterruptibleLoop *m_loop = nullptr;
    Summary m_summary;
    int m_signal = 0;
    long m_haltedRow = 0; // the row whose source could not be opened
    bool m_messageShown = false;
};
