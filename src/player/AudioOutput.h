#pragma once

// The sound device the player writes to: 16-bit interleaved PCM, pushed by
// the player's periodic work. The window program installs the desktop's
// device; without one the player runs on its own clock.

#include <cstdint>

namespace player {

class AudioOutput
{
public:
    virtual ~AudioOutput() = default;

    // Opens the device for this format; false when no device takes it.
    virtual bool start(int sampleRate, int channels) = 0;
    // Bytes the device takes now without waiting.
    virtual int64_t bytesFree() const = 0;
    // Writes PCM; returns the bytes taken.
    virtual int64_t write(const char *data, int64_t size) = 0;
    // Bytes written and not yet heard.
    virtual int64_t bytesQueued() const = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    // True once the device failed (server gone, device unplugged).
    virtual bool failed() const = 0;
    // 0 (silent) to 1 (full).
    virtual void setVolume(double volume) = 0;
};

} // namespace player
