/*
 * Checks DoEndEvents and the turn-off countdown window frmTurnOff, with the real countdown
 * installed. DoEndEvents takes three ticks (sound, open folder, turn off), a destination, options
 * and a run-error flag; the tests read what the recording shell and power doubles saw. The
 * countdown runs inside the call that shows it, so ClickWhenShown schedules a timer beforehand
 * that polls until the window is visible and then presses a button. The main-window unloader is a
 * counter set in init, so each test can check how many unloads were asked for.
 */
#include "options/OptionsRecord.h"
#include "run/EndEvents.h"
#include "run/mdlShutDown.h"
#include "run/ui/frmTurnOff.h"
#include "support/RecordingPower.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Returns the first visible frmTurnOff among the top-level widgets, or null; hidden instances do
// not count.
frmTurnOff *OpenCountdown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<frmTurnOff *>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// Clicks a button of the countdown as soon as it shows; records what the
// label read at that moment.
void ClickWhenShown(const QString &button, QString *labelSeen = nullptr)
{
    // Retries every 10 ms until a countdown is visible, then acts on it.
    QTimer::singleShot(10, [button, labelSeen] {
        frmTurnOff *f = OpenCountdown();
        if (!f) {
            ClickWhenShown(button, labelSeen);
            return;
        }
        // The label is read before the click, while it still shows the starting seconds.
        if (labelSeen)
            *labelSeen = f->lblSecToShutDown->text();
        // The button is found by its object name, such as cmdCancel or cmdTurnOffNow.
        QTest::mouseClick(f->findChild<QPushButton *>(button), Qt::LeftButton);
    });
}

} // namespace

class TestEndEvents : public QObject
{
    Q_OBJECT

    int unloads = 0;

private slots:
    // The real countdown window is installed once for every test in this class.
    void initTestCase() { InstallTurnOffCountdown(); }

    void init()
    {
        // Global options are reset, so one test's settings do not carry into the next.
        g_Options = OptionsRecord();
        unloads = 0;
        // Counts unload requests; only a power-off request is expected to trigger one.
        SetMainWindowUnloader([this] { ++unloads; });
    }
    void cleanup() { SetMainWindowUnloader(nullptr); }

    void fourSteps_data()
    {
        QTest::addColumn<bool>("sound");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("turnOff");
        QTest::addColumn<bool>("runError");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<QString>("noticeCommand");
        // countdown means a countdown window is expected to appear. That happens only with turnOff
        // ticked and no run error.
        QTest::addColumn<bool>("countdown");
        QTest::newRow("nothing ticked") << false << false << false << false << false << "x" << false;
        QTest::newRow("all, no error") << true << true << true << false << true << "notify-send done" << true;
        // With a run error, the turn-off tick brings no countdown.
        QTest::newRow("all, run error") << true << true << true << true << true << "notify-send done" << false;
        // A command of blanks trims to empty, so nothing is started.
        QTest::newRow("notice with empty command") << false << false << false << false << true << "  " << false;
        QTest::newRow("notice option off") << false << false << false << false << false << "notify-send" << false;
    }
    void fourSteps()
    {
        QFETCH(bool, sound);
        QFETCH(bool, folder);
        QFETCH(bool, turnOff);
        QFETCH(bool, runError);
        QFETCH(bool, notice);
        QFETCH(QString, noticeCommand);
        QFETCH(bool, countdown);
        TestEnvironment env;
        RecordingShell sh;
        RecordingPower pow;
        OptionsRecord options;
        options.sSoundFile = QStringLiteral("/sounds/end.wav");
        options.bNoticeApp = notice;
        options.sNoticeApp = noticeCommand;
        QString seen;
        // A click is scheduled only when a countdown is expected; otherwise its timer would keep
        // polling into later tests.
        if (countdown)
            ClickWhenShown(QStringLiteral("cmdCancel"), &seen);

        // Any countdown runs inside this call, and the scheduled Cancel ends it.
        DoEndEvents({sound, folder, turnOff}, QStringLiteral("/out/"), options, runError);

        QCOMPARE(sh.played, sound ? QStringList{QStringLiteral("/sounds/end.wav")} : QStringList());
        QCOMPARE(sh.opened, folder ? QStringList{QStringLiteral("/out/")} : QStringList());
        // The same rule the data rows follow: notice on and a command that is not all blanks.
        const bool started = notice && !noticeCommand.trimmed().isEmpty();
        QCOMPARE(sh.started, started ? QStringList{noticeCommand} : QStringList());
        // The label read 30 when shown, so DoEndEvents asks for a 30-second countdown.
        QCOMPARE(seen, countdown ? QStringLiteral("30") : QString());
        QCOMPARE(pow.powerOffs, 0);
        QCOMPARE(unloads, 0);
    }

    void soundFallsBackToTheChime()
    {
        TestEnvironment env;
        RecordingShell sh;
        DoEndEvents({true, false, false}, QString(), OptionsRecord(), false);
        // With no sound file in the options, the chime under the environment's home is played.
        QCOMPARE(sh.played, QStringList{env.home() + QStringLiteral("/sound/notify.wav")});
    }

    void checksStartFromOptions()
    {
        OptionsRecord options;
        options.bPlaySound = true;
        options.bTurnOffComputer = true;
        const EndEventChecks c = EndEventChecksFromOptions(options);
        // Only play-sound and turn-off were set in the options, so open-destination stays false.
        QVERIFY(c.playSound && !c.openDestination && c.turnOff);
    }

    void countdownReachesZero()
    {
        RecordingPower pow;
        ScriptedDialogs dlg;
        frmTurnOff f;
        QVERIFY(f.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(f.windowTitle(), QStringLiteral("Turn Off Computer"));
        // StartShutDown(3) shows 3 but stores 2, the value the next tick will show.
        f.StartShutDown(3);
        QCOMPARE(f.lblSecToShutDown->text(), QStringLiteral("3"));
        QCOMPARE(f.lNumOfSecToShutDown, 2);
        QStringList shown;
        // Three ticks show 2, 1 and 0. The tick that reaches 0 asks for the power-off once and
        // stops the timer.
        for (int i = 0; i < 3; ++i) {
            f.Timer1_Timer();
            shown << f.lblSecToShutDown->text();
        }
        QCOMPARE(shown, QStringList({QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0")}));
        QCOMPARE(pow.powerOffs, 1);
        QVERIFY(f.shutDownCalled());
        QVERIFY(!f.Timer1->isActive());
        QVERIFY(dlg.asked.isEmpty());
    }

    void countdownRunsByItself()
    {
        RecordingPower pow;
        // With one second and no click, the countdown runs out by itself: one power-off, one
        // unload, and the window is closed.
        StartTurnOffCountdown(1);
        QCOMPARE(pow.powerOffs, 1);
        QCOMPARE(unloads, 1);
        QVERIFY(!OpenCountdown());
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("expected");
        QTest::newRow("shutdown now") << "cmdTurnOffNow" << true << 1;
        // A refused power-off still counts as one request and one unload, and the refusal is
        // logged once.
        QTest::newRow("shutdown now, refused") << "cmdTurnOffNow" << false << 1;
        QTest::newRow("cancel") << "cmdCancel" << true << 0;
    }
    void buttons()
    {
        QFETCH(QString, button);
        QFETCH(bool, accepted);
        QFETCH(int, expected);
        RecordingPower pow;
        ScriptedDialogs dlg;
        pow.powerOffResult = accepted;
        QStringList logged;
        // Collects power log lines; it is cleared after the call so later tests are unaffected.
        setPowerLog([&logged](const QString &t) { logged << t; });
        ClickWhenShown(button);
        StartTurnOffCountdown(30);
        setPowerLog(nullptr);
        QCOMPARE(pow.powerOffs, expected);
        QCOMPARE(unloads, expected); // the main window's exit question follows even a refusal
        QCOMPARE(logged.size(), accepted ? 0 : 1);
        QVERIFY(dlg.asked.isEmpty());
        QVERIFY(!OpenCountdown());
    }
};

// These tests show widgets, so a full application object is needed.
QTEST_MAIN(TestEndEvents)
#include "tst_endevents.moc"
