#include "core/ui/RunEndNotifier.h"

#include "base/Notifications.h"
#include "base/ProductProfile.h"
#include "base/Shell.h"
#include "core/RunEndNotice.h"
#include "run/ui/g_frmVideoConverter.h"

#include <QApplication>
#include <QComboBox>

namespace {

class RunEndNotifier : public QObject
{
public:
    explicit RunEndNotifier(g_frmVideoConverter *converter)
        : QObject(converter)
        , m_converter(converter)
        , m_running(converter->isRunning())
    {
        setObjectName(QStringLiteral("RunEndNotifier"));
        connect(converter, &g_frmVideoConverter::convertEnabledChanged, this, &RunEndNotifier::startEnabled);
    }

private:
    // Start is disabled while a run goes and enabled again at its end.
    void startEnabled(bool enabled)
    {
        if (!enabled) {
            m_running = true;
            return;
        }
        if (!m_running)
            return;
        m_running = false;
        if (QApplication::activeWindow())
            return; // the user is looking at the program
        const QString folder = m_converter->txtToPath->currentText();
        DesktopNotice notice;
        notice.title = ApplicationTitle();
        notice.body = RunEndNoticeBody(RunTally::of(m_converter->run().results(), m_converter->run().bAborted));
        notice.actionText = QStringLiteral("Open destination folder");
        notice.action = [folder] { shell().openPath(folder); };
        notifications().notify(notice);
    }

    g_frmVideoConverter *m_converter;
    bool m_running = false;
};

} // namespace

void NotifyWhenRunEnds(g_frmVideoConverter *converter)
{
    if (!converter || converter->findChild<QObject *>(QStringLiteral("RunEndNotifier"), Qt::FindDirectChildrenOnly))
        return;
    new RunEndNotifier(converter);
}
