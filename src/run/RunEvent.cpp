/*
 * Named constructors for RunEvent: each sets the kind and only the fields that kind carries,
 * leaving the rest at their declared defaults; withRow copies an event and changes only its row.
 */
#include "run/RunEvent.h"

RunEvent RunEvent::itemStarted(int row, const QString &outputPath)
{
    RunEvent event;
    event.kind = Kind::ItemStarted;
    event.row = row;
    event.outputPath = outputPath;
    return event;
}

RunEvent RunEvent::itemProgress(int row, int percent, long fps, long etaSeconds)
{
    RunEvent event;
    event.kind = Kind::ItemProgress;
    event.row = row;
    event.percent = percent;
    event.fps = fps;
    event.etaSeconds = etaSeconds;
    return event;
}

RunEvent RunEvent::halted(int row, const QString &reason)
{
    RunEvent event;
    event.kind = Kind::Halted;
    event.row = row;
    event.reason = reason;
    return event;
}

RunEvent RunEvent::itemEnded(int row, const RunItemResult &result)
{
    RunEvent event;
    event.kind = Kind::ItemEnded;
    event.row = row;
    event.result = result;
    return event;
}

// Carries no row, so row stays 0: waiting concerns the whole run, not one job.
RunEvent RunEvent::waiting()
{
    RunEvent event;
    event.kind = Kind::Waiting;
    return event;
}

RunEvent RunEvent::runEnded(const RunTally &tally, bool endEvents)
{
    RunEvent event;
    event.kind = Kind::RunEnded;
    event.tally = tally;
    event.endEvents = endEvents;
    return event;
}

// Copies every field, so a progress event from a slot's one-item run keeps its percent, fps and
// time left under the item source's row.
RunEvent RunEvent::withRow(int newRow) const
{
    RunEvent event = *this;
    event.row = newRow;
    return event;
}
