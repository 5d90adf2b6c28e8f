// Rendering effect scripts with generated clips, checked on the pictures
// and sound the graph hands out, and through the engine on converted files.
#include "engine/ffmpeg/FfmpegEngine.h"
#include "engine/script/ScriptRender.h"
#include "player/PlayerSource.h"
#include "support/ChoicePositions.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include <fontconfig/fontconfig.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using MediaFixtures::Picture;

namespace {

// What render collected from the graph. If the script file cannot be written, the result comes
// back with no error and no pictures.
struct Rendered
{
    QString error;
    QVector<Picture> pictures;
    int64_t samples = 0;
    int sampleRate = 0, channels = 0;
    // Root mean square per channel over the first sampleRate / 5 samples, for example 8820 at
    // 44100 Hz.
    QVector<double> firstSecondLevels; // RMS per channel over the first 0.2 s
    QVector<double> levels;            // RMS per channel over everything
};

// Reads sample i of one channel as a double near -1..1. Planar formats keep each channel in its
// own data plane; packed formats interleave channels in data[0]. Any other format reads as 0.
double sampleAt(const AVFrame *f, int channel, int i)
{
    const int channels = f->ch_layout.nb_channels;
    switch (f->format) {
    case AV_SAMPLE_FMT_FLTP:
        return reinterpret_cast<const float *>(f->data[channel])[i];
    case AV_SAMPLE_FMT_FLT:
        return reinterpret_cast<const float *>(f->data[0])[i * channels + channel];
    case AV_SAMPLE_FMT_S16P:
        return reinterpret_cast<const int16_t *>(f->data[channel])[i] / 32768.0;
    case AV_SAMPLE_FMT_S16:
        return reinterpret_cast<const int16_t *>(f->data[0])[i * channels + channel] / 32768.0;
    case AV_SAMPLE_FMT_S32:
        return reinterpret_cast<const int32_t *>(f->data[0])[i * channels + channel] / 2147483648.0;
    default:
        return 0;
    }
}

// Writes the text to scriptPath, loads it so relative names resolve from the temporary folder,
// builds the renderer and pulls frames until next returns 0 or less. Pictures are copied and sound
// is summed per channel. A negative return records the renderer's error but keeps what was already
// read.
Rendered render(const QString &scriptPath, const QByteArray &text)
{
    Rendered r;
    QFile file(scriptPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return r;
    file.close();
    avs::ClipPtr clip;
    std::string error;
    if (!avs::loadScriptFile(scriptPath.toStdString(), &clip, &error)) {
        r.error = QString::fromStdString(error);
        return r;
    }
    avs::ScriptRender renderer;
    if (!renderer.build(clip, &error)) {
        r.error = QString::fromStdString(error);
        return r;
    }
    AVFrame *frame = av_frame_alloc();
    bool video = false;
    QVector<double> sums, firstSums;
    int64_t firstCount = 0;
    int rc;
    // The same AVFrame is reused, so it is unreffed after each frame.
    while ((rc = renderer.next(frame, &video)) > 0) {
        if (video) {
            r.pictures.append(MediaFixtures::pictureOf(frame));
        } else {
            r.sampleRate = frame->sample_rate;
            r.channels = frame->ch_layout.nb_channels;
            sums.resize(r.channels);
            firstSums.resize(r.channels);
            for (int i = 0; i < frame->nb_samples; ++i) {
                // The overall sample index decides whether a sample falls in the first fifth of a
                // second.
                const bool first = r.samples + i < r.sampleRate / 5;
                firstCount += first;
                for (int c = 0; c < r.channels; ++c) {
                    const double v = sampleAt(frame, c, i);
                    sums[c] += v * v;
                    if (first)
                        firstSums[c] += v * v;
                }
            }
            r.samples += frame->nb_samples;
        }
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    if (rc < 0)
        r.error = QString::fromStdString(renderer.error());
    for (int c = 0; c < sums.size(); ++c) {
        // The max with 1 keeps a sound-less render from dividing by zero.
        r.levels.append(std::sqrt(sums[c] / std::max<int64_t>(1, r.samples)));
        r.firstSecondLevels.append(std::sqrt(firstSums[c] / std::max<int64_t>(1, firstCount)));
    }
    return r;
}

// The RGB brightness the pattern's top-left block has in a frame.
double expectedBlock(int frame)
{
    // Maps limited-range luma 16..235 to 0..255. For example, luma 126 gives (126 - 16) * 255 /
    // 219 ≈ 128.1.
    return (MediaFixtures::brightnessOfFrame(frame) - 16) * 255.0 / 219;
}

// Brightness of the pattern's top-left block in a picture: where it is.
double blockAt(const Picture &p, double fx, double fy)
{
    // Mean brightness of an 8x8 square centred on the fractional point. On 160x120 at (0.25, 0.25)
    // the square spans x 36..43 and y 26..33.
    return p.brightness(int(p.width * fx) - 4, int(p.height * fy) - 4, 8, 8);
}

// True when some installed font has a glyph for every character.
bool someFontHas(const QString &text)
{
    // Asks fontconfig for fonts whose character set covers every code point of text. Every object
    // it creates is destroyed before returning.
    if (!FcInit())
        return false;
    FcCharSet *chars = FcCharSetCreate();
    for (const char32_t c : text.toUcs4())
        FcCharSetAddChar(chars, c);
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    FcCharSetDestroy(chars);
    FcObjectSet *objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet *fonts = FcFontList(nullptr, pattern, objects);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// The pixels where two pictures of the same size differ.
QVector<bool> differences(const Picture &a, const Picture &b)
{
    // Marks pixels whose green value differs by more than 40. The size is taken from a, so b must
    // be at least as large.
    QVector<bool> out(a.width * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            out[y * a.width + x] = std::abs(a.green(x, y) - b.green(x, y)) > 40;
    return out;
}

} // namespace

// The fixtures are made once in initTestCase, in the temporary folder that each script's relative
// names resolve against.
class TestScriptRender : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_env;
    QTemporaryDir m_dir;
    QString m_clip;    // 2 s 160x120 at 25 fps, tone on the left channel only
    QString m_small;   // 1 s 96x64 at 30 fps, no sound
    QString m_wav;     // 3 s WAV, tone on the right channel only
    QString m_noisy;   // 1 s 160x120 with grain over the pattern
    Picture m_plain;   // frame 0 of m_clip as the reader renders it

    QString path(const QString &name) const { return m_dir.filePath(name); }
    Rendered run(const QByteArray &effects)
    {
        return render(path(QStringLiteral("s.avs")), "clip = DirectShowSource(\"clip.avi\")\r\n" + effects);
    }

private slots:
    void initTestCase();
    void plainScript_keepsClip();
    void geometry_data();
    void geometry();
    void patternMoves_data();
    void patternMoves();
    void borderAndBarColours();
    void fades();
    void reverse_playsFramesBackwards();
    void subtitle_drawsOnlyInItsRegionAndFrames();
    void blurAndSharpen_changeDetail();
    void wavSourceDub_replacesSound();
    void splice_conformsToFirstClip();
    void windowsAndLatin1Paths();
    void utf16Scripts_data();
    void utf16Scripts();
    void subtitle_fallsBackToFontWithGlyphs();
    void engine_opensAndConvertsScript();
    void engine_reportsScriptErrors();
    void resultNotAClip_isRefusedByEveryReader_data();
    void resultNotAClip_isRefusedByEveryReader();
    void player_playsScript();
};

// The noisy clip reuses the first spec, so it is also 160x120, ffv1 and tone-left, but lasts 1 s
// with grain. m_plain is rendered through the reader, so later comparisons see the same decoding
// path as the effects.
void TestScriptRender::initTestCase()
{
    QVERIFY(m_dir.isValid());
    MediaFixtures::ClipSpec spec;
    spec.seconds = 2;
    spec.width = 160;
    spec.height = 120;
    spec.toneChannel = 0;
    spec.container = QStringLiteral("avi");
    spec.videoEncoder = QStringLiteral("ffv1"); // lossless: pixels can be compared exactly
    spec.audioEncoder = QStringLiteral("pcm_s16le");
    m_clip = path(QStringLiteral("clip.avi"));
    QVERIFY(MediaFixtures::makeClip(m_clip, spec));
    spec.noise = true;
    spec.seconds = 1;
    m_noisy = path(QStringLiteral("noisy.avi"));
    QVERIFY(MediaFixtures::makeClip(m_noisy, spec));
    MediaFixtures::ClipSpec small;
    small.seconds = 1;
    small.width = 96;
    small.height = 64;
    small.fps = 30;
    small.audio = false;
    m_small = path(QStringLiteral("small.avi"));
    QVERIFY(MediaFixtures::makeClip(m_small, small));
    MediaFixtures::ClipSpec wav;
    wav.seconds = 3;
    wav.video = false;
    wav.container = QStringLiteral("wav");
    wav.toneChannel = 1;
    m_wav = path(QStringLiteral("dub.wav"));
    QVERIFY(MediaFixtures::makeClip(m_wav, wav));
    const Rendered plain = run("return clip");
    QVERIFY2(plain.error.isEmpty(), qPrintable(plain.error));
    QVERIFY(!plain.pictures.isEmpty());
    m_plain = plain.pictures.first();
}

void TestScriptRender::plainScript_keepsClip()
{
    const Rendered r = run("return clip");
    // 2 s at 25 fps is 50 pictures.
    QCOMPARE(r.pictures.size(), 50);
    QCOMPARE(m_plain.width, 160);
    QCOMPARE(m_plain.height, 120);
    for (int i : {0, 17, 49})
        QVERIFY2(std::abs(blockAt(r.pictures[i], 0.25, 0.25) - expectedBlock(i)) < 6,
                 qPrintable(QString::number(blockAt(r.pictures[i], 0.25, 0.25))));
    QCOMPARE(r.sampleRate, 44100);
    // 2 s at 44100 Hz is 88200 samples, allowed to be off by under 2048.
    QVERIFY(std::abs(r.samples - 88200) < 2048);
    // The tone is on the left only, so the right channel must stay near silent.
    QVERIFY(r.levels[0] > 0.1 && r.levels[1] < 0.01);
}

void TestScriptRender::geometry_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    // Positive sizes are the kept area itself: 100x60 starting at 8,4.
    QTest::newRow("crop") << QByteArray("Crop (clip, 8, 4, 100, 60)") << 100 << 60;
    // 160 - 10 - 30 = 120 wide and 120 - 20 - 40 = 60 high.
    QTest::newRow("crop, negative width and height") << QByteArray("Crop (clip, 10, 20, -30, -40)") << 120 << 60;
    QTest::newRow("crop, zero width and height") << QByteArray("Crop (clip, 16, 8, 0, 0)") << 144 << 112;
    // 160 + 10 + 30 = 200 wide and 120 + 20 + 40 = 180 high.
    QTest::newRow("add borders") << QByteArray("AddBorders (clip, 10, 20, 30, 40)") << 200 << 180;
    QTest::newRow("turn left") << QByteArray("TurnLeft (clip)") << 120 << 160;
    QTest::newRow("turn right") << QByteArray("TurnRight (clip)") << 120 << 160;
    QTest::newRow("turn 180") << QByteArray("Turn180 (clip)") << 160 << 120;
    QTest::newRow("letterbox") << QByteArray("Letterbox (clip, 10, 10, x1=8, x2=8)") << 160 << 120;
    QTest::newRow("letterbox, nothing") << QByteArray("Letterbox (clip, 0, 0)") << 160 << 120;
    QTest::newRow("fade in over no frames") << QByteArray("FadeIn (clip, 0, color=0, fps=24.0)") << 160 << 120;
    QTest::newRow("fade out over no frames") << QByteArray("FadeOut (clip, 0)") << 160 << 120;
    QTest::newRow("add no borders") << QByteArray("AddBorders (clip, 0, 0, 0, 0)") << 160 << 120;
    QTest::newRow("crop nothing off") << QByteArray("Crop (clip, 0, 0, 0, 0)") << 160 << 120;
    QTest::newRow("subtitle, empty text") << QByteArray("Subtitle (clip, \"\")") << 160 << 120;
}

// Each effect must also keep all 50 frames.
void TestScriptRender::geometry()
{
    QFETCH(QByteArray, line);
    const Rendered r = run("return " + line);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.pictures.size(), 50);
    QTEST(r.pictures.first().width, "width");
    QTEST(r.pictures.first().height, "height");
}

// The pattern's uniform top-left block, followed to where each effect puts it.
void TestScriptRender::patternMoves_data()
{
    // The rows give the fractional centre where the block lands. The crop keeps the top-left 80x60
    // quarter, so the block fills it and sits at its centre (0.5, 0.5).
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");

    QTest::newRow("unchanged") << QByteArray("clip") << 0.25 << 0.25;
    QTest::newRow("flip horizontal") << QByteArray("FlipHorizontal (clip)") << 0.75 << 0.25;
    QTest::newRow("flip vertical") << QByteArray("FlipVertical (clip)") << 0.25 << 0.75;
    QTest::newRow("turn left") << QByteArray("TurnLeft (clip)") << 0.25 << 0.75;
    QTest::newRow("turn right") << QByteArray("TurnRight (clip)") << 0.75 << 0.25;
    QTest::newRow("turn 180") << QByteArray("Turn180 (clip)") << 0.75 << 0.75;
    QTest::newRow("crop to the block") << QByteArray("Crop (clip, 0, 0, -80, -60)") << 0.5 << 0.5;
}

// The block's brightness changes from frame to frame, so frames 0 and 30 are each compared with
// that frame's own expected value.
void TestScriptRender::patternMoves()
{
    QFETCH(QByteArray, line);
    QFETCH(double, x);
    QFETCH(double, y);
    const Rendered r = run("return " + line);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    const double block = blockAt(m_plain, 0.25, 0.25);
    for (int frame : {0, 30}) {
        const Picture &p = r.pictures[frame];
        const double expected = expectedBlock(frame);
        QVERIFY2(std::abs(blockAt(p, x, y) - expected) < 6,
                 qPrintable(QStringLiteral("frame %1: %2 at the block, expected %3 (unchanged %4)")
                                .arg(frame)
                                .arg(blockAt(p, x, y))
                                .arg(expected)
                                .arg(block)));
        // The opposite corner does not hold the block.
        if (x != 0.5)
            QVERIFY(std::abs(p.brightness(int(p.width * (1 - x)) - 4, int(p.height * (1 - y)) - 4, 8, 8) - expected) > 6
                    || frame != 0);
    }
}

void TestScriptRender::borderAndBarColours()
{
    // Red borders (16711680) around the picture; the picture inside is kept.
    const Rendered borders = run("return AddBorders (clip, 10, 20, 30, 40, color=16711680)");
    QVERIFY2(borders.error.isEmpty(), qPrintable(borders.error));
    const Picture &b = borders.pictures.first();
    // On the 200x180 result the points sit in the top-left corner, bottom-right corner, left
    // border (x < 10) and right border (x ≥ 170).
    for (const QPoint at : {QPoint(2, 2), QPoint(195, 170), QPoint(4, 100), QPoint(190, 60)}) {
        QVERIFY2(b.red(at.x(), at.y()) > 200 && b.green(at.x(), at.y()) < 50 && b.blue(at.x(), at.y()) < 50,
                 qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    }
    // The picture starts at offset 10,20, so 30,40 here is 20,20 in the plain frame.
    QVERIFY(std::abs(b.brightness(10 + 20, 20 + 20, 8, 8) - m_plain.brightness(20, 20, 8, 8)) < 4);
    // Without a colour the borders are black.
    const Picture black = run("return AddBorders (clip, 8, 8, 8, 8)").pictures.first();
    // A 176-wide strip over the top 6 rows lies inside the 8-pixel top border.
    QVERIFY(black.brightness(0, 0, 176, 6) < 4);

    // Blue bars (255) top and bottom, 8 pixels at the sides.
    const Rendered bars = run("return Letterbox (clip, 16, 12, x1=8, x2=8, color=255)");
    QVERIFY2(bars.error.isEmpty(), qPrintable(bars.error));
    const Picture &l = bars.pictures.first();
    // The points lie in the 16-row top bar, the 12-row bottom bar (rows 108..119), and the
    // 8-column side bars on the left and right (columns from 152).
    for (const QPoint at : {QPoint(80, 4), QPoint(80, 114), QPoint(2, 60), QPoint(156, 60)})
        QVERIFY2(l.blue(at.x(), at.y()) > 200 && l.red(at.x(), at.y()) < 50,
                 qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    // Two sample squares inside the bars must match the plain picture, so Letterbox paints over
    // the picture without moving it.
    QVERIFY(std::abs(l.brightness(20, 20, 8, 8) - m_plain.brightness(20, 20, 8, 8)) < 4);
    QVERIFY(std::abs(l.brightness(120, 90, 8, 8) - m_plain.brightness(120, 90, 8, 8)) < 4);
}

void TestScriptRender::fades()
{
    // Over 25 frames frame 0 is near black, frame 12 is part way, and frame 30 is back to the
    // plain picture.
    const Rendered in = run("return FadeIn (clip, 25, color=0, fps=24.0)");
    QVERIFY2(in.error.isEmpty(), qPrintable(in.error));
    QVERIFY(in.pictures.first().brightness(0, 0, 160, 120) < 3);
    QVERIFY(in.pictures[12].brightness(0, 0, 160, 120) > 20);
    const Rendered plain = run("return clip");
    QVERIFY(std::abs(in.pictures[30].brightness(0, 0, 160, 120) - plain.pictures[30].brightness(0, 0, 160, 120)) < 2);
    // The sound fades in with the picture.
    QVERIFY(in.firstSecondLevels[0] < plain.firstSecondLevels[0] * 0.5);

    // 16777215 is white, so the last of the 10 fading frames must come out bright. Frame 20 is
    // before the fade and stays as it was.
    const Rendered out = run("return FadeOut (clip, 10, color=16777215)");
    QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
    QVERIFY(out.pictures.last().brightness(0, 0, 160, 120) > 225); // towards white
    QVERIFY(std::abs(out.pictures[20].brightness(0, 0, 160, 120) - plain.pictures[20].brightness(0, 0, 160, 120)) < 2);
}

void TestScriptRender::reverse_playsFramesBackwards()
{
    // Each picture's block brightness is turned back into luma, the inverse of expectedBlock, and
    // then into its source frame, which must be 49 - i. The sound must keep its 2 s length.
    const Rendered r = run("return Reverse (clip)");
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.pictures.size(), 50);
    for (int i = 0; i < 50; ++i) {
        const int luma = int(std::lround(blockAt(r.pictures[i], 0.25, 0.25) * 219 / 255.0 + 16));
        QCOMPARE(MediaFixtures::frameOfBrightness(luma), 49 - i);
    }
    QVERIFY(std::abs(r.samples - 88200) < 2048);
}

// An unknown font still draws, since the call has to succeed with text pixels. The region is x
// 58..157 and y 78..105: a 20-point line above the baseline at y=100.
void TestScriptRender::subtitle_drawsOnlyInItsRegionAndFrames()
{
    const Rendered plain = run("return clip");
    const Rendered r = run("return Subtitle (clip, \"HELLO\", x=60, y=100, font=\"No Such Font\", size=20, "
                           "text_color=16777215, first_frame=5, last_frame=10)");
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.pictures.size(), plain.pictures.size());
    const QRect region(58, 78, 100, 28); // the text's box, left edge at x, baseline at y
    for (int f = 0; f < r.pictures.size(); ++f) {
        const Picture &a = r.pictures[f], &b = plain.pictures[f];
        int inside = 0, outside = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const bool differs = std::abs(a.green(x, y) - b.green(x, y)) > 40;
                (region.contains(x, y) ? inside : outside) += differs;
            }
        QVERIFY2(outside == 0, qPrintable(QStringLiteral("frame %1: %2 pixels outside").arg(f).arg(outside)));
        // first_frame and last_frame are inclusive: frames 5 through 10 carry the text.
        if (f >= 5 && f <= 10)
            QVERIFY2(inside > 40, qPrintable(QStringLiteral("frame %1: %2 pixels of text").arg(f).arg(inside)));
        else
            QVERIFY2(inside == 0, qPrintable(QStringLiteral("frame %1: text outside its frames").arg(f)));
    }
    // Without frame numbers the text stays to the last frame, at the
    // default place (top left) in the default yellow.
    const Rendered whole = run("return Subtitle (clip, \"HELLO\")");
    QVERIFY2(whole.error.isEmpty(), qPrintable(whole.error));
    // Yellow is counted as red and green above 200 with blue below 80, in a 72x24 strip at the top
    // left, on both the first and the last frame.
    for (const int f : {0, 49}) {
        int yellow = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 8; x < 80; ++x)
                yellow += whole.pictures[f].red(x, y) > 200 && whole.pictures[f].green(x, y) > 200
                          && whole.pictures[f].blue(x, y) < 80;
        QVERIFY2(yellow > 20, qPrintable(QStringLiteral("frame %1: %2 yellow pixels").arg(f).arg(yellow)));
    }
}

void TestScriptRender::blurAndSharpen_changeDetail()
{
    // Uses the grainy clip so blur has fine detail to remove. A render with no pictures gives -1,
    // which fails the checks below.
    const auto detail = [this](const QByteArray &effect) {
        const Rendered r = render(path(QStringLiteral("noisy.avs")),
                                  "clip = DirectShowSource(\"noisy.avi\")\nreturn " + effect);
        return r.pictures.isEmpty() ? -1.0 : r.pictures.first().detail();
    };
    const double plain = detail("clip");
    const double blurred = detail("Blur (clip, 1.58)");
    const double lightBlur = detail("Blur (clip, 0.5)");
    const double sharpened = detail("Sharpen (clip, 1)");
    const double blurNegative = detail("Blur (clip, -1)");
    const double none = detail("Blur (clip, 0)");
    // A lighter blur must remove less detail than the strongest one, so the amount is graded
    // rather than switched on and off.
    QVERIFY2(lightBlur < plain * 0.95 && lightBlur > blurred, qPrintable(QStringLiteral("%1").arg(lightBlur)));
    QVERIFY2(blurred < plain * 0.9, qPrintable(QStringLiteral("%1 vs %2").arg(blurred).arg(plain)));
    QVERIFY2(sharpened > plain * 1.1, qPrintable(QStringLiteral("%1 vs %2").arg(sharpened).arg(plain)));
    QVERIFY(blurNegative > plain * 1.1); // a negative blur sharpens
    // An amount of 0 must leave detail within 0.5 of the plain picture.
    QVERIFY(std::abs(none - plain) < 0.5);
}

void TestScriptRender::wavSourceDub_replacesSound()
{
    // The clip's tone is on the left, the WAV's on the right.
    for (const QByteArray &dub : {QByteArray("AudioDub"), QByteArray("AudioDubEx")}) {
        // Both dub functions are run the same way; here the picture is the first argument for
        // each.
        const Rendered r = run("audio = WavSource (\"dub.wav\")\r\nreturn " + dub + "(clip, audio)");
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.pictures.size(), 50);
        QVERIFY2(r.levels[0] < 0.01 && r.levels[1] > 0.1,
                 qPrintable(QStringLiteral("%1 %2").arg(r.levels[0]).arg(r.levels[1])));
        // The 3 s sound is cut to the 2 s picture.
        QVERIFY2(std::abs(r.samples - 88200) < 2048, qPrintable(QString::number(r.samples)));
    }
}

void TestScriptRender::splice_conformsToFirstClip()
{
    // 2 s 160x120 25 fps with sound, then 1 s 96x64 30 fps without.
    const Rendered r = render(path(QStringLiteral("splice.avs")),
                              "a = DirectShowSource(\"clip.avi\")\nb = DirectShowSource(\"small.avi\")\nreturn a ++ b");
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    // 50 frames and the 1 s small clip converted to 25 fps, 25 more, make 75.
    QCOMPARE(r.pictures.size(), 75);
    for (const Picture &p : r.pictures) {
        QCOMPARE(p.width, 160);
        QCOMPARE(p.height, 120);
    }
    // The smaller clip is scaled up into the frame (same shape here: no bars).
    QVERIFY(r.pictures.last().brightness(0, 0, 160, 120) > 20);
    // Silence for the clip without sound keeps the sound as long as the picture.
    QVERIFY2(std::abs(r.samples - 3 * 44100) < 2048, qPrintable(QString::number(r.samples)));
    // Other way round: the sound takes the first sound's rate, the small
    // clip's size wins and the 4:3 clip gets bars at the sides.
    const Rendered back = render(path(QStringLiteral("splice2.avs")),
                                 "return DirectShowSource(\"small.avi\") ++ DirectShowSource(\"clip.avi\")");
    QVERIFY2(back.error.isEmpty(), qPrintable(back.error));
    QCOMPARE(back.pictures.last().width, 96);
    QCOMPARE(back.pictures.last().height, 64);
    // Scaled to 64 rows, the 4:3 clip is about 85 columns wide, which leaves about 5 black columns
    // on each side; the first 4 are checked.
    QVERIFY(back.pictures.last().brightness(0, 0, 4, 64) < 3);
    QVERIFY2(std::abs(back.pictures.size() - 90) <= 1, qPrintable(QString::number(back.pictures.size())));
    QVERIFY2(std::abs(back.samples - 3 * 44100) < 2048, qPrintable(QString::number(back.samples)));
}

void TestScriptRender::windowsAndLatin1Paths()
{
    const Rendered windows = render(path(QStringLiteral("w.avs")), "\r\nreturn DirectShowSource(\"D:\\x.avi\")");
    QVERIFY(windows.error.startsWith(QStringLiteral("line 2: cannot open source D:\\x.avi: it is a Windows path")));
    // A script in Latin-1 (not valid UTF-8) names a file whose name has an é.
    QVERIFY(QFile::copy(m_clip, path(QStringLiteral("caf\u00e9.avi"))));
    const Rendered latin1 = render(path(QStringLiteral("l.avs")), "return DirectShowSource(\"caf\xE9.avi\")");
    QVERIFY2(latin1.error.isEmpty(), qPrintable(latin1.error));
    const Rendered utf8 = render(path(QStringLiteral("u.avs")), "return DirectShowSource(\"caf\xC3\xA9.avi\")");
    QVERIFY2(utf8.error.isEmpty(), qPrintable(utf8.error));
    QCOMPARE(utf8.pictures.size(), 50);
}

// A script saved as UTF-16 (with its byte order mark) reads as the same
// script in UTF-8; UTF-16 that is broken or has no mark is refused with
// what the file is, not as a NUL character on line 1.
void TestScriptRender::utf16Scripts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error"); // empty: read

    // The comment holds characters outside Latin-1, so only a real Unicode decoding reads the
    // script. The file name needs é decoded correctly.
    const QString script = QStringLiteral("# \u65e5\u672c\r\nreturn DirectShowSource(\"caf\u00e9 16.avi\")\r\n");
    auto encoded = [&](QStringEncoder::Encoding encoding, bool mark) {
        auto encoder = QStringEncoder(encoding, mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
        return QByteArray(encoder(script));
    };
    const QByteArray little = encoded(QStringEncoder::Utf16LE, true);
    QTest::newRow("UTF-16LE") << little << "";
    QTest::newRow("UTF-16BE") << encoded(QStringEncoder::Utf16BE, true) << "";
    QTest::newRow("UTF-8 with mark") << encoded(QStringEncoder::Utf8, true) << "";
    QTest::newRow("UTF-16LE without mark")
        << encoded(QStringEncoder::Utf16LE, false)
        << "the script is not UTF-8 or ANSI text: it looks like UTF-16 without a byte order mark";
    // One byte extra leaves half a UTF-16 unit at the end.
    QTest::newRow("UTF-16LE, odd length") << little + 'x'
                                          << "the script is not UTF-8 or ANSI text: it starts as UTF-16 but is not "
                                             "whole UTF-16 characters";
    // In little-endian order these bytes make the unit D800, a high surrogate with no low one
    // after it.
    QTest::newRow("UTF-16LE, lone surrogate") << little + QByteArray("\x00\xD8", 2)
                                              << "the script is not UTF-8 or ANSI text: it starts as UTF-16 but is "
                                                 "not whole UTF-16 characters";
}

void TestScriptRender::utf16Scripts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const QString copy = path(QStringLiteral("caf\u00e9 16.avi"));
    // The copy is made once; later data rows find it already there.
    QVERIFY(QFile::exists(copy) || QFile::copy(m_clip, copy));
    const QString script = path(QStringLiteral("utf16.avs"));
    const Rendered r = render(script, bytes);
    if (error.isEmpty()) {
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.pictures.size(), 50);
    } else {
        // The message names the script file, as errors in reading the file come before any line of
        // the script.
        QCOMPARE(r.error, QStringLiteral("cannot read the script ") + script + QStringLiteral(": ") + error);
    }
}

// drawtext draws from one face; a family without the text's glyphs would
// draw the same empty box for every character. The reader picks a font
// that has them, so two different characters draw different shapes.
void TestScriptRender::subtitle_fallsBackToFontWithGlyphs()
{
    const QString sun = QStringLiteral("\u65e5"), book = QStringLiteral("\u672c");
    if (!someFontHas(sun + book))
        QSKIP("no installed font has Japanese glyphs (scripts/install-deps installs fonts-vlgothic)");
    const Rendered plain = run("return clip");
    QVector<QVector<bool>> drawn;
    // Each of the two characters is drawn alone at the same place and size, and the changed pixels
    // of frame 0 are kept as a mask.
    for (const QString &text : {sun, book}) {
        const Rendered r = run("return Subtitle (clip, \"" + text.toUtf8()
                               + "\", x=40, y=90, font=\"DejaVu Sans\", size=48, text_color=16777215)");
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        drawn.append(differences(r.pictures[0], plain.pictures[0]));
        QVERIFY2(drawn.last().count(true) > 100,
                 qPrintable(text + QStringLiteral(": %1 pixels drawn").arg(drawn.last().count(true))));
    }
    // The masks must differ in over 100 pixels; the same box for both characters would give nearly
    // equal masks.
    int unlike = 0;
    for (qsizetype i = 0; i < drawn[0].size(); ++i)
        unlike += drawn[0][i] != drawn[1][i];
    QVERIFY2(unlike > 100, qPrintable(QStringLiteral("the two characters differ in %1 pixels only").arg(unlike)));
}

void TestScriptRender::engine_opensAndConvertsScript()
{
    const QString script = path(QStringLiteral("engine.avs"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The crop 8,0,-8,0 gives 160 - 8 - 8 = 144 wide. The splice of 2 s and 1 s lasts 3 s at the
    // first clip's 25 fps. AudioDub takes the WAV's 44100 Hz.
    file.write("#The files:\r\nFile1 = Directshowsource(\"clip.avi\")\r\nFile2 = Directshowsource(\"small.avi\")\r\n"
               "videoclip = File1 ++ File2\r\n\r\n#The effects:\r\nvideoclip = Crop (videoclip, 8, 0, -8, 0)\r\n"
               "audio = WavSource (\"dub.wav\")\r\n\r\n#Return the results:\r\nreturn AudioDub(videoclip, audio)\r\n");
    file.close();
    FfmpegEngine engine;
    QCOMPARE(engine.OpenFile(script), 0L);
    QCOMPARE(engine.InfoVideoResolution, QStringLiteral("144x120"));
    QCOMPARE(engine.InfoDurationSeconds, 3L);
    QCOMPARE(engine.InfoVideoFPS, QStringLiteral("25"));
    QCOMPARE(engine.InfoAudioSample, QStringLiteral("44100 Hz"));
    // "Same" codecs: a script has no packets to copy, so it is encoded.
    engine.OutputFormat = Choice::format("AVI");
    engine.VideoCodec = Choice::videoCodec("same");
    engine.AudioCodec = Choice::audioCodec("same");
    engine.OutputFile = path(QStringLiteral("engine.avi"));
    engine.InputFile = script;
    QSignalSpy finished(&engine, &MediaEngine::Finished);
    QSignalSpy errors(&engine, &MediaEngine::ErrorReported);
    engine.PrepareConversion();
    engine.StartConversion();
    QVERIFY(finished.wait(60000));
    // first() is called only when the spy is not empty.
    QVERIFY2(errors.isEmpty(), errors.isEmpty() ? "" : qPrintable(errors.first().at(1).toString()));
    QCOMPARE(engine.OutputFile, path(QStringLiteral("engine.avi")));
    const MediaFixtures::FileFacts facts = MediaFixtures::decodeFacts(engine.OutputFile);
    QCOMPARE(facts.width, 144);
    QCOMPARE(facts.height, 120);
    // 75 decoded pictures: 50 from clip.avi plus 25 from small.avi at 25 fps.
    QCOMPARE(facts.decodedVideoFrames, 75);
    QVERIFY(!facts.audioCodec.isEmpty());
    QVERIFY2(std::abs(facts.duration - 3.0) < 0.15, qPrintable(QString::number(facts.duration)));
}

void TestScriptRender::engine_reportsScriptErrors()
{
    const QString script = path(QStringLiteral("broken.avs"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("v = DirectShowSource(\"clip.avi\")\r\n\r\nv = Tweak(v, hue=10)\r\nreturn v\r\n");
    file.close();
    FfmpegEngine engine;
    QVERIFY(engine.OpenFile(script) != 0);
    // The engine puts the script's path before the reader's line-numbered message.
    QCOMPARE(engine.OpenError, script + QStringLiteral(": line 3: unknown function Tweak"));
    // A job started on it anyway fails with the same reason and leaves no file.
    engine.OutputFile = path(QStringLiteral("broken.avi"));
    engine.InputFile = script;
    QSignalSpy finished(&engine, &MediaEngine::Finished);
    QSignalSpy errors(&engine, &MediaEngine::ErrorReported);
    // The job is started without PrepareConversion, on a script that failed to open.
    engine.StartConversion();
    QVERIFY(finished.wait(30000));
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().at(1).toString().contains(QStringLiteral("line 3: unknown function Tweak")));
    QVERIFY(engine.OutputFile.isEmpty());
    QVERIFY(!QFile::exists(path(QStringLiteral("broken.avi"))));
    // No hidden file whose name starts with ".broken" is left in the folder.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".broken*")}, QDir::Hidden | QDir::Files).size(), 0);
}

// A script whose result is not a clip: the file reader, the engine's open
// and job, the player and the renderer each refuse it with the line and
// reason, and nothing is written.
void TestScriptRender::resultNotAClip_isRefusedByEveryReader_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("number") << QByteArray("last=5") << "line 1: the script's result is not a clip (it is the number 5)";
    QTest::newRow("text") << QByteArray("DirectShowSource(\"clip.avi\")\r\nlast = \"clip.avi\"\r\n")
                          << "line 2: the script's result is not a clip (it is a text)";
    QTest::newRow("boolean") << QByteArray("last = false")
                             << "line 1: the script's result is not a clip (it is the value false)";
    QTest::newRow("nothing") << QByteArray("# nothing here\n")
                             << "line 1: the script's result is not a clip (nothing in the script gives a clip)";
}

void TestScriptRender::resultNotAClip_isRefusedByEveryReader()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    const QString script = path(QStringLiteral("noclip.avs"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();

    // The same file goes through the file reader, the renderer, the engine's open and job, and the
    // player, and each must give the same reason.
    avs::ClipPtr clip;
    std::string error;
    QVERIFY(!avs::loadScriptFile(script.toStdString(), &clip, &error));
    QCOMPARE(QString::fromStdString(error), reason);
    avs::ScriptRender renderer;
    // Given a null clip, the renderer refuses it without a line number.
    QVERIFY(!renderer.build(nullptr, &error));
    QCOMPARE(QString::fromStdString(error), QStringLiteral("the script's result is not a clip"));

    FfmpegEngine engine;
    QVERIFY(engine.OpenFile(script) != 0);
    QCOMPARE(engine.OpenError, script + QStringLiteral(": ") + reason);
    engine.OutputFile = path(QStringLiteral("noclip.avi"));
    engine.InputFile = script;
    QSignalSpy finished(&engine, &MediaEngine::Finished);
    QSignalSpy errors(&engine, &MediaEngine::ErrorReported);
    engine.StartConversion();
    QVERIFY(finished.wait(30000));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().at(1).toString().contains(reason), qPrintable(errors.first().at(1).toString()));
    QVERIFY(engine.OutputFile.isEmpty());
    // A refused job must clear OutputFile and leave no output file behind.
    QVERIFY(!QFile::exists(path(QStringLiteral("noclip.avi"))));

    QVERIFY(!player::OpenPlayerSource(script.toStdString(), &error));
    QVERIFY2(QString::fromStdString(error).contains(reason), error.c_str());
}

// The player opens scripts through the same reader: the clip's facts,
// frames in order, a seek back starts again.
void TestScriptRender::player_playsScript()
{
    const QString script = path(QStringLiteral("play.avs"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("return TurnLeft(DirectShowSource(\"clip.avi\"))");
    file.close();
    std::string error;
    std::unique_ptr<player::PlayerSource> source = player::OpenPlayerSource(script.toStdString(), &error);
    QVERIFY2(source, error.c_str());
    // TurnLeft swaps 160x120 into 120x160, and the sound is kept.
    QCOMPARE(source->facts().width, 120);
    QCOMPARE(source->facts().height, 160);
    QVERIFY(source->facts().hasAudio);
    AVFrame *frame = av_frame_alloc();
    double seconds = -1, last = -1;
    int pictures = 0;
    player::SourceRead read;
    // Audio reads are skipped. Each picture's time must be later than the previous one.
    while ((read = source->read(frame, &seconds)) != player::SourceRead::End) {
        if (read == player::SourceRead::Video) {
            QVERIFY(seconds > last);
            last = seconds;
            ++pictures;
        }
        av_frame_unref(frame);
    }
    QCOMPARE(pictures, 50);
    // After the seek, any audio is skipped, and the first picture read is at 0 s, so the seek
    // starts again from the beginning.
    QVERIFY(source->seek(0.5));
    while ((read = source->read(frame, &seconds)) == player::SourceRead::Audio)
        av_frame_unref(frame);
    QCOMPARE(read, player::SourceRead::Video);
    QCOMPARE(seconds, 0.0);
    av_frame_free(&frame);
    QFile broken(path(QStringLiteral("broken-play.avs")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("v = DirectShowSource(\"clip.avi\")\n\nv = Tweak(v)\n");
    broken.close();
    // The player's error carries the reader's line-numbered reason.
    QVERIFY(!player::OpenPlayerSource(broken.fileName().toStdString(), &error));
    QVERIFY2(QString::fromStdString(error).contains(QStringLiteral("line 3: unknown function Tweak")), error.c_str());
}

QTEST_GUILESS_MAIN(TestScriptRender)
#include "tst_scriptrender.moc"
