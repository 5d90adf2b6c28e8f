#pragma once

#include "engine/EngineSettings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// A piece of a stream copy (MediaEngine::CopyPieces): a source and the part
// of it to copy, in seconds from the source's start.
struct CopyPiece
{
    QString path;
    double start = 0; // 0: from the beginning
    double end = -1;  // -1: to the end
};

// The media engine: opens a source, reports its properties and converts it,
// or a range of it, into one output file in the background. Each window that
// converts owns its own instance. Events arrive on the user-interface thread.
//
// The conversion properties a scenario sets are the EngineSettings this
// engine is made of (engine.VideoCodec = ...); the per-job properties the
// runs set (files, range, size limit, tags, threads) are members below.
class MediaEngine : public QObject, public EngineSettings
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

    // Per-job properties. Number properties use -1 for "not set".
    QString InputFile;
    QString OutputFile;
    long RangeStart = -1;    // seconds
    long RangeDuration = -1; // seconds
    long SizeLimit = -1;     // MB

    // Whether the job's output may replace a file at its name. True only
    // when the user agreed to replace the file that is there (the overwrite
    // question, --overwrite): the finished output then replaces it whole, at
    // once. False (the default): the output takes its name only while the
    // name is free; a file that appeared there while the job ran is kept,
    // the finished output is removed and OutputNameWasTaken is set.
    bool ReplaceOutput = false;
    // Set by a job that ended that way (OutputFile then reads back empty,
    // and no error was reported); cleared when a job starts.
    bool OutputNameWasTaken = false;

    // Stream copy instead of a conversion (quorvane-convert --copy): when
    // not empty, the job writes these pieces one after the other into
    // OutputFile as they are stored, without decoding or encoding. Each
    // piece starts at the key frame at or before its start and ends at the
    // key frame at or before its end; its times go on where the piece
    // before ended. The output's container is the one OutputFile's
    // extension names. InputFile, the range, the size limit, the fill of
    // missing streams and the conversion settings are not used; the tags
    // and ReplaceOutput are. Pieces CopyRefusal refuses fail the job (an
    // error, no output). Cleared by OpenFile. The rules in full:
    // engine/ffmpeg/StreamCopy.h.
    QList<CopyPiece> CopyPieces;

    // A source without sound gets silence, one without video a black
    // picture, so the output holds both (the joiner's bridged pieces).
    bool FillMissingStreams = false;

    // Threads each decoder, encoder and picture scaler of a job may use
    // (0: the engine's choice, every processor core). Runs of several jobs
    // at once give each job its share, so together they fill the cores
    // without crowding them. Decoded frames are the same with any number;
    // an encoder's output can differ with its thread count, so an output
    // is the same for the same source, settings and number here.
    long JobThreads = 0;

    bool TagsEnabled = false;
    QString TagTitle;
    QString TagAuthor;
    QString TagComment;
    // Why the last OpenFile failed, one line naming the file (a playlist
    // refused, not a media file, ...); empty after a successful open or
    // when the engine has no reason to give.
    QString OpenError;
    QStringList JobWarnings; // warnings of the last job (damaged data skipped, source ended early), one line each naming the file; cleared when a job starts

    // Why these sources cannot be copied one after the other into the file
    // `output` (CopyPieces), one line for each source that differs from the
    // first, naming its number, its path and every difference (codec,
    // picture size, pixel format, sample rate, channel layout, codec
    // header, ...), or why the first source or the output's container
    // cannot take a copy; empty when they can. `cutInside`: the copy starts
    // pieces inside their sources (a split, a list item's range). Reads the
    // sources' headers.
    virtual QString CopyRefusal(const QStringList &sources, const QString &output, bool cutInside) = 0;
    // Where a stream copy of the source cuts for each wanted time (seconds
    // from its start): the key frame at or before it, 0 for a time before
    // the second key frame; for raw PCM sound without a picture, the time
    // itself. Empty, with OpenError set, when the source
    // cannot be read. Reads the source around each time.
    virtual QList<double> CopyCutPoints(const QString &path, const QList<double> &wanted) = 0;

    // Presets: setting one records its position (VideoRatePreset, ...) and
    // fills the matching numbers of the settings with the values the preset
    // stands for (-1 where it leaves the engine's default).
    virtual void setVideoRatePreset(long position) = 0;
    virtual void setAudioRatePreset(long position) = 0;
    virtual void setAudioSamplePreset(long position) = 0;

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
};

// Makes a new engine of the kind the program uses. Tests replace the
// factory to hand out scripted engines.
using MediaEngineFactory = MediaEngine *(*)(QObject *parent);
MediaEngine *CreateMediaEngine(QObject *parent = nullptr);
void SetMediaEngineFactory(MediaEngineFactory factory); // nullptr restores the real one
