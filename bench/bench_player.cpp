// The built-in player's costs on a generated 30-second 1280x720 25 fps
// H.264 + AAC clip, played into a preview-sized area (233x161) the way the
// main window does (1 ms service timer, 500 ms position timer):
//   - time to first picture after Play (PlayInWindow to the first picture
//     on screen), median of 7 runs; goal under 150 ms;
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

#include "player/ui/PlaybackObject.h"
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

int main(int argc, char *argv[])
{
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
