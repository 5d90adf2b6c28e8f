#pragma once

#include "run/RunItemResult.h"
#include "run/RunTally.h"
#include "run/RunView.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class MediaEngine;
class SleepInhibitor;

// The part every run of engine jobs shares: the converter's run (one job
// per item), the joiner's bridging and final conversion, the splitter's
// parts, and through the converter's run the burner's tracks. A run derives
// from it and implements only what differs: which job comes next, its
// file names, its bars and labels.
//
// The driver owns the engine's connections (Progress, Finished,
// ErrorReported); the 1000 ms timer with lElapsedSec, lPositionSec,
// lDurationSec and the time left; the sleep inhibitor while the run goes;
// the captions that mirror the run bar; the one error rule of the engine's
// errors (and of a job that ends without output and without error); the
// open failure that halts the run until Abort; "Abort operation?" with its
// hold (while it is open no further job or stage starts) and its close (a
// run that ends while it is open closes it); and the typed run events
// below, beside the view's display calls.
//
// A run is a plain state machine driven from the event loop: a job's end
// asks for the next step (requestNext) and the loop there takes it, never
// by recursion from one job's end into the next job's start, so thousands
// of jobs that are not started in a row use no stack.
class EngineJobDriver : public QObject
{
    Q_OBJECT

public:
    ~EngineJobDriver() override;

    // Asks "Abort operation?"; on Yes stops the run. True when aborted.
    // While the question is open no further job or stage starts; a run that
    // ends meanwhile closes the question.
    bool Abort();
    // Stops the run without asking (closing a window, Ctrl-C of
    // quorvane-convert): a running job is aborted, a held or halted run ends.
    void AbortNow();
    bool isRunning() const { return m_running; }
    // True while the run waits for Abort (runHalted of the view).
    bool isHalted() const { return m_halted; }

    // One tick of the 1000 ms timer: elapsed time and time left.
    void TimerTick();

    long lCurrentItem = 0;
    bool bAborted = false;
    long lDurationSec = 0;
    long lPositionSec = 0;
    long lElapsedSec = 0;
    bool bErrorShown = false;

    // The run bar's text ("25 %").
    QString runBarText() const { return m_runBarText; }

signals:
    // The typed run events, for listeners that need no display text (the
    // several-at-once run, quorvane-convert's JSON). Emitted directly, in
    // this order for every job: itemStarted, then any itemProgress, then
    // (for a source that cannot be opened) itemHalted, then itemEnded once;
    // runEnded once at the end of the run. `row` is the job's number in
    // the run from 1: the converter's item row, the joiner's item row while
    // bridging and the item count + 1 for its final conversion, the
    // splitter's part number.

    // A job is taken: after the total and current labels and the grid's
    // "Preparing...", before any log line of the job and before the
    // overwrite question. `outputPath` is the job's output file (empty when
    // the name template gives no name).
    void itemStarted(int row, const QString &outputPath);
    // The running job reported progress above 0: after the labels, bars and
    // captions show it. `etaSeconds` is the time left of the job by the
    // time since itemStarted and the percentage.
    void itemProgress(int row, int percent, long fps, long etaSeconds);
    // The job's source could not be opened and the run halts until Abort:
    // before the "Error opening the source file." box and log lines.
    // `reason` is the engine's open error, or the stock text and the path.
    // A split whose one source fails to open before its first part halts
    // without this event (no job is taken yet).
    void itemHalted(int row, const QString &reason);
    // The job's result is final: after every log line of the job (warnings,
    // errors, " - Success."), before the next job is taken and before the
    // run's own end lines. A halted job ends when Abort ends the run, as
    // Failed with the open error as its reason.
    void itemEnded(int row, const RunItemResult &result);
    // The run ended: after its last log line and labels (" - Done.",
    // "Ready"/"Aborted"), just before the view's runEnded; isRunning() is
    // false already. The counts include the jobs never taken.
    void runEnded(const RunTally &tally);

protected:
    EngineJobDriver(MediaEngine &engine, JobRunView &view, QObject *parent);

    // The run's next step: take the next job or stage, or end the run.
    virtual void nextStep() = 0;
    // True when nextStep ends the run: such a step is not held while
    // "Abort operation?" is open.
    virtual bool nextStepEndsRun() const = 0;
    // The engine finished the running job (an aborted one too).
    virtual void jobFinished() = 0;
    // The running job reported progress: the run bar and what only this
    // run shows (the item bar, FPS and captions are shown already).
    virtual void jobProgress(long percent) = 0;
    // AbortNow while the run is halted: the halted job ends, then the run.
    virtual void haltAborted() = 0;
    // AbortNow while no job runs, no step is held and the run is not
    // halted (the joiner's raw join, a run waiting for items).
    virtual void abortIdle() {}
    // The percentage a progress event of the running job shows, from the
    // engine's and the position in seconds: the engine's, unless the run
    // knows the job's length better (the joiner's final conversion).
    virtual long jobPercent(long percent, long position) const
    {
        Q_UNUSED(position);
        return percent;
    }
    // Seconds left of the running job: elapsed ÷ position × (duration −
    // position), 0 without a position.
    virtual long timeLeft() const;
    // The jobs of the run, for the count of those never taken.
    virtual int jobCount() const = 0;

    // Clears the run state at the start of a run (or a joiner's stage):
    // the run error, the current item, Abort, the buttons and error link;
    // a new run also clears bErrorShown and takes the sleep inhibitor.
    void beginRun();
    // Asks for the next step; the loop takes it unless "Abort operation?"
    // holds it.
    void requestNext();
    // The common end of a run: the clock, a question still open, the
    // inhibitor. The run's end labels follow, then announceRunEnd.
    void stopRun();
    // stopRun and the end of a run that reached its end: " - Done." without
    // an error or Abort, the buttons, "Ready" or "Aborted" and the main
    // window's caption.
    void stopRunWithEndLines();
    // runEnded with the counts (runAborted: bAborted), then the view's
    // runEnded(aborted): true also for a run that ends failed without its
    // end-of-job events (the joiner's failed raw join).
    void announceRunEnd(bool aborted);

    // A job is taken: its error state is cleared, itemStarted is emitted.
    void beginJob(int row, const QString &outputPath);
    // The answer about the job's output: Overwrite when the name is free,
    // else the view's; Cancel also sets bAborted. It also sets whether the
    // job may replace a file at the name (the engine's ReplaceOutput): only
    // when one is there and the answer is Overwrite.
    OverwriteAnswer overwriteAnswer(const QString &path);
    // The result of a job that was not started: Skipped (the output is
    // kept) or, after Cancel or Abort, Aborted.
    RunItemResult unstartedResult(const QString &outputPath) const;
    // OpenFile; on success the duration and position are set.
    bool openSource(const QString &path);
    // Why the source could not be opened: the engine's open error, or the
    // stock text and the path.
    QString openFailureReason(const QString &path) const;
    // The source could not be opened: itemHalted, the halt, the box and
    // the log lines; the job's reason is kept for its end.
    void haltOnOpenFailure(const QString &path);
    // The run stops here and waits for Abort, which ends it.
    void haltRun();
    // PrepareConversion, the log line, the timer and StartConversion.
    void startJob(const QString &logText);
    // After a started job without output: the error link and the run
    // error; without an error reported, "Cannot convert ..." on the label
    // and in the log. A job whose output name was taken while it ran (and
    // kept) is none of these: one log line says so.
    void reportEmptyOutput();
    // The started job ended without output because a file appeared at its
    // name while it ran, which it could not replace: the item is Skipped.
    bool outputKept() const;
    // The started job failed: an error, or no output (other than kept).
    bool jobFailed() const;
    // The result of the job that just finished.
    RunItemResult finishedJobResult() const;
    // " - Success." for a job that ended well in a run without error.
    void logSuccess(bool failed);
    // The result of a halted job that Abort ended: Failed, with the reason
    // the source could not be opened.
    RunItemResult haltedResult() const;
    // itemEnded for the job taken last (nothing when none is taken).
    void endJob(const RunItemResult &result);
    // Stops the timer and shows no time left.
    void stopClock();
    void showRunBar(long value, int maximum, const QString &text);
    // The run bar at `value` of `maximum`, its text the value ÷ count to the
    // nearest whole percent.
    void showRunShare(long value, long count, int maximum);
    // The window and main window captions: the run bar's text and the title.
    void showCaptions();

    // The job taken last and what went wrong with it.
    struct Job
    {
        int row = 0;
        QString outputPath;
        bool failed = false; // an error was reported, or the run found it failed
        QString errorState;  // "Conversion Error (code)" after an error
        QString reason;      // the error's whole text, or the run's own
    };

    MediaEngine &m_engine;
    JobRunView &m_view;
    Job m_job;
    bool m_jobRunning = false;

private:
    void OnProgress(long percent, long position, long fps);
    void OnFinished();
    void OnErrorReported(long code, const QString &text);
    long etaSeconds(long percent) const;

    QTimer m_timer;
    QElapsedTimer m_jobClock;
    QString m_runBarText = QStringLiteral("0 %");
    std::unique_ptr<SleepInhibitor> m_inhibitor;
    RunTally m_tally;
    bool m_running = false;
    bool m_halted = false;
    bool m_nextWanted = false;
    bool m_driving = false;
    bool m_askingAbort = false; // "Abort operation?" is open: hold the next step
};
