#pragma once

#include "run/RunEvent.h"

#include <QObject>
#include <QString>

#include <type_traits>

class QWidget;

// What the desktop notice at the end of a run says: its text, and the
// folder its action "Open destination folder" opens in the desktop shell
// (empty: the notice has no action). An empty body gives no notice.
struct RunEndNotice
{
    QString body;
    QString folder;
};

// Watches a run window (converter, joiner, splitter, burner): when its run
// ends while the user does not watch it (UserWatchesRun), a desktop notice
// titled with the application title says how the run went. The run
// announces its end by the signal `ended` of `run`; `notice` makes the
// notice of the signal's value (an empty one for a value that is no end).
// A run already going when the watch begins counts. Watching a window twice
// watches it once.
template <typename Run, typename End, typename Notice>
void NotifyWhenRunEnds(QWidget *window, const std::type_identity_t<Run> *run, void (Run::*ended)(End), Notice notice);

// The notice function of a run of engine jobs, which ends with the event
// RunEnded on EngineJobDriver::runEvent: `notice` of the run's counts
// (RunTally) at that event, none at the others.
template <typename Notice>
auto AtRunEnded(Notice notice)
{
    return [notice](const RunEvent &event) {
        return event.kind == RunEvent::Kind::RunEnded ? RunEndNotice(notice(event.tally)) : RunEndNotice();
    };
}

// True when the user watches the run window: it, or a window opened over it
// (a question, the turn-off countdown), is the active window. A hidden run
// window (the converter started by the main window's "Convert") shows its
// progress in its owner, which then stands for it.
bool UserWatchesRun(const QWidget *runWindow);

// The two steps of NotifyWhenRunEnds. The watch of a window: the object its
// connections to the run live on (a child of the window), or nullptr when
// the window is watched already.
QObject *WatchRunEnds(QWidget *window);
// The notice of the window's run, unless it is empty or the user watches the
// window.
void NoticeRunEnd(QWidget *window, const RunEndNotice &notice);

template <typename Run, typename End, typename Notice>
void NotifyWhenRunEnds(QWidget *window, const std::type_identity_t<Run> *run, void (Run::*ended)(End), Notice notice)
{
    if (QObject *watch = WatchRunEnds(window))
        QObject::connect(run, ended, watch, [window, notice](End value) { NoticeRunEnd(window, notice(value)); });
}
