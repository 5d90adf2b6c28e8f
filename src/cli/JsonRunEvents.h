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

    void itemStarted(int row, const QString &outputPath) override;
    void itemProgress(int row, int percent, long fps, long etaSeconds) override;
    void itemEnded(int row, const ConversionRun::ItemResult &result) override;
    void runEnded(bool) override {}

private:
    JsonProgress m_json;
    const RunRows &m_rows;
};
