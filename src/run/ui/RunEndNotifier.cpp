/*
 * Sends a desktop notice when a run ends unwatched. WatchRunEnds marks a window with a named child
 * object so that a second watch is refused. NoticeRunEnd drops empty notices and those the user is
 * watching. UserWatchesRun decides that by climbing from the active window through its owners.
 */
#include "run/ui/RunEndNotifier.h"

#include "base/Notifications.h"
#include "base/ProductProfile.h"
#include "base/Shell.h"

#include <QApplication>
#include <QWidget>

namespace {

const QString kWatchName = QStringLiteral("RunEndNotifier");

} // namespace

bool UserWatchesRun(const QWidget *runWindow)
{
    const QWidget *active = QApplication::activeWindow();
    if (!runWindow || !active)
        return false;
    // A hidden run window that has a parent is stood for by its parent's top-level window.
    const QWidget *shown = runWindow->isVisible() || !runWindow->parentWidget() ? runWindow
                                                                                : runWindow->parentWidget()->window();
    // Each step goes to the parent's top-level window, so a question box opened over the run
    // window counts as watching it.
    for (const QWidget *w = active; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w == shown)
            return true;
    return false;
}

QObject *WatchRunEnds(QWidget *window)
{
    // The named direct child is the mark. It is a child of the window, so it dies with the window,
    // and its connections go with it.
    if (!window || window->findChild<QObject *>(kWatchName, Qt::FindDirectChildrenOnly))
        return nullptr;
    auto *watch = new QObject(window);
    watch->setObjectName(kWatchName);
    return watch;
}

void NoticeRunEnd(QWidget *window, const RunEndNotice &notice)
{
    if (notice.body.isEmpty() || UserWatchesRun(window))
        return;
    DesktopNotice desktop;
    desktop.title = ApplicationTitle();
    desktop.body = notice.body;
    if (!notice.folder.isEmpty()) {
        desktop.actionText = QStringLiteral("Open destination folder");
        // The folder is captured by value, so the action can run after the notice has gone out of
        // scope.
        desktop.action = [folder = notice.folder] { shell().openPath(folder); };
    }
    notifications().notify(desktop);
}
