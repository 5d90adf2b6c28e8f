#include "run/ConversionRun.h"

#include "base/ProductProfile.h"
#include "lists/ItemFormats.h"
#include "base/AppPaths.h"
#include "base/PowerManager.h"
#include "base/TextFiles.h"
#include "engine/MediaEngine.h"
#include "engine/SourceKind.h"
#include "run/EndEvents.h"

#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

const QString kCannotConvert = QStringLiteral("Cannot convert to selected format. Change the codec/rate/resolution etc..");
const QString kOpenError = QStringLiteral("Error opening the source file.");
constexpr int kMaxShownName = 50;

qint32 NearestInt32(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double rounded = std::nearbyint(value); // the default rounding mode sends halves to even
    if (rounded > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    if (rounded < std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::min();
    return qint32(rounded);
}

QString TimeLeftLabel(long seconds)
{
    return QStringLiteral("Time Left: ") + RunTimeText(seconds);
}

// An engine error's first line, the reason: up to and including the CR of
// the first CR LF. A text of one line (or with bare LF line ends) gives its
// first line, never an empty text.
QString FirstLine(const QString &text)
{
    qsizetype end = text.indexOf(QStringLiteral("\r\n"));
    if (end >= 0)
        ++end; // keep the CR
    else
        end = text.indexOf(QLatin1Char('\n'));
    return end < 0 ? text : text.left(end);
}

// The part of an engine error shown in the log and the message box: the
// first line without the word "Error".
QString ErrorFirstLine(const QString &text)
{
    QString first = FirstLine(text);
    first.remove(QStringLiteral("Error"), Qt::CaseSensitive);
    return first;
}

// The reason as the progress label shows it: the first line, no line end.
QString ReasonLine(const QString &text)
{
    return FirstLine(text).trimmed();
}

// An output name counts as taken when anything is there, a symbolic link
// included, whether it leads somewhere or not: the question is asked about
// the link itself, and an existing link is never followed silently.
bool OutputNameTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString ShownSourceName(const QString &name)
{
    return name.size() > kMaxShownName ? name.left(kMaxShownName) + QStringLiteral("...") : name;
}

bool SameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

} // namespace

OverwriteAnswer ConversionRunView::askOverwrite(const QString &path)
{
    return AskOverwrite(path, dialogParent());
}

QString RunTimeText(long seconds)
{
    return SecondsAsTimeString(seconds);
}

qint32 LenientWholeNumber(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    auto digits = [&] {
        const qsizetype from = i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
            ++i;
        return i > from;
    };
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    bool any = digits();
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        any = digits() || any;
    }
    if (!any)
        return 0;
    qsizetype end = i;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
        if (digits())
            end = i;
    }
    return NearestInt32(t.left(end).toDouble());
}

ConversionRun::ConversionRun(MediaEngine &engine, const RunItemSource &items, ConversionRunView &view,
                             QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_items(items)
    , m_view(view)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ConversionRun::TimerTick);
    connect(&m_engine, &MediaEngine::Progress, this, &ConversionRun::OnProgress);
    connect(&m_engine, &MediaEngine::Finished, this, &ConversionRun::OnFinished);
    connect(&m_engine, &MediaEngine::ErrorReported, this, &ConversionRun::OnErrorReported);
}

ConversionRun::~ConversionRun() = default;

void ConversionRun::Start(const Settings &settings)
{
    if (m_running)
        return;
    m_settings = settings;
    m_settings.destinationFolder = AppPaths::withTrailingSeparator(settings.destinationFolder);
    bErrorShown = false;
    g_bRunError = false;
    lCurrentItem = 1;
    m_results = QList<ItemResult>(N());
    m_view.totalLabel(QStringLiteral("Total (1/%1)").arg(N()));
    m_view.buttons(false, true, false);
    m_view.errorLinkVisible(false);
    bAborted = false;
    m_nextWanted = false;
    m_running = true;
    m_inhibitor = power().inhibitSleep(QStringLiteral("Converting media files"));
    if (m_settings.applyScenario)
        m_settings.applyScenario(m_engine);
    m_view.itemBar(0, QStringLiteral("0 %"));
    ShowRunBar(0);
    ConvertNextItem();
}

void ConversionRun::ConvertNextItem()
{
    m_nextWanted = true;
    if (m_driving)
        return; // the loop below is already running and takes it
    m_driving = true;
    while (m_nextWanted && m_running) {
        if (m_settings.waitForItems && lCurrentItem > N() && !bAborted) {
            m_nextWanted = false;
            m_waiting = true; // ItemsAdded or AbortNow goes on
            m_view.currentLabel(QStringLiteral("Waiting for files..."));
            m_view.waitingForItems();
            break;
        }
        const bool ends = lCurrentItem > N() || bAborted;
        if (m_askingAbort && !ends)
            break; // held until "Abort operation?" is answered
        m_nextWanted = false;
        if (ends)
            EndOfRun();
        else
            StartItem();
    }
    m_driving = false;
}

// Items appended to the source: the results grow with them, and a run
// waiting for items takes the next one.
void ConversionRun::ItemsAdded()
{
    if (!m_running)
        return;
    if (m_results.size() < N())
        m_results.resize(N());
    m_view.totalLabel(QStringLiteral("Total (%1/%2)").arg(qMin<long>(lCurrentItem, N())).arg(N()));
    if (!m_waiting)
        return;
    m_waiting = false;
    ConvertNextItem();
}

// One item: its output name, the overwrite question, the source and the
// job. An item that is not started asks for the next one and returns.
void ConversionRun::StartItem()
{
    if (m_results.size() < N())
        m_results.resize(N());
    ShowRunBar((lCurrentItem - 1) * 100);
    m_itemFailed = false;
    m_itemErrorState.clear();
    m_itemReason.clear();
    m_view.totalLabel(QStringLiteral("Total (%1/%2)").arg(lCurrentItem).arg(N()));
    m_view.currentLabel(QStringLiteral("Preparing..."));
    m_view.itemState(int(lCurrentItem), QStringLiteral("Preparing..."), false);
    m_view.itemBar(0, QStringLiteral("0 %"));

    const RunItem item = m_items.runItem(int(lCurrentItem));
    if (DestinationGone()) {
        FailUnstartedItem(QStringLiteral(" - The destination folder ") + m_settings.destinationFolder
                          + QStringLiteral(" does not exist any more; ") + item.displayName
                          + QStringLiteral(" was not converted."));
        return;
    }
    if (!CheckSource(item))
        return;
    QString outputPath;
    if (!PrepareOutput(item, outputPath))
        return;
    m_engine.OutputFile = outputPath;
    SetResult(Outcome::Pending, outputPath);
    if (!OpenSource(item))
        return;
    SetJobProperties(item);
    m_engine.JobWarnings.clear();
    m_engine.PrepareConversion();
    m_view.logLine(QStringLiteral(" - Start convert..."));
    m_timer.start();
    lElapsedSec = 1;
    m_jobRunning = true;
    m_engine.StartConversion(); // last: the engine may report at once
}

QString ConversionRun::OutputPath(const Settings &settings, const RunItem &item, long row)
{
    const long number = item.number > 0 ? item.number : row;
    const QString name = settings.outputName
                             ? settings.outputName(item)
                             : BuildDestinationName(settings.nameTemplate,
                                                    NamingItem{number, item.displayName, settings.convertTo});
    if (name.isEmpty())
        return QString();
    const QString &folder = item.destinationFolder.isEmpty() ? settings.destinationFolder : item.destinationFolder;
    return AppPaths::withTrailingSeparator(folder) + name;
}

// Output path and the overwrite question. False when the item is not started.
bool ConversionRun::PrepareOutput(const RunItem &item, QString &outputPath)
{
    outputPath = OutputPath(m_settings, item, lCurrentItem);
    if (outputPath.isEmpty()) {
        FailUnstartedItem(QStringLiteral(" - The file-name template gives an empty name for ") + item.displayName);
        return false;
    }
    if (SameFile(outputPath, item.sourcePath)) {
        FailUnstartedItem(QStringLiteral(" - The output file would replace its own source: ") + outputPath);
        return false;
    }
    if (RepeatsEarlierOutput(outputPath))
        return false;
    if (!OutputNameTaken(outputPath))
        return MakeOutputFolder(item);
    switch (m_view.askOverwrite(outputPath)) {
    case OverwriteAnswer::Overwrite:
        return MakeOutputFolder(item);
    case OverwriteAnswer::Skip:
        SetResult(Outcome::Skipped, outputPath);
        FinishItem(false);
        return false;
    case OverwriteAnswer::Cancel:
        bAborted = true;
        FinishItem(false);
        return false;
    }
    return false;
}

// The item's own folder, made when missing (another job of a parallel run
// may make it at the same moment: a folder that appears meanwhile is fine).
bool ConversionRun::MakeOutputFolder(const RunItem &item)
{
    if (item.destinationFolder.isEmpty() || QFileInfo(item.destinationFolder).isDir())
        return true;
    const QString folder = AppPaths::withTrailingSeparator(item.destinationFolder);
    if (const int error = MakeFolderPath(folder); error != 0) {
        FailUnstartedItem(QStringLiteral(" - The folder ") + folder + QStringLiteral(" cannot be created (")
                          + QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral("); ") + item.displayName
                          + QStringLiteral(" was not converted."));
        return false;
    }
    return true;
}

// A folder, pipe, device or dangling link given as a source fails its item
// with what it is (opening a pipe would wait for ever). A missing source is
// left to the engine's open, which halts the run.
bool ConversionRun::CheckSource(const RunItem &item)
{
    const QString reason = NotAMediaFileReason(item.sourcePath);
    if (reason.isEmpty())
        return true;
    FailUnstartedItem(QStringLiteral(" - ") + reason);
    return false;
}

bool ConversionRun::RepeatsEarlierOutput(const QString &outputPath)
{
    if (!m_settings.refuseRepeatedOutput)
        return false;
    for (int row = 1; row < lCurrentItem && row <= m_results.size(); ++row) {
        const ItemResult &earlier = m_results[row - 1];
        if (earlier.outputPath != outputPath
            || (earlier.outcome != Outcome::Done && earlier.outcome != Outcome::Skipped))
            continue;
        FailUnstartedItem(QStringLiteral(" - ") + m_items.runItem(int(lCurrentItem)).sourcePath
                          + QStringLiteral(" would be written to ") + outputPath
                          + QStringLiteral(", the output of item %1 (").arg(row) + m_items.runItem(row).sourcePath
                          + QStringLiteral(") of this run; not converted."));
        return true;
    }
    return false;
}

bool ConversionRun::DestinationGone() const
{
    return !QFileInfo(m_settings.destinationFolder).isDir();
}

bool ConversionRun::OpenSource(const RunItem &item)
{
    m_view.itemBar(0, QStringLiteral("0 %"));
    const QString sourceName = FileNameOfPath(item.sourcePath);
    m_view.logLine(QStringLiteral(" - Opening ") + sourceName);
    const bool opened = m_engine.OpenFile(item.sourcePath) == 0;
    if (!opened && m_settings.failUnopenedSources) {
        const QString why = m_engine.OpenError;
        m_view.logLine(kOpenError);
        FailUnstartedItem(QStringLiteral(" - ") + (why.isEmpty() ? kOpenError + QLatin1Char(' ') + item.sourcePath : why));
        return false;
    }
    if (!opened) {
        // The run halts here; Abort ends it.
        SetResult(Outcome::Failed);
        const QString why = m_engine.OpenError;
        m_results[lCurrentItem - 1].reason = why.isEmpty() ? kOpenError + QLatin1Char(' ') + item.sourcePath : why;
        m_view.showMessage(kOpenError);
        m_view.logLine(kOpenError);
        if (!why.isEmpty())
            m_view.logLine(QStringLiteral(" - ") + why);
        return false;
    }
    lDurationSec = NearestInt32(double(m_engine.InfoDurationSeconds));
    lPositionSec = 0;
    m_engine.InputFile = item.sourcePath;
    m_view.currentLabel(QStringLiteral("Converting - ") + ShownSourceName(sourceName));
    return true;
}

void ConversionRun::SetJobProperties(const RunItem &item)
{
    // Nothing of the previous item's range may carry over to this job.
    m_engine.RangeStart = m_engine.RangeDuration = m_engine.SizeLimit = -1;
    if (item.rangeAll == QLatin1String("0")) {
        if (!item.rangeStart.isEmpty()) {
            m_engine.RangeStart = LenientWholeNumber(item.rangeStart);
            m_engine.RangeDuration = LenientWholeNumber(item.rangeLength);
        }
        if (!item.sizeLimit.isEmpty())
            m_engine.SizeLimit = LenientWholeNumber(item.sizeLimit);
    }
    const NamingItem naming{item.number > 0 ? item.number : lCurrentItem, item.displayName, m_settings.convertTo};
    m_engine.TagsEnabled = true;
    m_engine.TagTitle = ExpandTagText(item.tagTitle, naming);
    m_engine.TagAuthor = ExpandTagText(item.tagAuthor, naming);
    m_engine.TagComment = ExpandTagText(item.tagComment, naming);
}

void ConversionRun::OnProgress(long percent, long position, long fps)
{
    if (!m_jobRunning || percent == 0)
        return;
    lPositionSec = position;
    m_view.fpsText(QStringLiteral("FPS:%1").arg(fps));
    m_view.itemBar(int(percent), QStringLiteral("%1 %").arg(percent));
    m_view.itemState(int(lCurrentItem), QString::number(percent), true);
    ShowRunBar(lCurrentItem * 100 + percent - 100);
    const QString caption = QStringLiteral("(") + m_runBarText + QStringLiteral(") ") + ApplicationTitle();
    m_view.windowCaption(caption);
    m_view.mainCaption(caption);
}

void ConversionRun::ShowRunBar(long value)
{
    const int n = qMax(1, N());
    m_runBarText = QStringLiteral("%1 %").arg(NearestInt32(double(value) / n));
    m_view.runBar(int(value), n * 100, m_runBarText);
}

void ConversionRun::TimerTick()
{
    ++lElapsedSec;
    long left = 0;
    if (lPositionSec > 0)
        left = qMax(0, NearestInt32(double(lElapsedSec) / lPositionSec * (lDurationSec - lPositionSec)));
    m_view.timeLeftText(TimeLeftLabel(left));
}

void ConversionRun::OnFinished()
{
    if (!m_jobRunning)
        return;
    m_jobRunning = false;
    FinishItem(true);
}

// Finishing an item, whether its job ran or it was never started.
void ConversionRun::FinishItem(bool started)
{
    m_view.timeLeftText(TimeLeftLabel(0));
    if (started && !bAborted && !m_itemFailed && !m_engine.OutputFile.isEmpty())
        CheckDestinationAfterJob();
    const bool failed = started && (m_itemFailed || m_engine.OutputFile.isEmpty());
    QString state = bAborted ? QStringLiteral("Aborted.") : QStringLiteral("Done.");
    if (failed && !bAborted) // a failed item keeps its error state
        state = m_itemErrorState.isEmpty() ? QStringLiteral("Failed.") : m_itemErrorState;
    m_view.itemState(int(lCurrentItem), state, false);
    if (started)
        SetResult(bAborted ? Outcome::Aborted : failed ? Outcome::Failed : Outcome::Done, m_engine.OutputFile);
    else if (bAborted)
        SetResult(Outcome::Aborted);
    if (started && !bAborted)
        LogWarnings();
    // An aborted job leaves no output too; that is not a format failure. An
    // item whose error was reported keeps that reason on the label.
    if (started && !bAborted && m_engine.OutputFile.isEmpty()) {
        m_view.errorLinkVisible(true);
        g_bRunError = true;
        if (m_itemReason.isEmpty()) {
            m_itemReason = kCannotConvert;
            m_view.currentLabel(kCannotConvert);
            m_view.logLine(kCannotConvert);
        }
    }
    if (failed && !bAborted && lCurrentItem <= m_results.size())
        m_results[lCurrentItem - 1].reason = m_itemReason;
    ++lCurrentItem;
    m_timer.stop();
    // The item's own failure too: runs going on side by side share the
    // run-error flag, and another one's start clears it.
    if (started && !bAborted && !failed && !g_bRunError)
        m_view.logLine(QStringLiteral(" - Success."));
    ConvertNextItem();
}

// A job that wrote into a folder removed meanwhile has left nothing there:
// the item fails with that reason, never counted as converted.
void ConversionRun::CheckDestinationAfterJob()
{
    if (!DestinationGone())
        return;
    m_itemFailed = true;
    g_bRunError = true;
    m_itemReason = QStringLiteral("The destination folder ") + m_settings.destinationFolder
                   + QStringLiteral(" was removed during the conversion; ") + m_engine.OutputFile
                   + QStringLiteral(" was not written.");
    m_view.currentLabel(m_itemReason);
    m_view.logLine(QStringLiteral(" - ") + m_itemReason);
    m_view.errorLinkVisible(true);
}

// The engine's warnings of the job that just finished (damaged data
// skipped, a source that ended early): one log line each.
void ConversionRun::LogWarnings()
{
    const QStringList warnings = m_engine.JobWarnings;
    if (lCurrentItem >= 1 && lCurrentItem <= m_results.size())
        m_results[lCurrentItem - 1].warnings = warnings;
    for (const QString &warning : warnings)
        m_view.logLine(QStringLiteral(" - Warning: ") + warning);
}

void ConversionRun::FailUnstartedItem(const QString &reason)
{
    g_bRunError = true;
    m_view.logLine(reason);
    m_view.errorLinkVisible(true);
    SetResult(Outcome::Failed);
    if (lCurrentItem >= 1 && lCurrentItem <= m_results.size())
        m_results[lCurrentItem - 1].reason = reason.startsWith(QStringLiteral(" - ")) ? reason.mid(3) : reason;
    m_itemErrorState = QStringLiteral("Failed.");
    m_view.timeLeftText(TimeLeftLabel(0));
    m_view.itemState(int(lCurrentItem), m_itemErrorState, false);
    ++lCurrentItem;
    ConvertNextItem();
}

void ConversionRun::OnErrorReported(long code, const QString &text)
{
    if (!m_running || code == 6 || text.contains(QStringLiteral("Audio encoding failed")))
        return;
    m_timer.stop();
    g_bRunError = true;
    m_itemFailed = true;
    m_itemErrorState = QStringLiteral("Conversion Error (%1)").arg(code);
    m_itemReason = text;
    m_view.itemState(int(lCurrentItem), m_itemErrorState, false);
    m_view.currentLabel(ReasonLine(text) + QStringLiteral(" (%1)").arg(code));
    m_view.itemError(int(lCurrentItem), code, text);
    const QString first = ErrorFirstLine(text);
    m_view.logLine(first + QStringLiteral(" (%1)").arg(code));
    TextFiles::writeAtomic(AppPaths::inApplicationFolder(QStringLiteral("last_error.txt")), text.toUtf8());
    if (bErrorShown)
        return;
    bErrorShown = true;
    m_view.showMessage(QStringLiteral("Erorr:") + first + QStringLiteral(" (%1)").arg(code)
                       + QStringLiteral("\n\nFormat is not supported!\n\n")
                       + QStringLiteral("Try to set a different Codec, FPS, Rate or the format himself.")
                       + QString(17, QLatin1Char(' ')));
}

void ConversionRun::EndOfRun()
{
    m_timer.stop();
    m_running = false;
    if (m_askingAbort)
        m_view.closeAbortQuestion(); // nothing left to abort
    m_inhibitor.reset();
    m_view.timeLeftText(TimeLeftLabel(0));
    if (!bAborted && !g_bRunError)
        m_view.logLine(QStringLiteral(" - Done."));
    m_view.buttons(true, false, true);
    m_view.currentLabel(bAborted ? QStringLiteral("Aborted") : QStringLiteral("Ready"));
    m_view.mainCaption(ApplicationTitle());
    m_view.runEnded(bAborted);
}

bool ConversionRun::Abort()
{
    if (!m_running || m_askingAbort)
        return false;
    m_askingAbort = true;
    const bool yes = m_view.confirmAbort();
    m_askingAbort = false;
    if (!m_running)
        return false; // the run ended while the question was open
    if (yes) {
        AbortNow();
        return true;
    }
    if (m_nextWanted)
        ConvertNextItem(); // go on with the item that was held
    return false;
}

void ConversionRun::AbortNow()
{
    if (!m_running || bAborted)
        return;
    bAborted = true;
    m_view.logLine(QStringLiteral("Aborted"));
    if (m_waiting) { // no item in hand: the run ends now
        m_waiting = false;
        ConvertNextItem();
        return;
    }
    m_view.buttons(false, true, true);
    m_timer.stop();
    m_view.mainCaption(ApplicationTitle());
    if (m_jobRunning)
        m_engine.AbortConversion(); // its Finished ends the run
    else if (m_nextWanted)
        ConvertNextItem(); // the item finished while held: the run ends now
    else
        FinishItem(false); // halted after an open failure: no job will finish
}

void ConversionRun::SetResult(Outcome outcome, const QString &output)
{
    if (lCurrentItem < 1 || lCurrentItem > m_results.size())
        return;
    ItemResult &r = m_results[lCurrentItem - 1];
    r.outcome = outcome;
    if (!output.isEmpty())
        r.outputPath = output;
}
