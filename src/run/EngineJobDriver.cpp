#include "run/EngineJobDriver.h"

#include "base/AppPaths.h"
#include "base/DestinationFolder.h"
#include "base/PowerManager.h"
#include "base/ProductProfile.h"
#include "base/TextFiles.h"
#include "engine/MediaEngine.h"
#include "run/RunItem.h"
#include "run/RunNumbers.h"
#include "run/RunTexts.h"
#include "scenarios/DestinationNaming.h"

namespace {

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

// An engine error that does not fail the job.
bool IgnoredError(long code, const QString &text)
{
    return code == 6 || text.contains(QStringLiteral("Audio encoding failed"));
}

} // namespace

EngineJobDriver::EngineJobDriver(MediaEngine &engine, JobRunView &view, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_view(view)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &EngineJobDriver::TimerTick);
    connect(&m_engine, &MediaEngine::Progress, this, &EngineJobDriver::OnProgress);
    connect(&m_engine, &MediaEngine::Finished, this, &EngineJobDriver::OnFinished);
    connect(&m_engine, &MediaEngine::ErrorReported, this, &EngineJobDriver::OnErrorReported);
}

EngineJobDriver::~EngineJobDriver() = default;

void EngineJobDriver::beginRun()
{
    if (!m_running) {
        bErrorShown = false;
        m_tally = RunTally();
        m_inhibitor = power().inhibitSleep(RunTexts::sleepReason());
    }
    m_runError = false;
    lCurrentItem = 1;
    bAborted = false;
    m_halted = false;
    m_nextWanted = false;
    m_view.buttons(false, true, false);
    m_view.errorLinkVisible(false);
    m_running = true;
}

void EngineJobDriver::requestNext()
{
    m_nextWanted = true;
    if (m_driving)
        return; // the loop below is already running and takes it
    m_driving = true;
    while (m_nextWanted && m_running) {
        if (m_askingAbort && !nextStepEndsRun())
            break; // held until "Abort operation?" is answered
        m_nextWanted = false;
        nextStep();
    }
    m_driving = false;
}

void EngineJobDriver::stopRun()
{
    m_timer.stop();
    m_running = false;
    m_halted = false;
    if (m_askingAbort)
        m_view.closeAbortQuestion(); // nothing left to abort
    m_inhibitor.reset();
    m_view.timeLeftText(RunTexts::timeLeft(0));
}

void EngineJobDriver::stopRunWithEndLines()
{
    stopRun();
    if (!bAborted && !m_runError)
        m_view.logLine(RunTexts::done());
    m_view.buttons(true, false, true);
    m_view.currentLabel(bAborted ? RunTexts::aborted() : RunTexts::ready());
    m_view.mainCaption(ApplicationTitle());
}

void EngineJobDriver::announceRunEnd(bool endEvents)
{
    RunTally tally = m_tally;
    tally.runAborted = bAborted;
    tally.runError = m_runError;
    const int counted = tally.done + tally.warned + tally.skipped + tally.failed + tally.aborted + tally.notStarted;
    tally.notStarted += qMax(0, jobCount() - counted);
    announce(RunEvent::runEnded(tally, endEvents));
}

void EngineJobDriver::announce(const RunEvent &event)
{
    emit runEvent(event);
    m_view.runEvent(event);
}

EngineJobDriver::JobTaken EngineJobDriver::takeJob(const NextJob &job)
{
    m_job = Job();
    m_job.row = job.row;
    m_job.outputPath = job.outputPath;
    m_jobClock.start();
    announce(RunEvent::itemStarted(job.row, job.outputPath));
    if (job.refusal) {
        if (const QString why = job.refusal(); !why.isEmpty()) {
            failJob(why);
            return JobTaken::Failed;
        }
    }
    if (overwriteAnswer(job) != OverwriteAnswer::Overwrite) {
        finishJob(unstartedResult(job.outputPath));
        return JobTaken::Skipped;
    }
    m_engine.OutputFile = job.outputPath;
    if (!openSources(job))
        return m_halted ? JobTaken::Halted : JobTaken::Failed;
    if (job.prepare)
        job.prepare();
    startJob(job.startLine);
    return JobTaken::Started;
}

// The answer about the job's output: Overwrite when the name is free or the
// file is the run's own earlier output, else the view's; Cancel also sets
// bAborted. The job may replace a file at the name (the engine's
// ReplaceOutput) only when one is there and the answer is Overwrite: at a
// name that is free now, a file that appears while the job runs is kept.
OverwriteAnswer EngineJobDriver::overwriteAnswer(const NextJob &job)
{
    m_engine.ReplaceOutput = job.replaceWithoutAsking;
    if (job.replaceWithoutAsking || !OutputNameTaken(job.outputPath))
        return OverwriteAnswer::Overwrite;
    const OverwriteAnswer answer = m_view.askOverwrite(job.outputPath);
    if (answer == OverwriteAnswer::Cancel)
        bAborted = true;
    m_engine.ReplaceOutput = answer == OverwriteAnswer::Overwrite;
    return answer;
}

// Each source after its log line; false when one cannot be opened (the run
// halts, or the job fails).
bool EngineJobDriver::openSources(const NextJob &job)
{
    for (int i = 0; i < job.sources.size(); ++i) {
        const JobSource &source = job.sources.at(i);
        m_view.logLine(RunTexts::opening(source.shownName.isEmpty() ? FileNameOfPath(source.path) : source.shownName));
        if (!openSource(source.path)) {
            if (!job.failUnopenedSource) {
                haltOnOpenFailure(source.path);
                return false;
            }
            m_view.logLine(RunTexts::openError());
            failJob(openFailureReason(source.path));
            return false;
        }
        m_engine.InputFile = source.path;
        if (job.sourceOpened)
            job.sourceOpened(i);
    }
    return true;
}

void EngineJobDriver::finishJob(const RunItemResult &result)
{
    stopClock();
    if (const int row = m_job.row; row > 0) {
        // A job without output still names the file it was to write.
        RunItemResult ended = result;
        if (ended.outputPath.isEmpty())
            ended.outputPath = m_job.outputPath;
        jobEnded(ended);
        m_job.row = 0;
        m_tally.add(ended);
        announce(RunEvent::itemEnded(row, ended));
    }
    requestNext();
}

RunItemResult EngineJobDriver::startedJobResult()
{
    reportEmptyOutput();
    const bool failed = jobFailed();
    const RunItemResult result = finishedJobResult();
    // The job's own failure too: a failed job says no " - Success.".
    if (!bAborted && !failed && !m_runError && !outputKept())
        m_view.logLine(RunTexts::success());
    return result;
}

void EngineJobDriver::failJob(const QString &reason)
{
    m_view.logLine(QStringLiteral(" - ") + reason);
    setRunError();
    m_job.failed = true;
    m_job.reason = reason;
    finishJob({RunOutcome::Failed, m_job.outputPath, reason, {}});
}

void EngineJobDriver::setRunError()
{
    m_runError = true;
    m_view.errorLinkVisible(true);
}

void EngineJobDriver::jobFinished()
{
    finishJob(startedJobResult());
}

void EngineJobDriver::haltAborted()
{
    finishJob(haltedResult());
}

RunItemResult EngineJobDriver::unstartedResult(const QString &outputPath) const
{
    if (bAborted)
        return {RunOutcome::Aborted, outputPath, {}, {}};
    return {RunOutcome::Skipped, outputPath, RunTexts::outputExists(), {}};
}

void EngineJobDriver::setJobRange(const RunItem &item)
{
    // Nothing of the previous job's range may carry over to this one.
    m_engine.RangeStart = m_engine.RangeDuration = m_engine.SizeLimit = -1;
    if (item.rangeAll != QLatin1String("0"))
        return;
    if (!item.rangeStart.isEmpty()) {
        m_engine.RangeStart = LenientWholeNumber(item.rangeStart);
        m_engine.RangeDuration = LenientWholeNumber(item.rangeLength);
    }
    if (!item.sizeLimit.isEmpty())
        m_engine.SizeLimit = LenientWholeNumber(item.sizeLimit);
}

void EngineJobDriver::setJobTags(const RunItem &item, const NamingItem &naming)
{
    m_engine.TagsEnabled = true;
    m_engine.TagTitle = ExpandTagText(item.tagTitle, naming);
    m_engine.TagAuthor = ExpandTagText(item.tagAuthor, naming);
    m_engine.TagComment = ExpandTagText(item.tagComment, naming);
}

bool EngineJobDriver::openSource(const QString &path)
{
    if (m_engine.OpenFile(path) != 0)
        return false;
    lDurationSec = NearestInt32(double(m_engine.InfoDurationSeconds));
    lPositionSec = 0;
    return true;
}

QString EngineJobDriver::openFailureReason(const QString &path) const
{
    const QString why = m_engine.OpenError;
    return why.isEmpty() ? RunTexts::openError() + QLatin1Char(' ') + path : why;
}

void EngineJobDriver::haltOnOpenFailure(const QString &path)
{
    const QString why = m_engine.OpenError;
    m_job.failed = true;
    m_job.reason = openFailureReason(path);
    haltRun(m_job.reason);
    m_view.showMessage(RunTexts::openError());
    m_view.logLine(RunTexts::openError());
    if (!why.isEmpty())
        m_view.logLine(QStringLiteral(" - ") + why);
}

void EngineJobDriver::haltRun(const QString &reason)
{
    m_halted = true;
    announce(RunEvent::halted(m_job.row, reason));
}

void EngineJobDriver::startJob(const QString &logText)
{
    m_engine.JobWarnings.clear();
    m_engine.PrepareConversion();
    m_view.logLine(logText);
    m_timer.start();
    lElapsedSec = 1;
    m_jobRunning = true;
    m_engine.StartConversion(); // last: the engine may report at once
}

bool EngineJobDriver::outputKept() const
{
    return !bAborted && !m_job.failed && m_engine.OutputNameWasTaken;
}

// After a started job without output: the error link and the run error;
// without an error reported, "Cannot convert ..." on the label and in the
// log. A job whose output name was taken while it ran (and kept) is none of
// these: one log line says so. An aborted job leaves no output too; that is
// not a failure.
void EngineJobDriver::reportEmptyOutput()
{
    if (bAborted || !m_engine.OutputFile.isEmpty())
        return;
    if (outputKept()) {
        m_view.logLine(QStringLiteral(" - ") + RunTexts::outputExists() + QStringLiteral(" It appeared at ")
                       + m_job.outputPath + QStringLiteral(" during the conversion and was kept."));
        return;
    }
    setRunError();
    if (!m_job.reason.isEmpty())
        return; // the reported error stays the reason, on the label too
    m_job.reason = RunTexts::cannotConvert();
    m_view.currentLabel(m_job.reason);
    m_view.logLine(m_job.reason);
}

bool EngineJobDriver::jobFailed() const
{
    return m_job.failed || (m_engine.OutputFile.isEmpty() && !outputKept());
}

RunItemResult EngineJobDriver::finishedJobResult() const
{
    if (bAborted)
        return {RunOutcome::Aborted, m_engine.OutputFile, {}, {}};
    if (outputKept())
        return {RunOutcome::Skipped, m_job.outputPath, RunTexts::outputExists(), m_engine.JobWarnings};
    if (jobFailed())
        return {RunOutcome::Failed, m_engine.OutputFile, m_job.reason, m_engine.JobWarnings};
    return {RunOutcome::Done, m_engine.OutputFile, {}, m_engine.JobWarnings};
}

RunItemResult EngineJobDriver::haltedResult() const
{
    return {RunOutcome::Failed, m_job.outputPath, m_job.reason, {}};
}

void EngineJobDriver::stopClock()
{
    m_timer.stop();
    m_view.timeLeftText(RunTexts::timeLeft(0));
}

void EngineJobDriver::showRunBar(long value, int maximum, const QString &text)
{
    m_runBarText = text;
    m_view.runBar(int(value), maximum, text);
}

void EngineJobDriver::showRunShare(long value, long count, int maximum)
{
    showRunBar(value, maximum, RunTexts::percent(NearestInt32(double(value) / qMax(1L, count))));
}

void EngineJobDriver::showCaptions()
{
    const QString caption = RunTexts::caption(m_runBarText);
    m_view.windowCaption(caption);
    m_view.mainCaption(caption);
}

long EngineJobDriver::etaSeconds(long percent) const
{
    if (percent <= 0 || !m_jobClock.isValid())
        return 0;
    const double elapsedMs = double(m_jobClock.elapsed());
    return long(qRound64(elapsedMs * double(100 - qMin(percent, 100L)) / double(percent) / 1000.0));
}

void EngineJobDriver::OnProgress(long enginePercent, long position, long fps)
{
    if (!m_jobRunning || enginePercent == 0)
        return;
    const long percent = jobPercent(enginePercent, position);
    lPositionSec = position;
    m_view.fpsText(RunTexts::fps(fps));
    m_view.itemBar(int(percent), RunTexts::percent(percent));
    jobProgress(percent);
    showCaptions();
    announce(RunEvent::itemProgress(m_job.row, int(percent), fps, etaSeconds(percent)));
}

void EngineJobDriver::OnFinished()
{
    if (!m_jobRunning)
        return;
    m_jobRunning = false;
    jobFinished();
}

void EngineJobDriver::OnErrorReported(long code, const QString &text)
{
    if (!m_running || IgnoredError(code, text))
        return;
    m_timer.stop();
    m_runError = true;
    m_job.failed = true;
    m_job.errorState = RunTexts::conversionError(code);
    m_job.reason = text;
    m_view.itemState(m_job.row, m_job.errorState, false);
    m_view.currentLabel(ReasonLine(text) + RunTexts::errorCode(code));
    m_view.itemError(m_job.row, code, text);
    const QString first = ErrorFirstLine(text);
    m_view.logLine(first + RunTexts::errorCode(code));
    TextFiles::writeAtomic(AppPaths::inApplicationFolder(QStringLiteral("last_error.txt")), text.toUtf8());
    if (bErrorShown)
        return;
    bErrorShown = true;
    m_view.showMessage(RunTexts::errorBox(first, code));
}

long EngineJobDriver::timeLeft() const
{
    if (lPositionSec <= 0)
        return 0;
    return qMax(0, NearestInt32(double(lElapsedSec) / lPositionSec * (lDurationSec - lPositionSec)));
}

void EngineJobDriver::TimerTick()
{
    ++lElapsedSec;
    m_view.timeLeftText(RunTexts::timeLeft(timeLeft()));
}

bool EngineJobDriver::Abort()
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
        requestNext(); // go on with the step that was held
    return false;
}

void EngineJobDriver::AbortNow()
{
    if (!m_running || bAborted)
        return;
    bAborted = true;
    m_view.logLine(RunTexts::aborted());
    m_view.buttons(false, true, true);
    m_timer.stop();
    m_view.mainCaption(ApplicationTitle());
    if (m_jobRunning) {
        m_engine.AbortConversion(); // its Finished ends the job
    } else if (m_nextWanted) {
        requestNext(); // a job ended while held: the run ends now
    } else if (m_halted) {
        m_halted = false;
        haltAborted(); // no job will finish
    } else {
        abortIdle();
    }
}
