/*
 * Plays a PlayerSource. A decode thread (Shared::run and loop) reads frames, scales pictures to
 * RGB32 within the video area and resamples sound to 16-bit PCM. It queues both under
 * Shared::mutex within the bounds hasRoom allows. The window's thread calls service periodically:
 * it ends priming once something is queued, writes sound to the AudioOutput, steers the Clock by
 * what the device has played, returns the latest due picture and detects the end. seek and stop
 * reach the thread through the condition variable, and serial discards frames read across a seek.
 */
#include "player/MediaPlayback.h"

#include "engine/ffmpeg/AvPointers.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace player {

namespace {

// Queue bounds: the decode thread stays this far ahead of the clock. A
// queue may pass its usual bound up to its hard bound while the other
// kind is starved (sound stored far from its pictures in the file).
constexpr size_t kPictures = 3;
// Byte budget for queued pictures. A 1920x1080 RGB32 picture at stride 7680 takes about 8.3 MB, so
// 64 MB allows 8 pictures, which lies between kPictures and kMaxPictures.
constexpr size_t kMaxPicturesBytes = 64u << 20;
constexpr size_t kMaxPictures = 16;
constexpr double kSoundSeconds = 1.0;
constexpr double kMaxSoundSeconds = 4.0;
// Sound later than this behind the clock is dropped rather than played.
constexpr double kLateSound = 0.2;
// Clock corrections smaller than this are eased in.
constexpr double kClockJump = 0.05;
// How long the pictures wait for a sound device that has not begun to play
// (a device that starts at once keeps them together from the first frame);
// past it they go on by themselves and the sound joins them.
constexpr std::chrono::milliseconds kDeviceWait{150};

// A run of converted PCM and the media time of its first sample. offset counts bytes already
// written or cut off the front.
struct PcmChunk
{
    std::vector<char> data;
    double seconds = 0;
    size_t offset = 0;
};

// Deleters that let unique_ptr free scaling and resampling contexts with the libswscale and
// libswresample calls.
struct SwsCloser
{
    void operator()(SwsContext *context) const { sws_freeContext(context); }
};
struct SwrCloser
{
    void operator()(SwrContext *context) const { swr_free(&context); }
};

} // namespace

// Computes the largest size inside the area that keeps the source's shape. Inputs below 1 count as
// 1, and the result is clamped to the area. The cross-multiplied test avoids division. For
// example, 1920x1080 into 800x600: 800*1080=864000 <= 600*1920=1152000, so the width is 800 and
// the height is round(800*1080/1920)=450.
void FitInto(int sourceWidth, int sourceHeight, int areaWidth, int areaHeight, int *width, int *height)
{
    sourceWidth = std::max(sourceWidth, 1);
    sourceHeight = std::max(sourceHeight, 1);
    areaWidth = std::max(areaWidth, 1);
    areaHeight = std::max(areaHeight, 1);
    if (int64_t(areaWidth) * sourceHeight <= int64_t(areaHeight) * sourceWidth) {
        *width = areaWidth;
        *height = int(std::lround(double(areaWidth) * sourceHeight / sourceWidth));
    } else {
        *height = areaHeight;
        *width = int(std::lround(double(areaHeight) * sourceWidth / sourceHeight));
    }
    *width = std::clamp(*width, 1, areaWidth);
    *height = std::clamp(*height, 1, areaHeight);
}

// What the window's thread and the decode thread share.
struct MediaPlayback::Shared
{
    std::unique_ptr<PlayerSource> source;
    SourceFacts facts;
    int outRate = 0, outChannels = 0;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<VideoImagePtr> pictures;
    std::deque<PcmChunk> sound;
    // Total duration of the queued PCM chunks, counting bytes already written from the front
    // chunk.
    double soundSeconds = 0;
    // Size of the most recent picture, used by hasRoom to estimate how many fit the byte budget.
    size_t pictureBytes = 0;
    bool end = false;
    bool decodedAny = false; // a picture or a sound came out of the source
    bool stopping = false;
    bool seekPending = false;
    double seekTarget = 0;
    // Incremented by each seek. A frame read under an older serial is discarded instead of queued.
    int serial = 0;
    int areaWidth = 0, areaHeight = 0;
    std::thread thread;

    // Decode thread state.
    std::unique_ptr<SwsContext, SwsCloser> sws;
    std::unique_ptr<SwrContext, SwrCloser> swr;
    // Format, rate and layout that the current resampler was built for. A frame that differs
    // forces a rebuild.
    int swrFormat = -1, swrRate = 0;
    AVChannelLayout swrLayout{};
    // Media time before which frames after a seek are dropped or trimmed; -1 keeps everything.
    double skipUntil = -1;

    ~Shared() { av_channel_layout_uninit(&swrLayout); }

    // Samples are 16-bit, so 2 bytes per channel; 48000 Hz stereo gives 192000 bytes per second.
    int bytesPerSecond() const { return outRate * outChannels * 2; }
    bool hasRoom() const;
    void run();
    void loop(AVFrame *frame);
    VideoImagePtr convertPicture(AVFrame *frame, double seconds);
    bool convertSound(AVFrame *frame, double seconds, PcmChunk *chunk);
    bool prepareResampler(const AVFrame *frame);
};

// Called with the mutex held. The hard bounds always stop decoding. Below them, decoding goes on
// while neither kind is full, or while one is full and the other is empty. For example, with 3
// pictures and no sound queued, pictures may grow up to the hard count while sound is sought.
bool MediaPlayback::Shared::hasRoom() const
{
    const size_t hardPictures = std::clamp<size_t>(pictureBytes ? kMaxPicturesBytes / pictureBytes : kMaxPictures,
                                                   kPictures, kMaxPictures);
    if (pictures.size() >= hardPictures || soundSeconds >= kMaxSoundSeconds)
        return false;
    const bool picturesFull = facts.hasVideo && pictures.size() >= kPictures;
    const bool soundFull = facts.hasAudio && soundSeconds >= kSoundSeconds;
    const bool picturesStarved = facts.hasVideo && pictures.empty();
    const bool soundStarved = facts.hasAudio && sound.empty();
    return (!picturesFull && !soundFull) || (picturesFull && soundStarved) || (soundFull && picturesStarved);
}

void MediaPlayback::Shared::run()
{
    ffmpeg::FramePtr frame(av_frame_alloc());
    try {
        if (frame)
            loop(frame.get());
    } catch (...) {
        // Out of memory in the middle of a picture: what was queued plays.
    }
    // end is set under the lock however the loop exits, so the window's thread can see the end.
    const std::lock_guard lock(mutex);
    end = true;
}

void MediaPlayback::Shared::loop(AVFrame *frame)
{
    for (;;) {
        int readSerial = 0;
        {
            std::unique_lock lock(mutex);
            // The thread wakes for stop, for a seek, or for room freed by the window's thread.
            // Once end is set, it sleeps until a seek or stop.
            wake.wait(lock, [this] { return stopping || seekPending || (!end && hasRoom()); });
            if (stopping)
                return;
            if (seekPending) {
                seekPending = false;
                const double target = seekTarget;
                // The lock is released before seeking because source->seek may block. A newer seek
                // arriving meanwhile is handled on the next pass.
                lock.unlock();
                source->seek(target);
                skipUntil = target;
                // Dropping the resampler discards samples it buffered from before the seek.
                swr.reset();
                continue;
            }
            // The serial is captured before reading; if a seek bumps it during the read, the frame
            // is thrown away.
            readSerial = serial;
        }
        double seconds = 0;
        const SourceRead kind = source->read(frame, &seconds);
        if (kind == SourceRead::End) {
            const std::lock_guard lock(mutex);
            // An end reached while a seek was pending is ignored, because the seek resets the
            // source.
            if (readSerial == serial)
                end = true;
            continue;
        }
        if (kind == SourceRead::Video) {
            // A picture is kept if it is still on screen at skipUntil, meaning its start plus one
            // frame interval must pass the target. Example, target 10.0 at 25 fps: a frame at 9.97
            // ends at 10.01 and is kept; one at 9.95 ends at 9.99 and is dropped.
            const double interval = facts.frameRate > 0 ? 1.0 / facts.frameRate : 0.04;
            VideoImagePtr picture;
            if (seconds + interval > skipUntil + 1e-6)
                picture = convertPicture(frame, seconds);
            // Conversion runs without the mutex, so scaling never holds up the window's thread.
            av_frame_unref(frame);
            const std::lock_guard lock(mutex);
            // decodedAny is set even for stale frames; it only records that the source yields
            // data, for checkEnd's message.
            if (picture)
                decodedAny = true;
            if (picture && readSerial == serial) {
                pictureBytes = picture->pixels.size();
                pictures.push_back(std::move(picture));
            }
        } else {
            PcmChunk chunk;
            const bool kept = convertSound(frame, seconds, &chunk);
            av_frame_unref(frame);
            const std::lock_guard lock(mutex);
            if (kept)
                decodedAny = true;
            if (kept && readSerial == serial) {
                // Sound queued is tracked in seconds; for example, 4096 bytes at 192000 bytes/s
                // add about 0.0213 s.
                soundSeconds += double(chunk.data.size()) / bytesPerSecond();
                sound.push_back(std::move(chunk));
            }
        }
    }
}

// Returns null for unusable frames or a scaling failure, and the caller then skips the frame.
VideoImagePtr MediaPlayback::Shared::convertPicture(AVFrame *frame, double seconds)
{
    if (frame->width <= 0 || frame->height <= 0 || frame->format < 0)
        return nullptr;
    int areaW = 0, areaH = 0;
    {
        const std::lock_guard lock(mutex);
        areaW = areaWidth;
        areaH = areaHeight;
    }
    // The frame's aspect is preferred, then the stream's. For example, 720x576 with 16:15 gives a
    // display width of 768.
    AVRational aspect = frame->sample_aspect_ratio;
    if (aspect.num <= 0 || aspect.den <= 0)
        aspect = facts.sampleAspect;
    const int displayWidth = std::max(1, int(std::lround(frame->width * av_q2d(aspect))));
    // With no area set, the picture keeps its own display size.
    if (areaW <= 0 || areaH <= 0) {
        areaW = displayWidth;
        areaH = frame->height;
    }
    auto image = std::make_shared<VideoImage>();
    FitInto(displayWidth, frame->height, areaW, areaH, &image->width, &image->height);
    // sws_getCachedContext returns the same context when the parameters are unchanged. release and
    // reset pass ownership through the call.
    sws.reset(sws_getCachedContext(sws.release(), frame->width, frame->height, AVPixelFormat(frame->format), image->width,
                                   image->height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!sws)
        return nullptr;
    // Rows are aligned to 64 bytes, so a width of 1000 gives 4000 bytes rounded to 4032. 64 bytes
    // of slack follow the last row.
    image->stride = FFALIGN(image->width * 4, 64);
    image->pixels.resize(size_t(image->stride) * image->height + 64);
    uint8_t *planes[4] = {image->pixels.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {image->stride, 0, 0, 0};
    if (sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0)
        return nullptr;
    image->seconds = seconds;
    return image;
}

// Unspecified or invalid input layouts are replaced by the default layout for the channel count,
// with at least 1 channel. The existing context is reused when format, rate and layout all match.
bool MediaPlayback::Shared::prepareResampler(const AVFrame *frame)
{
    AVChannelLayout in{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&frame->ch_layout) == 0)
        av_channel_layout_default(&in, std::max(frame->ch_layout.nb_channels, 1));
    else if (av_channel_layout_copy(&in, &frame->ch_layout) < 0)
        return false;
    if (swr && swrFormat == frame->format && swrRate == frame->sample_rate
        && av_channel_layout_compare(&in, &swrLayout) == 0) {
        av_channel_layout_uninit(&in);
        return true;
    }
    AVChannelLayout out{};
    av_channel_layout_default(&out, outChannels);
    SwrContext *raw = nullptr;
    const int made = swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_S16, outRate, &in, AVSampleFormat(frame->format),
                                         frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&out);
    // The recorded parameters are updated even when init fails. swr is then cleared, so the next
    // frame tries a rebuild.
    swr.reset(raw);
    av_channel_layout_uninit(&swrLayout);
    // swrLayout takes over the storage of in, which is why in is not freed on this path.
    swrLayout = in;
    swrFormat = frame->format;
    swrRate = frame->sample_rate;
    if (made < 0 || !swr || swr_init(swr.get()) < 0) {
        swr.reset();
        return false;
    }
    return true;
}

bool MediaPlayback::Shared::convertSound(AVFrame *frame, double seconds, PcmChunk *chunk)
{
    if (frame->nb_samples <= 0 || frame->sample_rate <= 0 || !prepareResampler(frame))
        return false;
    // Upper bound on output samples, including any the resampler still buffers.
    const int capacity = swr_get_out_samples(swr.get(), frame->nb_samples);
    if (capacity <= 0)
        return false;
    const int frameBytes = outChannels * 2;
    chunk->data.resize(size_t(capacity) * frameBytes);
    uint8_t *out[1] = {reinterpret_cast<uint8_t *>(chunk->data.data())};
    // The output is interleaved S16, so a single plane receives every channel.
    const int samples = swr_convert(swr.get(), out, capacity, const_cast<const uint8_t **>(frame->extended_data),
                                    frame->nb_samples);
    if (samples <= 0)
        return false;
    chunk->data.resize(size_t(samples) * frameBytes);
    chunk->seconds = seconds;
    // After a seek, the sound before the target is cut off.
    if (seconds < skipUntil) {
        // The cut is in whole sample frames. Example: skipUntil 10.0, chunk at 9.9, 48000 Hz
        // stereo gives 0.1*48000=4800 frames, or 19200 bytes. A chunk lying wholly before the
        // target is dropped.
        const size_t cut = size_t((skipUntil - seconds) * outRate) * frameBytes;
        if (cut >= chunk->data.size())
            return false;
        chunk->offset = cut;
    }
    return true;
}

double MediaPlayback::Clock::now() const
{
    // base is the position at since. While running, the steady time elapsed since then is added.
    if (!running)
        return base;
    return base + std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void MediaPlayback::Clock::set(double seconds)
{
    // Rebases the position and leaves running as it was.
    base = seconds;
    since = std::chrono::steady_clock::now();
}

void MediaPlayback::Clock::start()
{
    if (!running) {
        since = std::chrono::steady_clock::now();
        running = true;
    }
}

void MediaPlayback::Clock::halt()
{
    // Freezes the current position, so now() returns it until start.
    base = now();
    running = false;
}

MediaPlayback::MediaPlayback(std::unique_ptr<AudioOutput> audio)
    : m_audio(std::move(audio))
{
}

MediaPlayback::~MediaPlayback()
{
    stop();
}

bool MediaPlayback::open(const std::string &path)
{
    stop();
    m_error.clear();
    std::unique_ptr<PlayerSource> source = OpenPlayerSource(path, &m_error);
    if (!source)
        return false;
    // m_path is assigned after the inner open, which clears it, so the end message can name the
    // file.
    const bool opened = open(std::move(source));
    m_path = path;
    return opened;
}

bool MediaPlayback::open(std::unique_ptr<PlayerSource> source)
{
    stop();
    m_error.clear();
    m_path.clear();
    m_endedWithNothing = false;
    if (!source)
        return false;
    m_facts = source->facts();
    m_shared = std::make_unique<Shared>();
    m_shared->source = std::move(source);
    m_shared->facts = m_facts;
    m_shared->areaWidth = m_areaWidth;
    m_shared->areaHeight = m_areaHeight;
    if (m_facts.hasAudio) {
        // Rates from 8 to 192 kHz are kept, and anything else becomes 48000. Channels are clamped
        // to 1 or 2, and the resampler mixes more down to stereo.
        m_shared->outRate = m_facts.sampleRate >= 8000 && m_facts.sampleRate <= 192000 ? m_facts.sampleRate : 48000;
        m_shared->outChannels = std::clamp(m_facts.channels, 1, 2);
        // With no device, or a device that refuses the format, m_audioOpen stays false and the
        // clock runs by itself.
        m_audioOpen = m_audio && m_audio->start(m_shared->outRate, m_shared->outChannels);
        if (m_audioOpen)
            m_audio->setVolume(m_volume);
    }
    m_clock = Clock{};
    m_writtenEnd = -1;
    m_written = 0;
    m_deviceStarted = false;
    m_clockFree = false;
    m_alignSound = false;
    m_staleSound = false;
    m_priming = true;
    m_showNext = true;
    m_endSince.reset();
    m_state = PlayState::Playing;
    Shared *shared = m_shared.get();
    // The thread holds a raw Shared pointer. stop joins the thread before resetting m_shared, so
    // the pointer stays valid for the thread's whole life.
    shared->thread = std::thread([shared] { shared->run(); });
    return true;
}

void MediaPlayback::setVideoArea(int width, int height)
{
    if (width == m_areaWidth && height == m_areaHeight)
        return;
    m_areaWidth = width;
    m_areaHeight = height;
    // The area is also stored with no playback open, so the next open picks it up. It applies from
    // the next picture converted.
    if (m_shared) {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->areaWidth = width;
        m_shared->areaHeight = height;
    }
}

void MediaPlayback::pause()
{
    if (m_state != PlayState::Playing)
        return;
    m_state = PlayState::Paused;
    m_clock.halt();
    if (m_audioOpen)
        m_audio->suspend();
}

void MediaPlayback::resume()
{
    if (m_state != PlayState::Paused)
        return;
    m_state = PlayState::Playing;
    // While priming, the clock stays halted; service starts it once data arrive.
    if (!m_priming)
        startClock();
    if (m_audioOpen)
        m_audio->resume();
}

void MediaPlayback::togglePause()
{
    if (m_state == PlayState::Playing)
        pause();
    else if (m_state == PlayState::Paused)
        resume();
}

void MediaPlayback::stop()
{
    if (m_shared) {
        {
            const std::lock_guard lock(m_shared->mutex);
            // stopping is set under the lock so the waiting thread cannot miss it. The source is
            // interrupted to break a blocking read, and only then is the thread joined.
            m_shared->stopping = true;
        }
        m_shared->wake.notify_all();
        m_shared->source->interrupt();
        if (m_shared->thread.joinable())
            m_shared->thread.join();
        m_shared.reset();
    }
    if (m_audioOpen)
        m_audio->stop();
    m_audioOpen = false;
    m_state = PlayState::Stopped;
    m_clock = Clock{};
}

void MediaPlayback::seek(double seconds)
{
    if (!m_shared || m_state == PlayState::Stopped)
        return;
    // The target is clamped to [0, duration], or only below at 0 when the duration is unknown.
    if (m_facts.durationSeconds > 0)
        seconds = std::min(seconds, m_facts.durationSeconds);
    seconds = std::max(seconds, 0.0);
    {
        const std::lock_guard lock(m_shared->mutex);
        // The queues are emptied and serial bumped under one lock, so frames in flight on the
        // decode thread are discarded.
        m_shared->pictures.clear();
        m_shared->sound.clear();
        m_shared->soundSeconds = 0;
        m_shared->end = false;
        m_shared->seekPending = true;
        m_shared->seekTarget = seconds;
        ++m_shared->serial;
    }
    m_shared->wake.notify_all();
    // What the device still holds from before plays out (a fraction of a
    // second); the clock follows the sound again once it is heard.
    m_writtenSinceSeek = 0;
    // Only an open device has old sound to wait out or new sound to align; otherwise both flags
    // stay false.
    m_staleSound = m_audioOpen;
    m_alignSound = m_audioOpen;
    if (m_state == PlayState::Ended)
        m_state = PlayState::Playing;
    m_writtenEnd = -1;
    // halt then set freezes the clock at the target until priming ends.
    m_clock.halt();
    m_clock.set(seconds);
    m_priming = true;
    m_showNext = true;
    m_endSince.reset();
}

double MediaPlayback::positionSeconds() const
{
    if (m_state == PlayState::Stopped)
        return 0;
    double position = m_clock.now();
    // Once ended, the position reads as the full duration even if the clock stopped short.
    if (m_state == PlayState::Ended && m_facts.durationSeconds > 0)
        position = m_facts.durationSeconds;
    if (m_facts.durationSeconds > 0)
        position = std::min(position, m_facts.durationSeconds);
    return std::max(position, 0.0);
}

bool MediaPlayback::soundDrivesClock() const
{
    // The device steers the clock only while it is open and has not failed.
    return m_audioOpen && !m_audio->failed();
}

void MediaPlayback::setVolume(double volume)
{
    m_volume = std::clamp(volume, 0.0, 1.0);
    if (m_audioOpen)
        m_audio->setVolume(m_volume);
}

// Order matters: sound is fed before syncing so m_writtenEnd is current, the picture is chosen
// against the corrected clock, and the end check comes last.
VideoImagePtr MediaPlayback::service()
{
    if (!m_shared || (m_state != PlayState::Playing && m_state != PlayState::Paused))
        return nullptr;
    if (m_priming) {
        bool ready = false;
        {
            const std::lock_guard lock(m_shared->mutex);
            // Ready means a picture is queued, an audio-only file has sound queued, or the decode
            // thread has ended.
            ready = !m_shared->pictures.empty() || (!m_facts.hasVideo && !m_shared->sound.empty()) || m_shared->end;
        }
        if (ready) {
            m_priming = false;
            if (m_state == PlayState::Playing)
                startClock();
        }
    }
    const bool running = m_state == PlayState::Playing && !m_priming;
    if (running) {
        feedSound();
        syncToSound();
    }
    const double now = m_clock.now();
    VideoImagePtr picture = takeDuePicture(now);
    if (running)
        checkEnd(now);
    return picture;
}

void MediaPlayback::startClock()
{
    m_clock.start();
    m_clockStartedAt = std::chrono::steady_clock::now();
}

void MediaPlayback::noteDeviceStart()
{
    if (m_deviceStarted || m_written <= 0)
        return;
    const int64_t played = m_written - m_audio->bytesQueued();
    // The device counts as started once at least 1 ms of sound has played; at 48 kHz stereo that
    // is 192 bytes.
    if (played < m_shared->bytesPerSecond() / 1000)
        return;
    m_deviceStarted = true;
    if (m_clockFree) {
        // The device began after the pictures had gone on without it: what
        // it held from the start plays out (a fraction of a second), the
        // next sound written is the sound of the clock's time by then.
        m_staleSound = true;
        m_writtenSinceSeek = 0;
        m_alignSound = true;
    }
}

void MediaPlayback::feedSound()
{
    Shared &s = *m_shared;
    const double now = m_clock.now();
    const int perSecond = s.bytesPerSecond();
    const int frameBytes = s.outChannels * 2;
    const bool device = soundDrivesClock();
    if (device)
        noteDeviceStart();
    bool taken = false;
    {
        const std::lock_guard lock(s.mutex);
        // room is the number of bytes the device accepts now; it is 0 without a device.
        int64_t room = device ? m_audio->bytesFree() : 0;
        // Sound written now is heard once what the device holds has played.
        const double alignTo = device && m_alignSound ? now + double(m_audio->bytesQueued()) / perSecond : -1;
        while (!s.sound.empty()) {
            PcmChunk &chunk = s.sound.front();
            const double chunkEnd = chunk.seconds + double(chunk.data.size()) / perSecond;
            // Late chunks are removed unplayed. With a device, a chunk is late if it ended over
            // 0.2 s behind the clock or before alignTo. Without a device, any chunk that has ended
            // is late, and the first one that has not stops the loop.
            const bool late = chunkEnd < now - (device ? kLateSound : 0) || chunkEnd <= alignTo;
            if (!late) {
                if (!device)
                    break;
                if (m_alignSound) {
                    // The first chunk written after a seek or late start is trimmed to begin at
                    // alignTo.
                    const size_t cut = size_t(std::max(0.0, alignTo - chunk.seconds) * s.outRate) * frameBytes;
                    chunk.offset = std::max(chunk.offset, std::min(cut, chunk.data.size()));
                    m_alignSound = false;
                }
                int64_t size = std::min<int64_t>(room, int64_t(chunk.data.size() - chunk.offset));
                // Only whole sample frames are written.
                size -= size % frameBytes;
                if (size <= 0)
                    break;
                const int64_t written = m_audio->write(chunk.data.data() + chunk.offset, size);
                if (written <= 0)
                    break;
                chunk.offset += size_t(written);
                m_written += written;
                m_writtenSinceSeek += written;
                room -= written;
                // The media time at the end of everything written so far, which syncToSound uses.
                m_writtenEnd = chunk.seconds + double(chunk.offset) / perSecond;
                // A partial write leaves the chunk at the front for the next call.
                if (chunk.offset < chunk.data.size())
                    break;
            }
            // Removing a chunk subtracts its full size, matching what loop added, whatever its
            // offset.
            s.soundSeconds = std::max(0.0, s.soundSeconds - double(chunk.data.size()) / perSecond);
            s.sound.pop_front();
            taken = true;
        }
    }
    // The decode thread is woken after the lock is released, once queue space has been freed.
    if (taken)
        s.wake.notify_all();
}

void MediaPlayback::syncToSound()
{
    if (!soundDrivesClock() || m_writtenEnd < 0)
        return;
    const int64_t queued = m_audio->bytesQueued();
    if (!m_deviceStarted) {
        // Nothing heard yet. For a moment the pictures wait for the sound;
        // a device slower to begin (a sound server's idle buffer, a wireless
        // headset) does not hold them: they go on by the clock alone.
        if (m_clockFree || std::chrono::steady_clock::now() - m_clockStartedAt >= kDeviceWait) {
            m_clockFree = true;
            return;
        }
        // Before the device starts, the clock is pinned to the sound: the end of what was written,
        // minus what is still queued.
        m_clock.set(m_writtenEnd - double(queued) / m_shared->bytesPerSecond());
        return;
    }
    if (queued <= 0)
        return; // the device ran dry: the clock runs on by itself
    // Queued bytes beyond those written since the seek mean old sound is still in the device.
    if (m_staleSound && queued > m_writtenSinceSeek)
        return; // still playing sound from before a seek or a late start
    m_staleSound = false;
    // For example, writtenEnd 12.0 with 38400 bytes queued at 192000 bytes/s gives 11.8.
    const double heard = m_writtenEnd - double(queued) / m_shared->bytesPerSecond();
    const double now = m_clock.now();
    const double difference = heard - now;
    // Differences over 50 ms jump the clock; smaller ones move it a tenth of the way, so 0.02 s
    // ahead adds 0.002.
    m_clock.set(std::abs(difference) > kClockJump ? heard : now + difference * 0.1);
}

VideoImagePtr MediaPlayback::takeDuePicture(double now)
{
    Shared &s = *m_shared;
    VideoImagePtr due;
    {
        const std::lock_guard lock(s.mutex);
        if (s.pictures.empty())
            return nullptr;
        // After an open or seek, the first picture shows at once, even while paused or priming.
        if (m_showNext) {
            m_showNext = false;
            due = s.pictures.front();
            s.pictures.pop_front();
        } else if (m_state == PlayState::Playing && !m_priming) {
            // Pictures whose time has passed are dropped; the latest due shows.
            while (!s.pictures.empty() && s.pictures.front()->seconds <= now) {
                due = s.pictures.front();
                s.pictures.pop_front();
            }
        }
    }
    if (due)
        s.wake.notify_all();
    return due;
}

void MediaPlayback::checkEnd(double now)
{
    Shared &s = *m_shared;
    bool decodedAny = false;
    {
        const std::lock_guard lock(s.mutex);
        // The end is reached only when the decode thread has ended and both queues are empty.
        if (!s.end || !s.pictures.empty() || !s.sound.empty())
            return;
        decodedAny = s.decodedAny;
    }
    const auto wallNow = std::chrono::steady_clock::now();
    if (!m_endSince)
        m_endSince = wallNow;
    // The sound already written plays out; a device that stops reporting
    // progress cannot hold the end back for long.
    const bool soundLeft = soundDrivesClock() && m_audio->bytesQueued() > 0 && now < m_writtenEnd;
    if (soundLeft && wallNow - *m_endSince < std::chrono::seconds(2))
        return;
    m_state = PlayState::Ended;
    m_clock.halt();
    if (m_audioOpen)
        m_audio->stop();
    m_audioOpen = false;
    // Reaching the end with nothing ever decoded is reported as an error naming the file.
    if (!decodedAny) {
        m_endedWithNothing = true;
        m_error = "Cannot play " + (m_path.empty() ? std::string("the source") : m_path)
                  + ": no sound or picture in it could be decoded.";
    }
}

} // namespace player
