#pragma once

// Filter graphs of a job, built filter by filter through the libavfilter API
// with every option set by av_opt_set: no text from a file name or a user
// ever reaches a graph description.

#include "engine/ffmpeg/AvPointers.h"
#include "engine/ffmpeg/JobPlan.h"

#include <string>

namespace ffmpeg {

struct FilterChain
{
    GraphPtr graph;
    AVFilterContext *source = nullptr;
    AVFilterContext *sink = nullptr;
};

struct RangeCut
{
    double start = 0;     // seconds; 0 = from the beginning
    double duration = -1; // seconds; -1 = to the end
    bool active() const { return start > 0 || duration > 0; }
};

// Video: trims the range, scales the picture, pads it into the frame,
// converts the frame rate and the pixel format. The first decoded frame
// gives the input's size and format. The scaler uses up to `threads`
// threads (0: every core).
bool buildVideoChain(const AVFrame *first, AVRational timeBase, AVRational frameRate, const VideoPlan &plan,
                     const RangeCut &cut, int threads, FilterChain *chain, std::string *error);

// Audio: trims the range sample-exactly and converts rate, sample format and
// channels. frameSize > 0 makes the sink hand out frames of that many samples.
bool buildAudioChain(const AVFrame *first, AVRational timeBase, const AudioPlan &plan, const RangeCut &cut,
                     int frameSize, FilterChain *chain, std::string *error);

} // namespace ffmpeg
