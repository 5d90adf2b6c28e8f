#pragma once

#include "run/RunTally.h"

#include <QString>

// What the desktop notice says when a conversion run ends: "Conversion
// finished: 2 items converted, 1 failed." (one item: "1 item"); an aborted
// run says "Conversion aborted: ...". Converted counts the items done, with
// or without warnings; skipped and not reached items count as neither.
QString RunEndNoticeBody(const RunTally &tally);
