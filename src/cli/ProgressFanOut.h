#pragma once

#include "cli/ProgressEvents.h"

#include <QList>

// Hands each run event on to every output added, in the order added.
class ProgressFanOut : public ProgressEvents
{
public:
    void add(ProgressEvents &events) { m_outputs << &events; }

    void on(const RunEvent &event) override
    {
        for (ProgressEvents *output : m_outputs)
            output->on(event);
    }

private:
    QList<ProgressEvents *> m_outputs;
};
