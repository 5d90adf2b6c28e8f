/*
 * Opens sources and runs jobs for the FFmpeg engine. OpenFile describes an effect script's clip or
 * a media file on the calling thread and fills the Info properties. StartConversion checks the
 * destination, builds settings from the properties and starts one worker thread running a
 * ConversionJob, or a StreamCopyJob when CopyPieces is set. The worker's events are re-posted to
 * this object's thread with a generation number, and jobDone joins the thread and emits Finished.
 * Raising m_generation (a new job, a refusal, Shutdown) makes events still queued for older jobs
 * drop.
 */
#include "engine/ffmpeg/FfmpegEngine.h"

#include "engine/ffmpeg/ConversionJob.h"
#include "engine/ffmpeg/EngineErrors.h"
#include "engine/script/ScriptRender.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>

#include <cmath>

using namespace ffmpeg;

namespace {

// Rounds to the nearest kbit/s: 128500 gives (128500 + 500) / 1000 = 129, "129 kbps". A rate of
// zero or below, meaning unknown, gives an empty string.
QString kbpsText(int64_t bitRate)
{
    return bitRate > 0 ? QStringLiteral("%1 kbps").arg((bitRate + 500) / 1000) : QString();
}

QString frameRateText(AVRational rate)
{
    if (rate.num <= 0 || rate.den <= 0)
        return QString();
    // Rounds to two decimals, then the pattern strips trailing zeros and a bare point: 30000/1001
    // gives "29.97", 25/1 gives "25.00" then "25", and 30.5 gives "30.50" then "30.5".
    const double fps = std::round(av_q2d(rate) * 100) / 100;
    return QString::number(fps, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

QString durationText(long seconds)
{
    // Hours do not wrap at a day: 3725 s gives "01:02:05" and 90000 s gives "25:00:00".
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

FfmpegEngine::FfmpegEngine(QObject *parent)
    : MediaEngine(parent)
{
}

FfmpegEngine::~FfmpegEngine()
{
    // Sets the abort flag and joins the worker, so no job thread outlives the object its callbacks
    // post to.
    stopWorker();
}

void FfmpegEngine::clearInfo()
{
    InfoDuration.clear();
    InfoDurationSeconds = 0;
    InfoVideoCodec.clear();
    InfoVideoResolution.clear();
    InfoVideoFPS.clear();
    InfoBitrate.clear();
    InfoAudioCodec.clear();
    InfoAudioSample.clear();
    InfoAudioBitrate.clear();
    InfoAudioChannels = 0;
}

namespace {

// Runs a job (a conversion or a copy) on a thread of its own; the job is
// gone, its partial output removed, before `finished` is called.
template <typename Job, typename Settings>
std::thread startJob(Settings settings, JobCallbacks callbacks, const std::atomic<bool> *abort,
                     std::function<void(bool ok, bool nameTaken)> finished)
{
    // The job lives in an inner block so it is destroyed, with its partial output removed, before
    // `finished` runs. outputNameTaken is asked only of a failed job.
    return std::thread([settings = std::move(settings), callbacks = std::move(callbacks), abort, finished] {
        bool ok = false, nameTaken = false;
        {
            Job job(settings, callbacks, abort);
            ok = job.run();
            nameTaken = !ok && job.outputNameTaken();
        }
        finished(ok, nameTaken);
    });
}

} // namespace

long FfmpegEngine::OpenFile(const QString &path)
{
    // A job converts the whole source unless a range (or pieces to copy) is
    // set after this call.
    RangeStart = RangeDuration = SizeLimit = -1;
    CopyPieces.clear();
    clearInfo();
    m_openedFile.clear();
    OpenError.clear();
    std::string why;
    SourceInfo info;
    if (avs::isScriptPath(path.toStdString())) {
        // An effect script: its clip is described like any source.
        avs::ClipPtr clip;
        if (!avs::loadScriptFile(path.toStdString(), &clip, &why)) {
            OpenError = QStringLiteral("%1: %2").arg(path, QString::fromStdString(why));
            return kErrorOpenSource;
        }
        avs::describeClip(*clip, &info);
    } else {
        switch (describeFile(path.toStdString(), &info, &why)) {
        case DescribeResult::Described:
            break;
        case DescribeResult::NotOpened:
            // Only the first line of the reason, trimmed, goes into OpenError.
            OpenError = QString::fromStdString(why).section(QLatin1Char('\n'), 0, 0).trimmed();
            return kErrorOpenSource;
        case DescribeResult::NoStreams:
            OpenError = QStringLiteral("The source %1 holds neither sound nor video.").arg(path);
            return kErrorNoStreams;
        }
    }
    // m_openedFile is set only after a successful description; jobSettings falls back to it when
    // InputFile is empty.
    m_openedFile = path;
    // The duration is rounded to the nearest whole second before being shown.
    InfoDurationSeconds = static_cast<long>(std::llround(info.durationSeconds));
    InfoDuration = durationText(InfoDurationSeconds);
    InfoBitrate = kbpsText(info.bitRate);
    if (info.hasVideo()) {
        InfoVideoCodec = QString::fromStdString(info.videoCodecName);
        InfoVideoResolution = QStringLiteral("%1x%2").arg(info.width).arg(info.height);
        InfoVideoFPS = frameRateText(info.frameRate);
    }
    if (info.hasAudio()) {
        InfoAudioCodec = QString::fromStdString(info.audioCodecName);
        InfoAudioSample = QStringLiteral("%1 Hz").arg(info.sampleRate);
        InfoAudioBitrate = kbpsText(info.audioBitRate);
        InfoAudioChannels = info.channels;
    }
    return 0;
}

void FfmpegEngine::PrepareConversion()
{
    // Everything a job needs is read from the properties when it starts.
}

void FfmpegEngine::refuse(long code, const QString &text)
{
    // A refusal claims a generation and marks the engine busy, like a started job. The
    // ErrorReported signal, then Finished through jobDone, arrive later from the event loop, in
    // the same order a failing job gives them. A later Shutdown drops both.
    const quint64 generation = ++m_generation;
    m_converting = true;
    QMetaObject::invokeMethod(this, [this, generation, code, text] {
        if (generation != m_generation)
            return;
        emit ErrorReported(code, text);
        jobDone(generation, false);
    }, Qt::QueuedConnection);
}

JobSettings FfmpegEngine::jobSettings() const
{
    JobSettings s;
    // Copies the EngineSettings part of this object; the fields below come from the engine's own
    // properties.
    static_cast<EngineSettings &>(s) = *this;
    s.inputFile = (InputFile.isEmpty() ? m_openedFile : InputFile).toStdString();
    s.outputFile = OutputFile.toStdString();
    s.replaceOutput = ReplaceOutput;
    s.rangeStart = RangeStart;
    s.rangeDuration = RangeDuration;
    s.sizeLimit = SizeLimit;
    s.tagsEnabled = TagsEnabled;
    s.tagTitle = TagTitle.toStdString();
    s.tagAuthor = TagAuthor.toStdString();
    s.tagComment = TagComment.toStdString();
    s.fillMissingStreams = FillMissingStreams;
    // The thread count is clamped to 0..64 before narrowing to int.
    s.threads = int(qBound(0L, JobThreads, 64L));
    return s;
}

ffmpeg::CopySettings FfmpegEngine::copySettings() const
{
    CopySettings s;
    // Pieces keep their list order.
    for (const ::CopyPiece &piece : CopyPieces)
        s.pieces.push_back({piece.path.toStdString(), piece.start, piece.end});
    s.outputFile = OutputFile.toStdString();
    s.replaceOutput = ReplaceOutput;
    s.tagsEnabled = TagsEnabled;
    s.tagTitle = TagTitle.toStdString();
    s.tagAuthor = TagAuthor.toStdString();
    s.tagComment = TagComment.toStdString();
    return s;
}

// The output replaces whatever is at its name (a link included, not its
// target), so only the very same directory entry is the source.
QString FfmpegEngine::sameFileRefusal(const QString &input) const
{
    const QFileInfo in(input), out(OutputFile);
    // The destination folder is resolved through links; when it does not exist the canonical path
    // is empty and nothing is refused here.
    const QString outFolder = QFileInfo(out.absolutePath()).canonicalFilePath();
    const QString outEntry = outFolder.isEmpty() ? QString() : outFolder + QLatin1Char('/') + out.fileName();
    // The destination entry is compared both with the source's resolved target and with the
    // source's own entry in its resolved folder. Either match refuses the job.
    if (in.exists() && !outEntry.isEmpty()
        && (outEntry == in.canonicalFilePath()
            || outEntry == QFileInfo(in.absolutePath()).canonicalFilePath() + QLatin1Char('/') + in.fileName()))
        return QStringLiteral("The destination %1 is the source file itself.\r\n"
                              "Choose another destination folder or name.")
            .arg(OutputFile);
    return QString();
}

QString FfmpegEngine::CopyRefusal(const QStringList &sources, const QString &output, bool cutInside)
{
    std::vector<std::string> paths;
    for (const QString &path : sources)
        paths.push_back(path.toStdString());
    return QString::fromStdString(copyRefusal(paths, output.toStdString(), cutInside));
}

QList<double> FfmpegEngine::CopyCutPoints(const QString &path, const QList<double> &wanted)
{
    OpenError.clear();
    std::vector<double> cuts;
    std::string why;
    // On failure the result is an empty list and OpenError holds the reason's first line.
    if (!copyCutPoints(path.toStdString(), std::vector<double>(wanted.begin(), wanted.end()), &cuts, &why)) {
        OpenError = QString::fromStdString(why).section(QLatin1Char('\n'), 0, 0).trimmed();
        return {};
    }
    return QList<double>(cuts.begin(), cuts.end());
}

void FfmpegEngine::StartConversion()
{
    // A second start leaves the running job alone: only a queued kErrorBusy ErrorReported is
    // emitted, with no Finished.
    if (m_converting) {
        QMetaObject::invokeMethod(this, [this] {
            emit ErrorReported(kErrorBusy, QStringLiteral("A conversion is already running.\r\n"
                                                          "Wait for it to end or abort it first."));
        }, Qt::QueuedConnection);
        return;
    }
    // Joins any thread left from an earlier job before m_abort is cleared for the new one.
    stopWorker();
    JobWarnings.clear();
    OutputNameWasTaken = false;
    JobSettings s = jobSettings();
    if (OutputFile.isEmpty())
        return refuse(kErrorCreateOutput, QStringLiteral("No destination file was given.\r\n"
                                                         "Choose a destination folder."));
    QStringList inputs{QString::fromStdString(s.inputFile)};
    // With copy pieces, every piece's path is checked against the destination instead of the
    // single input.
    if (!CopyPieces.isEmpty()) {
        inputs.clear();
        for (const ::CopyPiece &piece : CopyPieces)
            inputs << piece.path;
    }
    for (const QString &input : std::as_const(inputs))
        if (const QString refusal = sameFileRefusal(input); !refusal.isEmpty())
            return refuse(kErrorImpossible, refusal);
    // The generation is taken before the callbacks are built so that their events match this job.
    const quint64 generation = ++m_generation;
    m_abort = false;
    m_converting = true;
    JobCallbacks callbacks = queuedCallbacks(generation);
    // Runs on the worker thread as its last step and only posts jobDone to this object's thread.
    const auto finished = [this, generation](bool ok, bool nameTaken) {
        QMetaObject::invokeMethod(this, [this, generation, ok, nameTaken] { jobDone(generation, ok, nameTaken); },
                                  Qt::QueuedConnection);
    };
    // Non-empty CopyPieces selects the stream copy; otherwise the conversion job gets the settings
    // built above.
    m_worker = CopyPieces.isEmpty() ? startJob<ConversionJob>(std::move(s), std::move(callbacks), &m_abort, finished)
                                    : startJob<StreamCopyJob>(copySettings(), std::move(callbacks), &m_abort, finished);
}

// Callbacks for the worker thread that hand each event to this object's
// thread; events of a job that is no longer current are dropped.
JobCallbacks FfmpegEngine::queuedCallbacks(quint64 generation)
{
    JobCallbacks callbacks;
    callbacks.progress = [this, generation](long percent, long position, long fps) {
        QMetaObject::invokeMethod(this, [this, generation, percent, position, fps] {
            if (generation == m_generation)
                emit Progress(percent, position, fps);
        }, Qt::QueuedConnection);
    };
    callbacks.warning = [this, generation](const std::string &text) {
        const QString line = QString::fromStdString(text);
        QMetaObject::invokeMethod(this, [this, generation, line] {
            if (generation == m_generation)
                JobWarnings.append(line);
        }, Qt::QueuedConnection);
    };
    callbacks.error = [this, generation](long code, const std::string &text) {
        const QString message = QString::fromStdString(text);
        QMetaObject::invokeMethod(this, [this, generation, code, message] {
            if (generation == m_generation)
                emit ErrorReported(code, message);
        }, Qt::QueuedConnection);
    };
    return callbacks;
}

void FfmpegEngine::jobDone(quint64 generation, bool ok, bool nameTaken)
{
    if (generation != m_generation)
        return;
    // `finished` is the worker's last action, so this join returns promptly.
    if (m_worker.joinable())
        m_worker.join();
    m_converting = false;
    OutputNameWasTaken = nameTaken;
    // On failure OutputFile is emptied, as the error codes promise, so no caller takes a removed
    // file as the output.
    if (!ok)
        OutputFile.clear();
    emit Finished();
}

void FfmpegEngine::AbortConversion()
{
    // Only raises the flag. The job sees it and ends, and Finished still comes through jobDone.
    m_abort = true;
}

void FfmpegEngine::stopWorker()
{
    m_abort = true;
    if (m_worker.joinable())
        m_worker.join();
}

void FfmpegEngine::Shutdown()
{
    // Blocks until the worker ends. The generation bump drops its queued jobDone, so no Finished
    // follows a shutdown.
    stopWorker();
    ++m_generation; // events still queued for the stopped job are dropped
    m_converting = false;
}

bool FfmpegEngine::IsConverting() const
{
    return m_converting;
}

void FfmpegEngine::setVideoRatePreset(long position)
{
    // Positions are 1-based. An out-of-range position changes nothing, keeping the previous preset
    // and its values.
    const VideoRateChoice *choice = choiceAt(videoRateChoices(), position);
    if (!choice)
        return;
    VideoRatePreset = position;
    // The row's -1 columns are copied as they are and stand for the encoder's defaults.
    VideoBitrate = choice->bitrate;
    VideoMinRate = choice->minRate;
    VideoMaxRate = choice->maxRate;
    VideoBufferSize = choice->bufferSize;
    VideoQMin = choice->qMin;
    VideoQMax = choice->qMax;
}

void FfmpegEngine::setAudioRatePreset(long position)
{
    const AudioRateChoice *choice = choiceAt(audioRateChoices(), position);
    if (!choice)
        return;
    AudioRatePreset = position;
    AudioBitrate = choice->bitrate;
}

void FfmpegEngine::setAudioSamplePreset(long position)
{
    const SampleRateChoice *choice = choiceAt(sampleRateChoices(), position);
    if (!choice)
        return;
    AudioSamplePreset = position;
    // -1 from the row means the source's sample rate is kept.
    AudioSampleRate = choice->hz;
}
