/*
 * Opens a media file through libavformat and summarises it into a SourceInfo. openSource ties the
 * context's interrupt callback to a caller's atomic flag and reads stream info. describeSource
 * then resets the SourceInfo and fills it: describeVideo takes the stream chosen by
 * findVideoStream, describeAudio takes libavformat's best audio stream, and duration, start time
 * and bit rate are added with fallbacks. Call openSource first, then pass its context to
 * describeSource.
 */
#include "platform/ffmpeg/MediaProbe.h"

namespace ffmpeg {

namespace {

// libavformat polls this during blocking I/O, and a return of 1 makes the pending call give up. A
// null opaque, meaning no flag was given, never interrupts.
int interruptCallback(void *opaque)
{
    const auto *abort = static_cast<const std::atomic<bool> *>(opaque);
    return abort && abort->load() ? 1 : 0;
}

double streamSeconds(const AVStream *stream)
{
    // Unknown or non-positive lengths give 0, which lets describeSource's loop move on to the next
    // stream.
    if (stream->duration <= 0 || stream->duration == AV_NOPTS_VALUE)
        return 0;
    // Duration is counted in time-base ticks; for example, 900000 ticks at 1/90000 give 10
    // seconds.
    return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
}

void describeVideo(AVFormatContext *input, SourceInfo *info)
{
    info->videoIndex = findVideoStream(input);
    if (info->videoIndex < 0)
        return;
    const AVStream *stream = input->streams[info->videoIndex];
    const AVCodecParameters *par = stream->codecpar;
    info->videoCodec = par->codec_id;
    info->videoCodecName = avcodec_get_name(par->codec_id);
    info->width = par->width;
    info->height = par->height;
    info->sampleAspect = par->sample_aspect_ratio;
    info->frameRate = stream->avg_frame_rate;
    // A 0/0 or implausible rate above 1000 fps falls back to r_frame_rate, and then to 25 fps.
    // frameRate therefore always ends positive and at most 1000.
    if (info->frameRate.num <= 0 || info->frameRate.den <= 0 || av_q2d(info->frameRate) > 1000)
        info->frameRate = stream->r_frame_rate;
    if (info->frameRate.num <= 0 || info->frameRate.den <= 0 || av_q2d(info->frameRate) > 1000)
        info->frameRate = AVRational{25, 1};
    info->videoBitRate = par->bit_rate;
}

void describeAudio(AVFormatContext *input, SourceInfo *info)
{
    info->audioIndex = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // Negative results are error codes and are normalised to -1, the same value used when no video
    // stream is found.
    if (info->audioIndex < 0) {
        info->audioIndex = -1;
        return;
    }
    const AVCodecParameters *par = input->streams[info->audioIndex]->codecpar;
    // A stream without a usable rate or channel count counts as no audio at all.
    if (par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0) {
        info->audioIndex = -1;
        return;
    }
    info->audioCodec = par->codec_id;
    info->audioCodecName = avcodec_get_name(par->codec_id);
    info->sampleRate = par->sample_rate;
    info->channels = par->ch_layout.nb_channels;
    info->audioBitRate = par->bit_rate;
}

} // namespace

// The abort flag must outlive the returned context, because opaque keeps pointing at it. Returns
// nullptr on any failure.
InputPtr openSource(const std::string &path, const std::atomic<bool> *abort)
{
    AVFormatContext *raw = avformat_alloc_context();
    if (!raw)
        return nullptr;
    raw->interrupt_callback.callback = interruptCallback;
    // The cast is needed only because the field is a void pointer; interruptCallback reads the
    // flag through a const pointer.
    raw->interrupt_callback.opaque = const_cast<std::atomic<bool> *>(abort);
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
        return nullptr; // avformat_open_input frees the context on failure
    // Ownership passes to InputPtr only after a successful open, because a failed open has already
    // released raw.
    InputPtr input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return nullptr;
    return input;
}

// Picks the video stream with the largest pixel area, and ties keep the earlier stream. For
// example, with 640x360 (230400) and 1920x1080 (2073600), the second wins. Returns -1 when no
// stream qualifies.
int findVideoStream(AVFormatContext *input)
{
    int best = -1;
    int64_t bestArea = -1;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream *stream = input->streams[i];
        const AVCodecParameters *par = stream->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_VIDEO || par->codec_id == AV_CODEC_ID_NONE)
            continue;
        // Attached pictures and timed thumbnails are still images, not the playable picture.
        if (stream->disposition & (AV_DISPOSITION_ATTACHED_PIC | AV_DISPOSITION_TIMED_THUMBNAILS))
            continue;
        if (par->width <= 0 || par->height <= 0)
            continue;
        // The product is taken in 64 bits so that large dimensions cannot overflow int.
        const int64_t area = int64_t(par->width) * par->height;
        if (area > bestArea) {
            best = static_cast<int>(i);
            bestArea = area;
        }
    }
    return best;
}

// Resets *info first, so anything not found keeps SourceInfo's defaults. Returns false only when
// neither a video nor an audio stream is usable, and in that case duration and bit rate stay
// unset.
bool describeSource(AVFormatContext *input, SourceInfo *info)
{
    *info = SourceInfo{};
    describeVideo(input, info);
    describeAudio(input, info);
    if (!info->hasVideo() && !info->hasAudio())
        return false;
    // Container duration is in AV_TIME_BASE units (microseconds). When it is missing, the loop
    // takes the first stream that reports a positive length.
    if (input->duration > 0)
        info->durationSeconds = static_cast<double>(input->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < input->nb_streams && info->durationSeconds <= 0; ++i)
        info->durationSeconds = streamSeconds(input->streams[i]);
    if (input->start_time != AV_NOPTS_VALUE)
        info->startSeconds = static_cast<double>(input->start_time) / AV_TIME_BASE;
    info->bitRate = input->bit_rate;
    // Without a container bit rate, the rate is estimated from the file size, which needs an I/O
    // context. For example, 10,000,000 bytes over 20 s give 4,000,000 bit/s.
    if (info->bitRate <= 0 && info->durationSeconds > 0 && input->pb) {
        const int64_t size = avio_size(input->pb);
        if (size > 0)
            info->bitRate = static_cast<int64_t>(size * 8 / info->durationSeconds);
    }
    return true;
}

} // namespace ffmpeg
