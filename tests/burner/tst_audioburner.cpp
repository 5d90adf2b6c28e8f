/*
 * Tests the audio CD path. CdAudio parses WAV files into tracks and computes sector counts, cue
 * times and cue sheets. cAudioBurner queues tracks and burns them either to the disc-image drive,
 * addressed by the index DriveCount() returns, or through LibburnDrives to a real writer. The
 * image drive writes a .bin and a .cue named after ImagePath. BurnDisc returns while the work goes
 * on; the outcome arrives later as BurnFinished or as BurnError, whose first argument is an
 * errno-style code and whose second is the message. Tests that need a real CD writer, or need
 * there to be none, skip themselves when the machine does not match.
 */
#include "burner/AudioBurner.h"
#include "burner/CdAudio.h"
#include "burner/DiscImageWriter.h"
#include "burner/LibburnDrives.h"
#include "support/TestFiles.h"
#include "support/ToneFiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cerrno>

using ToneFiles::WavSpec;

namespace {

// What an image of the tracks must hold: each track's samples, then silence
// to the end of its last sector, or to 4 seconds for a shorter track.
QByteArray ExpectedBin(const QList<CdAudio::WavTrack> &tracks)
{
    // If any track cannot be opened or sought, the result is an empty array, which can never equal
    // a written image, so the comparison fails.
    QByteArray bin;
    for (const CdAudio::WavTrack &t : tracks) {
        QFile f(t.path);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(t.dataOffset))
            return {};
        bin += f.read(t.dataBytes);
        // For example, a 0.5 s track of 88200 bytes gets 300 × 2352 − 88200 = 617400 zero bytes
        // after its samples.
        bin += QByteArray(CdAudio::TrackSectors(t.dataBytes) * CdAudio::kSectorBytes - t.dataBytes, '\0');
    }
    return bin;
}

} // namespace

// Each test function gets its own temporary folder: path() names a file in it, and FilesInFolder
// lists everything there by name, hidden files and folders included, so any leftover temporary
// file shows up.
class TestAudioBurner : public QObject
{
    Q_OBJECT

    QTemporaryDir *dir = nullptr;
    QString path(const QString &name) const { return dir->filePath(name); }

    QStringList FilesInFolder() const
    {
        return QDir(dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

private slots:
    // init and cleanup run around each test function and each data row, so every row starts in an
    // empty folder.
    void init() { dir = new QTemporaryDir; }
    void cleanup() { delete dir; }

    void readsOnlyCdAudioWavs_data()
    {
        QTest::addColumn<WavSpec>("spec");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("reason");
        // The default WavSpec is CD audio and is accepted with a 44-byte header and 176400 bytes
        // of data: one second at 44100 Hz × 2 channels × 2 bytes.
        const WavSpec cd{};
        // Copies the CD spec and applies a single change, so each row differs from a good file in
        // one field only.
        auto with = [&](auto change) {
            WavSpec s = cd;
            change(s);
            return s;
        };
        QTest::newRow("44100 Hz 16-bit stereo") << cd << true << qint64(44) << qint64(176400) << QString();
        // The extensible header is longer, so the samples start at byte 68 instead of 44.
        QTest::newRow("extensible header, PCM inside")
            << with([](WavSpec &s) { s.format = 0xFFFE; }) << true << qint64(68) << qint64(176400) << QString();
        // The reader has to step over the LIST chunk to find the data, which then starts at byte
        // 58.
        QTest::newRow("LIST chunk before the data")
            << with([](WavSpec &s) { s.listChunk = true; }) << true << qint64(58) << qint64(176400) << QString();
        // Even with the data size left unfilled, the reader still arrives at the full 176400
        // bytes.
        QTest::newRow("data size never filled in")
            << with([](WavSpec &s) { s.unknownDataSize = true; }) << true << qint64(44) << qint64(176400) << QString();
        // Cutting 1001 bytes leaves 175399 bytes of data. Rounded down to whole 4-byte stereo
        // samples, that is 175396.
        QTest::newRow("file cut short: up to its end, whole samples")
            << with([](WavSpec &s) { s.truncateBytes = 1001; }) << true << qint64(44) << qint64(175396) << QString();
        QTest::newRow("mono") << with([](WavSpec &s) { s.channels = 1; }) << false << qint64(0) << qint64(0)
                              << QStringLiteral("1 channels");
        QTest::newRow("48000 Hz") << with([](WavSpec &s) { s.sampleRate = 48000; }) << false << qint64(0) << qint64(0)
                                  << QStringLiteral("48000 Hz");
        QTest::newRow("8-bit") << with([](WavSpec &s) { s.bits = 8; }) << false << qint64(0) << qint64(0)
                               << QStringLiteral("8 bits");
        QTest::newRow("float samples") << with([](WavSpec &s) { s.format = 3; }) << false << qint64(0) << qint64(0)
                                       << QStringLiteral("format 3");
        QTest::newRow("no sound") << with([](WavSpec &s) { s.seconds = 0; }) << false << qint64(0) << qint64(0)
                                  << QStringLiteral("holds no sound");
        // The full file is 44 + 176400 = 176444 bytes, so cutting 176420 leaves only 24 bytes,
        // less than a whole header.
        QTest::newRow("header cut off") << with([](WavSpec &s) { s.truncateBytes = 176420; }) << false << qint64(0)
                                        << qint64(0) << QStringLiteral("no sound data");
    }
    void readsOnlyCdAudioWavs()
    {
        QFETCH(WavSpec, spec);
        QFETCH(bool, accepted);
        const QString file = path(QStringLiteral("t.wav"));
        QVERIFY(ToneFiles::writeWav(file, spec));
        QString why;
        const auto track = CdAudio::ReadWavTrack(file, &why);
        QCOMPARE(track.has_value(), accepted);
        if (accepted) {
            QTEST(track->dataOffset, "offset");
            QTEST(track->dataBytes, "bytes");
        } else {
            QFETCH(QString, reason);
            // A refusal message must give both the reason and the file's path.
            QVERIFY2(why.contains(reason) && why.contains(file), qPrintable(why));
        }
    }

    void refusesFilesThatAreNotWav()
    {
        const QString text = path(QStringLiteral("notes.wav"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file begins with a RIFF header but declares a different form type, so it is refused
        // as not a WAV file.
        f.write("RIFF....AVI LIST");
        f.close();
        QString why;
        QVERIFY(!CdAudio::ReadWavTrack(text, &why));
        QVERIFY(why.contains(QStringLiteral("not a WAV file")));
        // A missing file is refused too, and the message names it.
        QVERIFY(!CdAudio::ReadWavTrack(path(QStringLiteral("missing.wav")), &why));
        QVERIFY(why.contains(QStringLiteral("missing.wav")));
    }

    // A track fills whole sectors; one shorter than 4 seconds (300
    // sectors) takes 4 seconds on the disc.
    void sectorArithmetic_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("sectors");
        QTest::addColumn<QString>("cueTime");
        QTest::addColumn<qint64>("trackSectors");
        // One sector is 2352 bytes, or 1/75 s. Cue times are minutes:seconds:frames, with 75
        // frames to a second, so 74 sectors is 00:00:74 and 75 sectors is 00:01:00.
        QTest::newRow("nothing") << qint64(0) << qint64(0) << QStringLiteral("00:00:00") << qint64(300);
        QTest::newRow("one byte fills a sector") << qint64(1) << qint64(1) << QStringLiteral("00:00:01") << qint64(300);
        QTest::newRow("exactly one sector") << qint64(2352) << qint64(1) << QStringLiteral("00:00:01") << qint64(300);
        QTest::newRow("one byte over") << qint64(2353) << qint64(2) << QStringLiteral("00:00:02") << qint64(300);
        QTest::newRow("last frame of a second")
            << qint64(74 * 2352) << qint64(74) << QStringLiteral("00:00:74") << qint64(300);
        QTest::newRow("one second") << qint64(176400) << qint64(75) << QStringLiteral("00:01:00") << qint64(300);
        QTest::newRow("three seconds") << qint64(3 * 176400) << qint64(225) << QStringLiteral("00:03:00") << qint64(300);
        // 4 × 176400 − 4 = 705596 bytes still needs all 300 sectors (300 × 2352 = 705600), so the
        // track is not counted as short.
        QTest::newRow("a sample short of 4 seconds")
            << qint64(4 * 176400 - 4) << qint64(300) << QStringLiteral("00:04:00") << qint64(300);
        QTest::newRow("exactly 4 seconds")
            << qint64(4 * 176400) << qint64(300) << QStringLiteral("00:04:00") << qint64(300);
        // One byte past 705600 needs a 301st sector, so the track is longer than the 300-sector
        // minimum and keeps its own length.
        QTest::newRow("a byte over 4 seconds")
            << qint64(4 * 176400 + 1) << qint64(301) << QStringLiteral("00:04:01") << qint64(301);
        QTest::newRow("one minute") << qint64(60 * 176400) << qint64(4500) << QStringLiteral("01:00:00") << qint64(4500);
        // 80 minutes is 4800 s × 75 = 360000 sectors.
        QTest::newRow("80 minutes") << qint64(4800) * 176400 << qint64(360000) << QStringLiteral("80:00:00")
                                    << qint64(360000);
    }
    void sectorArithmetic()
    {
        QFETCH(qint64, bytes);
        QFETCH(qint64, sectors);
        QFETCH(qint64, trackSectors);
        QCOMPARE(CdAudio::PaddedSectors(bytes), sectors);
        QTEST(CdAudio::CueTime(sectors), "cueTime");
        QCOMPARE(CdAudio::TrackSectors(bytes), trackSectors);
        // A track counts as short exactly when its padded sector count is below 300.
        QCOMPARE(CdAudio::IsShortTrack(bytes), sectors < 300);
    }

    void cueSheetListsTracksFromTheirStart()
    {
        // The sheet takes each track's length in sectors, and every INDEX is the sum of the
        // lengths before it. Track 2 starts at 76 sectors, which is 1 s and 1 frame (00:01:01).
        // Track 3 starts at 76 + 4500 = 4576 sectors, which is 61 s and 1 frame (01:01:01). The
        // last track's length does not appear in the sheet.
        QCOMPARE(CdAudio::CueSheet(QStringLiteral("Road Trip.bin"), {76, 4500, 10}),
                 QStringLiteral("FILE \"Road Trip.bin\" BINARY\r\n"
                                "  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
                                "  TRACK 02 AUDIO\r\n    INDEX 01 00:01:01\r\n"
                                "  TRACK 03 AUDIO\r\n    INDEX 01 01:01:01\r\n"));
    }

    // The image drive end to end through the burner object: the tracks in
    // order, padded (both are shorter than 4 seconds: each takes 300
    // sectors, its sound then silence), with their events on this thread.
    void imageDriveWritesBinAndCue()
    {
        // 1.001 s gives 44144 stereo samples, which is 176576 bytes of sound (the figure checked
        // below).
        QVERIFY(ToneFiles::writeWav(path(QStringLiteral("a.wav")), {1.001, 440}));
        QVERIFY(ToneFiles::writeWav(path(QStringLiteral("b.wav")), {0.5, 1000}));
        cAudioBurner burner;
        const int image = burner.DriveCount();
        QCOMPARE(burner.DriveName(image), QStringLiteral("Disc image (CUE/BIN)"));
        QVERIFY(burner.AddTrack(path(QStringLiteral("a.wav"))));
        // A missing file is refused and not queued, so only two tracks are counted.
        QVERIFY(!burner.AddTrack(path(QStringLiteral("missing.wav"))));
        QVERIFY(burner.AddTrack(path(QStringLiteral("b.wav"))));
        QCOMPARE(burner.TrackCount(), short(2));
        // ImagePath has no extension; the image files take their names from it with .bin and .cue
        // added.
        burner.ImagePath = path(QStringLiteral("Road Trip"));
        QStringList events;
        connect(&burner, &AudioBurner::WritingTrack, this, [&] { events << QStringLiteral("writing"); });
        connect(&burner, &AudioBurner::ClosingTrack, this,
                [&](short t) { events << QStringLiteral("closing %1").arg(t); });
        connect(&burner, &AudioBurner::ClosingSession, this, [&] { events << QStringLiteral("session"); });
        QList<short> progressTracks;
        bool onThisThread = true;
        // Records each track number once, when progress first reaches it, and notes whether any
        // progress call arrived on a thread other than the test object's.
        connect(&burner, &AudioBurner::BurnProgress, this, [&](short, short track) {
            onThisThread = onThisThread && QThread::currentThread() == thread();
            if (progressTracks.isEmpty() || progressTracks.last() != track)
                progressTracks << track;
        });
        QSignalSpy finished(&burner, &AudioBurner::BurnFinished);
        QSignalSpy failed(&burner, &AudioBurner::BurnError);
        burner.BurnFlag = true;
        burner.BurnDisc(image, AudioBurner::kMaxSpeed);
        // BurnDisc returns before the burn is done, so the burner still reports it as running.
        QVERIFY(burner.IsBurning());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size() + failed.size(), 1, 20000);
        QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.first().at(1).toString()));
        QVERIFY(!burner.IsBurning());
        QVERIFY(onThisThread);
        QCOMPARE(progressTracks, QList<short>({1, 2}));
        QCOMPARE(events, QStringList({QStringLiteral("writing"), QStringLiteral("closing 1"), QStringLiteral("writing"),
                                      QStringLiteral("closing 2"), QStringLiteral("session")}));

        const QByteArray bin = TestFiles::readAll(path(QStringLiteral("Road Trip.bin")));
        // Two short tracks of 300 sectors each make 600 × 2352 = 1411200 bytes.
        QCOMPARE(bin.size(), 600 * CdAudio::kSectorBytes);
        QVERIFY(bin == ExpectedBin(burner.tracks()));
        // The sound of a.wav, then silence up to the second track.
        QVERIFY(bin.mid(44144 * 4 - 4, 4) != QByteArray(4, '\0'));
        // The remainder of the first 300 sectors, 705600 − 176576 = 529024 bytes, is all zero.
        QCOMPARE(bin.mid(44144 * 4, 300 * CdAudio::kSectorBytes - 44144 * 4),
                 QByteArray(300 * CdAudio::kSectorBytes - 44144 * 4, '\0'));
        QCOMPARE(QString::fromUtf8(TestFiles::readAll(path(QStringLiteral("Road Trip.cue")))),
                 CdAudio::CueSheet(QStringLiteral("Road Trip.bin"), {300, 300}));
        // Only the two image files sit beside the sources; no temporary file is left behind.
        QCOMPARE(FilesInFolder(), QStringList({QStringLiteral("Road Trip.bin"), QStringLiteral("Road Trip.cue"),
                                               QStringLiteral("a.wav"), QStringLiteral("b.wav")}));
    }

    void imageDriveFacts()
    {
        cAudioBurner burner;
        const int image = burner.DriveCount();
        // The image drive lists no write speeds. Its capacity is 360000 sectors of 2048 bytes,
        // which is 737280000 bytes; divided by 1048576 that is 703.125, matching the size of 703.
        QCOMPARE(burner.SpeedCount(image), 0);
        QCOMPARE(burner.DiscCapacity(image), qint64(360000) * 2048);
        QCOMPARE(burner.DiscSize(image), qint64(703));
        QCOMPARE(burner.DiscState(image), QString());
        burner.ImagePath = path(QStringLiteral("x"));
        // The drive folder is the folder that holds ImagePath.
        QCOMPARE(burner.DriveFolder(image), dir->path());
        burner.OpenTray(image); // nothing to open: nothing happens
        burner.CloseTray(image);
        // An index one past the image drive has no name, and its state reads "No drive".
        QCOMPARE(burner.DriveName(image + 1), QString());
        QCOMPARE(burner.DiscState(image + 1), QStringLiteral("No drive"));
    }

    // Nothing is left under the final names when the image cannot be made,
    // and an older image there stays as it was.
    void failedImageLeavesNoImage_data()
    {
        QTest::addColumn<QString>("failure");
        // The code column holds the errno value that BurnError must carry.
        QTest::addColumn<long>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("folder missing") << QStringLiteral("folder") << long(ENOENT) << QStringLiteral("does not exist");
        QTest::newRow("track gone") << QStringLiteral("track") << long(EIO) << QStringLiteral("Cannot read the track");
        QTest::newRow("final name taken by a folder")
            << QStringLiteral("name") << long(EISDIR) << QStringLiteral("Cannot name the disc image");
        QTest::newRow("cancelled") << QStringLiteral("cancel") << long(ECANCELED) << QStringLiteral("cancelled");
    }
    void failedImageLeavesNoImage()
    {
        QFETCH(QString, failure);
        QVERIFY(ToneFiles::writeWav(path(QStringLiteral("a.wav")), {20, 440}));
        QVERIFY(ToneFiles::writeWav(path(QStringLiteral("b.wav")), {0.2, 440}));
        // An older List.cue has to come through every failure unchanged.
        QFile old(path(QStringLiteral("List.cue")));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        cAudioBurner burner;
        QVERIFY(burner.AddTrack(path(QStringLiteral("a.wav"))) && burner.AddTrack(path(QStringLiteral("b.wav"))));
        // In the "folder" case the image goes into a subfolder that does not exist.
        burner.ImagePath = path(failure == QLatin1String("folder") ? QStringLiteral("gone/List") : QStringLiteral("List"));
        if (failure == QLatin1String("track"))
            QVERIFY(QFile::remove(path(QStringLiteral("b.wav"))));
        if (failure == QLatin1String("name"))
            QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("List.bin")));
        QSignalSpy finished(&burner, &AudioBurner::BurnFinished);
        QSignalSpy failed(&burner, &AudioBurner::BurnError);
        burner.BurnDisc(burner.DriveCount(), AudioBurner::kMaxSpeed);
        if (failure == QLatin1String("cancel"))
            burner.CancelBurn();
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 20000);
        QCOMPARE(finished.size(), 0);
        QTEST(failed.first().at(0).value<long>(), "code");
        QFETCH(QString, text);
        QVERIFY2(failed.first().at(1).toString().contains(text), qPrintable(failed.first().at(1).toString()));
        QVERIFY(!burner.IsBurning());
        QCOMPARE(TestFiles::readAll(path(QStringLiteral("List.cue"))), QByteArray("old"));
        // Checks isFile rather than existence, because in the "name" case List.bin is still there
        // as a folder.
        QVERIFY(!QFileInfo(path(QStringLiteral("List.bin"))).isFile());
        // No temporary .part file may remain after any failure.
        for (const QString &name : FilesInFolder())
            QVERIFY2(!name.endsWith(QStringLiteral(".part")), qPrintable(name));
    }

    // An audio CD holds 99 tracks: a hundredth is refused before anything
    // is written, on the image drive as on any other.
    void moreThan99TracksAreRefused()
    {
        QVERIFY(ToneFiles::writeWav(path(QStringLiteral("a.wav")), {0.1, 440}));
        cAudioBurner burner;
        // AddTrack accepts a hundredth track; the 99-track limit is applied only when BurnDisc is
        // called.
        for (int i = 0; i < 100; ++i)
            QVERIFY(burner.AddTrack(path(QStringLiteral("a.wav"))));
        QCOMPARE(burner.TrackCount(), short(100));
        burner.ImagePath = path(QStringLiteral("List"));
        QSignalSpy failed(&burner, &AudioBurner::BurnError);
        burner.BurnDisc(burner.DriveCount(), AudioBurner::kMaxSpeed);
        // The burn is refused at once and never starts, but the error signal still arrives later,
        // hence the QTRY wait.
        QVERIFY(!burner.IsBurning());
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY2(failed.first().at(1).toString().contains(QStringLiteral("at most 99 tracks; there are 100")),
                 qPrintable(failed.first().at(1).toString()));
        // Nothing but the source file is left in the folder.
        QCOMPARE(FilesInFolder(), QStringList({QStringLiteral("a.wav")}));
    }

    // libburn on a machine without a CD writer: nothing found, and every
    // call answers softly.
    void libburnWithoutDrive()
    {
        LibburnDrives drives;
        if (drives.Count() > 0)
            QSKIP("This machine has a CD drive; the no-drive answers cannot be seen here.");
        QCOMPARE(drives.Name(0), QString());
        QVERIFY(drives.WriteSpeeds(0).isEmpty());
        QCOMPARE(drives.Capacity(0), qint64(0));
        QCOMPARE(drives.State(0), QStringLiteral("Drive not available"));
        QVERIFY(!drives.Eject(0) && !drives.Load(0));
        QCOMPARE(drives.MountPoint(0), QString());
        QString why;
        // A burn with no tracks on a missing drive fails and gives a reason.
        QVERIFY(!drives.Burn(0, {}, 0, true, &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!drives.IsBurning());
        drives.Cancel();
        drives.Release();
        QCOMPARE(drives.Count(), 0); // scans again

        cAudioBurner burner;
        // With no real writer, DriveCount is 1, so index 2 lies beyond every drive.
        QCOMPARE(burner.DriveCount(), 1); // the image drive alone
        QSignalSpy failed(&burner, &AudioBurner::BurnError);
        QVERIFY(ToneFiles::writeWav(path(QStringLiteral("a.wav")), {0.1, 440}));
        QVERIFY(burner.AddTrack(path(QStringLiteral("a.wav"))));
        burner.BurnDisc(2, AudioBurner::kMaxSpeed);
        QCOMPARE(failed.size(), 0); // reported after BurnDisc returns
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(failed.first().at(1).toString().contains(QStringLiteral("no longer there")));
        burner.ReleaseBurner();
    }

    // A test burn (the drive goes through the motions without writing) on a
    // real writer with a blank CD-R.
    void realDriveTestBurn()
    {
        LibburnDrives drives;
        if (drives.Count() == 0)
            QSKIP("Needs a CD writer: this machine has none.");
        // An empty state is taken to mean the first drive holds a blank disc.
        if (!drives.State(0).isEmpty())
            QSKIP("Needs a blank CD-R or CD-RW in the first drive.");
        QVERIFY(ToneFiles::writeWav(path(QStringLiteral("a.wav")), {5, 440}));
        const auto track = CdAudio::ReadWavTrack(path(QStringLiteral("a.wav")));
        QVERIFY(track);
        QSignalSpy finished(&drives, &LibburnDrives::finished);
        QSignalSpy failed(&drives, &LibburnDrives::failed);
        QString why;
        QVERIFY2(drives.Burn(0, {*track}, 0, true, &why), qPrintable(why));
        // A real burn gets up to five minutes to end one way or the other.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size() + failed.size(), 1, 300000);
        QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.first().at(1).toString()));
    }
};

QTEST_GUILESS_MAIN(TestAudioBurner)
#include "tst_audioburner.moc"
