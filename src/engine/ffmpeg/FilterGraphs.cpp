/*
 * Builds the libavfilter chains that carry decoded video or sound to the encoder. Each filter is
 * created by name, given its options one by one through av_opt_set, and initialised. The filters
 * are then linked in a straight line from a buffer source to a buffer sink, and the graph is
 * configured. When a filter fails, a null is left in the list and *error holds the message of the
 * last filter that failed; finish then refuses the chain. On success the FilterChain owns the
 * graph and points at its first and last filters, which the caller feeds and drains.
 */
#include "engine/ffmpeg/FilterGraphs.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <utility>
#include <vector>

namespace ffmpeg {

namespace {

using Options = std::vector<std::pair<const char *, std::string>>;

std::string number(long long value)
{
    return std::to_string(value);
}

// Writes the rational as "num/den" text, the form av_opt_set parses for rational options; for
// example {30000, 1001} becomes "30000/1001".
std::string ratio(AVRational q)
{
    return std::to_string(q.num) + "/" + std::to_string(q.den);
}

// Creates one filter, sets its options one by one and initialises it.
AVFilterContext *addFilter(AVFilterGraph *graph, const char *filterName, const Options &options, std::string *error)
{
    const AVFilter *filter = avfilter_get_by_name(filterName);
    // A filter allocated here belongs to the graph, so one left behind by a later failure is freed
    // together with the graph.
    AVFilterContext *ctx = filter ? avfilter_graph_alloc_filter(graph, filter, nullptr) : nullptr;
    if (!ctx) {
        *error = std::string("the filter ") + filterName + " is missing";
        return nullptr;
    }
    for (const auto &[name, value] : options) {
        // AV_OPT_SEARCH_CHILDREN lets a filter's own options, which live in its private class, be
        // found through the context.
        const int rc = av_opt_set(ctx, name, value.c_str(), AV_OPT_SEARCH_CHILDREN);
        if (rc < 0) {
            *error = std::string(filterName) + ": option " + name + ": " + errorText(rc);
            return nullptr;
        }
    }
    // Every option is already set, so initialisation is given no argument string.
    const int rc = avfilter_init_str(ctx, nullptr);
    if (rc < 0) {
        *error = std::string(filterName) + ": " + errorText(rc);
        return nullptr;
    }
    return ctx;
}

bool linkChain(const std::vector<AVFilterContext *> &filters, std::string *error)
{
    // Joins output pad 0 of each filter to input pad 0 of the next. Every filter built here has
    // one input and one output. The i + 1 test needs no special case for an empty list.
    for (size_t i = 0; i + 1 < filters.size(); ++i) {
        const int rc = avfilter_link(filters[i], 0, filters[i + 1], 0);
        if (rc < 0) {
            *error = "cannot link filters: " + errorText(rc);
            return false;
        }
    }
    return true;
}

bool finish(FilterChain *chain, std::vector<AVFilterContext *> filters, std::string *error)
{
    // A null entry means addFilter already wrote its message into *error.
    for (AVFilterContext *f : filters)
        if (!f)
            return false;
    if (!linkChain(filters, error))
        return false;
    // Configuration negotiates formats across the links, so it must come after all of them exist.
    const int rc = avfilter_graph_config(chain->graph.get(), nullptr);
    if (rc < 0) {
        *error = "cannot set up the filters: " + errorText(rc);
        return false;
    }
    // Both builders push the buffer source first and the sink last, so the ends of the list are
    // the chain's entry and exit.
    chain->source = filters.front();
    chain->sink = filters.back();
    return true;
}

// The trim filter and the timestamp reset after it, when a range is cut.
void addTrim(AVFilterGraph *graph, bool video, const RangeCut &cut, std::vector<AVFilterContext *> *filters,
             std::string *error)
{
    if (!cut.active())
        return;
    Options trim;
    if (cut.start > 0)
        trim.emplace_back("start", number(static_cast<long long>(cut.start * 1e6)) + "us");
    if (cut.duration > 0)
        trim.emplace_back("duration", number(static_cast<long long>(cut.duration * 1e6)) + "us");
    filters->push_back(addFilter(graph, video ? "trim" : "atrim", trim, error));
    // PTS-STARTPTS moves the first kept frame to time 0, so the cut output starts at zero rather
    // than at the range start.
    filters->push_back(addFilter(graph, video ? "setpts" : "asetpts", {{"expr", "PTS-STARTPTS"}}, error));
}

} // namespace

// Order of the chain: buffer, fps, then trim and setpts when a range is cut, scale, then pad only
// when the picture is smaller than the frame, format, buffersink. The buffer source takes its size
// and pixel format from the first decoded frame.
bool buildVideoChain(const AVFrame *first, AVRational timeBase, AVRational frameRate, const VideoPlan &plan,
                     const RangeCut &cut, int threads, FilterChain *chain, std::string *error)
{
    chain->graph.reset(avfilter_graph_alloc());
    AVFilterGraph *graph = chain->graph.get();
    if (!graph)
        return false;
    // None of these filters works in slices: the graph needs no threads of
    // its own. The scaler, the costly step when the size changes, cuts the
    // picture into bands on the job's threads.
    graph->nb_threads = 1;
    // A missing or zero sample aspect in the frame is sent to the buffer as 1:1.
    const AVRational sar = first->sample_aspect_ratio.num > 0 ? first->sample_aspect_ratio : AVRational{1, 1};
    std::vector<AVFilterContext *> filters;
    filters.push_back(addFilter(graph, "buffer",
                                {{"width", number(first->width)},
                                 {"height", number(first->height)},
                                 {"pix_fmt", av_get_pix_fmt_name(AVPixelFormat(first->format))},
                                 {"time_base", ratio(timeBase)},
                                 {"frame_rate", ratio(frameRate)},
                                 {"sar", ratio(sar)}},
                                error));
    // The rate conversion comes first, on the source's own times, so the
    // end of the last frame (given when the source closes) is kept and the
    // range is cut on the converted frames.
    filters.push_back(addFilter(graph, "fps", {{"fps", ratio(plan.frameRate)}}, error));
    addTrim(graph, true, cut, &filters, error);
    // Scales to the picture area, not the frame. Padding then adds the borders.
    filters.push_back(addFilter(graph, "scale",
                                {{"w", number(plan.pictureWidth)},
                                 {"h", number(plan.pictureHeight)},
                                 {"flags", "bicubic"},
                                 {"threads", number(threads)}},
                                error));
    // Centres the picture. For example, a 704-wide picture in a 720-wide frame gets x = (720 -
    // 704) / 2 = 8; an odd leftover puts the extra pixel on the right or bottom.
    if (plan.pictureWidth != plan.width || plan.pictureHeight != plan.height)
        filters.push_back(addFilter(graph, "pad",
                                    {{"width", number(plan.width)},
                                     {"height", number(plan.height)},
                                     {"x", number((plan.width - plan.pictureWidth) / 2)},
                                     {"y", number((plan.height - plan.pictureHeight) / 2)},
                                     {"color", "black"}},
                                    error));
    // Forces the encoder's pixel format as the last step before the sink.
    filters.push_back(addFilter(graph, "format", {{"pix_fmts", av_get_pix_fmt_name(plan.pixelFormat)}}, error));
    filters.push_back(addFilter(graph, "buffersink", {}, error));
    return finish(chain, filters, error);
}

// Order of the chain: abuffer, then atrim and asetpts when a range is cut, aresample, aformat,
// abuffersink.
bool buildAudioChain(const AVFrame *first, AVRational timeBase, const AudioPlan &plan, const RangeCut &cut,
                     int frameSize, FilterChain *chain, std::string *error)
{
    chain->graph.reset(avfilter_graph_alloc());
    AVFilterGraph *graph = chain->graph.get();
    if (!graph)
        return false;
    graph->nb_threads = 1; // sound filters work on one thread
    AVChannelLayout inLayout{};
    // A layout with an unspecified order, or with no channels, is replaced by the default layout
    // for its channel count, at least 1; for example, two unordered channels are described as
    // stereo.
    if (first->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || first->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&inLayout, std::max(1, first->ch_layout.nb_channels));
    else
        av_channel_layout_copy(&inLayout, &first->ch_layout);
    char inText[128] = {};
    // The layout is written as text for the channel_layout option. The copy is released right
    // after, since only the text is kept.
    av_channel_layout_describe(&inLayout, inText, sizeof inText);
    av_channel_layout_uninit(&inLayout);

    AVChannelLayout outLayout{};
    // The output always gets the default layout for the planned channel count.
    av_channel_layout_default(&outLayout, plan.channels);
    char outText[128] = {};
    av_channel_layout_describe(&outLayout, outText, sizeof outText);
    av_channel_layout_uninit(&outLayout);

    std::vector<AVFilterContext *> filters;
    filters.push_back(addFilter(graph, "abuffer",
                                {{"time_base", ratio(timeBase)},
                                 {"sample_rate", number(first->sample_rate)},
                                 {"sample_fmt", av_get_sample_fmt_name(AVSampleFormat(first->format))},
                                 {"channel_layout", inText}},
                                error));
    addTrim(graph, false, cut, &filters, error);
    // Sound times become continuous from 0: gaps longer than 0.1 s are filled
    // with silence, overlaps dropped, so encoders and muxers always get
    // increasing times whatever the source's rounding.
    filters.push_back(
        addFilter(graph, "aresample",
                  {{"osr", number(plan.sampleRate)}, {"async", "1"}, {"min_hard_comp", "0.1"}, {"first_pts", "0"}}, error));
    // aformat pins the sample format, rate and layout the sink must deliver.
    filters.push_back(addFilter(graph, "aformat",
                                {{"sample_fmts", av_get_sample_fmt_name(plan.sampleFormat)},
                                 {"sample_rates", number(plan.sampleRate)},
                                 {"channel_layouts", outText}},
                                error));
    filters.push_back(addFilter(graph, "abuffersink", {}, error));
    if (!finish(chain, filters, error))
        return false;
    // The frame size is set on the sink after configuration. The sink then hands out frames of
    // exactly that many samples, for encoders that take fixed-size frames.
    if (frameSize > 0)
        av_buffersink_set_frame_size(chain->sink, static_cast<unsigned>(frameSize));
    return true;
}

} // namespace ffmpeg
