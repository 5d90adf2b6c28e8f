/*
 * Encodes a capture into an AVI file through custom I/O. open builds the muxer, the picture
 * encoder and, with sound, a 16-bit PCM encoder, creates a CaptureFiles::Target's temporary file
 * and writes the header; writeVideo and writeAudio convert each frame and pass it through encode
 * to the muxer; finish drains the encoders, writes the trailer, syncs and closes the file, then
 * commits, keeps or discards it. WritePacket keeps the first errno in m_io.error, writeFailed
 * turns it into one lasting message, and once that is set finish saves nothing.
 */
#include "capture/CaptureWriter.h"

#include "base/AtomicFile.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace {

constexpr int kIoBufferBytes = 64 * 1024;

#if LIBAVFORMAT_VERSION_MAJOR >= 61
int WritePacket(void *opaque, const uint8_t *data, int size)
#else
int WritePacket(void *opaque, uint8_t *data, int size)
#endif
{
    auto *io = static_cast<CaptureWriter::LayerIo *>(opaque);
    // The first error sticks: later writes return it without touching the file, so nothing is
    // written past a gap. A short write with no errno counts as EIO.
    if (io->error != 0)
        return AVERROR(io->error);
    errno = 0;
    if (fileLayer().write(io->file, reinterpret_cast<const char *>(data), size_t(size)) != size_t(size)) {
        io->error = errno != 0 ? errno : EIO;
        return AVERROR(io->error);
    }
    return size;
}

int64_t SeekPacket(void *opaque, int64_t offset, int whence)
{
    auto *io = static_cast<CaptureWriter::LayerIo *>(opaque);
    // AVSEEK_SIZE asks for the file's size; AVSEEK_FORCE is masked out before fseeko. The new
    // position is returned, as avio expects.
    if (whence & AVSEEK_SIZE) {
        struct stat info{};
        return ::fstat(::fileno(io->file), &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
    }
    if (::fseeko(io->file, offset, whence & ~AVSEEK_FORCE) != 0)
        return AVERROR(errno);
    return ::ftello(io->file);
}

} // namespace

CaptureWriter::~CaptureWriter()
{
    release();
    // The target's own destructor removes a temporary file left behind.
}

bool CaptureWriter::fail(QString *error, const QString &what, int code)
{
    // Always returns false, so callers can return fail(...) directly; a zero code leaves the text
    // without an FFmpeg reason.
    if (error)
        *error = code ? QStringLiteral("%1 (%2)").arg(what, QString::fromStdString(ffmpeg::errorText(code))) : what;
    return false;
}

bool CaptureWriter::writeFailed(QString *error, int code)
{
    // Only the first failure is worded; later calls hand back the same message. The reason comes
    // from the saved errno, else from a code between -4095 and -1 taken as a negated errno
    // (AVERROR(ENOSPC) gives ENOSPC's reason), else from FFmpeg's text.
    if (m_writeFailure.isEmpty()) {
        const int number = m_io.error != 0 ? m_io.error : (code < 0 && code > -4096 ? -code : 0);
        const QString reason = number != 0 ? SaveResult::reasonOf(number)
                                           : QString::fromStdString(ffmpeg::errorText(code));
        m_writeFailure = QStringLiteral("Could not write the capture %1: %2.").arg(m_path, reason);
    }
    if (error)
        *error = m_writeFailure;
    return false;
}

QString CaptureWriter::nothingSaved() const
{
    return QFileInfo::exists(m_path) ? QStringLiteral("Nothing was saved; %1 was left as it was.").arg(m_path)
                                     : QStringLiteral("Nothing was saved.");
}

bool CaptureWriter::closeFile()
{
    if (!m_io.file)
        return true;
    // Syncing before closing makes a full disk or I/O error show here, before the file is reported
    // saved; the first error of sync or close is kept unless an earlier one is there.
    errno = 0;
    bool ok = fileLayer().sync(m_io.file) == 0;
    if (!ok && m_io.error == 0)
        m_io.error = errno != 0 ? errno : EIO;
    errno = 0;
    if (fileLayer().close(m_io.file) != 0) {
        if (ok && m_io.error == 0)
            m_io.error = errno != 0 ? errno : EIO;
        ok = false;
    }
    m_io.file = nullptr;
    return ok;
}

void CaptureWriter::release()
{
    // The avio buffer is freed before its context. The file is closed without a sync, as only
    // failure paths reach that close; every member is checked or reset, so a second call does
    // nothing.
    if (m_output) {
        if (m_output->pb) {
            av_freep(&m_output->pb->buffer);
            avio_context_free(&m_output->pb);
        }
        avformat_free_context(m_output);
        m_output = nullptr;
    }
    if (m_io.file) {
        fileLayer().close(m_io.file);
        m_io.file = nullptr;
    }
    m_video.reset();
    m_audio.reset();
    sws_freeContext(m_sws);
    m_sws = nullptr;
    swr_free(&m_swr);
    m_videoFrame.reset();
    m_audioFrame.reset();
    m_packet.reset();
}

bool CaptureWriter::open(const QString &path, const CaptureEncoding &encoding, QString *error)
{
    // All state of a previous file is cleared before any check, so a failed open leaves nothing of
    // an earlier capture.
    release();
    m_target.reset();
    m_enc = encoding;
    m_path = path;
    m_savedPath.clear();
    m_writeFailure.clear();
    m_io = LayerIo();
    m_lastVideoPts = -1;
    m_videoFrames = 0;
    m_audioSamples = 0;
    m_headerWritten = false;
    if (path.isEmpty())
        return fail(error, QStringLiteral("No capture file is set."), 0);
    if (QFileInfo(path).isDir())
        return fail(error, QStringLiteral("Cannot capture to %1: it is a folder.").arg(path), 0);
    int rc = avformat_alloc_output_context2(&m_output, nullptr, "avi", nullptr);
    if (rc < 0 || !m_output)
        return fail(error, QStringLiteral("Could not prepare the AVI file %1").arg(path), rc);
    m_packet.reset(av_packet_alloc());
    // The encoders open before any file exists, so a missing encoder leaves no file behind.
    if (!openVideo(error) || (m_enc.audio && !openAudio(error))) {
        release();
        return false;
    }
    // The capture goes to a new file of its own; an existing file at the
    // destination is not opened at all.
    auto target = std::make_unique<CaptureFiles::Target>(QFileInfo(path).absoluteFilePath());
    errno = 0;
    // errno is cleared first, so a failure that sets no errno is reported as EIO.
    m_io.file = fileLayer().createNew(QFile::encodeName(target->temporaryPath()), 0666);
    if (!m_io.file) {
        const int why = errno != 0 ? errno : EIO;
        release();
        if (error)
            *error = QStringLiteral("Could not create the capture file %1: %2.").arg(path, SaveResult::reasonOf(why));
        return false;
    }
    m_target = std::move(target);
    // Unbuffered: the muxer buffers, and a refused write shows at once.
    std::setvbuf(m_io.file, nullptr, _IONBF, 0);
    auto *buffer = static_cast<unsigned char *>(av_malloc(kIoBufferBytes));
    // A write-only context with no read callback; m_io is the opaque that both callbacks receive.
    m_output->pb = buffer ? avio_alloc_context(buffer, kIoBufferBytes, 1, &m_io, nullptr, WritePacket, SeekPacket)
                          : nullptr;
    if (!m_output->pb) {
        av_free(buffer);
        release();
        // Resetting the target removes its temporary file, as its destructor does.
        m_target.reset();
        return fail(error, QStringLiteral("Out of memory for the capture file %1").arg(path), AVERROR(ENOMEM));
    }
    m_output->flags |= AVFMT_FLAG_CUSTOM_IO;
    rc = avformat_write_header(m_output, nullptr);
    if (rc < 0) {
        // A header refused by a failed write gets the write-failure wording instead of the generic
        // one.
        if (m_io.error != 0)
            writeFailed(error, rc);
        else
            fail(error, QStringLiteral("Could not start the capture file %1").arg(path), rc);
        release();
        m_target.reset();
        return false;
    }
    m_headerWritten = true;
    return true;
}

bool CaptureWriter::openVideo(QString *error)
{
    // Any codec name other than "mpeg4" gets MJPEG.
    const bool mjpeg = m_enc.videoCodec != QLatin1String("mpeg4");
    const AVCodec *codec = avcodec_find_encoder(mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4);
    if (!codec)
        return fail(error, QStringLiteral("No %1 encoder is available").arg(m_enc.videoCodec), 0);
    m_video.reset(avcodec_alloc_context3(codec));
    AVCodecContext *c = m_video.get();
    // YUV420P needs even sizes: 641x481 is encoded as 640x480.
    c->width = m_enc.width & ~1;
    c->height = m_enc.height & ~1;
    c->time_base = AVRational{1, std::max(1, m_enc.fps)};
    c->framerate = AVRational{std::max(1, m_enc.fps), 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    if (mjpeg)
        c->color_range = AVCOL_RANGE_JPEG; // JPEG pictures use the full range
    // One key frame per second of pictures.
    c->gop_size = m_enc.fps;
    c->flags |= AV_CODEC_FLAG_QSCALE;
    // With QSCALE the encoder uses one fixed quality, clamped to 2 to 31 and scaled by
    // FF_QP2LAMBDA: a quality of 40 encodes as 31.
    c->global_quality = FF_QP2LAMBDA * std::clamp(m_enc.quality, 2, 31);
    if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(c, codec, nullptr);
    if (rc < 0)
        return fail(error, QStringLiteral("Could not start the %1 encoder").arg(m_enc.videoCodec), rc);
    m_videoStream = avformat_new_stream(m_output, nullptr);
    m_videoStream->time_base = c->time_base;
    m_videoStream->avg_frame_rate = c->framerate;
    avcodec_parameters_from_context(m_videoStream->codecpar, c);
    m_videoFrame.reset(av_frame_alloc());
    m_videoFrame->format = c->pix_fmt;
    m_videoFrame->width = c->width;
    m_videoFrame->height = c->height;
    m_videoFrame->color_range = c->color_range;
    // One picture buffer, reused: writeVideo makes it writable before each conversion.
    rc = av_frame_get_buffer(m_videoFrame.get(), 0);
    return rc >= 0 || fail(error, QStringLiteral("Out of memory for the pictures"), rc);
}

bool CaptureWriter::openAudio(QString *error)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    m_audio.reset(avcodec_alloc_context3(codec));
    AVCodecContext *c = m_audio.get();
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    c->sample_rate = m_enc.sampleRate;
    av_channel_layout_default(&c->ch_layout, m_enc.channels);
    // A time base of one sample makes each pts a count of samples.
    c->time_base = AVRational{1, m_enc.sampleRate};
    const int rc = avcodec_open2(c, codec, nullptr);
    if (rc < 0)
        return fail(error, QStringLiteral("Could not start the sound encoder"), rc);
    m_audioStream = avformat_new_stream(m_output, nullptr);
    m_audioStream->time_base = c->time_base;
    avcodec_parameters_from_context(m_audioStream->codecpar, c);
    m_audioFrame.reset(av_frame_alloc());
    return true;
}

bool CaptureWriter::encode(AVCodecContext *codec, AVStream *stream, const AVFrame *frame, QString *error)
{
    // A null frame drains the encoder; EOF from sending means it was already drained.
    int rc = avcodec_send_frame(codec, frame);
    if (rc < 0 && rc != AVERROR_EOF)
        return fail(error, QStringLiteral("Could not encode the capture"), rc);
    while ((rc = avcodec_receive_packet(codec, m_packet.get())) >= 0) {
        // Packets are rescaled from the encoder's time base to the stream's, which the muxer may
        // have changed while writing the header.
        av_packet_rescale_ts(m_packet.get(), codec->time_base, stream->time_base);
        m_packet->stream_index = stream->index;
        rc = av_interleaved_write_frame(m_output, m_packet.get());
        if (rc < 0)
            return writeFailed(error, rc);
    }
    // True when the encoder wants more input or is fully drained; any other code is an encoding
    // failure.
    return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF || fail(error, QStringLiteral("Could not encode the capture"), rc);
}

bool CaptureWriter::writeVideo(const AVFrame *frame, qint64 pts, QString *error)
{
    // A pts not above the last is dropped and counts as success: two frames within one frame
    // interval of the capture clock get the same pts, and only the first is kept.
    if (!m_output || pts <= m_lastVideoPts)
        return m_output != nullptr;
    m_sws = sws_getCachedContext(m_sws, frame->width, frame->height, AVPixelFormat(frame->format), m_videoFrame->width,
                                 m_videoFrame->height, AVPixelFormat(m_videoFrame->format), SWS_BILINEAR, nullptr,
                                 nullptr, nullptr);
    if (!m_sws || av_frame_make_writable(m_videoFrame.get()) < 0)
        return fail(error, QStringLiteral("Could not convert the camera's pictures"), 0);
    // For MJPEG the conversion's output range is set to full (1), matching the full range the
    // codec context declares.
    if (m_video->color_range == AVCOL_RANGE_JPEG) {
        int *inverse, *table, srcRange, dstRange, brightness, contrast, saturation;
        if (sws_getColorspaceDetails(m_sws, &inverse, &srcRange, &table, &dstRange, &brightness, &contrast, &saturation)
            >= 0)
            sws_setColorspaceDetails(m_sws, inverse, srcRange, table, 1, brightness, contrast, saturation);
    }
    sws_scale(m_sws, frame->data, frame->linesize, 0, frame->height, m_videoFrame->data, m_videoFrame->linesize);
    m_videoFrame->pts = pts;
    m_videoFrame->quality = m_video->global_quality;
    m_lastVideoPts = pts;
    ++m_videoFrames;
    return encode(m_video.get(), m_videoStream, m_videoFrame.get(), error);
}

bool CaptureWriter::writeAudio(const AVFrame *frame, QString *error)
{
    if (!m_output || !m_audio)
        return m_output != nullptr;
    AVCodecContext *c = m_audio.get();
    // The resampler is built from the first frame's layout, format and rate, and later frames are
    // converted with those settings; an unspecified channel order gets the default layout for its
    // channel count.
    if (!m_swr) {
        AVChannelLayout in{};
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&in, std::max(1, frame->ch_layout.nb_channels));
        else
            av_channel_layout_copy(&in, &frame->ch_layout);
        int rc = swr_alloc_set_opts2(&m_swr, &c->ch_layout, c->sample_fmt, c->sample_rate, &in,
                                     AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        if (rc < 0 || (rc = swr_init(m_swr)) < 0)
            return fail(error, QStringLiteral("Could not convert the sound"), rc);
    }
    av_frame_unref(m_audioFrame.get());
    m_audioFrame->format = c->sample_fmt;
    av_channel_layout_copy(&m_audioFrame->ch_layout, &c->ch_layout);
    m_audioFrame->sample_rate = c->sample_rate;
    // swr_get_out_samples bounds the output including samples the resampler still holds; the
    // actual count replaces it after converting.
    m_audioFrame->nb_samples = swr_get_out_samples(m_swr, frame->nb_samples);
    if (m_audioFrame->nb_samples <= 0)
        return true;
    int rc = av_frame_get_buffer(m_audioFrame.get(), 0);
    if (rc < 0)
        return fail(error, QStringLiteral("Out of memory for the sound"), rc);
    const int got = swr_convert(m_swr, m_audioFrame->data, m_audioFrame->nb_samples,
                                const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
    if (got <= 0)
        return got == 0 || fail(error, QStringLiteral("Could not convert the sound"), got);
    m_audioFrame->nb_samples = got;
    // The pts is the number of samples written before: after three frames of 1024 samples the next
    // pts is 3072.
    m_audioFrame->pts = m_audioSamples;
    m_audioSamples += got;
    return encode(c, m_audioStream, m_audioFrame.get(), error);
}

bool CaptureWriter::finish(QString *error, bool brokenOff)
{
    if (!m_output)
        return fail(error, QStringLiteral("No capture is being written"), 0);
    // A file that missed a write is not whole: it is not finished but
    // removed below.
    QString problem = m_writeFailure;
    if (problem.isEmpty()) {
        // Video drains before sound, and a sound failure does not replace a video failure already
        // in problem.
        bool ok = encode(m_video.get(), m_videoStream, nullptr, &problem);
        if (m_audio)
            ok = encode(m_audio.get(), m_audioStream, nullptr, ok ? &problem : nullptr) && ok;
        const int rc = av_write_trailer(m_output);
        if (rc < 0 && ok && m_io.error != 0) {
            writeFailed(nullptr, rc);
            problem = m_writeFailure;
        } else if (rc < 0 && ok) {
            problem = QStringLiteral("Could not finish %1 (%2)").arg(m_path, QString::fromStdString(ffmpeg::errorText(rc)));
        }
        // Flushing and then reading pb->error catches a write refused during the flush.
        if (problem.isEmpty() && m_output->pb)
            avio_flush(m_output->pb);
        if (problem.isEmpty() && m_output->pb && m_output->pb->error < 0) {
            writeFailed(nullptr, m_output->pb->error);
            problem = m_writeFailure;
        }
    }
    // The avio context is freed before the file closes, so no write can follow the close.
    if (m_output->pb) {
        av_freep(&m_output->pb->buffer);
        avio_context_free(&m_output->pb);
    }
    if (!closeFile() && problem.isEmpty()) {
        writeFailed(nullptr, AVERROR(m_io.error));
        problem = m_writeFailure;
    }
    release();
    // A broken-off capture that never got a picture is discarded instead of kept as unfinished.
    if (problem.isEmpty() && !(brokenOff && m_videoFrames == 0)) {
        QString why;
        if (brokenOff) {
            m_savedPath = m_target->keepUnfinished(&why);
        } else if (m_target->commit(&why)) {
            m_savedPath = m_path;
        }
        if (!m_savedPath.isEmpty()) {
            m_target.reset();
            return true;
        }
        problem = why;
    }
    // Reached when something failed or there is nothing to keep; the temporary file is removed and
    // the destination stays untouched.
    m_target->discard();
    m_target.reset();
    if (!problem.isEmpty() && !problem.endsWith(QLatin1Char('.')))
        problem += QLatin1Char('.');
    // A failed trailer, for example, gives "Could not finish PATH (reason). Nothing was saved."
    // followed by whether the destination was left as it was.
    if (error)
        *error = problem.isEmpty() ? nothingSaved() : problem + QLatin1Char(' ') + nothingSaved();
    return false;
}
