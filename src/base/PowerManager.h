#pragma once

#include <QString>

#include <functional>
#include <memory>

// Keeps the machine from sleeping while it lives; released when destroyed.
class SleepInhibitor
{
public:
    virtual ~SleepInhibitor() = default;
};

// Turning the machine off and keeping it awake, through the desktop's login
// manager. Failures never reach the user: they go to the power log.
class PowerManager
{
public:
    virtual ~PowerManager() = default;
    // Asks the login manager to power the machine off. False when the request
    // could not be sent or was refused (the reason goes to the power log).
    virtual bool powerOff() = 0;
    // Holds a sleep inhibitor until the returned object is destroyed; null
    // when none could be taken (the reason goes to the power log).
    virtual std::unique_ptr<SleepInhibitor> inhibitSleep(const QString &why) = 0;
};

// The service in use: the login manager unless a test installed another.
PowerManager &power();
void setPower(PowerManager *service); // nullptr restores the real one; not owned

// Where failures of the power service are reported (default: qWarning).
using PowerLog = std::function<void(const QString &)>;
void setPowerLog(PowerLog log); // empty restores the default
void powerLog(const QString &text);

// The real service: org.freedesktop.login1 on the system bus. Powering off
// is refused while QUORVANE_NO_POWEROFF is set in the environment (the test
// runner sets it), so a test that forgot its double cannot turn a machine off.
class Login1Power : public PowerManager
{
public:
    bool powerOff() override;
    std::unique_ptr<SleepInhibitor> inhibitSleep(const QString &why) override;
};
