#pragma once

// Turning the engine's properties and a probed source into a concrete plan:
// which muxer, which encoder per stream with which size, rates and formats,
// or a plain-language refusal. Nothing is written while planning.

#include "engine/EngineSettings.h"
#include "engine/ffmpeg/EngineChoices.h"
#include "engine/ffmpeg/MediaProbe.h"

#include <string>
#include <vector>

namespace ffmpeg {

// A copy of the engine's job properties, handed to the worker thread: the
// conversion settings as the engine holds them, then the per-job properties.
struct JobSettings : EngineSettings
{
    std::string inputFile, outputFile;
    bool replaceOutput = false; // see MediaEngine::ReplaceOutput
    long rangeStart = -1, rangeDuration = -1, sizeLimit = -1;
    bool tagsEnabled = false;
    std::string tagTitle, tagAuthor, tagComment;
    bool fillMissingStreams = false; // silence or black for a missing stream
    int threads = 0;                 // see MediaEngine::JobThreads (0: every core)
};

enum class StreamMode { None, Copy, Encode };

struct VideoPlan
{
    StreamMode mode = StreamMode::None;
    const AVCodec *encoder = nullptr;
    unsigned fourcc = 0;
    bool noBFrames = false;
    int width = 0, height = 0;               // frame
    int pictureWidth = 0, pictureHeight = 0; // picture inside it
    AVRational frameRate{25, 1};
    AVPixelFormat pixelFormat = AV_PIX_FMT_YUV420P;
    AVRational sampleAspect{1, 1};
    int64_t bitRate = 0, minRate = 0, maxRate = 0, bufferSize = 0; // bit/s, bit
    int qMin = 0, qMax = 0;
};

struct AudioPlan
{
    StreamMode mode = StreamMode::None;
    const AVCodec *encoder = nullptr;
    int sampleRate = 0;
    int channels = 0;
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
    int64_t bitRate = 0;
};

struct JobPlan
{
    const FormatChoice *format = nullptr;
    const AVOutputFormat *muxer = nullptr;
    VideoPlan video;
    AudioPlan audio;
    double start = 0;     // seconds from the beginning of the source
    double duration = -1; // seconds, -1 = to the end
    int64_t sizeLimitBytes = 0; // 0 = none
    bool dvd = false;           // an MPEG program stream DVD authoring takes
    std::vector<std::string> warnings; // for the log: what the output will not be
};

struct PlanError
{
    long code = 0;
    std::string text;
};

// Builds the plan, or fills error and returns false.
bool makePlan(const JobSettings &settings, const SourceInfo &source, JobPlan *plan, PlanError *error);

// Helpers shared with the engine's preset setters and the tests.
AVRational nearestFrameRate(const AVCodec *encoder, AVRational wanted);
// The frame rate of a container whose readers take the rate from coarse
// times (AVI's one rate and scale, the milliseconds of WMV, ASF and FLV):
// FFmpeg-based players and tools read the rate from the times between the
// pictures and round it to a standard rate (twelfths of a frame
// a second up to 30, whole rates up to 60, 80, 120, 240 and the NTSC rates
// n × 1000/1001), so a rate between them (30.12 from a browser's
// recording) is read as another one and two pictures fall on one time. The
// wanted rate is kept when it is one of them; else the nearest common rate
// (23.976, 24, 25, 29.97, 30, ...) within 1 %, else the nearest of them.
AVRational readableFrameRate(AVRational wanted);
int nearestSampleRate(const AVCodec *encoder, int wanted);

} // namespace ffmpeg
