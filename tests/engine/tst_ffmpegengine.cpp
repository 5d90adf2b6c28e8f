/*
 * Runs the FFmpeg-backed MediaEngine end to end on short clips that initTestCase builds in a
 * temporary folder. A test fills a Settings value, apply copies it onto the engine, and runJob
 * drives the job as the converter would: OpenFile, then optional extra settings, then
 * PrepareConversion and StartConversion, then a wait for Finished while spies gather errors and
 * progress. The output file is then probed or decoded through MediaFixtures and compared with the
 * data row: container, codecs, size, pixel shape, frame rate, sound format, stream counts, tags
 * and length. Other slots check OpenFile's description fields, rate presets, refused jobs, abort
 * and shutdown timing, damaged or cut sources, and thread counts.
 */
#include "engine/ffmpeg/EngineErrors.h"
#include "engine/ffmpeg/FfmpegEngine.h"
#include "support/ChoicePositions.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using MediaFixtures::FileFacts;

namespace {

// Every member starts at the "default" choice position, with AVI as the format. sampleRate and fps
// start at -1, the value presets_fillNumbers shows the engine holding after a "default" sample
// preset. So a Settings{} left untouched converts with the engine's own choices. Range and size
// limit are not kept here because OpenFile clears them on the engine; tests set those in runJob's
// afterOpen callback instead.
struct Settings
{
    long format = Choice::format("AVI"), videoCodec = Choice::videoCodec("default"),
         audioCodec = Choice::audioCodec("default"), resolution = Choice::resolution("default"),
         aspect = Choice::aspect("default"), fpsPreset = Choice::frameRate("default");
    long channels = Choice::channels("default"), sampleRate = -1;
    double fps = -1;
};

// Records what one runJob call saw, so that each test asserts on plain values after the job has
// ended rather than on live spies.
struct Outcome
{
    // finished is true when at least one Finished arrived before the timeout. finishedCount also
    // counts a second, late one, which refused and destinationProblems_areReported require to stay
    // at 1.
    bool finished = false;
    int finishedCount = 0;
    QString outputFile;
    // Each pair is the ErrorReported code and text, in the order they were emitted.
    QList<QPair<long, QString>> errors;
    QList<long> percents;

    // Only ffmpeg::kWarningDamagedInput is tolerated. Any other code, including a warning of
    // another kind, makes the job count as failed. With no errors at all the result is false.
    bool hasFatalError() const
    {
        for (const auto &e : errors)
            if (e.first != ffmpeg::kWarningDamagedInput)
                return true;
        return false;
    }
    // Used as the QVERIFY2 message so that a failing row prints every code with its text, for
    // example "3: some text; 4: other text". With no errors it gives an empty string.
    QString errorText() const
    {
        QStringList list;
        for (const auto &e : errors)
            list << QStringLiteral("%1: %2").arg(e.first).arg(e.second);
        return list.join(QStringLiteral("; "));
    }
};

// Copies every Settings field onto the engine's public members. It sets no file names, ranges,
// size limit or presets; runJob and the afterOpen callbacks set those.
void apply(MediaEngine &engine, const Settings &s)
{
    engine.OutputFormat = s.format;
    engine.VideoCodec = s.videoCodec;
    engine.AudioCodec = s.audioCodec;
    engine.VideoResolution = s.resolution;
    engine.VideoAspect = s.aspect;
    engine.VideoFPSPreset = s.fpsPreset;
    engine.AudioChannels = s.channels;
    engine.AudioSampleRate = s.sampleRate;
    engine.VideoFPS = s.fps;
}

// Starts the job the way the converter does and waits for Finished.
Outcome runJob(MediaEngine &engine, const QString &input, const QString &output,
               const std::function<void(MediaEngine &)> &afterOpen = {}, int timeoutMs = 60000)
{
    Outcome outcome;
    // The spies are attached before anything starts, so a Finished or ErrorReported emitted
    // synchronously inside OpenFile or StartConversion is still caught.
    QSignalSpy finished(&engine, &MediaEngine::Finished);
    QSignalSpy errors(&engine, &MediaEngine::ErrorReported);
    QSignalSpy progress(&engine, &MediaEngine::Progress);
    engine.OutputFile = output;
    engine.ReplaceOutput = true; // as after the overwrite question's Yes: rows may share an output name
    // When the source cannot be opened, the job is never started and a default Outcome comes back
    // with finished false. Callers that check outcome.finished therefore fail on such a source.
    if (engine.OpenFile(input) != 0)
        return outcome;
    engine.InputFile = input;
    engine.TagsEnabled = true;
    // afterOpen runs after OpenFile on purpose: openFile_describesSource shows that OpenFile
    // resets RangeStart, RangeDuration and SizeLimit to -1. A range or limit set before this point
    // would be lost.
    if (afterOpen)
        afterOpen(engine);
    // PrepareConversion comes before StartConversion, in the same order the converter uses. Every
    // setting must therefore be in place before this line.
    engine.PrepareConversion();
    engine.StartConversion();
    QElapsedTimer timer;
    timer.start();
    // QSignalSpy::wait runs an event loop for up to 100 ms at a time, so queued signals from the
    // job get delivered. The loop ends on the first Finished or after timeoutMs, which is 60 s by
    // default.
    while (finished.isEmpty() && timer.elapsed() < timeoutMs)
        finished.wait(100);
    QTest::qWait(20); // any late, wrong second Finished would show up here
    outcome.finished = !finished.isEmpty();
    outcome.finishedCount = finished.count();
    // OutputFile is read back after the job because the engine clears it when it refuses or
    // removes the output. refused and destinationProblems_areReported both expect it to be empty.
    outcome.outputFile = engine.OutputFile;
    for (const auto &args : errors)
        outcome.errors.append({args.at(0).value<long>(), args.at(1).toString()});
    for (const auto &args : progress)
        outcome.percents.append(args.at(0).value<long>());
    return outcome;
}

} // namespace

class TestFfmpegEngine : public QObject
{
    Q_OBJECT

private:
    // Members are built in declaration order, so the environment exists before the temporary
    // folder and before initTestCase. QTemporaryDir deletes the folder and every fixture in it
    // when the test object is destroyed.
    TestEnvironment m_env;
    QTemporaryDir m_dir;
    QString m_clip;       // 2 s 160x120 mpeg4 + pcm stereo, AVI
    QString m_longClip;   // 3 s, key frames 2 s apart
    QString m_h264Clip;   // 2 s H.264 + AAC, MP4
    QString m_soundOnly;  // 2 s WAV
    QString m_videoOnly;  // 2 s AVI without sound
    QString m_monoClip;   // 2 s AVI, mono 48 kHz sound
    QString m_cover;      // MP3 with a cover picture

    // Every fixture and output lives under m_dir. Output names in the tests include the row's
    // choice positions so that rows do not reuse each other's files.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    Outcome convert(const QString &input, const QString &output, const Settings &s,
                    const std::function<void(MediaEngine &)> &more = {})
    {
        // Each conversion uses a new engine, so presets, ranges or OutputFile left over from one
        // row cannot reach the next.
        FfmpegEngine engine;
        apply(engine, s);
        return runJob(engine, input, output, more);
    }

private slots:
    void initTestCase();
    void openFile_describesSource_data();
    void openFile_describesSource();
    void openFile_refusesNonMedia();
    void openFile_describesTheFileAsItIsNow();
    void presets_fillNumbers();
    void formats_defaults_data();
    void formats_defaults();
    void videoCodecs_data();
    void videoCodecs();
    void audioCodecs_data();
    void audioCodecs();
    void refused_data();
    void refused();
    void destinationProblems_areReported_data();
    void destinationProblems_areReported();
    void resolutions_data();
    void resolutions();
    void frameRates_data();
    void frameRates();
    void soundSettings_data();
    void soundSettings();
    void ratePresets_changeTheSize();
    void otherSources_convert_data();
    void otherSources_convert();
    void sameCodecs_data();
    void sameCodecs();
    void sourceWithOneKindOfStream_data();
    void sourceWithOneKindOfStream();
    void range_isFrameAccurate_data();
    void range_isFrameAccurate();
    void sizeLimit_closesValidFile();
    void tags_data();
    void tags();
    void progress_reportsThrottledAndEndsAt100();
    void abort_stopsQuicklyAndRemovesOutput();
    void shutdown_stopsRunningJob();
    void damagedInput_isConvertedWithWarning();
    void truncatedInput_data();
    void truncatedInput();
    void coverArt_isNotVideo();
    void jobThreads_everyFrameDecodes_data();
    void jobThreads_everyFrameDecodes();
};

// Builds every shared fixture once, before the first test. A failed QVERIFY here fails the whole
// run, because all later slots read these files.
void TestFfmpegEngine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_clip = path(QStringLiteral("clip.avi"));
    QVERIFY(MediaFixtures::makeClip(m_clip, 2, 160, 120, true, true, QStringLiteral("avi")));
    MediaFixtures::ClipSpec longSpec;
    longSpec.seconds = 3;
    m_longClip = path(QStringLiteral("long.avi"));
    // Only the length differs from the default ClipSpec; progress_reportsThrottledAndEndsAt100
    // uses this clip so that the job has more frames to report on.
    QVERIFY(MediaFixtures::makeClip(m_longClip, longSpec));
    m_h264Clip = path(QStringLiteral("clip.mp4"));
    QVERIFY(MediaFixtures::makeClip(m_h264Clip, 2, 160, 120, true, true, QStringLiteral("mp4")));
    m_soundOnly = path(QStringLiteral("sound.wav"));
    // A width and height of 0, with video turned off, gives a sound-only WAV.
    QVERIFY(MediaFixtures::makeClip(m_soundOnly, 2, 0, 0, false, true, QStringLiteral("wav")));
    m_videoOnly = path(QStringLiteral("silent.avi"));
    QVERIFY(MediaFixtures::makeClip(m_videoOnly, 2, 160, 120, true, false, QStringLiteral("avi")));
    MediaFixtures::ClipSpec mono;
    mono.channels = 1;
    mono.sampleRate = 48000;
    m_monoClip = path(QStringLiteral("mono.avi"));
    QVERIFY(MediaFixtures::makeClip(m_monoClip, mono));
    m_cover = path(QStringLiteral("cover.mp3"));
    // This file has a picture stream but is expected to be described and converted as sound only;
    // openFile_describesSource and coverArt_isNotVideo check that.
    QVERIFY(MediaFixtures::makeAudioWithCover(m_cover, 2));
}

void TestFfmpegEngine::openFile_describesSource_data()
{
    // Each column names an Info field that OpenFile fills for the file in the first column. Empty
    // strings and 0 channels stand for a stream kind that the file lacks.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("videoCodec");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("fps");
    QTest::addColumn<QString>("audioCodec");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<long>("channels");

    QTest::newRow("avi") << "clip.avi" << "mpeg4" << "160x120" << "25" << "pcm_s16le" << "44100 Hz" << 2L;
    QTest::newRow("mp4") << "clip.mp4" << "h264" << "160x120" << "25" << "aac" << "44100 Hz" << 2L;
    QTest::newRow("sound only") << "sound.wav" << "" << "" << "" << "pcm_s16le" << "44100 Hz" << 2L;
    QTest::newRow("video only") << "silent.avi" << "mpeg4" << "160x120" << "25" << "" << "" << 0L;
    QTest::newRow("mono") << "mono.avi" << "mpeg4" << "160x120" << "25" << "pcm_s16le" << "48000 Hz" << 1L;
    QTest::newRow("cover picture") << "cover.mp3" << "" << "" << "" << "mp3" << "44100 Hz" << 2L;
}

void TestFfmpegEngine::openFile_describesSource()
{
    QFETCH(QString, file);
    FfmpegEngine engine;
    // These are set to non-default values so that the reset OpenFile performs can be seen at the
    // end of the test.
    engine.RangeStart = 5;
    engine.RangeDuration = 5;
    engine.SizeLimit = 5;
    QCOMPARE(engine.OpenFile(path(file)), 0L);
    // Every fixture is 2 s long, so the duration text and the seconds count are the same for every
    // row.
    QCOMPARE(engine.InfoDuration, QStringLiteral("00:00:02"));
    QCOMPARE(engine.InfoDurationSeconds, 2L);
    QTEST(engine.InfoVideoCodec, "videoCodec");
    QTEST(engine.InfoVideoResolution, "resolution");
    QTEST(engine.InfoVideoFPS, "fps");
    QTEST(engine.InfoAudioCodec, "audioCodec");
    QTEST(engine.InfoAudioSample, "sample");
    QTEST(engine.InfoAudioChannels, "channels");
    // Only the unit is checked, because the bitrate number depends on what the encoder produced.
    QVERIFY(engine.InfoBitrate.endsWith(QLatin1String(" kbps")));
    // Opening a file forgets the previous item's range.
    QCOMPARE(engine.RangeStart, -1L);
    QCOMPARE(engine.RangeDuration, -1L);
    QCOMPARE(engine.SizeLimit, -1L);
}

// A file opened again is described as it is then, never from an earlier
// look: rewritten in place (same inode), replaced, or removed.
void TestFfmpegEngine::openFile_describesTheFileAsItIsNow()
{
    const QString file = path(QStringLiteral("changing.avi"));
    QVERIFY(QFile::copy(m_clip, file));
    // Two engines open the same path. A description that either engine kept, or that the two
    // shared, would then show up as a stale value in one of the later checks.
    FfmpegEngine first, second;
    QCOMPARE(first.OpenFile(file), 0L);
    QCOMPARE(first.InfoVideoResolution, QStringLiteral("160x120"));
    QCOMPARE(second.OpenFile(file), 0L); // unchanged: the same description
    QCOMPARE(second.InfoVideoResolution, QStringLiteral("160x120"));

    const QString larger = path(QStringLiteral("larger.avi"));
    QVERIFY(MediaFixtures::makeClip(larger, 1, 176, 144, true, false, QStringLiteral("avi")));
    // Truncate keeps the same file (the same inode) but replaces its contents with a 176x144 clip
    // that has no sound. Resolution and audio codec must both change on the next OpenFile.
    QFile rewrite(file);
    QVERIFY(rewrite.open(QIODevice::ReadWrite | QIODevice::Truncate));
    QFile source(larger);
    QVERIFY(source.open(QIODevice::ReadOnly));
    rewrite.write(source.readAll());
    rewrite.close();
    QCOMPARE(second.OpenFile(file), 0L);
    QCOMPARE(second.InfoVideoResolution, QStringLiteral("176x144"));
    QCOMPARE(second.InfoAudioCodec, QString());

    QVERIFY(QFile::remove(file));
    QVERIFY(QFile::copy(m_soundOnly, file)); // another file under the name
    // The engine that opened the file first, before any rewrite, must describe the WAV copied in
    // under the same name: no picture size and PCM sound.
    QCOMPARE(first.OpenFile(file), 0L);
    QCOMPARE(first.InfoVideoResolution, QString());
    QCOMPARE(first.InfoAudioCodec, QStringLiteral("pcm_s16le"));

    QVERIFY(QFile::remove(file));
    // Once the file is gone, OpenFile must return non-zero and fill OpenError.
    QVERIFY(first.OpenFile(file) != 0);
    QVERIFY(!first.OpenError.isEmpty());
}

void TestFfmpegEngine::openFile_refusesNonMedia()
{
    FfmpegEngine engine;
    QVERIFY(engine.OpenFile(path(QStringLiteral("missing.avi"))) != 0);
    const QString text = path(QStringLiteral("notes.avi"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("just some words, not a movie\n");
    file.close();
    // A text file with a video extension is refused just like a missing file, and it leaves the
    // Info fields empty.
    QVERIFY(engine.OpenFile(text) != 0);
    QVERIFY(engine.InfoDuration.isEmpty());
    QVERIFY(engine.InfoAudioCodec.isEmpty());
}

void TestFfmpegEngine::presets_fillNumbers()
{
    FfmpegEngine engine;
    // The 700k-1400k preset fills the bitrate with the low number and fills both the maximum rate
    // and the buffer size with the high number. The minimum rate stays at -1.
    engine.setVideoRatePreset(Choice::videoRate("700k-1400k"));
    QCOMPARE(engine.VideoRatePreset, Choice::videoRate("700k-1400k"));
    QCOMPARE(engine.VideoBitrate, 700L);
    QCOMPARE(engine.VideoMaxRate, 1400L);
    QCOMPARE(engine.VideoBufferSize, 1400L);
    QCOMPARE(engine.VideoMinRate, -1L);
    // Picking another preset sets the quantiser bounds to 1 and 3. Picking "same" afterwards
    // clears both the bitrate and the bounds back to -1.
    engine.setVideoRatePreset(Choice::videoRate("insane"));
    QCOMPARE(engine.VideoQMin, 1L);
    QCOMPARE(engine.VideoQMax, 3L);
    engine.setVideoRatePreset(Choice::videoRate("same"));
    QCOMPARE(engine.VideoBitrate, -1L);
    QCOMPARE(engine.VideoQMin, -1L);
    // Audio presets follow the same pattern: a named rate fills the number and "default" puts it
    // back to -1.
    engine.setAudioRatePreset(Choice::audioRate("288k"));
    QCOMPARE(engine.AudioBitrate, 288L);
    engine.setAudioRatePreset(Choice::audioRate("default"));
    QCOMPARE(engine.AudioBitrate, -1L);
    engine.setAudioSamplePreset(Choice::sampleRate("22050"));
    QCOMPARE(engine.AudioSampleRate, 22050L);
    engine.setAudioSamplePreset(Choice::sampleRate("default"));
    QCOMPARE(engine.AudioSampleRate, -1L);
    engine.setAudioSamplePreset(99); // not a position: nothing changes
    // The preset position still reads "default", as set two lines above, because an out-of-range
    // position changes nothing.
    QCOMPARE(engine.AudioSamplePreset, Choice::sampleRate("default"));
}

void TestFfmpegEngine::formats_defaults_data()
{
    QTest::addColumn<long>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("demuxer");
    QTest::addColumn<QString>("videoCodec");
    QTest::addColumn<QString>("audioCodec");
    QTest::addColumn<QString>("size");

    // The columns hold the output extension, a part of the demuxer name found when reading the
    // file back, the default codecs, and the expected picture size. The 3GP rows expect 176x144
    // even though the source is 160x120.
    QTest::newRow("AVI") << Choice::format("AVI") << "avi" << "avi" << "mpeg4" << "mp3" << "160x120";
    QTest::newRow("MPEG") << Choice::format("MPEG") << "mpg" << "mpeg" << "mpeg2video" << "mp2" << "160x120";
    QTest::newRow("WMV") << Choice::format("WMV") << "wmv" << "asf" << "wmv2" << "wmav2" << "160x120";
    QTest::newRow("MOV") << Choice::format("MOV") << "mov" << "mov" << "h264" << "aac" << "160x120";
    QTest::newRow("FLV") << Choice::format("FLV") << "flv" << "flv" << "flv1" << "mp3" << "160x120";
    QTest::newRow("SWF") << Choice::format("SWF") << "swf" << "swf" << "flv1" << "mp3" << "160x120";
    QTest::newRow("MP4") << Choice::format("MP4") << "mp4" << "mov" << "h264" << "aac" << "160x120";
    QTest::newRow("ASF") << Choice::format("ASF") << "asf" << "asf" << "wmv2" << "wmav2" << "160x120";
    QTest::newRow("3GP") << Choice::format("3GP") << "3gp" << "mov" << "h263" << "aac" << "176x144";
    QTest::newRow("3GP2") << Choice::format("3GP2") << "3g2" << "mov" << "h263" << "aac" << "176x144";
    QTest::newRow("OGM") << Choice::format("OGM") << "ogm" << "ogg" << "theora" << "vorbis" << "160x120";
    // For audio-only formats the video codec must be empty and the size check is skipped, because
    // the expected size is an empty string.
    QTest::newRow("MP3") << Choice::format("MP3") << "mp3" << "mp3" << "" << "mp3" << "";
    QTest::newRow("WAV") << Choice::format("WAV") << "wav" << "wav" << "" << "pcm_s16le" << "";
    QTest::newRow("OGG") << Choice::format("OGG") << "ogg" << "ogg" << "" << "vorbis" << "";
    QTest::newRow("AAC") << Choice::format("AAC") << "aac" << "aac" << "" << "aac" << "";
    QTest::newRow("AC3") << Choice::format("AC3") << "ac3" << "ac3" << "" << "ac3" << "";
    QTest::newRow("MP2") << Choice::format("MP2") << "mp2" << "mp3" << "" << "mp2" << "";
    QTest::newRow("WMA") << Choice::format("WMA") << "wma" << "asf" << "" << "wmav2" << "";
}

void TestFfmpegEngine::formats_defaults()
{
    QFETCH(long, format);
    QFETCH(QString, extension);
    QFETCH(QString, videoCodec);
    QFETCH(QString, audioCodec);
    QFETCH(QString, size);
    Settings s;
    s.format = format;
    // The output name includes the format position, so each row writes its own file.
    const QString output = path(QStringLiteral("default_%1.%2").arg(format).arg(extension));
    const Outcome outcome = convert(m_clip, output, s);
    QVERIFY(outcome.finished);
    QVERIFY2(!outcome.hasFatalError(), qPrintable(outcome.errorText()));
    QCOMPARE(outcome.outputFile, output);
    const FileFacts facts = MediaFixtures::decodeFacts(output);
    QVERIFY(facts.opened);
    QFETCH(QString, demuxer);
    // FFmpeg demuxer names can list several formats, as the mov demuxer's does, so the row's name
    // is matched as a part of that name.
    QVERIFY2(facts.container.contains(demuxer), qPrintable(facts.container));
    QCOMPARE(facts.videoCodec, videoCodec);
    QCOMPARE(facts.audioCodec, audioCodec);
    if (!size.isEmpty())
        QCOMPARE(QStringLiteral("%1x%2").arg(facts.width).arg(facts.height), size);
    if (facts.duration > 0) // SWF states no duration: count its frames
        QVERIFY2(qAbs(facts.duration - 2.0) < 0.35, qPrintable(QString::number(facts.duration)));
    else
        QVERIFY2(qAbs(facts.decodedVideoFrames - 50) <= 2, qPrintable(QString::number(facts.decodedVideoFrames)));
}

void TestFfmpegEngine::videoCodecs_data()
{
    QTest::addColumn<long>("codec");
    QTest::addColumn<long>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("tag");

    // The tag column holds the four-character code stored in the file. The same DivX choice is
    // tagged DIVX in AVI and WMV but mp4v in MP4. An empty tag skips the check.
    QTest::newRow("As Default in AVI") << Choice::videoCodec("default") << Choice::format("AVI") << "avi" << "mpeg4"
                                       << "DIVX";
    QTest::newRow("DivX in AVI") << Choice::videoCodec("divx") << Choice::format("AVI") << "avi" << "mpeg4" << "DIVX";
    QTest::newRow("DivX in WMV") << Choice::videoCodec("divx") << Choice::format("WMV") << "wmv" << "mpeg4" << "DIVX";
    QTest::newRow("DivX in MP4") << Choice::videoCodec("divx") << Choice::format("MP4") << "mp4" << "mpeg4" << "mp4v";
    QTest::newRow("XviD in AVI") << Choice::videoCodec("xvid") << Choice::format("AVI") << "avi" << "mpeg4" << "XVID";
    QTest::newRow("MPEG-1 in MPEG") << Choice::videoCodec("mpeg1") << Choice::format("MPEG") << "mpg" << "mpeg1video" << "";
    QTest::newRow("MPEG-2 in MPEG") << Choice::videoCodec("mpeg2") << Choice::format("MPEG") << "mpg" << "mpeg2video" << "";
    QTest::newRow("H.263 in 3GP") << Choice::videoCodec("h263") << Choice::format("3GP") << "3gp" << "h263" << "";
    QTest::newRow("H.263+ in AVI") << Choice::videoCodec("h263p") << Choice::format("AVI") << "avi" << "h263" << "";
    QTest::newRow("Sorenson in MOV") << Choice::videoCodec("svq1") << Choice::format("MOV") << "mov" << "svq1" << "";
    QTest::newRow("Flash Video in FLV") << Choice::videoCodec("flv1") << Choice::format("FLV") << "flv" << "flv1" << "";
    QTest::newRow("MPEG-4 SP in MP4") << Choice::videoCodec("mpeg4-simple") << Choice::format("MP4") << "mp4" << "mpeg4"
                                      << "";
    QTest::newRow("Theora in OGM") << Choice::videoCodec("theora") << Choice::format("OGM") << "ogm" << "theora" << "";
    QTest::newRow("MS MPEG-4 v2 in AVI") << Choice::videoCodec("msmpeg4v2") << Choice::format("AVI") << "avi"
                                         << "msmpeg4v2" << "";
    QTest::newRow("WMV1 in WMV") << Choice::videoCodec("wmv1") << Choice::format("WMV") << "wmv" << "wmv1" << "";
    QTest::newRow("WMV2 in ASF") << Choice::videoCodec("wmv2") << Choice::format("ASF") << "asf" << "wmv2" << "";
    QTest::newRow("Snow in AVI") << Choice::videoCodec("snow") << Choice::format("AVI") << "avi" << "snow" << "";
}

void TestFfmpegEngine::videoCodecs()
{
    QFETCH(long, codec);
    QFETCH(long, format);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    Settings s;
    s.format = format;
    s.videoCodec = codec;
    // The file name includes codec, format and extension, so every row writes its own output.
    const QString output = path(QStringLiteral("video_%1_%2.%3").arg(codec).arg(format).arg(extension));
    const Outcome outcome = convert(m_clip, output, s);
    QVERIFY(outcome.finished);
    QVERIFY2(!outcome.hasFatalError(), qPrintable(outcome.errorText()));
    const FileFacts facts = MediaFixtures::decodeFacts(output);
    QVERIFY(facts.opened);
    // startsWith lets a row expecting "h263", such as the H.263+ row, also accept a decoder name
    // that begins with those letters.
    QVERIFY2(facts.videoCodec.startsWith(expected), qPrintable(facts.videoCodec));
    QFETCH(QString, tag);
    if (!tag.isEmpty())
        QCOMPARE(facts.videoTag, tag);
    // A video codec choice must leave the sound in place: every row expects exactly one audio
    // stream.
    QVERIFY(facts.audioStreams == 1);
    QVERIFY2(qAbs(facts.decodedVideoFrames - 50) <= 2, qPrintable(QString::number(facts.decodedVideoFrames)));
}

void TestFfmpegEngine::audioCodecs_data()
{
    QTest::addColumn<long>("codec");
    QTest::addColumn<long>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");

    // Each row pairs an audio codec choice with a format that can hold it. The expected value is
    // the codec name read back from the output.
    QTest::newRow("A-law in WAV") << Choice::audioCodec("alaw") << Choice::format("WAV") << "wav" << "pcm_alaw";
    QTest::newRow("mu-law in WAV") << Choice::audioCodec("mulaw") << Choice::format("WAV") << "wav" << "pcm_mulaw";
    QTest::newRow("AC3 in MP4") << Choice::audioCodec("ac3") << Choice::format("MP4") << "mp4" << "ac3";
    QTest::newRow("MP2 in MPEG") << Choice::audioCodec("mp2") << Choice::format("MPEG") << "mpg" << "mp2";
    QTest::newRow("MP3 in AVI") << Choice::audioCodec("mp3") << Choice::format("AVI") << "avi" << "mp3";
    QTest::newRow("AAC in MOV") << Choice::audioCodec("aac") << Choice::format("MOV") << "mov" << "aac";
    QTest::newRow("WMA1 in WMA") << Choice::audioCodec("wma1") << Choice::format("WMA") << "wma" << "wmav1";
    QTest::newRow("WMA2 in WMV") << Choice::audioCodec("wma2") << Choice::format("WMV") << "wmv" << "wmav2";
    QTest::newRow("Vorbis in OGG") << Choice::audioCodec("vorbis") << Choice::format("OGG") << "ogg" << "vorbis";
    QTest::newRow("s8 in MOV") << Choice::audioCodec("pcm-s8") << Choice::format("MOV") << "mov" << "pcm_s8";
    QTest::newRow("s16be in MOV") << Choice::audioCodec("pcm-s16be") << Choice::format("MOV") << "mov" << "pcm_s16be";
    QTest::newRow("s16le in WAV") << Choice::audioCodec("pcm-s16le") << Choice::format("WAV") << "wav" << "pcm_s16le";
    QTest::newRow("u8 in WAV") << Choice::audioCodec("pcm-u8") << Choice::format("WAV") << "wav" << "pcm_u8";
}

void TestFfmpegEngine::audioCodecs()
{
    QFETCH(long, codec);
    QFETCH(long, format);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    Settings s;
    s.format = format;
    s.audioCodec = codec;
    const QString output = path(QStringLiteral("audio_%1_%2.%3").arg(codec).arg(format).arg(extension));
    const Outcome outcome = convert(m_clip, output, s);
    QVERIFY(outcome.finished);
    QVERIFY2(!outcome.hasFatalError(), qPrintable(outcome.errorText()));
    const FileFacts facts = MediaFixtures::probeFile(output);
    QVERIFY(facts.opened);
    QCOMPARE(facts.audioCodec, expected);
    // The source sound is stereo and no channel choice is made, so every row must keep 2 channels.
    QCOMPARE(facts.channels, 2);
    QVERIFY2(qAbs(facts.duration - 2.0) < 0.35, qPrintable(QString::number(facts.duration)));
}

void TestFfmpegEngine::refused_data()
{
    QTest::addColumn<long>("format");
    QTest::addColumn<long>("videoCodec");
    QTest::addColumn<long>("audioCodec");
    QTest::addColumn<long>("code");
    QTest::addColumn<QString>("hint");

    // The code column expects 4 only for the codec that has no encoder; every other row expects 3.
    // The hint is a piece of the error text, naming either the format or the choice to make
    // instead.
    QTest::newRow("MS MPEG-4 v1 has no encoder") << Choice::format("AVI") << Choice::videoCodec("msmpeg4v1")
                                                 << Choice::audioCodec("default") << 4L << "Microsoft MPEG-4 v2";
    QTest::newRow("Theora in MP4") << Choice::format("MP4") << Choice::videoCodec("theora")
                                   << Choice::audioCodec("default") << 3L << "Choose another video codec";
    QTest::newRow("WMV2 in MPEG") << Choice::format("MPEG") << Choice::videoCodec("wmv2")
                                  << Choice::audioCodec("default") << 3L << "MPEG - Moving Picture Experts Group";
    QTest::newRow("Vorbis in MPEG") << Choice::format("MPEG") << Choice::videoCodec("default")
                                    << Choice::audioCodec("vorbis") << 3L << "Choose another audio codec";
    QTest::newRow("MP3 in AC3") << Choice::format("AC3") << Choice::videoCodec("default") << Choice::audioCodec("mp3")
                                << 3L << "AC3 - Dolby Digital";
    QTest::newRow("AAC in MP2") << Choice::format("MP2") << Choice::videoCodec("default") << Choice::audioCodec("aac")
                                << 3L << "MP2";
    QTest::newRow("AAC in FLV is fine, WMA is not")
        << Choice::format("FLV") << Choice::videoCodec("default") << Choice::audioCodec("wma2") << 3L << "FLV";
    QTest::newRow("unsigned 16-bit PCM") << Choice::format("WAV") << Choice::videoCodec("default")
                                         << Choice::audioCodec("pcm-u16be") << 3L << "signed 16 bit";
    // When both streams are set to "empty" there is nothing left to write, and the job is refused.
    QTest::newRow("nothing left to write")
        << Choice::format("AVI") << Choice::videoCodec("empty") << Choice::audioCodec("empty") << 3L << "both";
}

void TestFfmpegEngine::refused()
{
    QFETCH(long, format);
    QFETCH(long, videoCodec);
    QFETCH(long, audioCodec);
    QFETCH(long, code);
    QFETCH(QString, hint);
    // A file already in place must stay untouched by a refused job.
    const QString output = path(QStringLiteral("refused.out"));
    // The bytes written here are read back at the end to show that the refused job left the file
    // as it was.
    QFile existing(output);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    Settings s;
    s.format = format;
    s.videoCodec = videoCodec;
    s.audioCodec = audioCodec;
    FfmpegEngine engine;
    apply(engine, s);
    const Outcome outcome = runJob(engine, m_clip, output);
    QVERIFY(outcome.finished);
    // A refused job still ends with exactly one Finished, so the caller can go on to its next row.
    QCOMPARE(outcome.finishedCount, 1);
    QVERIFY(outcome.outputFile.isEmpty());
    QCOMPARE(outcome.errors.size(), 1);
    QCOMPARE(outcome.errors.first().first, code);
    QVERIFY2(outcome.errors.first().second.contains(hint), qPrintable(outcome.errors.first().second));
    // Once refused, the engine is no longer converting.
    QVERIFY(!engine.IsConverting());
    QFile check(output);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("keep me"));
}

void TestFfmpegEngine::destinationProblems_areReported_data()
{
    QTest::addColumn<bool>("sameAsSource");
    QTest::addColumn<long>("code");

    // The codes come from EngineErrors.h. A missing folder and an output equal to the source each
    // give their own code.
    QTest::newRow("folder missing") << false << long(ffmpeg::kErrorCreateOutput);
    QTest::newRow("destination is the source") << true << long(ffmpeg::kErrorImpossible);
}

void TestFfmpegEngine::destinationProblems_areReported()
{
    QFETCH(bool, sameAsSource);
    QFETCH(long, code);
    const QString source = path(QStringLiteral("self.avi"));
    // The earlier copy is removed first, because QFile::copy does not overwrite an existing file.
    QFile::remove(source);
    QVERIFY(QFile::copy(m_clip, source));
    const qint64 size = QFileInfo(source).size();
    // The missing-folder case uses a nested path under the temporary folder that was never
    // created.
    const QString output = sameAsSource ? source : path(QStringLiteral("no/such/folder/out.avi"));
    FfmpegEngine engine;
    const Outcome outcome = runJob(engine, source, output);
    QCOMPARE(outcome.finishedCount, 1);
    QVERIFY(outcome.outputFile.isEmpty());
    QCOMPARE(outcome.errors.size(), 1);
    QCOMPARE(outcome.errors.first().first, code);
    // runJob sets ReplaceOutput, yet the source keeps its size and still probes as mpeg4 when it
    // is named as its own output.
    QCOMPARE(QFileInfo(source).size(), size);
    QCOMPARE(MediaFixtures::probeFile(source).videoCodec, QStringLiteral("mpeg4"));
}

void TestFfmpegEngine::resolutions_data()
{
    QTest::addColumn<long>("resolution");
    QTest::addColumn<long>("videoCodec");
    QTest::addColumn<long>("aspect");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("sarNum");
    QTest::addColumn<int>("sarDen");

    // Each row gives the expected frame size and sample aspect ratio. A numerator of 0 skips the
    // ratio check.
    QTest::newRow("same") << Choice::resolution("same") << Choice::videoCodec("default") << Choice::aspect("default")
                          << "160x120" << 1 << 1;
    QTest::newRow("128x96") << Choice::resolution("128x96") << Choice::videoCodec("default")
                            << Choice::aspect("default") << "128x96" << 1 << 1;
    // The row name gives the picture inside the frame: 176 × 3/4 = 132 of the 144 rows carry the
    // 4:3 clip, and the rest are bars. The next row works the same way, with 704 × 3/4 = 528 of
    // 576 rows.
    QTest::newRow("letterbox 176x132") << Choice::resolution("176x144-letterbox") << Choice::videoCodec("default")
                                       << Choice::aspect("default") << "176x144" << 1 << 1;
    QTest::newRow("letterbox 704x528") << Choice::resolution("704x576-letterbox") << Choice::videoCodec("default")
                                       << Choice::aspect("default") << "704x576" << 1 << 1;
    QTest::newRow("320x180") << Choice::resolution("320x180") << Choice::videoCodec("default")
                             << Choice::aspect("default") << "320x180" << 1 << 1;
    // A size named with a shape shows that shape (the 4:3 clip between bars).
    QTest::newRow("720x480") << Choice::resolution("720x480") << Choice::videoCodec("default")
                             << Choice::aspect("default") << "720x480" << 32 << 27;
    // H.263's standard sizes cannot signal square pixels.
    QTest::newRow("H.263 rounds to its sizes") << Choice::resolution("320x240") << Choice::videoCodec("h263")
                                               << Choice::aspect("default") << "352x288" << 0 << 0;
    QTest::newRow("H.263+ multiples of 4") << Choice::resolution("240x104") << Choice::videoCodec("h263p")
                                           << Choice::aspect("default") << "240x104" << 111 << 109;
    // A 16:9 display on a 320x240 frame needs 4:3 samples: 320 × 4/3 ≈ 427 by 240 is 16:9. In the
    // next row, 9:16 samples turn 320x180 into 320 × 9/16 = 180 by 180, which is square.
    QTest::newRow("aspect 16:9 on 320x240") << Choice::resolution("320x240") << Choice::videoCodec("default")
                                            << Choice::aspect("16:9") << "320x240" << 4 << 3;
    QTest::newRow("display 1:1 on 320x180") << Choice::resolution("320x180") << Choice::videoCodec("default")
                                            << Choice::aspect("1:1") << "320x180" << 9 << 16;
}

void TestFfmpegEngine::resolutions()
{
    QFETCH(long, resolution);
    QFETCH(long, videoCodec);
    QFETCH(long, aspect);
    QFETCH(QString, size);
    Settings s;
    s.resolution = resolution;
    s.videoCodec = videoCodec;
    s.aspect = aspect;
    // The name includes resolution, codec and aspect positions, so every row writes its own file.
    const QString output = path(QStringLiteral("res_%1_%2_%3.avi").arg(resolution).arg(videoCodec).arg(aspect));
    const Outcome outcome = convert(m_clip, output, s);
    QVERIFY2(!outcome.hasFatalError(), qPrintable(outcome.errorText()));
    const FileFacts facts = MediaFixtures::decodeFacts(output);
    QCOMPARE(QStringLiteral("%1x%2").arg(facts.width).arg(facts.height), size);
    // Letterbox entries leave black bars above the picture; the pattern's
    // top edge is bright elsewhere.
    const bool letterbox = resolution == Choice::resolution("176x144-letterbox")
                           || resolution == Choice::resolution("352x288-letterbox")
                           || resolution == Choice::resolution("704x576-letterbox");
    // Brightness is measured along the top edge. Below 24 counts as a black bar and above 60
    // counts as the bright edge of the test pattern; values in between fail both cases.
    QVERIFY2(letterbox ? facts.topEdgeBrightness < 24 : facts.topEdgeBrightness > 60,
             qPrintable(QString::number(facts.topEdgeBrightness)));
    QFETCH(int, sarNum);
    QFETCH(int, sarDen);
    // Rows with a numerator of 0 do not check the sample aspect ratio.
    if (sarNum > 0)
        QCOMPARE(QStringLiteral("%1:%2").arg(facts.sarNum).arg(facts.sarDen),
                 QStringLiteral("%1:%2").arg(sarNum).arg(sarDen));
}

void TestFfmpegEngine::frameRates_data()
{
    QTest::addColumn<long>("format");
    QTest::addColumn<long>("videoCodec");
    QTest::addColumn<long>("preset");
    QTest::addColumn<double>("manual");
    QTest::addColumn<double>("expected");

    // A preset fixes the rate and the manual column is ignored (-1). With the "manual" preset, the
    // manual column is the rate asked for.
    QTest::newRow("15 fps") << Choice::format("AVI") << Choice::videoCodec("default") << Choice::frameRate("15") << -1.0
                            << 15.0;
    QTest::newRow("24 fps MP4") << Choice::format("MP4") << Choice::videoCodec("default") << Choice::frameRate("24-mp4")
                                << -1.0 << 24.0;
    QTest::newRow("29.97 fps") << Choice::format("AVI") << Choice::videoCodec("default") << Choice::frameRate("29.97")
                               << -1.0 << 29.97;
    QTest::newRow("manual 12") << Choice::format("AVI") << Choice::videoCodec("default") << Choice::frameRate("manual")
                               << 12.0 << 12.0;
    // The mpeg1 codec does not keep 15 fps; the expected rate for this row is 23.976.
    QTest::newRow("MPEG-1 takes standard rates only")
        << Choice::format("MPEG") << Choice::videoCodec("mpeg1") << Choice::frameRate("15") << -1.0 << 23.976;
    // AVI keeps one rate that readers round to a standard one: a rate
    // between those is written as one they read back.
    QTest::newRow("manual 30.12 into AVI: 30")
        << Choice::format("AVI") << Choice::videoCodec("default") << Choice::frameRate("manual") << 30.12 << 30.0;
    QTest::newRow("manual 29.9 into AVI: 29.97")
        << Choice::format("AVI") << Choice::videoCodec("default") << Choice::frameRate("manual") << 29.9 << 29.97;
    // 17 1/3 is 52/3 ≈ 17.3333 fps, and the 0.01 tolerance in frameRates accepts it.
    QTest::newRow("manual 17.3 into AVI: 17 1/3")
        << Choice::format("AVI") << Choice::videoCodec("default") << Choice::frameRate("manual") << 17.3 << 17.3333;
    QTest::newRow("manual 12.5 into AVI: kept")
        << Choice::format("AVI") << Choice::videoCodec("default") << Choice::frameRate("manual") << 12.5 << 12.5;
    QTest::newRow("manual 30.12 into MP4: kept (its times are fine)")
        << Choice::format("MP4") << Choice::videoCodec("default") << Choice::frameRate("manual") << 30.12 << 30.12;
}

void TestFfmpegEngine::frameRates()
{
    QFETCH(long, format);
    QFETCH(long, videoCodec);
    QFETCH(long, preset);
    QFETCH(double, manual);
    QFETCH(double, expected);
    Settings s;
    s.format = format;
    s.videoCodec = videoCodec;
    s.fpsPreset = preset;
    s.fps = manual;
    // The extension follows the format: mpg for MPEG, mp4 for MP4, and avi otherwise.
    const QString output = path(QStringLiteral("fps_%1_%2_%3.%4")
                                    .arg(preset)
                                    .arg(videoCodec)
                                    .arg(manual)
                                    .arg(format == Choice::format("MPEG")  ? "mpg"
                                         : format == Choice::format("MP4") ? "mp4"
                                                                           : "avi"));
    const Outcome outcome = convert(m_clip, output, s);
    QVERIFY2(!outcome.hasFatalError(), qPrintable(outcome.errorText()));
    QCOMPARE(outcome.outputFile, output);
    const FileFacts facts = MediaFixtures::decodeFacts(output);
    QVERIFY2(qAbs(facts.fps - expected) < 0.01, qPrintable(QString::number(facts.fps)));
    // The frame count must be about twice the rate over the 2 s clip, for example 2 × 29.97 ≈ 60
    // frames, with 2 frames of slack.
    QVERIFY2(qAbs(facts.decodedVideoFrames - 2 * expected) <= 2, qPrintable(QString::number(facts.decodedVideoFrames)));
}

void TestFfmpegEngine::soundSettings_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<long>("format");
    QTest::addColumn<long>("audioCodec");
    QTest::addColumn<long>("sampleRate");
    QTest::addColumn<long>("channels");
    QTest::addColumn<int>("expectedRate");
    QTest::addColumn<int>("expectedChannels");

    // sampleRate is the number asked for, where -1 keeps the source's rate. expectedRate is what
    // the file must hold.
    QTest::newRow("MP3 22.05 kHz mono") << "clip.avi" << Choice::format("MP3") << Choice::audioCodec("default")
                                        << 22050L << Choice::channels("mono") << 22050 << 1;
    QTest::newRow("WAV 8 kHz") << "clip.avi" << Choice::format("WAV") << Choice::audioCodec("default") << 8000L
                               << Choice::channels("default") << 8000 << 2;
    // With no rate asked for, the mono source's 48000 Hz is kept while its one channel becomes
    // two.
    QTest::newRow("mono to stereo") << "mono.avi" << Choice::format("WAV") << Choice::audioCodec("default") << -1L
                                    << Choice::channels("stereo") << 48000 << 2;
    // Where the format's codec cannot take the asked rate, the output holds another one: 22050
    // becomes 32000 in AC3, 8000 becomes 16000 in MP2, and 48000 becomes 44100 for MP3 in FLV.
    QTest::newRow("AC3 moves 22.05 to 32 kHz") << "clip.avi" << Choice::format("AC3") << Choice::audioCodec("default")
                                               << 22050L << Choice::channels("default") << 32000 << 2;
    QTest::newRow("MP2 moves 8 to 16 kHz") << "clip.avi" << Choice::format("MP2") << Choice::audioCodec("default")
                                           << 8000L << Choice::channels("default") << 16000 << 2;
    QTest::newRow("FLV MP3 moves 48 to 44.1 kHz") << "mono.avi" << Choice::format("FLV") << Choice::audioCodec("default")
                                                  << -1L << Choice::channels("default") << 44100 << 1;
    QTest::newRow("Vorbis 11.025 kHz mono") << "clip.avi" << Choice::format("OGG") << Choice::audioCodec("default")
                                            << 11025L << Choice::channels("mono") << 11025 << 1;
    QTest::newRow("WMA 22.05 kHz") << "clip.avi" << Choice::format("WMA") << Choice::audioCodec("default") << 22050L
                                   << Choice::channels("default") << 22050 << 2;
    QTest::newRow("AAC 24 kHz") << "clip.avi" << Choice::format("AAC") << Choice::audioCodec("default") << 24000L
                                << Choice::channels("default") << 24000 << 2;
}

void TestFfmpegEngine::soundSettings()
{
    QFETCH(QString, source);
    QFETCH(long, format);
    QFETCH(long, audioCodec);
    QFETCH(long, sampleRate);
    QFETCH(long, channels);
    Settings s;
    s.format = format;
    s.audioCodec = audioCodec;
    s.sampleRate = sampleRate;
    s.channels = channels;
    // Every output here ends in ".out", so the format comes from OutputFormat and not from the
    // file extension.
    const QString output = path(QStringLiteral("sound_%1_%2_%3.out").arg(format).arg(sampleRate).arg(channels));
    const Outcome outcome = convert(path(source), output, s);
    QVERIFY2(!outcome.hasFatalError(), qPrintable(outcome.errorText()));
    const FileFacts facts = MediaFixtures::probeFile(output);
    QTEST(facts.sampleRate, "expectedRate");
    QTEST(facts.channels, "expectedChannels");
    QVERIFY2(qAbs(facts.duration - 2.0) < 0.35, qPrintable(QString::number(facts.duration)));
}

void TestFfmpegEngine::ratePresets_changeTheSize()
{
    MediaFixtures::ClipSpec spec;
    // A noisy picture is used so that rate settings make a visible difference to the file size.
    spec.noise = true;
    const QString grainy = path(QStringLiteral("grainy.avi"));
    QVERIFY(MediaFixtures::makeClip(grainy, spec));
    const auto sizeWith = [this, grainy](long format, const QString &name,
                                         const std::function<void(MediaEngine &)> &presets) {
        Settings s;
        s.format = format;
        const QString output = path(name);
        const Outcome outcome = convert(grainy, output, s, presets);
        // A failed job gives size 0, which fails the "> 0" checks below.
        return outcome.hasFatalError() ? 0 : MediaFixtures::probeFile(output).size;
    };
    // Video: the quantiser bounds of "Insane Quality" against a 200 kbit/s cap.
    const qint64 insane = sizeWith(Choice::format("AVI"), QStringLiteral("insane.avi"), [](MediaEngine &e) {
        e.setVideoRatePreset(Choice::videoRate("insane"));
        // Sound is turned off so that only video bits count towards the file size.
        e.AudioCodec = Choice::audioCodec("empty");
    });
    const qint64 mobile = sizeWith(Choice::format("AVI"), QStringLiteral("mobile.avi"), [](MediaEngine &e) {
        e.setVideoRatePreset(Choice::videoRate("200k-400k"));
        e.AudioCodec = Choice::audioCodec("empty");
    });
    // The "insane" file must be more than twice the size of the 200k-400k file.
    QVERIFY2(mobile > 0 && insane > 2 * mobile, qPrintable(QStringLiteral("%1 %2").arg(insane).arg(mobile)));
    // A number set after the preset wins over it.
    const qint64 overridden = sizeWith(Choice::format("AVI"), QStringLiteral("override.avi"), [](MediaEngine &e) {
        e.setVideoRatePreset(Choice::videoRate("insane"));
        // Quantiser bounds set after the preset replace the preset's 1 and 3, so the file must
        // come out at less than half the size of the "insane" one.
        e.VideoQMin = 20;
        e.VideoQMax = 31;
        e.AudioCodec = Choice::audioCodec("empty");
    });
    QVERIFY2(overridden > 0 && overridden * 2 < insane, qPrintable(QString::number(overridden)));
    // Sound: 192 against 64 kbit/s MP3.
    const qint64 high = sizeWith(Choice::format("MP3"), QStringLiteral("high.mp3"),
                                 [](MediaEngine &e) { e.setAudioRatePreset(Choice::audioRate("192k")); });
    const qint64 low = sizeWith(Choice::format("MP3"), QStringLiteral("low.mp3"),
                                [](MediaEngine &e) { e.setAudioRatePreset(Choice::audioRate("64k")); });
    // 192 kbit/s is three times 64 kbit/s; the test asks for more than twice the size.
    QVERIFY2(low > 0 && high > 2 * low, qPrintable(QStringLiteral("%1 %2").arg(high).arg(low)));
}

void TestFfmpegEngine::otherSources_convert_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<long>("format");
    QTest::addColumn<QString>("audioCodec");

    // ASF reports its channel layout as unspecified.
    QTest::newRow("ASF to MP3") << "asf" << Choice::format("MP3") << "mp3";
    // The audio column is the codec the target format's default must produce, whatever the source
    // container held.
    QTest::newRow("ASF to AVI") << "asf" << Choice::format("AVI") << "mp3";
    QTest::newRow("Ogg Theora to MP4") << "ogg" << Choice::format("MP4") << "aac";
    QTest::newRow("MPEG to WMV") << "mpeg" << Choice::format("WMV") << "wmav2";
    QTest::newRow("MOV to FLV") << "mov" << Choice::format("FLV") << "mp3";
}

void TestFfmpegEngine::otherSources_convert()
{
    QFETCH(QString, container);
    QFETCH(long, format);
    MediaFixtures::ClipSpec spec;
    spec.container = container;
    // Each row builds its own source in the named container, then converts it to the row's format.
    const QString source = path(QStringLiteral("other_source.") + container);
    QVERIFY(MediaFixtures::makeClip(source, spec));
    Settings s;
    s.format = format;
    const QString output = path(QStringLiteral("other_%1_%2.out").arg(container).arg(format));
    const Outcome outcome = convert(source, output, s);
    QVERIFY2(!outcome.hasFatalError(), qPrintable(outcome.errorText()));
    const FileFacts facts = MediaFixtures::probeFile(output);
    QTEST(facts.audioCodec, "audioCodec");
    // Two channels must come out even from ASF's unspecified layout.
    QCOMPARE(facts.channels, 2);
    QVERIFY2(qAbs(facts.duration - 2.0) < 0.35, qPrintable(QString::number(facts.duration)));
}

void TestFfmpegEngine::sameCodecs_data()
{
    QTest::addColumn<long>("format");
    QTest::addColumn<long>("resolution");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("videoCodec");
    QTest::addColumn<QString>("audioCodec");
    QTest::addColumn<QString>("size");

    // With "same" for both codecs, MP4 and MOV keep H.264 and AAC. A new size still gives H.264.
    // OGM falls back to its defaults, Theora and Vorbis.
    QTest::newRow("copy into MP4") << Choice::format("MP4") << Choice::resolution("default") << "mp4" << "h264" << "aac"
                                   << "160x120";
    QTest::newRow("copy into MOV") << Choice::format("MOV") << Choice::resolution("default") << "mov" << "h264" << "aac"
                                   << "160x120";
    QTest::newRow("new size, same codec")
        << Choice::format("MP4") << Choice::resolution("320x240") << "mp4" << "h264" << "aac" << "320x240";
    QTest::newRow("OGM cannot hold H.264: its default")
        << Choice::format("OGM") << Choice::resolution("default") << "ogm" << "theora" << "vorbis" << "160x120";
}

void TestFfmpegEngine::sameCodecs()
{
    QFETCH(long, format);
    QFETCH(long, resolution);
    QFETCH(QString, extension);
    Settings s;
    s.format = format;
    s.resolution = resolution;
    // Both codec choices are "same", so the H.264 + AAC clip is the source for every row.
    s.videoCodec = Choice::videoCodec("same");
    s.audioCodec = Choice::audioCodec("same");
    const QString output = path(QStringLiteral("same_%1_%2.%3").arg(format).arg(resolution).arg(extension));
    const Outcome outcome = convert(m_h264Clip, output, s);
    QVERIFY2(!outcome.hasFatalError(), qPrintable(outcome.errorText()));
    const FileFacts facts = MediaFixtures::decodeFacts(output);
    QTEST(facts.videoCodec, "videoCodec");
    QTEST(facts.audioCodec, "audioCodec");
    QTEST(QStringLiteral("%1x%2").arg(facts.width).arg(facts.height), "size");
    QVERIFY2(qAbs(facts.decodedVideoFrames - 50) <= 2, qPrintable(QString::number(facts.decodedVideoFrames)));
}

void TestFfmpegEngine::sourceWithOneKindOfStream_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<long>("format");
    QTest::addColumn<int>("videoStreams");
    QTest::addColumn<int>("audioStreams");

    // Each row gives how many video and audio streams the output must hold.
    QTest::newRow("sound into AVI") << "sound.wav" << Choice::format("AVI") << 0 << 1;
    QTest::newRow("sound into MP4") << "sound.wav" << Choice::format("MP4") << 0 << 1;
    QTest::newRow("silent video into AVI") << "silent.avi" << Choice::format("AVI") << 1 << 0;
    QTest::newRow("silent video into WMV") << "silent.avi" << Choice::format("WMV") << 1 << 0;
    // An audio format given a source with video keeps only the sound.
    QTest::newRow("video into MP3: sound only") << "clip.avi" << Choice::format("MP3") << 0 << 1;
}

void TestFfmpegEngine::sourceWithOneKindOfStream()
{
    QFETCH(QString, source);
    QFETCH(long, format);
    Settings s;
    s.format = format;
    // The source file name is part of the output name, for example one_<format>_sound.wav.out.
    const QString output = path(QStringLiteral("one_%1_%2.out").arg(format).arg(source));
    const Outcome outcome = convert(path(source), output, s);
    QVERIFY2(!outcome.hasFatalError(), qPrintable(outcome.errorText()));
    QCOMPARE(outcome.outputFile, output);
    const FileFacts facts = MediaFixtures::probeFile(output);
    QTEST(facts.videoStreams, "videoStreams");
    QTEST(facts.audioStreams, "audioStreams");
}

void TestFfmpegEngine::range_isFrameAccurate_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<long>("format");
    QTest::addColumn<QString>("codecs"); // "default" or "same", for both
    QTest::addColumn<long>("start");
    QTest::addColumn<int>("firstFrame");
    QTest::addColumn<int>("slack"); // frames more or less than 25

    // Key frames at 0 s and 2 s only: starting at 1 s must decode from the
    // first key frame and drop the 25 frames before 1 s.
    QTest::newRow("re-encoded AVI") << "avi" << Choice::format("AVI") << "default" << 1L << 25 << 0;
    QTest::newRow("same codecs re-encode from a start") << "mp4" << Choice::format("MP4") << "same" << 1L << 25 << 0;
    // Copying a length from 0 allows 3 frames of slack either way, where the re-encoded rows allow
    // none.
    QTest::newRow("same codecs copy a length from 0") << "mp4" << Choice::format("MP4") << "same" << 0L << 0 << 3;
}

void TestFfmpegEngine::range_isFrameAccurate()
{
    QFETCH(QString, container);
    QFETCH(long, format);
    QFETCH(QString, codecs);
    QFETCH(long, start);
    MediaFixtures::ClipSpec spec;
    spec.seconds = 3;
    spec.container = container;
    const QString source = path(QStringLiteral("range_source.") + container);
    QVERIFY(MediaFixtures::makeClip(source, spec));
    // The extension is avi for the AVI format and mp4 otherwise.
    const QString output = path(
        QStringLiteral("range_%1_%2.%3").arg(codecs).arg(start).arg(format == Choice::format("AVI") ? "avi" : "mp4"));
    Settings s;
    s.format = format;
    s.videoCodec = Choice::videoCodec(codecs);
    // PCM keeps the sound length exact.
    s.audioCodec = Choice::audioCodec(codecs == QLatin1String("same") ? codecs : QStringLiteral("pcm-s16le"));
    // The range is set after OpenFile, which would otherwise reset it. Every row asks for 1 s,
    // starting at the row's start.
    const Outcome outcome = convert(source, output, s, [start](MediaEngine &e) {
        e.RangeStart = start;
        e.RangeDuration = 1;
    });
    QVERIFY2(!outcome.hasFatalError(), qPrintable(outcome.errorText()));
    const FileFacts facts = MediaFixtures::decodeFacts(output);
    QFETCH(int, slack);
    QVERIFY2(qAbs(facts.decodedVideoFrames - 25) <= slack, qPrintable(QString::number(facts.decodedVideoFrames)));
    // The first decoded picture is mapped back to a frame number: 25 for a start at 1 s at 25 fps,
    // and 0 for a start at 0.
    QTEST(MediaFixtures::frameOfBrightness(facts.firstFrameBrightness), "firstFrame");
    // 0.04 s is one frame at 25 fps. A row with no slack must be within 0.1 s of 1 s; the copy
    // row, with slack 3, is allowed 0.1 + 3 × 0.04 = 0.22 s.
    QVERIFY2(qAbs(facts.duration - 1.0) < 0.1 + slack * 0.04, qPrintable(QString::number(facts.duration)));
}

void TestFfmpegEngine::sizeLimit_closesValidFile()
{
    MediaFixtures::ClipSpec spec;
    spec.seconds = 8;
    spec.video = false;
    spec.sampleRate = 48000;
    spec.container = QStringLiteral("wav");
    // 1.5 MB over 8 s is about 192,000 bytes a second. A 1 MiB file therefore holds about
    // 1,048,576 / 192,000 ≈ 5.46 s and 700 KiB holds about 3.73 s, which is why the length must
    // fall between 3.5 s and 5.6 s.
    const QString source = path(QStringLiteral("eight.wav")); // 1.5 MB of sound
    QVERIFY(MediaFixtures::makeClip(source, spec));
    // The same limit is tried with WAV and with AVI; both outputs must still open after being cut
    // short.
    for (const QString &token : {QStringLiteral("WAV"), QStringLiteral("AVI")}) {
        const QString output = path(QStringLiteral("limited.%1").arg(token.toLower()));
        Settings s;
        s.format = Choice::format(token);
        s.audioCodec = Choice::audioCodec("pcm-s16le");
        // SizeLimit is set after OpenFile, which resets it. The result is compared against 1024 ×
        // 1024 bytes.
        const Outcome outcome = convert(source, output, s, [](MediaEngine &e) { e.SizeLimit = 1; });
        QVERIFY2(!outcome.hasFatalError(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.outputFile, output);
        const FileFacts facts = MediaFixtures::probeFile(output);
        QVERIFY(facts.opened);
        QVERIFY2(facts.size <= 1024 * 1024, qPrintable(QString::number(facts.size)));
        QVERIFY2(facts.size > 700 * 1024, qPrintable(QString::number(facts.size)));
        QVERIFY2(facts.duration > 3.5 && facts.duration < 5.6, qPrintable(QString::number(facts.duration)));
    }
}

void TestFfmpegEngine::tags_data()
{
    QTest::addColumn<long>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("authorKey");

    // Every format is expected to store the author under the "artist" key.
    QTest::newRow("MP3") << Choice::format("MP3") << "mp3" << "artist";
    QTest::newRow("AVI") << Choice::format("AVI") << "avi" << "artist";
    QTest::newRow("MP4") << Choice::format("MP4") << "mp4" << "artist";
    QTest::newRow("WMV") << Choice::format("WMV") << "wmv" << "artist";
    QTest::newRow("OGG") << Choice::format("OGG") << "ogg" << "artist";
    QTest::newRow("WAV") << Choice::format("WAV") << "wav" << "artist";
}

void TestFfmpegEngine::tags()
{
    QFETCH(long, format);
    QFETCH(QString, extension);
    QFETCH(QString, authorKey);
    Settings s;
    s.format = format;
    const QString output = path(QStringLiteral("tags.%1").arg(extension));
    const Outcome outcome = convert(m_clip, output, s, [](MediaEngine &e) {
        // The title holds an accented letter, double quotes and a semicolon; it must be read back
        // unchanged.
        e.TagTitle = QStringLiteral("Évening \"Tune\"; 1");
        e.TagAuthor = QStringLiteral("Ann O'Neil");
        e.TagComment = QStringLiteral("made in a test");
    });
    QVERIFY2(!outcome.hasFatalError(), qPrintable(outcome.errorText()));
    const FileFacts facts = MediaFixtures::probeFile(output);
    QCOMPARE(facts.tags.value(QStringLiteral("title")), QStringLiteral("Évening \"Tune\"; 1"));
    QCOMPARE(facts.tags.value(authorKey), QStringLiteral("Ann O'Neil"));
    QCOMPARE(facts.tags.value(QStringLiteral("comment")), QStringLiteral("made in a test"));
}

void TestFfmpegEngine::progress_reportsThrottledAndEndsAt100()
{
    const QString output = path(QStringLiteral("progress.mp4"));
    Settings s;
    s.format = Choice::format("MP4");
    // The 3 s clip gives the job enough frames to send several progress reports.
    const Outcome outcome = convert(m_longClip, output, s);
    QVERIFY(!outcome.hasFatalError());
    QVERIFY(!outcome.percents.isEmpty());
    QCOMPARE(outcome.percents.last(), 100L);
    // 100 must come as the last report and must come only once.
    QCOMPARE(outcome.percents.count(100L), 1);
    // Every report lies between 1 and 100, and no report is lower than the one before it.
    for (long p : outcome.percents)
        QVERIFY(p >= 1 && p <= 100);
    for (int i = 1; i < outcome.percents.size(); ++i)
        QVERIFY(outcome.percents[i] >= outcome.percents[i - 1]);
}

void TestFfmpegEngine::abort_stopsQuicklyAndRemovesOutput()
{
    MediaFixtures::ClipSpec spec;
    spec.seconds = 30;
    spec.width = 320;
    spec.height = 240;
    const QString source = path(QStringLiteral("thirty.avi"));
    QVERIFY(MediaFixtures::makeClip(source, spec));
    const QString output = path(QStringLiteral("aborted.mp4"));
    FfmpegEngine engine;
    engine.OutputFormat = Choice::format("MP4");
    engine.VideoResolution = Choice::resolution("640x480"); // keeps the encoder busy
    QSignalSpy finished(&engine, &MediaEngine::Finished);
    QSignalSpy progress(&engine, &MediaEngine::Progress);
    engine.OutputFile = output;
    QCOMPARE(engine.OpenFile(source), 0L);
    engine.InputFile = source;
    engine.PrepareConversion();
    engine.StartConversion();
    QVERIFY(engine.IsConverting());
    // The test waits up to 20 s for the first progress report, so the abort hits a job that is
    // already encoding.
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty(), 20000);
    QVERIFY(finished.isEmpty());
    QElapsedTimer timer;
    timer.start();
    engine.AbortConversion();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 2000);
    // Finished must arrive within 500 ms of AbortConversion.
    QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
    // The short wait lets a late second Finished arrive, which the count check would then catch.
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);
    // An aborted job removes its partial output and clears OutputFile.
    QVERIFY(!QFile::exists(output));
    QVERIFY(engine.OutputFile.isEmpty());
    QVERIFY(!engine.IsConverting());
    // The engine takes the next job as usual.
    const Outcome next = runJob(engine, m_clip, path(QStringLiteral("after_abort.mp4")));
    QVERIFY2(!next.hasFatalError(), qPrintable(next.errorText()));
    QVERIFY(MediaFixtures::probeFile(next.outputFile).opened);
}

void TestFfmpegEngine::shutdown_stopsRunningJob()
{
    MediaFixtures::ClipSpec spec;
    spec.seconds = 10;
    spec.width = 320;
    spec.height = 240;
    const QString source = path(QStringLiteral("ten.avi"));
    QVERIFY(MediaFixtures::makeClip(source, spec));
    const QString output = path(QStringLiteral("shutdown.mp4"));
    // The engine is created on the heap so that the test can delete it right after Shutdown.
    auto *engine = new FfmpegEngine;
    QSignalSpy finished(engine, &MediaEngine::Finished);
    engine->OutputFormat = Choice::format("MP4");
    engine->OutputFile = output;
    QCOMPARE(engine->OpenFile(source), 0L);
    engine->StartConversion();
    // 100 ms gives the job time to get going before Shutdown is called.
    QTest::qWait(100);
    QElapsedTimer timer;
    timer.start();
    engine->Shutdown();
    // Shutdown must return within 500 ms, having stopped the job and left no output file.
    QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!engine->IsConverting());
    QVERIFY(!QFile::exists(output));
    delete engine; // nothing queued may reach a deleted engine
    // Events still queued after the delete are run here, so any that reached the deleted engine
    // would show up within this wait.
    QTest::qWait(50);
}

void TestFfmpegEngine::damagedInput_isConvertedWithWarning()
{
    MediaFixtures::ClipSpec spec;
    spec.seconds = 3;
    spec.gop = 10;
    spec.container = QStringLiteral("mpeg");
    const QString source = path(QStringLiteral("damaged.mpg"));
    QVERIFY(MediaFixtures::makeClip(source, spec));
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    // 700 bytes are overwritten at every 4096-byte step between one third and two thirds of the
    // file. The first and last thirds stay intact.
    for (qint64 at = size / 3; at < size * 2 / 3; at += 4096) {
        file.seek(at);
        file.write(QByteArray(700, '\x5a'));
    }
    file.close();
    const QString output = path(QStringLiteral("from_damaged.avi"));
    const Outcome outcome = convert(source, output, Settings{});
    QVERIFY(outcome.finished);
    QVERIFY2(!outcome.hasFatalError(), qPrintable(outcome.errorText()));
    QCOMPARE(outcome.outputFile, output);
    const FileFacts facts = MediaFixtures::decodeFacts(output);
    QVERIFY(facts.opened);
    // More than 25 decoded frames must come out, out of the 3 s source at 25 fps (75 frames).
    QVERIFY(facts.decodedVideoFrames > 25);
    bool warned = false;
    for (const auto &e : outcome.errors)
        warned = warned || e.first == ffmpeg::kWarningDamagedInput;
    // The damage must be reported as kWarningDamagedInput, which hasFatalError ignores.
    QVERIFY(warned);
}

void TestFfmpegEngine::truncatedInput_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<bool>("opens");

    QTest::newRow("AVI cut short still converts") << "avi" << true;
    QTest::newRow("MP4 without its index is refused") << "mp4" << false;
}

void TestFfmpegEngine::truncatedInput()
{
    QFETCH(QString, container);
    QFETCH(bool, opens);
    MediaFixtures::ClipSpec spec;
    spec.seconds = 3;
    spec.container = container;
    const QString source = path(QStringLiteral("cut.") + container);
    QVERIFY(MediaFixtures::makeClip(source, spec));
    QFile file(source);
    // The file is cut to 60 % of its size, so about 1.8 s of the 3 s clip remain.
    QVERIFY(file.resize(file.size() * 6 / 10));
    FfmpegEngine engine;
    QCOMPARE(engine.OpenFile(source) == 0, opens);
    const QString output = path(QStringLiteral("from_cut_%1.avi").arg(container));
    QSignalSpy finished(&engine, &MediaEngine::Finished);
    QSignalSpy errors(&engine, &MediaEngine::ErrorReported);
    // The job is started even when OpenFile failed. A refused source must then end with one
    // kErrorOpenSource and no output file.
    engine.InputFile = source;
    engine.OutputFile = output;
    engine.StartConversion();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
    if (opens) {
        QCOMPARE(engine.OutputFile, output);
        const FileFacts facts = MediaFixtures::probeFile(output);
        QVERIFY(facts.opened);
        // 60 % of 3 s is 1.8 s, and the output length must fall between 1.0 s and 2.5 s.
        QVERIFY2(facts.duration > 1.0 && facts.duration < 2.5, qPrintable(QString::number(facts.duration)));
    } else {
        QVERIFY(engine.OutputFile.isEmpty());
        QVERIFY(!QFile::exists(output));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().at(0).value<long>(), long(ffmpeg::kErrorOpenSource));
    }
}

void TestFfmpegEngine::coverArt_isNotVideo()
{
    FfmpegEngine engine;
    QCOMPARE(engine.OpenFile(m_cover), 0L);
    // The cover picture is not described as video, so both video fields stay empty.
    QVERIFY(engine.InfoVideoCodec.isEmpty());
    QVERIFY(engine.InfoVideoResolution.isEmpty());
    const QString output = path(QStringLiteral("from_cover.avi"));
    const Outcome outcome = convert(m_cover, output, Settings{});
    QVERIFY2(!outcome.hasFatalError(), qPrintable(outcome.errorText()));
    const FileFacts facts = MediaFixtures::probeFile(output);
    // The AVI made from the cover file has no video stream and keeps the MP3 sound.
    QCOMPARE(facts.videoStreams, 0);
    QCOMPARE(facts.audioCodec, QStringLiteral("mp3"));
}

// With one thread or several for the decoder, the encoder and the scaler,
// every picture and all the sound come out decodable.
void TestFfmpegEngine::jobThreads_everyFrameDecodes_data()
{
    QTest::addColumn<long>("format");
    QTest::addColumn<long>("videoCodec");
    QTest::addColumn<long>("resolution");
    // threads is copied into JobThreads; the row named "every core" uses 0.
    QTest::addColumn<long>("threads");
    QTest::addColumn<QString>("extension");

    QTest::newRow("MPEG-4 in AVI, 1 thread")
        << Choice::format("AVI") << Choice::videoCodec("default") << Choice::resolution("same") << 1L << "avi";
    QTest::newRow("MPEG-4 in AVI, 3 threads")
        << Choice::format("AVI") << Choice::videoCodec("default") << Choice::resolution("same") << 3L << "avi";
    QTest::newRow("H.264 in MP4, 1 thread")
        << Choice::format("MP4") << Choice::videoCodec("default") << Choice::resolution("same") << 1L << "mp4";
    QTest::newRow("H.264 in MP4, every core")
        << Choice::format("MP4") << Choice::videoCodec("default") << Choice::resolution("same") << 0L << "mp4";
    QTest::newRow("MPEG-2 scaled to 320x240, 2 threads")
        << Choice::format("MPEG") << Choice::videoCodec("mpeg2") << Choice::resolution("320x240") << 2L << "mpg";
    QTest::newRow("WMV2 scaled to 320x240, 1 thread")
        << Choice::format("WMV") << Choice::videoCodec("wmv2") << Choice::resolution("320x240") << 1L << "wmv";
}

void TestFfmpegEngine::jobThreads_everyFrameDecodes()
{
    QFETCH(long, format);
    QFETCH(long, videoCodec);
    QFETCH(long, resolution);
    QFETCH(long, threads);
    QFETCH(QString, extension);
    Settings s;
    s.format = format;
    s.videoCodec = videoCodec;
    s.resolution = resolution;
    const QString output = path(
        QStringLiteral("threads_%1_%2_%3.%4").arg(format).arg(videoCodec).arg(threads).arg(extension));
    const Outcome outcome = convert(m_h264Clip, output, s,
                                    [threads](MediaEngine &engine) { engine.JobThreads = threads; });
    QVERIFY2(outcome.finished && !outcome.hasFatalError(), qPrintable(outcome.errorText()));
    const MediaFixtures::StreamCheck check = MediaFixtures::checkStreams(output);
    QVERIFY(check.opened);
    // No decode errors are allowed in the output. It must hold 50 pictures, give or take 1, and 2
    // s of sound, give or take 0.1 s.
    QCOMPARE(check.decodeErrors, 0);
    QVERIFY2(qAbs(check.videoFrames - 50) <= 1, qPrintable(QString::number(check.videoFrames)));
    QVERIFY2(qAbs(check.audioSeconds - 2.0) < 0.1, qPrintable(QString::number(check.audioSeconds)));
}

// QTEST_MAIN creates the application object, then runs initTestCase and each slot in the order
// they are declared.
QTEST_MAIN(TestFfmpegEngine)
#include "tst_ffmpegengine.moc"
