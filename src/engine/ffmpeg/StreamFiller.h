#pragma once

// Silence for a source without sound, a black picture for a source without
// video: when a job asks for it, the missing stream is made up, so that
// every output holds both and pieces of different kinds can later be
// joined in step. The made-up stream has its own stream description (never
// part of the source, so no packet ever matches it) and hands out decoded
// frames in that stream's time base, up to the time the source has reached.

#include "engine/ffmpeg/AvPointers.h"
#include "engine/ffmpeg/MediaProbe.h"

#include <functional>

namespace ffmpeg {

class StreamFiller
{
public:
    // The made-up picture and sound.
    static constexpr int kWidth = 352, kHeight = 288, kFps = 25;
    static constexpr int kSampleRate = 44100, kChannels = 2, kSamplesPerFrame = 1024;

    StreamFiller();
    ~StreamFiller();
    StreamFiller(const StreamFiller &) = delete;
    StreamFiller &operator=(const StreamFiller &) = delete;

    // Describes the missing streams in the source as present (made up).
    // The source's stream number of a made-up stream is not an index into
    // the source: ask stream() first.
    void addMissing(SourceInfo *source);
    // The made-up stream of the kind, or nullptr.
    AVStream *stream(bool video) const { return video ? m_video : m_audio; }

    // Starts the made-up streams at this many seconds of the source.
    void startAt(double seconds);
    // Hands out made-up frames (timestamps in the stream's time base,
    // counted from the source's start) until the made-up streams reach
    // `seconds`. False when feed refused a frame.
    using Feed = std::function<bool(AVStream *, AVFrame *)>;
    bool fillTo(double seconds, const Feed &feed);

private:
    bool fillVideo(double seconds, const Feed &feed);
    bool fillAudio(double seconds, const Feed &feed);

    AVFormatContext *m_holder = nullptr; // owns the made-up stream descriptions
    AVStream *m_video = nullptr;
    AVStream *m_audio = nullptr;
    int64_t m_nextFrame = 0;   // video, in frames
    int64_t m_nextSample = 0;  // sound, in samples
    FramePtr m_picture;
    FramePtr m_silence;
};

} // namespace ffmpeg
