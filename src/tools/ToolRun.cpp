/*
 * Base of the joiner's and splitter's runs: it owns the one-second timer and turns the engine's
 * Progress, Finished and ErrorReported signals into the subclass's progress and jobEnded calls. A
 * run begins with beginRun, which takes a sleep inhibitor. Each job goes through startJob and ends
 * in OnFinished, or in AbortNow while the run is halted with no job. endRun stops the clock and
 * releases the inhibitor. The flags m_running, m_jobRunning, m_halted and bAborted gate the signal
 * handlers and Abort, so their settings before and after each engine call matter.
 */
#include "tools/ToolRun.h"

#include "base/ProductProfile.h"
#include "lists/ItemFormats.h"
#include "base/AppPaths.h"
#include "base/PowerManager.h"
#include "base/TextFiles.h"
#include "engine/MediaEngine.h"
#include "run/EndEvents.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {

// One text serves both the message box and the log when a source fails to open.
const QString kOpenError = QStringLiteral("Error opening the source file.");

// The part of an engine error shown in the log and the message box: up to
// and including the CR of the first CR LF, without the word "Error".
QString FirstErrorLine(const QString &text)
{
    // Example: "Error: bad\r\nmore" gives ": bad\r"; text with no CR LF gives an empty string, so
    // only the code is shown.
    const qsizetype end = text.indexOf(QStringLiteral("\r\n"));
    QString first = end < 0 ? QString() : text.left(end + 1);
    first.remove(QStringLiteral("Error"), Qt::CaseSensitive);
    return first;
}

} // namespace

OverwriteAnswer ToolRunView::askToolOverwrite(const QString &path)
{
    return AskOverwrite(path, dialogParent());
}

QString ShownToolSourceName(const QString &name)
{
    // A long name is shown as 53 characters: the first 50 plus "...".
    return name.size() > 50 ? name.left(50) + QStringLiteral("...") : name;
}

QString CannotConvertText()
{
    return QStringLiteral("Cannot convert to selected format. Change the codec/rate/resolution etc..");
}

qint32 ToolRun::Nearest(double value)
{
    // NaN and infinities become 0 rather than an undefined conversion.
    if (!std::isfinite(value))
        return 0;
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value); // halves to even
    // Values beyond the 32-bit range saturate instead of wrapping.
    if (rounded > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    if (rounded < std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::min();
    return qint32(rounded);
}

ToolRun::ToolRun(MediaEngine &engine, ToolRunView &view, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_view(view)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ToolRun::TimerTick);
    // The connections last for the object's life; each handler checks the run flags itself.
    connect(&m_engine, &MediaEngine::Progress, this, &ToolRun::OnProgress);
    connect(&m_engine, &MediaEngine::Finished, this, &ToolRun::OnFinished);
    connect(&m_engine, &MediaEngine::ErrorReported, this, &ToolRun::OnErrorReported);
}

ToolRun::~ToolRun() = default;

void ToolRun::beginRun()
{
    // The shared run error flag is reset for every run or stage.
    g_bRunError = false;
    lCurrentItem = 1;
    m_view.buttons(false, true, false);
    m_view.errorLinkVisible(false);
    bAborted = false;
    m_halted = false;
    // A later stage of the same run keeps the inhibitor it already holds.
    if (!m_running)
        m_inhibitor = power().inhibitSleep(QStringLiteral("Converting media files"));
    m_running = true;
}

bool ToolRun::askOverwriteIfExists(const QString &path)
{
    // A dangling symbolic link does not exist as a file, but it is still asked about.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    switch (m_view.askToolOverwrite(path)) {
    case OverwriteAnswer::Overwrite:
        return true;
    case OverwriteAnswer::Skip:
        return false;
    case OverwriteAnswer::Cancel:
        // Cancel skips this job and marks the run aborted, so the next step ends it.
        bAborted = true;
        return false;
    }
    // Reached only for a value outside the enumeration.
    return false;
}

bool ToolRun::openSource(const QString &path)
{
    if (m_engine.OpenFile(path) == 0) {
        // The engine's duration is rounded to whole seconds, and the position restarts for the new
        // source.
        lDurationSec = Nearest(double(m_engine.InfoDurationSeconds));
        lPositionSec = 0;
        return true;
    }
    m_view.showMessage(kOpenError);
    m_view.logLine(kOpenError);
    halt();
    return false;
}

void ToolRun::halt()
{
    m_halted = true;
    m_view.runHalted();
}

void ToolRun::startJob(const QString &logText)
{
    m_engine.PrepareConversion();
    m_view.logLine(logText);
    m_timer.start();
    lElapsedSec = 1;
    m_jobRunning = true;
    m_engine.StartConversion(); // last: the engine may report at once
}

void ToolRun::reportEmptyOutput()
{
    // An aborted job or one that produced an output file is not reported as a failure.
    if (bAborted || !m_engine.OutputFile.isEmpty())
        return;
    m_view.errorLinkVisible(true);
    g_bRunError = true;
    m_view.currentLabel(CannotConvertText());
    m_view.logLine(CannotConvertText());
}

void ToolRun::stopClock()
{
    m_timer.stop();
    m_view.timeLeftText(QStringLiteral("Time Left: ") + SecondsAsTimeString(0));
}

void ToolRun::endRun()
{
    stopClock();
    m_running = false;
    m_halted = false;
    // Releasing the inhibitor lets the system sleep again.
    m_inhibitor.reset();
}

void ToolRun::showRunBar(long value, int maximum, const QString &text)
{
    // The text is kept so showCaptions can repeat it, as in "(38 %) " followed by the title.
    m_runBarText = text;
    m_view.runBar(int(value), maximum, text);
}

void ToolRun::showCaptions()
{
    const QString caption = QStringLiteral("(") + m_runBarText + QStringLiteral(") ") + ApplicationTitle();
    m_view.windowCaption(caption);
    m_view.mainCaption(caption);
}

void ToolRun::OnProgress(long percent, long position, long fps)
{
    // Events outside a job, and reports of 0 %, change nothing.
    if (!m_jobRunning || percent == 0)
        return;
    lPositionSec = position;
    m_view.fpsText(QStringLiteral("FPS:%1").arg(fps));
    progress(percent);
    showCaptions();
}

void ToolRun::OnFinished()
{
    // A Finished with no job running is ignored, so jobEnded(true) runs once per started job.
    if (!m_jobRunning)
        return;
    m_jobRunning = false;
    jobEnded(true);
}

void ToolRun::OnErrorReported(long code, const QString &text)
{
    // These reports are dropped entirely: no label, log line, file or message.
    if (!m_running || code == 6 || text.contains(QStringLiteral("Audio encoding failed")))
        return;
    m_timer.stop();
    g_bRunError = true;
    m_view.currentLabel(text + QStringLiteral(" (%1)").arg(code));
    const QString first = FirstErrorLine(text);
    m_view.logLine(first + QStringLiteral(" (%1)").arg(code));
    // The full text replaces the file's previous contents each time.
    TextFiles::writeAtomic(AppPaths::inApplicationFolder(QStringLiteral("last_error.txt")), text.toUtf8());
    // Later errors are still logged and written, but only the first one while bErrorShown is false
    // opens a message box.
    if (bErrorShown)
        return;
    bErrorShown = true;
    m_view.showMessage(QStringLiteral("Erorr:") + first + QStringLiteral(" (%1)").arg(code)
                       + QStringLiteral("\n\nFormat is not supported!\n\n")
                       + QStringLiteral("Try to set a different Codec, FPS, Rate or the format himself.")
                       + QString(17, QLatin1Char(' ')));
}

long ToolRun::timeLeft() const
{
    if (lPositionSec <= 0)
        return 0;
    // Example: elapsed 10, position 20, duration 100 gives 10 / 20 × 80 = 40 s.
    return qMax(0, Nearest(double(lElapsedSec) / lPositionSec * (lDurationSec - lPositionSec)));
}

void ToolRun::TimerTick()
{
    ++lElapsedSec;
    m_view.timeLeftText(QStringLiteral("Time Left: ") + SecondsAsTimeString(timeLeft()));
}

bool ToolRun::Abort()
{
    // confirmAbort is asked only while a run is going.
    if (!m_running || !m_view.confirmAbort())
        return false;
    AbortNow();
    return true;
}

void ToolRun::AbortNow()
{
    // A second call, or one outside a run, does nothing.
    if (!m_running || bAborted)
        return;
    bAborted = true;
    m_view.logLine(QStringLiteral("Aborted"));
    m_view.buttons(false, true, true);
    m_timer.stop();
    m_view.mainCaption(ApplicationTitle());
    // The subclass's extra work runs before the engine's conversion is stopped.
    abortExtra();
    // Between jobs and not halted, only bAborted is set; the next step sees it and ends the run.
    if (m_jobRunning) {
        m_engine.AbortConversion(); // its Finished ends the stage
    } else if (m_halted) {
        m_halted = false;
        jobEnded(false); // no job will finish: the run ends here, aborted
    }
}
