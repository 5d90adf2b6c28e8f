#pragma once

#include "run/ConversionRun.h"
#include "scenarios/DestinationNaming.h"
#include "run/RunView.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class MediaEngine;
class SleepInhibitor;

// What the joiner's and the splitter's runs show and ask beyond every run
// window's part: the overwrite question, the joiner's stage labels, and a
// halt (a source that cannot be opened: the run waits for Abort).
class ToolRunView : public virtual RunView
{
public:
    enum class Stage { None, Bridging, Joining, Converting };
    virtual OverwriteAnswer askToolOverwrite(const QString &path);
    virtual void stage(Stage) {}
    virtual void runHalted() {}
};

// The part the joiner's and the splitter's runs share: engine jobs with the
// 1000 ms time-left timer, the engine's error handling (log, last error
// file, one message box per run), the overwrite question, Abort, and the
// window and main window captions that mirror the progress. A run is a
// state machine driven by the engine's events, never by recursion.
class ToolRun : public QObject
{
    Q_OBJECT

public:
    ToolRun(MediaEngine &engine, ToolRunView &view, QObject *parent = nullptr);
    ~ToolRun() override;

    // Asks "Abort operation?"; on Yes stops the run. True when aborted.
    bool Abort();
    // Stops the run without asking (closing, Ctrl-C of quorvane-convert).
    void AbortNow();
    bool isRunning() const { return m_running; }
    // True while the run waits for Abort after a source failed to open.
    bool isHalted() const { return m_halted; }

    // One tick of the 1000 ms timer: elapsed time and time left.
    void TimerTick();

    long lCurrentItem = 0;
    bool bAborted = false;
    long lDurationSec = 0;
    long lPositionSec = 0;
    long lElapsedSec = 0;
    bool bErrorShown = false;

    // The run bar's text ("38 %").
    QString runBarText() const { return m_runBarText; }

    // Whole seconds to the nearest 32-bit integer, halves to the even one.
    static qint32 Nearest(double value);

protected:
    // A job of the engine ended; `started` is false for a job that was
    // never started (overwrite answered No or Cancel).
    virtual void jobEnded(bool started) = 0;
    virtual void progress(long percent) = 0;
    // Extra work of Abort (the joiner stops its raw join).
    virtual void abortExtra() {}
    // Seconds left of the current job, from elapsed time and position.
    virtual long timeLeft() const;

    // Clears the run state at the start of a run or stage.
    void beginRun();
    // The output path unless the user answered No (false, the job is to be
    // skipped) or Cancel (false, bAborted set).
    bool askOverwriteIfExists(const QString &path);
    // OpenFile; on failure the message, the log line and the halt.
    bool openSource(const QString &path);
    // The run stops before a job and waits for Abort, which ends it.
    void halt();
    // PrepareConversion, the log line, the timer and StartConversion.
    void startJob(const QString &logText);
    // After a started job: an empty OutputFile is a failed job, reported
    // with the error link, the run error and the label and log text.
    void reportEmptyOutput();
    // Stops the timer and shows no time left.
    void stopClock();
    void endRun();
    void showRunBar(long value, int maximum, const QString &text);
    void showCaptions();

    MediaEngine &m_engine;
    ToolRunView &m_view;
    bool m_running = false;
    bool m_jobRunning = false;

private:
    void OnProgress(long percent, long position, long fps);
    void OnFinished();
    void OnErrorReported(long code, const QString &text);

    QTimer m_timer;
    QString m_runBarText = QStringLiteral("0 %");
    std::unique_ptr<SleepInhibitor> m_inhibitor;
    bool m_halted = false;
};

// The shown name of a source: its first 50 characters and "..." when longer.
QString ShownToolSourceName(const QString &name);
// The text of a failed job without an error event.
QString CannotConvertText();
