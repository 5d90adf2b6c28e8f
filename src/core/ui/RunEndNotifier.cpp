#include "core/ui/RunEndNotifier.h"

#include "base/Notifications.h"
#include "base/ProductProfile.h"
#include "base/Shell.h"
#include "core/RunEndNotice.h"
#include "run/ui/g_frmVideoConverter.h"
#include "tools/ui/g_frmVideoCDBurner.h"
#include "tools/ui/g_frmVideoJoiner.h"
#include "tools/ui/g_frmVideoSplitter.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>

#include <functional>

namespace {

const QString kNotifierName = QStringLiteral("RunEndNotifier");

// Lives as a child of the watched window; the window's run connects to it.
class RunEndNotifier : public QObject
{
public:
    explicit RunEndNotifier(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(kNotifierName);
    }

    // A run of the window ended: the notice, unless the user watched it.
    // folder: what "Open destination folder" opens; empty: no action.
    void runEnded(const QString &body, const QString &folder)
    {
        if (UserWatchesRun(m_window))
            return;
        DesktopNotice notice;
        notice.title = ApplicationTitle();
        notice.body = body;
        if (!folder.isEmpty()) {
            notice.actionText = QStringLiteral("Open destination folder");
            notice.action = [folder] { shell().openPath(folder); };
        }
        notifications().notify(notice);
    }

private:
    QWidget *m_window;
};

// A new notifier for the window, or nullptr when it is watched already.
RunEndNotifier *Watch(QWidget *window)
{
    if (!window || window->findChild<QObject *>(kNotifierName, Qt::FindDirectChildrenOnly))
        return nullptr;
    return new RunEndNotifier(window);
}

} // namespace

bool UserWatchesRun(const QWidget *runWindow)
{
    const QWidget *active = QApplication::activeWindow();
    if (!runWindow || !active)
        return false;
    const QWidget *shown = runWindow->isVisible() || !runWindow->parentWidget() ? runWindow
                                                                                : runWindow->parentWidget()->window();
    for (const QWidget *w = active; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w == shown)
            return true;
    return false;
}

namespace {

// The notice of a window's run of engine jobs: the body from the counts,
// "Open destination folder" for the window's destination box.
template <typename Window>
void NotifyWhenDriverEnds(Window *window, const std::function<QString(const RunTally &)> &body)
{
    RunEndNotifier *notifier = Watch(window);
    if (!notifier)
        return;
    QObject::connect(&window->run(), &EngineJobDriver::runEvent, notifier, [window, notifier, body](const RunEvent &e) {
        if (e.kind == RunEvent::Kind::RunEnded)
            notifier->runEnded(body(e.tally), window->txtToPath->currentText());
    });
}

} // namespace

void NotifyWhenRunEnds(g_frmVideoConverter *converter)
{
    NotifyWhenDriverEnds(converter, RunEndNoticeBody);
}

void NotifyWhenRunEnds(g_frmVideoJoiner *joiner)
{
    NotifyWhenDriverEnds(joiner,
                         [joiner](const RunTally &tally) { return JoinEndNoticeBody(tally, joiner->run().finalFile()); });
}

void NotifyWhenRunEnds(g_frmVideoSplitter *splitter)
{
    NotifyWhenDriverEnds(splitter, SplitEndNoticeBody);
}

void NotifyWhenRunEnds(g_frmVideoCDBurner *burner)
{
    if (RunEndNotifier *notifier = Watch(burner))
        QObject::connect(&burner->run(), &BurnerRun::ended, notifier, [notifier](const BurnerRun::End &end) {
            const bool image = end.how == BurnerRun::End::How::Burnt && !end.imagePath.isEmpty();
            notifier->runEnded(BurnEndNoticeBody(end), image ? QFileInfo(end.imagePath).absolutePath() : QString());
        });
}
