// The built-in player without a window: states, clocks, seeking, bad
// files, and sources plugged in by file name extension.

#include "player/MediaPlayback.h"
#include "player/PlayerSource.h"
#include "support/MediaFixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>

using namespace player;

namespace {

using Steady = std::chrono::steady_clock;

// A sound device that hears what it was given at `speed` times real time,
// beginning `startDelayMs` after it opens (as a sound server with an idle
// buffer or a wireless headset may).
class FakeDevice : public AudioOutput
{
public:
    explicit FakeDevice(double speed = 1, bool opens = true, int startDelayMs = 0)
        : m_speed(speed)
        , m_opens(opens)
        , m_startDelay(startDelayMs)
    {
    }

    bool start(int sampleRate, int channels) override
    {
        m_bytesPerSecond = sampleRate * channels * 2;
        m_started = Steady::now();
        m_written = 0;
        m_heardBefore = 0;
        m_running = true;
        return m_opens;
    }
    int64_t bytesFree() const override { return std::max<int64_t>(0, m_bytesPerSecond / 4 - bytesQueued()); }
    int64_t write(const char *, int64_t size) override
    {
        m_written += size;
        return size;
    }
    int64_t bytesQueued() const override { return std::max<int64_t>(0, m_written - heard()); }
    void suspend() override
    {
        m_heardBefore = heard();
        m_running = false;
    }
    void resume() override
    {
        m_started = Steady::now();
        m_startDelay = {};
        m_running = true;
    }
    void stop() override { suspend(); }
    bool failed() const override { return false; }
    void setVolume(double) override {}

private:
    int64_t heard() const
    {
        if (!m_running)
            return std::min(m_written, m_heardBefore);
        const double seconds = std::chrono::duration<double>(Steady::now() - m_started - m_startDelay).count();
        if (seconds <= 0)
            return m_heardBefore;
        return std::min<int64_t>(m_written, m_heardBefore + int64_t(seconds * m_speed * m_bytesPerSecond) / 4 * 4);
    }

    double m_speed;
    bool m_opens;
    std::chrono::milliseconds m_startDelay;
    int m_bytesPerSecond = 1;
    Steady::time_point m_started;
    int64_t m_written = 0;
    int64_t m_heardBefore = 0;
    bool m_running = false;
};

// Services the player like the window's 1 ms timer until `done` or the
// time runs out; returns the pictures it was given.
QList<VideoImagePtr> serviceFor(MediaPlayback &playback, int ms, const std::function<bool()> &done = {})
{
    QList<VideoImagePtr> shown;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms && !(done && done())) {
        if (VideoImagePtr picture = playback.service())
            shown << picture;
        QThread::usleep(1000);
    }
    return shown;
}

// The frame number a picture of the test pattern shows (its top-left
// block's grey, 0 to 49).
int frameShown(const VideoImage &image)
{
    const auto *row = reinterpret_cast<const uint32_t *>(image.pixels.data() + (image.height / 4) * image.stride);
    const int red = int((row[image.width / 4] >> 16) & 0xff);
    return MediaFixtures::frameOfBrightness(int(std::lround(red * 219.0 / 255.0)) + 16);
}

// A source made in memory: grey pictures at 25 fps for `seconds`,
// counting what was read so a test sees how far ahead the player reads.
class CountingSource : public PlayerSource
{
public:
    explicit CountingSource(double seconds, std::atomic<int> *reads)
        : m_seconds(seconds)
        , m_reads(reads)
    {
    }

    SourceFacts facts() const override
    {
        SourceFacts f;
        f.durationSeconds = m_seconds;
        f.hasVideo = true;
        f.width = 64;
        f.height = 48;
        return f;
    }
    SourceRead read(AVFrame *frame, double *seconds) override
    {
        if (m_next >= int(m_seconds * 25))
            return SourceRead::End;
        frame->format = AV_PIX_FMT_GRAY8;
        frame->width = 64;
        frame->height = 48;
        if (av_frame_get_buffer(frame, 0) < 0)
            return SourceRead::End;
        for (int y = 0; y < 48; ++y)
            memset(frame->data[0] + y * frame->linesize[0], 200, 64);
        *seconds = m_next++ / 25.0;
        ++*m_reads;
        return SourceRead::Video;
    }
    bool seek(double seconds) override
    {
        m_next = int(seconds * 25);
        return true;
    }
    void interrupt() override {}

private:
    double m_seconds;
    std::atomic<int> *m_reads;
    int m_next = 0;
};

} // namespace

class TestMediaPlayback : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_clip;      // 2 s, 160x120, 25 fps, key frame every 10 frames, tone
    QString m_soundOnly; // 1.5 s of tone

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_clip = m_dir.filePath(QStringLiteral("clip.avi"));
        MediaFixtures::ClipSpec spec;
        spec.seconds = 2;
        spec.gop = 10;
        QVERIFY(MediaFixtures::makeClip(m_clip, spec));
        m_soundOnly = m_dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(MediaFixtures::makeClip(m_soundOnly, 1.5, 0, 0, false, true, QStringLiteral("wav")));
    }

    void statesFollowPauseResumeAndStop()
    {
        MediaPlayback playback;
        QCOMPARE(playback.state(), PlayState::Stopped);
        QVERIFY(playback.open(m_clip.toStdString()));
        QCOMPARE(playback.state(), PlayState::Playing);
        QVERIFY(qAbs(playback.durationSeconds() - 2) < 0.1);
        serviceFor(playback, 300);
        playback.togglePause();
        QCOMPARE(playback.state(), PlayState::Paused);
        const double held = playback.positionSeconds();
        QVERIFY2(held > 0.1, qPrintable(QString::number(held)));
        // Paused: no picture comes and the position holds.
        QVERIFY(serviceFor(playback, 200).isEmpty());
        QCOMPARE(playback.positionSeconds(), held);
        playback.togglePause();
        QCOMPARE(playback.state(), PlayState::Playing);
        serviceFor(playback, 200);
        QVERIFY(playback.positionSeconds() > held + 0.1);
        playback.stop();
        QCOMPARE(playback.state(), PlayState::Stopped);
        QCOMPARE(playback.positionSeconds(), 0.0);
        // Stopped, the file is released: it can be removed and replaced.
        QVERIFY(QFile::copy(m_clip, m_dir.filePath(QStringLiteral("copy.avi"))));
        QVERIFY(QFile::remove(m_dir.filePath(QStringLiteral("copy.avi"))));
    }

    // Without a sound device (or with one that refuses the format) the
    // pictures still play at their pace and the file ends.
    void playsToTheEndWithoutSoundDevice_data()
    {
        QTest::addColumn<bool>("deviceRefuses");
        QTest::newRow("no device") << false;
        QTest::newRow("device refuses") << true;
    }
    void playsToTheEndWithoutSoundDevice()
    {
        QFETCH(bool, deviceRefuses);
        MediaPlayback playback(deviceRefuses ? std::make_unique<FakeDevice>(1, false) : nullptr);
        playback.setVideoArea(160, 120);
        QVERIFY(playback.open(m_clip.toStdString()));
        QVERIFY(!playback.soundDrivesClock());
        QElapsedTimer timer;
        timer.start();
        const QList<VideoImagePtr> shown = serviceFor(playback, 5000,
                                                      [&] { return playback.state() == PlayState::Ended; });
        QCOMPARE(playback.state(), PlayState::Ended);
        QVERIFY2(timer.elapsed() > 1700 && timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(shown.size() > 25, qPrintable(QString::number(shown.size())));
        QCOMPARE(frameShown(*shown.first()), 0);
        QVERIFY(frameShown(*shown.last()) >= 45);
        QVERIFY(qAbs(playback.positionSeconds() - 2) < 0.1);
    }

    // The device's progress is the clock: a device hearing at half speed
    // makes the pictures follow at half speed.
    void soundDeviceDrivesTheClock()
    {
        MediaPlayback playback(std::make_unique<FakeDevice>(0.5));
        QVERIFY(playback.open(m_clip.toStdString()));
        serviceFor(playback, 1000);
        QVERIFY(playback.soundDrivesClock());
        const double position = playback.positionSeconds();
        QVERIFY2(position > 0.35 && position < 0.65, qPrintable(QString::number(position)));
    }

    // A device that is first heard long after Play does not hold the
    // pictures: they move at once, and when the device begins the sound
    // joins them at their time. The clock never steps back, and it runs at
    // the pace of real time throughout.
    void slowStartingDeviceDoesNotHoldThePictures()
    {
        MediaPlayback playback(std::make_unique<FakeDevice>(1, true, 900));
        playback.setVideoArea(160, 120);
        QVERIFY(playback.open(m_clip.toStdString()));
        QElapsedTimer wall;
        wall.start();
        QList<VideoImagePtr> shown;
        double last = 0;
        double worstStepBack = 0;
        bool checkedEarly = false;
        while (wall.elapsed() < 1700) {
            if (VideoImagePtr picture = playback.service())
                shown << picture;
            const double position = playback.positionSeconds();
            worstStepBack = std::max(worstStepBack, last - position);
            last = position;
            if (!checkedEarly && wall.elapsed() >= 400) {
                checkedEarly = true;
                QVERIFY2(position > 0.15, qPrintable(QString::number(position)));
                QVERIFY2(shown.size() >= 4, qPrintable(QString::number(shown.size())));
            }
            QThread::usleep(1000);
        }
        QVERIFY(playback.soundDrivesClock());
        QVERIFY2(worstStepBack < 0.02, qPrintable(QString::number(worstStepBack)));
        // The pictures waited a moment at most; the device, heard since
        // 0.9 s, did not pull the clock back to its first sound.
        const double position = playback.positionSeconds();
        QVERIFY2(position > 1.2 && position < 1.75, qPrintable(QString::number(position)));
        QVERIFY(frameShown(*shown.last()) >= 33);
    }

    // A seek while playing: what the device still holds plays out, the new
    // sound is written to be heard at the clock's time, so the clock moves
    // on from the target without stepping back when the sound takes over.
    void seekWhilePlayingKeepsTheClockGoingForward()
    {
        MediaPlayback playback(std::make_unique<FakeDevice>());
        playback.setVideoArea(160, 120);
        QVERIFY(playback.open(m_clip.toStdString()));
        serviceFor(playback, 400);
        playback.seek(1.0);
        serviceFor(playback, 1000, [&] { return playback.positionSeconds() > 1.0; });
        double last = playback.positionSeconds();
        double worstStepBack = 0;
        QElapsedTimer wall;
        wall.start();
        while (wall.elapsed() < 600) {
            playback.service();
            const double position = playback.positionSeconds();
            worstStepBack = std::max(worstStepBack, last - position);
            last = position;
            QThread::usleep(1000);
        }
        QVERIFY2(worstStepBack < 0.02, qPrintable(QString::number(worstStepBack)));
        QVERIFY2(last > 1.4, qPrintable(QString::number(last)));
    }

    void soundOnlyAdvancesWithoutPictures_data()
    {
        QTest::addColumn<bool>("device");
        QTest::newRow("with device") << true;
        QTest::newRow("without device") << false;
    }
    void soundOnlyAdvancesWithoutPictures()
    {
        QFETCH(bool, device);
        MediaPlayback playback(device ? std::make_unique<FakeDevice>() : nullptr);
        QVERIFY(playback.open(m_soundOnly.toStdString()));
        QVERIFY(!playback.facts().hasVideo);
        QVERIFY(serviceFor(playback, 600).isEmpty());
        QVERIFY(playback.positionSeconds() > 0.3);
        serviceFor(playback, 3000, [&] { return playback.state() == PlayState::Ended; });
        QCOMPARE(playback.state(), PlayState::Ended);
    }

    // A seek goes to the key frame before the target and decodes forward:
    // the picture shown is the one whose time span holds the target.
    void seekLandsOnTheFrameOfTheTarget_data()
    {
        QTest::addColumn<double>("target");
        QTest::addColumn<int>("frame");
        QTest::newRow("on a key frame") << 0.8 << 20;
        QTest::newRow("between key frames") << 1.3 << 32;
        QTest::newRow("inside a frame span") << 0.93 << 23;
        QTest::newRow("back to the start") << 0.0 << 0;
        QTest::newRow("last frame") << 1.98 << 49;
    }
    void seekLandsOnTheFrameOfTheTarget()
    {
        QFETCH(double, target);
        QFETCH(int, frame);
        MediaPlayback playback;
        playback.setVideoArea(160, 120);
        QVERIFY(playback.open(m_clip.toStdString()));
        serviceFor(playback, 100);
        playback.pause();
        playback.seek(target);
        QList<VideoImagePtr> shown;
        QList<VideoImagePtr> first;
        QElapsedTimer timer;
        timer.start();
        while (first.isEmpty() && timer.elapsed() < 2000)
            first = serviceFor(playback, 10);
        shown = first + serviceFor(playback, 300); // paused: nothing after the picture at the target
        QCOMPARE(shown.size(), 1);
        QCOMPARE(frameShown(*shown.first()), frame);
        QVERIFY(shown.first()->seconds <= target + 1e-6 && target < shown.first()->seconds + 0.04 + 1e-6);
        QCOMPARE(playback.state(), PlayState::Paused);
        QCOMPARE(playback.positionSeconds(), target);
    }

    void badFilesAreRefusedWithTheirReason_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("does not exist");
        QTest::newRow("zero bytes") << QByteArray("") << QStringLiteral("is empty");
        QTest::newRow("text") << QByteArray("not a media file at all\n").repeated(40)
                              << QStringLiteral("no sound or picture");
    }
    void badFilesAreRefusedWithTheirReason()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString path = m_dir.filePath(QStringLiteral("bad-%1.avi").arg(QTest::currentDataTag()));
        if (!content.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        MediaPlayback playback;
        QVERIFY(!playback.open(path.toStdString()));
        QCOMPARE(playback.state(), PlayState::Stopped);
        const QString error = QString::fromStdString(playback.errorText());
        QVERIFY2(error.contains(path) && error.contains(reason), qPrintable(error));
        QVERIFY(!error.contains(QLatin1Char('\n')));
        QVERIFY(playback.service() == nullptr);
    }

    // A file cut short, or deleted while it plays, plays what it can and
    // ends: no crash, no hang.
    void damagedOrDeletedFilePlaysWhatItCanAndEnds_data()
    {
        QTest::addColumn<bool>("deleteWhilePlaying");
        QTest::newRow("cut in half") << false;
        QTest::newRow("deleted while playing") << true;
    }
    void damagedOrDeletedFilePlaysWhatItCanAndEnds()
    {
        QFETCH(bool, deleteWhilePlaying);
        QFile whole(m_clip);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QString path = m_dir.filePath(QStringLiteral("part-%1.avi").arg(QTest::currentDataTag()));
        QFile part(path);
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write(deleteWhilePlaying ? whole.readAll() : whole.read(whole.size() / 2));
        part.close();
        MediaPlayback playback;
        QVERIFY(playback.open(path.toStdString()));
        QList<VideoImagePtr> shown = serviceFor(playback, 300);
        if (deleteWhilePlaying)
            QVERIFY(QFile::remove(path));
        shown += serviceFor(playback, 5000, [&] { return playback.state() == PlayState::Ended; });
        QCOMPARE(playback.state(), PlayState::Ended);
        QVERIFY(!shown.isEmpty());
    }

    // Very large and odd picture sizes play, fitted to the area with their
    // aspect kept.
    void largeAndOddSizesPlayFitted_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("fitted");
        QTest::newRow("3840x2160") << QSize(3840, 2160) << QSize(233, 131);
        QTest::newRow("641x361") << QSize(641, 361) << QSize(233, 131);
        QTest::newRow("161x233 upright") << QSize(162, 234) << QSize(111, 161);
    }
    void largeAndOddSizesPlayFitted()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, fitted);
        const QString path = m_dir.filePath(QStringLiteral("size-%1x%2.avi").arg(source.width()).arg(source.height()));
        MediaFixtures::ClipSpec spec;
        spec.seconds = 0.4;
        spec.width = source.width();
        spec.height = source.height();
        QVERIFY(MediaFixtures::makeClip(path, spec));
        MediaPlayback playback;
        playback.setVideoArea(233, 161);
        QVERIFY(playback.open(path.toStdString()));
        const QList<VideoImagePtr> shown = serviceFor(playback, 5000,
                                                      [&] { return playback.state() == PlayState::Ended; });
        QCOMPARE(playback.state(), PlayState::Ended);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(QSize(shown.first()->width, shown.first()->height), fitted);
    }

    // Sources for other file kinds plug in by extension; the decode
    // thread reads only a bounded way ahead of the clock.
    void pluggedSourcePlaysAndIsReadBoundedAhead()
    {
        std::atomic<int> reads{0};
        RegisterPlayerSource(".Counted", [&reads](const std::string &, std::string *) {
            return std::make_unique<CountingSource>(60, &reads);
        });
        MediaPlayback playback;
        QVERIFY(playback.open(m_dir.filePath(QStringLiteral("x.counted")).toStdString()));
        QThread::msleep(300);
        QVERIFY2(reads < 20, qPrintable(QString::number(reads)));
        const QList<VideoImagePtr> shown = serviceFor(playback, 400);
        QVERIFY(shown.size() >= 5);
        QCOMPARE(shown.first()->width, 64);
        QVERIFY2(reads < 40, qPrintable(QString::number(reads)));
        RegisterPlayerSource(".counted", {});
        QVERIFY(!playback.open(m_dir.filePath(QStringLiteral("x.counted")).toStdString()));
    }

    // Rough use: seeks while a seek is pending, stop in the middle, many
    // opens in a row. Nothing may crash, hang or leak (the sanitized build
    // runs this too).
    void roughUseNeitherCrashesNorHangs()
    {
        MediaPlayback playback(std::make_unique<FakeDevice>());
        for (int i = 0; i < 20; ++i) {
            QVERIFY(playback.open(m_clip.toStdString()));
            playback.service();
        }
        playback.seek(1.5);
        playback.seek(0.2);
        playback.stop();
        QVERIFY(playback.open(m_clip.toStdString()));
        playback.seek(1.0);
        playback.togglePause();
        playback.seek(0.5);
        serviceFor(playback, 50);
        QCOMPARE(playback.state(), PlayState::Paused);
    }

    void fitKeepsTheAspect_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("fitted");
        QTest::newRow("wide into 4:3") << QSize(1280, 720) << QSize(233, 161) << QSize(233, 131);
        QTest::newRow("tall into wide") << QSize(360, 640) << QSize(400, 300) << QSize(169, 300);
        QTest::newRow("odd size") << QSize(641, 361) << QSize(641, 361) << QSize(641, 361);
        QTest::newRow("tiny area") << QSize(3840, 2160) << QSize(1, 1) << QSize(1, 1);
    }
    void fitKeepsTheAspect()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, area);
        QFETCH(QSize, fitted);
        int w = 0, h = 0;
        FitInto(source.width(), source.height(), area.width(), area.height(), &w, &h);
        QCOMPARE(QSize(w, h), fitted);
    }
};

QTEST_GUILESS_MAIN(TestMediaPlayback)
#include "tst_mediaplayback.moc"
