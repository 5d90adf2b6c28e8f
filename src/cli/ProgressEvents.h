#pragma once

#include "run/RunEvent.h"

// One of quorvane-convert's progress outputs (the terminal progress, the
// JSON events): it takes the run's events (RunEvent) and shows them, each
// switching over the kind. Rows count from 1 in the run's rows (RunRows);
// a row is started at most once and ends after it started. An ItemEnded
// result is final: a source that halted the run has failed, and an item the
// run did not finish says why in its reason, as plain lines (LF line ends,
// no surrounding blanks).
class ProgressEvents
{
public:
    virtual ~ProgressEvents() = default;
    virtual void on(const RunEvent &event) = 0;
};
