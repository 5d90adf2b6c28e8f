/*
 * Routes power-off and sleep-inhibit requests to the login manager on the system bus. Each call
 * builds a fresh proxy, sets a five-second timeout and reports any failure through powerLog, so
 * callers only see a false or null result. power() hands out the double installed by setPower, or
 * else one function-local Login1Power. A successful inhibit returns an object holding the
 * descriptor the bus handed over.
 */
#include "base/PowerManager.h"

#include "base/ProductProfile.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QtGlobal>

namespace {

PowerManager *g_power = nullptr;
PowerLog g_powerLog;

const char *const kService = "org.freedesktop.login1";
const char *const kPath = "/org/freedesktop/login1";
const char *const kInterface = "org.freedesktop.login1.Manager";
constexpr int kCallTimeoutMs = 5000;

// Holds the descriptor the login manager handed out; closing it releases the lock.
class Login1Inhibitor : public SleepInhibitor
{
public:
    explicit Login1Inhibitor(const QDBusUnixFileDescriptor &fd)
        : m_fd(fd)
    {
    }

private:
    QDBusUnixFileDescriptor m_fd;
};

// An invalid proxy means the service could not be reached; the reason is logged here, so callers
// only return their failure value.
bool ManagerReachable(QDBusInterface &manager)
{
    if (manager.isValid())
        return true;
    powerLog(QStringLiteral("Login manager not reachable: ") + manager.lastError().message());
    return false;
}

} // namespace

PowerManager &power()
{
    // Built on first use and kept for the process, so setPower(nullptr) falls back to this same
    // instance.
    static Login1Power real;
    return g_power ? *g_power : real;
}

void setPower(PowerManager *service)
{
    g_power = service;
}

void setPowerLog(PowerLog log)
{
    g_powerLog = std::move(log);
}

void powerLog(const QString &text)
{
    if (g_powerLog)
        g_powerLog(text);
    else
        qWarning("%s", qPrintable(text));
}

bool Login1Power::powerOff()
{
    // Checked before any bus traffic, so with the variable set no request reaches the login
    // manager.
    if (qEnvironmentVariableIsSet("QUORVANE_NO_POWEROFF")) {
        powerLog(QStringLiteral("Power off refused: QUORVANE_NO_POWEROFF is set."));
        return false;
    }
    QDBusInterface manager(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                           QDBusConnection::systemBus());
    if (!ManagerReachable(manager))
        return false;
    manager.setTimeout(kCallTimeoutMs);
    // interactive = true lets the desktop ask for authorisation when policy wants it.
    const QDBusMessage reply = manager.call(QStringLiteral("PowerOff"), true);
    // Only an error reply counts as failure; any other reply is taken as accepted.
    if (reply.type() == QDBusMessage::ErrorMessage) {
        powerLog(QStringLiteral("ShutdownSystem failed: ") + reply.errorMessage());
        return false;
    }
    return true;
}

std::unique_ptr<SleepInhibitor> Login1Power::inhibitSleep(const QString &why)
{
    QDBusInterface manager(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                           QDBusConnection::systemBus());
    if (!ManagerReachable(manager))
        return nullptr;
    manager.setTimeout(kCallTimeoutMs);
    // Arguments are what, who, why and mode: block sleep, under the application title, until the
    // returned descriptor is closed.
    const QDBusReply<QDBusUnixFileDescriptor> reply = manager.call(QStringLiteral("Inhibit"), QStringLiteral("sleep"),
                                                                   ApplicationTitle(), why, QStringLiteral("block"));
    // The reply and the descriptor inside it must both be valid; otherwise the bus error text is
    // logged and null returned.
    if (!reply.isValid() || !reply.value().isValid()) {
        powerLog(QStringLiteral("Sleep inhibitor not taken: ") + reply.error().message());
        return nullptr;
    }
    return std::make_unique<Login1Inhibitor>(reply.value());
}
