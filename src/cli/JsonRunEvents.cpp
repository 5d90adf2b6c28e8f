/*
 * Turns each run event into one JSON line through JsonProgress, naming the row by its RunRows
 * index and source. Halts, waits and the run's end write nothing here; the caller writes the
 * summary through writer().
 */
#include "cli/JsonRunEvents.h"

#include "cli/RunRows.h"
#include "run/RunTexts.h"

JsonRunEvents::JsonRunEvents(CliConsole &console, const RunRows &rows)
    : m_json(console)
    , m_rows(rows)
{
}

void JsonRunEvents::on(const RunEvent &event)
{
    switch (event.kind) {
    case RunEvent::Kind::ItemStarted:
        m_json.item(m_rows.index(event.row), m_rows.source(event.row), event.outputPath);
        break;
    case RunEvent::Kind::ItemProgress:
        // A share of 0 writes no line, and a share of 100 or more passes force, so the
        // twice-a-second limit does not drop an item's last share.
        if (event.percent > 0)
            m_json.progress(m_rows.index(event.row), event.percent, double(event.fps), event.etaSeconds,
                            event.percent >= 100);
        break;
    case RunEvent::Kind::ItemEnded:
        itemEnded(event.row, event.result);
        break;
    case RunEvent::Kind::Halted:
    case RunEvent::Kind::Waiting:
    case RunEvent::Kind::RunEnded:
        break;
    }
}

void JsonRunEvents::itemEnded(int row, const RunItemResult &result)
{
    const long index = m_rows.index(row);
    if (result.outcome == RunOutcome::Done)
        m_json.done(index, result.outputPath, result.warnings);
    else if (result.outcome == RunOutcome::Skipped)
        m_json.skipped(index, result.outputPath, RunTexts::outputExists());
    else
        m_json.failed(index, m_rows.source(row), result.reason.isEmpty() ? QStringLiteral("Failed.") : result.reason);
}
