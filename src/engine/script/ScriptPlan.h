#pragma once

// Evaluating a parsed effect script into a clip plan: a tree of clip nodes
// (sources, effects, splices, sound dubs), each with what the clip it
// makes looks like (size, rate, length, sound), checked line by line. No
// media is decoded here; sources are opened only to read their properties,
// through a SourceOpener, so the evaluator runs without files (fuzzing).

#include "engine/script/ScriptSyntax.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace avs {

// Bounds that keep a hostile script from exhausting the machine.
constexpr int64_t kMaxSources = 64;      // source clips one clip is built from
constexpr int kMaxOpens = 256;           // source calls one script may make
constexpr int64_t kMaxNodes = 4096;      // filters of one script
constexpr int kMaxPictureSide = 8192;    // pixels
constexpr double kMaxReverseSeconds = 600;
constexpr int64_t kMaxReverseBytes = int64_t(2) << 30; // decoded pictures Reverse may hold

struct ClipFacts
{
    bool hasVideo = false;
    int width = 0, height = 0;
    int fpsNum = 25, fpsDen = 1;
    int sarNum = 1, sarDen = 1;
    double duration = 0; // seconds
    bool hasAudio = false;
    int sampleRate = 0, channels = 0;

    double fps() const { return fpsDen > 0 ? double(fpsNum) / fpsDen : 0; }
    int64_t frames() const;
};

struct ClipNode
{
    enum Op {
        Source,
        TurnLeft,
        TurnRight,
        Turn180,
        FlipHorizontal,
        FlipVertical,
        Reverse,
        AddBorders,
        Crop,
        Letterbox,
        Blur,
        Sharpen,
        FadeIn,
        FadeOut,
        Subtitle,
        Dub,
        Splice
    } op = Source;
    int line = 0;
    ClipFacts facts;
    std::vector<std::shared_ptr<const ClipNode>> inputs;
    // Dub: the input giving the picture and the one giving the sound.
    int videoFrom = 0, audioFrom = 1;

    // Source: the resolved path and which streams it gives.
    std::string path;
    bool useVideo = true, useAudio = true;
    int wantFpsNum = 0, wantFpsDen = 0; // DirectShowSource fps=, 0 = the file's own

    // Numbers of the effects: AddBorders/Crop (left, top, right|width,
    // bottom|height), Letterbox (top, bottom, x1, x2), Subtitle (x, y,
    // size, first, last; last -1 = to the end), fades (frames).
    int64_t n[5] = {};
    double amount = 0;   // Blur, Sharpen; fades: seconds
    int64_t color = 0;   // 0xRRGGBB
    std::string text, font;

    // The tree this node stands for when every shared use is expanded
    // (the renderer builds each use of a clip anew); saturating counts.
    int64_t sourceCount = 0;
    int64_t nodeCount = 0;
};

using ClipPtr = std::shared_ptr<const ClipNode>;

// Reads what a media file holds. The real one probes with libavformat.
class SourceOpener
{
public:
    virtual ~SourceOpener() = default;
    // False with the reason (one short clause, e.g. "no such file") when
    // the file cannot be opened as media.
    virtual bool open(const std::string &path, ClipFacts *facts, std::string *why) const = 0;
};

struct EvalOptions
{
    std::string scriptFolder; // relative source paths are taken from here
};

// Evaluates the script; false with the line and reason of the first error.
// True only with a clip: a script whose result is anything else (a number,
// a text, true or false, nothing) is refused as "the script's result is
// not a clip", on the line that gave the result.
bool evaluateScript(const Script &script, const SourceOpener &opener, const EvalOptions &options, ClipPtr *clip,
                    ScriptError *error);

// Parses and evaluates script text (UTF-8).
bool loadScriptText(const std::string &text, const SourceOpener &opener, const EvalOptions &options, ClipPtr *clip,
                    ScriptError *error);

// A path as written in a script resolved against the script's folder;
// empty with the reason in why for a path written for Windows.
std::string resolveSourcePath(const std::string &written, const std::string &folder, std::string *why);

} // namespace avs
