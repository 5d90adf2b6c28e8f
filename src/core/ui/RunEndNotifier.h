#pragma once

class QWidget;
class g_frmVideoCDBurner;
class g_frmVideoConverter;
class g_frmVideoJoiner;
class g_frmVideoSplitter;

// Watches a run window (converter, joiner, splitter, burner): when one of
// its runs ends while the user does not watch it (UserWatchesRun), a
// desktop notice says how the run went (RunEndNotice), with the action
// "Open destination folder" that opens the folder of the run's output in
// the desktop shell (the converter's, joiner's and splitter's destination,
// the disc image's folder; a disc burnt in a drive has none). A run already
// going when the watch begins counts. Watching a window twice watches it
// once.
void NotifyWhenRunEnds(g_frmVideoConverter *converter);
void NotifyWhenRunEnds(g_frmVideoJoiner *joiner);
void NotifyWhenRunEnds(g_frmVideoSplitter *splitter);
void NotifyWhenRunEnds(g_frmVideoCDBurner *burner);

// True when the user watches the run window: it, or a window opened over it
// (a question, the turn-off countdown), is the active window. A hidden run
// window (the converter started by the main window's "Convert") shows its
// progress in its owner, which then stands for it.
bool UserWatchesRun(const QWidget *runWindow);
