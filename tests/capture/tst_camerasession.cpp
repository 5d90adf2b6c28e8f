/*
 * Tests camera capture. CameraDevices lists /dev/video devices, plus a test-pattern driver that
 * appears only when QUORVANE_TEST_CAMERA is set to a non-empty value; init sets it for each test.
 * CameraSession opens a driver in a mode, delivers preview frames, and records to an AVI through
 * startCapture and stopCapture; the file is written under another name until the capture is
 * complete. The failure tests install a FullDiskLayer or FailingFileLayer for a limited scope, so
 * that file creation, writes, fsync or close fail. They then check that the destination keeps its
 * old bytes, that no temporary file remains, and that the message names the file and the reason.
 */
#include "capture/CameraDevices.h"
#include "capture/CameraSession.h"
#include "capture/CaptureWriter.h"
#include "capture/FullDiskLayer.h"
#include "support/FailingFileLayer.h"
#include "support/MediaFixtures.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// A picture of noise (large when compressed, so a small disk fills soon).
ffmpeg::FramePtr NoisePicture(int width, int height)
{
    // Random bytes compress poorly, so each frame stays large and the limited room runs out after
    // a few frames.
    ffmpeg::FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    // Returns null if the frame buffers cannot be allocated; the callers check for this.
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    for (int plane = 0; plane < 3; ++plane) {
        // YUV420P holds a full-height luma plane and two chroma planes of half height. Each row is
        // filled in 4-byte words across its whole linesize.
        const int rows = plane == 0 ? height : height / 2;
        for (int y = 0; y < rows; ++y)
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(frame->data[plane]
                                                                              + y * frame->linesize[plane]),
                                                  frame->linesize[plane] / 4);
    }
    return frame;
}

} // namespace

class TestCameraSession : public QObject
{
    Q_OBJECT

private:
    // Returns the first driver marked as a test pattern, or a default CaptureDriver when there is
    // none.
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
        // Every driver before the last one must be a /dev/video device.
        for (const CaptureDriver &d : drivers.mid(0, drivers.size() - 1))
            QVERIFY(d.device.startsWith(QStringLiteral("/dev/video")));
        qunsetenv("QUORVANE_TEST_CAMERA");
        drivers = CameraDevices::ListDrivers();
        for (const CaptureDriver &d : drivers)
            QVERIFY(!d.testPattern);
        // A variable that is set but empty does not ask for the test pattern.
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
        // serial counts the frames delivered; waiting for ten of them shows that frames keep
        // arriving.
        QTRY_VERIFY_WITH_TIMEOUT(session.latestFrame().serial >= 10, 3000);
        const PreviewFrame frame = session.latestFrame();
        QCOMPARE(frame.width, 320);
        QCOMPARE(frame.height, 240);
        // Preview pixels are 4 bytes each: 320 × 240 × 4 = 307200 bytes.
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
        // Waits for a first frame before starting the capture.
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
        // Once the capture has stopped, only the final name remains in the folder; the temporary
        // name is gone.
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
        // About 3 s were recorded, so the duration must be within half a second of 3.0.
        QVERIFY2(std::abs(facts.duration - 3.0) < 0.5, qPrintable(QString::number(facts.duration)));
        // At 15 frames a second, 3 s is about 45 frames; requiring at least 35 leaves room for
        // timing slack.
        QVERIFY2(facts.decodedVideoFrames >= 35, qPrintable(QString::number(facts.decodedVideoFrames)));
    }

    void failuresAreNamed()
    {
        CameraSession session;
        QString error;
        // The driver is given as its name, device path and test-pattern flag; the error has to
        // name both the name and the path.
        QVERIFY(!session.open({QStringLiteral("Gone camera"), QStringLiteral("/dev/video-none"), false}, {}, &error));
        QVERIFY2(error.contains(QStringLiteral("Gone camera")) && error.contains(QStringLiteral("/dev/video-none")),
                 qPrintable(error));
        // Capturing is refused while no device is open.
        QVERIFY(!session.startCapture(QStringLiteral("/tmp/never.avi"), {}, &error));
        QVERIFY(error.contains(QStringLiteral("No capture device")));

        QTemporaryDir dir;
        QVERIFY(session.open(testPattern(), {}, &error));
        const QString unwritable = dir.filePath(QStringLiteral("no/such/folder/capture.avi"));
        QVERIFY(!session.startCapture(unwritable, {}, &error));
        // When the folder is missing, the error names that folder.
        QVERIFY2(error.contains(dir.filePath(QStringLiteral("no/such/folder"))), qPrintable(error));
        QVERIFY(!session.isCapturing());
        // An older file survives a capture that never started.
        const QString old = dir.filePath(QStringLiteral("old.avi"));
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
        file.close();
        QVERIFY(session.startCapture(old, {}, &error));
        // A second start is refused while a capture is running.
        QVERIFY(!session.startCapture(old, {}, &error)); // one capture at a time
        // While recording, the older file keeps its 3 bytes; it is replaced only when the capture
        // stops.
        QCOMPARE(QFileInfo(old).size(), qint64(3));
        QVERIFY(session.stopCapture());
        QVERIFY(QFileInfo(old).size() > 3);
    }

    // The writer's failures: a start that fails and a file that cannot be
    // written whole leave no file under the destination's name (an older
    // file there stays byte for byte) and no temporary file, and say why.
    // A capture that broke off for another reason (the device) is whole
    // and kept beside the destination, unless it holds no picture.
    void writerFailuresLeaveTheDestinationAlone_data()
    {
        QTest::addColumn<QString>("fault"); // create, disk full, fsync, close; "" = none
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("brokenOff");
        QTest::addColumn<QString>("reason"); // empty: none given
        QTest::addColumn<bool>("kept");
        // The "close fails" row uses ENOSPC as well, so it expects the same reason text as a full
        // disk.
        const QString full = SaveResult::reasonOf(ENOSPC);
        QTest::newRow("cannot create") << "create" << false << 0 << false << full << false;
        QTest::newRow("disk fills midway") << "disk full" << true << 60 << false << full << false;
        QTest::newRow("disk fills, device failed too") << "disk full" << true << 60 << true << full << false;
        QTest::newRow("fsync fails") << "fsync" << true << 60 << false << SaveResult::reasonOf(EIO) << false;
        QTest::newRow("close fails") << "close" << true << 60 << false << full << false;
        QTest::newRow("device failed") << "" << true << 60 << true << "" << true;
        QTest::newRow("device failed before a picture") << "" << true << 0 << true << "" << false;
    }

    void writerFailuresLeaveTheDestinationAlone()
    {
        QFETCH(QString, fault);
        QFETCH(bool, opens);
        QFETCH(int, frames);
        QFETCH(bool, brokenOff);
        QFETCH(QString, reason);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("capture.avi"));
        // The older file is compared byte for byte after every row.
        const QByteArray old(963540, 'o');
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        std::unique_ptr<FileLayer> layer;
        // The layer takes effect when it is created and stays in effect until the unique_ptr is
        // destroyed at the end of the row. No layer is made when fault is empty.
        if (fault == QLatin1String("create"))
            layer = std::make_unique<FailingFileLayer>(FailingFileLayer::Step::Create, ENOSPC);
        else if (fault == QLatin1String("disk full"))
            layer = std::make_unique<FullDiskLayer>(200 * 1024);
        else if (fault == QLatin1String("fsync"))
            layer = std::make_unique<FailingFileLayer>(FailingFileLayer::Step::Sync, EIO);
        else if (fault == QLatin1String("close"))
            layer = std::make_unique<FailingFileLayer>(FailingFileLayer::Step::Close, ENOSPC);

        CaptureWriter writer;
        CaptureEncoding encoding;
        encoding.quality = 2;
        QString error;
        QCOMPARE(writer.open(path, encoding, &error), opens);
        if (opens) {
            const ffmpeg::FramePtr picture = NoisePicture(encoding.width, encoding.height);
            QVERIFY(picture);
            bool written = true;
            // Writing stops at the first frame that fails.
            for (qint64 pts = 0; pts < frames && written; ++pts)
                written = writer.writeVideo(picture.get(), pts, &error);
            // Only the full disk fails during writes; the other faults strike at open or in
            // finish.
            QCOMPARE(written, fault != QLatin1String("disk full"));
            if (!written) {
                QVERIFY2(error.contains(path) && error.contains(reason), qPrintable(error));
                // writeFailure keeps the same message that the failing write returned.
                QCOMPARE(writer.writeFailure(), error);
            }
            // finish reports true (the capture was kept) only in the device-failure row with
            // frames: the capture broke off, no file fault occurred, and there are pictures.
            QCOMPARE(writer.finish(&error, brokenOff), kept);
        }
        QCOMPARE(TestFiles::readAll(path), old); // the destination is untouched in every case
        if (kept) {
            // A kept capture is saved beside the destination with " (unfinished)" added to its
            // name, and all 60 frames decode.
            const QString unfinished = dir.filePath(QStringLiteral("capture (unfinished).avi"));
            QCOMPARE(writer.savedPath(), unfinished);
            QCOMPARE(TestFiles::filesIn(dir.path()),
                     (QStringList{QStringLiteral("capture (unfinished).avi"), QStringLiteral("capture.avi")}));
            const MediaFixtures::FileFacts facts = MediaFixtures::decodeFacts(unfinished);
            QVERIFY(facts.opened);
            QCOMPARE(facts.decodedVideoFrames, 60);
            return;
        }
        if (!reason.isEmpty())
            QVERIFY2(error.contains(path) && error.contains(QStringLiteral(": ") + reason), qPrintable(error));
        QVERIFY(!error.contains(QStringLiteral("Unknown error")));
        // Once the writer has opened, the message also says that nothing was saved and that the
        // destination was left as it was.
        if (opens)
            QVERIFY2(error.contains(QStringLiteral("Nothing was saved; %1 was left as it was.").arg(path)),
                     qPrintable(error));
        QVERIFY(writer.savedPath().isEmpty());
        QCOMPARE(TestFiles::filesIn(dir.path()), QStringList{QStringLiteral("capture.avi")});
    }

    // The disk fills during a capture from a device: the capture ends with a
    // message naming the file and the reason, nothing is saved, the older
    // file stays, and the next capture (with room again) works.
    void diskFillsDuringACapture()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("capture.avi"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old capture");
        }
        CameraSession session;
        QString error;
        QVERIFY2(session.open(testPattern(), {320, 240, 25}, &error), qPrintable(error));
        QSignalSpy errors(&session, &CameraSession::captureError);
        QSignalSpy stopped(&session, &CameraSession::captureStopped);
        {
            // The 100 KiB limit lasts only while this block runs. Leaving the block uninstalls it,
            // which gives the next capture room again.
            FullDiskLayer disk(100 * 1024);
            CaptureEncoding encoding;
            encoding.videoCodec = QStringLiteral("mpeg4");
            encoding.quality = 2;
            encoding.audio = true; // the tone fills it too
            QVERIFY2(session.startCapture(path, encoding, &error), qPrintable(error));
            // The write failure reaches the test as a single captureError signal.
            QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 20000);
            QVERIFY(disk.failures > 0);
        }
        QVERIFY(!session.isCapturing());
        QVERIFY(session.isOpen()); // the device itself is fine
        const QString message = errors.at(0).at(1).toString();
        QVERIFY2(message.startsWith(
                     QStringLiteral("Could not write the capture %1: %2.").arg(path, SaveResult::reasonOf(ENOSPC))),
                 qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("Nothing was saved; %1 was left as it was.").arg(path)),
                 qPrintable(message));
        QCOMPARE(stopped.count(), 1);
        // captureStopped carries an empty saved path, meaning nothing was kept.
        QCOMPARE(stopped.at(0).at(0).toString(), QString());
        QCOMPARE(TestFiles::readAll(path), QByteArray("old capture"));
        QCOMPARE(TestFiles::filesIn(dir.path()), QStringList{QStringLiteral("capture.avi")});

        QVERIFY2(session.startCapture(path, {}, &error), qPrintable(error));
        QTest::qWait(1000);
        QVERIFY2(session.stopCapture(&error), qPrintable(error));
        // With room again, a capture using the default encoding is saved under the destination's
        // own name.
        QCOMPARE(session.savedPath(), path);
        QVERIFY(MediaFixtures::decodeFacts(path).opened);
        QCOMPARE(TestFiles::filesIn(dir.path()), QStringList{QStringLiteral("capture.avi")});
    }
};

QTEST_GUILESS_MAIN(TestCameraSession)
#include "tst_camerasession.moc"
