/*
 * Makes up the streams a source lacks and produces their frames without decoding anything.
 * addMissing adds a stream description for each missing kind to a private format context and
 * rewrites the source's facts so the source shows it as present. startAt sets the frame and sample
 * counters from a start time. fillTo then hands one reused black picture and one reused silent
 * frame to the feed, with rising time stamps, until the counters pass the time asked. addMissing
 * must come first: until it runs, both streams are null and fillTo only returns true.
 */
#include "engine/ffmpeg/StreamFiller.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/samplefmt.h>
}

#include <cmath>

namespace ffmpeg {

StreamFiller::StreamFiller() = default;

StreamFiller::~StreamFiller()
{
    // Frees the made-up stream descriptions with their holder, so pointers returned by stream()
    // are no longer valid after this.
    avformat_free_context(m_holder);
}

void StreamFiller::addMissing(SourceInfo *source)
{
    // Nothing is missing: no holder is allocated and stream() keeps giving nullptr for both kinds.
    if (source->hasVideo() && source->hasAudio())
        return;
    if (!m_holder)
        m_holder = avformat_alloc_context();
    if (!m_holder)
        return;
    if (!source->hasVideo() && (m_video = avformat_new_stream(m_holder, nullptr))) {
        m_video->index = -1; // never matches a packet of the source
        AVCodecParameters *par = m_video->codecpar;
        par->codec_type = AVMEDIA_TYPE_VIDEO;
        par->codec_id = AV_CODEC_ID_RAWVIDEO;
        par->format = AV_PIX_FMT_YUV420P;
        par->width = kWidth;
        par->height = kHeight;
        par->sample_aspect_ratio = AVRational{1, 1};
        m_video->time_base = AVRational{1, kFps};
        source->videoIndex = 0;
        source->videoCodec = AV_CODEC_ID_RAWVIDEO;
        source->width = kWidth;
        source->height = kHeight;
        source->sampleAspect = AVRational{1, 1};
        source->frameRate = AVRational{kFps, 1};
    }
    if (!source->hasAudio() && (m_audio = avformat_new_stream(m_holder, nullptr))) {
        m_audio->index = -1;
        AVCodecParameters *par = m_audio->codecpar;
        par->codec_type = AVMEDIA_TYPE_AUDIO;
        par->codec_id = AV_CODEC_ID_PCM_S16LE;
        par->format = AV_SAMPLE_FMT_S16;
        par->sample_rate = kSampleRate;
        av_channel_layout_default(&par->ch_layout, kChannels);
        m_audio->time_base = AVRational{1, kSampleRate};
        source->audioIndex = 0;
        source->audioCodec = AV_CODEC_ID_PCM_S16LE;
        source->sampleRate = kSampleRate;
        source->channels = kChannels;
    }
}

void StreamFiller::startAt(double seconds)
{
    // Rounds down to whole frames and samples: startAt(1.5) gives frame 37 (37.5 rounded down,
    // shown at 1.48 s) and sample 66150.
    m_nextFrame = static_cast<int64_t>(std::floor(seconds * kFps));
    m_nextSample = static_cast<int64_t>(std::floor(seconds * kSampleRate));
}

bool StreamFiller::fillTo(double seconds, const Feed &feed)
{
    // Video is filled before sound; when the feed refuses a picture, this call fills no sound.
    return fillVideo(seconds, feed) && fillAudio(seconds, feed);
}

bool StreamFiller::fillVideo(double seconds, const Feed &feed)
{
    if (!m_video)
        return true;
    // Allocated and blackened once; every later frame is this same frame with only its time stamp
    // changed.
    if (!m_picture) {
        m_picture.reset(av_frame_alloc());
        m_picture->format = AV_PIX_FMT_YUV420P;
        m_picture->width = kWidth;
        m_picture->height = kHeight;
        if (av_frame_get_buffer(m_picture.get(), 0) < 0)
            return false;
        ptrdiff_t linesizes[4] = {};
        for (int i = 0; i < 4; ++i)
            linesizes[i] = m_picture->linesize[i];
        av_image_fill_black(m_picture->data, linesizes, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, kWidth, kHeight);
    }
    // Feeds each frame whose start lies before `seconds`: from frame 0 with seconds 0.1, the
    // frames at 0, 0.04 and 0.08 s go out and the counter stops at 3.
    while (double(m_nextFrame) / kFps < seconds) {
        m_picture->pts = m_picture->best_effort_timestamp = m_nextFrame++;
        if (!feed(m_video, m_picture.get()))
            return false;
    }
    return true;
}

bool StreamFiller::fillAudio(double seconds, const Feed &feed)
{
    if (!m_audio)
        return true;
    if (!m_silence) {
        m_silence.reset(av_frame_alloc());
        m_silence->format = AV_SAMPLE_FMT_S16;
        m_silence->sample_rate = kSampleRate;
        m_silence->nb_samples = kSamplesPerFrame;
        av_channel_layout_default(&m_silence->ch_layout, kChannels);
        if (av_frame_get_buffer(m_silence.get(), 0) < 0)
            return false;
        av_samples_set_silence(m_silence->data, 0, kSamplesPerFrame, kChannels, AV_SAMPLE_FMT_S16);
    }
    while (double(m_nextSample) / kSampleRate < seconds) {
        // The time stamp counts samples, and the counter moves a whole 1024-sample frame at a
        // time, so the sound may run up to 1023 samples past `seconds`: for 0.05 s (2205 samples),
        // frames at 0, 1024 and 2048 go out.
        m_silence->pts = m_silence->best_effort_timestamp = m_nextSample;
        m_nextSample += kSamplesPerFrame;
        if (!feed(m_audio, m_silence.get()))
            return false;
    }
    return true;
}

} // namespace ffmpeg
