#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The media engine: opens a source, reports its properties and converts it,
// or a range of it, into one output file in the background. Each window that
// converts owns its own instance. Events arrive on the user-interface thread.
//
// List positions (OutputFormat, VideoCodec, ...) are 1-based positions in the
// scenario lists; AudioChannels is 0-based (0 = as default, 1 = mono,
// 2 = stereo). Number properties use -1 for "not set".
class MediaEngine : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~MediaEngine() override = default;

    // 0 when opened (the Info properties then describe the source).
    virtual long OpenFile(const QString &path) = 0;
    // Called once a job's properties are set; StartConversion returns at once.
    virtual void PrepareConversion() = 0;
    virtual void StartConversion() = 0;
    virtual void AbortConversion() = 0;
    // Stops any job and frees everything; called once at program exit.
    virtual void Shutdown() = 0;
    // True while a job runs.
    virtual bool IsConverting() const = 0;

    // Job properties.
    QString InputFile;
    QString OutputFile;
    long RangeStart = -1;    // seconds
    long RangeDuration = -1; // seconds
    long SizeLimit = -1;     // MB

    long OutputFormat = 1;
    long VideoCodec = 1;
    long VideoResolution = 1;
    long VideoAspect = 1;
    long VideoFPSPreset = 1;
    long AudioCodec = 1;
    long AudioChannels = 0;

    long VideoBitrate = -1;
    long VideoMinRate = -1;
    long VideoMaxRate = -1;
    long VideoBufferSize = -1;
    long VideoQMin = -1;
    long VideoQMax = -1;
    long AudioBitrate = -1;
    long AudioSampleRate = -1; // Hz
    double VideoFPS = -1;

    // A source without sound gets silence, one without video a black
    // picture, so the output holds both (the joiner's bridged pieces).
    bool FillMissingStreams = false;

    // Threads of each decoder of a job (0: one per processor core). Runs
    // of several jobs at once give each job one: the jobs fill the cores.
    // Decoded frames, and so the output, are the same with any number.
    long DecoderThreads = 0;

    bool TagsEnabled = false;
    QString TagTitle;
    QString TagAuthor;
    QString TagComment;
    // Why the last OpenFile failed, one line naming the file (a playlist
    // refused, not a media file, ...); empty after a successful open or
    // when the engine has no reason to give.
    QString OpenError;
    QStringList JobWarnings; // warnings of the last job (damaged data skipped, source ended early), one line each naming the file; cleared when a job starts

    // Presets: setting one fills the matching numbers above with the values
    // the preset stands for (-1 where it leaves the engine's default).
    virtual void setVideoRatePreset(long position) = 0;
    virtual void setAudioRatePreset(long position) = 0;
    virtual void setAudioSamplePreset(long position) = 0;
    long VideoRatePreset() const { return m_videoRatePreset; }
    long AudioRatePreset() const { return m_audioRatePreset; }
    long AudioSamplePreset() const { return m_audioSamplePreset; }

    // Source information after OpenFile. Empty video fields mean an
    // audio-only source.
    QString InfoDuration; // "HH:mm:ss"
    long InfoDurationSeconds = 0;
    QString InfoVideoCodec;
    QString InfoVideoResolution; // "WIDTHxHEIGHT"
    QString InfoVideoFPS;
    QString InfoBitrate;
    QString InfoAudioCodec;
    QString InfoAudioSample;
    QString InfoAudioBitrate;
    long InfoAudioChannels = 0;

signals:
    // percent 0-100 of the job, seconds of source done, encoding speed.
    void Progress(long percent, long position, long fps);
    // The job ended; OutputFile reads back empty when it failed.
    void Finished();
    void ErrorReported(long code, const QString &text);

protected:
    long m_videoRatePreset = 1;
    long m_audioRatePreset = 1;
    long m_audioSamplePreset = 1;
};

// Makes a new engine of the kind the program uses. Tests replace the
// factory to hand out scripted engines.
using MediaEngineFactory = MediaEngine *(*)(QObject *parent);
MediaEngine *CreateMediaEngine(QObject *parent = nullptr);
void SetMediaEngineFactory(MediaEngineFactory factory); // nullptr restores the real one
