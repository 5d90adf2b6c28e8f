#include "run/ConversionRun.h"

#include "base/AppPaths.h"
#include "base/DestinationFolder.h"
#include "engine/MediaEngine.h"
#include "engine/SourceKind.h"
#include "lists/ItemFormats.h"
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
    m_results = QList<RunItemResult>(N());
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
        announce(RunEvent::waiting());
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

// One item: its output name, the checks, the overwrite question, the
// source and the job. The driver takes the job; one that is not started
// has ended already, and the next item follows.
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
    const QString outputPath = OutputPath(m_settings, item, lCurrentItem);
    NextJob job;
    job.row = int(lCurrentItem);
    job.outputPath = outputPath;
    job.sources = {{item.sourcePath}};
    job.startLine = RunTexts::startConvert();
    job.refusal = [this, item, outputPath] { return Refusal(item, outputPath); };
    // A source rewritten after its conversion replaces its own earlier
    // output without a question; any other file at the name is asked about.
    job.replaceWithoutAsking = m_settings.waitForItems
                               && ReplacesOwnEarlierOutput(m_items, m_results, int(lCurrentItem), outputPath);
    job.failUnopenedSource = m_settings.failUnopenedSources;
    job.sourceOpened = [this, item](int) { m_view.currentLabel(RunTexts::converting(FileNameOfPath(item.sourcePath))); };
    job.prepare = [this, item] { SetJobProperties(item); };
    takeJob(job);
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

// Why the item cannot be converted before its overwrite question: the
// destination is gone, the source is no media file, the name is empty or
// the source's own, an earlier item of the run writes it, or the item's
// own folder cannot be made. Empty when it can.
QString ConversionRun::Refusal(const RunItem &item, const QString &outputPath) const
{
    if (DestinationGone())
        return QStringLiteral("The destination folder ") + m_settings.destinationFolder
               + QStringLiteral(" does not exist any more; ") + item.displayName + QStringLiteral(" was not converted.");
    // A folder, pipe, device or dangling link given as a source fails its
    // item with what it is (opening a pipe would wait for ever). A missing
    // source is left to the engine's open, which halts the run.
    if (const QString reason = NotAMediaFileReason(item.sourcePath); !reason.isEmpty())
        return reason;
    if (outputPath.isEmpty())
        return QStringLiteral("The file-name template gives an empty name for ") + item.displayName;
    if (SameFile(outputPath, item.sourcePath))
        return QStringLiteral("The output file would replace its own source: ") + outputPath;
    if (const QString repeated = RepeatedOutputRefusal(item, outputPath); !repeated.isEmpty())
        return repeated;
    return MakeOutputFolder(item);
}

// The item's own folder, made when missing (another job of a parallel run
// may make it at the same moment: a folder that appears meanwhile is fine).
QString ConversionRun::MakeOutputFolder(const RunItem &item) const
{
    if (item.destinationFolder.isEmpty() || QFileInfo(item.destinationFolder).isDir())
        return QString();
    const QString folder = AppPaths::withTrailingSeparator(item.destinationFolder);
    if (const int error = MakeFolderPath(folder); error != 0)
        return QStringLiteral("The folder ") + folder + QStringLiteral(" cannot be created (")
               + QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral("); ") + item.displayName
               + QStringLiteral(" was not converted.");
    return QString();
}

bool ConversionRun::ReplacesOwnEarlierOutput(const RunItemSource &items, const QList<RunItemResult> &results, int row,
                                             const QString &outputPath)
{
    const QString source = items.runItem(row).sourcePath;
    for (int earlier = 1; earlier < row && earlier <= results.size(); ++earlier) {
        const RunItemResult &r = results[earlier - 1];
        if (r.outcome == RunOutcome::Done && r.outputPath == outputPath && items.runItem(earlier).sourcePath == source)
            return true;
    }
    return false;
}

// An output name an earlier item of the run produced or kept (with
// refuseRepeatedOutput; the same watched file again is no repeat).
QString ConversionRun::RepeatedOutputRefusal(const RunItem &item, const QString &outputPath) const
{
    if (!m_settings.refuseRepeatedOutput)
        return QString();
    for (int row = 1; row < lCurrentItem && row <= m_results.size(); ++row) {
        const RunItemResult &earlier = m_results[row - 1];
        if (earlier.outputPath != outputPath
            || (earlier.outcome != RunOutcome::Done && earlier.outcome != RunOutcome::Skipped))
            continue;
        if (m_settings.waitForItems && m_items.runItem(row).sourcePath == item.sourcePath)
            continue; // the same file again, changed since
        return item.sourcePath + QStringLiteral(" would be written to ") + outputPath
               + QStringLiteral(", the output of item %1 (").arg(row) + m_items.runItem(row).sourcePath
               + QStringLiteral(") of this run; not converted.");
    }
    return QString();
}

bool ConversionRun::DestinationGone() const
{
    return !QFileInfo(m_settings.destinationFolder).isDir();
}

void ConversionRun::SetJobProperties(const RunItem &item)
{
    setJobRange(item);
    setJobTags(item, NamingItem{item.number > 0 ? item.number : lCurrentItem, item.displayName, m_settings.convertTo});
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

// The engine finished the item's job: the destination's check and the
// engine's warnings, then its result.
void ConversionRun::jobFinished()
{
    if (!bAborted && !m_job.failed && !m_engine.OutputFile.isEmpty())
        CheckDestinationAfterJob();
    if (!bAborted)
        LogWarnings();
    finishJob(startedJobResult());
}

// The item's result, whether its job ran or it was never started.
void ConversionRun::jobEnded(const RunItemResult &result)
{
    ShowItemEnd(int(lCurrentItem), result);
    SetResult(result);
    ++lCurrentItem;
}

// The item's state in the grid: a failed item keeps its error state.
void ConversionRun::ShowItemEnd(int row, const RunItemResult &result)
{
    QString state = QStringLiteral("Done.");
    if (bAborted)
        state = QStringLiteral("Aborted.");
    else if (result.outcome == RunOutcome::Failed)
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
    m_job.reason = QStringLiteral("The destination folder ") + m_settings.destinationFolder
                   + QStringLiteral(" was removed during the conversion; ") + m_engine.OutputFile
                   + QStringLiteral(" was not written.");
    m_view.currentLabel(m_job.reason);
    m_view.logLine(QStringLiteral(" - ") + m_job.reason);
    setRunError();
}

// The engine's warnings of the job that just finished (damaged data
// skipped, a source that ended early): one log line each.
void ConversionRun::LogWarnings()
{
    for (const QString &warning : std::as_const(m_engine.JobWarnings))
        m_view.logLine(QStringLiteral(" - Warning: ") + warning);
}

void ConversionRun::EndOfRun()
{
    stopRunWithEndLines();
    announceRunEnd(!bAborted);
}

// The outcome, reason and warnings of the current item; an empty output
// path keeps the one it had.
void ConversionRun::SetResult(const RunItemResult &result)
{
    if (lCurrentItem < 1 || lCurrentItem > m_results.size())
        return;
    RunItemResult &r = m_results[lCurrentItem - 1];
    r.outcome = result.outcome;
    if (!result.outputPath.isEmpty())
        r.outputPath = result.outputPath;
    if (!result.reason.isEmpty())
        r.reason = result.reason;
    r.warnings = result.warnings;
}
