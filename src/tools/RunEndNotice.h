#pragma once

#include "run/RunTally.h"
#include "tools/BurnerRun.h"

#include <QString>

// What the desktop notice says when a run of a run window ends (the
// notices are sent by the run windows' watches, tools/ui/ToolWindows).

// The converter: "Conversion finished: 2 items converted, 1 failed." (one
// item: "1 item"); an aborted run says "Conversion aborted: ...". Converted
// counts the items done, with or without warnings; skipped and not reached
// items count as neither.
QString RunEndNoticeBody(const RunTally &tally);
// The joiner: "Join finished: <file name>." when the joined file was made,
// "Join aborted.", "Join ended: the joined file existed and was kept." when
// the final file was kept, else "Join failed: no joined file was made.".
QString JoinEndNoticeBody(const RunTally &tally, const QString &finalFile);
// The splitter: "Split finished: 3 parts written, 0 failed." (one part:
// "1 part"); an aborted run says "Split aborted: ...".
QString SplitEndNoticeBody(const RunTally &tally);
// The burner: "Audio CD burnt: 12 tracks.", "Disc image written: 12 tracks
// in <name>.cue.", "Burn failed: <reason>", "Burn aborted." or "Nothing was
// burnt: no track could be made.".
QString BurnEndNoticeBody(const BurnerRun::End &end);
// The folder the burner's notice opens: the disc image's folder when an
// image was written; empty for a disc burnt in a drive and for a burn that
// did not end well.
QString BurnEndNoticeFolder(const BurnerRun::End &end);
