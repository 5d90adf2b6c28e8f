/*
 * Drives an FfmpegEngine through real conversions of sample clips shaped like the output of other
 * programs, and watches its Finished and ErrorReported signals through QSignalSpy. runJob wraps
 * the usual order of calls (set choices and OutputFile, OpenFile, InputFile, optional extra setup,
 * PrepareConversion, StartConversion, then wait) and gathers the outcome into a Job. fixture
 * builds each named clip once in a temporary folder that every test shares, so later rows reuse
 * earlier files. Successful outputs are decoded again and compared with their sources on frame
 * counts, timestamps, channels and stream lengths. Refused jobs must end with one Finished, one
 * fatal error with an exact first line and a hint line, and no output left behind.
 */
#include "engine/ffmpeg/EngineErrors.h"
#include "engine/ffmpeg/FfmpegEngine.h"
#include "support/ChoicePositions.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <unistd.h>

using MediaFixtures::ClipSpec;
using MediaFixtures::StreamCheck;

// Files as other programs write them: variable frame rates with millisecond
// time bases, B-frames with edit lists, surround sound, one kind of stream
// only, packaging that must change on copy, damaged streams. Each output is
// reopened and decoded from start to end.
namespace {

// Outcome of one runJob call: the Finished count, the engine's OutputFile afterwards, every
// reported error in arrival order, and the engine's JobWarnings.
struct Job
{
    // Number of Finished signals seen; 0 means the 120 s wait ran out, and more than 1 would be a
    // duplicate signal.
    int finished = 0;
    QString outputFile;
    // Pairs of error code and message text, taken from the two arguments of each ErrorReported
    // signal.
    QList<QPair<long, QString>> errors;
    QStringList warnings;

    // Returns the text of the first error whose code is not kWarningDamagedInput, so a job that
    // only reported damaged input still counts as clean; an empty result is what every caller
    // treats as success.
    QString fatal() const
    {
        for (const auto &e : errors)
            if (e.first != ffmpeg::kWarningDamagedInput)
                return e.second;
        return QString();
    }
};

// Runs one conversion and waits for it. If OpenFile returns non-zero, nothing is started and the
// Job holds one kErrorOpenSource entry with finished at 0. The optional callback runs after the
// defaults are set and before PrepareConversion, so it can override any property, such as
// SizeLimit or AudioChannels.
Job runJob(const QString &input, const QString &output, long format, long videoCodec, long audioCodec,
           const std::function<void(MediaEngine &)> &more = {})
{
    FfmpegEngine engine;
    engine.OutputFormat = format;
    engine.VideoCodec = videoCodec;
    engine.AudioCodec = audioCodec;
    // The spies are attached before OpenFile and StartConversion so that no signal emitted during
    // those calls is missed.
    QSignalSpy finished(&engine, &MediaEngine::Finished);
    QSignalSpy errors(&engine, &MediaEngine::ErrorReported);
    Job job;
    engine.OutputFile = output;
    if (engine.OpenFile(input) != 0) {
        job.errors.append({ffmpeg::kErrorOpenSource, QStringLiteral("OpenFile refused the source")});
        return job;
    }
    engine.InputFile = input;
    engine.TagsEnabled = true;
    if (more)
        more(engine);
    engine.PrepareConversion();
    engine.StartConversion();
    QElapsedTimer timer;
    timer.start();
    // Polls in 100 ms steps until the first Finished arrives or 120 000 ms pass; a timeout does
    // not fail here but shows up as job.finished == 0 for the caller to check.
    while (finished.isEmpty() && timer.elapsed() < 120000)
        finished.wait(100);
    // The short extra wait lets signals queued just after Finished be delivered, so a second
    // Finished or a late error is still counted.
    QTest::qWait(20);
    job.finished = int(finished.count());
    job.outputFile = engine.OutputFile;
    job.warnings = engine.JobWarnings;
    // Errors are copied after the wait, so the list holds everything reported up to that point, in
    // order.
    for (const auto &args : errors)
        job.errors.append({args.at(0).value<long>(), args.at(1).toString()});
    return job;
}

// Returns the text before the first CRLF, or the whole text when there is none; the engine's
// messages put a hint after that break.
QString firstLine(const QString &text)
{
    return text.section(QStringLiteral("\r\n"), 0, 0);
}

} // namespace

class TestWildSources : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_env;
    // One folder for the whole test run: fixtures, outputs and the read-only subfolder all
    // accumulate here, which is why output names are made unique per row.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString fixture(const QString &name);

private slots:
    void initTestCase();
    void converts_data();
    void converts();
    void failures_data();
    void failures();
    void surround_isDownmixed_data();
    void surround_isDownmixed();
    void sizeLimit_endsStreamsTogether();
    void truncatedSource_warns();
    void disguisedPlaylist_isRefused_data();
    void disguisedPlaylist_isRefused();
};

// The fixtures, made on first use: each is what a kind of program writes.
QString TestWildSources::fixture(const QString &name)
{
    // Returns the fixture's path, creating it with makeClip only when the file does not exist yet.
    // Each known name starts from a 3-second ClipSpec and changes only the fields listed for it;
    // an unknown name or a failed makeClip returns an empty string, which callers reject with
    // QVERIFY.
    const QString file = path(name);
    if (QFile::exists(file))
        return file;
    ClipSpec spec;
    spec.seconds = 3;
    if (name == QLatin1String("browser.webm") || name == QLatin1String("recorder.mkv")) {
        // The container follows the extension: "webm" for browser.webm, "matroska" for
        // recorder.mkv.
        spec.container = name.endsWith(QLatin1String("webm")) ? QStringLiteral("webm") : QStringLiteral("matroska");
        spec.variableRate = true;
        spec.fps = 30;
        spec.timeBaseDen = 1000;
        spec.sampleRate = 48000;
    } else if (name == QLatin1String("browser-30.12fps.webm")) {
        // VP8 and Vorbis at about 30.12 frames a second on a 1/1000 time
        // base: frame steps of 33 and 34 ms.
        spec.container = QStringLiteral("webm");
        // Twice the usual length: 6 s at 30.12 fps is about 181 frames, enough for the uneven
        // frame steps to add up.
        spec.fractionalFps = 30.12;
        spec.timeBaseDen = 1000;
        spec.sampleRate = 48000;
        spec.seconds = 6;
    } else if (name == QLatin1String("bframes.mp4") || name == QLatin1String("bframes.mov")) {
        // The container name is taken straight from the last three characters, "mp4" or "mov".
        spec.container = name.right(3);
        spec.fps = 30;
        spec.gop = 30;
        spec.timeBaseDen = 15360;
    } else if (name == QLatin1String("surround.mp4")) {
        spec.container = QStringLiteral("mp4");
        spec.channels = 6;
        spec.sampleRate = 48000;
    } else if (name == QLatin1String("speech.m4a")) {
        spec.container = QStringLiteral("mp4");
        spec.video = false;
    } else if (name == QLatin1String("picture.avi")) {
        // No container is set here, so the ClipSpec default is used; only the sound is switched
        // off.
        spec.audio = false;
    } else if (name == QLatin1String("tone.aac")) {
        spec.container = QStringLiteral("adts");
        spec.video = false;
    } else if (name == QLatin1String("garbage-picture.avi")) {
        spec.garbageVideo = true;
    } else if (name == QLatin1String("garbage-sound.avi")) {
        // The sound is encoded with libmp3lame and then damaged, giving an AVI whose sound cannot
        // be decoded.
        spec.audioEncoder = QStringLiteral("libmp3lame");
        spec.garbageAudio = true;
    } else if (name != QLatin1String("h264.mp4")) {
        qWarning("unknown fixture %s", qPrintable(name));
        return QString();
    } else {
        spec.container = QStringLiteral("mp4");
    }
    return MediaFixtures::makeClip(file, spec) ? file : QString();
}

void TestWildSources::initTestCase()
{
    // Every fixture and output path depends on this folder existing.
    QVERIFY(m_dir.isValid());
}

void TestWildSources::converts_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<long>("format");
    QTest::addColumn<long>("videoCodec");
    QTest::addColumn<long>("audioCodec");
    QTest::addColumn<bool>("video"); // the output carries a picture
    // Expected output channel count; every row expects 2, including the 5.1 sources that must be
    // downmixed.
    QTest::addColumn<int>("channels");

    // Codec choices are looked up by name through Choice; rows using "same" are the copy rows
    // below.
    const long def = Choice::videoCodec("default"), same = Choice::videoCodec("same");
    const long defaultSound = Choice::audioCodec("default"), sameSound = Choice::audioCodec("same");
    // Variable frame rate, millisecond time base.
    for (const char *source : {"browser.webm", "recorder.mkv"})
        for (const char *format : {"AVI", "WMV", "MPEG", "FLV"})
            QTest::addRow("%s to %s", source, format)
                << source << Choice::format(format) << def << defaultSound << true << 2;
    // A rate that is no whole number on a millisecond time base.
    for (const char *format : {"AVI", "WMV", "MPEG", "FLV", "MP4"})
        QTest::addRow("30.12 fps WebM to %s", format)
            << "browser-30.12fps.webm" << Choice::format(format) << def << defaultSound << true << 2;
    // B-frames (decoding times below zero), edit lists, 1/15360 time base.
    QTest::newRow("B-frame MP4 to AVI") << "bframes.mp4" << Choice::format("AVI") << def << defaultSound << true << 2;
    // The MOV twin of the row above, so both packagings of the same B-frame stream are checked.
    QTest::newRow("B-frame MOV to AVI") << "bframes.mov" << Choice::format("AVI") << def << defaultSound << true << 2;
    QTest::newRow("B-frame MP4 to MPEG") << "bframes.mp4" << Choice::format("MPEG") << def << defaultSound << true << 2;
    // 5.1 into stereo encoders and containers: a downmix.
    QTest::newRow("5.1 to MP3") << "surround.mp4" << Choice::format("MP3") << def << defaultSound << false << 2;
    QTest::newRow("5.1 to MP2") << "surround.mp4" << Choice::format("MP2") << def << defaultSound << false << 2;
    QTest::newRow("5.1 to WMA") << "surround.mp4" << Choice::format("WMA") << def << defaultSound << false << 2;
    QTest::newRow("5.1 to AVI") << "surround.mp4" << Choice::format("AVI") << def << defaultSound << true << 2;
    QTest::newRow("5.1 to WMV") << "surround.mp4" << Choice::format("WMV") << def << defaultSound << true << 2;
    // The only row that names an audio codec instead of the default.
    QTest::newRow("5.1 AAC to FLV") << "surround.mp4" << Choice::format("FLV") << def << Choice::audioCodec("aac")
                                    << true << 2;
    // Sound only into video formats: the sound alone.
    for (const char *format : {"AVI", "WMV", "MPEG", "MP4"})
        QTest::addRow("sound only to %s", format)
            << "speech.m4a" << Choice::format(format) << def << defaultSound << false << 2;
    // Copies that need a different packaging.
    QTest::newRow("copy H.264 and AAC into AVI") << "h264.mp4" << Choice::format("AVI") << same << sameSound << true << 2;
    // The picture is copied while the sound is re-encoded with the default codec.
    QTest::newRow("copy H.264 into WMV") << "h264.mp4" << Choice::format("WMV") << same << defaultSound << true << 2;
    QTest::newRow("copy ADTS AAC into MP4") << "tone.aac" << Choice::format("MP4") << same << sameSound << false << 2;
    QTest::newRow("copy ADTS AAC into FLV") << "tone.aac" << Choice::format("FLV") << same << sameSound << false << 2;
    QTest::newRow("copy H.264 into MPEG: its default")
        << "h264.mp4" << Choice::format("MPEG") << same << sameSound << true << 2;
    // Every frame arrives (no last frame lost).
    QTest::newRow("MP4 to MP4") << "h264.mp4" << Choice::format("MP4") << def << defaultSound << true << 2;
    // A variable-rate Matroska source into a constant-rate MOV, checking that the last frame
    // survives.
    QTest::newRow("MKV to MOV") << "recorder.mkv" << Choice::format("MOV") << def << defaultSound << true << 2;
}

void TestWildSources::converts()
{
    QFETCH(QString, source);
    QFETCH(long, format);
    QFETCH(long, videoCodec);
    QFETCH(long, audioCodec);
    QFETCH(bool, video);
    const QString input = fixture(source);
    QVERIFY(!input.isEmpty());
    // The name combines the source and the three numeric choices, so no two rows write the same
    // file in the shared folder.
    const QString output = path(
        QStringLiteral("out_%1_%2_%3_%4.out").arg(source).arg(format).arg(videoCodec).arg(audioCodec));
    const Job job = runJob(input, output, format, videoCodec, audioCodec);
    // Exactly one Finished: 0 means the wait timed out, 2 a duplicate signal.
    QCOMPARE(job.finished, 1);
    QVERIFY2(job.fatal().isEmpty(), qPrintable(job.fatal()));
    // On success the engine keeps OutputFile; the failure tests expect it cleared.
    QCOMPARE(job.outputFile, output);

    // checkStreams decodes the whole file; the source's figures are the reference for every
    // comparison below.
    const StreamCheck in = MediaFixtures::checkStreams(input);
    const StreamCheck out = MediaFixtures::checkStreams(output);
    QVERIFY(out.opened);
    QCOMPARE(out.decodeErrors, 0);
    // Compares booleans, so a sound-only row fails if any picture frame was written, and a video
    // row fails if none was.
    QCOMPARE(out.videoFrames > 0, video);
    QFETCH(int, channels);
    QCOMPARE(out.channels, channels);
    // Sound as long as the source's, give or take the encoder's padding.
    QVERIFY2(std::abs(out.audioSeconds - in.audioSeconds) < 0.07,
             qPrintable(QStringLiteral("sound %1 s, source %2 s").arg(out.audioSeconds).arg(in.audioSeconds)));
    // Sound-only outputs end here; every check below needs a frame rate.
    if (!video)
        return;
    QVERIFY(out.videoIncreasing);
    QVERIFY(out.videoDtsIncreasing); // as the container stores them, not only as decoded
    QVERIFY(out.videoTicksDistinct);
    // The rate is read back from the written file rather than taken from the choice, since the
    // format's own rate decides the frame count.
    const double fps = MediaFixtures::probeFile(output).fps;
    const double frame = 1 / fps;
    const double videoSeconds = out.videoFrames * frame; // every output has a constant rate
    // Frame count: the source's own, or what the rate conversion makes of
    // the source's length.
    const double expected = in.videoSeconds * fps;
    // Allows one frame either way: a 3.0 s source probed at 30 fps expects 90 frames, so 89 to 91
    // pass.
    QVERIFY2(std::abs(out.videoFrames - expected) <= 1.0,
             qPrintable(QStringLiteral("%1 frames at %2 fps, %3 expected (source %4 frames)")
                            .arg(out.videoFrames)
                            .arg(fps)
                            .arg(expected)
                            .arg(in.videoFrames)));
    // When the output rate equals the source's average rate within 0.01 fps, nothing should be
    // dropped or repeated, so the counts must match exactly; 90 frames over 3.0 s gives 30 fps and
    // requires 90 frames out.
    if (std::abs(fps - in.videoFrames / in.videoSeconds) < 0.01)
        QCOMPARE(out.videoFrames, in.videoFrames);
    // The streams end together as they did in the source.
    const double sourceGap = in.audioSeconds > 0 ? in.videoSeconds - in.audioSeconds : 0;
    // Video length minus sound length; without sound both gaps are 0, so only the source's gap
    // matters.
    const double gap = out.audioSeconds > 0 ? videoSeconds - out.audioSeconds : 0;
    // At 30 fps the allowance is about 0.033 + 0.05 = 0.083 s between the output's gap and the
    // source's.
    QVERIFY2(std::abs(gap - sourceGap) <= frame + 0.05, // one frame and the sound encoder's padding
             qPrintable(QStringLiteral("video %1 s, sound %2 s; source %3 s, %4 s")
                            .arg(videoSeconds)
                            .arg(out.audioSeconds)
                            .arg(in.videoSeconds)
                            .arg(in.audioSeconds)));
}

void TestWildSources::failures_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("output"); // below the test folder
    QTest::addColumn<long>("format");
    QTest::addColumn<long>("videoCodec");
    QTest::addColumn<long>("start"); // seconds, -1 = none
    // The error code the single fatal ErrorReported must carry.
    QTest::addColumn<long>("code");
    // The expected first line: %1 = the source, %2 = the output, %3 = the
    // output's folder.
    QTest::addColumn<QString>("first");

    const long impossible = ffmpeg::kErrorImpossible, conversion = ffmpeg::kErrorConversion;
    // A picture-only source is refused for each sound-only format, with the format's name in the
    // message.
    QTest::newRow("picture only to MP3") << "picture.avi" << "a.mp3" << Choice::format("MP3")
                                         << Choice::videoCodec("default") << -1L << impossible
                                         << "The source has no sound to convert to MP3.";
    QTest::newRow("picture only to WAV") << "picture.avi" << "a.wav" << Choice::format("WAV")
                                         << Choice::videoCodec("default") << -1L << impossible
                                         << "The source has no sound to convert to WAV.";
    QTest::newRow("picture only to OGG") << "picture.avi" << "a.ogg" << Choice::format("OGG")
                                         << Choice::videoCodec("default") << -1L << impossible
                                         << "The source has no sound to convert to OGG.";
    QTest::newRow("no picture decodes") << "garbage-picture.avi" << "b.avi" << Choice::format("AVI")
                                        << Choice::videoCodec("default") << -1L << conversion
                                        << "No picture could be decoded from the source.";
    QTest::newRow("no sound decodes") << "garbage-sound.avi" << "c.avi" << Choice::format("AVI")
                                      << Choice::videoCodec("default") << -1L << conversion
                                      << "No sound could be decoded from the source.";
    QTest::newRow("no sound decodes, sound format")
        << "garbage-sound.avi" << "c.mp3" << Choice::format("MP3") << Choice::videoCodec("default") << -1L << conversion
        << "No sound could be decoded from the source.";
    // A codec that can be chosen but has no encoder gets its own code and names the alternative.
    QTest::newRow("codec without encoder")
        << "h264.mp4" << "d.avi" << Choice::format("AVI") << Choice::videoCodec("msmpeg4v1") << -1L
        << long(ffmpeg::kErrorNoEncoder) << "Microsoft MPEG-4 v1 cannot be encoded; choose Microsoft MPEG-4 v2.";
    QTest::newRow("codec the format cannot hold")
        << "h264.mp4" << "e.mpg" << Choice::format("MPEG") << Choice::videoCodec("wmv2") << -1L << impossible
        << "\"MPEG - Moving Picture Experts Group\" files cannot hold "
           "the video codec \"Windows Media Video v2\".";
    // The fixture lasts 3 s, so a start of 300 s (0:05:00) lies beyond its end at 0:00:03.
    QTest::newRow("range after the end") << "h264.mp4" << "f.avi" << Choice::format("AVI")
                                         << Choice::videoCodec("default") << 300L << impossible
                                         << "The range starts at 0:05:00, after the end of the source (0:00:03).";
    // Two missing folder levels; %3 becomes the full path ending in no/such.
    QTest::newRow("destination folder missing")
        << "h264.mp4" << "no/such/g.avi" << Choice::format("AVI") << Choice::videoCodec("default") << -1L
        << long(ffmpeg::kErrorCreateOutput) << "Cannot write %2: the folder %3 does not exist.";
    // The read-only folder is created by failures itself, not by this table.
    QTest::newRow("destination folder read-only")
        << "h264.mp4" << "read-only/i.avi" << Choice::format("AVI") << Choice::videoCodec("default") << -1L
        << long(ffmpeg::kErrorCreateOutput) << "Cannot write %2: permission denied.";
    // The output path equals the fixture's path, the one row where a file must still exist
    // afterwards.
    QTest::newRow("destination is the source")
        << "h264.mp4" << "h264.mp4" << Choice::format("MP4") << Choice::videoCodec("default") << -1L << impossible
        << "The destination %2 is the source file itself.";
    // notes.mp4 is written as plain text by failures, not built by fixture.
    QTest::newRow("source is not media") << "notes.mp4" << "h.avi" << Choice::format("AVI")
                                         << Choice::videoCodec("default") << -1L << long(ffmpeg::kErrorOpenSource)
                                         << "The source %1 is not a sound or video file.";
}

void TestWildSources::failures()
{
    QFETCH(QString, source);
    QFETCH(QString, output);
    QFETCH(long, format);
    QFETCH(long, videoCodec);
    QFETCH(long, start);
    QString input;
    // Rewritten on every run, so the file has a media extension but only a line of text inside.
    if (source == QLatin1String("notes.mp4")) {
        input = path(source);
        QFile notes(input);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("Shopping: bread, milk, eggs.\n");
    } else {
        input = fixture(source);
    }
    QVERIFY(!input.isEmpty());
    const QString outputPath = path(output);
    // True only for the destination-is-source row; the final existence check depends on it.
    const bool sameFile = outputPath == input;
    if (output.startsWith(QLatin1String("read-only/"))) {
        // A process with effective user id 0 can write despite the permissions, so the message
        // could not appear.
        if (::geteuid() == 0)
            QSKIP("the superuser writes into read-only folders; run as a normal user to check this message");
        QVERIFY(QDir().mkpath(path(QStringLiteral("read-only"))));
        // Owner read and execute only: the folder can be entered and listed, but no file can be
        // created in it.
        QVERIFY(QFile::setPermissions(path(QStringLiteral("read-only")), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    FfmpegEngine engine;
    engine.OutputFormat = format;
    engine.VideoCodec = videoCodec;
    QSignalSpy finished(&engine, &MediaEngine::Finished);
    QSignalSpy errors(&engine, &MediaEngine::ErrorReported);
    // The result of OpenFile is ignored: the job is started even on a refused source, and the
    // error must come from it.
    engine.OpenFile(input);
    engine.InputFile = input;
    engine.OutputFile = outputPath;
    engine.RangeStart = start;
    // Unlike runJob, PrepareConversion is never called; RangeStart of -1 marks no start point.
    engine.StartConversion();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60000);
    QTest::qWait(20);
    QCOMPARE(finished.size(), 1);
    // A failed job must leave OutputFile empty.
    QVERIFY(engine.OutputFile.isEmpty());
    QList<QVariantList> fatal; // damaged data skipped (code 6) may come first
    for (const QVariantList &args : errors)
        if (args.at(0).value<long>() != ffmpeg::kWarningDamagedInput)
            fatal << args;
    // Exactly one error remains once damaged-input notices are dropped; a second would mean the
    // failure was reported twice.
    QCOMPARE(fatal.size(), 1);
    // QTEST compares the code with the current row's "code" column.
    QTEST(fatal.first().at(0).value<long>(), "code");
    const QString text = fatal.first().at(1).toString();
    QFETCH(QString, first);
    // For the missing-folder row, %2 becomes the full output path ending in no/such/g.avi and %3
    // its folder ending in no/such.
    first.replace(QLatin1String("%1"), input)
        .replace(QLatin1String("%2"), outputPath)
        .replace(QLatin1String("%3"), QFileInfo(outputPath).path());
    QCOMPARE(firstLine(text), first);
    // Everything after the first CRLF, trimmed, must be non-empty, so the message carries more
    // than its headline.
    QVERIFY2(!text.section(QStringLiteral("\r\n"), 1).trimmed().isEmpty(), qPrintable(text)); // the hint line
    // No output file may exist, except when the destination is the source, which must survive the
    // refused job.
    QCOMPARE(QFile::exists(outputPath), sameFile);
    // No hidden file ending in .part may remain at the top of the test folder after the failure.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden).size(), 0);
}

void TestWildSources::surround_isDownmixed_data()
{
    QTest::addColumn<long>("format");
    QTest::addColumn<long>("audioCodec");

    QTest::newRow("MP3") << Choice::format("MP3") << Choice::audioCodec("default");
    QTest::newRow("MP2") << Choice::format("MP2") << Choice::audioCodec("default");
    QTest::newRow("WMA") << Choice::format("WMA") << Choice::audioCodec("default");
    // WAV rows get stereo from the AudioChannels choice set in surround_isDownmixed, not from the
    // format.
    QTest::newRow("WAV stereo") << Choice::format("WAV") << Choice::audioCodec("default");
}

// Speech sits on the centre channel of 5.1: a downmix puts it on both sides
// (taking the first two channels would lose it).
void TestWildSources::surround_isDownmixed()
{
    QFETCH(long, format);
    QFETCH(long, audioCodec);
    ClipSpec spec;
    spec.video = false;
    spec.container = QStringLiteral("mp4");
    spec.channels = 6;
    spec.sampleRate = 48000;
    spec.toneChannel = 2; // front centre
    const QString input = path(QStringLiteral("centre.m4a"));
    // Built once and reused by every row, since all rows convert the same 5.1 source.
    if (!QFile::exists(input))
        QVERIFY(MediaFixtures::makeClip(input, spec));
    // One output per format, so rows never overwrite each other's results.
    const QString output = path(QStringLiteral("centre_%1.out").arg(format));
    const Job job = runJob(input, output, format, Choice::videoCodec("default"), audioCodec,
                           [](MediaEngine &e) { e.AudioChannels = Choice::channels("stereo"); });
    QVERIFY2(job.fatal().isEmpty(), qPrintable(job.fatal()));
    const StreamCheck out = MediaFixtures::checkStreams(output);
    QCOMPARE(out.channels, 2);
    // One level per side; at -3 dB the centre's 0.21 becomes about 0.21 × 0.71 ≈ 0.15 on each
    // side, inside the 0.05 to 0.3 window.
    QCOMPARE(out.channelLevels.size(), 2);
    // The tone's RMS is 0.3/sqrt(2) = 0.21; the centre goes in at -3 dB
    // on each side, give or take the encoder and any normalisation.
    for (double level : out.channelLevels)
        QVERIFY2(level > 0.05 && level < 0.3, qPrintable(QString::number(level)));
    // The centre feeds both sides alike, so left and right must agree within 0.02.
    QVERIFY(std::abs(out.channelLevels[0] - out.channelLevels[1]) < 0.02);
}

void TestWildSources::sizeLimit_endsStreamsTogether()
{
    ClipSpec spec;
    spec.seconds = 12;
    spec.width = 320;
    spec.height = 240;
    spec.noise = true;
    const QString input = path(QStringLiteral("grainy.avi"));
    // Made fresh on each run rather than through fixture, with its own 12 s, 320×240 spec.
    QVERIFY(MediaFixtures::makeClip(input, spec));
    const QString output = path(QStringLiteral("limited.mp4"));
    // The check below treats SizeLimit = 1 as one mebibyte: the file may hold at most 1 048 576
    // bytes.
    const Job job = runJob(input, output, Choice::format("MP4"), Choice::videoCodec("default"),
                           Choice::audioCodec("default"), [](MediaEngine &e) { e.SizeLimit = 1; });
    QVERIFY2(job.fatal().isEmpty(), qPrintable(job.fatal()));
    // Hitting the limit still counts as a finished job that keeps its output path.
    QCOMPARE(job.outputFile, output);
    QVERIFY(QFileInfo(output).size() <= 1024 * 1024);
    const StreamCheck out = MediaFixtures::checkStreams(output);
    QCOMPARE(out.decodeErrors, 0);
    // The cut must land inside the clip: more than 1 s and less than 11 s of the 12 s source.
    QVERIFY2(out.videoSeconds > 1 && out.videoSeconds < 11, qPrintable(QString::number(out.videoSeconds)));
    // Both streams must stop within 0.1 s of each other at the cut.
    QVERIFY2(std::abs(out.videoSeconds - out.audioSeconds) < 0.1,
             qPrintable(QStringLiteral("video %1 s, sound %2 s").arg(out.videoSeconds).arg(out.audioSeconds)));
}

void TestWildSources::truncatedSource_warns()
{
    ClipSpec spec;
    spec.seconds = 4;
    const QString input = path(QStringLiteral("cut short.avi"));
    QVERIFY(MediaFixtures::makeClip(input, spec));
    QFile file(input);
    // Keeps the first half of the bytes, so the file ends partway through its data.
    QVERIFY(file.resize(file.size() / 2));
    // Names with spaces check that paths are passed through intact.
    const QString output = path(QStringLiteral("from cut short.avi"));
    const Job job = runJob(input, output, Choice::format("AVI"), Choice::videoCodec("default"),
                           Choice::audioCodec("default"));
    QVERIFY2(job.fatal().isEmpty(), qPrintable(job.fatal()));
    QCOMPARE(job.outputFile, output);
    // Exactly one warning containing "ended early"; the joined list is printed on failure.
    const QStringList early = job.warnings.filter(QStringLiteral("ended early"));
    QVERIFY2(early.size() == 1, qPrintable(job.warnings.join(QLatin1Char('|'))));
    QVERIFY2(early.first().contains(input), qPrintable(early.first()));
    // The warning must be a single line naming the source path.
    QVERIFY2(!early.first().contains(QLatin1Char('\n')), qPrintable(early.first()));
    // A whole source converts without a warning, and a new job clears the
    // last one's.
    const QString whole = path(QStringLiteral("whole.avi"));
    QVERIFY(MediaFixtures::makeClip(whole, spec));
    FfmpegEngine engine;
    // A leftover warning is seeded before the job so the next check shows that a new job clears
    // it.
    engine.JobWarnings << QStringLiteral("stale");
    QSignalSpy finished(&engine, &MediaEngine::Finished);
    engine.OutputFile = path(QStringLiteral("from whole.avi"));
    // OpenFile returns 0 for a source it accepts.
    QCOMPARE(engine.OpenFile(whole), 0L);
    engine.InputFile = whole;
    engine.StartConversion();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60000);
    // A successful job keeps its OutputFile.
    QVERIFY(!engine.OutputFile.isEmpty());
    QVERIFY2(engine.JobWarnings.isEmpty(), qPrintable(engine.JobWarnings.join(QLatin1Char('|'))));
}

void TestWildSources::disguisedPlaylist_isRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("refused");

    const QByteArray hls = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n#EXT-X-MEDIA-SEQUENCE:0\n"
                           "#EXTINF:1.0,\nsegment.ts\n#EXTINF:3.0,\nhttp://127.0.0.1:9/segment.ts\n#EXT-X-ENDLIST\n";
    const QByteArray concat = "ffconcat version 1.0\nfile segment.ts\nfile http://127.0.0.1:9/other.avi\n";
    const QByteArray sdp = "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 127.0.0.1\nt=0 0\n"
                           "m=video 5004 RTP/AVP 96\na=rtpmap:96 H264/90000\n";
    QTest::newRow("HLS as .mp4") << "hls.mp4" << hls << true;
    QTest::newRow("concat list as .mp4") << "list.mp4" << concat << true;
    QTest::newRow("SDP as .avi") << "session.avi" << sdp << true;
    // The same playlist text as the first row, but named with its own extension.
    QTest::newRow("HLS named .m3u8 reads its local file only") << "named.m3u8" << hls << false;
}

void TestWildSources::disguisedPlaylist_isRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(bool, refused);
    ClipSpec segment;
    segment.seconds = 1;
    segment.container = QStringLiteral("mpegts");
    // Remade for each row; the playlist and concat texts name it by its bare file name, so it must
    // sit beside them.
    QVERIFY(MediaFixtures::makeClip(path(QStringLiteral("segment.ts")), segment));
    const QString playlist = path(name);
    QFile file(playlist);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    FfmpegEngine engine;
    if (refused) {
        // Any non-zero result counts as refused.
        QVERIFY(engine.OpenFile(playlist) != 0);
        // A job started on it anyway fails with the reason.
        QSignalSpy finished(&engine, &MediaEngine::Finished);
        QSignalSpy errors(&engine, &MediaEngine::ErrorReported);
        // The job is started even though OpenFile refused, to check that it reports why.
        engine.InputFile = playlist;
        engine.OutputFile = path(name + QStringLiteral(".avi"));
        engine.StartConversion();
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
        QVERIFY(engine.OutputFile.isEmpty());
        // Exactly one error, with no damaged-input notice, for a refused source.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().at(0).value<long>(), long(ffmpeg::kErrorOpenSource));
        const QString first = firstLine(errors.first().at(1).toString());
        // The first line must name the playlist and call it not a media file.
        QVERIFY2(first.contains(playlist) && first.contains(QLatin1String("not a media file")), qPrintable(first));
        return;
    }
    // Named as what it is, it opens, but the address on the network is
    // never read: only the plain local file is converted.
    QCOMPARE(engine.OpenFile(playlist), 0L);
    // runJob opens the playlist again itself and converts what it can read.
    const Job job = runJob(playlist, path(QStringLiteral("from playlist.avi")), Choice::format("AVI"),
                           Choice::videoCodec("default"), Choice::audioCodec("default"));
    QVERIFY2(job.fatal().isEmpty(), qPrintable(job.fatal()));
}

// QTEST_MAIN supplies main, which runs the private slots in declaration order, each feeding on the
// rows of its _data function.
QTEST_MAIN(TestWildSources)
#include "tst_wildsources.moc"
