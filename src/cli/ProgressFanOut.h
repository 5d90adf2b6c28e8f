#pragma once

#include "cli/ProgressEvents.h"

#include <QList>

// Hands each progress event on to every output added, in the order added.
class ProgressFanOut : public ProgressEvents
{
public:
    void add(ProgressEvents &events) { m_outputs << &events; }

    void itemStarted(int row, const QString &outputPath) override
    {
        for (ProgressEvents *output : m_outputs)
            output->itemStarted(row, outputPath);
    }
    void itemProgress(int row, int percent, long fps, long etaSeconds) override
    {
        for (ProgressEvents *output : m_outputs)
            output->itemProgress(row, percent, fps, etaSeconds);
    }
    void itemEnded(int row, const ConversionRun::ItemResult &result) override
    {
        for (ProgressEvents *output : m_outputs)
            output->itemEnded(row, result);
    }
    void runEnded(bool aborted) override
    {
        for (ProgressEvents *output : m_outputs)
            output->runEnded(aborted);
    }

private:
    QList<ProgressEvents *> m_outputs;
};
