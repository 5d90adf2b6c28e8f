#pragma once

#include "base/PowerManager.h"

#include <QStringList>

// A power service for tests: counts power-off requests and sleep inhibitors
// and never reaches the login manager. Installs itself while it lives.
class RecordingPower : public PowerManager
{
public:
    RecordingPower();
    ~RecordingPower() override;

    int powerOffs = 0;
    bool powerOffResult = true;
    int inhibitsTaken = 0;
    int inhibitsHeld = 0;        // taken and not yet released
    QStringList inhibitReasons;

    bool powerOff() override;
    std::unique_ptr<SleepInhibitor> inhibitSleep(const QString &why) override;
};
