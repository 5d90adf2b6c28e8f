#pragma once

#include "run/RunItemResult.h"

#include <QList>
#include <QMetaType>

// The counts of a run's items when it ends.
struct RunTally
{
    int done = 0;       // converted without a warning
    int warned = 0;     // converted, with the engine's warnings
    int skipped = 0;    // the output existed and was kept
    int failed = 0;     // failed, a halted source included
    int aborted = 0;    // stopped by Abort while taken
    int notStarted = 0; // never taken: the run ended before them
    bool runAborted = false;
    // The run met an error (an engine error, a failed job, a failed raw join
    // or burn): its end does not turn the machine off.
    bool runError = false;

    // Counts one ended item (a Pending outcome counts as not started).
    void add(const RunItemResult &result);
    // The counts of a list of results, one per item.
    static RunTally of(const QList<RunItemResult> &results, bool runAborted);
};

Q_DECLARE_METATYPE(RunTally)
