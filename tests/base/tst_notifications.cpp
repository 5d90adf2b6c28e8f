/*
 * Runs a private dbus-daemon and connects to it twice by name: one connection hosts a fake
 * notification server, and the other carries the FreedesktopNotifications client under test. The
 * tests check the arguments of each Notify call and that an ActionInvoked signal runs the notice's
 * callback only for the id the server returned and the client's action key, and only once. A
 * second test checks that a bus with no server, or no bus at all, runs no callback and reports
 * nothing.
 */
#include "base/Notifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>
#include <QtTest>

namespace {

// A notification service as desktops run it, on a private bus: records each
// Notify and answers with increasing ids.
class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call
    {
        QString app, summary, body;
        QStringList actions;
    };
    QList<Call> calls;

public slots:
    uint Notify(const QString &app, uint /*replaces*/, const QString & /*icon*/, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap & /*hints*/, int /*timeout*/)
    {
        calls.append({app, summary, body, actions});
        // Ids start at 41: the first call makes calls.size() 1, plus 40. That is why the signals
        // below use 41 as the real notice's id.
        return uint(calls.size()) + 40;
    }
};

} // namespace

class TestNotifications : public QObject
{
    Q_OBJECT

    QProcess m_daemon;
    QString m_address;

    // Each role gets its own named connection, and each name is disconnected at the end of the
    // test that opened it.
    QDBusConnection bus(const QString &name) { return QDBusConnection::connectToBus(m_address, name); }

    void emitSignal(QDBusConnection &service, const QString &name, const QVariantList &arguments)
    {
        // The signal is sent from the same path and interface the fake server is registered under.
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"), name);
        signal.setArguments(arguments);
        QVERIFY(service.send(signal));
    }

private slots:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        // The whole test case is skipped when no dbus-daemon executable is found.
        if (daemon.isEmpty())
            QSKIP("needs dbus-daemon (package dbus) to run a private session bus");
        // --print-address=1 writes the bus address to the daemon's standard output, and the first
        // line read here is that address.
        m_daemon.start(daemon,
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(m_daemon.waitForStarted());
        QTRY_VERIFY(m_daemon.canReadLine());
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
    }

    void cleanupTestCase()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    // The notice reaches the service with its action; invoking the action
    // runs it once, and another notice's id or key runs nothing.
    void noticeWithAction()
    {
        QDBusConnection service = bus(QStringLiteral("service"));
        FakeNotificationService fake;
        // ExportAllSlots makes the fake's Notify slot callable over the bus.
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.Notifications")));

        // The client uses its own connection, so Notify really travels through the daemon.
        FreedesktopNotifications notifications(bus(QStringLiteral("client")));
        int opened = 0;
        notifications.notify({QStringLiteral("Quorvane 1.0"),
                              QStringLiteral("Conversion finished: 2 items converted, 1 failed."),
                              QStringLiteral("Open destination folder"), [&opened] { ++opened; }});
        QTRY_COMPARE(fake.calls.size(), 1);
        QCOMPARE(fake.calls[0].summary, QStringLiteral("Quorvane 1.0"));
        QCOMPARE(fake.calls[0].body, QStringLiteral("Conversion finished: 2 items converted, 1 failed."));
        // The actions list holds the client's key followed by the label, as key/label pairs.
        QCOMPARE(fake.calls[0].actions,
                 (QStringList{FreedesktopNotifications::actionKey(), QStringLiteral("Open destination folder")}));
        // The wait lets the client learn id 41 from the reply before any action signal arrives.
        QTest::qWait(100); // the reply with the id reaches the client

        // A wrong id with the right key, and the right id with a wrong key, must both be ignored.
        emitSignal(service, QStringLiteral("ActionInvoked"), {uint(99), FreedesktopNotifications::actionKey()});
        emitSignal(service, QStringLiteral("ActionInvoked"), {uint(41), QStringLiteral("other")});
        QTest::qWait(100);
        QCOMPARE(opened, 0);
        emitSignal(service, QStringLiteral("ActionInvoked"), {uint(41), FreedesktopNotifications::actionKey()});
        QTRY_COMPARE(opened, 1);
        // Invoking the same action again must not run the callback a second time.
        emitSignal(service, QStringLiteral("ActionInvoked"), {uint(41), FreedesktopNotifications::actionKey()});
        QTest::qWait(100);
        QCOMPARE(opened, 1);

        // A notice without action offers none.
        notifications.notify({QStringLiteral("t"), QStringLiteral("b"), QString(), {}});
        QTRY_COMPARE(fake.calls.size(), 2);
        QVERIFY(fake.calls[1].actions.isEmpty());
        // The server is unregistered and both connections closed so the next test finds no server
        // on the bus.
        service.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        service.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }

    // Without the service, or without a bus, nothing is shown and nothing
    // fails.
    void noServiceShowsNothing()
    {
        // This connection reaches the bus but no server is registered, so notify must run nothing
        // within the 200 ms wait.
        FreedesktopNotifications onBus(bus(QStringLiteral("lonely")));
        bool ran = false;
        onBus.notify({QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("a"), [&ran] { ran = true; }});
        QTest::qWait(200);
        QVERIFY(!ran);
        QDBusConnection::disconnectFromBus(QStringLiteral("lonely"));

        // A connection looked up by a name that was never connected; notify must return without
        // running the callback.
        FreedesktopNotifications noBus(QDBusConnection(QStringLiteral("not connected")));
        noBus.notify({QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("a"), [&ran] { ran = true; }});
        QVERIFY(!ran);
    }
};

// No GUI application object is needed; the test uses only D-Bus and processes.
QTEST_GUILESS_MAIN(TestNotifications)
#include "tst_notifications.moc"
