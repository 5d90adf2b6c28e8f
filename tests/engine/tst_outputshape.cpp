/*
 * Checks that FfmpegEngine's outputs open as other programs expect them. Scaled pictures must show
 * the promised display shape with a round disc staying round. The DVD target must yield 2048-byte
 * packs that dvdauthor accepts, and MP4-family files must place moov before mdat. A local convert
 * runs one job after a callback applies its settings, and collects whether it finished, the error
 * text and JobWarnings. source makes and reuses 1 s disc clips per frame size. discShape and
 * topLevelBoxes examine the decoded picture and the file's box layout.
 */
#include "engine/ffmpeg/FfmpegEngine.h"
#include "support/ChoicePositions.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using MediaFixtures::ClipSpec;

// Outputs as other programs open them: pictures keep their shape when the
// frame size changes, DVD authoring takes the DVD target, and MP4-family
// files carry their index before the media data.
namespace {

// Rows of the scenario lists the cases use.
const long kAvi = Choice::format("AVI"), kMpeg = Choice::format("MPEG"), kMov = Choice::format("MOV"),
           kMp4 = Choice::format("MP4"), k3gp = Choice::format("3GP");
const long kDefaultVideo = Choice::videoCodec("default"), kDivx = Choice::videoCodec("divx"),
           kMpeg2Dvd = Choice::videoCodec("mpeg2"), kH263 = Choice::videoCodec("h263");
const long kDefaultSound = Choice::audioCodec("default"), kMp2 = Choice::audioCodec("mp2"),
           kMp3 = Choice::audioCodec("mp3");
const long kFps2997 = Choice::frameRate("29.97");

// finished stays false if no Finished arrives within 120 s. error holds all reported messages
// joined, so empty means none.
struct Result
{
    bool finished = false;
    QString error;
    QStringList warnings;
};

// settings runs before OutputFile and ReplaceOutput are set, so a callback cannot change those
// two. PrepareConversion is called before StartConversion, unlike the jobs in the output-files
// test.
Result convert(const QString &input, const QString &output, const std::function<void(FfmpegEngine &)> &settings)
{
    FfmpegEngine engine;
    settings(engine);
    QSignalSpy finished(&engine, &MediaEngine::Finished);
    QSignalSpy errors(&engine, &MediaEngine::ErrorReported);
    Result result;
    engine.OutputFile = output;
    engine.ReplaceOutput = true; // as after the overwrite question's Yes: rows may share an output name
    if (engine.OpenFile(input) != 0) {
        result.error = QStringLiteral("the source did not open");
        return result;
    }
    engine.InputFile = input;
    engine.PrepareConversion();
    engine.StartConversion();
    QElapsedTimer timer;
    timer.start();
    // Polling in 100 ms steps up to 120 s also catches a Finished emitted before the loop starts.
    while (finished.isEmpty() && timer.elapsed() < 120000)
        finished.wait(100);
    // Processing events for 20 ms more lets signals queued around Finished reach the error spy
    // before it is read.
    QTest::qWait(20);
    result.finished = !finished.isEmpty();
    for (const auto &args : errors)
        result.error += args.at(1).toString();
    result.warnings = engine.JobWarnings;
    return result;
}

// Width over height of the bright disc in a picture, in display pixels.
double discShape(const MediaFixtures::Picture &picture, double pixelAspect)
{
    // The bounds start inverted so the first bright pixel sets all four. If none is found, right
    // stays below left and the result is 0.
    int left = picture.width, right = -1, top = picture.height, bottom = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.green(x, y) > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < left || bottom < top)
        return 0;
    // The pixel width is scaled to display width. For example, a disc 90 pixels wide and 120 high
    // with 4:3 pixels gives 90×4/3/120 = 1, round.
    return (right - left + 1) * pixelAspect / (bottom - top + 1);
}

// The top-level boxes of an MP4-family file, in order.
QStringList topLevelBoxes(const QString &path)
{
    QFile file(path);
    QStringList boxes;
    if (!file.open(QIODevice::ReadOnly))
        return boxes;
    qint64 at = 0;
    // Each box needs at least an 8-byte header: a big-endian 32-bit size then a four-character
    // type.
    while (at + 8 <= file.size()) {
        file.seek(at);
        const QByteArray head = file.read(16);
        quint64 size = quint32(uchar(head[0])) << 24 | quint32(uchar(head[1])) << 16 | quint32(uchar(head[2])) << 8
                       | quint32(uchar(head[3]));
        // Size 1 means a 64-bit size follows in bytes 8 to 15. The head.size() check guards a
        // short read near the end of the file.
        if (size == 1 && head.size() == 16) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = size << 8 | uchar(head[i]);
        }
        boxes << QString::fromLatin1(head.mid(4, 4));
        // Size 0 (to end of file) or any value below the header size ends the walk, which also
        // prevents an endless loop at the same offset.
        if (size < 8)
            break;
        // A box of size 32 at offset 0 moves the next read to offset 32.
        at += qint64(size);
    }
    return boxes;
}

} // namespace

class TestOutputShape : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_env;
    // Shared by all cases. Sources and outputs live here, so cached source clips survive from row
    // to row.
    QTemporaryDir m_dir;
    QString source(int width, int height);

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void pictureKeepsItsShape_data();
    void pictureKeepsItsShape();
    void dvdTarget_isAcceptedByAuthoring();
    void dvdCodecWithOtherSettings_warnsAndWritesPlainMpeg();
    void mp4Family_indexComesFirst_data();
    void mp4Family_indexComesFirst();
};

QString TestOutputShape::source(int width, int height)
{
    const QString file = m_dir.filePath(QStringLiteral("disc-%1x%2.avi").arg(width).arg(height));
    // Rows with the same frame size reuse one clip.
    if (QFile::exists(file))
        return file;
    ClipSpec spec;
    spec.seconds = 1;
    spec.width = width;
    spec.height = height;
    spec.disc = true;
    spec.audio = false;
    // The clip is 1 s of a drawn disc without sound. An empty return tells the caller that making
    // it failed.
    return MediaFixtures::makeClip(file, spec) ? file : QString();
}

void TestOutputShape::pictureKeepsItsShape_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<long>("format");
    QTest::addColumn<long>("codec");
    QTest::addColumn<long>("resolution");
    // For the letterbox row: 288 rows of frame carry 262 rows of 16:9 picture, so the frame shows
    // 16/9 × 262/288 ≈ 1.617.
    QTest::addColumn<double>("display"); // the output frame's width over height as shown

    // A named size keeps the source's shape through the pixel shape.
    QTest::newRow("16:9 to 720x480 WideScreen") << 640 << 360 << kAvi << kDivx << Choice::resolution("720x480") << 16 / 9.0;
    QTest::newRow("16:9 to 352x288 CIF") << 640 << 360 << kAvi << kDivx << Choice::resolution("352x288") << 16 / 9.0;
    QTest::newRow("4:3 to 352x288 CIF") << 320 << 240 << kAvi << kDivx << Choice::resolution("352x288") << 4 / 3.0;
    QTest::newRow("2.35:1 to 704x576 Quad CIF") << 470 << 200 << kAvi << kDivx << Choice::resolution("704x576") << 2.35;
    // An entry that names a shape shows that shape; another picture gets bars.
    QTest::newRow("4:3 to 720x480 WideScreen") << 320 << 240 << kAvi << kDivx << Choice::resolution("720x480") << 16 / 9.0;
    QTest::newRow("2.35:1 to 720x480 WideScreen")
        << 470 << 200 << kAvi << kDivx << Choice::resolution("720x480") << 16 / 9.0;
    QTest::newRow("16:9 to 320x240 FullScreen") << 640 << 360 << kAvi << kDivx << Choice::resolution("320x240") << 4 / 3.0;
    QTest::newRow("4:3 to 320x136 Cinema") << 320 << 240 << kAvi << kDivx << Choice::resolution("320x136") << 2.35;
    QTest::newRow("16:9 to 480x272 WideScreen in MP4")
        << 640 << 360 << kMp4 << kDefaultVideo << Choice::resolution("480x272") << 16 / 9.0;
    // Letterbox entries: the picture of that height, showing the source's shape.
    QTest::newRow("16:9 to 352x288 Letterbox")
        << 640 << 360 << kAvi << kDivx << Choice::resolution("352x288-letterbox") << 16 / 9.0 * 262 / 288;
    // Codecs that cannot carry every pixel shape: bars instead.
    QTest::newRow("16:9 to 176x144 H.263 in 3GP")
        << 640 << 360 << k3gp << kH263 << Choice::resolution("176x144") << 4 / 3.0;
    QTest::newRow("4:3 to 720x480 MPEG-2") << 320 << 240 << kMpeg << kMpeg2Dvd << Choice::resolution("720x480") << 16 / 9.0;
    QTest::newRow("2.35:1 to 704x576 MPEG-2") << 470 << 200 << kMpeg << kMpeg2Dvd << Choice::resolution("704x576") << 2.21;
}

// The frame shows the shape its entry promises, and a disc drawn round in
// the source is round in the output, in display pixels.
void TestOutputShape::pictureKeepsItsShape()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(long, format);
    QFETCH(long, codec);
    QFETCH(long, resolution);
    QFETCH(double, display);
    const QString input = source(width, height);
    QVERIFY(!input.isEmpty());
    // Each row writes its own file named by its data tag, so rows never overwrite each other's
    // output.
    const QString output = m_dir.filePath(QStringLiteral("shape-%1.out").arg(QTest::currentDataTag()));
    const Result result = convert(input, output, [&](FfmpegEngine &e) {
        e.OutputFormat = format;
        e.VideoCodec = codec;
        e.AudioCodec = kDefaultSound;
        e.VideoResolution = resolution;
    });
    QVERIFY2(result.finished && result.error.isEmpty(), qPrintable(result.error));
    const MediaFixtures::FileFacts facts = MediaFixtures::probeFile(output);
    QVERIFY(facts.width > 0 && facts.height > 0);
    // Missing or zero sample-aspect values count as square pixels.
    const double pixelAspect = facts.sarNum > 0 && facts.sarDen > 0 ? double(facts.sarNum) / facts.sarDen : 1.0;
    const double shown = facts.width * pixelAspect / facts.height;
    // A 1% tolerance applies. For example, a 720x480 frame with 32:27 pixels shows 720×32/27/480 ≈
    // 1.778, which is 16:9.
    QVERIFY2(std::abs(shown / display - 1) <= 0.01, qPrintable(QStringLiteral("%1x%2 with pixels %3:%4 shows %5, not %6")
                                                                   .arg(facts.width)
                                                                   .arg(facts.height)
                                                                   .arg(facts.sarNum)
                                                                   .arg(facts.sarDen)
                                                                   .arg(shown)
                                                                   .arg(display)));
    const auto pictures = MediaFixtures::decodePictures(output, 1);
    QCOMPARE(pictures.size(), 1);
    // The disc must measure within 4% of round, using the same pixel shape as the display check.
    const double roundness = discShape(pictures.first(), pixelAspect);
    QVERIFY2(std::abs(roundness - 1) <= 0.04,
             qPrintable(QStringLiteral("the disc is %1 times as wide as high").arg(roundness)));
}

void TestOutputShape::dvdTarget_isAcceptedByAuthoring()
{
    const QString input = source(640, 360);
    QVERIFY(!input.isEmpty());
    ClipSpec spec;
    spec.seconds = 2;
    spec.width = 640;
    spec.height = 360;
    const QString withSound = m_dir.filePath(QStringLiteral("dvd-source.avi"));
    QVERIFY(MediaFixtures::makeClip(withSound, spec));
    const QString output = m_dir.filePath(QStringLiteral("dvd.mpg"));
    // The source with sound is used because the DVD settings include an MP2 track at 48000 Hz.
    const Result result = convert(withSound, output, [](FfmpegEngine &e) {
        e.OutputFormat = kMpeg;
        e.VideoCodec = kMpeg2Dvd;
        e.VideoResolution = Choice::resolution("720x480");
        e.VideoFPSPreset = kFps2997;
        e.AudioCodec = kMp2;
        e.AudioSampleRate = 48000;
    });
    QVERIFY2(result.finished && result.error.isEmpty(), qPrintable(result.error));
    // These are all settings a DVD takes, so any warning is a failure.
    QVERIFY2(result.warnings.isEmpty(), qPrintable(result.warnings.join(QLatin1Char('\n'))));

    // A DVD stream is made of 2048-byte packs, each starting with a pack header.
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    // Over 4096 bytes and a multiple of 2048 means at least 6144 bytes, three packs, so a second
    // pack at offset 2048 exists.
    QVERIFY(data.size() > 4096);
    QCOMPARE(data.size() % 2048, 0);
    // The MPEG program-stream pack start code, expected at the start of the first two packs.
    const QByteArray packStart("\x00\x00\x01\xba", 4);
    QCOMPARE(data.mid(0, 4), packStart);
    QCOMPARE(data.mid(2048, 4), packStart);

    const QString dvdauthor = QStandardPaths::findExecutable(QStringLiteral("dvdauthor"));
    // The skip comes after the pack checks, so those still run without dvdauthor.
    if (dvdauthor.isEmpty())
        QSKIP("dvdauthor is not installed (scripts/install-deps installs it)");
    QProcess author;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // NTSC matches the 720x480, 29.97 settings of this job.
    env.insert(QStringLiteral("VIDEO_FORMAT"), QStringLiteral("NTSC"));
    author.setProcessEnvironment(env);
    author.setProcessChannelMode(QProcess::MergedChannels);
    // "-o" names the disc folder and "-t" adds the output as a title; merged channels let the ERR
    // check see everything printed.
    author.start(dvdauthor, {QStringLiteral("-o"), m_dir.filePath(QStringLiteral("disc")), QStringLiteral("-t"), output});
    QVERIFY(author.waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(author.readAll());
    QVERIFY2(author.exitStatus() == QProcess::NormalExit && author.exitCode() == 0, qPrintable(said));
    QVERIFY2(!said.contains(QLatin1String("ERR:")), qPrintable(said));
    // A title set VOB under VIDEO_TS shows authoring produced a disc structure.
    QVERIFY(!QDir(m_dir.filePath(QStringLiteral("disc/VIDEO_TS"))).entryList({QStringLiteral("VTS_01_1.VOB")}).isEmpty());
}

// The DVD codec with a size, rate or sound a DVD does not take still
// converts, and the log names what is not right.
void TestOutputShape::dvdCodecWithOtherSettings_warnsAndWritesPlainMpeg()
{
    ClipSpec spec;
    spec.seconds = 1;
    spec.width = 320;
    spec.height = 240;
    const QString input = m_dir.filePath(QStringLiteral("plain-source.avi"));
    QVERIFY(MediaFixtures::makeClip(input, spec));
    const QString output = m_dir.filePath(QStringLiteral("plain.mpg"));
    const Result result = convert(input, output, [](FfmpegEngine &e) {
        e.OutputFormat = kMpeg;
        e.VideoCodec = kMpeg2Dvd;
        e.VideoResolution = Choice::resolution("640x480");
        e.AudioCodec = kMp3;
        e.AudioSampleRate = 44100;
    });
    QVERIFY2(result.finished && result.error.isEmpty(), qPrintable(result.error));
    // One warning must list every mismatch: the frame size, the libmp3lame encoder and the 44100
    // Hz rate.
    QCOMPARE(result.warnings.size(), 1);
    const QString warning = result.warnings.first();
    QVERIFY2(warning.contains(QLatin1String("not one for DVD authoring")), qPrintable(warning));
    QVERIFY2(warning.contains(QLatin1String("640x480")), qPrintable(warning));
    QVERIFY2(warning.contains(QLatin1String("libmp3lame")), qPrintable(warning));
    QVERIFY2(warning.contains(QLatin1String("44100 Hz")), qPrintable(warning));
    // The job still writes decodable video despite the warning.
    QVERIFY(MediaFixtures::checkStreams(output).videoFrames > 0);
}

void TestOutputShape::mp4Family_indexComesFirst_data()
{
    QTest::addColumn<long>("format");
    QTest::newRow("MP4") << kMp4;
    QTest::newRow("MOV") << kMov;
    QTest::newRow("3GP") << k3gp;
}

void TestOutputShape::mp4Family_indexComesFirst()
{
    QFETCH(long, format);
    ClipSpec spec;
    spec.seconds = 1;
    spec.width = 176;
    spec.height = 144;
    const QString input = m_dir.filePath(QStringLiteral("index-source.avi"));
    // All three rows share one source clip, made only by the first row.
    if (!QFile::exists(input))
        QVERIFY(MediaFixtures::makeClip(input, spec));
    const QString output = m_dir.filePath(QStringLiteral("index-%1.out").arg(QTest::currentDataTag()));
    const Result result = convert(input, output, [format](FfmpegEngine &e) {
        e.OutputFormat = format;
        e.VideoCodec = kDefaultVideo;
        e.AudioCodec = kDefaultSound;
    });
    QVERIFY2(result.finished && result.error.isEmpty(), qPrintable(result.error));
    const QStringList boxes = topLevelBoxes(output);
    // ftyp must come first and moov must sit between it and mdat, so a reader finds the index
    // before the media data.
    QVERIFY2(!boxes.isEmpty() && boxes.first() == QLatin1String("ftyp"), qPrintable(boxes.join(QLatin1Char(' '))));
    const qsizetype moov = boxes.indexOf(QLatin1String("moov")), mdat = boxes.indexOf(QLatin1String("mdat"));
    QVERIFY2(moov > 0 && mdat > moov, qPrintable(boxes.join(QLatin1Char(' '))));
    QVERIFY(MediaFixtures::checkStreams(output).videoFrames > 0);
    // Nothing of the second pass is left beside the output.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".*.part")}, QDir::Hidden | QDir::Files).size(), 0);
}

// QTEST_GUILESS_MAIN runs the cases under a QCoreApplication, which provides the event loop the
// spies need without a GUI.
QTEST_GUILESS_MAIN(TestOutputShape)
#include "tst_outputshape.moc"
