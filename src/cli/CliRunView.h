#pragma once

#include "cli/CliOptions.h"
#include "cli/ProgressFanOut.h"
#include "run/DefaultRunView.h"
#include "run/ParallelConversionRun.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class CliConsole;
class JsonRunEvents;
class OverwritePrompt;
class RunRows;
class TerminalProgress;

// quorvane-convert's side of a run of engine jobs, the same for a
// conversion (one job at a time or several), a join and a split: the run's
// log lines, engine errors, questions and messages on the console, and its
// progress outputs, the terminal's (one job or several at once) and, with
// --progress json, the JSON events, all fed by the run's events (RunEvent).
//
// The run's events reach runEvent (the one-job run's through this view; a
// run of several jobs connects its runEvent signal there too), which hands
// them to the outputs, each ended job with its final result (finalResult),
// and tells the owner of a halt (nobody is there to press Abort) and of the
// end.
class CliRunView : public DefaultRunView, public ParallelConversionRun::View
{
public:
    CliRunView(CliConsole &console, const CliOptions &options, const RunRows &rows, bool severalJobs);
    ~CliRunView() override;

    // The run halted at the row (0: before its first job); the owner ends it.
    std::function<void(int row)> onHalt;
    // The run ended, with its counts.
    std::function<void(const RunTally &)> onEnded;

    // The signal that stopped the run, or broke off a question (0: none).
    int signal() const { return m_signal; }
    // Notes the signal that stops the run; the first one noted counts.
    void noteSignal(int signalNumber);
    // A job's result as the summary and the outputs take it: one the run
    // did not finish says why (interrupted by a signal, or stopped);
    // reasons as plain lines.
    RunItemResult finalResult(RunItemResult result) const;
    // The final results of the jobs that ended, by row.
    const QHash<int, RunItemResult> &endedResults() const { return m_ended; }

    TerminalProgress &terminal() { return *m_terminal; }
    // The JSON events; nullptr without --progress json.
    JsonRunEvents *json() { return m_json.get(); }
    // Every progress output: the terminal's, and the JSON events when asked.
    ProgressEvents &outputs() { return m_outputs; }

    // An answer about an existing output given before the run: it stands
    // when the run reaches that file.
    void decide(const QString &path, OverwriteAnswer answer) { m_decided.insert(path, answer); }
    // Outputs under this folder (a join's work folder) are the run's own
    // files: replaced without a question.
    void setOwnFolder(const QString &folder) { m_ownFolder = folder; }
    // Cancel was typed at a question.
    bool cancelled() const;

    // The run's view.
    void logLine(const QString &text) override;
    // Every failed job's whole reason, as the engine gave it (the window
    // shows its first line and keeps the rest in last_error.txt).
    void itemError(int row, long code, const QString &text) override;
    OverwriteAnswer askOverwrite(const QString &path) override;
    bool confirmAbort() override { return true; } // only a signal aborts, and it means it
    void showMessage(const QString &text) override;
    void runEvent(const RunEvent &event) override;

    // A run of several jobs: lines with the item's index; the engine's
    // "format is not supported" box once a run, as the one-job run does.
    void onItemLog(int row, const QString &text) override;
    void onItemError(int row, long code, const QString &text) override { itemError(row, code, text); }
    void onItemMessage(int row, const QString &text) override;

private:
    CliConsole &m_console;
    const RunRows &m_rows;
    std::unique_ptr<TerminalProgress> m_terminal;
    std::unique_ptr<JsonRunEvents> m_json;
    std::unique_ptr<OverwritePrompt> m_prompt;
    ProgressFanOut m_outputs;
    QHash<QString, OverwriteAnswer> m_decided;
    QHash<int, RunItemResult> m_ended;
    QString m_ownFolder;
    int m_signal = 0;
    bool m_messageShown = false;
};

// An engine's text as plain lines: LF line ends, no blanks around it.
QString PlainLines(QString text);
