#include "engine/ffmpeg/EngineErrors.h"
#include "engine/ffmpeg/FfmpegEngine.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

using MediaFixtures::PacketFacts;

namespace {

struct Outcome
{
    bool finished = false;
    QString outputFile;
    bool nameTaken = false;
    QList<QPair<long, QString>> errors;
    QList<long> percents;

    QString errorText() const
    {
        QStringList list;
        for (const auto &e : errors)
            list << QStringLiteral("%1: %2").arg(e.first).arg(e.second);
        return list.join(QStringLiteral("; "));
    }
};

// Copies the pieces into output the way the runs start a job, and waits
// for Finished.
Outcome runCopy(const QList<CopyPiece> &pieces, const QString &output, bool replace = true)
{
    FfmpegEngine engine;
    Outcome outcome;
    QSignalSpy finished(&engine, &MediaEngine::Finished);
    QSignalSpy errors(&engine, &MediaEngine::ErrorReported);
    QSignalSpy progress(&engine, &MediaEngine::Progress);
    engine.OutputFile = output;
    engine.ReplaceOutput = replace;
    engine.CopyPieces = pieces;
    engine.PrepareConversion();
    engine.StartConversion();
    QElapsedTimer timer;
    timer.start();
    while (finished.isEmpty() && timer.elapsed() < 120000)
        finished.wait(100);
    outcome.finished = !finished.isEmpty();
    outcome.outputFile = engine.OutputFile;
    outcome.nameTaken = engine.OutputNameWasTaken;
    for (const auto &args : errors)
        outcome.errors.append({args.at(0).value<long>(), args.at(1).toString()});
    for (const auto &args : progress)
        outcome.percents.append(args.at(0).value<long>());
    return outcome;
}

// The packets of the stream that cuts: the picture, else the sound.
QVector<PacketFacts> cuttingPackets(const QString &path)
{
    const QVector<PacketFacts> all = MediaFixtures::readPackets(path);
    const bool video = std::any_of(all.begin(), all.end(), [](const PacketFacts &p) { return p.video; });
    QVector<PacketFacts> mine;
    std::copy_if(all.begin(), all.end(), std::back_inserter(mine),
                 [video](const PacketFacts &p) { return p.video == video; });
    return mine;
}

QList<double> keyTimes(const QVector<PacketFacts> &packets)
{
    QList<double> times;
    for (const PacketFacts &p : packets)
        if (p.key)
            times << p.seconds;
    std::sort(times.begin(), times.end());
    return times;
}

// The first key packet at a time (within half a millisecond).
const PacketFacts *keyAt(const QVector<PacketFacts> &packets, double seconds)
{
    for (const PacketFacts &p : packets)
        if (p.key && qAbs(p.seconds - seconds) < 0.0005)
            return &p;
    return nullptr;
}

} // namespace

// Stream copy: joins and cuts of alike files without converting, cut at
// key frames, with the packets of the sources unchanged; refusals of files
// that differ.
class TestStreamCopy : public QObject
{
    Q_OBJECT

    TestEnvironment m_env;
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A 2 s and a 3 s clip of one kind, told apart by their colour, with
    // key frames about half a second apart.
    bool makePair(const QString &container, const QString &extension)
    {
        MediaFixtures::ClipSpec spec;
        spec.container = container;
        spec.video = container != QLatin1String("mp3") && container != QLatin1String("wav");
        spec.gop = 12;
        spec.chromaU = 90;
        spec.chromaV = 160;
        if (!MediaFixtures::makeClip(path(QStringLiteral("first.") + extension), spec))
            return false;
        spec.seconds = 3;
        spec.chromaU = 160;
        spec.chromaV = 90;
        return MediaFixtures::makeClip(path(QStringLiteral("second.") + extension), spec);
    }

    void kinds()
    {
        QTest::addColumn<QString>("extension");
        QTest::newRow("MP4, H.264 with B-frames and AAC") << "mp4";
        QTest::newRow("Matroska, millisecond times") << "mkv";
        QTest::newRow("AVI, MPEG-4 and PCM") << "avi";
        QTest::newRow("MPEG program stream") << "mpg";
        QTest::newRow("MP3, sound only") << "mp3";
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(makePair(QStringLiteral("mp4"), QStringLiteral("mp4")));
        QVERIFY(makePair(QStringLiteral("matroska"), QStringLiteral("mkv")));
        QVERIFY(makePair(QStringLiteral("avi"), QStringLiteral("avi")));
        QVERIFY(makePair(QStringLiteral("mpeg"), QStringLiteral("mpg")));
        QVERIFY(makePair(QStringLiteral("mp3"), QStringLiteral("mp3")));
        QVERIFY(makePair(QStringLiteral("wav"), QStringLiteral("wav")));
        MediaFixtures::ClipSpec ogg;
        ogg.container = QStringLiteral("ogg");
        QVERIFY(MediaFixtures::makeClip(path(QStringLiteral("clip.ogv")), ogg));
        MediaFixtures::ClipSpec spec;
        spec.container = QStringLiteral("mp4");
        spec.width = 320;
        spec.height = 240;
        QVERIFY(MediaFixtures::makeClip(path(QStringLiteral("bigger.mp4")), spec));
        spec = {};
        spec.container = QStringLiteral("mp4");
        spec.audio = false;
        QVERIFY(MediaFixtures::makeClip(path(QStringLiteral("silent.mp4")), spec));
        spec = {};
        spec.container = QStringLiteral("mp4");
        spec.sampleRate = 48000;
        QVERIFY(MediaFixtures::makeClip(path(QStringLiteral("48k.mp4")), spec));
    }

    // Two alike files joined: the output decodes, holds every picture of
    // both, lasts as long as both together, keeps the codec parameters,
    // and carries the key frames' packets byte for byte, the second file's
    // first one where the first file ends.
    void joinsAlikeFiles_data() { kinds(); }
    void joinsAlikeFiles()
    {
        QFETCH(QString, extension);
        const QString first = path(QStringLiteral("first.") + extension);
        const QString second = path(QStringLiteral("second.") + extension);
        const QString output = path(QStringLiteral("joined.") + extension);
        const Outcome outcome = runCopy({{first}, {second}}, output);
        QVERIFY(outcome.finished);
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.outputFile, output);
        QCOMPARE(outcome.percents.value(outcome.percents.size() - 1), 100L);

        const MediaFixtures::StreamCheck in1 = MediaFixtures::checkStreams(first);
        const MediaFixtures::StreamCheck in2 = MediaFixtures::checkStreams(second);
        const MediaFixtures::StreamCheck out = MediaFixtures::checkStreams(output);
        QVERIFY(out.opened);
        QCOMPARE(out.decodeErrors, 0);
        QVERIFY(out.videoIncreasing);
        QVERIFY(out.videoDtsIncreasing);
        QCOMPARE(out.videoFrames, in1.videoFrames + in2.videoFrames);
        QVERIFY2(qAbs(out.audioSeconds - (in1.audioSeconds + in2.audioSeconds)) < 0.1,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(out.audioSeconds).arg(in1.audioSeconds).arg(in2.audioSeconds)));
        const double length1 = MediaFixtures::probeFile(first).duration;
        const double length2 = MediaFixtures::probeFile(second).duration;
        const double joined = MediaFixtures::probeFile(output).duration;
        QVERIFY2(qAbs(joined - (length1 + length2)) <= 0.041,
                 qPrintable(QStringLiteral("%1 + %2 -> %3").arg(length1).arg(length2).arg(joined)));
        QCOMPARE(MediaFixtures::codecParameters(output), MediaFixtures::codecParameters(first));

        const QVector<PacketFacts> packets = cuttingPackets(output);
        const QVector<PacketFacts> packets1 = cuttingPackets(first), packets2 = cuttingPackets(second);
        QVERIFY(!packets.isEmpty() && !packets1.isEmpty() && !packets2.isEmpty());
        QCOMPARE(packets.first().data, packets1.first().data);
        // The second file's first key frame, where the first file ends.
        const auto join = std::find_if(packets.begin(), packets.end(), [&](const PacketFacts &p) {
            return p.key && p.data == packets2.first().data && qAbs(p.seconds - length1) <= 0.041;
        });
        QVERIFY(join != packets.end());
        QCOMPARE(packets.size(), packets1.size() + packets2.size());
    }

    // A split at wanted times: each part starts at the key frame at or
    // before its time, with that key frame's packet unchanged; the parts
    // hold every picture once and last as long as the source.
    void cutsAtKeyFrames_data()
    {
        // How far the parts' decoded lengths may add up from the source's:
        // an MPEG program stream stamps only some pictures and readers
        // guess the others' times; MP3 frames lean on the frames before
        // them (the bit reservoir), so a part's first ones decode to less
        // (-1: not compared; every packet is counted all the same).
        QTest::addColumn<QString>("extension");
        QTest::addColumn<double>("pictureSlack");
        QTest::addColumn<double>("soundSlack");
        QTest::newRow("MP4, H.264 with B-frames and AAC") << "mp4" << 0.002 << 0.05;
        QTest::newRow("Matroska, millisecond times") << "mkv" << 0.002 << 0.05;
        QTest::newRow("AVI, MPEG-4 and PCM") << "avi" << 0.002 << 0.002;
        QTest::newRow("MPEG program stream") << "mpg" << 0.121 << 0.05;
        QTest::newRow("MP3, sound only") << "mp3" << 0.0 << -1.0;
    }

    void cutsAtKeyFrames()
    {
        QFETCH(QString, extension);
        QFETCH(double, pictureSlack);
        QFETCH(double, soundSlack);
        const QString source = path(QStringLiteral("second.") + extension);
        const QList<double> wanted{0, 1.0, 2.0};
        FfmpegEngine engine;
        const QList<double> cuts = engine.CopyCutPoints(source, wanted);
        QVERIFY2(cuts.size() == wanted.size(), qPrintable(engine.OpenError));
        const QVector<PacketFacts> packets = cuttingPackets(source);
        const QList<double> keys = keyTimes(packets);
        QCOMPARE(cuts.first(), 0.0);
        for (int i = 1; i < cuts.size(); ++i) {
            QVERIFY2(keyAt(packets, cuts[i]), qPrintable(QString::number(cuts[i])));
            QVERIFY(cuts[i] <= wanted[i]);
            QVERIFY2(std::none_of(keys.begin(), keys.end(),
                                  [&](double k) { return k > cuts[i] + 0.0005 && k <= wanted[i]; }),
                     "a later key frame is at or before the wanted time");
            QVERIFY(cuts[i] > cuts[i - 1]);
        }

        const double sourceLength = MediaFixtures::probeFile(source).duration;

        const MediaFixtures::StreamCheck whole = MediaFixtures::checkStreams(source);
        int pictures = 0;
        qsizetype cuttingCount = 0;
        double pictureSeconds = 0, soundSeconds = 0;
        for (int i = 0; i < cuts.size(); ++i) {
            const double end = i + 1 < cuts.size() ? cuts[i + 1] : -1;
            const QString part = path(QStringLiteral("part%1.").arg(i + 1) + extension);
            const Outcome outcome = runCopy({{source, cuts[i], end}}, part);
            QVERIFY2(outcome.outputFile == part, qPrintable(outcome.errorText()));
            const MediaFixtures::StreamCheck check = MediaFixtures::checkStreams(part);
            QCOMPARE(check.decodeErrors, 0);
            QVERIFY(check.videoDtsIncreasing);
            pictures += check.videoFrames;
            const QVector<PacketFacts> partPackets = cuttingPackets(part);
            QVERIFY(!partPackets.isEmpty());
            cuttingCount += partPackets.size();
            const PacketFacts *key = i == 0 ? &packets.first() : keyAt(packets, cuts[i]);
            QVERIFY(key);
            QCOMPARE(partPackets.first().data, key->data);
            QVERIFY(partPackets.first().key);
            const double length = MediaFixtures::probeFile(part).duration;
            const double expected = (end < 0 ? sourceLength : end) - cuts[i];
            QVERIFY2(qAbs(length - expected) <= 0.041,
                     qPrintable(QStringLiteral("part %1: %2 s, cut %3 s").arg(i + 1).arg(length).arg(expected)));
            QCOMPARE(MediaFixtures::codecParameters(part), MediaFixtures::codecParameters(source));
            pictureSeconds += check.videoSeconds;

            soundSeconds += check.audioSeconds;
        }
        QCOMPARE(pictures, whole.videoFrames);
        QCOMPARE(cuttingCount, packets.size());
        // The decoded lengths add up.
        QVERIFY2(qAbs(pictureSeconds - whole.videoSeconds) <= pictureSlack,
                 qPrintable(QStringLiteral("%1 %2").arg(pictureSeconds).arg(whole.videoSeconds)));
        QVERIFY2(soundSlack < 0 || qAbs(soundSeconds - whole.audioSeconds) <= soundSlack,
                 qPrintable(QStringLiteral("%1 %2").arg(soundSeconds).arg(whole.audioSeconds)));
    }

    // Raw samples cut anywhere: the parts of a WAV file start at the very
    // times asked, and the parts' samples, and a join's, are the sources'
    // bytes, none lost or doubled.
    void cutsRawSamplesAnywhere()
    {
        const QString first = path(QStringLiteral("first.wav")), second = path(QStringLiteral("second.wav"));
        const auto samples = [](const QString &file) {
            QByteArray bytes;
            for (const PacketFacts &p : MediaFixtures::readPackets(file))
                bytes += p.data;
            return bytes;
        };
        const QList<double> wanted{0, 1.0, 2.5};
        FfmpegEngine engine;
        QCOMPARE(engine.CopyCutPoints(second, wanted), wanted);
        const qint64 total = MediaFixtures::checkStreams(second).audioSamples;
        QByteArray parts;
        for (int i = 0; i < wanted.size(); ++i) {
            const double end = i + 1 < wanted.size() ? wanted[i + 1] : -1;
            const QString part = path(QStringLiteral("part%1.wav").arg(i + 1));
            const Outcome outcome = runCopy({{second, wanted[i], end}}, part);
            QVERIFY2(outcome.outputFile == part, qPrintable(outcome.errorText()));
            const qint64 until = end < 0 ? total : std::llround(end * 44100);
            QCOMPARE(MediaFixtures::checkStreams(part).audioSamples, until - std::llround(wanted[i] * 44100));
            parts += samples(part);
        }
        QCOMPARE(parts, samples(second));
        const QString joined = path(QStringLiteral("joined-samples.wav"));
        const Outcome outcome = runCopy({{first}, {second}}, joined);
        QVERIFY2(outcome.outputFile == joined, qPrintable(outcome.errorText()));
        QCOMPARE(samples(joined), samples(first) + samples(second));
    }

    // Files that differ are refused naming the item and each difference;
    // a job given them fails and writes nothing.
    void refusesFilesThatDiffer_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("reasons");
        QTest::newRow("picture size") << "first.mp4" << "bigger.mp4" << "out.mp4"
                                      << QStringList{"Item 2 (%2) differs from item 1 (%1)",
                                                     "picture size 320x240, not 160x120"};
        QTest::newRow("codecs") << "first.avi" << "first.mp4" << "out.avi"
                                << QStringList{"Item 2 (%2) differs from item 1 (%1)", "video codec h264, not mpeg4",
                                               "sound codec aac, not pcm_s16le"};
        QTest::newRow("no sound") << "first.mp4" << "silent.mp4" << "out.mp4"
                                  << QStringList{"no sound, where item 1 has some"};
        QTest::newRow("sample rate") << "first.mp4" << "48k.mp4" << "out.mp4"
                                     << QStringList{"sample rate 48000 Hz, not 44100 Hz"};
        QTest::newRow("container of the output") << "first.avi" << "second.avi" << "out.mp4"
                                                 << QStringList{"cannot hold the pcm_s16le sound of item 1 (%1)"};
        QTest::newRow("no container") << "first.mp4" << "second.mp4" << "out.xyz"
                                      << QStringList{"its extension names no container"};
    }

    void refusesFilesThatDiffer()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, output);
        QFETCH(QStringList, reasons);
        const QString folder = path(QStringLiteral("refused"));
        QDir().mkpath(folder);
        const QString out = folder + QLatin1Char('/') + output;
        FfmpegEngine engine;
        const QString refusal = engine.CopyRefusal({path(first), path(second)}, out, false);
        const auto expanded = [&](QString reason) {
            return reason.replace(QStringLiteral("%1"), path(first)).replace(QStringLiteral("%2"), path(second));
        };
        for (const QString &reason : reasons)
            QVERIFY2(refusal.contains(expanded(reason)), qPrintable(refusal));
        const Outcome outcome = runCopy({{path(first)}, {path(second)}}, out);
        QVERIFY(outcome.finished);
        QVERIFY(outcome.outputFile.isEmpty());
        QCOMPARE(outcome.errors.size(), 1);
        QCOMPARE(outcome.errors.first().first, long(ffmpeg::kErrorImpossible));
        QVERIFY2(outcome.errors.first().second.contains(expanded(reasons.first())), qPrintable(outcome.errorText()));
        QCOMPARE(TestFiles::filesIn(folder), QStringList());
    }

    // Ogg keeps no start time for its sound: a cut inside a file with
    // pictures and sound is refused (the part's sound would be read back
    // out of step); whole files still join.
    void refusesCuttingOggWithPictures()
    {
        const QString clip = path(QStringLiteral("clip.ogv"));
        const QString out = path(QStringLiteral("ogg-cut/1.ogv"));
        QDir().mkpath(path(QStringLiteral("ogg-cut")));
        FfmpegEngine engine;
        QVERIFY2(engine.CopyRefusal({clip}, out, true).contains(QStringLiteral("(Ogg) cannot be cut without converting")),
                 qPrintable(engine.CopyRefusal({clip}, out, true)));
        QCOMPARE(engine.CopyRefusal({clip, clip}, out, false), QString());
        const Outcome outcome = runCopy({{clip, 1.0, -1}}, out);
        QVERIFY(outcome.outputFile.isEmpty());
        QCOMPARE(outcome.errors.value(0).first, long(ffmpeg::kErrorImpossible));
        QCOMPARE(TestFiles::filesIn(path(QStringLiteral("ogg-cut"))), QStringList());
    }

    void alikeFilesAreNotRefused()
    {
        FfmpegEngine engine;
        QCOMPARE(engine.CopyRefusal({path("first.mkv"), path("second.mkv")}, path("any.mkv"), true), QString());
        // The container comes from the output's name: MP4 pictures and sound fit in Matroska.
        QCOMPARE(engine.CopyRefusal({path("first.mp4"), path("second.mp4")}, path("any.mkv"), false), QString());
    }

    // A copy whose name was taken, not to be replaced: the file there is
    // kept, as with a conversion, and no temporary file stays.
    void keepsAFileAtItsNameUnlessReplacing()
    {
        const QString folder = path(QStringLiteral("taken"));
        QDir().mkpath(folder);
        const QString out = folder + QStringLiteral("/joined.mp4");
        QFile kept(out);
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("kept");
        kept.close();
        const Outcome outcome = runCopy({{path("first.mp4")}, {path("second.mp4")}}, out, false);
        QVERIFY(outcome.finished);
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errorText()));
        QVERIFY(outcome.outputFile.isEmpty());
        QVERIFY(outcome.nameTaken);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
        QCOMPARE(TestFiles::filesIn(folder), QStringList{"joined.mp4"});
    }
};

QTEST_GUILESS_MAIN(TestStreamCopy)
#include "tst_streamcopy.moc"
