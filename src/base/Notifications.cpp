/*
 * Shows desktop notices through the freedesktop notification service over D-Bus. notify() sends
 * Notify asynchronously; when the reply arrives, the returned notice id is mapped to the notice's
 * action in m_actions. The ActionInvoked signal runs and removes that action, and
 * NotificationClosed removes it unrun. notifications() returns an installed service, else a
 * do-nothing one while QUORVANE_NO_NOTIFY is set, else a static instance on the session bus.
 */
#include "base/Notifications.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

Notifications *g_installed = nullptr;

// Shows nothing: the service in use while QUORVANE_NO_NOTIFY is set.
class NoNotifications : public Notifications
{
public:
    void notify(const DesktopNotice &) override {}
};

} // namespace

Notifications &notifications()
{
    if (g_installed)
        return *g_installed;
    // Checked on every call, so the real service is never built while the variable is set.
    if (qEnvironmentVariableIsSet("QUORVANE_NO_NOTIFY")) {
        static NoNotifications none;
        return none;
    }
    static FreedesktopNotifications real;
    return real;
}

void setNotifications(Notifications *service)
{
    g_installed = service;
}

FreedesktopNotifications::FreedesktopNotifications(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
}

bool FreedesktopNotifications::listen()
{
    // The signals are connected once; if either connection fails, m_listening stays false and the
    // next notice with an action tries again.
    if (!m_listening)
        m_listening = m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                    SLOT(ActionInvoked(uint, QString)))
                      && m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                                       SLOT(NotificationClosed(uint, uint)));
    return m_listening;
}

void FreedesktopNotifications::notify(const DesktopNotice &notice)
{
    if (!m_bus.isConnected())
        return;
    // An action is offered only with its text, a callable and working signal connections;
    // otherwise the notice is sent without one.
    const bool withAction = !notice.actionText.isEmpty() && notice.action && listen();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QStringList actions = withAction ? QStringList{actionKey(), notice.actionText} : QStringList();
    // Notify's arguments in the order the freedesktop specification gives: application name,
    // replaces-id 0 (a new notice), icon, summary, body, actions as key and label pairs, hints,
    // and timeout -1 (the server's default).
    call << QCoreApplication::applicationName() << uint(0) << QStringLiteral("quorvane") << notice.title << notice.body
         << actions << QVariantMap() << int(-1);
    // Asynchronous: a missing service answers with an error, which is
    // dropped, and the window never waits for the desktop.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // Captured by value, so the callable outlives the notice passed in.
    const std::function<void()> action = withAction ? notice.action : std::function<void()>();
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, action](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<uint> reply = *w;
        if (!reply.isError() && action)
            m_actions.insert(reply.value(), action);
        w->deleteLater();
    });
}

void FreedesktopNotifications::ActionInvoked(uint id, const QString &key)
{
    if (key != actionKey())
        return;
    // take() removes the entry, so an action runs at most once.
    const auto action = m_actions.take(id);
    if (action)
        action();
}

void FreedesktopNotifications::NotificationClosed(uint id, uint /*reason*/)
{
    // Every close removes the entry, so finished notices do not pile up in m_actions.
    m_actions.remove(id);
}
