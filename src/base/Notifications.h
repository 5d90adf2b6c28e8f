#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

// A desktop notification: a title, a body and at most one action the user
// may invoke from the notice.
struct DesktopNotice
{
    QString title;
    QString body;
    QString actionText;           // empty: no action
    std::function<void()> action; // runs when the user invokes the action
};

// Shows notices on the desktop. Without a notification service nothing is
// shown and nothing fails.
class Notifications
{
public:
    virtual ~Notifications() = default;
    virtual void notify(const DesktopNotice &notice) = 0;
};

// The service in use: the one a test installed, else the desktop's
// notification service on the session bus. While QUORVANE_NO_NOTIFY is set
// (the test runner sets it) nothing is shown, so a test without its double
// never reaches the desktop.
Notifications &notifications();
void setNotifications(Notifications *service); // nullptr restores the real one; not owned

// The freedesktop notification service (org.freedesktop.Notifications) on a
// bus: Notify with the action, and ActionInvoked runs the action of its
// notice. A missing service or bus shows nothing.
class FreedesktopNotifications : public QObject, public Notifications
{
    Q_OBJECT

public:
    explicit FreedesktopNotifications(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                                      QObject *parent = nullptr);

    void notify(const DesktopNotice &notice) override;

    // The action key sent with a notice's action.
    static QString actionKey() { return QStringLiteral("default"); }

private slots:
    void ActionInvoked(uint id, const QString &key);
    void NotificationClosed(uint id, uint reason);

private:
    bool listen();

    QDBusConnection m_bus;
    bool m_listening = false;
    QHash<uint, std::function<void()>> m_actions;
};
