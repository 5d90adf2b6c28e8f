/*
 * Drives the main window's capture commands through its command handler, each under the default
 * product profile and under "full". Each row checks that the command opens exactly one recorder or
 * camera window when the matching global flag offers it, and none otherwise. An opened window must
 * be a non-modal child of the main window and must be destroyed once closed. Each row starts the
 * application with Startup::start and shuts it down again at the end, so the next row starts from
 * scratch.
 */
#include "base/ProductProfile.h"
#include "capture/ui/g_frmCamera.h"
#include "capture/ui/g_frmMicRecorder.h"
#include "core/ui/MainCommands.h"
#include "core/ui/Startup.h"
#include "core/ui/frmMain.h"
#include "options/ui/frmOptions.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QtTest>

// The main window's four capture commands open their windows, owned by the
// main window and without blocking it; the camera only where the product
// profile offers it.
class TestCaptureCommands : public QObject
{
    Q_OBJECT

private:
    // Collects the visible top-level widgets of type T; a window that exists but is hidden does
    // not count.
    template <typename T>
    static QList<T *> windows()
    {
        QList<T *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
                found << t;
        return found;
    }

private slots:
    // Runs after every row, so a profile set by one row never reaches the next, including the
    // empty-profile rows that rely on the variable being unset.
    void cleanup() { qunsetenv("QUORVANE_PROFILE"); }

    void commandsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("camera"); // false: the recorder
        // The empty profile leaves the variable unset (see the test body), so each of the four
        // commands runs under both profiles: eight rows in all.
        for (const char *profile : {"", "full"}) {
            QTest::addRow("%s Audio Recorder", profile) << profile << "Audio Recorder" << false;
            QTest::addRow("%s AddFromMic", profile) << profile << "AddFromMic" << false;
            QTest::addRow("%s Camera Capture", profile) << profile << "Camera Capture" << true;
            QTest::addRow("%s AddFromCamera", profile) << profile << "AddFromCamera" << true;
        }
    }

    void commandsOpenTheirWindows()
    {
        QFETCH(QString, profile);
        QFETCH(QString, key);
        QFETCH(bool, camera);
        if (!profile.isEmpty())
            qputenv("QUORVANE_PROFILE", profile.toUtf8());
        TestEnvironment env;
        // Set only while the main window lives in this row; it is unset again before the main
        // window closes.
        qputenv("QUORVANE_TEST_CAMERA", "1");
        // The row expects start to return -1 for an empty argument and then reaches the main
        // window through MainWindow().
        QCOMPARE(Startup::start(QString()), -1);
        frmMain *main = MainWindow();
        QVERIFY(main);
        main->Commands()->m_cMenu_Click(key);
        // Whether a command is offered comes from the global flags the profile left, so the same
        // row can expect one window under one profile and none under another; e.g. a camera row
        // with g_lCameraCapture not 1 expects zero camera and zero recorder windows.
        const bool offered = camera ? g_lCameraCapture == 1 : g_lAudioRecorder == 1;
        const int recorders = int(windows<g_frmMicRecorder>().size());
        const int cameras = int(windows<g_frmCamera>().size());
        QCOMPARE(recorders, !camera && offered ? 1 : 0);
        QCOMPARE(cameras, camera && offered ? 1 : 0);
        // Picks the single expected window, or null when none was expected, so the ownership
        // checks below are skipped for commands the profile does not offer.
        QWidget *opened = camera ? static_cast<QWidget *>(cameras ? windows<g_frmCamera>().first() : nullptr)
                                 : static_cast<QWidget *>(recorders ? windows<g_frmMicRecorder>().first() : nullptr);
        if (opened) {
            QCOMPARE(opened->parentWidget(), static_cast<QWidget *>(main));
            QVERIFY(!opened->isModal());
            QPointer<QWidget> alive(opened);
            // Closing must destroy the window, not just hide it; QTRY polls because the deletion
            // may happen later in the event loop.
            opened->close();
            QTRY_VERIFY(alive.isNull()); // unloaded when closed
        }
        qunsetenv("QUORVANE_TEST_CAMERA");
        // A ScriptedDialogs is in scope while the main window closes, so any dialog raised during
        // closing goes through it.
        ScriptedDialogs yes;
        main->close();
        // Flushes deferred deletions so the main window and its children are gone before the next
        // row starts the application again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UnloadOptionsWindow();
        // Reset so the next row's start does not begin with the exiting flag still set.
        g_bExiting = false;
    }
};

QTEST_MAIN(TestCaptureCommands)
#include "tst_capturecommands.moc"
