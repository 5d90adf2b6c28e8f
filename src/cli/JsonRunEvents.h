#pragma once

#include "cli/JsonProgress.h"
#include "cli/ProgressEvents.h"

class CliConsole;
class RunRows;

// The run's progress as JSON events (--progress json): each row by its
// index, with the item's source, output, progress and time left, and how it
// ended (see JsonProgress for the lines).
class JsonRunEvents : public ProgressEvents
{
public:
    JsonRunEvents(CliConsole &console, const RunRows &rows);

    // The lines outside the run's events: start, inputs that failed before
    // it, summary.
    JsonProgress &writer() { return m_json; }

    // The run's events as lines; the summary, which needs the exit
    // status, is the caller's (writer().summary).
    void on(const RunEvent &event) override;

private:
    void itemEnded(int row, const RunItemResult &result);

    JsonProgress m_json;
    const RunRows &m_rows;
};
