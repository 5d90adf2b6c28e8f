/*
 * Reads effect scripts from disk and turns the clip tree they evaluate to into frames. The tree
 * comes from loadScriptText, and MediaSourceOpener probes each media file it names.
 * ScriptRender::build walks that tree twice, once for the picture and once for the sound, through
 * State::video and State::audio. Each Source leaf gets its own Feeder, a demuxer plus decoder
 * feeding a buffer source, and every other node chains libavfilter filters onto its input's pad.
 * Once build has succeeded, next pulls frames from whichever sink is behind in time. Whenever a
 * sink asks for more input, feedOne pushes one decoded frame into the source the graph has waited
 * on most.
 */
#include "engine/script/ScriptRender.h"

#include "base/TextFiles.h"

#include <fontconfig/fontconfig.h>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace ffmpeg;

namespace avs {

// The last four characters are lowercased by lowerName and compared with ".avs", so "clip.AVS"
// matches and any path shorter than four characters does not.
bool isScriptPath(const std::string &path)
{
    return path.size() >= 4 && lowerName(path.substr(path.size() - 4)) == ".avs";
}

// Existence and file type are checked before probing, so the reason can tell a missing path or a
// folder apart from a file that cannot be read. Fields whose probed values fail the checks below
// keep whatever facts held before the call.
bool MediaSourceOpener::open(const std::string &path, ClipFacts *facts, std::string *why) const
{
    const QFileInfo file(QString::fromStdString(path));
    if (!file.exists()) {
        *why = "no such file";
        return false;
    }
    if (!file.isFile()) {
        *why = "not a file";
        return false;
    }
    std::string reason;
    InputPtr input = openSource(path, nullptr, &reason);
    SourceInfo info;
    // Which message is used depends on openSource: if the file opened but describeSource failed,
    // the file is readable but carries no usable stream.
    if (!input || !describeSource(input.get(), &info)) {
        *why = input ? "it holds neither sound nor video" : "it is not a sound or video file this program reads";
        return false;
    }
    facts->hasVideo = info.hasVideo();
    facts->width = info.width;
    facts->height = info.height;
    // A frame rate is taken only when both of its parts are positive and it is at most 240 fps:
    // 30000/1001 (about 29.97) is kept, while 1000/1 is dropped.
    if (info.frameRate.num > 0 && info.frameRate.den > 0 && av_q2d(info.frameRate) <= 240) {
        facts->fpsNum = info.frameRate.num;
        facts->fpsDen = info.frameRate.den;
    }
    if (info.sampleAspect.num > 0 && info.sampleAspect.den > 0) {
        facts->sarNum = info.sampleAspect.num;
        facts->sarDen = info.sampleAspect.den;
    }
    // A negative probed duration becomes 0, and the channel count is raised to at least 1.
    facts->duration = std::max(0.0, info.durationSeconds);
    facts->hasAudio = info.hasAudio();
    facts->sampleRate = info.sampleRate;
    facts->channels = std::max(1, info.channels);
    return true;
}

bool decodeScriptBytes(const QByteArray &raw, std::string *text, std::string *error)
{
    // An FF FE start is the UTF-16 little-endian byte order mark; FE FF is big-endian.
    const bool little = raw.startsWith("\xFF\xFE");
    if (little || raw.startsWith("\xFE\xFF")) {
        auto utf16 = QStringDecoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                                    QStringDecoder::Flag::Stateless);
        // sliced(2) drops the two-byte mark before decoding.
        const QString decoded = utf16(QByteArrayView(raw).sliced(2));
        // An odd byte count leaves half of a code unit at the end. A lone surrogate is half of a
        // pair. Either one rejects the whole file.
        if (utf16.hasError() || raw.size() % 2 != 0 || TextFiles::hasLoneSurrogate(decoded)) {
            *error = "the script is not UTF-8 or ANSI text: it starts as UTF-16 but is not whole UTF-16 characters";
            return false;
        }
        *text = decoded.toStdString();
        return true;
    }
    // UTF-16 without its byte order mark: plain text never has a NUL beside
    // its first character, so say what the file is rather than report a
    // NUL character on line 1.
    if (raw.size() >= 2 && (raw[0] == '\0') != (raw[1] == '\0')) {
        *error = "the script is not UTF-8 or ANSI text: it looks like UTF-16 without a byte order mark";
        return false;
    }
    *text = TextFiles::decode(raw).text.toStdString();
    return true;
}

bool loadScriptFile(const std::string &path, ClipPtr *clip, std::string *error)
{
    const QString name = QString::fromStdString(path);
    const QFileInfo info(name);
    QFile file(name);
    // isFile refuses folders and other non-regular paths before opening. ": no such file" is added
    // only when the path does not exist at all.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = "cannot read the script " + path + (info.exists() ? "" : ": no such file");
        return false;
    }
    // The size is checked before any read. The message shows the limit in megabytes: (16 << 20) >>
    // 20 gives 16.
    if (file.size() > kMaxScriptBytes) {
        *error = "the script " + path + " is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MB";
        return false;
    }
    // The read is capped at one byte past the limit, so the bytes decoded stay bounded whatever
    // size() reported.
    const QByteArray raw = file.read(kMaxScriptBytes + 1);
    std::string text;
    if (!decodeScriptBytes(raw, &text, error)) {
        *error = "cannot read the script " + path + ": " + *error;
        return false;
    }
    EvalOptions options;
    // Evaluation is given the script's absolute folder.
    options.scriptFolder = info.absolutePath().toStdString();
    ScriptError failure;
    if (!loadScriptText(text, MediaSourceOpener(), options, clip, &failure)) {
        *error = failure.full();
        return false;
    }
    if (!*clip) { // the reader refuses this itself; its callers dereference the clip
        *error = "the script's result is not a clip";
        return false;
    }
    return true;
}

// The description is rebuilt from a default SourceInfo. A picture is always stream 0, and the
// sound is stream 1 after a picture or stream 0 on its own, as the rendered output numbers them.
void describeClip(const ClipNode &clip, SourceInfo *info)
{
    const ClipFacts &f = clip.facts;
    *info = SourceInfo{};
    info->durationSeconds = f.duration;
    // No announced duration is given; only durationSeconds, taken from the clip's facts, is set.
    info->announcedSeconds = 0;
    if (f.hasVideo) {
        info->videoIndex = 0;
        info->videoCodec = AV_CODEC_ID_NONE; // nothing to copy: always encoded
        info->videoCodecName = "script";
        info->width = f.width;
        info->height = f.height;
        info->frameRate = AVRational{f.fpsNum, f.fpsDen};
        info->sampleAspect = AVRational{f.sarNum, f.sarDen};
    }
    if (f.hasAudio) {
        info->audioIndex = f.hasVideo ? 1 : 0;
        info->audioCodec = AV_CODEC_ID_NONE;
        info->audioCodecName = "script";
        info->sampleRate = f.sampleRate;
        info->channels = f.channels;
    }
}

namespace {

// A single output pad of a filter. An empty ctx marks a failed step, and chain passes an empty pad
// straight through, so a whole chain of calls stops at its first failure.
struct Pad
{
    AVFilterContext *ctx = nullptr;
    unsigned index = 0;
    explicit operator bool() const { return ctx != nullptr; }
};

std::string num(int64_t v)
{
    return std::to_string(v);
}

// The font file a subtitle is drawn with. drawtext draws every character
// from one face, and a family without the text's glyphs draws empty boxes,
// so fontconfig is asked for the family together with the text's
// characters: a font missing fewer of them wins over the family's name, and
// among fonts that have them all the named family wins. Empty when no font
// file is found or the face sits inside a collection at an index drawtext
// cannot open; drawtext then matches the family by itself.
std::string subtitleFontFile(const std::string &family, const std::string &text)
{
    // FcInit runs once, the first time this is called. If it fails, every later call returns an
    // empty path.
    static const bool ready = FcInit();
    if (!ready)
        return {};
    FcCharSet *chars = FcCharSetCreate();
    // Space, the control characters below it, and DEL are left out of the character set, because
    // they draw no glyph.
    for (const char32_t c : QString::fromStdString(text).toUcs4())
        if (c > 0x20 && c != 0x7f)
            FcCharSetAddChar(chars, c);
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    FcCharSetDestroy(chars);
    // The configuration and default substitutions are applied to the pattern before matching,
    // which FcFontMatch expects.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string file;
    FcChar8 *path = nullptr;
    int index = 0;
    // A face is accepted only when it has no collection index or index 0.
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch
        && (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch || index == 0))
        file = reinterpret_cast<const char *>(path);
    if (match)
        FcPatternDestroy(match);
    return file;
}

// Six fixed decimals, so 2.5 becomes "2.500000".
std::string real(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}

std::string rate(int n, int d)
{
    return num(n) + "/" + num(d);
}

// Only the low 24 bits are kept, so 0x12FF8800 becomes "0xFF8800".
std::string rgb(int64_t color)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", unsigned(color & 0xFFFFFF));
    return text;
}

// One stream of one source, decoded on demand into its buffer source.
struct Feeder
{
    // The demuxer of this source is opened separately for each leaf, so a file used twice is read
    // twice.
    InputPtr input;
    CodecPtr decoder;
    AVStream *stream = nullptr;
    AVFilterContext *src = nullptr;
    PacketPtr packet{av_packet_alloc()};
    FramePtr frame{av_frame_alloc()};
    // This is the first decoded frame, kept from open. leaf reads the buffer source's format from
    // it, and feed hands it to the graph before decoding anything more.
    FramePtr first; // decoded while opening, handed out first
    // The stream's start time is subtracted from every timestamp, so the first frame lands near
    // pts 0.
    int64_t offset = 0;
    // One past the end of the latest frame, in stream time base. Frames without a timestamp get
    // this value, and it becomes the end pts when the source is closed.
    int64_t nextPts = 0;
    bool video = false;
    bool ended = false;
    bool draining = false;

    // Every stream but the chosen one is discarded, so the demuxer skips its packets. thread_count
    // 0 lets libavcodec choose the thread count itself.
    bool open(const std::string &path, bool wantVideo, const std::atomic<bool> *abort, std::string *why)
    {
        video = wantVideo;
        input = openSource(path, abort, why);
        if (!input)
            return false;
        const int index = video ? findVideoStream(input.get())
                                : av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (index < 0) {
            *why = std::string("it has no ") + (video ? "picture" : "sound");
            return false;
        }
        for (unsigned i = 0; i < input->nb_streams; ++i)
            input->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        stream = input->streams[index];
        const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
        decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
            *why = "its " + std::string(video ? "picture" : "sound") + " cannot be decoded";
            return false;
        }
        decoder->pkt_timebase = stream->time_base;
        decoder->thread_count = 0;
        if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
            *why = "its " + std::string(video ? "picture" : "sound") + " cannot be decoded";
            return false;
        }
        // The stream's own start time is used when set; otherwise the container's start time is
        // rescaled from microseconds. For example, a 1,000,000 container start with a stream time
        // base of 1/90000 gives 90000.
        const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time
                              : input->start_time != AV_NOPTS_VALUE
                                  ? av_rescale_q(input->start_time, AV_TIME_BASE_Q, stream->time_base)
                                  : 0;
        offset = start;
        // Open decodes one frame up front so that a source with no decodable frame fails here,
        // with a reason, instead of later inside the graph.
        if (decodeOne(abort) <= 0) {
            *why = std::string("no ") + (video ? "picture" : "sound") + " could be decoded from it";
            return false;
        }
        first.reset(av_frame_alloc());
        av_frame_move_ref(first.get(), frame.get());
        return true;
    }

    // Decodes the next frame into `frame`: 1 = a frame, 0 = the end.
    int decodeOne(const std::atomic<bool> *abort)
    {
        while (!(abort && abort->load())) {
            const int rc = avcodec_receive_frame(decoder.get(), frame.get());
            if (rc == 0) {
                int64_t pts = frame->best_effort_timestamp;
                pts = pts == AV_NOPTS_VALUE ? nextPts : pts - offset;
                frame->pts = pts;
                // A video frame lasts its packet duration, or 1 when that is unknown. Audio lasts
                // its sample count rescaled: 1024 samples at 48000 Hz in a 1/48000 time base lasts
                // 1024, so nextPts moves to at least pts + 1024.
                const int64_t length = video ? (frame->pkt_duration > 0 ? frame->pkt_duration : 1)
                                             : av_rescale_q(frame->nb_samples,
                                                            AVRational{1, std::max(1, frame->sample_rate)},
                                                            stream->time_base);
                nextPts = std::max(nextPts, pts + std::max<int64_t>(1, length));
                return 1;
            }
            // Once draining, any result other than a frame means the decoder is empty.
            if (draining || rc == AVERROR_EOF)
                return 0;
            // EAGAIN, or a damaged frame skipped: read on.
            const int read = av_read_frame(input.get(), packet.get());
            // On end of file or a read error, a null packet is sent to flush the decoder, and the
            // loop continues to collect the frames it still holds.
            if (read < 0) {
                draining = true;
                avcodec_send_packet(decoder.get(), nullptr);
                continue;
            }
            if (packet->stream_index == stream->index)
                avcodec_send_packet(decoder.get(), packet.get()); // damaged packets are skipped
            av_packet_unref(packet.get());
        }
        // An abort also returns 0, so callers treat it as the end.
        return 0;
    }

    // Hands the next frame to the graph, or closes the source at the end.
    bool feed(const std::atomic<bool> *abort)
    {
        // The frame decoded in open goes out before any new decoding.
        if (first) {
            const int rc = av_buffersrc_add_frame_flags(src, first.get(), 0);
            first.reset();
            return rc >= 0;
        }
        if (decodeOne(abort) > 0) {
            const int rc = av_buffersrc_add_frame_flags(src, frame.get(), 0);
            av_frame_unref(frame.get());
            return rc >= 0;
        }
        ended = true;
        // Closing the source at nextPts tells the graph where this stream ends.
        return av_buffersrc_close(src, nextPts, 0) >= 0;
    }
};

} // namespace

struct ScriptRender::State
{
    // The abort flag is shared with every Feeder through leaf and feedOne.
    const std::atomic<bool> *abort = nullptr;
    GraphPtr graph{avfilter_graph_alloc()};
    // One Feeder for each Source leaf built. They are kept here so the buffer sources they feed
    // stay valid.
    std::vector<std::unique_ptr<Feeder>> feeders;
    AVFilterContext *videoSink = nullptr, *audioSink = nullptr;
    // Both flags start as true, so a stream the clip lacks counts as already ended in next.
    bool videoEnded = true, audioEnded = true;
    // Time in seconds of the last frame taken from each sink; next compares them to choose which
    // sink to read.
    double videoAt = 0, audioAt = 0;
    std::string error;
    int line = 0; // the script line of the clip being built

    bool fail(const std::string &text)
    {
        if (error.empty())
            error = (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) + text;
        return false;
    }

    // Each option is set one by one before the filter is initialised. The first refusal is
    // reported with its key and value, and nullptr is returned.
    AVFilterContext *make(const char *name, std::initializer_list<std::pair<const char *, std::string>> options)
    {
        const AVFilter *filter = avfilter_get_by_name(name);
        if (!filter) {
            fail(std::string("the filter ") + name + " is missing from the FFmpeg libraries");
            return nullptr;
        }
        AVFilterContext *ctx = avfilter_graph_alloc_filter(graph.get(), filter, nullptr);
        if (!ctx) {
            fail("out of memory");
            return nullptr;
        }
        for (const auto &[key, value] : options) {
            if (av_opt_set(ctx, key, value.c_str(), AV_OPT_SEARCH_CHILDREN) < 0) {
                fail(std::string("the filter ") + name + " refused " + key + "=" + value);
                return nullptr;
            }
        }
        if (avfilter_init_str(ctx, nullptr) < 0) {
            fail(std::string("the filter ") + name + " could not be set up");
            return nullptr;
        }
        return ctx;
    }

    // The pad is linked to input 0 of the new filter. An empty pad in gives an empty pad out,
    // without creating a filter.
    Pad chain(Pad in, const char *name, std::initializer_list<std::pair<const char *, std::string>> options)
    {
        if (!in)
            return {};
        AVFilterContext *ctx = make(name, options);
        if (!ctx)
            return {};
        if (avfilter_link(in.ctx, in.index, ctx, 0) < 0) {
            fail(std::string("the filter ") + name + " could not be linked");
            return {};
        }
        return Pad{ctx, 0};
    }

    Pad leaf(const ClipNode &n, bool video);
    Pad video(const ClipNode &n);
    Pad audio(const ClipNode &n);
    Pad spliceVideo(const ClipNode &n);
    Pad spliceAudio(const ClipNode &n);
    Pad conformAudio(Pad in, const ClipFacts &target, double seconds);
    Pad silence(const ClipFacts &target, double seconds);
    bool feedOne();
};

ScriptRender::ScriptRender(const std::atomic<bool> *abort)
    : d(std::make_unique<State>())
{
    d->abort = abort;
}

ScriptRender::~ScriptRender() = default;

const std::string &ScriptRender::error() const
{
    return d->error;
}

Pad ScriptRender::State::leaf(const ClipNode &n, bool wantVideo)
{
    auto feeder = std::make_unique<Feeder>();
    std::string why;
    // The feeder is opened first, so the buffer source takes its format, size and layout from the
    // actually decoded first frame.
    if (!feeder->open(n.path, wantVideo, abort, &why)) {
        fail("cannot open source " + n.path + ": " + why);
        return {};
    }
    const AVFrame *f = feeder->first.get();
    AVFilterContext *src = avfilter_graph_alloc_filter(graph.get(),
                                                       avfilter_get_by_name(wantVideo ? "buffer" : "abuffer"), nullptr);
    AVBufferSrcParameters *par = av_buffersrc_parameters_alloc();
    if (!src || !par) {
        av_free(par);
        fail("out of memory");
        return {};
    }
    par->format = f->format;
    par->time_base = feeder->stream->time_base;
    if (wantVideo) {
        par->width = f->width;
        par->height = f->height;
        par->sample_aspect_ratio = f->sample_aspect_ratio;
    } else {
        par->sample_rate = f->sample_rate;
        // A frame whose channel layout has no order gets the default layout for its channel count.
        if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&par->ch_layout, f->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&par->ch_layout, &f->ch_layout);
    }
    const int rc = av_buffersrc_parameters_set(src, par);
    // The layout and the parameter block are released once they have been set on the source.
    av_channel_layout_uninit(&par->ch_layout);
    av_free(par);
    if (rc < 0 || avfilter_init_str(src, nullptr) < 0) {
        fail("cannot decode " + n.path);
        return {};
    }
    feeder->src = src;
    // From here on the Feeder belongs to feeders, with src pointing at its buffer source.
    feeders.push_back(std::move(feeder));
    Pad out{src, 0};
    if (!wantVideo)
        return chain(out, "aresample", {{"async", "1"}});
    // A rate the node asks for (wantFpsNum > 0) overrides the source's own. The fps and format
    // filters then make every leaf's picture constant-rate yuv420p.
    const int fpsNum = n.wantFpsNum > 0 ? n.wantFpsNum : n.facts.fpsNum;
    const int fpsDen = n.wantFpsNum > 0 ? n.wantFpsDen : n.facts.fpsDen;
    out = chain(out, "fps", {{"fps", rate(fpsNum, fpsDen)}});
    return chain(out, "format", {{"pix_fmts", "yuv420p"}});
}

Pad ScriptRender::State::video(const ClipNode &n)
{
    // line is set so that a failure reports this node's script line. It is set again after each
    // recursive call, because that call overwrites it.
    line = n.line;
    const ClipFacts &f = n.facts;
    switch (n.op) {
    case ClipNode::Source:
        return leaf(n, true);
    case ClipNode::Dub:
        // A Dub takes its picture from the input named by videoFrom.
        return video(*n.inputs[size_t(n.videoFrom)]);
    case ClipNode::Splice:
        return spliceVideo(n);
    default:
        break;
    }
    Pad in = video(*n.inputs[0]);
    line = n.line;
    const ClipFacts &src = n.inputs[0]->facts;
    switch (n.op) {
    case ClipNode::TurnLeft:
        return chain(in, "transpose", {{"dir", "cclock"}});
    case ClipNode::TurnRight:
        return chain(in, "transpose", {{"dir", "clock"}});
    case ClipNode::Turn180:
        return chain(chain(in, "hflip", {}), "vflip", {});
    case ClipNode::FlipHorizontal:
        return chain(in, "hflip", {});
    case ClipNode::FlipVertical:
        return chain(in, "vflip", {});
    case ClipNode::Reverse:
        return chain(in, "reverse", {});
    case ClipNode::AddBorders:
        // The padded size is this node's own size from facts, and n[0], n[1] place the input
        // inside it.
        return chain(in, "pad",
                     {{"width", num(f.width)},
                      {"height", num(f.height)},
                      {"x", num(n.n[0])},
                      {"y", num(n.n[1])},
                      {"color", rgb(n.color)}});
    case ClipNode::Crop:
        // The output is n[2] by n[3], starting at n[0], n[1]. Setting exact to 1 stops crop from
        // rounding the position to the chroma subsampling.
        return chain(in, "crop",
                     {{"out_w", num(n.n[2])}, {"out_h", num(n.n[3])}, {"x", num(n.n[0])}, {"y", num(n.n[1])}, {"exact", "1"}});
    case ClipNode::Letterbox: {
        // Top, bottom, left and right bands with thicknesses n[0] to n[3]. For 1920x1080 with
        // {140, 140, 0, 0}, the boxes are 0,0,1920,140 and 0,940,1920,140, and both side bands are
        // skipped for having zero width.
        const int64_t boxes[4][4] = {{0, 0, src.width, n.n[0]},
                                     {0, src.height - n.n[1], src.width, n.n[1]},
                                     {0, 0, n.n[2], src.height},
                                     {src.width - n.n[3], 0, n.n[3], src.height}};
        for (const auto &box : boxes)
            if (box[2] > 0 && box[3] > 0)
                in = chain(in, "drawbox",
                           {{"x", num(box[0])},
                            {"y", num(box[1])},
                            {"w", num(box[2])},
                            {"h", num(box[3])},
                            {"color", rgb(n.color)},
                            {"t", "fill"}});
        return in;
    }
    case ClipNode::Blur:
    case ClipNode::Sharpen: {
        // A 3x3 kernel, the outer product of [s, 1-2s, s]: s > 0 blurs,
        // s < 0 sharpens. The strongest blur (1.58) is the plain 3x3 mean.
        const double s = (n.op == ClipNode::Blur ? n.amount : -n.amount) / (1.58 * 3);
        const double k[3] = {s, 1 - 2 * s, s};
        std::string matrix;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                matrix += (matrix.empty() ? "" : " ") + num(std::lround(k[y] * k[x] * 4096));
        const std::string rdiv = real(1.0 / 4096);
        return chain(in, "convolution",
                     {{"0m", matrix}, {"1m", matrix}, {"2m", matrix}, {"0rdiv", rdiv}, {"1rdiv", rdiv}, {"2rdiv", rdiv}});
    }
    case ClipNode::FadeIn:
        if (n.n[0] <= 0)
            return in; // a fade over no frames changes nothing
        return chain(in, "fade",
                     {{"type", "in"}, {"start_frame", "0"}, {"nb_frames", num(n.n[0])}, {"color", rgb(n.color)}});
    case ClipNode::FadeOut:
        if (n.n[0] <= 0)
            return in;
        return chain(in, "fade",
                     {{"type", "out"},
                      {"start_frame", num(std::max<int64_t>(0, src.frames() - n.n[0]))},
                      {"nb_frames", num(n.n[0])},
                      {"color", rgb(n.color)}});
    case ClipNode::Subtitle: {
        // The text is an option value, never parsed: no expansion of %{...}.
        const std::string fontFile = subtitleFontFile(n.font, n.text);
        return chain(in, "drawtext",
                     {{"text", n.text},
                      {"expansion", "none"},
                      {fontFile.empty() ? "font" : "fontfile", fontFile.empty() ? n.font : fontFile},
                      {"fontsize", num(n.n[2])},
                      {"fontcolor", rgb(n.color)},
                      {"x", num(n.n[0])},
                      {"y", num(n.n[1]) + "-ascent"},
                      {"borderw", "1"},
                      {"bordercolor", "black"},
                      {"enable", n.n[4] < 0 ? "gte(n," + num(n.n[3]) + ")"
                                            : "between(n," + num(n.n[3]) + "," + num(n.n[4]) + ")"}});
    }
    default:
        fail("this clip cannot be drawn");
        return {};
    }
}

Pad ScriptRender::State::audio(const ClipNode &n)
{
    line = n.line;
    switch (n.op) {
    case ClipNode::Source:
        return leaf(n, false);
    case ClipNode::Dub: {
        Pad in = audio(*n.inputs[size_t(n.audioFrom)]);
        line = n.line;
        // The sound lasts as long as the picture it is dubbed onto.
        if (n.facts.duration > 0)
            in = chain(chain(in, "apad", {{"whole_dur", real(n.facts.duration)}}), "atrim",
                       {{"duration", real(n.facts.duration)}});
        return in;
    }
    case ClipNode::Splice:
        return spliceAudio(n);
    default:
        break;
    }
    Pad in = audio(*n.inputs[0]);
    line = n.line;
    // The input's duration is used to place the fade-out; amount holds the fade length in seconds.
    const double length = n.inputs[0]->facts.duration;
    switch (n.op) {
    case ClipNode::Reverse:
        return chain(in, "areverse", {});
    case ClipNode::FadeIn:
        if (n.amount <= 0)
            return in;
        return chain(in, "afade", {{"type", "in"}, {"start_time", "0"}, {"duration", real(n.amount)}});
    case ClipNode::FadeOut:
        if (n.amount <= 0)
            return in;
        return chain(in, "afade",
                     {{"type", "out"}, {"start_time", real(std::max(0.0, length - n.amount))}, {"duration", real(n.amount)}});
    default:
        return in; // picture effects leave the sound alone
    }
}

Pad ScriptRender::State::spliceVideo(const ClipNode &n)
{
    const ClipFacts &first = n.facts;
    // A single concat filter with one video input per part. Each part is normalised first, so that
    // concat receives identical sizes, rates, aspect ratios and formats.
    AVFilterContext *concat = make("concat", {{"n", num(int64_t(n.inputs.size()))}, {"v", "1"}, {"a", "0"}});
    if (!concat)
        return {};
    for (size_t i = 0; i < n.inputs.size(); ++i) {
        const ClipNode &part = *n.inputs[i];
        Pad in = video(part);
        line = n.line;
        // A 1280x720 part in a 640x480 splice is scaled to 640x360 and padded with black, 60 rows
        // above and 60 below.
        if (part.facts.width != first.width || part.facts.height != first.height) {
            in = chain(in, "scale",
                       {{"w", num(first.width)}, {"h", num(first.height)}, {"force_original_aspect_ratio", "decrease"}});
            in = chain(in, "pad",
                       {{"width", num(first.width)},
                        {"height", num(first.height)},
                        {"x", "(ow-iw)/2"},
                        {"y", "(oh-ih)/2"},
                        {"color", "black"}});
        }
        in = chain(in, "fps", {{"fps", rate(first.fpsNum, first.fpsDen)}});
        in = chain(in, "setsar", {{"sar", rate(first.sarNum, first.sarDen)}});
        in = chain(in, "format", {{"pix_fmts", "yuv420p"}});
        // Part i is linked to concat input i, which keeps the parts in script order.
        if (!in || avfilter_link(in.ctx, in.index, concat, unsigned(i)) < 0) {
            fail("the splice could not be built");
            return {};
        }
    }
    return Pad{concat, 0};
}

Pad ScriptRender::State::silence(const ClipFacts &target, double seconds)
{
    // The default layout for the target's channel count (at least 1) is turned into the name that
    // anullsrc takes.
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, std::max(1, target.channels));
    char name[128] = {};
    av_channel_layout_describe(&layout, name, sizeof name);
    av_channel_layout_uninit(&layout);
    AVFilterContext *src = make("anullsrc", {{"sample_rate", num(target.sampleRate)}, {"channel_layout", name}});
    if (!src)
        return {};
    return chain(Pad{src, 0}, "atrim", {{"duration", real(seconds)}});
}

// The sound is resampled to the target rate and turned into planar float with the target's default
// layout. A positive seconds value then pads or trims it to exactly that length; 0 leaves the
// length as it is.
Pad ScriptRender::State::conformAudio(Pad in, const ClipFacts &target, double seconds)
{
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, std::max(1, target.channels));
    char name[128] = {};
    av_channel_layout_describe(&layout, name, sizeof name);
    av_channel_layout_uninit(&layout);
    in = chain(in, "aresample", {{"osr", num(target.sampleRate)}});
    in = chain(in, "aformat",
               {{"sample_fmts", "fltp"}, {"sample_rates", num(target.sampleRate)}, {"channel_layouts", name}});
    if (seconds > 0)
        in = chain(chain(in, "apad", {{"whole_dur", real(seconds)}}), "atrim", {{"duration", real(seconds)}});
    return in;
}

Pad ScriptRender::State::spliceAudio(const ClipNode &n)
{
    // The target for every part is the splice's own facts, n.facts.
    AVFilterContext *concat = make("concat", {{"n", num(int64_t(n.inputs.size()))}, {"v", "0"}, {"a", "1"}});
    if (!concat)
        return {};
    for (size_t i = 0; i < n.inputs.size(); ++i) {
        const ClipNode &part = *n.inputs[i];
        const double seconds = part.facts.duration;
        Pad in;
        if (part.facts.hasAudio) {
            in = audio(part);
            line = n.line;
            in = conformAudio(in, n.facts, seconds);
        } else {
            line = n.line;
            in = conformAudio(silence(n.facts, std::max(seconds, 0.001)), n.facts, 0);
        }
        if (!in || avfilter_link(in.ctx, in.index, concat, unsigned(i)) < 0) {
            fail("the splice could not be built");
            return {};
        }
    }
    return Pad{concat, 0};
}

bool ScriptRender::build(const ClipPtr &clip, std::string *error)
{
    State &s = *d;
    if (!clip) {
        *error = "the script's result is not a clip";
        return false;
    }
    if (!s.graph) {
        *error = "out of memory";
        return false;
    }
    // The graph's filters run on one thread.
    s.graph->nb_threads = 1;
    if (clip->facts.hasVideo) {
        Pad v = s.video(*clip);
        // line is cleared before the sink is made, so a sink failure is not blamed on a script
        // line.
        s.line = 0;
        AVFilterContext *sink = v ? s.make("buffersink", {}) : nullptr;
        if (!sink || avfilter_link(v.ctx, v.index, sink, 0) < 0) {
            *error = s.error.empty() ? "the picture could not be built" : s.error;
            return false;
        }
        s.videoSink = sink;
        s.videoEnded = false;
    }
    if (clip->facts.hasAudio) {
        Pad a = s.audio(*clip);
        s.line = 0;
        AVFilterContext *sink = a ? s.make("abuffersink", {}) : nullptr;
        if (!sink || avfilter_link(a.ctx, a.index, sink, 0) < 0) {
            *error = s.error.empty() ? "the sound could not be built" : s.error;
            return false;
        }
        s.audioSink = sink;
        s.audioEnded = false;
    }
    // Configuring comes only after both branches are linked, because libavfilter negotiates
    // formats across the whole graph at once.
    const int rc = avfilter_graph_config(s.graph.get(), nullptr);
    if (rc < 0) {
        *error = "the script's filters could not be joined: " + errorText(rc);
        return false;
    }
    return true;
}

// This is meaningful only after build has succeeded; without a sink it returns 1/1.
AVRational ScriptRender::timeBase(bool video) const
{
    AVFilterContext *sink = video ? d->videoSink : d->audioSink;
    return sink ? av_buffersink_get_time_base(sink) : AVRational{1, 1};
}

// Feeds the source the graph waits for most.
bool ScriptRender::State::feedOne()
{
    // The feeder with the most failed requests wins, and ties go to the earliest one. If every
    // count is zero, the first feeder that has not ended is fed.
    Feeder *best = nullptr;
    unsigned most = 0;
    for (auto &f : feeders) {
        if (f->ended)
            continue;
        const unsigned failed = av_buffersrc_get_nb_failed_requests(f->src);
        if (!best || failed > most) {
            best = f.get();
            most = failed;
        }
    }
    // No live feeder is left: false with no error recorded.
    if (!best)
        return false;
    if (!best->feed(abort))
        return fail("a frame of " + std::string(best->input->url ? best->input->url : "a source")
                    + " could not be rendered");
    return true;
}

int ScriptRender::next(AVFrame *frame, bool *video)
{
    State &s = *d;
    while (!(s.abort && s.abort->load())) {
        // Video is read unless it has ended, or sound is still running and video is ahead. With
        // videoAt 2.0 and audioAt 1.98, the sound is read.
        const bool pickVideo = !s.videoEnded && (s.audioEnded || s.videoAt <= s.audioAt);
        // Returning here requires both sinks to have ended.
        if (!pickVideo && s.audioEnded)
            return 0;
        AVFilterContext *sink = pickVideo ? s.videoSink : s.audioSink;
        const int rc = av_buffersink_get_frame(sink, frame);
        if (rc >= 0) {
            const double at = frame->pts == AV_NOPTS_VALUE
                                  ? 0
                                  : double(frame->pts) * av_q2d(av_buffersink_get_time_base(sink));
            (pickVideo ? s.videoAt : s.audioAt) = at;
            *video = pickVideo;
            return 1;
        }
        if (rc == AVERROR_EOF) {
            (pickVideo ? s.videoEnded : s.audioEnded) = true;
            continue;
        }
        if (rc != AVERROR(EAGAIN)) {
            s.fail("the script could not be rendered: " + errorText(rc));
            return -1;
        }
        // If there was nothing to feed and no error, the chosen sink can get no more input, so it
        // is marked as ended to stop the loop from asking again.
        if (!s.feedOne()) {
            if (!s.error.empty())
                return -1;
            (pickVideo ? s.videoEnded : s.audioEnded) = true; // nothing left to feed it
        }
    }
    // An abort returns -1, possibly with no error text.
    return -1;
}

} // namespace avs
