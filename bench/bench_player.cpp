// The built-in player's costs on a generated 30-second 1280x720 25 fps
// H.264 + AAC clip, played into a preview-sized area (233x161) the way the
// main window does (1 ms service timer, 500 ms position timer):
//   - time to first picture after Play (PlayInWindow to the first picture
//     on screen), median of 7 runs; goal under 150 ms;
//   - time from Play until picture and sound play together: the first
//     picture is on screen, the sound device has played sound (bytes
//     written minus bytes still queued in it) and the pictures move on
//     (a later picture shown), median of 7 runs; goal under 300 ms. Measured
//     on two null sinks, each in a process of its own: a prompt one that
//     plays a new stream at once, as a sound card does, and the usual slow
//     one that is first heard up to two seconds after a stream starts (on
//     it the pictures must still move at once and the sound join them);
//   - CPU used while playing 10 s, against the decode-only reference
//     `ffmpeg -re -i clip -t 10 -f null -` over the same 10 s; goal at most
//     1.3 times the reference.
// Sound goes to a private PulseAudio null sink when one can be started
// (otherwise the player runs on its own clock, as on a machine without
// a device). Run under QT_QPA_PLATFORM=offscreen or a display.
//
//   bench_player [seconds-of-clip]   (default 30)
//
// Build without sanitizers for meaningful figures, for example
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release --target bench_player
//   QT_QPA_PLATFORM=offscreen nice build-release/bench/bench_player

#include "player/MediaPlayback.h"
#include "player/ui/PlaybackObject.h"
#include "player/ui/QtAudioOutput.h"
#include "player/ui/VideoSurface.h"
#include "support/MediaFixtures.h"
#include "support/PulseNullSink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

// Runs the event loop (sleeping between events, as the program does)
// until `done` or `ms` pass.
void runUntil(const std::function<bool()> &done, int ms)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double firstPictureMs(const QString &clip, QWidget *area)
{
    PlaybackObject object;
    QTimer service;
    QObject::connect(&service, &QTimer::timeout, &object, &PlaybackObject::ServiceFrame);
    QElapsedTimer timer;
    timer.start();
    if (!object.PlayInWindow(clip, area, area->width(), area->height()))
        return -1;
    service.start(1);
    auto *surface = area->findChild<VideoSurface *>();
    runUntil([surface] { return surface && surface->hasPicture(); }, 5000);
    const double ms = timer.nsecsElapsed() / 1e6;
    object.ReleasePlayer();
    return surface ? ms : -1;
}

// The desktop's sound device, counting what the player wrote to it: what
// was written and is no longer queued has been played.
class CountingOutput : public player::AudioOutput
{
public:
    bool start(int sampleRate, int channels) override
    {
        m_written = 0;
        m_bytesPerSecond = sampleRate * channels * 2;
        return m_device.start(sampleRate, channels);
    }
    int64_t bytesFree() const override { return m_device.bytesFree(); }
    int64_t write(const char *data, int64_t size) override
    {
        const int64_t taken = m_device.write(data, size);
        m_written += std::max<int64_t>(taken, 0);
        return taken;
    }
    int64_t bytesQueued() const override { return m_device.bytesQueued(); }
    void suspend() override { m_device.suspend(); }
    void resume() override { m_device.resume(); }
    void stop() override { m_device.stop(); }
    bool failed() const override { return m_device.failed(); }
    void setVolume(double volume) override { m_device.setVolume(volume); }

    double playedSeconds() const
    {
        return m_bytesPerSecond > 0 ? double(m_written - m_device.bytesQueued()) / m_bytesPerSecond : 0;
    }

private:
    QtAudioOutput m_device;
    int64_t m_written = 0;
    int m_bytesPerSecond = 0;
};

struct StartTimes
{
    double picture = -1; // first picture on screen
    double sound = -1;   // the device has played 20 ms of sound
    double moving = -1;  // a later picture shown
    double together() const { return picture < 0 || sound < 0 || moving < 0 ? -1 : std::max({picture, sound, moving}); }
};

// Play into the area the way the preview does (a 1 ms service timer), and
// note when each part of "playing" first happens, in ms after Play.
StartTimes startTimes(const QString &clip, QWidget *area, bool *soundClock)
{
    StartTimes times;
    auto output = std::make_unique<CountingOutput>();
    CountingOutput *device = output.get();
    player::MediaPlayback playback(std::move(output));
    auto *surface = new VideoSurface(area);
    surface->show();
    QElapsedTimer timer;
    timer.start();
    playback.setVideoArea(area->width(), area->height());
    if (!playback.open(clip.toStdString())) {
        delete surface;
        return times;
    }
    double firstSeconds = -1;
    QTimer service;
    QObject::connect(&service, &QTimer::timeout, [&] {
        const double now = timer.nsecsElapsed() / 1e6;
        if (player::VideoImagePtr picture = playback.service()) {
            surface->setPicture(picture);
            if (times.picture < 0) {
                times.picture = now;
                firstSeconds = picture->seconds;
            } else if (times.moving < 0 && picture->seconds > firstSeconds) {
                times.moving = now;
            }
        }
        if (times.sound < 0 && device->playedSeconds() >= 0.02)
            times.sound = now;
    });
    service.start(1);
    runUntil([&] { return times.together() >= 0; }, 5000);
    *soundClock = playback.soundDrivesClock();
    playback.stop();
    delete surface;
    return times;
}

double playingCpu(const QString &clip, QWidget *area, bool *soundClock)
{
    PlaybackObject object;
    QTimer service, position;
    QObject::connect(&service, &QTimer::timeout, &object, &PlaybackObject::ServiceFrame);
    QObject::connect(&position, &QTimer::timeout, &object, [&object] { (void)object.PlaybackPosition(); });
    if (!object.PlayInWindow(clip, area, area->width(), area->height()))
        return -1;
    service.start(1);
    position.start(500);
    const double before = cpuSeconds(RUSAGE_SELF);
    QEventLoop playing;
    QTimer::singleShot(10000, &playing, &QEventLoop::quit);
    playing.exec();
    const double used = cpuSeconds(RUSAGE_SELF) - before;
    *soundClock = object.Playback()->soundDrivesClock();
    object.ReleasePlayer();
    return used;
}

double referenceCpu(const QString &clip)
{
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-re"), QStringLiteral("-i"), clip, QStringLiteral("-t"), QStringLiteral("10"),
                  QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return -1;
    return cpuSeconds(RUSAGE_CHILDREN) - before;
}

} // namespace

// "--start-figures prompt|slow CLIP": the start figures on a null sink of
// that kind (a prompt one begins a new stream at once, a slow one up to two
// seconds later, as an idle sound server or a wireless headset may).
int startFigures(int argc, char *argv[])
{
    const bool prompt = std::strcmp(argv[2], "prompt") == 0;
    PulseNullSink sound(prompt ? PulseNullSink::Start::Prompt : PulseNullSink::Start::Slow);
    QApplication app(argc, argv);
    const QString clip = QString::fromLocal8Bit(argv[3]);
    QWidget area;
    area.resize(233, 161);
    area.show();
    bool soundClock = false;
    QList<double> together, sounds, movings;
    for (int run = 0; run < 7; ++run) {
        const StartTimes times = startTimes(clip, &area, &soundClock);
        together << (times.together() >= 0 ? times.together() : 5000);
        sounds << (times.sound >= 0 ? times.sound : 5000);
        movings << (times.moving >= 0 ? times.moving : 5000);
    }
    for (QList<double> *list : {&together, &sounds, &movings})
        std::sort(list->begin(), list->end());
    std::printf("%s null sink%s:\n"
                "  Play to picture and sound together: median %.1f ms (min %.1f, max %.1f; goal < 300 ms)\n"
                "  pictures moving: median %.1f ms; sound first played: median %.1f ms (clock: %s)\n",
                prompt ? "prompt" : "slow", sound.running() ? "" : " (not running: no sound device)", together[3],
                together.first(), together.last(), movings[3], sounds[3], soundClock ? "sound device" : "monotonic");
    return 0;
}

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--start-figures") == 0)
        return startFigures(argc, argv);
    PulseNullSink sound; // before Qt Multimedia starts
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 30;
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    MediaFixtures::ClipSpec spec;
    spec.seconds = seconds;
    spec.width = 1280;
    spec.height = 720;
    spec.fps = 25;
    spec.container = QStringLiteral("mp4");
    std::printf("making a %.0f s 1280x720 25 fps H.264 + AAC clip...\n", seconds);
    std::fflush(stdout);
    if (!MediaFixtures::makeClip(clip, spec)) {
        std::fprintf(stderr, "could not make the clip\n");
        return 1;
    }
    std::printf("sound device: %s\n", sound.running()
                                          ? "private PulseAudio null sink"
                                          : qPrintable(QStringLiteral("none (") + sound.reason() + QLatin1Char(')')));

    QWidget area;
    area.setObjectName(QStringLiteral("picScreen"));
    area.resize(233, 161);
    area.show();

    QList<double> firsts;
    for (int run = 0; run < 7; ++run)
        firsts << firstPictureMs(clip, &area);
    std::sort(firsts.begin(), firsts.end());
    std::printf("time to first picture after Play: median %.1f ms (min %.1f, max %.1f; goal < 150 ms)\n",
                firsts[firsts.size() / 2], firsts.first(), firsts.last());

    // Each kind of null sink needs a sound server of its own, made before
    // Qt Multimedia starts: one child process each.
    for (const char *kind : {"prompt", "slow"}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--start-figures"), QLatin1String(kind), clip});
        if (!child.waitForFinished(120000) || child.exitCode() != 0)
            std::printf("start figures (%s sink): the measuring process failed\n", kind);
        std::fputs(child.readAllStandardOutput().constData(), stdout);
    }

    bool soundClock = false;
    const double player = playingCpu(clip, &area, &soundClock);
    std::printf("preview playing 10 s: %.2f s CPU (clock: %s)\n", player, soundClock ? "sound device" : "monotonic");
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) {
        std::printf("reference: the ffmpeg command is not installed\n");
        return 0;
    }
    const double reference = referenceCpu(clip);
    std::printf("reference `ffmpeg -re -i clip -t 10 -f null -` (decode only): %.2f s CPU\n", reference);
    if (reference > 0)
        std::printf("ratio preview / decode-only reference: %.2f (goal <= 1.3)\n", player / reference);
    return 0;
}
