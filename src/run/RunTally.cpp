/*
 * Counts a run's results. add puts each outcome into exactly one counter, and of builds a fresh
 * tally from a whole list plus the run's abort flag; runError is left false.
 */
#include "run/RunTally.h"

void RunTally::add(const RunItemResult &result)
{
    switch (result.outcome) {
    case RunOutcome::Done:
        // A Done job with warnings counts as warned, not done.
        ++(result.warnings.isEmpty() ? done : warned);
        break;
    case RunOutcome::Skipped:
        ++skipped;
        break;
    case RunOutcome::Failed:
        ++failed;
        break;
    case RunOutcome::Aborted:
        ++aborted;
        break;
    case RunOutcome::Pending:
        ++notStarted;
        break;
    }
}

RunTally RunTally::of(const QList<RunItemResult> &results, bool runAborted)
{
    RunTally tally;
    tally.runAborted = runAborted;
    for (const RunItemResult &result : results)
        tally.add(result);
    return tally;
}
