/*
 * Drives the camera capture window through its widgets and slots: the initial state, connecting
 * and disconnecting drivers, capturing from the "Test pattern" driver, the questions asked before
 * a capture, adding the captured file to a list, and the format, compression, audio and source
 * dialogs. init sets QUORVANE_TEST_CAMERA before each test so the test pattern driver is listed,
 * and cleanup removes it. Each test makes a TestEnvironment and a ScriptedDialogs first; answers
 * are queued on the dialogs before a click, and the messages shown are compared afterwards with
 * the exact text expected.
 */
#include "base/ProductProfile.h"
#include "base/UserSettings.h"
#include "capture/CameraSession.h"
#include "capture/ui/CameraDialogs.h"
#include "capture/ui/cVidCam.h"
#include "capture/ui/g_frmCamera.h"
#include "lists/ItemsGrid.h"
#include "support/MediaFixtures.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <cmath>

namespace {

// Appended to every start-capture question, and compared exactly.
const QString kClickToStop = QStringLiteral("\n\n* Mouse click on the 'camera preview' will stop the capture mode *");

int TestPatternIndex(const g_frmCamera &w)
{
    // Gives -1 when the test pattern is not listed; tests select it so they do not depend on real
    // hardware.
    return w.cboDrivers->findText(QStringLiteral("Test pattern"));
}

} // namespace

class TestCamera : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetProductProfile(); }
    // driverListIsReadAgain shows the test pattern driver is listed only while this variable is
    // set.
    void init() { qputenv("QUORVANE_TEST_CAMERA", "1"); }
    void cleanup() { qunsetenv("QUORVANE_TEST_CAMERA"); }

    void opensConnectedWithItsSetting()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        // With no parent and no grid, the window connects the first driver as it is built.
        g_frmCamera w(nullptr, nullptr);
        QCOMPARE(w.windowTitle(), QStringLiteral("Camera Capture"));
        QVERIFY(TestPatternIndex(w) >= 0);
        QCOMPARE(w.cboDrivers->currentIndex(), 0);
        QVERIFY(w.bConnected);
        QVERIFY(!w.bLoading);
        QVERIFY(w.chkIncludeAudio->isChecked());
        QVERIFY(w.txtFile->text().endsWith(QStringLiteral("/capture.avi")));
        QCOMPARE(w.lblConnect->toolTip(), QStringLiteral("Connect"));
        QCOMPARE(w.lblDisconnect->toolTip(), QStringLiteral("Disconnect"));
        // Only when the test pattern is the sole driver is the connected one known to be it, so
        // only then are frames waited for, until the latest frame's serial reaches 3 within 3
        // seconds.
        if (w.cboDrivers->count() == 1) // only the test pattern on this machine
            QTRY_VERIFY_WITH_TIMEOUT(w.cVidCam1->Session()->latestFrame().serial >= 3, 3000);
    }

    void noDriverAtAll()
    {
        // Without the variable only real devices are listed, so the test can run only where there
        // are none.
        qunsetenv("QUORVANE_TEST_CAMERA");
        if (!CameraDevices::ListDrivers().isEmpty())
            QSKIP("this machine has a capture device");
        TestEnvironment env;
        ScriptedDialogs dialogs;
        g_frmCamera w(nullptr, nullptr);
        QCOMPARE(w.cboDrivers->count(), 0);
        QVERIFY(!w.bConnected);
        QVERIFY(dialogs.asked.isEmpty());
        // The other buttons still reach the control, which reports errors.
        w.txtFile->setText(env.path(QStringLiteral("none.avi")));
        // Capture is clicked with no driver connected; the last message must be the control's
        // error, shown without an icon, and no file may be made.
        dialogs.answers << MsgAnswer::OK << MsgAnswer::OK;
        QTest::mouseClick(w.cmdCapture, Qt::LeftButton);
        QCOMPARE(dialogs.messages().last(), QStringLiteral("Error: No capture device is connected.(1)"));
        QVERIFY(dialogs.asked.last().icon == MsgIcon::None);
        QVERIFY(!QFile::exists(env.path(QStringLiteral("none.avi"))));
    }

    // Connect, preview, capture three seconds and add the file to the list.
    void capturesTheTestPattern_data()
    {
        QTest::addColumn<bool>("audio");
        QTest::newRow("with sound") << true;
        QTest::newRow("without sound") << false;
    }

    void capturesTheTestPattern()
    {
        QFETCH(bool, audio);
        TestEnvironment env;
        ScriptedDialogs dialogs;
        ScriptedEngine engine;
        engine.InfoDuration = QStringLiteral("00:00:03");
        ItemsGrid grid;
        grid.sListFile = env.path(QStringLiteral("list.flst"));
        QWidget main;
        // Heap-allocated and deleted on close; alive becomes null once the window has deleted
        // itself, which shows that Add closed it.
        auto *w = new g_frmCamera(&main, &grid, &engine);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<g_frmCamera> alive(w);
        w->show();
        // Disconnect, choose the test pattern and connect again, so the capture uses it whichever
        // driver is first.
        w->DisConectCam();
        w->cboDrivers->setCurrentIndex(TestPatternIndex(*w));
        w->ConectCam();
        QTRY_VERIFY_WITH_TIMEOUT(w->cVidCam1->Session()->latestFrame().serial >= 3, 3000);
        const QString path = env.path(QStringLiteral("clip.avi"));
        w->txtFile->setText(path);
        w->chkIncludeAudio->setChecked(audio);
        QTest::mouseClick(w->cmdCapture, Qt::LeftButton);
        // No answer is queued, yet the test expects the capture to start after a single OK/Cancel
        // question, because the file does not exist yet.
        QCOMPARE(dialogs.messages(),
                 QStringList{QStringLiteral("Click OK to start capture of sequence video to:\n") + path + kClickToStop});
        QVERIFY(dialogs.asked.at(0).buttons == MsgButtons::OKCancel);
        QVERIFY(w->cVidCam1->IsCapturing());
        // A real 3-second wait, so the probed length should be within half a second of 3.
        QTest::qWait(3000);
        QTest::mouseClick(w->cVidCam1, Qt::LeftButton); // a click on the preview ends the capture
        QVERIFY(!w->cVidCam1->IsCapturing());
        QVERIFY(w->cVidCam1->IsConnected());

        const MediaFixtures::FileFacts facts = MediaFixtures::probeFile(path);
        QCOMPARE(facts.container, QStringLiteral("avi"));
        QCOMPARE(facts.videoStreams, 1);
        QCOMPARE(facts.audioStreams, audio ? 1 : 0);
        QVERIFY2(std::abs(facts.duration - 3.0) < 0.5, qPrintable(QString::number(facts.duration)));

        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        // Adding shows no further message; the grid gains one row and the window closes.
        QCOMPARE(dialogs.messages().size(), 1);
        QCOMPARE(grid.Rows(), 1);
        QTRY_VERIFY(alive.isNull());
    }

    void captureQuestions_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("overwrite"); // answer to the overwrite question
        // -1 means that question is not expected and no answer is queued for it.
        QTest::addColumn<int>("start");     // answer to the start question
        QTest::addColumn<bool>("captures");
        QTest::newRow("new file, OK") << false << -1 << int(MsgAnswer::OK) << true;
        QTest::newRow("new file, Cancel") << false << -1 << int(MsgAnswer::Cancel) << false;
        // Answering No to overwrite ends the click before the start question.
        QTest::newRow("existing, No") << true << int(MsgAnswer::No) << -1 << false;
        QTest::newRow("existing, Yes, OK") << true << int(MsgAnswer::Yes) << int(MsgAnswer::OK) << true;
    }

    void captureQuestions()
    {
        QFETCH(bool, exists);
        QFETCH(int, overwrite);
        QFETCH(int, start);
        QFETCH(bool, captures);
        TestEnvironment env;
        ScriptedDialogs dialogs;
        g_frmCamera w(nullptr, nullptr);
        w.DisConectCam();
        w.cboDrivers->setCurrentIndex(TestPatternIndex(w));
        w.ConectCam();
        const QString path = env.path(QStringLiteral("q.avi"));
        if (exists)
            QVERIFY(TestFiles::writeBytes(path, QByteArray(10, 'x')));
        w.txtFile->setText(path);
        w.chkIncludeAudio->setChecked(false);
        if (overwrite >= 0)
            dialogs.answers << MsgAnswer(overwrite);
        if (start >= 0)
            dialogs.answers << MsgAnswer(start);
        QTest::mouseClick(w.cmdCapture, Qt::LeftButton);
        QStringList expected;
        if (exists)
            expected << QStringLiteral("The file:") + path + QStringLiteral(" already exists.\n\nOverwrite it?");
        if (start >= 0)
            expected << QStringLiteral("Click OK to start capture of sequence video to:\n") + path + kClickToStop;
        QCOMPARE(dialogs.messages(), expected);
        QCOMPARE(w.cVidCam1->IsCapturing(), captures);
        // Called in every row, capturing or not; a refused capture leaves the 10-byte file as it
        // was.
        w.cVidCam1->StopCapture();
        QCOMPARE(QFileInfo(path).size() > 10, captures);
    }

    void captureFileHandedOnlyWhenChanged()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        g_frmCamera w(nullptr, nullptr);
        // Counts each time the window hands a capture file to the control.
        QSignalSpy handed(w.cVidCam1, &cVidCam::CaptureFileSet);
        const QString path = env.path(QStringLiteral("same.avi"));
        w.txtFile->setText(path);
        for (int i = 0; i < 2; ++i) {
            dialogs.answers << MsgAnswer::Yes << MsgAnswer::Cancel;
            QTest::mouseClick(w.cmdCapture, Qt::LeftButton);
        }
        // Two clicks with the same path hand it over only once.
        QCOMPARE(handed.count(), 1);
        w.txtFile->setText(env.path(QStringLiteral("other.avi")));
        dialogs.answers << MsgAnswer::Cancel;
        QTest::mouseClick(w.cmdCapture, Qt::LeftButton);
        QCOMPARE(handed.count(), 2);
        // A changed path is handed over again and is what the control now holds.
        QCOMPARE(w.cVidCam1->CaptureFile(), env.path(QStringLiteral("other.avi")));
    }

    // While connected, choosing another driver connects nothing until
    // Disconnect is used.
    void driverSwitchWaitsForDisconnect()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        g_frmCamera w(nullptr, nullptr);
        w.DisConectCam();
        w.cboDrivers->setCurrentIndex(TestPatternIndex(w));
        w.ConectCam();
        QVERIFY(w.cVidCam1->ConnectedDriver().testPattern);
        w.cboDrivers->addItem(QStringLiteral("Second"));
        w.cboDrivers->setCurrentIndex(w.cboDrivers->count() - 1);
        // Called directly as the selection handler; while connected, it neither switches drivers
        // nor asks anything.
        w.cboDrivers_Click();
        QVERIFY(w.cVidCam1->ConnectedDriver().testPattern); // unchanged
        QVERIFY(dialogs.asked.isEmpty());
        // Emitting linkActivated acts as a click on the label's link.
        emit w.lblDisconnect->linkActivated(QStringLiteral("#"));
        QVERIFY(!w.bConnected);
        QVERIFY(!w.cVidCam1->IsConnected());
        w.cboDrivers->setCurrentIndex(TestPatternIndex(w));
        // Once disconnected, choosing a driver connects it at once.
        w.cboDrivers_Click();
        QVERIFY(w.bConnected);
        QVERIFY(w.cVidCam1->IsConnected());
        emit w.lblConnect->linkActivated(QStringLiteral("#")); // already connected: nothing
        QVERIFY(w.cVidCam1->IsConnected());
    }

    // The driver list is read again when the window is shown and after a
    // failure, so a device that came or went since is seen; the driver
    // chosen stays chosen while it is there.
    void driverListIsReadAgain()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        g_frmCamera w(nullptr, nullptr);
        w.DisConectCam();
        w.cboDrivers->setCurrentIndex(TestPatternIndex(w));
        w.show();
        QCOMPARE(w.cboDrivers->currentText(), QStringLiteral("Test pattern"));
        // The test pattern's device is removed, and showing the window again reads the list anew
        // without it.
        qunsetenv("QUORVANE_TEST_CAMERA"); // the test pattern's device goes away
        w.hide();
        w.show();
        QCOMPARE(TestPatternIndex(w), -1);
        qputenv("QUORVANE_TEST_CAMERA", "1"); // and comes back
        // The failure shows one message and makes the list be read again, bringing the test
        // pattern back.
        w.cVidCam1->ConnectDriver(99);        // a failure
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY(TestPatternIndex(w) >= 0);
        w.cboDrivers->setCurrentIndex(TestPatternIndex(w));
        w.ConectCam();
        QVERIFY(w.cVidCam1->ConnectedDriver().testPattern);
    }

    void captureFileKeptBetweenOpenings()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        const QString typed = env.path(QStringLiteral("kept here.avi"));
        {
            g_frmCamera w(nullptr, nullptr);
            w.txtFile->setText(typed);
            // Closing the window stores the typed path in the user settings, and a new window
            // starts with it.
            w.close();
        }
        QCOMPARE(UserSettings::CaptureFile(), typed);
        g_frmCamera again(nullptr, nullptr);
        QCOMPARE(again.txtFile->text(), typed);
    }

    void addRules_data()
    {
        QTest::addColumn<int>("bytes"); // -1: no file
        QTest::addColumn<QString>("message");
        // %1 is replaced by the path; a 64-byte file is refused as empty while 65 bytes is added.
        QTest::newRow("64 bytes") << 64 << "The file:%1 is empty.";
        QTest::newRow("65 bytes") << 65 << "";
        QTest::newRow("missing") << -1 << "The source file:%1 was not found.";
    }

    void addRules()
    {
        QFETCH(int, bytes);
        QFETCH(QString, message);
        TestEnvironment env;
        ScriptedDialogs dialogs;
        ScriptedEngine engine;
        engine.InfoDuration = QStringLiteral("00:00:01");
        ItemsGrid grid;
        grid.sListFile = env.path(QStringLiteral("list.flst"));
        QWidget main;
        auto *w = new g_frmCamera(&main, &grid, &engine);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<g_frmCamera> alive(w);
        const QString path = env.path(QStringLiteral("cap.avi"));
        if (bytes >= 0)
            QVERIFY(TestFiles::writeBytes(path, QByteArray(bytes, 'x')));
        w->txtFile->setText(path);
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        QCOMPARE(dialogs.messages(), message.isEmpty() ? QStringList() : QStringList{message.arg(path)});
        QCOMPARE(grid.Rows(), message.isEmpty() ? 1 : 0);
        if (message.isEmpty())
            QTRY_VERIFY(alive.isNull());
        // Deletes the window left open by the refused rows; when it has already deleted itself,
        // alive is null and the delete does nothing.
        delete alive.data();
    }

    void selectFile_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("result");
        // answer is only used when the file exists; a name without an extension gets ".avi", and
        // an empty save path means the dialog was cancelled.
        QTest::newRow("new") << "a.avi" << false << 0 << "a.avi";
        QTest::newRow("no extension") << "b" << false << 0 << "b.avi";
        QTest::newRow("existing, no") << "c.avi" << true << int(MsgAnswer::No) << "";
        QTest::newRow("existing, yes") << "c.avi" << true << int(MsgAnswer::Yes) << "c.avi";
        QTest::newRow("cancelled") << "" << false << 0 << "";
    }

    void selectFile()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, exists);
        QFETCH(int, answer);
        QFETCH(QString, result);
        TestEnvironment env;
        ScriptedDialogs dialogs;
        g_frmCamera w(nullptr, nullptr);
        const QString before = w.txtFile->text();
        const QString path = chosen.isEmpty() ? QString() : env.path(chosen);
        if (exists) {
            QVERIFY(TestFiles::writeBytes(path, QByteArray(10, 'x')));
            dialogs.answers << MsgAnswer(answer);
        }
        // The queued save answer is the path the save dialog returns, empty for cancel.
        dialogs.saveAnswers << path;
        w.lblSelectFile_Click();
        QCOMPARE(dialogs.asked.at(0).text, QStringLiteral("Save as AVI file"));
        QCOMPARE(dialogs.asked.at(0).filter, QStringLiteral("Audio Video Interleave (*.avi)"));
        if (exists)
            QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("The file ") + path
                                                     + QStringLiteral(" is already exists, overwrite it?")});
        // A refused or cancelled choice leaves the text as it was.
        QCOMPARE(w.txtFile->text(), result.isEmpty() ? before : env.path(result));
    }

    // The dialogs' choices apply to the next capture.
    void dialogChoicesApplyToTheNextCapture()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        g_frmCamera w(nullptr, nullptr);
        w.DisConectCam();
        w.cboDrivers->setCurrentIndex(TestPatternIndex(w));
        w.ConectCam();
        // The click runs the modal dialog's own event loop, so this zero-delay timer fires inside
        // it and works on the dialog that is then active; a failed QVERIFY here only leaves the
        // lambda.
        QTimer::singleShot(0, [] {
            auto *d = qobject_cast<CaptureFormatDialog *>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->cboMode->setCurrentText(QStringLiteral("640 x 480, 15 frames per second"));
            d->accept();
        });
        QTest::mouseClick(w.cmdFormat, Qt::LeftButton);
        // The chosen mode reaches the capture session as soon as the dialog is accepted.
        QCOMPARE(w.cVidCam1->Session()->mode(), (CaptureMode{640, 480, 15}));
        QTimer::singleShot(0, [] {
            auto *d = qobject_cast<CaptureCompressionDialog *>(QApplication::activeModalWidget());
            QVERIFY(d);
            // The test expects codec index 1 to give mpeg4 video in the captured file.
            d->cboCodec->setCurrentIndex(1);
            d->accept();
        });
        QTest::mouseClick(w.cmdCompression, Qt::LeftButton);
        QTimer::singleShot(0, [] {
            auto *d = qobject_cast<CaptureAudioFormatDialog *>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->cboRate->setCurrentText(QStringLiteral("22050"));
            d->cboChannels->setCurrentText(QStringLiteral("Mono"));
            d->accept();
        });
        QTest::mouseClick(w.cmdAudioFormat, Qt::LeftButton);
        QTimer::singleShot(0, [] {
            auto *d = qobject_cast<CaptureSourceDialog *>(QApplication::activeModalWidget());
            QVERIFY(d);
            // The source dialog must show at least one label; it is accepted without changes.
            QVERIFY(d->findChild<QLabel *>());
            d->accept();
        });
        QTest::mouseClick(w.cmdSource, Qt::LeftButton);

        const QString path = env.path(QStringLiteral("chosen.avi"));
        w.txtFile->setText(path);
        // The file does not exist and no answer is queued, and the test expects the capture to
        // start.
        QTest::mouseClick(w.cmdCapture, Qt::LeftButton);
        QTest::qWait(1500);
        w.cVidCam1->StopCapture();
        const MediaFixtures::FileFacts facts = MediaFixtures::probeFile(path);
        // The probed file must reflect the codec, size, rate and channels chosen in the dialogs.
        QCOMPARE(facts.videoCodec, QStringLiteral("mpeg4"));
        QCOMPARE(facts.width, 640);
        QCOMPARE(facts.height, 480);
        QCOMPARE(facts.sampleRate, 22050);
        QCOMPARE(facts.channels, 1);
    }

    void helpAndExit()
    {
        TestEnvironment env;
        RecordingShell shell;
        ScriptedDialogs dialogs;
        auto *w = new g_frmCamera(nullptr, nullptr);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<g_frmCamera> alive(w);
        // The help button in the title bar passes the window title to the shell.
        QTest::mouseClick(w->title.cmdHelp, Qt::LeftButton);
        QCOMPARE(shell.help, QStringList{QStringLiteral("Camera Capture")});
        QTest::mouseClick(w->cmdExit, Qt::LeftButton);
        // Exit closes the window, and it deletes itself.
        QTRY_VERIFY(alive.isNull());
    }
};

QTEST_MAIN(TestCamera)
#include "tst_camera.moc"
