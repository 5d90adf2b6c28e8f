#include "core/RunEndNotice.h"

RunTally TallyRun(const QList<ConversionRun::ItemResult> &results, bool aborted)
{
    RunTally tally;
    tally.aborted = aborted;
    for (const ConversionRun::ItemResult &result : results) {
        if (result.outcome == ConversionRun::Outcome::Done)
            ++tally.converted;
        else if (result.outcome == ConversionRun::Outcome::Failed)
            ++tally.failed;
    }
    return tally;
}

QString RunEndNoticeBody(const RunTally &tally)
{
    const QString items = tally.converted == 1 ? QStringLiteral("item") : QStringLiteral("items");
    return (tally.aborted ? QStringLiteral("Conversion aborted: ") : QStringLiteral("Conversion finished: "))
           + QStringLiteral("%1 %2 converted, %3 failed.").arg(tally.converted).arg(items).arg(tally.failed);
}
