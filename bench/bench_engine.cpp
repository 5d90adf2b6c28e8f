// Converts one generated 30-second 1280x720 25 fps clip with stereo sound
// through FfmpegEngine and through the ffmpeg command with the same encoders
// and settings, and prints both wall times, their ratio, the output sizes and
// the engine's peak memory. Then times probing 1,000 files.
//
//   bench_engine [seconds]   (default 30)
//
// Build it without sanitizers for meaningful times, for example
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release --target bench_engine && build-release/bench/bench_engine

#include "engine/ffmpeg/FfmpegEngine.h"
#include "support/MediaFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// One row of the comparison: format, videoCodec and audioCodec go unchanged into the engine's
// fields of the same names, and ffmpegArgs are the command's settings for the same output;
// extension names both output files.
struct Case
{
    const char *name;
    long format, videoCodec, audioCodec;
    const char *extension;
    QStringList ffmpegArgs; // between the input and the output
};

// Peak resident memory of this process in kB since the last reset.
long peakKb()
{
    // Reads the Linux VmHWM line and returns -1 when the file cannot be opened or has no such
    // line. For example, "VmHWM:   123456 kB" becomes "   123456 kB" after mid(6), then "123456
    // kB" after trimming, and its first word gives 123456.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void resetPeak()
{
    // On Linux, writing "5" here resets VmHWM to the current resident size. If the file cannot be
    // opened, nothing is reset and the next peak covers the whole life of the process so far.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double runEngine(const Case &c, const QString &input, const QString &output, bool *ok)
{
    FfmpegEngine engine;
    engine.OutputFormat = c.format;
    engine.VideoCodec = c.videoCodec;
    engine.AudioCodec = c.audioCodec;
    // The spy must exist before StartConversion so that a Finished emitted early is still caught.
    QSignalSpy finished(&engine, &MediaEngine::Finished);
    QElapsedTimer timer;
    // The time includes OpenFile's probing of the input as well as the conversion itself.
    timer.start();
    engine.OutputFile = output;
    engine.OpenFile(input);
    engine.InputFile = input;
    engine.PrepareConversion();
    engine.StartConversion();
    // Each wait runs the event loop for up to 50 ms. There is no overall limit, so the loop ends
    // only when Finished arrives. Success is then read as OutputFile still being non-empty.
    while (finished.isEmpty())
        finished.wait(50);
    *ok = !engine.OutputFile.isEmpty();
    return timer.elapsed() / 1000.0;
}

double runCommand(const QString &ffmpeg, const Case &c, const QString &input, const QString &output, bool *ok)
{
    QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                     QStringLiteral("-y"),       QStringLiteral("-i"), input};
    args << c.ffmpegArgs << output;
    QElapsedTimer timer;
    timer.start();
    // The call blocks until ffmpeg ends, and only exit code 0 counts as success. The time includes
    // starting the process, while -nostdin keeps the command from reading the terminal.
    const int rc = QProcess::execute(ffmpeg, args);
    *ok = rc == 0;
    return timer.elapsed() / 1000.0;
}

void benchProbing(const QString &dir)
{
    const QString one = dir + QStringLiteral("/probe0.avi");
    // One 1-second 160x120 clip is made and then copied 999 times, so all 1,000 probes read
    // distinct paths. Failed copies are not checked; they only lower the reported count of opened
    // files.
    if (!MediaFixtures::makeClip(one, 1, 160, 120, true, true))
        return;
    QStringList files{one};
    for (int i = 1; i < 1000; ++i) {
        const QString copy = dir + QStringLiteral("/probe%1.avi").arg(i);
        QFile::copy(one, copy);
        files << copy;
    }
    // A single engine probes every file in turn, and only a return of 0 from OpenFile counts as
    // opened.
    FfmpegEngine engine;
    QElapsedTimer timer;
    timer.start();
    int opened = 0;
    for (const QString &file : files)
        opened += engine.OpenFile(file) == 0 ? 1 : 0;
    std::printf("\nprobing %d files: %.2f s (%d opened)\n", int(files.size()), timer.elapsed() / 1000.0, opened);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 30;
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "the ffmpeg command is not installed\n");
        return 1;
    }
    // The directory and everything in it are deleted when main returns.
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("source.avi"));
    MediaFixtures::ClipSpec spec;
    spec.seconds = seconds;
    spec.width = 1280;
    spec.height = 720;
    spec.gop = 12;
    std::printf("making a %.0f s 1280x720 clip...\n", seconds);
    if (!MediaFixtures::makeClip(input, spec))
        return 1;

    // The engine's default video rate for 1280x720 at 25 fps: 0.15 bit/pixel.
    const QString rate = QStringLiteral("3456k");
    // Worked out, the rate is 1280 × 720 × 25 × 0.15 = 3,456,000 bit/s. The MP4 row passes no
    // -b:v, so libx264 uses its own default rate there. The last row copies streams with "-c
    // copy".
    const QList<Case> cases = {
        {"AVI  MPEG-4 + MP3", 1, 1, 1, "avi", {"-c:v", "mpeg4", "-vtag", "DIVX", "-b:v", rate, "-c:a", "libmp3lame", "-b:a", "128k"}},
        {"MP4  H.264 + AAC", 7, 1, 1, "mp4", {"-c:v", "libx264", "-c:a", "aac", "-b:a", "128k"}},
        {"MPEG MPEG-2 + MP2", 2, 1, 1, "mpg", {"-f", "mpeg", "-c:v", "mpeg2video", "-b:v", rate, "-c:a", "mp2", "-b:a", "192k"}},
        {"WMV  WMV2 + WMA2", 3, 1, 1, "wmv", {"-f", "asf", "-c:v", "wmv2", "-b:v", rate, "-c:a", "wmav2", "-b:a", "128k"}},
        {"MP3  sound only", 12, 1, 1, "mp3", {"-vn", "-c:a", "libmp3lame", "-b:a", "128k"}},
        {"AVI  same codecs (copy)", 1, 3, 3, "avi", {"-c", "copy"}},
    };
    std::printf("\n%-26s %9s %9s %6s %12s %12s %10s\n", "case", "engine s", "ffmpeg s", "ratio", "engine bytes",
                "ffmpeg bytes", "peak MB");
    for (const Case &c : cases) {
        const QString engineOut = dir.filePath(QStringLiteral("engine.") + QLatin1String(c.extension));
        const QString commandOut = dir.filePath(QStringLiteral("command.") + QLatin1String(c.extension));
        bool engineOk = false, commandOk = false;
        // The peak is reset just before the engine run and read just after it. Because the command
        // runs in a child process, the figure reflects only this process during the engine's
        // conversion.
        resetPeak();
        const double engineTime = runEngine(c, input, engineOut, &engineOk);
        const long peak = peakKb();
        const double commandTime = runCommand(ffmpeg, c, input, commandOut, &commandOk);
        // A zero command time prints a ratio of 0.00 rather than dividing by zero.
        std::printf("%-26s %9.2f %9.2f %6.2f %12lld %12lld %10.1f%s\n", c.name, engineTime, commandTime,
                    commandTime > 0 ? engineTime / commandTime : 0.0, QFileInfo(engineOut).size(),
                    QFileInfo(commandOut).size(), peak / 1024.0, engineOk && commandOk ? "" : "  (a conversion failed)");
        // Both outputs are removed after each case. Two cases write .avi, so a failed conversion
        // would otherwise report the size of an earlier file.
        QFile::remove(engineOut);
        QFile::remove(commandOut);
    }
    // Probing runs after all cases, in the same temporary directory.
    benchProbing(dir.path());
    return 0;
}
