#pragma once

// Rendering an effect script's clip plan: one libavfilter graph built filter
// by filter through the API (every option set on its own with av_opt_set,
// never a graph description), fed by a decoder per source stream, with one
// sink for the picture and one for the sound. Each use of a clip in the
// plan is built anew (the plan bounds how many that makes).
//
// Splices conform every later part to the first: the picture is scaled into
// the first part's size with bars, its frame rate converted; the sound is
// resampled to the first sound's rate and layout, and a part without sound
// gets silence of its length.

#include "engine/ffmpeg/AvPointers.h"
#include "engine/ffmpeg/MediaProbe.h"
#include "engine/script/ScriptPlan.h"

#include <QByteArray>

#include <atomic>
#include <memory>
#include <string>

namespace avs {

// Whether a path names a script this reader takes (".avs", any case).
bool isScriptPath(const std::string &path);

// The opener of real files: libavformat's probe of a local file.
class MediaSourceOpener : public SourceOpener
{
public:
    bool open(const std::string &path, ClipFacts *facts, std::string *why) const override;
};

// The text of a script file's bytes: UTF-16 (little or big endian) after
// its byte order mark, otherwise UTF-8 or else Windows-1252. False with the
// reason for UTF-16 that is broken or has no byte order mark.
bool decodeScriptBytes(const QByteArray &raw, std::string *text, std::string *error);

// Reads a script file (a regular file of at most kMaxScriptBytes, decoded
// by decodeScriptBytes) and evaluates it. On failure, error is
// "line 7: Crop: argument 2 is empty" (or a file-level reason).
constexpr int64_t kMaxScriptBytes = 16 << 20;
bool loadScriptFile(const std::string &path, ClipPtr *clip, std::string *error);

// What the script's clip holds, in the engine's source description.
void describeClip(const ClipNode &clip, ffmpeg::SourceInfo *info);

class ScriptRender
{
public:
    explicit ScriptRender(const std::atomic<bool> *abort = nullptr);
    ~ScriptRender();
    ScriptRender(const ScriptRender &) = delete;
    ScriptRender &operator=(const ScriptRender &) = delete;

    // Opens the sources and builds the graph; false with the reason.
    bool build(const ClipPtr &clip, std::string *error);
    // The next frame of the picture or the sound, whichever is behind:
    // 1 = a frame (in timeBase(video)), 0 = the end, -1 = failed (error()).
    int next(AVFrame *frame, bool *video);
    AVRational timeBase(bool video) const;
    const std::string &error() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace avs
