#pragma once

#include "run/ConversionRun.h"

#include <QList>
#include <QString>

// What the desktop notice says when a conversion run ends.
struct RunTally
{
    int converted = 0;
    int failed = 0;
    bool aborted = false;
};

RunTally TallyRun(const QList<ConversionRun::ItemResult> &results, bool aborted);

// "Conversion finished: 2 items converted, 1 failed." (one item: "1 item");
// an aborted run says "Conversion aborted: ...".
QString RunEndNoticeBody(const RunTally &tally);
