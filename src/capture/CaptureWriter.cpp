#include "capture/CaptureWriter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

CaptureWriter::~CaptureWriter()
{
    release();
    if (!m_tempPath.isEmpty())
        QFile::remove(m_tempPath);
}

bool CaptureWriter::fail(QString *error, const QString &what, int code)
{
    if (error)
        *error = code ? QStringLiteral("%1 (%2)").arg(what, QString::fromStdString(ffmpeg::errorText(code))) : what;
    return false;
}

void CaptureWriter::release()
{
    if (m_output) {
        if (m_output->pb)
            avio_closep(&m_output->pb);
        avformat_free_context(m_output);
        m_output = nullptr;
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
    release();
    m_enc = encoding;
    m_path = path;
    const QFileInfo target(path);
    m_tempPath = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    m_lastVideoPts = -1;
    m_videoFrames = 0;
    m_audioSamples = 0;
    m_headerWritten = false;
    int rc = avformat_alloc_output_context2(&m_output, nullptr, "avi", m_tempPath.toUtf8().constData());
    if (rc < 0 || !m_output)
        return fail(error, QStringLiteral("Could not prepare the AVI file %1").arg(path), rc);
    m_packet.reset(av_packet_alloc());
    if (!openVideo(error) || (m_enc.audio && !openAudio(error))) {
        release();
        return false;
    }
    rc = avio_open(&m_output->pb, m_tempPath.toUtf8().constData(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        release();
        return fail(error, QStringLiteral("Could not create the capture file in %1").arg(target.absolutePath()), rc);
    }
    rc = avformat_write_header(m_output, nullptr);
    if (rc < 0) {
        release();
        QFile::remove(m_tempPath);
        return fail(error, QStringLiteral("Could not write the capture file %1").arg(path), rc);
    }
    m_headerWritten = true;
    return true;
}

bool CaptureWriter::openVideo(QString *error)
{
    const bool mjpeg = m_enc.videoCodec != QLatin1String("mpeg4");
    const AVCodec *codec = avcodec_find_encoder(mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4);
    if (!codec)
        return fail(error, QStringLiteral("No %1 encoder is available").arg(m_enc.videoCodec), 0);
    m_video.reset(avcodec_alloc_context3(codec));
    AVCodecContext *c = m_video.get();
    c->width = m_enc.width & ~1;
    c->height = m_enc.height & ~1;
    c->time_base = AVRational{1, std::max(1, m_enc.fps)};
    c->framerate = AVRational{std::max(1, m_enc.fps), 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    if (mjpeg)
        c->color_range = AVCOL_RANGE_JPEG; // JPEG pictures use the full range
    c->gop_size = m_enc.fps;
    c->flags |= AV_CODEC_FLAG_QSCALE;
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
    int rc = avcodec_send_frame(codec, frame);
    if (rc < 0 && rc != AVERROR_EOF)
        return fail(error, QStringLiteral("Could not encode the capture"), rc);
    while ((rc = avcodec_receive_packet(codec, m_packet.get())) >= 0) {
        av_packet_rescale_ts(m_packet.get(), codec->time_base, stream->time_base);
        m_packet->stream_index = stream->index;
        rc = av_interleaved_write_frame(m_output, m_packet.get());
        if (rc < 0)
            return fail(error, QStringLiteral("Could not write to %1 (is the disk full?)").arg(m_path), rc);
    }
    return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF || fail(error, QStringLiteral("Could not encode the capture"), rc);
}

bool CaptureWriter::writeVideo(const AVFrame *frame, qint64 pts, QString *error)
{
    if (!m_output || pts <= m_lastVideoPts)
        return m_output != nullptr;
    m_sws = sws_getCachedContext(m_sws, frame->width, frame->height, AVPixelFormat(frame->format), m_videoFrame->width,
                                 m_videoFrame->height, AVPixelFormat(m_videoFrame->format), SWS_BILINEAR, nullptr,
                                 nullptr, nullptr);
    if (!m_sws || av_frame_make_writable(m_videoFrame.get()) < 0)
        return fail(error, QStringLiteral("Could not convert the camera's pictures"), 0);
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
    m_audioFrame->pts = m_audioSamples;
    m_audioSamples += got;
    return encode(c, m_audioStream, m_audioFrame.get(), error);
}

bool CaptureWriter::finish(QString *error)
{
    if (!m_output)
        return fail(error, QStringLiteral("No capture is being written"), 0);
    QString problem;
    bool ok = encode(m_video.get(), m_videoStream, nullptr, &problem);
    if (m_audio)
        ok = encode(m_audio.get(), m_audioStream, nullptr, ok ? &problem : nullptr) && ok;
    const int rc = av_write_trailer(m_output);
    if (rc < 0 && ok) {
        ok = false;
        problem = QStringLiteral("Could not finish %1 (%2)").arg(m_path, QString::fromStdString(ffmpeg::errorText(rc)));
    }
    if (m_output->pb && m_output->pb->error < 0 && ok) {
        ok = false;
        problem = QStringLiteral("Could not write to %1 (is the disk full?)").arg(m_path);
    }
    release();
    // What was captured is kept even after a write error: the file holds
    // everything up to the failure and its index.
    if (std::rename(QFile::encodeName(m_tempPath).constData(), QFile::encodeName(m_path).constData()) != 0) {
        if (ok)
            problem = QStringLiteral("Could not move the capture into place as %1").arg(m_path);
        ok = false;
    } else {
        m_tempPath.clear();
    }
    if (!ok && error)
        *error = problem;
    return ok;
}
