/*
 * Opens local media files with libavformat and turns them into SourceInfo descriptions, reading
 * through the file protocol alone. openSource first probes the content through a bare file AVIO
 * context. It refuses playlist-type demuxers unless the path carries their own extension, then
 * opens the file with a format whitelist that leaves out every other playlist demuxer, and reads
 * the stream information. describeSource takes the largest real video stream and the best audio
 * stream, then derives the duration, the announced length, the start and the bit rate.
 * describeFile puts a process-wide memo in front of both, keyed by the path and the file's stat
 * identity.
 */
#include "engine/ffmpeg/MediaProbe.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace ffmpeg {

namespace {

// Demuxers that read other files or network addresses named inside the
// source, with the extensions a file of that kind is named with.
struct PlaylistKind
{
    const char *demuxer;
    const char *label;
    // Lowercase extensions without the dot, compared with extensionOf's result; an empty list
    // means no file name lets that demuxer through, so RTSP and IMF content is always refused.
    std::vector<std::string> extensions;
};

// A function-local static built once on first use, so the pointers playlistKind hands out stay
// valid for the rest of the program.
const std::vector<PlaylistKind> &playlistKinds()
{
    static const std::vector<PlaylistKind> kinds = {
        {"hls", "an HLS playlist", {"m3u8", "m3u"}},
        {"concat", "a concat list", {"ffconcat", "concat"}},
        {"sdp", "an SDP session description", {"sdp"}},
        {"dash", "a DASH manifest", {"mpd"}},
        {"rtsp", "an RTSP session", {}},
        {"imf", "an IMF composition", {}},
    };
    return kinds;
}

// Matches the exact demuxer name; a null format gives null, so a failed probe result can be passed
// straight in.
const PlaylistKind *playlistKind(const AVInputFormat *format)
{
    if (!format)
        return nullptr;
    for (const PlaylistKind &kind : playlistKinds())
        if (std::strcmp(format->name, kind.demuxer) == 0)
            return &kind;
    return nullptr;
}

// Examples: "/a/Clip.MP4" gives "mp4"; "/a.dir/clip" gives "" because the last dot lies before the
// last slash; "clip." gives "".
std::string extensionOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// Every demuxer but the playlist ones, plus the one allowed by name.
std::string formatWhitelist(const AVInputFormat *allowed)
{
    std::string list;
    void *opaque = nullptr;
    // av_demuxer_iterate walks every registered demuxer, with opaque as its position. With allowed
    // null, every playlist demuxer is left out of the comma-separated list.
    while (const AVInputFormat *format = av_demuxer_iterate(&opaque)) {
        if (playlistKind(format) && format != allowed)
            continue;
        if (!list.empty())
            list += ',';
        list += format->name;
    }
    return list;
}

// What the file's content says it is, read through the file protocol only.
const AVInputFormat *probeFormat(const std::string &path, AVIOInterruptCB *interrupt, int *error)
{
    AVDictionary *options = nullptr;
    // Only the file protocol is whitelisted, so even the probe cannot open another protocol; the
    // same whitelist is set again for the real open.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVIOContext *pb = nullptr;
    *error = avio_open2(&pb, path.c_str(), AVIO_FLAG_READ, interrupt, &options);
    av_dict_free(&options);
    if (*error < 0)
        return nullptr;
    const AVInputFormat *format = nullptr;
    *error = av_probe_input_buffer2(pb, &format, path.c_str(), nullptr, 0, 0);
    avio_closep(&pb);
    return *error < 0 ? nullptr : format;
}

double streamSeconds(const AVStream *stream)
{
    // Gives 0 for unknown or non-positive durations, so describeSource's loop moves on to the next
    // stream.
    if (stream->duration <= 0 || stream->duration == AV_NOPTS_VALUE)
        return 0;
    return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
}

void describeVideo(AVFormatContext *input, SourceInfo *info)
{
    info->videoIndex = findVideoStream(input);
    if (info->videoIndex < 0)
        return;
    const AVStream *stream = input->streams[info->videoIndex];
    const AVCodecParameters *par = stream->codecpar;
    info->videoCodec = par->codec_id;
    info->videoCodecName = avcodec_get_name(par->codec_id);
    info->width = par->width;
    info->height = par->height;
    info->sampleAspect = par->sample_aspect_ratio;
    info->frameRate = stream->avg_frame_rate;
    // Falls back from avg_frame_rate to r_frame_rate, then to 25/1, rejecting zero or negative
    // terms and rates above 1000. Example: avg 0/0 and r 90000/1 end as 25/1.
    if (info->frameRate.num <= 0 || info->frameRate.den <= 0 || av_q2d(info->frameRate) > 1000)
        info->frameRate = stream->r_frame_rate;
    if (info->frameRate.num <= 0 || info->frameRate.den <= 0 || av_q2d(info->frameRate) > 1000)
        info->frameRate = AVRational{25, 1};
    info->videoBitRate = par->bit_rate;
}

void describeAudio(AVFormatContext *input, SourceInfo *info)
{
    info->audioIndex = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // av_find_best_stream returns a negative AVERROR when nothing fits; it is turned into -1 so
    // that hasAudio and the other callers see one value.
    if (info->audioIndex < 0) {
        info->audioIndex = -1;
        return;
    }
    const AVCodecParameters *par = input->streams[info->audioIndex]->codecpar;
    // A stream with no sample rate or channel count is treated as having no audio at all.
    if (par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0) {
        info->audioIndex = -1;
        return;
    }
    info->audioCodec = par->codec_id;
    info->audioCodecName = avcodec_get_name(par->codec_id);
    info->sampleRate = par->sample_rate;
    info->sampleFormat = AVSampleFormat(par->format);
    info->channels = par->ch_layout.nb_channels;
    info->audioBitRate = par->bit_rate;
}

} // namespace

int interruptCallback(void *opaque)
{
    const auto *abort = static_cast<const std::atomic<bool> *>(opaque);
    return abort && abort->load() ? 1 : 0;
}

InputPtr openSource(const std::string &path, const std::atomic<bool> *abort, std::string *why)
{
    std::string ignored;
    if (!why)
        why = &ignored;
    // The const_cast only fits the void * of AVIOInterruptCB; interruptCallback only loads the
    // flag. A null abort gives a callback that never interrupts.
    AVIOInterruptCB interrupt{interruptCallback, const_cast<std::atomic<bool> *>(abort)};
    int rc = 0;
    const AVInputFormat *format = probeFormat(path, &interrupt, &rc);
    if (!format) {
        *why = rc == AVERROR_INVALIDDATA ? "The source " + path + " is not a sound or video file."
                                         : "Cannot read the source " + path + ": " + errorText(rc) + ".";
        return nullptr;
    }
    const PlaylistKind *kind = playlistKind(format);
    // Example: HLS content named "clip.mp4" is refused here, while "list.m3u8" goes on and is
    // opened with the HLS demuxer allowed by name.
    if (kind && std::find(kind->extensions.begin(), kind->extensions.end(), extensionOf(path)) == kind->extensions.end()) {
        *why = "The source " + path + " is " + kind->label + " naming other files or addresses, not a media file.";
        return nullptr;
    }
    AVFormatContext *raw = avformat_alloc_context();
    // An allocation failure returns without setting why.
    if (!raw)
        return nullptr;
    raw->interrupt_callback = interrupt;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // Passing the probed format skips a second probe. The format whitelist keeps files named
    // inside the source from opening any other playlist demuxer.
    av_dict_set(&options, "format_whitelist", formatWhitelist(kind ? format : nullptr).c_str(), 0);
    rc = avformat_open_input(&raw, path.c_str(), format, &options);
    av_dict_free(&options);
    if (rc < 0) { // avformat_open_input frees the context on failure
        *why = rc == AVERROR_INVALIDDATA ? "The source " + path + " is not a sound or video file."
                                         : "Cannot open the source " + path + ": " + errorText(rc) + ".";
        return nullptr;
    }
    InputPtr input(raw);
    rc = avformat_find_stream_info(input.get(), nullptr);
    if (rc < 0) {
        *why = "Cannot read the streams of the source " + path + ": " + errorText(rc) + ".";
        return nullptr;
    }
    return input;
}

// Skips streams with no codec or no frame size, and cover or thumbnail pictures. The largest area
// wins, and a tie keeps the earlier stream because the comparison is strict: 1280x720 and a later
// 1280x720 give the first.
int findVideoStream(AVFormatContext *input)
{
    int best = -1;
    int64_t bestArea = -1;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream *stream = input->streams[i];
        const AVCodecParameters *par = stream->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_VIDEO || par->codec_id == AV_CODEC_ID_NONE)
            continue;
        if (stream->disposition & (AV_DISPOSITION_ATTACHED_PIC | AV_DISPOSITION_TIMED_THUMBNAILS))
            continue;
        if (par->width <= 0 || par->height <= 0)
            continue;
        const int64_t area = int64_t(par->width) * par->height;
        if (area > bestArea) {
            best = static_cast<int>(i);
            bestArea = area;
        }
    }
    return best;
}

bool describeSource(AVFormatContext *input, SourceInfo *info)
{
    *info = SourceInfo{};
    describeVideo(input, info);
    describeAudio(input, info);
    if (!info->hasVideo() && !info->hasAudio())
        return false;
    // Container duration in AV_TIME_BASE units first; else the first stream with a positive
    // duration.
    if (input->duration > 0)
        info->durationSeconds = static_cast<double>(input->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < input->nb_streams && info->durationSeconds <= 0; ++i)
        info->durationSeconds = streamSeconds(input->streams[i]);
    info->announcedSeconds = info->durationSeconds;
    if (info->hasVideo()) {
        const AVStream *video = input->streams[info->videoIndex];
        // Example: 3000 frames at 25/1 announce 120 s even when the container reports 90 s for a
        // cut-off file.
        if (video->nb_frames > 0 && av_q2d(info->frameRate) > 0)
            info->announcedSeconds = std::max(info->announcedSeconds, double(video->nb_frames) / av_q2d(info->frameRate));
    }
    if (input->start_time != AV_NOPTS_VALUE)
        info->startSeconds = static_cast<double>(input->start_time) / AV_TIME_BASE;
    info->bitRate = input->bit_rate;
    // Estimates from the file size when the container gives no rate: 15,000,000 bytes over 60 s
    // gives 2,000,000 bit/s.
    if (info->bitRate <= 0 && info->durationSeconds > 0 && input->pb) {
        const int64_t size = avio_size(input->pb);
        if (size > 0)
            info->bitRate = static_cast<int64_t>(size * 8 / info->durationSeconds);
    }
    return true;
}

namespace {

// What identifies one content of a file: a rewrite, a replacement, a
// change of its permissions changes the change time at least.
struct FileIdentity
{
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};

    // All fields, down to the nanoseconds of both times, must match; any rewrite or replacement
    // that changes one of them counts as a different content.
    bool operator==(const FileIdentity &o) const
    {
        return path == o.path && device == o.device && inode == o.inode && size == o.size
               && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
               && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

bool identify(const std::string &path, FileIdentity *id)
{
    struct stat st{};
    // Fails for missing files and for anything but a regular file (folders, pipes, devices), so
    // those are never remembered.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *id = {path, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    return true;
}

// The descriptions made so far, newest last; a few dozen are plenty for a
// run's look-ahead and small enough to search in order.
class DescriptionMemo
{
public:
    // A linear search of at most 64 entries under the lock; the description is copied out before
    // the lock is released.
    bool find(const FileIdentity &id, SourceInfo *info)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &[known, described] : m_entries)
            if (known == id) {
                *info = described;
                return true;
            }
        return false;
    }
    void keep(const FileIdentity &id, const SourceInfo &info)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Any older entry for the same path is dropped first, so each path has at most one entry;
        // past 64 entries the oldest goes.
        std::erase_if(m_entries, [&id](const auto &entry) { return entry.first.path == id.path; });
        m_entries.emplace_back(id, info);
        if (m_entries.size() > kSize)
            m_entries.pop_front();
    }

private:
    static constexpr size_t kSize = 64;
    std::mutex m_mutex;
    std::deque<std::pair<FileIdentity, SourceInfo>> m_entries;
};

DescriptionMemo &memo()
{
    // One instance shared by every thread of the process; its mutex guards every access.
    static DescriptionMemo instance;
    return instance;
}

} // namespace

DescribeResult describeFile(const std::string &path, SourceInfo *info, std::string *why)
{
    FileIdentity before;
    const bool identified = identify(path, &before);
    // When stat fails there is no lookup and no store, but the file is still opened normally. A
    // hit returns without touching why.
    if (identified && memo().find(before, info))
        return DescribeResult::Described;
    InputPtr input = openSource(path, nullptr, why);
    if (!input)
        return DescribeResult::NotOpened;
    if (!describeSource(input.get(), info))
        return DescribeResult::NoStreams;
    // Kept only when the file did not change while it was read.
    FileIdentity after;
    // Stored under the identity taken before reading, which a stat after reading has just
    // confirmed.
    if (identified && identify(path, &after) && after == before)
        memo().keep(before, *info);
    return DescribeResult::Described;
}

} // namespace ffmpeg
