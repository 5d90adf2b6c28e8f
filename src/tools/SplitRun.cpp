/*
 * Splits one source into numbered part files, one engine job per part, on top of the
 * EngineJobDriver job loop. Start refuses a bad number, opens the source and plans the parts with
 * PlanSplit; for a stream copy it replaces the plan's starts with key-frame cuts from CopyCuts. It
 * then calls requestNext, and each step goes through nextStep, which either ends the run or hands
 * produceNextPart's job to takeJob. The job's prepare callback, preparePart, sets the engine's
 * range just before the part runs, and jobEnded advances to the next part. partNumber, partStart
 * and partLength are the state shared by nextStepEndsRun, jobProgress and timeLeft.
 */
#include "tools/SplitRun.h"

#include "base/AppPaths.h"
#include "base/DestinationFolder.h"
#include "engine/MediaEngine.h"
#include "lists/ItemFormats.h"
#include "run/RunNumbers.h"
#include "run/RunTexts.h"
#include "scenarios/DestinationNaming.h"

#include <cmath>

// Worked numbers: by parts, 100 s into 4 gives partLength 25, barMaximum 400 and starts 0, 25, 50,
// 75; by seconds, 95 s in parts of 30 gives partsCount round(3.17) = 3, barMaximum round(316.7) =
// 317 and starts 0, 30, 60, 90.
SplitPlan PlanSplit(long durationSec, bool byParts, long number)
{
    SplitPlan plan;
    // Start refuses this case earlier through NumberRefusal; here it only leaves ok false.
    if (number <= 0)
        return plan;
    if (byParts) {
        plan.partLength = NearestInt32(double(durationSec) / double(number));
        // A part that rounds to 0 seconds is refused: 2 s into 5 parts gives round(0.4) = 0.
        if (plan.partLength < 1)
            return plan;
        plan.partsCount = number;
        plan.barMaximum = number * 100;
    } else {
        plan.partLength = number;
        // A source no longer than one part is refused rather than producing a single part.
        if (durationSec <= number)
            return plan;
        plan.partsCount = NearestInt32(double(durationSec) / double(number));
        plan.barMaximum = NearestInt32(double(durationSec) / double(number) * 100);
    }
    // Both branches guarantee partLength is at least 1 here, so this loop always advances.
    for (long start = 0; start < durationSec; start += plan.partLength)
        plan.starts << start;
    plan.ok = true;
    return plan;
}

QString SplitRun::TooSmallText()
{
    // The seven trailing spaces pad the message box text; Start passes the trimmed text to
    // haltRun.
    return QStringLiteral("Source file length is to small.") + QString(7, QLatin1Char(' '));
}

QString SplitRun::NumberRefusal(bool byParts, long number)
{
    if (number > 0)
        return QString();
    return byParts ? QStringLiteral("The number of parts must be 1 or more.")
                   : QStringLiteral("The length of a part must be 1 second or more.");
}

QString SplitRun::PartFile(const QString &destinationFolder, const QString &destinationFormat, long number)
{
    // The separator is added here too, so a folder given without one still yields "folder/3." plus
    // the format's extension token.
    return AppPaths::withTrailingSeparator(destinationFolder) + QString::number(number) + QLatin1Char('.')
           + FormatExtensionToken(destinationFormat);
}

QList<double> SplitRun::CopyCuts(MediaEngine &engine, const QString &source, const SplitPlan &plan)
{
    QList<double> wanted;
    for (const long start : plan.starts)
        wanted << double(start);
    // Starts that fall back to the same key frame come back as equal cut points; only strictly
    // rising ones are kept, so found 0, 0, 30 becomes 0, 30 and two planned parts become one.
    const QList<double> found = engine.CopyCutPoints(source, wanted);
    QList<double> cuts;
    for (const double cut : found)
        if (cuts.isEmpty() || cut > cuts.last())
            cuts << cut;
    return cuts;
}

SplitRun::SplitRun(MediaEngine &engine, JobRunView &view, QObject *parent)
    : EngineJobDriver(engine, view, parent)
{
}

bool SplitRun::Start(const Settings &settings)
{
    // A second Start during a run is refused without a message.
    if (isRunning())
        return false;
    if (const QString refusal = NumberRefusal(settings.byParts, settings.number); !refusal.isEmpty()) {
        m_view.showMessage(refusal);
        return false;
    }
    m_settings = settings;
    m_settings.destinationFolder = AppPaths::withTrailingSeparator(settings.destinationFolder);
    // Results of an earlier run are cleared before the new run begins.
    m_done.clear();
    m_cuts.clear();
    m_plannedParts = 0;
    beginRun();
    if (!openSource(settings.source.sourcePath)) {
        haltOnOpenFailure(settings.source.sourcePath); // halted until Abort
        return false;
    }
    const SplitPlan plan = PlanSplit(lDurationSec, settings.byParts, settings.number);
    if (!plan.ok) {
        m_view.showMessage(TooSmallText());
        haltRun(TooSmallText().trimmed()); // as a source that cannot be opened: Abort ends the run
        return false;
    }
    // A converted split uses plan.partLength for every part; a stream copy replaces partStart and
    // partLength per part in setCopyPiece.
    partNumber = 1;
    partStart = 0;
    partLength = plan.partLength;
    partsCount = plan.partsCount;
    m_plannedParts = plan.starts.size();
    m_barMaximum = int(plan.barMaximum);
    // startCopy replaces partsCount, the planned parts and the bar maximum with the number of
    // cuts, so the total label below shows the copy's count.
    if (settings.streamCopy && !startCopy(plan))
        return false;
    m_view.totalLabel(QStringLiteral("Total (%1)").arg(partsCount));
    m_engine.InputFile = settings.source.sourcePath;
    // Only a converted split runs the scenario, and only when one was given.
    if (m_settings.applyScenario && !settings.streamCopy)
        m_settings.applyScenario(m_engine);
    m_view.itemBar(0, RunTexts::percent(0));
    showRunBar(0, m_barMaximum, RunTexts::percent(0));
    requestNext();
    return true;
}

// The parts of a stream copy: one a cut, each from its key frame to the
// next part's. A source that cannot be read, or copied into the parts'
// container, halts the run as one that cannot be opened.
bool SplitRun::startCopy(const SplitPlan &plan)
{
    const QString source = m_settings.source.sourcePath;
    // Cuts passed in the settings are used as they are; otherwise they are found from the plan
    // now.
    m_cuts = m_settings.copyCuts.isEmpty() ? CopyCuts(m_engine, source, plan) : m_settings.copyCuts;
    // No cuts at all means the source could not be read, reported with the open-failure reason.
    QString refusal = m_cuts.isEmpty() ? openFailureReason(source) : QString();
    if (refusal.isEmpty())
        refusal = m_engine.CopyRefusal({source},
                                       PartFile(m_settings.destinationFolder, m_settings.destinationFormat, 1), true);
    if (!refusal.isEmpty()) {
        m_view.showMessage(refusal);
        // Only the refusal's first line goes to the log; the message box shows all of it.
        m_view.logLine(refusal.section(QLatin1Char('\n'), 0, 0));
        haltRun(refusal);
        return false;
    }
    partsCount = m_plannedParts = m_cuts.size();
    m_barMaximum = int(partsCount * 100);
    return true;
}

// The engine's piece for the part about to start, and the part's start
// and length in whole seconds for the time left.
void SplitRun::setCopyPiece()
{
    const qsizetype index = partNumber - 1;
    const double start = m_cuts.at(index);
    // The last part has no next cut; -1 makes it run to the end of the source.
    const double end = index + 1 < m_cuts.size() ? m_cuts.at(index + 1) : -1;
    // preparePart sets the range before calling this, so it must be cleared here for the copy
    // piece alone to decide what is copied.
    m_engine.RangeStart = m_engine.RangeDuration = -1;
    m_engine.CopyPieces = {CopyPiece{m_settings.source.sourcePath, start, end}};
    partStart = long(start);
    // Example: cuts 0 and 29.5 with a 61 s source give part 1 start 0 and length ceil(29.5) = 30,
    // and part 2 start 29 and length 61 - 29 = 32; the minimum of 1 keeps timeLeft's span
    // positive.
    partLength = qMax(1L, long(std::ceil(end < 0 ? double(lDurationSec) : end)) - partStart);
    m_view.logLine(RunTexts::copyingRange(start, end));
}

void SplitRun::nextStep()
{
    if (nextStepEndsRun())
        endOfRun();
    else
        produceNextPart();
}

bool SplitRun::nextStepEndsRun() const
{
    // A copy ends after its last cut; a conversion ends once the next start reaches the duration.
    if (m_settings.streamCopy)
        return partNumber > m_cuts.size() || bAborted;
    return partStart >= lDurationSec || bAborted;
}

void SplitRun::produceNextPart()
{
    m_view.totalLabel(RunTexts::total(partNumber, partsCount));
    m_output = PartFile(m_settings.destinationFolder, m_settings.destinationFormat, partNumber);
    NextJob job; // the source is open since the start
    // The part number is the job's row in the typed events.
    job.row = int(partNumber);
    job.outputPath = m_output;
    job.startLine = m_settings.streamCopy ? RunTexts::startCopy() : RunTexts::startConvert();
    // The range is set only when the job is taken, so it reflects the counters at that moment.
    job.prepare = [this] { preparePart(); };
    takeJob(job);
}

// The part's range, log line, label and tags.
void SplitRun::preparePart()
{
    m_engine.RangeStart = partStart;
    m_engine.RangeDuration = partLength;
    m_view.itemBar(0, RunTexts::percent(0));
    const QString name = FileNameOfPath(m_settings.source.sourcePath);
    m_view.logLine(RunTexts::opening(name));
    // Must follow the range assignment above, which setCopyPiece overrides for a stream copy.
    if (m_settings.streamCopy)
        setCopyPiece();
    m_view.currentLabel(QStringLiteral("Splitting - ") + RunTexts::shownName(name));
    const RunItem &item = m_settings.source;
    setJobTags(item, NamingItem{1, item.displayName, m_settings.destinationFormat});
    m_engine.FillMissingStreams = false;
}

// The part taken last ended: a part written is kept in the list; the next
// part or the end follows.
void SplitRun::jobEnded(const RunItemResult &result)
{
    // Skipped or failed parts are not listed but still advance the counters.
    if (result.outcome == RunOutcome::Done && !result.outputPath.isEmpty())
        m_done << result.outputPath;
    ++partNumber;
    // For a copy the next setCopyPiece resets partStart from the cuts; for a conversion this sum
    // is what nextStepEndsRun compares with the duration.
    partStart += partLength;
}

void SplitRun::endOfRun()
{
    stopRun();
    m_view.buttons(true, false, true);
    // The run counts as finished successfully only when it was not aborted.
    announceRunEnd(!bAborted);
}

void SplitRun::jobProgress(long percent)
{
    // Example: part 2 at 40 % puts the run bar at 140 of barMaximum.
    showRunShare(partNumber * 100 + percent - 100, partsCount, m_barMaximum);
}

// The time left of the part being produced, from the position within it.
long SplitRun::timeLeft() const
{
    const long done = lPositionSec - partStart;
    // Before the position passes the part's start there is no rate to extrapolate from.
    if (done <= 0)
        return 0;
    // The last part's end is clamped to the duration. Example: start 30, length 30, position 40,
    // elapsed 5 gives 5 / 10 × 20 = 10 s left.
    const long end = qMin(partStart + partLength, lDurationSec);
    return qMax(0, NearestInt32(double(lElapsedSec) / done * (end - lPositionSec)));
}
