/*
 * Presents one media file as a PlayerSource. open probes the file with the ffmpeg helpers, opens a
 * libavcodec decoder for each chosen video and audio stream, and sets every other stream to be
 * discarded. read alternates between draining decoded frames and feeding packets, and flushes both
 * decoders at end of input. seek moves the file and resets decoder state. m_abort is also the
 * interrupt flag libavformat polls, so interrupt can break a blocking read.
 */
#include "player/FileSource.h"

#include "engine/ffmpeg/MediaProbe.h"

#include <filesystem>
#include <system_error>

namespace player {

namespace {

// Why a file that libavformat refused cannot play, in one line.
std::string openFailure(const std::string &path)
{
    // The error_code overloads keep filesystem failures from throwing. A check that fails simply
    // counts as false and picks that branch's wording.
    std::error_code error;
    const std::filesystem::path file(path);
    std::string reason;
    if (!std::filesystem::exists(file, error))
        reason = "the file does not exist";
    else if (!std::filesystem::is_regular_file(file, error))
        reason = "it is not a regular file";
    else if (std::filesystem::file_size(file, error) == 0)
        reason = "the file is empty";
    else
        reason = "no sound or picture could be read from it";
    return "Cannot play " + path + ": " + reason + ".";
}

} // namespace

// A stream whose decoder cannot be opened is left out rather than failing the file; the file fails
// only when neither stream decodes. *error is written on failure, so callers must pass a valid
// pointer.
std::unique_ptr<FileSource> FileSource::open(const std::string &path, std::string *error)
{
    std::unique_ptr<FileSource> source(new FileSource);
    // m_abort is declared before m_input, so the flag outlives the context that points to it.
    source->m_input = ffmpeg::openSource(path, &source->m_abort);
    ffmpeg::SourceInfo info;
    if (!source->m_input || !ffmpeg::describeSource(source->m_input.get(), &info)) {
        *error = openFailure(path);
        return nullptr;
    }
    source->m_packet.reset(av_packet_alloc());
    source->m_startSeconds = info.startSeconds;
    SourceFacts &facts = source->m_facts;
    facts.durationSeconds = info.durationSeconds;
    if (info.hasVideo() && source->openDecoder(source->m_video, info.videoIndex)) {
        facts.hasVideo = true;
        facts.width = info.width;
        facts.height = info.height;
        // An invalid sample aspect leaves facts.sampleAspect at its default.
        if (info.sampleAspect.num > 0 && info.sampleAspect.den > 0)
            facts.sampleAspect = info.sampleAspect;
        facts.frameRate = av_q2d(info.frameRate);
    }
    if (info.hasAudio() && source->openDecoder(source->m_audio, info.audioIndex)) {
        facts.hasAudio = true;
        facts.sampleRate = info.sampleRate;
        facts.channels = info.channels;
    }
    if (!facts.hasVideo && !facts.hasAudio) {
        *error = "Cannot play " + path + ": no decoder for its sound or picture.";
        return nullptr;
    }
    // Streams nobody decodes are not even read.
    for (unsigned i = 0; i < source->m_input->nb_streams; ++i)
        if (int(i) != source->m_video.index && int(i) != source->m_audio.index)
            source->m_input->streams[i]->discard = AVDISCARD_ALL;
    return source;
}

// On any failure this returns false and leaves stream untouched, so its index stays -1.
bool FileSource::openDecoder(Stream &stream, int index)
{
    const AVStream *avStream = m_input->streams[index];
    const AVCodec *decoder = avcodec_find_decoder(avStream->codecpar->codec_id);
    if (!decoder)
        return false;
    ffmpeg::CodecPtr codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), avStream->codecpar) < 0)
        return false;
    // pkt_timebase tells the decoder which units the packet timestamps use.
    codec->pkt_timebase = avStream->time_base;
    codec->thread_count = 0; // as many as the machine offers
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return false;
    stream.index = index;
    stream.codec = std::move(codec);
    stream.timeBase = av_q2d(avStream->time_base);
    return true;
}

// Yields one decoded frame while the decoder may still hold one. EAGAIN or EOF clears pending,
// sending read back to packets; only EOF also marks the stream finished.
bool FileSource::receive(Stream &stream, AVFrame *frame, double *seconds)
{
    if (!stream.codec || !stream.pending)
        return false;
    const int result = avcodec_receive_frame(stream.codec.get(), frame);
    if (result == AVERROR_EOF)
        stream.finished = true;
    if (result < 0) {
        stream.pending = false;
        return false;
    }
    // The best-effort timestamp is preferred. Times are made relative to the file's start by
    // subtracting m_startSeconds.
    const int64_t stamp = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    if (stamp != AV_NOPTS_VALUE)
        *seconds = double(stamp) * stream.timeBase - m_startSeconds;
    else
        *seconds = stream.nextSeconds;
    // The frame's length times the next unstamped frame. Audio uses samples over rate (1024 at
    // 48000 Hz is about 0.0213 s), then the packet duration, then 1/frame rate.
    double length = 0;
    if (frame->sample_rate > 0 && frame->nb_samples > 0)
        length = double(frame->nb_samples) / frame->sample_rate;
    else if (frame->pkt_duration > 0)
        length = double(frame->pkt_duration) * stream.timeBase;
    else if (m_facts.frameRate > 0)
        length = 1.0 / m_facts.frameRate;
    stream.nextSeconds = *seconds + length;
    return true;
}

void FileSource::sendEnd()
{
    m_endOfInput = true;
    for (Stream *stream : {&m_video, &m_audio})
        if (stream->codec) {
            // A null packet puts the decoder into draining mode. Setting pending lets receive pull
            // the remaining frames until EOF.
            avcodec_send_packet(stream->codec.get(), nullptr);
            stream->pending = true;
        }
}

SourceRead FileSource::read(AVFrame *frame, double *seconds)
{
    // Each decoder is drained before any new packet is read, so neither backs up. Abort ends the
    // loop with End.
    while (!m_abort) {
        if (receive(m_video, frame, seconds))
            return SourceRead::Video;
        if (receive(m_audio, frame, seconds))
            return SourceRead::Audio;
        if (m_endOfInput)
            return SourceRead::End;
        const int result = av_read_frame(m_input.get(), m_packet.get());
        if (result == AVERROR(EAGAIN))
            continue;
        if (result < 0) {
            // End of file, or damage past which nothing can be read: what
            // was read plays to its end.
            sendEnd();
            continue;
        }
        // Packets from discarded or unchosen streams map to nullptr and are only unreferenced.
        Stream *stream = m_packet->stream_index == m_video.index   ? &m_video
                         : m_packet->stream_index == m_audio.index ? &m_audio
                                                                   : nullptr;
        // A damaged packet is skipped; the decoder goes on with the next.
        if (stream && avcodec_send_packet(stream->codec.get(), m_packet.get()) >= 0)
            stream->pending = true;
        // Each packet is unreferenced so that m_packet can be reused for the next read.
        av_packet_unref(m_packet.get());
    }
    return SourceRead::End;
}

bool FileSource::seek(double seconds)
{
    // The target is in file time and AV_TIME_BASE units; for example, 12.5 s with a 1.0 s start
    // gives 13,500,000.
    const int64_t target = int64_t((seconds + m_startSeconds) * AV_TIME_BASE);
    int result = avformat_seek_file(m_input.get(), -1, INT64_MIN, target, target, 0);
    // As a fallback, the seek is made on the video stream in its own time base, landing at or
    // before the target.
    if (result < 0 && m_video.index >= 0) {
        const AVStream *stream = m_input->streams[m_video.index];
        const int64_t streamTarget = av_rescale_q(target, AV_TIME_BASE_Q, stream->time_base);
        result = av_seek_frame(m_input.get(), m_video.index, streamTarget, AVSEEK_FLAG_BACKWARD);
    }
    if (result < 0)
        return false;
    // Only after a successful seek are the decoders flushed and the end flag cleared. nextSeconds
    // restarts at the target for frames without stamps.
    m_endOfInput = false;
    for (Stream *stream : {&m_video, &m_audio})
        if (stream->codec) {
            avcodec_flush_buffers(stream->codec.get());
            stream->pending = false;
            stream->finished = false;
            stream->nextSeconds = seconds;
        }
    return true;
}

} // namespace player
