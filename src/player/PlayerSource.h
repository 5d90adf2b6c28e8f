#pragma once

// Where the player's frames come from. A source hands out decoded pictures
// and sounds with their times; the player converts, queues and clocks them.
// Media files are read by the file source (libavformat + libavcodec); other
// readers (scripts, for example) register a factory for their file name
// extension and play without any change to the player.

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

#include <functional>
#include <memory>
#include <string>

namespace player {

// What a source holds, known once it is open.
struct SourceFacts
{
    double durationSeconds = 0; // 0 when unknown
    bool hasVideo = false;
    int width = 0, height = 0;
    AVRational sampleAspect{1, 1};
    double frameRate = 25; // frames per second, for frame intervals
    bool hasAudio = false;
    int sampleRate = 0;
    int channels = 0;
};

enum class SourceRead {
    Video, // the frame holds a decoded picture (any pixel format)
    Audio, // the frame holds decoded sound (any sample format, with its channel layout and rate)
    End,   // nothing more: end of the source, a read error, or interrupted
};

class PlayerSource
{
public:
    virtual ~PlayerSource() = default;

    virtual SourceFacts facts() const = 0;
    // The next decoded frame of either kind. `seconds` is its time from the
    // start of the source. Runs on the player's decode thread.
    virtual SourceRead read(AVFrame *frame, double *seconds) = 0;
    // Moves so that the next frames start at the key frame at or before
    // `seconds`; the player decodes forward to the exact time itself.
    // False when the source cannot move (the player then goes on reading).
    virtual bool seek(double seconds) = 0;
    // Called from another thread: a blocking read or seek returns soon.
    virtual void interrupt() = 0;
};

// Opens a reader for `path`, or returns nullptr with the reason in *error.
using PlayerSourceFactory = std::function<std::unique_ptr<PlayerSource>(const std::string &path, std::string *error)>;

// Registers a reader for files whose name ends with `extension` (".avs";
// compared without regard to case). A later registration for the same
// extension replaces the earlier one; an empty factory removes it.
void RegisterPlayerSource(const std::string &extension, PlayerSourceFactory factory);

// Opens `path` with the reader registered for its extension, else as a
// media file. nullptr with a one-line reason in *error when it cannot play.
std::unique_ptr<PlayerSource> OpenPlayerSource(const std::string &path, std::string *error);

} // namespace player
