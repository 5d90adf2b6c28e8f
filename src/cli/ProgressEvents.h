#pragma once

#include "run/ConversionRun.h"

#include <QString>

// What a conversion run reports to quorvane-convert's progress outputs
// (the terminal progress, the JSON events). Rows count from 1 in the run's
// items; a row is started at most once and ends after it started.
class ProgressEvents
{
public:
    virtual ~ProgressEvents() = default;

    // The row's item is taken up; `outputPath` is the file it will write.
    virtual void itemStarted(int row, const QString &outputPath) = 0;
    // The share of the item done (1 to 100), the frames per second and the
    // seconds the item has left by its time so far.
    virtual void itemProgress(int row, int percent, long fps, long etaSeconds) = 0;
    // The row's result is final: a source that halted the run has failed,
    // and an item the run did not finish says why in its reason. Reasons
    // come as plain lines (LF line ends, no surrounding blanks).
    virtual void itemEnded(int row, const ConversionRun::ItemResult &result) = 0;
    virtual void runEnded(bool aborted) = 0;
};
