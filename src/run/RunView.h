#pragma once

#include "base/DestinationFolder.h"
#include "run/RunEvent.h"

#include <QDateTime>
#include <QString>

class QWidget;

// What a run shows and asks, common to the run windows (converter, joiner,
// splitter, burner) and to quorvane-convert: the labels, bars, captions,
// log and buttons of the run-window part, and its questions and messages.
//
// Every method is pure, here and in JobRunView: the defaults (show
// nothing, ask through the dialogs service) live in DefaultRunView, which
// the windows and quorvane-convert derive from, and ForwardingRunView
// hands every call on to another view. A method added here therefore does
// not compile until ForwardingRunView forwards it, so no forwarder drops it.
class RunView
{
public:
    virtual ~RunView() = default;

    virtual void currentLabel(const QString &text) = 0; // lblProgressCurrent
    virtual void totalLabel(const QString &text) = 0;   // lblProgressTotal
    virtual void itemBar(int value, const QString &text) = 0;
    virtual void runBar(int value, int maximum, const QString &text) = 0;
    virtual void fpsText(const QString &text) = 0;
    virtual void timeLeftText(const QString &text) = 0;
    virtual void windowCaption(const QString &text) = 0;
    virtual void mainCaption(const QString &text) = 0;
    virtual void logLine(const QString &text) = 0; // AddLogLine
    virtual void errorLinkVisible(bool visible) = 0;
    // Start (and the main window's "Convert"), Abort and Exit.
    virtual void buttons(bool start, bool abort, bool exit) = 0;

    // The owner of the questions and messages.
    virtual QWidget *dialogParent() const = 0;
    // "Abort operation?"; true on Yes.
    virtual bool confirmAbort() = 0;
    // Closes an "Abort operation?" still open when the run ended by itself.
    virtual void closeAbortQuestion() = 0;
    virtual void showMessage(const QString &text) = 0;
};

// What a run of engine jobs (the converter's items, the joiner's and the
// splitter's jobs, the burner's tracks) shows and asks beyond RunView:
// the item states, the overwrite question, an item's engine error, and the
// run's events (the halt, the wait for more items, the end).
class JobRunView : public RunView
{
public:
    // The state of an item in the grid (DrowProgress): a text, or a
    // percentage when `percent`.
    virtual void itemState(int row, const QString &text, bool percent) = 0;
    // An output file of a job exists: overwrite it, keep it (skip the job)
    // or cancel the run.
    virtual OverwriteAnswer askOverwrite(const QString &path) = 0;
    // An engine error of the item in the row, its whole text (the reason on
    // the first line, a hint after it). The label shows the first line.
    virtual void itemError(int row, long code, const QString &text) = 0;
    // Every event of the run, as its driver's runEvent signal carries it,
    // right after the signal: a window shows the end (its end-of-job events
    // unless the event says otherwise), a view without a window follows the
    // halt or the wait.
    virtual void runEvent(const RunEvent &event) = 0;
};

// The log line form: the date and time in the locale's short form, ":", the text.
QString LogLineText(const QDateTime &when, const QString &text);
