#include "run/ConversionRun.h"

#include "base/AppPaths.h"
#include "base/DestinationFolder.h"
#include "engine/MediaEngine.h"
#include "engine/SourceKind.h"
#include "lists/ItemFormats.h"
#include "run/EndEvents.h"
#include "run/RunTexts.h"
#include "scenarios/DestinationNaming.h"

#include <QFileInfo>

#include <cstring>

namespace {

bool SameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

} // namespace

ConversionRun::ConversionRun(MediaEngine &engine, const RunItemSource &items, JobRunView &view, QObject *parent)
    : EngineJobDriver(engine, view, parent)
    , m_items(items)
{
}

ConversionRun::~ConversionRun() = default;

void ConversionRun::Start(const Settings &settings)
{
    if (isRunning())
        return;
    m_settings = settings;
    m_settings.destinationFolder = AppPaths::withTrailingSeparator(settings.destinationFolder);
    m_results = QList<ItemResult>(N());
    m_waiting = false;
    beginRun();
    m_view.totalLabel(RunTexts::total(1, N()));
    if (m_settings.applyScenario)
        m_settings.applyScenario(m_engine);
    m_view.itemBar(0, RunTexts::percent(0));
    ShowRunBar(0);
    requestNext();
}

bool ConversionRun::nextStepEndsRun() const
{
    return lCurrentItem > N() || bAborted;
}

// The next item, the wait for more, or the end of the run.
void ConversionRun::ConvertNextItem()
{
    if (m_settings.waitForItems && lCurrentItem > N() && !bAborted) {
        m_waiting = true; // ItemsAdded or AbortNow goes on
        m_view.currentLabel(QStringLiteral("Waiting for files..."));
        m_view.waitingForItems();
        return;
    }
    if (nextStepEndsRun())
        EndOfRun();
    else
        StartItem();
}

// Items appended to the source: the results grow with them, and a run
// waiting for items takes the next one.
void ConversionRun::ItemsAdded()
{
    if (!isRunning())
        return;
    if (m_results.size() < N())
        m_results.resize(N());
    m_view.totalLabel(RunTexts::total(qMin<long>(lCurrentItem, N()), N()));
    if (!m_waiting)
        return;
    m_waiting = false;
    requestNext();
}

// Stopped while waiting for items: no item in hand, the run ends now.
void ConversionRun::abortIdle()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    requestNext();
}

// One item: its output name, the overwrite question, the source and the
// job. An item that is not started asks for the next one and returns.
void ConversionRun::StartItem()
{
    if (m_results.size() < N())
        m_results.resize(N());
    ShowRunBar((lCurrentItem - 1) * 100);
    m_view.totalLabel(RunTexts::total(lCurrentItem, N()));
    m_view.currentLabel(RunTexts::preparing());
    m_view.itemState(int(lCurrentItem), RunTexts::preparing(), false);
    m_view.itemBar(0, RunTexts::percent(0));

    const RunItem item = m_items.runItem(int(lCurrentItem));
    beginJob(int(lCurrentItem), OutputPath(m_settings, item, lCurrentItem));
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
    startJob(RunTexts::startConvert());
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
    // A source rewritten after its conversion replaces its own earlier
    // output without a question; any other file at the name is asked about.
    const bool ownEarlier = m_settings.waitForItems
                            && ReplacesOwnEarlierOutput(m_items, m_results, int(lCurrentItem), outputPath);
    const OverwriteAnswer answer = ownEarlier ? OverwriteAnswer::Overwrite : overwriteAnswer(outputPath);
    if (ownEarlier)
        m_engine.ReplaceOutput = true;
    switch (answer) {
    case OverwriteAnswer::Overwrite:
        return MakeOutputFolder(item);
    case OverwriteAnswer::Skip:
        SetResult(unstartedResult(outputPath));
        FinishItem(false);
        return false;
    case OverwriteAnswer::Cancel: // bAborted is set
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

bool ConversionRun::ReplacesOwnEarlierOutput(const RunItemSource &items, const QList<ItemResult> &results, int row,
                                             const QString &outputPath)
{
    const QString source = items.runItem(row).sourcePath;
    for (int earlier = 1; earlier < row && earlier <= results.size(); ++earlier) {
        const ItemResult &r = results[earlier - 1];
        if (r.outcome == Outcome::Done && r.outputPath == outputPath && items.runItem(earlier).sourcePath == source)
            return true;
    }
    return false;
}

bool ConversionRun::RepeatsEarlierOutput(const QString &outputPath)
{
    if (!m_settings.refuseRepeatedOutput)
        return false;
    const RunItem item = m_items.runItem(int(lCurrentItem));
    for (int row = 1; row < lCurrentItem && row <= m_results.size(); ++row) {
        const ItemResult &earlier = m_results[row - 1];
        if (earlier.outputPath != outputPath || (earlier.outcome != Outcome::Done && earlier.outcome != Outcome::Skipped))
            continue;
        if (m_settings.waitForItems && m_items.runItem(row).sourcePath == item.sourcePath)
            continue; // the same file again, changed since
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
    m_view.itemBar(0, RunTexts::percent(0));
    const QString sourceName = FileNameOfPath(item.sourcePath);
    m_view.logLine(RunTexts::opening(sourceName));
    if (openSource(item.sourcePath)) {
        m_engine.InputFile = item.sourcePath;
        m_view.currentLabel(RunTexts::converting(sourceName));
        return true;
    }
    if (m_settings.failUnopenedSources) {
        m_view.logLine(RunTexts::openError());
        FailUnstartedItem(QStringLiteral(" - ") + openFailureReason(item.sourcePath));
        return false;
    }
    SetResult(ItemResult{Outcome::Failed, {}, openFailureReason(item.sourcePath), {}});
    haltOnOpenFailure(item.sourcePath); // the run halts here; Abort ends it
    return false;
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

void ConversionRun::jobProgress(long percent)
{
    m_view.itemState(int(lCurrentItem), QString::number(percent), true);
    ShowRunBar(lCurrentItem * 100 + percent - 100);
}

void ConversionRun::ShowRunBar(long value)
{
    const int n = qMax(1, N());
    showRunShare(value, n, n * 100);
}

// Finishing an item, whether its job ran or it was never started.
void ConversionRun::FinishItem(bool started)
{
    const int row = int(lCurrentItem);
    stopClock();
    if (started && !bAborted && !m_job.failed && !m_engine.OutputFile.isEmpty())
        CheckDestinationAfterJob();
    const bool failed = started && jobFailed();
    ShowItemEnd(row, failed);
    if (started) {
        if (!bAborted)
            LogWarnings();
        // An aborted job leaves no output too; that is not a format failure.
        reportEmptyOutput();
        SetResult(finishedJobResult());
    } else if (bAborted && m_results.value(row - 1).outcome == Outcome::Pending) {
        SetResult(Outcome::Aborted);
    }
    ++lCurrentItem;
    if (started)
        logSuccess(failed);
    endJob(m_results.value(row - 1));
    requestNext();
}

// The item's state in the grid: a failed item keeps its error state.
void ConversionRun::ShowItemEnd(int row, bool failed)
{
    QString state = bAborted ? QStringLiteral("Aborted.") : QStringLiteral("Done.");
    if (failed && !bAborted)
        state = m_job.errorState.isEmpty() ? QStringLiteral("Failed.") : m_job.errorState;
    m_view.itemState(row, state, false);
}

// A job that wrote into a folder removed meanwhile has left nothing there:
// the item fails with that reason, never counted as converted.
void ConversionRun::CheckDestinationAfterJob()
{
    if (!DestinationGone())
        return;
    m_job.failed = true;
    g_bRunError = true;
    m_job.reason = QStringLiteral("The destination folder ") + m_settings.destinationFolder
                   + QStringLiteral(" was removed during the conversion; ") + m_engine.OutputFile
                   + QStringLiteral(" was not written.");
    m_view.currentLabel(m_job.reason);
    m_view.logLine(QStringLiteral(" - ") + m_job.reason);
    m_view.errorLinkVisible(true);
}

// The engine's warnings of the job that just finished (damaged data
// skipped, a source that ended early): one log line each.
void ConversionRun::LogWarnings()
{
    for (const QString &warning : std::as_const(m_engine.JobWarnings))
        m_view.logLine(QStringLiteral(" - Warning: ") + warning);
}

void ConversionRun::FailUnstartedItem(const QString &reason)
{
    const int row = int(lCurrentItem);
    g_bRunError = true;
    m_view.logLine(reason);
    m_view.errorLinkVisible(true);
    SetResult(Outcome::Failed);
    if (row >= 1 && row <= m_results.size())
        m_results[row - 1].reason = reason.startsWith(QStringLiteral(" - ")) ? reason.mid(3) : reason;
    m_view.timeLeftText(RunTexts::timeLeft(0));
    m_view.itemState(row, QStringLiteral("Failed."), false);
    ++lCurrentItem;
    endJob(m_results.value(row - 1));
    requestNext();
}

void ConversionRun::EndOfRun()
{
    stopRunWithEndLines();
    announceRunEnd(bAborted);
}

void ConversionRun::SetResult(Outcome outcome, const QString &output)
{
    SetResult(ItemResult{outcome, output, {}, {}});
}

// The outcome, reason and warnings of the current item; an empty output
// path keeps the one it had.
void ConversionRun::SetResult(const ItemResult &result)
{
    if (lCurrentItem < 1 || lCurrentItem > m_results.size())
        return;
    ItemResult &r = m_results[lCurrentItem - 1];
    r.outcome = result.outcome;
    if (!result.outputPath.isEmpty())
        r.outputPath = result.outputPath;
    if (!result.reason.isEmpty())
        r.reason = result.reason;
    r.warnings = result.warnings;
}
