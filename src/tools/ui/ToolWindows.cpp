/*
 * Opens the joiner, splitter and burner windows for the main window. It also ties each run window
 * to the desktop notice shown when its run ends. Each Watch function turns its window's end event
 * into a RunEndNotice made of a text and a folder. Watch applies one only when the window really
 * is of that class.
 */
#include "tools/ui/ToolWindows.h"

#include "run/ui/RunEndNotifier.h"
#include "run/ui/g_frmVideoConverter.h"
#include "tools/RunEndNotice.h"
#include "tools/ui/g_frmVideoCDBurner.h"
#include "tools/ui/g_frmVideoJoiner.h"
#include "tools/ui/g_frmVideoSplitter.h"

#include <QComboBox>

namespace {

void WatchJoiner(g_frmVideoJoiner &joiner)
{
    // The notice names the joined file the run reports and the destination folder as the box shows
    // it when the run ends.
    NotifyWhenRunEnds(&joiner, &joiner.run(), &EngineJobDriver::runEvent, AtRunEnded([&joiner](const RunTally &tally) {
        return RunEndNotice{JoinEndNoticeBody(tally, joiner.run().finalFile()), joiner.txtToPath->currentText()};
    }));
}

void WatchSplitter(g_frmVideoSplitter &splitter)
{
    NotifyWhenRunEnds(&splitter, &splitter.run(), &EngineJobDriver::runEvent, AtRunEnded([&splitter](const RunTally &tally) {
        return RunEndNotice{SplitEndNoticeBody(tally), splitter.txtToPath->currentText()};
    }));
}

void WatchBurner(g_frmVideoCDBurner &burner)
{
    // The burner's notice folder comes from the end data itself, not from a destination box.
    NotifyWhenRunEnds(&burner, &burner.run(), &BurnerRun::ended, [](const BurnerRun::End &end) {
        return RunEndNotice{BurnEndNoticeBody(end), BurnEndNoticeFolder(end)};
    });
}

template <typename Window>
void Watch(RunWindow &window, void (*watch)(Window &))
{
    if (auto *tool = qobject_cast<Window *>(&window))
        watch(*tool);
}

} // namespace

void NotifyWhenToolRunEnds(ToolKind kind, RunWindow &window)
{
    switch (kind) {
    case ToolKind::Joiner:
        return Watch(window, WatchJoiner);
    case ToolKind::Splitter:
        return Watch(window, WatchSplitter);
    case ToolKind::Burner:
        return Watch(window, WatchBurner);
    }
}

void NotifyWhenConverterRunEnds(g_frmVideoConverter &converter)
{
    NotifyWhenRunEnds(&converter, &converter.run(), &EngineJobDriver::runEvent,
                      AtRunEnded([&converter](const RunTally &tally) {
        return RunEndNotice{RunEndNoticeBody(tally), converter.txtToPath->currentText()};
    }));
}

void OpenToolWindow(ToolKind kind, const ToolOpening &opening)
{
    if (!opening.grid)
        return;
    ItemsGrid &grid = *opening.grid;
    // Given to the Show functions so each opened window is watched under the same kind.
    const auto watch = [kind](RunWindow &window) { NotifyWhenToolRunEnds(kind, window); };
    switch (kind) {
    case ToolKind::Joiner:
        if (opening.toolStart())
            ShowJoinerModal(grid, opening.listName, opening.mainWindow, watch);
        return;
    case ToolKind::Splitter:
        if (opening.toolStart())
            ShowSplitterModal(grid, opening.mainWindow, watch);
        return;
    case ToolKind::Burner:
        // The burner skips toolStart. ShowBurner makes its own empty-list check and returns null
        // when it refuses.
        if (g_frmVideoCDBurner *burner = ShowBurner(grid, opening.mainWindow, opening.addFiles))
            watch(*burner);
        return;
    }
}
