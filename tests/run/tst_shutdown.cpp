#include "run/mdlShutDown.h"
#include "support/RecordingPower.h"

#include <QtTest>

namespace {

// Stands in for the countdown window: records what it was asked and gives
// the answer the test chose.
class ScriptedCountdown : public TurnOffCountdown
{
public:
    bool answer = false;
    QList<int> seconds;

    bool run(int lNumOfSec, QWidget *) override
    {
        seconds << lNumOfSec;
        return answer;
    }
};

} // namespace

// The turn-off module asks the window side for the countdown and unloads the
// main window only when the countdown ran out or was cut short.
class TestShutdown : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        SetTurnOffCountdown(nullptr);
        SetMainWindowUnloader({});
    }

    void withoutCountdownNothingIsTurnedOff()
    {
        RecordingPower power;
        int unloads = 0;
        SetMainWindowUnloader([&] { ++unloads; });
        StartTurnOffCountdown(5);
        QCOMPARE(unloads, 0);
        QCOMPARE(power.powerOffs, 0);
    }

    void countdownDecidesTheUnload_data()
    {
        QTest::addColumn<bool>("turnedOff");
        QTest::addColumn<int>("unloads");
        QTest::newRow("ran out or shut down now") << true << 1;
        QTest::newRow("cancelled") << false << 0;
    }

    void countdownDecidesTheUnload()
    {
        QFETCH(bool, turnedOff);
        QFETCH(int, unloads);
        RecordingPower power;
        ScriptedCountdown countdown;
        countdown.answer = turnedOff;
        SetTurnOffCountdown(&countdown);
        int unloaded = 0;
        SetMainWindowUnloader([&] { ++unloaded; });
        StartTurnOffCountdown(30);
        QCOMPARE(countdown.seconds, QList<int>{30});
        QCOMPARE(unloaded, unloads);
        // The power-off itself is the countdown window's request.
        QCOMPARE(power.powerOffs, 0);
    }
};

QTEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"
