#include "tools/SplitRun.h"

#include "base/ProductProfile.h"
#include "base/AppPaths.h"
#include "engine/MediaEngine.h"
#include "run/EndEvents.h"

#include <QFile>

SplitPlan PlanSplit(long durationSec, bool byParts, long number)
{
    SplitPlan plan;
    if (number <= 0)
        return plan;
    if (byParts) {
        plan.partLength = ToolRun::Nearest(double(durationSec) / double(number));
        if (plan.partLength < 1)
            return plan;
        plan.partsCount = number;
        plan.barMaximum = number * 100;
    } else {
        plan.partLength = number;
        if (durationSec <= number)
            return plan;
        plan.partsCount = ToolRun::Nearest(double(durationSec) / double(number));
        plan.barMaximum = ToolRun::Nearest(double(durationSec) / double(number) * 100);
    }
    for (long start = 0; start < durationSec; start += plan.partLength)
        plan.starts << start;
    plan.ok = true;
    return plan;
}

QString SplitRun::TooSmallText()
{
    return QStringLiteral("Source file length is to small.") + QString(7, QLatin1Char(' '));
}

SplitRun::SplitRun(MediaEngine &engine, ToolRunView &view, QObject *parent)
    : ToolRun(engine, view, parent)
{
}

bool SplitRun::Start(const Settings &settings)
{
    if (m_running)
        return false;
    bErrorShown = false;
    m_settings = settings;
    m_settings.destinationFolder = AppPaths::withTrailingSeparator(settings.destinationFolder);
    m_done.clear();
    beginRun();
    if (!openSource(settings.source.sourcePath))
        return false; // halted until Abort
    const SplitPlan plan = PlanSplit(lDurationSec, settings.byParts, settings.number);
    if (!plan.ok) {
        m_view.showMessage(TooSmallText());
        halt(); // as a source that cannot be opened: Abort ends the run
        return false;
    }
    partNumber = 1;
    partStart = 0;
    partLength = plan.partLength;
    partsCount = plan.partsCount;
    m_view.totalLabel(QStringLiteral("Total (%1)").arg(partsCount));
    m_engine.InputFile = settings.source.sourcePath;
    if (m_settings.applyScenario)
        m_settings.applyScenario(m_engine);
    m_view.itemBar(0, QStringLiteral("0 %"));
    showRunBar(0, int(plan.barMaximum), QStringLiteral("0 %"));
    m_barMaximum = int(plan.barMaximum);
    produceNextPart();
    return true;
}

void SplitRun::produceNextPart()
{
    m_view.totalLabel(QStringLiteral("Total (%1/%2)").arg(partNumber).arg(partsCount));
    m_output = m_settings.destinationFolder + QString::number(partNumber) + QLatin1Char('.')
               + FormatExtensionToken(m_settings.destinationFormat);
    if (!askOverwriteIfExists(m_output)) {
        jobEnded(false);
        return;
    }
    m_engine.RangeStart = partStart;
    m_engine.RangeDuration = partLength;
    m_engine.OutputFile = m_output;
    m_view.itemBar(0, QStringLiteral("0 %"));
    const QString name = FileNameOfPath(m_settings.source.sourcePath);
    m_view.logLine(QStringLiteral(" - Opening ") + name);
    m_view.currentLabel(QStringLiteral("Splitting - ") + ShownToolSourceName(name));
    const RunItem &item = m_settings.source;
    const NamingItem naming{1, item.displayName, m_settings.destinationFormat};
    m_engine.TagsEnabled = true;
    m_engine.TagTitle = ExpandTagText(item.tagTitle, naming);
    m_engine.TagAuthor = ExpandTagText(item.tagAuthor, naming);
    m_engine.TagComment = ExpandTagText(item.tagComment, naming);
    m_engine.FillMissingStreams = false;
    startJob(QStringLiteral(" - Start convert..."));
}

void SplitRun::jobEnded(bool started)
{
    stopClock();
    ++partNumber;
    partStart += partLength;
    if (started) {
        // A part without output is a failure, never a success.
        reportEmptyOutput();
        if (!bAborted && !m_engine.OutputFile.isEmpty())
            m_done << m_engine.OutputFile;
        if (!bAborted && !g_bRunError)
            m_view.logLine(QStringLiteral(" - Success."));
    }
    if (partStart < lDurationSec && !bAborted) {
        produceNextPart();
        return;
    }
    m_view.buttons(true, false, true);
    endRun();
    m_view.runEnded(bAborted);
}

void SplitRun::progress(long percent)
{
    m_view.itemBar(int(percent), QStringLiteral("%1 %").arg(percent));
    const long value = partNumber * 100 + percent - 100;
    showRunBar(value, m_barMaximum, QStringLiteral("%1 %").arg(Nearest(double(value) / qMax(1L, partsCount))));
}

// The time left of the part being produced, from the position within it.
long SplitRun::timeLeft() const
{
    const long done = lPositionSec - partStart;
    if (done <= 0)
        return 0;
    const long end = qMin(partStart + partLength, lDurationSec);
    return qMax(0, Nearest(double(lElapsedSec) / done * (end - lPositionSec)));
}
