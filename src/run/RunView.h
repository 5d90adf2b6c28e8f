#pragma once

#include <QDateTime>
#include <QString>

class QWidget;

// What a run shows and asks, common to the run windows (converter, joiner,
// splitter, burner) and to quorvane-convert. Display calls default to
// nothing; questions and messages go to the dialogs service with
// dialogParent() as their owner. A run's own view adds what only that run
// shows (see ConversionRunView).
class RunView
{
public:
    virtual ~RunView() = default;

    virtual void currentLabel(const QString &) {} // lblProgressCurrent
    virtual void totalLabel(const QString &) {}   // lblProgressTotal
    virtual void itemBar(int /*value*/, const QString & /*text*/) {}
    virtual void runBar(int /*value*/, int /*maximum*/, const QString & /*text*/) {}
    virtual void fpsText(const QString &) {}
    virtual void timeLeftText(const QString &) {}
    virtual void windowCaption(const QString &) {}
    virtual void mainCaption(const QString &) {}
    virtual void logLine(const QString &) {} // AddLogLine
    virtual void errorLinkVisible(bool) {}
    // Start (and the main window's "Convert"), Abort and Exit.
    virtual void buttons(bool start, bool abort, bool exit) { (void)start, (void)abort, (void)exit; }
    // The run ended; the window runs its end-of-job events unless aborted.
    virtual void runEnded(bool /*aborted*/) {}

    virtual QWidget *dialogParent() const { return nullptr; }
    // "Abort operation?"; true on Yes.
    virtual bool confirmAbort();
    // Closes an "Abort operation?" still open when the run ended by itself.
    virtual void closeAbortQuestion();
    virtual void showMessage(const QString &text);
};

// The log line form: the date and time in the locale's short form, ":", the text.
QString LogLineText(const QDateTime &when, const QString &text);
