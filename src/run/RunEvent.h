#pragma once

#include "run/RunItemResult.h"
#include "run/RunTally.h"

#include <QMetaType>
#include <QString>

// What became of a run's jobs, as one value: every run of engine jobs (the
// converter's items, the joiner's bridging and final jobs, the splitter's
// parts) announces its events through it, on the driver's one signal
// (EngineJobDriver::runEvent) and its view (JobRunView::runEvent); the
// several-at-once run hands them on with its own rows; the windows, the
// terminal progress and the JSON events switch over the kind. Nothing that
// follows a run reads a display text.
//
// For every job the kinds come in this order: ItemStarted, any
// ItemProgress, Halted (a source that cannot be opened), ItemEnded once;
// RunEnded once at the end of the run. `row` is the job's number in its run
// from 1 (the converter's item row, the joiner's item row while bridging and
// the item count + 1 for its final conversion, the splitter's part number).
//
// A listener switches over the kind without a default, so a kind added here
// is a compile error (-Werror=switch) wherever it is not handled.
struct RunEvent
{
    enum class Kind {
        // A job is taken: after the total and current labels, before any
        // log line of the job and before the overwrite question.
        // outputPath: the job's output file (empty when the name template
        // gives no name).
        ItemStarted,
        // The running job reported progress above 0: percent, fps and the
        // job's time left by the time since ItemStarted (etaSeconds).
        ItemProgress,
        // The run halts until Abort, which ends it: a job's source could not
        // be opened (reason: the engine's open error, or the stock text and
        // the path), or the run stopped before taking a job (row 0: a source
        // to split that cannot be opened or is too short).
        Halted,
        // The job's result is final (result): after every log line of the
        // job, before the next job is taken. A halted job ends when Abort
        // ends the run, as Failed with the open error as its reason.
        ItemEnded,
        // A run that waits for items has finished every item it was given.
        Waiting,
        // The run ended (tally; isRunning() is false already). The counts
        // include the jobs never taken. endEvents: the run reached its end,
        // so the window runs its end-of-job events (false after Abort, and
        // after a join whose raw join failed).
        RunEnded,
    };

    Kind kind = Kind::RunEnded;
    int row = 0;
    QString outputPath;
    int percent = 0;
    long fps = 0;
    long etaSeconds = 0;
    QString reason;
    RunItemResult result;
    RunTally tally;
    bool endEvents = false;

    static RunEvent itemStarted(int row, const QString &outputPath);
    static RunEvent itemProgress(int row, int percent, long fps, long etaSeconds);
    static RunEvent halted(int row, const QString &reason);
    static RunEvent itemEnded(int row, const RunItemResult &result);
    static RunEvent waiting();
    static RunEvent runEnded(const RunTally &tally, bool endEvents);

    // The same event for another row (the several-at-once run's rows).
    RunEvent withRow(int newRow) const;
};

Q_DECLARE_METATYPE(RunEvent)
