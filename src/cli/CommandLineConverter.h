#pragma once

#include "cli/CliConsole.h"
#include "cli/CliOptions.h"
#include "cli/ConversionSummary.h"
#include "run/ConversionRun.h"
#include "run/ParallelConversionRun.h"
#include "scenarios/ScenarioSettings.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class CliRunView;
class ConverterInputs;
class InterruptibleLoop;
class MediaEngine;
class RunRows;

// The command-line converter: the converter window's run without a window.
// It converts a list or the given files with one scenario into one folder,
// shows progress, asks (or answers by option) before replacing a file, and
// ends with a summary. One object converts once. The inputs are loaded by
// ConverterInputs; the run shows itself through a CliRunView, whose
// progress outputs (the terminal's, the JSON events) follow the run's
// events.
class CommandLineConverter : public QObject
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
    void endHaltedRun();
    bool isRunning() const;
    RunItemResult finalResult(int row) const;
    void runFinished(const RunTally &tally);
    void buildSummary();
    int printSummary();
    int exitStatus() const;
    void logLine(const QString &text);

    CliConsole &m_console;
    CliOptions m_options;
    MediaEngine *m_engine = nullptr;
    ConverterInputs *m_inputs = nullptr;
    std::unique_ptr<RunRows> m_rows;
    std::unique_ptr<CliRunView> m_view;
    ConversionRun::Settings m_runSettings;
    ConversionRun *m_run = nullptr;
    ParallelConversionRun *m_parallel = nullptr;
    QHash<int, OverwriteAnswer> m_answers; // asked before a run of several jobs
    InterruptibleLoop *m_loop = nullptr;
    Summary m_summary;
};
