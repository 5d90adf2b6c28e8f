#pragma once

#include "run/RunEvent.h"
#include "run/RunItemResult.h"
#include "run/RunTally.h"
#include "run/RunView.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class MediaEngine;
class SleepInhibitor;
struct NamingItem;
struct RunItem;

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
// run that ends while it is open closes it); the run's own error state;
// and the run's events (RunEvent), on one signal and the view.
//
// A run takes each job through one protocol: takeJob (the job's row,
// output, sources and start line; the driver announces it, asks about an
// existing output, opens the sources and starts it, or skips, fails or
// halts it) and finishJob (the job's result: the clock stops, the run
// records it in jobEnded, ItemEnded is announced and the next step is
// asked for). A run cannot drop an event by forgetting a call.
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
    // True while the run waits for Abort (a Halted event).
    bool isHalted() const { return m_halted; }
    // The run (or the joiner's stage) met an error: an engine error, a job
    // that failed or was not taken for a reason; cleared when it starts.
    bool runError() const { return m_runError; }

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
    // Every event of the run (see RunEvent), emitted directly, just before
    // the view's runEvent.
    void runEvent(const RunEvent &event);

protected:
    EngineJobDriver(MediaEngine &engine, JobRunView &view, QObject *parent);

    // A source the driver opens for a job: its path and the name its log
    // line shows (empty: the file name).
    struct JobSource
    {
        QString path;
        QString shownName = {};
    };

    // The job a run takes next.
    struct NextJob
    {
        int row = 0;
        QString outputPath;
        // Opened in turn, each after its " - Opening" line; the last one is
        // the engine's InputFile. None: the run opened its source itself.
        QList<JobSource> sources;
        QString startLine; // the log line the job starts with
        // The output is the run's own earlier one: replaced without asking.
        bool replaceWithoutAsking = false;
        // A source that cannot be opened fails the job and the run goes on,
        // instead of halting until Abort.
        bool failUnopenedSource = false;
        // Why the job cannot be taken (checked after ItemStarted, before the
        // overwrite question); empty when it can. The job then fails.
        std::function<QString()> refusal = {};
        // After each source is open (its index in sources).
        std::function<void(int)> sourceOpened = {};
        // The job's own engine properties, just before it starts.
        std::function<void()> prepare = {};
    };
    enum class JobTaken {
        Started, // running: the engine's Finished ends it (jobFinished)
        Skipped, // the output exists and is kept, or Cancel: ended already
        Failed,  // refused, or its source could not be opened: ended already
        Halted,  // its source could not be opened: the run waits for Abort
    };

    // The run's next step: take the next job or stage, or end the run.
    virtual void nextStep() = 0;
    // True when nextStep ends the run: such a step is not held while
    // "Abort operation?" is open.
    virtual bool nextStepEndsRun() const = 0;
    // The engine finished the running job (an aborted one too): by default
    // its result (startedJobResult) ends it (finishJob).
    virtual void jobFinished();
    // A job's result is final (finishJob): the run records it and moves its
    // own count on, before ItemEnded is announced and the next step taken.
    virtual void jobEnded(const RunItemResult &result) = 0;
    // The running job reported progress: the run bar and what only this
    // run shows (the item bar, FPS and captions are shown already).
    virtual void jobProgress(long percent) = 0;
    // AbortNow while the run is halted: by default the halted job ends as
    // failed with the reason its source could not be opened.
    virtual void haltAborted();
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
    // RunEnded with the counts (runAborted: bAborted; runError).
    // endEvents: the run reached its end and its window may run the
    // end-of-job events.
    void announceRunEnd(bool endEvents);
    // The event on the signal, then to the view.
    void announce(const RunEvent &event);

    // Takes a job: ItemStarted; the refusal; the overwrite answer (Skip or
    // Cancel end the job at once); the engine's OutputFile; the sources'
    // opens (one that fails halts the run, or fails the job); prepare; the
    // start line, the timer and StartConversion.
    JobTaken takeJob(const NextJob &job);
    // The job taken last has ended with this result: the clock stops,
    // jobEnded records it, ItemEnded is announced (and counted), and the
    // next step is asked for (also when no job was taken: a halt before
    // the first one).
    void finishJob(const RunItemResult &result);
    // The result of the started job the engine just finished, with its end
    // lines: a job without output is reported (the error link, the run
    // error, "Cannot convert ..." without a reported error); " - Success."
    // for a job that ended well in a run without error.
    RunItemResult startedJobResult();
    // The job taken last cannot be done: the log line " - " + reason, the
    // error link and the run error, then finishJob with Failed.
    void failJob(const QString &reason);
    // The run met an error outside a job (the joiner's raw join, a job the
    // run found failed): the error link and the run error.
    void setRunError();
    // The result of a job that was not started: Skipped (the output is
    // kept) or, after Cancel or Abort, Aborted.
    RunItemResult unstartedResult(const QString &outputPath) const;
    // The item's range and size limit for the job about to start: the
    // whole source unless the item converts a range.
    void setJobRange(const RunItem &item);
    // The item's tags for the job about to start, their placeholders
    // expanded for the job's number, name and format.
    void setJobTags(const RunItem &item, const NamingItem &naming);
    // OpenFile; on success the duration and position are set.
    bool openSource(const QString &path);
    // Why the source could not be opened: the engine's open error, or the
    // stock text and the path.
    QString openFailureReason(const QString &path) const;
    // The run stops here and waits for Abort, which ends it: the Halted
    // event for the job taken (row 0 when none is).
    void haltRun(const QString &reason);
    // The source could not be opened: the halt (with the reason the source
    // could not be opened), the box and the log lines.
    void haltOnOpenFailure(const QString &path);
    // The started job failed: an error, or no output (other than kept).
    bool jobFailed() const;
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
    OverwriteAnswer overwriteAnswer(const NextJob &job);
    bool openSources(const NextJob &job);
    void startJob(const QString &logText);
    void reportEmptyOutput();
    bool outputKept() const;
    RunItemResult finishedJobResult() const;
    RunItemResult haltedResult() const;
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
    bool m_runError = false;
    bool m_nextWanted = false;
    bool m_driving = false;
    bool m_askingAbort = false; // "Abort operation?" is open: hold the next step
};
