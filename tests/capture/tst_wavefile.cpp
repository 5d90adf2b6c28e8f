/*
 * Checks the wave capture helpers: building a PCM format from text choices, a writer that creates
 * a wave file and keeps its header current, a reader that describes a file or refuses it, a target
 * that holds a recording under a hidden name until it is committed, kept as unfinished or
 * discarded, and small helpers for peak level, time text and checking a recorded file. Each test
 * makes its files inside its own QTemporaryDir. The failure tests create a FailingFileLayer or
 * FullDiskLayer before opening the writer, and it lives until the test ends.
 */
#include "capture/CaptureFiles.h"
#include "capture/FullDiskLayer.h"
#include "capture/WaveFile.h"
#include "support/FailingFileLayer.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>

// Needed so FailingFileLayer::Step can be the type of a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(FailingFileLayer::Step)

namespace {

} // namespace

// Each private slot is a test; a slot named X_data supplies rows, and QTest runs X once for each
// row.
class TestWaveFile : public QObject
{
    Q_OBJECT

private:
    // A tone of the format, `seconds` long.
    static QByteArray tone(const WAVEFORMATEX &format, double seconds)
    {
        QByteArray data;
        // Frames are truncated to whole ones: 8000 Hz for 1.0 s gives 8000 frames, which is 16000
        // bytes at 16-bit mono; 22050 Hz for 1.00005 s gives 22051 frames.
        const int frames = int(format.nSamplesPerSec * seconds);
        for (int i = 0; i < frames; ++i) {
            // A 440 Hz sine at half amplitude, so neither sample size can clip.
            const double v = 0.5 * std::sin(2 * M_PI * 440 * i / format.nSamplesPerSec);
            for (int c = 0; c < format.nChannels; ++c) {
                if (format.wBitsPerSample == 8) {
                    // 8-bit PCM is unsigned and centred on 128, so v from -0.5 to 0.5 gives bytes
                    // from 65 to 191.
                    data.append(char(128 + int(v * 127)));
                } else {
                    char s[2];
                    // 16-bit PCM is signed little-endian; every channel of a frame gets the same
                    // sample.
                    qToLittleEndian<qint16>(qint16(v * 32767), s);
                    data.append(s, 2);
                }
            }
        }
        return data;
    }

private slots:
    void formatFromChoices_data()
    {
        QTest::addColumn<QString>("bits");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("channels");
        QTest::addColumn<int>("nChannels");
        QTest::addColumn<int>("nBlockAlign");
        QTest::addColumn<int>("nAvgBytesPerSec");
        QTest::addColumn<bool>("recordable");
        // nBlockAlign is channels times bytes per sample, and nAvgBytesPerSec is rate times
        // nBlockAlign: 2 × 2 = 4, then 44100 × 4 = 176400.
        QTest::newRow("initial choices") << "16" << "44100" << "Stereo" << 2 << 4 << 176400 << true;
        QTest::newRow("8-bit 22050 mono") << "8" << "22050" << "Mono" << 1 << 1 << 22050 << true;
        QTest::newRow("8-bit stereo") << "8" << "8000" << "Stereo" << 2 << 2 << 16000 << true;
        QTest::newRow("16-bit mono 11025") << "16" << "11025" << "Mono" << 1 << 2 << 22050 << true;
        // "fast" reads as rate 0, so bytes per second is 0 and the format is refused; unknown
        // channel text gives 0 channels and 0 block align.
        QTest::newRow("unreadable rate") << "16" << "fast" << "Mono" << 1 << 2 << 0 << false;
        QTest::newRow("unknown channels") << "16" << "44100" << "Quad" << 0 << 0 << 0 << false;
    }

    void formatFromChoices()
    {
        QFETCH(QString, bits);
        QFETCH(QString, rate);
        QFETCH(QString, channels);
        const WAVEFORMATEX f = WaveFormatFromChoices(bits, rate, channels);
        // Every row, the refused ones too, must still get the PCM tag 1 and cbSize 0.
        QCOMPARE(f.wFormatTag, quint16(1));
        QTEST(int(f.nChannels), "nChannels");
        // Compared with rate.toInt(), so the unreadable row expects a rate of 0.
        QCOMPARE(f.nSamplesPerSec, quint32(rate.toInt()));
        QTEST(int(f.nBlockAlign), "nBlockAlign");
        QTEST(int(f.nAvgBytesPerSec), "nAvgBytesPerSec");
        QCOMPARE(int(f.wBitsPerSample), bits.toInt());
        QCOMPARE(f.cbSize, quint16(0));
        QTEST(IsRecordableFormat(f), "recordable");
    }

    // The writer's file reads back with the format and the sound it was
    // given, also when the sound has an odd number of bytes (padded).
    void writtenFileReadsBack_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<double>("seconds");
        QTest::newRow("16-bit stereo 2 s") << 16 << 44100 << 2 << 2.0;
        // 22051 one-byte frames make an odd data size, which the writer must pad to an even size.
        QTest::newRow("8-bit mono odd size") << 8 << 22050 << 1 << 1.00005;
    }

    void writtenFileReadsBack()
    {
        QFETCH(int, bits);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(double, seconds);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("take.wav"));
        const WAVEFORMATEX format = MakeWaveFormat(bits, rate, channels);
        const QByteArray sound = tone(format, seconds);
        WaveFileWriter writer;
        // On failure, the writer's error text is printed with the test message.
        QVERIFY2(writer.open(path, format), qPrintable(writer.errorString()));
        QVERIFY(writer.append(sound.constData(), sound.size()));
        QVERIFY(writer.close());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The header records the real sound size, not the padded one.
        QCOMPARE(bytes.left(44), WaveHeader(format, quint32(sound.size())));
        QCOMPARE(bytes.size() % 2, 0); // chunks are padded to even sizes
        // The RIFF size at offset 4 counts every byte after the first 8, pad byte included: 44 +
        // 22051 + 1 = 22096 bytes gives 22088.
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(bytes.size() - 8));
        QCOMPARE(bytes.mid(44, sound.size()), sound);

        WaveFileDescription d;
        QVERIFY(ReadWaveFile(path, d));
        QVERIFY(d.format == format);
        QCOMPARE(d.dataOffset, qint64(44));
        QCOMPARE(d.dataBytes, qint64(sound.size()));
        // Length in seconds is truncated: 2.0 gives 2 and 1.00005 gives 1.
        QCOMPARE(d.lengthSeconds, qint32(seconds));
        QCOMPARE(d.fileName, QStringLiteral("take.wav"));
    }

    // While sound is still being written the file on disk is a valid wave
    // whose header covers the sound written up to the last rewrite; a
    // writer that is never closed (a crash) leaves that file behind.
    void headerIsValidWhileWriting()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("live.wav"));
        const WAVEFORMATEX format = MakeWaveFormat(16, 8000, 1);
        const QByteArray second = tone(format, 1.0);
        {
            WaveFileWriter writer;
            // With an interval of 0, the test expects the header to be rewritten on every append.
            writer.setUpdateInterval(0);
            QVERIFY(writer.open(path, format));
            WaveFileDescription d;
            QVERIFY(ReadWaveFile(path, d));
            // Just after open, the file is already a readable wave that describes no sound.
            QCOMPARE(d.dataBytes, qint64(0));
            for (int i = 1; i <= 3; ++i) {
                QVERIFY(writer.append(second.constData(), second.size()));
                QVERIFY(ReadWaveFile(path, d));
                // Each append adds 8000 frames of 2 bytes, so the header grows by 16000 bytes,
                // which is one second.
                QCOMPARE(d.dataBytes, qint64(i) * second.size());
                QCOMPARE(d.lengthSeconds, i);
            }
            // An hour-long interval, so the next append leaves the header as it was.
            writer.setUpdateInterval(3600 * 1000);
            QVERIFY(writer.append(second.constData(), second.size()));
            // Not yet described by the header, and not lost either: the
            // sound is on disk and the header is rewritten at close.
            QVERIFY(ReadWaveFile(path, d));
            QCOMPARE(d.dataBytes, qint64(3) * second.size());
            // The file holds 44 + 4 × 16000 = 64044 bytes, while its header still says 48000.
            QCOMPARE(QFileInfo(path).size(), 44 + qint64(4) * second.size());
        }
        // The writer left its scope without close(); the test expects its destruction to have
        // brought the header up to all four seconds.
        WaveFileDescription d;
        QVERIFY(ReadWaveFile(path, d));
        QCOMPARE(d.dataBytes, qint64(4) * second.size());
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("dataBytes"); // -1: refused
        // This header claims 1000 bytes of 16-bit mono sound at 8000 Hz.
        const QByteArray header = WaveHeader(MakeWaveFormat(16, 8000, 1), 1000);
        QTest::newRow("not a wave") << QByteArray("hello, this is text and not sound at all....") << qint64(-1);
        // A header whose claim is larger than the file is accepted; the reader reports the bytes
        // actually present.
        QTest::newRow("header only, claims more") << header << qint64(0);
        // 301 bytes hold 150 whole 2-byte frames, so 300 are reported and the stray byte is
        // ignored.
        QTest::newRow("cut in the sound") << header + QByteArray(301, '\0') << qint64(300);
        QTest::newRow("cut in the header") << header.left(30) << qint64(-1);
        QByteArray compressed = header;
        // Offset 20 of the 44-byte header is the format tag; any value but 1 (PCM) is refused even
        // when the sound is complete.
        compressed[20] = 2; // ADPCM
        QTest::newRow("not PCM") << compressed + QByteArray(1000, '\0') << qint64(-1);
        QTest::newRow("empty") << QByteArray() << qint64(-1);
    }

    void unreadableFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, dataBytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("odd.wav"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        WaveFileDescription d;
        QString error;
        // The result must be true exactly when the row expects a size; a refusal must name the
        // file in its error.
        QCOMPARE(ReadWaveFile(path, d, &error), dataBytes >= 0);
        if (dataBytes >= 0)
            QCOMPARE(d.dataBytes, dataBytes);
        else
            QVERIFY(error.contains(path));
    }

    void writerNamesTheFileItCannotCreate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing/folder/take.wav"));
        WaveFileWriter writer;
        // Open does not create missing folders, and it fails naming the path.
        QVERIFY(!writer.open(path, MakeWaveFormat(16, 44100, 2)));
        QVERIFY(writer.errorString().contains(path));
        // After a failed open, append also fails.
        QVERIFY(!writer.append("ab", 2));
    }

    // A full disk at any step: the failure names the file as the writer
    // was told to call it and says what the system said, never "Unknown
    // error".
    void writerReportsAFullDisk_data()
    {
        QTest::addColumn<FailingFileLayer::Step>("step");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("error");
        using Step = FailingFileLayer::Step;
        // Failures at create and at write make open fail, so open itself writes the header; sync
        // and close fail only when the file is closed.
        QTest::newRow("create, full") << Step::Create << false << ENOSPC;
        QTest::newRow("create, permission") << Step::Create << false << EACCES;
        QTest::newRow("write") << Step::Write << false << ENOSPC;
        QTest::newRow("fsync") << Step::Sync << true << EIO;
        QTest::newRow("close") << Step::Close << true << ENOSPC;
    }

    void writerReportsAFullDisk()
    {
        QFETCH(FailingFileLayer::Step, step);
        QFETCH(bool, opens);
        QFETCH(int, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral(".take.wav.part"));
        // The writer writes to the hidden .part path but reports errors under the name passed as
        // open's third argument.
        const QString shown = dir.filePath(QStringLiteral("take.wav"));
        const WAVEFORMATEX format = MakeWaveFormat(16, 8000, 1);
        const QByteArray second = tone(format, 1.0);
        FailingFileLayer failing(step, error);
        WaveFileWriter writer;
        QCOMPARE(writer.open(path, format, shown), opens);
        if (opens) {
            QVERIFY(writer.append(second.constData(), second.size()));
            QVERIFY(!writer.close());
        } else {
            QVERIFY(!writer.isOpen());
            // A start that fails leaves no file behind, not even the hidden one.
            QCOMPARE(TestFiles::filesIn(dir.path()), QStringList()); // a start that failed leaves nothing
        }
        QCOMPARE(writer.error(), error);
        // reasonOf gives the text for the errno; the error must read "name: reason".
        const QString reason = SaveResult::reasonOf(error);
        QVERIFY2(writer.errorString().contains(shown + QStringLiteral(": ") + reason), qPrintable(writer.errorString()));
        QVERIFY(!writer.errorString().contains(QStringLiteral("Unknown error")));
    }

    // The writer never opens a file that is there: a recording cannot write
    // into, or through, what it finds.
    void writerLeavesAnExistingFileAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.wav"));
        const QByteArray old(963540, 'o');
        QVERIFY(TestFiles::writeBytes(path, old));
        WaveFileWriter writer;
        // Opening an existing file fails with EEXIST rather than truncating it, and the old bytes
        // are compared afterwards.
        QVERIFY(!writer.open(path, MakeWaveFormat(16, 44100, 2)));
        QCOMPARE(writer.error(), EEXIST);
        QVERIFY(writer.errorString().contains(path));
        QCOMPARE(TestFiles::readAll(path), old);
    }

    // The disk fills in the middle of the sound: what reached it, up to the
    // last whole sample frame, stays a valid wave file described by its
    // header, and the failure says why.
    void diskFillsWhileWriting()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("full.wav"));
        // 16-bit stereo means one second is 8000 × 4 = 32000 bytes.
        const WAVEFORMATEX format = MakeWaveFormat(16, 8000, 2); // 4-byte frames
        const QByteArray second = tone(format, 1.0);
        // After the first second there are 1001 bytes of room left: 250 whole frames (1000 bytes)
        // and one byte of a frame.
        FullDiskLayer disk(44 + second.size() + 1001); // room for a second and a part frame more
        WaveFileWriter writer;
        // The header is not rewritten on a timer, so any header covering the extra bytes must come
        // from the failure handling or close.
        writer.setUpdateInterval(3600 * 1000);
        QVERIFY(writer.open(path, format));
        QVERIFY(writer.append(second.constData(), second.size()));
        QVERIFY(!writer.append(second.constData(), second.size()));
        QCOMPARE(writer.error(), ENOSPC);
        QVERIFY2(writer.errorString().contains(path + QStringLiteral(": ") + SaveResult::reasonOf(ENOSPC)),
                 qPrintable(writer.errorString()));
        // close also reports failure once an append has failed.
        QVERIFY(!writer.close());
        WaveFileDescription d;
        QVERIFY(ReadWaveFile(path, d));
        QCOMPARE(d.dataBytes, qint64(second.size() + 1000));
        // The file is cut to 44 + 33000 bytes, so the byte of the partial frame does not stay on
        // disk.
        QCOMPARE(QFileInfo(path).size(), 44 + qint64(second.size() + 1000));
        QCOMPARE(TestFiles::readAll(path).mid(44, second.size()), second);
    }

    // A recording's file lives under a hidden name beside the destination
    // until it is moved: onto the destination when it ended well, beside it
    // as an unfinished recording (never replacing a file) when it broke
    // off, or away when nothing is worth keeping.
    void targetEndings_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("present"); // files there before
        QTest::addColumn<QString>("newFile");     // where the recording ends up; empty: nowhere
        // present lists files made before the recording; newFile is empty when the recording must
        // leave no file.
        QTest::newRow("commit, new") << "commit" << QStringList() << "take.wav";
        QTest::newRow("commit over an old file") << "commit" << QStringList{"take.wav"} << "take.wav";
        QTest::newRow("commit over a private file") << "commit private" << QStringList{"take.wav"} << "take.wav";
        QTest::newRow("unfinished") << "unfinished" << QStringList{"take.wav"} << "take (unfinished).wav";
        QTest::newRow("unfinished, taken names")
            << "unfinished" << QStringList{"take.wav", "take (unfinished).wav", "take (unfinished 2).wav"}
            << "take (unfinished 3).wav";
        QTest::newRow("discard") << "discard" << QStringList{"take.wav"} << "";
        // "dropped" calls nothing on the target; its destruction alone must remove the temporary
        // file.
        QTest::newRow("dropped") << "dropped" << QStringList{"take.wav"} << "";
    }

    void targetEndings()
    {
        QFETCH(QString, ending);
        QFETCH(QStringList, present);
        QFETCH(QString, newFile);
        QTemporaryDir dir;
        for (const QString &name : present)
            QVERIFY(TestFiles::writeBytes(dir.filePath(name), name.toUtf8()));
        const QString destination = dir.filePath(QStringLiteral("take.wav"));
        QString kept;
        {
            // Scoped, so the target is destroyed before the directory is checked.
            CaptureFiles::Target target(destination);
            const QString temporary = target.temporaryPath();
            QCOMPARE(QFileInfo(temporary).absolutePath(), dir.path());
            // The temporary file sits in the destination's folder with a dot-prefixed name that
            // starts with the destination's name.
            QVERIFY(QFileInfo(temporary).fileName().startsWith(QStringLiteral(".take.wav.")));
            QVERIFY(TestFiles::writeBytes(temporary, "new sound"));
            QString error;
            if (ending == QLatin1String("commit private"))
                QVERIFY(QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner));
            if (ending.startsWith(QLatin1String("commit")))
                QVERIFY2(target.commit(&error), qPrintable(error));
            else if (ending == QLatin1String("unfinished"))
                kept = target.keepUnfinished(&error);
            else if (ending == QLatin1String("discard"))
                target.discard();
            // None of the endings may report an error.
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
        if (!kept.isEmpty())
            QCOMPARE(kept, dir.filePath(newFile));
        QStringList expected = present;
        // A commit reuses the name already listed, while an unfinished recording adds a new one.
        if (!newFile.isEmpty() && !expected.contains(newFile))
            expected << newFile;
        expected.sort();
        QCOMPARE(TestFiles::filesIn(dir.path()), expected); // no temporary file is left
        // Every file that was there before keeps its bytes, so keeping an unfinished recording
        // never overwrites a taken name.
        for (const QString &name : present)
            if (name != newFile)
                QCOMPARE(TestFiles::readAll(dir.filePath(name)), name.toUtf8());
        if (!newFile.isEmpty())
            QCOMPARE(TestFiles::readAll(dir.filePath(newFile)), QByteArray("new sound"));
        if (ending == QLatin1String("commit private"))
            QCOMPARE(QFileInfo(destination).permissions()
                         & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther),
                     QFile::ReadOwner | QFile::WriteOwner);
    }

    void unfinishedNames_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("name");
        // The marker goes before the last extension only; n = 1 has no number, and a name with no
        // extension gets it at the end.
        QTest::newRow("first") << "/r/take.wav" << 1 << "/r/take (unfinished).wav";
        QTest::newRow("second") << "/r/take.wav" << 2 << "/r/take (unfinished 2).wav";
        QTest::newRow("dots in the name") << "/r/a.b.avi" << 1 << "/r/a.b (unfinished).avi";
        QTest::newRow("no extension") << "/r/voice" << 1 << "/r/voice (unfinished)";
    }

    void unfinishedNames()
    {
        QFETCH(QString, destination);
        QFETCH(int, n);
        QTEST(CaptureFiles::UnfinishedName(destination, n), "name");
    }

    void levelAndSeconds_data()
    {
        QTest::addColumn<QByteArray>("samples");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("level");
        QTest::newRow("8-bit silence") << QByteArray(100, char(128)) << 8 << 0;
        // The scale peaks at 120: byte 0 is 128 below the 8-bit centre, which is full scale.
        QTest::newRow("8-bit full low") << QByteArray(1, char(0)) << 8 << 120;
        // 0xC0 is 64 above 128, which is half scale, giving 60; the level is the peak, so the
        // centred bytes do not lower it.
        QTest::newRow("8-bit half") << QByteArray("\x80\xC0\x80", 3) << 8 << 60;
        QTest::newRow("16-bit silence") << QByteArray(64, '\0') << 16 << 0;
        // Bytes 00 80 read little-endian are -32768, which is full scale and gives 120.
        QTest::newRow("16-bit full negative") << QByteArray("\x00\x00\x00\x80", 4) << 16 << 120;
        // 0x2000 = 8192 is a quarter of 32768, giving 30.
        QTest::newRow("16-bit quarter") << QByteArray("\x00\x20\x00\x00", 4) << 16 << 30;
    }

    void levelAndSeconds()
    {
        QFETCH(QByteArray, samples);
        QFETCH(int, bits);
        QTEST(PeakLevel(samples.constData(), samples.size(), bits), "level");
    }

    void secondsText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // Hours have no padding while minutes and seconds have two digits; 36059 s is 10:00:59,
        // and a negative value shows as zero.
        QTest::newRow("zero") << qint64(0) << "0:00:00";
        QTest::newRow("minute and seconds") << qint64(75) << "0:01:15";
        QTest::newRow("hours") << qint64(36000 + 59) << "10:00:59";
        QTest::newRow("negative") << qint64(-5) << "0:00:00";
    }

    void secondsText()
    {
        QFETCH(qint64, seconds);
        QTEST(FormatWaveSeconds(seconds), "text");
    }

    void recordedFileMayBeAdded_data()
    {
        QTest::addColumn<int>("bytes"); // -1: no file
        QTest::addColumn<int>("check");
        QTest::newRow("missing") << -1 << int(CaptureFiles::AddCheck::Missing);
        // 64 bytes still counts as empty and 65 is accepted, so a 44-byte header with no sound is
        // empty too.
        QTest::newRow("64 bytes") << 64 << int(CaptureFiles::AddCheck::Empty);
        QTest::newRow("65 bytes") << 65 << int(CaptureFiles::AddCheck::Ok);
        QTest::newRow("header only") << 44 << int(CaptureFiles::AddCheck::Empty);
    }

    void recordedFileMayBeAdded()
    {
        QFETCH(int, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rec.wav"));
        if (bytes >= 0) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The bytes are not a wave, so the check is expected to go by file size alone.
            file.write(QByteArray(bytes, 'x'));
        }
        QTEST(int(CaptureFiles::CheckRecordedFile(path)), "check");
        // A folder path counts as missing, just like a file that is not there.
        QCOMPARE(int(CaptureFiles::CheckRecordedFile(dir.path())), int(CaptureFiles::AddCheck::Missing));
    }
};

QTEST_GUILESS_MAIN(TestWaveFile)
#include "tst_wavefile.moc"
