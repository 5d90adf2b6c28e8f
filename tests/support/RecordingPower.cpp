/*
 * A test power service installed while it lives. Each inhibitor it hands out adds one to
 * inhibitsHeld until it is destroyed.
 */
#include "support/RecordingPower.h"

namespace {

// Keeps a reference to inhibitsHeld, so it must be destroyed before the RecordingPower that
// created it.
class CountedInhibitor : public SleepInhibitor
{
public:
    explicit CountedInhibitor(int &held)
        : m_held(held)
    {
        ++m_held;
    }
    ~CountedInhibitor() override { --m_held; }

private:
    int &m_held;
};

} // namespace

RecordingPower::RecordingPower()
{
    setPower(this);
}

RecordingPower::~RecordingPower()
{
    setPower(nullptr);
}

bool RecordingPower::powerOff()
{
    ++powerOffs;
    // A refusal also writes a line to the power log.
    if (!powerOffResult)
        powerLog(QStringLiteral("ShutdownSystem failed: refused by the test"));
    return powerOffResult;
}

std::unique_ptr<SleepInhibitor> RecordingPower::inhibitSleep(const QString &why)
{
    ++inhibitsTaken;
    inhibitReasons << why;
    return std::make_unique<CountedInhibitor>(inhibitsHeld);
}
