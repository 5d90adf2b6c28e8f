#include "capture/CameraDevices.h"
#include "capture/CameraSession.h"
#include "support/MediaFixtures.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

class TestCameraSession : public QObject
{
    Q_OBJECT

private:
    static CaptureDriver testPattern()
    {
        for (const CaptureDriver &d : CameraDevices::ListDrivers())
            if (d.testPattern)
                return d;
        return {};
    }

private slots:
    void init() { qputenv("QUORVANE_TEST_CAMERA", "1"); }
    void cleanup() { qunsetenv("QUORVANE_TEST_CAMERA"); }

    void testPatternOnlyWhenAskedFor()
    {
        QList<CaptureDriver> drivers = CameraDevices::ListDrivers();
        QVERIFY(!drivers.isEmpty());
        QCOMPARE(drivers.last().name, QStringLiteral("Test pattern"));
        QVERIFY(drivers.last().testPattern);
        for (const CaptureDriver &d : drivers.mid(0, drivers.size() - 1))
            QVERIFY(d.device.startsWith(QStringLiteral("/dev/video")));
        qunsetenv("QUORVANE_TEST_CAMERA");
        drivers = CameraDevices::ListDrivers();
        for (const CaptureDriver &d : drivers)
            QVERIFY(!d.testPattern);
        qputenv("QUORVANE_TEST_CAMERA", "");
        QVERIFY(!CameraDevices::TestPatternWanted());
    }

    void previewFramesArrive()
    {
        CameraSession session;
        QSignalSpy frames(&session, &CameraSession::frameReady);
        QString error;
        QVERIFY2(session.open(testPattern(), {320, 240, 25}, &error), qPrintable(error));
        QCOMPARE(session.mode(), (CaptureMode{320, 240, 25}));
        QTRY_VERIFY_WITH_TIMEOUT(session.latestFrame().serial >= 10, 3000);
        const PreviewFrame frame = session.latestFrame();
        QCOMPARE(frame.width, 320);
        QCOMPARE(frame.height, 240);
        QCOMPARE(frame.rgb32.size(), 320 * 240 * 4);
        QVERIFY(!frames.isEmpty());
        session.close();
        QVERIFY(!session.isOpen());
    }

    void capturesIntoAnAvi_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QString>("expectedVideo");
        QTest::newRow("mjpeg with sound") << "mjpeg" << true << "mjpeg";
        QTest::newRow("mpeg4 without sound") << "mpeg4" << false << "mpeg4";
    }

    void capturesIntoAnAvi()
    {
        QFETCH(QString, codec);
        QFETCH(bool, audio);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("capture.avi"));
        CameraSession session;
        QString error;
        QVERIFY2(session.open(testPattern(), {320, 240, 15}, &error), qPrintable(error));
        QTRY_VERIFY(session.latestFrame().serial > 0);
        CaptureEncoding encoding;
        encoding.videoCodec = codec;
        encoding.audio = audio;
        encoding.sampleRate = 22050;
        encoding.channels = 1;
        QSignalSpy stopped(&session, &CameraSession::captureStopped);
        QVERIFY2(session.startCapture(path, encoding, &error), qPrintable(error));
        QVERIFY(!QFile::exists(path)); // written under a temporary name until complete
        QTest::qWait(3000);
        QVERIFY2(session.stopCapture(&error), qPrintable(error));
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("capture.avi")});

        const MediaFixtures::FileFacts facts = MediaFixtures::decodeFacts(path);
        QVERIFY(facts.opened);
        QCOMPARE(facts.container, QStringLiteral("avi"));
        QTEST(facts.videoCodec, "expectedVideo");
        QCOMPARE(facts.width, 320);
        QCOMPARE(facts.height, 240);
        QCOMPARE(facts.videoStreams, 1);
        QCOMPARE(facts.audioStreams, audio ? 1 : 0);
        if (audio) {
            QCOMPARE(facts.audioCodec, QStringLiteral("pcm_s16le"));
            QCOMPARE(facts.sampleRate, 22050);
            QCOMPARE(facts.channels, 1);
        }
        QVERIFY2(std::abs(facts.duration - 3.0) < 0.5, qPrintable(QString::number(facts.duration)));
        QVERIFY2(facts.decodedVideoFrames >= 35, qPrintable(QString::number(facts.decodedVideoFrames)));
    }

    void failuresAreNamed()
    {
        CameraSession session;
        QString error;
        QVERIFY(!session.open({QStringLiteral("Gone camera"), QStringLiteral("/dev/video-none"), false}, {}, &error));
        QVERIFY2(error.contains(QStringLiteral("Gone camera")) && error.contains(QStringLiteral("/dev/video-none")),
                 qPrintable(error));
        QVERIFY(!session.startCapture(QStringLiteral("/tmp/never.avi"), {}, &error));
        QVERIFY(error.contains(QStringLiteral("No capture device")));

        QTemporaryDir dir;
        QVERIFY(session.open(testPattern(), {}, &error));
        const QString unwritable = dir.filePath(QStringLiteral("no/such/folder/capture.avi"));
        QVERIFY(!session.startCapture(unwritable, {}, &error));
        QVERIFY2(error.contains(dir.filePath(QStringLiteral("no/such/folder"))), qPrintable(error));
        QVERIFY(!session.isCapturing());
        // An older file survives a capture that never started.
        const QString old = dir.filePath(QStringLiteral("old.avi"));
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
        file.close();
        QVERIFY(session.startCapture(old, {}, &error));
        QVERIFY(!session.startCapture(old, {}, &error)); // one capture at a time
        QCOMPARE(QFileInfo(old).size(), qint64(3));
        QVERIFY(session.stopCapture());
        QVERIFY(QFileInfo(old).size() > 3);
    }
};

QTEST_GUILESS_MAIN(TestCameraSession)
#include "tst_camerasession.moc"
