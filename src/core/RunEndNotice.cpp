/*
 * Converted counts done plus warned items, so done 1, warned 1, failed 0 reads "Conversion
 * finished: 2 items converted, 0 failed."
 */
#include "core/RunEndNotice.h"

QString RunEndNoticeBody(const RunTally &tally)
{
    const int converted = tally.done + tally.warned;
    const QString items = converted == 1 ? QStringLiteral("item") : QStringLiteral("items");
    return (tally.runAborted ? QStringLiteral("Conversion aborted: ") : QStringLiteral("Conversion finished: "))
           + QStringLiteral("%1 %2 converted, %3 failed.").arg(converted).arg(items).arg(tally.failed);
}
