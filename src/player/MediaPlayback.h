#pragma once

// The built-in player without its window: one demux/decode thread per open
// source, bounded queues of converted pictures and sound, and the clock that
// says which picture is due. Sound drives the clock while a device plays it;
// without sound, without a device, or once the device fails, a monotonic
// clock does, so pictures play either way. A device that has not begun to
// play a short moment after Play does not hold the pictures back: they go
// on by the monotonic clock and the sound joins them, in step, once the
// device plays.
//
// Every call except the constructor runs on one thread (the window's); the
// decode thread only fills the queues. service() is the periodic work: it
// feeds the sound device and returns the picture due now, and returns at
// once when nothing is due.

#include "player/AudioOutput.h"
#include "player/PlayerSource.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace player {

// One converted picture: 32-bit pixels 0xffRRGGBB in native byte order,
// already scaled to fit the video area with the source's aspect kept.
struct VideoImage
{
    std::vector<uint8_t> pixels;
    int width = 0, height = 0, stride = 0;
    double seconds = 0;
};
using VideoImagePtr = std::shared_ptr<const VideoImage>;

enum class PlayState { Stopped = 0, Playing = 1, Paused = 2, Ended = 3 };

// The largest picture size that fits `area` with the aspect of `source`
// (both at least 1 by 1).
void FitInto(int sourceWidth, int sourceHeight, int areaWidth, int areaHeight, int *width, int *height);

class MediaPlayback
{
public:
    // `audio` is the sound device, or nullptr when there is none.
    explicit MediaPlayback(std::unique_ptr<AudioOutput> audio = nullptr);
    ~MediaPlayback();
    MediaPlayback(const MediaPlayback &) = delete;
    MediaPlayback &operator=(const MediaPlayback &) = delete;

    // Opens a file (through the reader registered for its extension, else
    // libavformat) and starts playing it from the beginning. False, with
    // errorText(), when it cannot be played; the state is then Stopped.
    bool open(const std::string &path);
    bool open(std::unique_ptr<PlayerSource> source);
    // Why it cannot play: set when open() fails, and when the source ended
    // without a single picture or sound that could be decoded.
    const std::string &errorText() const { return m_error; }
    // True once the source ended and nothing of it could be decoded (a
    // damaged file that opened); errorText() says so.
    bool endedWithNothing() const { return m_endedWithNothing; }

    // The area pictures are scaled to fit (pixels).
    void setVideoArea(int width, int height);

    PlayState state() const { return m_state; }
    void pause();
    void resume();
    void togglePause();
    // Ends playing and releases the source (the file is closed).
    void stop();
    // Goes to `seconds`: the key frame at or before it, then decoding
    // forward to the picture showing at that time. Paused stays paused and
    // shows the new picture.
    void seek(double seconds);

    double durationSeconds() const { return m_facts.durationSeconds; }
    double positionSeconds() const;
    const SourceFacts &facts() const { return m_facts; }
    // True while a sound device sets the clock.
    bool soundDrivesClock() const;
    void setVolume(double volume);

    // Periodic work; returns the picture to show now, or nullptr.
    VideoImagePtr service();

private:
    struct Shared;
    struct Clock
    {
        double base = 0;
        std::chrono::steady_clock::time_point since;
        bool running = false;
        double now() const;
        void set(double seconds);
        void start();
        void halt();
    };

    void startThread();
    void startClock();
    void noteDeviceStart();
    void feedSound();
    void syncToSound();
    VideoImagePtr takeDuePicture(double now);
    void checkEnd(double now);

    std::unique_ptr<AudioOutput> m_audio;
    bool m_audioOpen = false;
    std::unique_ptr<Shared> m_shared;
    SourceFacts m_facts;
    std::string m_error;
    std::string m_path;
    bool m_endedWithNothing = false;
    PlayState m_state = PlayState::Stopped;
    Clock m_clock;
    double m_writtenEnd = -1; // time of the end of the sound written to the device
    int64_t m_written = 0;    // bytes written to the device since it opened
    int64_t m_writtenSinceSeek = 0;
    bool m_staleSound = false;   // the device still holds sound from before a seek or a late start
    bool m_deviceStarted = false; // the device has played some of the sound
    bool m_clockFree = false;     // the clock stopped waiting for the device to begin
    bool m_alignSound = false;    // the next sound written starts at the clock's time once heard
    std::chrono::steady_clock::time_point m_clockStartedAt;
    bool m_showNext = true;   // show the next picture at once (start, seek while paused)
    bool m_priming = false;   // waiting for the first frames after opening or a seek
    std::optional<std::chrono::steady_clock::time_point> m_endSince;
    int m_areaWidth = 0, m_areaHeight = 0;
    double m_volume = 1;
};

} // namespace player
