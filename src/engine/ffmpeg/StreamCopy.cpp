/*
 * Joins and cuts media files without re-encoding, copying packets from each piece's source into
 * one output container. Cuts fall on key frames of a cutting stream: the picture, else the sound,
 * or any sample for raw PCM sound. copyRefusal checks beforehand that the container takes the
 * codecs and that every source matches the first, and copyCutPoints reports where wanted cuts
 * would land. StreamCopyJob::run estimates the total length for progress, creates the output under
 * a StagedOutput, and copies the pieces in order through copyPiece, send and writePacket, which
 * shift time stamps onto one output timeline. It then commits the staged file, and any failure
 * removes it.
 */
#include "engine/ffmpeg/StreamCopy.h"

#include "engine/ffmpeg/EngineErrors.h"
#include "engine/ffmpeg/MediaProbe.h"
#include "engine/ffmpeg/OutputHelpers.h"
#include "engine/ffmpeg/StagedOutput.h"
#include "engine/script/ScriptRender.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <thread>

namespace ffmpeg {

namespace {

using Clock = std::chrono::steady_clock;

// Two times closer than this are one: cut times come back as seconds, and a
// time stamp in microseconds is rounded.
constexpr int64_t kToleranceUs = 100;
// After the cutting stream has reached the piece's end, the other streams
// are read for at most this much longer for packets still before the end.
constexpr int64_t kInterleaveUs = 10 * int64_t(AV_TIME_BASE);
// Seconds between two progress reports unless one is forced.
constexpr double kProgressInterval = 0.25;

int64_t packetTs(const AVPacket *packet)
{
    // The presentation time when known, else the decoding time.
    return packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
}

int64_t toUs(int64_t ts, AVRational timeBase)
{
    return av_rescale_q(ts, timeBase, AV_TIME_BASE_Q);
}

std::string secondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

// Raw PCM sound: every sample stands alone, so a packet can be cut between
// any two of them.
bool isRawSamples(const AVCodecParameters *par)
{
    // Relies on libavcodec listing the PCM codec ids first among audio codecs, before the first
    // ADPCM one. block_align is the byte size of one sample frame; trimSamples needs it to cut
    // packets.
    return par->codec_type == AVMEDIA_TYPE_AUDIO && par->codec_id >= AV_CODEC_ID_FIRST_AUDIO
           && par->codec_id < AV_CODEC_ID_ADPCM_IMA_QT && par->block_align > 0 && par->sample_rate > 0;
}

// A source opened for copying.
struct CopySource
{
    std::string path;
    InputPtr input;
    SourceInfo info;
    int ref = -1;          // the stream whose key frames cut: the picture, else the sound
    // Input start_time, already in AV_TIME_BASE microseconds; cut times given in seconds are
    // measured from here.
    int64_t originUs = 0;  // the source's start (its first time stamp)
    int64_t firstKeyUs = AV_NOPTS_VALUE;
    // Set once readFirstKey has searched, found or not, so the search runs only once per source.
    bool firstKeyRead = false;
    bool cutsAnywhere = false; // the cutting stream is raw samples: any time is a cut

    AVStream *stream(int index) const { return index >= 0 ? input->streams[index] : nullptr; }
    // Valid only after openCopySource has set ref.
    AVStream *cutting() const { return input->streams[ref]; }
    // With originUs 1,400,000 and us 3,400,000, the result is 2.0 seconds.
    double seconds(int64_t us) const { return double(us - originUs) / AV_TIME_BASE; }
};

bool openCopySource(const std::string &path, const std::atomic<bool> *abort, CopySource *source, std::string *why)
{
    source->path = path;
    // Cleared first, so a failed open leaves no context from a previous open behind.
    source->input.reset();
    if (avs::isScriptPath(path)) {
        *why = path + " is an effect script: its pictures are made as it is read, none are stored to copy.";
        return false;
    }
    source->input = openSource(path, abort, why);
    if (!source->input)
        return false;
    if (!describeSource(source->input.get(), &source->info)) {
        *why = "The source " + path + " holds neither sound nor video.";
        return false;
    }
    // The picture is preferred for cutting whenever there is one.
    source->ref = source->info.hasVideo() ? source->info.videoIndex : source->info.audioIndex;
    source->cutsAnywhere = isRawSamples(source->cutting()->codecpar);
    const int64_t start = source->input->start_time;
    // Sources without a start time count from zero.
    source->originUs = start == AV_NOPTS_VALUE ? 0 : start;
    return true;
}

// Opens the source again, so reading starts at its very beginning.
bool reopen(CopySource &source, const std::atomic<bool> *abort, std::string *why)
{
    // Keeps the cached first key frame across the new open, so readFirstKey does not search again.
    const int64_t firstKey = source.firstKeyUs;
    const bool firstKeyRead = source.firstKeyRead;
    if (!openCopySource(source.path, abort, &source, why))
        return false;
    source.firstKeyUs = firstKey;
    source.firstKeyRead = firstKeyRead;
    return true;
}

// Reads the next packet; false at the end, after a read error (damaged
// set) or when aborted.
bool readPacket(CopySource &source, AVPacket *packet, const std::atomic<bool> *abort, bool *damaged = nullptr)
{
    while (!(abort && abort->load())) {
        const int rc = av_read_frame(source.input.get(), packet);
        // EAGAIN means no data yet rather than an end: the read is retried every 2 ms until data
        // comes or the job is aborted.
        if (rc == AVERROR(EAGAIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        // Only errors other than the normal end mark the source as damaged.
        if (rc < 0 && rc != AVERROR_EOF && damaged)
            *damaged = true;
        return rc >= 0;
    }
    return false;
}

// The time of the cutting stream's first key frame (microseconds), read
// from the beginning; stays unset for a stream without key frames.
bool readFirstKey(CopySource &source, const std::atomic<bool> *abort, std::string *why)
{
    if (source.firstKeyRead)
        return true;
    // Reopened so the search starts at the very first packet and not wherever earlier reads left
    // the position.
    if (!reopen(source, abort, why))
        return false;
    PacketPtr packet(av_packet_alloc());
    while (readPacket(source, packet.get(), abort)) {
        const bool found = packet->stream_index == source.ref && (packet->flags & AV_PKT_FLAG_KEY)
                           && packetTs(packet.get()) != AV_NOPTS_VALUE;
        if (found)
            source.firstKeyUs = toUs(packetTs(packet.get()), source.cutting()->time_base);
        av_packet_unref(packet.get());
        if (found)
            break;
    }
    source.firstKeyRead = true;
    // Reports failure on abort even when a key frame was found, since the search may have been cut
    // short.
    return !(abort && abort->load());
}

// The last key frame of the cutting stream at or before `atUs` (the
// source's own microseconds): its time stamp in *key, unset when none is.
// *pastEnd: the stream holds nothing after atUs. Reads from a seek to
// atUs; when that finds no key frame at or before it (a seek that landed
// after it, or one the file does not allow), from the beginning.
bool findKeyFrame(CopySource &source, int64_t atUs, const std::atomic<bool> *abort, int64_t *key, bool *pastEnd,
                  std::string *why)
{
    PacketPtr packet(av_packet_alloc());
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 0) {
            // Attempt 0 seeks to atUs; a failed seek goes straight to attempt 1, which reads from
            // a fresh open.
            const int64_t target = av_rescale_q(atUs, AV_TIME_BASE_Q, source.cutting()->time_base);
            // The largest allowed time is the target itself, so the seek lands at or before it.
            if (avformat_seek_file(source.input.get(), source.ref, std::numeric_limits<int64_t>::min(), target, target, 0)
                < 0)
                continue;
        } else if (!reopen(source, abort, why)) {
            return false;
        }
        const AVRational timeBase = source.cutting()->time_base;
        // The latest key frame of the cutting stream not after atUs plus the tolerance.
        int64_t best = AV_NOPTS_VALUE;
        bool beyond = false;
        while (readPacket(source, packet.get(), abort)) {
            const bool mine = packet->stream_index == source.ref;
            const int64_t ts = packetTs(packet.get());
            const bool isKey = packet->flags & AV_PKT_FLAG_KEY;
            av_packet_unref(packet.get());
            if (!mine || ts == AV_NOPTS_VALUE)
                continue;
            // Key frames come in the order they are shown, and every picture
            // between two of them in the file is shown before the second:
            // the first packet after atUs ends the search.
            if (toUs(ts, timeBase) > atUs + kToleranceUs) {
                beyond = true;
                break;
            }
            if (isKey)
                best = best == AV_NOPTS_VALUE ? ts : std::max(best, ts);
        }
        // An abort also ends the read loop, so the result found so far cannot be trusted.
        if (abort && abort->load()) {
            *why = "aborted";
            return false;
        }
        // Attempt 0 without a key frame falls through to a read from the beginning. After that, no
        // key frame at all is reported as unset.
        if (best != AV_NOPTS_VALUE || attempt == 1) {
            *key = best == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : toUs(best, timeBase);
            *pastEnd = !beyond;
            return true;
        }
    }
    return false;
}

// Where a piece of a source starts and ends, as the cuts rule it.
struct PieceCut
{
    // A piece that starts at the source's beginning: nothing before it is dropped.
    bool fromBeginning = true;
    int64_t startUs = 0;                 // the source's own microseconds
    int64_t endUs = AV_NOPTS_VALUE;      // unset: to the end
};

// The cut of a wanted start or end: the key frame at or before it, unset
// for the source's beginning. *pastEnd for a time past the last picture.
bool cutAt(CopySource &source, double seconds, const std::atomic<bool> *abort, int64_t *keyUs, bool *pastEnd,
           std::string *why)
{
    *keyUs = AV_NOPTS_VALUE;
    *pastEnd = false;
    // A start at zero or before is the beginning itself.
    if (seconds <= 0)
        return true;
    // Raw samples need no key frame: the cut is the exact time. For 2.5 seconds and originUs 0,
    // keyUs is 2,500,000.
    if (source.cutsAnywhere) {
        *pastEnd = seconds >= source.info.durationSeconds;
        *keyUs = source.originUs + std::llround(seconds * AV_TIME_BASE);
        return true;
    }
    // The first key frame is needed below to tell a cut at the source's opening from a real one.
    if (!readFirstKey(source, abort, why))
        return false;
    int64_t key = AV_NOPTS_VALUE;
    const int64_t at = source.originUs + std::llround(seconds * AV_TIME_BASE);
    if (!findKeyFrame(source, at, abort, &key, pastEnd, why))
        return false;
    // The first key frame opens the source: a cut there is its beginning.
    if (key != AV_NOPTS_VALUE && source.firstKeyUs != AV_NOPTS_VALUE && key > source.firstKeyUs + kToleranceUs)
        *keyUs = key;
    return true;
}

std::string rateText(AVRational rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g fps", av_q2d(rate));
    return text;
}

AVRational frameRateOf(const AVStream *stream)
{
    // The average rate when it is known, else the rate libavformat guessed.
    return stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
}

bool sameExtradata(const AVCodecParameters *a, const AVCodecParameters *b)
{
    // Two empty codec headers count as the same.
    return a->extradata_size == b->extradata_size
           && (a->extradata_size == 0 || std::memcmp(a->extradata, b->extradata, size_t(a->extradata_size)) == 0);
}

AVRational squareWhenUnknown(AVRational aspect)
{
    // An unknown ratio counts as 1:1, so unknown against 1:1 is not reported as a difference.
    return aspect.num > 0 && aspect.den > 0 ? aspect : AVRational{1, 1};
}

std::string sizeText(const AVCodecParameters *p)
{
    return std::to_string(p->width) + "x" + std::to_string(p->height);
}

std::string layoutText(const AVChannelLayout *layout)
{
    char text[128] = {};
    if (av_channel_layout_describe(layout, text, sizeof text) < 0)
        return std::to_string(layout->nb_channels) + " channels";
    return text;
}

// How `other`'s picture differs from `first`'s.
void videoDifferences(const AVStream *first, const AVStream *other, bool framesCounted, std::vector<std::string> *out)
{
    const AVCodecParameters *a = first->codecpar, *b = other->codecpar;
    // Different codecs make the other settings meaningless to compare, so this is the only
    // difference reported.
    if (a->codec_id != b->codec_id) {
        out->push_back(std::string("video codec ") + avcodec_get_name(b->codec_id) + ", not "
                       + avcodec_get_name(a->codec_id));
        return;
    }
    if (a->width != b->width || a->height != b->height)
        out->push_back("picture size " + sizeText(b) + ", not " + sizeText(a));
    // A negative format is unknown and is not compared.
    if (a->format >= 0 && b->format >= 0 && a->format != b->format) {
        const char *na = av_get_pix_fmt_name(AVPixelFormat(a->format));
        const char *nb = av_get_pix_fmt_name(AVPixelFormat(b->format));
        out->push_back(std::string("pixel format ") + (nb ? nb : "?") + ", not " + (na ? na : "?"));
    }
    const AVRational sa = squareWhenUnknown(a->sample_aspect_ratio), sb = squareWhenUnknown(b->sample_aspect_ratio);
    if (av_cmp_q(sa, sb) != 0)
        out->push_back("sample aspect ratio " + std::to_string(sb.num) + ":" + std::to_string(sb.den) + ", not "
                       + std::to_string(sa.num) + ":" + std::to_string(sa.den));
    if (!sameExtradata(a, b))
        out->push_back("other video codec settings (its codec header differs)");
    // Compared only for AVI, which framesCounted marks; other containers keep each packet's own
    // time.
    if (framesCounted && av_cmp_q(frameRateOf(first), frameRateOf(other)) != 0)
        out->push_back("frame rate " + rateText(frameRateOf(other)) + ", not " + rateText(frameRateOf(first))
                       + " (AVI counts time in frames)");
}

// How `other`'s sound differs from `first`'s.
void audioDifferences(const AVStream *first, const AVStream *other, std::vector<std::string> *out)
{
    const AVCodecParameters *a = first->codecpar, *b = other->codecpar;
    // As with the picture, different codecs end the comparison.
    if (a->codec_id != b->codec_id) {
        out->push_back(std::string("sound codec ") + avcodec_get_name(b->codec_id) + ", not "
                       + avcodec_get_name(a->codec_id));
        return;
    }
    if (a->sample_rate != b->sample_rate)
        out->push_back("sample rate " + std::to_string(b->sample_rate) + " Hz, not " + std::to_string(a->sample_rate)
                       + " Hz");
    if (av_channel_layout_compare(&a->ch_layout, &b->ch_layout) != 0)
        out->push_back("channel layout " + layoutText(&b->ch_layout) + ", not " + layoutText(&a->ch_layout));
    if (a->format >= 0 && b->format >= 0 && a->format != b->format) {
        const char *na = av_get_sample_fmt_name(AVSampleFormat(a->format));
        const char *nb = av_get_sample_fmt_name(AVSampleFormat(b->format));
        out->push_back(std::string("sample format ") + (nb ? nb : "?") + ", not " + (na ? na : "?"));
    }
    if (!sameExtradata(a, b))
        out->push_back("other sound codec settings (its codec header differs)");
}

std::string itemText(size_t index, const std::string &path)
{
    // One-based, the way the user numbers the items.
    return "item " + std::to_string(index + 1) + " (" + path + ")";
}

std::string joined(const std::vector<std::string> &parts, const char *separator)
{
    std::string text;
    for (const std::string &part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

} // namespace

std::string copyRefusal(const std::vector<std::string> &sources, const std::string &output, bool cutInside)
{
    // The container is chosen from the output's extension. Muxers that write no file of their own
    // are refused.
    const AVOutputFormat *muxer = av_guess_format(nullptr, output.c_str(), nullptr);
    if (!muxer || (muxer->flags & AVFMT_NOFILE))
        return "Cannot copy into " + output + ": its extension names no container this program writes.";
    // An empty result means the copy is possible; each refusal adds one line.
    if (sources.empty())
        return "Nothing to copy.";
    std::string why;
    CopySource first;
    // The other sources are compared with the first, so without it nothing else is checked.
    if (!openCopySource(sources[0], nullptr, &first, &why))
        return "Item 1 cannot be copied: " + why;
    std::vector<std::string> lines;
    for (const int index : {first.info.videoIndex, first.info.audioIndex}) {
        const AVStream *stream = first.stream(index);
        // avformat_query_codec returns 0 only when the container is known not to take the codec;
        // an unknown answer (negative) does not refuse.
        if (stream && avformat_query_codec(muxer, stream->codecpar->codec_id, FF_COMPLIANCE_NORMAL) == 0)
            lines.push_back(
                std::string("The container of ") + output + " (" + (muxer->long_name ? muxer->long_name : muxer->name)
                + ") cannot hold the " + avcodec_get_name(stream->codecpar->codec_id) + " "
                + (index == first.info.videoIndex ? "video" : "sound") + " of " + itemText(0, sources[0]) + ".");
    }
    const bool ogg = std::strcmp(muxer->name, "ogg") == 0 || std::strcmp(muxer->name, "ogv") == 0;
    // Checked only when a piece starts inside its source (cutInside) and the first item holds both
    // picture and sound.
    if (cutInside && ogg && first.info.hasVideo() && first.info.hasAudio())
        lines.push_back("The container of " + output
                        + " (Ogg) cannot be cut without converting when it holds pictures and sound: the sound of "
                          "a part would be read back out of step with its pictures.");
    const bool framesCounted = std::strcmp(muxer->name, "avi") == 0;
    for (size_t i = 1; i < sources.size(); ++i) {
        CopySource other;
        if (!openCopySource(sources[i], nullptr, &other, &why)) {
            lines.push_back("Item " + std::to_string(i + 1) + " cannot be copied: " + why);
            continue;
        }
        std::vector<std::string> differences;
        const AVStream *va = first.stream(first.info.videoIndex), *vb = other.stream(other.info.videoIndex);
        // True when exactly one of the two items has a picture.
        if (!va != !vb)
            differences.push_back(vb ? "a picture, where item 1 has none" : "no picture, where item 1 has one");
        else if (va)
            videoDifferences(va, vb, framesCounted, &differences);
        const AVStream *aa = first.stream(first.info.audioIndex), *ab = other.stream(other.info.audioIndex);
        if (!aa != !ab)
            differences.push_back(ab ? "sound, where item 1 has none" : "no sound, where item 1 has some");
        else if (aa)
            audioDifferences(aa, ab, &differences);
        if (!differences.empty()) {
            std::string line = itemText(i, sources[i]) + " differs from " + itemText(0, sources[0]) + ": "
                               + joined(differences, "; ") + ".";
            // itemText starts in lower case; the line begins a sentence.
            line[0] = 'I';
            lines.push_back(line);
        }
    }
    return joined(lines, "\n");
}

// Each wanted time becomes the seconds from the source's start where the copy would really cut, 0
// for its beginning. The result is never below zero.
bool copyCutPoints(const std::string &path, const std::vector<double> &wanted, std::vector<double> *cuts, std::string *why)
{
    CopySource source;
    if (!openCopySource(path, nullptr, &source, why))
        return false;
    cuts->clear();
    for (const double seconds : wanted) {
        int64_t key = AV_NOPTS_VALUE;
        bool pastEnd = false;
        // All cuts come from one open source, so its cached first key frame is read only once.
        if (!cutAt(source, seconds, nullptr, &key, &pastEnd, why))
            return false;
        cuts->push_back(key == AV_NOPTS_VALUE ? 0.0 : std::max(0.0, source.seconds(key)));
    }
    return true;
}

// ---------------------------------------------------------------------------

namespace {

// One stream of the output and the stream of the current piece's source
// that feeds it.
struct Track
{
    bool video = false;
    // The output stream; its time base is the muxer's, fixed when the header is written.
    AVStream *out = nullptr;
    BsfPtr bsf;
    // The last decoding time written, in the output time base, so writePacket can keep decoding
    // times increasing across pieces.
    int64_t lastDts = AV_NOPTS_VALUE; // output time base
    // The end of the latest packet written; the next piece starts at the greatest of these over
    // the tracks.
    int64_t endUs = 0;                // output microseconds reached
    int64_t frameTicks = 0;           // a picture's length, for packets without one
    int64_t reorderDelay = 0;         // pictures decoded before they are shown
    bool rawSamples = false;          // raw PCM: packets across a cut are cut there
    // The current piece.
    int in = -1;
    AVRational inBase{1, 1};
    int64_t startIn = 0;  // the cut in the input time base
    // send subtracts startIn and adds offsetIn, so the cut lands where the output so far ends.
    int64_t offsetIn = 0; // where the piece starts in the output, input time base
    // The track has reached the piece's end; later packets of its stream are left out.
    bool done = false;
    // Packets of this piece passed to send; zero for the cutting track means the piece copied
    // nothing.
    int64_t copied = 0;
};

// A packet of raw samples across the piece's start or end keeps only the
// samples inside the piece (startUs unset: from the beginning; endUs unset:
// to the end).
void trimSamples(const Track &track, const AVCodecParameters *par, int64_t startUs, int64_t endUs, AVPacket *pkt)
{
    // For example, at 48,000 Hz with block_align 4, a 4,800-byte packet holds 1,200 samples. With
    // the packet at 0 µs and a start cut at 10,000 µs, from is 480. The data then moves 1,920
    // bytes on, the size becomes 2,880, and the times move 480 samples later.
    const int64_t ts = packetTs(pkt);
    const int64_t count = pkt->size / par->block_align;
    if (ts == AV_NOPTS_VALUE || count <= 0)
        return;
    const AVRational sampleBase{1, par->sample_rate};
    const int64_t firstUs = toUs(ts, track.inBase);
    const auto samplesUntil = [&](int64_t us) {
        // Clamped to the packet, so a cut before it gives 0 and one after it gives count.
        return std::clamp<int64_t>(av_rescale_q(us - firstUs, AV_TIME_BASE_Q, sampleBase), 0, count);
    };
    int64_t from = 0, to = count;
    if (startUs != AV_NOPTS_VALUE)
        from = samplesUntil(startUs);
    if (endUs != AV_NOPTS_VALUE)
        to = std::max(from, samplesUntil(endUs));
    // A packet wholly inside the piece is also left as it is.
    if (from >= count || to <= from || (from == 0 && to == count))
        return; // wholly on one side of the cuts: the time rules take or leave it
    const int64_t shift = av_rescale_q(from, sampleBase, track.inBase);
    pkt->data += from * par->block_align;
    pkt->size = int((to - from) * par->block_align);
    if (pkt->pts != AV_NOPTS_VALUE)
        pkt->pts += shift;
    if (pkt->dts != AV_NOPTS_VALUE)
        pkt->dts += shift;
    // The duration shrinks to the samples kept, so the track's reached end stays exact.
    pkt->duration = av_rescale_q(to - from, sampleBase, track.inBase);
}

} // namespace

struct StreamCopyJob::State
{
    CopySettings settings;
    JobCallbacks callbacks;
    const std::atomic<bool> *abort = nullptr;

    // Muxer context writing into the staged temporary file.
    AVFormatContext *output = nullptr;
    // Set once the temporary file is open, so removeOutput knows there is something to discard;
    // cleared after the commit.
    bool outputCreated = false;
    std::unique_ptr<StagedOutput> staged;
    // The commit found the final name taken and replacement was not allowed.
    bool nameTaken = false;
    // Only the first failure reaches the error callback.
    bool failed = false;
    bool warned = false;
    // Order set by createOutput: the picture first, then the sound.
    std::vector<std::unique_ptr<Track>> tracks; // the picture first, then the sound
    int64_t outputEndUs = 0;                    // where the next piece starts
    int64_t totalUs = 0;                        // the output's expected length
    double firstStart = 0;                      // seconds of the first piece's source where it starts
    int64_t pictures = 0;
    PacketPtr packet{av_packet_alloc()};
    Clock::time_point started = Clock::now();
    Clock::time_point lastProgress = Clock::now();

    bool aborted() const { return abort && abort->load(); }
    // Returns false so callers can write "return fail(...)". Nothing is reported once the job is
    // aborted, and only the first failure is reported.
    bool fail(long code, const std::string &text)
    {
        if (!failed && !aborted() && callbacks.error)
            callbacks.error(code, text);
        failed = true;
        return false;
    }
    // The damaged-source warning goes out at most once per job, even when several pieces are
    // damaged.
    void warnDamaged(const std::string &path)
    {
        if (warned)
            return;
        warned = true;
        if (callbacks.error)
            callbacks.error(kWarningDamagedInput, damagedSourceWarning(path));
        if (callbacks.warning)
            callbacks.warning(damagedSourceLogLine(path));
    }

    bool createOutput(CopySource &first);
    bool copyPiece(const CopyPiece &piece);
    bool bindTracks(const CopySource &source, const PieceCut &cut);
    bool send(Track &track, AVPacket *pkt);
    bool writePacket(Track &track, AVPacket *pkt);
    void progress(bool force);
    bool finish();
    void removeOutput();
};

StreamCopyJob::StreamCopyJob(CopySettings settings, JobCallbacks callbacks, const std::atomic<bool> *abort)
    : d(new State)
{
    d->settings = std::move(settings);
    d->callbacks = std::move(callbacks);
    d->abort = abort;
}

StreamCopyJob::~StreamCopyJob()
{
    // After a successful finish outputCreated is false, so this only closes the context and leaves
    // the committed file in place.
    d->removeOutput();
    delete d;
}

bool StreamCopyJob::outputNameTaken() const
{
    return d->nameTaken;
}

bool StreamCopyJob::run()
{
    State &s = *d;
    const CopySettings &settings = s.settings;
    // Every refusal before createOutput returns without creating any file.
    if (settings.pieces.empty())
        return s.fail(kErrorImpossible,
                      message("Nothing to copy into " + settings.outputFile + ".", "Give the files to copy."));
    std::vector<std::string> paths;
    bool cutInside = false;
    for (const CopyPiece &piece : settings.pieces) {
        paths.push_back(piece.path);
        // Any piece starting after zero counts as a cut inside a source, which copyRefusal checks
        // for Ogg.
        cutInside = cutInside || piece.start > 0;
    }
    if (const std::string refusal = copyRefusal(paths, settings.outputFile, cutInside); !refusal.empty())
        return s.fail(kErrorImpossible,
                      message(refusal, "Join or split without --copy to convert them, or copy alike files only."));
    CopySource first;
    std::string why;
    // Opened again with the abort flag, since copyRefusal opens its sources without one.
    if (!openCopySource(paths.front(), s.abort, &first, &why))
        return s.fail(kErrorOpenSource, message(why, "Check that the source is a sound or video file that plays."));
    // The expected length, for the progress.
    for (const CopyPiece &piece : settings.pieces) {
        CopySource source;
        if (!openCopySource(piece.path, s.abort, &source, &why))
            continue;
        const double length = source.info.durationSeconds;
        const double end = piece.end >= 0 ? std::min(piece.end, length) : length;
        // For example, a piece from 10 s with no end in a 60 s source adds 50 s. An end of 70 s is
        // clipped to the length and also adds 50 s.
        s.totalUs += std::llround(std::max(0.0, end - std::max(0.0, piece.start)) * AV_TIME_BASE);
    }
    // Progress reports times on the first source's timeline, so they start from its cut.
    s.firstStart = std::max(0.0, settings.pieces.front().start);
    if (!s.createOutput(first)) {
        s.removeOutput();
        return false;
    }
    for (const CopyPiece &piece : settings.pieces)
        if (!s.copyPiece(piece)) {
            s.removeOutput();
            return false;
        }
    if (!s.finish()) {
        s.removeOutput();
        return false;
    }
    s.progress(true);
    return true;
}

bool StreamCopyJob::State::createOutput(CopySource &first)
{
    // Leftovers of earlier runs that no longer run are removed before the new temporary file is
    // added beside them.
    StagedOutput::removeStale(settings.outputFile);
    staged = std::make_unique<StagedOutput>(settings.outputFile);
    // The muxer is chosen from the final name, since the temporary path ends in the staging
    // suffix.
    const AVOutputFormat *muxer = av_guess_format(nullptr, settings.outputFile.c_str(), nullptr);
    if (!muxer || avformat_alloc_output_context2(&output, muxer, nullptr, staged->temporaryPath().c_str()) < 0)
        return fail(kErrorCreateOutput, message("Cannot prepare " + settings.outputFile + ".",
                                                "Give the output the extension of its sources' container."));
    output->interrupt_callback.callback = interruptCallback;
    // libavformat polls this while it writes, so an abort also stops a blocked write.
    output->interrupt_callback.opaque = const_cast<std::atomic<bool> *>(abort);
    av_dict_copy(&output->metadata, first.input->metadata, 0);
    // The picture then the sound, matching the order the tracks list keeps.
    for (const int index : {first.info.videoIndex, first.info.audioIndex}) {
        const AVStream *in = first.stream(index);
        if (!in)
            continue;
        auto track = std::make_unique<Track>();
        track->video = index == first.info.videoIndex;
        if (!addCopiedStream(output, in, true, &track->out, &track->bsf))
            return fail(kErrorConversion, message(std::string("Cannot copy the ") + (track->video ? "video" : "sound")
                                                      + " of " + first.path + ".",
                                                  "Join or split without --copy to convert it."));
        av_dict_copy(&track->out->metadata, in->metadata, 0);
        tracks.push_back(std::move(track));
    }
    if (settings.tagsEnabled)
        writeTags(output, settings.tagTitle, settings.tagAuthor, settings.tagComment);
    // The temporary path receives the data; the final name is taken only at the commit.
    if (!(output->oformat->flags & AVFMT_NOFILE)) {
        const int rc = avio_open2(&output->pb, staged->temporaryPath().c_str(), AVIO_FLAG_WRITE,
                                  &output->interrupt_callback, nullptr);
        if (rc < 0)
            return fail(kErrorCreateOutput, message(cannotCreateText(settings.outputFile, rc),
                                                    "Choose a destination folder you can write to."));
    }
    // Set before the header is written, so a failed header also removes the partly written file.
    outputCreated = true;
    AVDictionary *options = muxerOptions(output->oformat, false);
    const int rc = avformat_write_header(output, &options);
    av_dict_free(&options);
    if (rc < 0)
        return fail(kErrorImpossible, message(std::string("The container of ") + settings.outputFile + " ("
                                                  + (muxer->long_name ? muxer->long_name : muxer->name)
                                                  + ") cannot hold these streams: " + errorText(rc) + ".",
                                              "Give the output the extension of its sources' container."));
    // Done after the header, since writing it may change each output stream's time base.
    for (auto &track : tracks) {
        const AVStream *in = first.stream(track->video ? first.info.videoIndex : first.info.audioIndex);
        const AVRational rate = frameRateOf(in);
        if (track->video && rate.num > 0 && rate.den > 0)
            track->frameTicks = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), track->out->time_base));
        track->reorderDelay = track->video ? in->codecpar->video_delay : 0;
        track->rawSamples = isRawSamples(in->codecpar);
    }
    return true;
}

// Points the tracks at the piece's source and sets where its times start.
bool StreamCopyJob::State::bindTracks(const CopySource &source, const PieceCut &cut)
{
    for (auto &track : tracks) {
        // Streams are matched by kind, not by index, so sources may order their streams
        // differently.
        track->in = track->video ? source.info.videoIndex : source.info.audioIndex;
        const AVStream *in = source.stream(track->in);
        if (!in)
            return fail(kErrorImpossible,
                        message(source.path + " lacks a stream the first item has.", "Copy alike files only."));
        track->inBase = in->time_base;
        track->startIn = av_rescale_q(cut.startUs, AV_TIME_BASE_Q, in->time_base);
        // For example, with the output ending at 12,000,000 µs and an input time base of 1/90000,
        // offsetIn is 1,080,000.
        track->offsetIn = av_rescale_q(outputEndUs, AV_TIME_BASE_Q, in->time_base);
        track->done = false;
        track->copied = 0;
    }
    return true;
}

bool StreamCopyJob::State::copyPiece(const CopyPiece &piece)
{
    CopySource source;
    std::string why;
    if (!openCopySource(piece.path, abort, &source, &why))
        return fail(kErrorOpenSource, message(why, "Check that the source is a sound or video file that plays."));
    PieceCut cut;
    int64_t startKey = AV_NOPTS_VALUE, endKey = AV_NOPTS_VALUE;
    bool pastEnd = false;
    if (!cutAt(source, piece.start, abort, &startKey, &pastEnd, &why))
        return aborted() ? false : fail(kErrorOpenSource, message(why, "Check that the source plays."));
    cut.fromBeginning = startKey == AV_NOPTS_VALUE;
    cut.startUs = cut.fromBeginning ? source.originUs : startKey;
    if (piece.end >= 0) {
        if (!cutAt(source, piece.end, abort, &endKey, &pastEnd, &why))
            return aborted() ? false : fail(kErrorOpenSource, message(why, "Check that the source plays."));
        // The end cut must be a key frame after the start. When the end lies past the last
        // picture, the piece simply runs to the end.
        if (!pastEnd && (endKey == AV_NOPTS_VALUE || endKey <= cut.startUs + kToleranceUs))
            return fail(kErrorImpossible,
                        message(source.path + " holds no key frame between " + secondsText(piece.start) + " and "
                                    + secondsText(piece.end) + ": that piece cannot be cut without converting.",
                                "Choose longer pieces, or cut without --copy."));
        if (!pastEnd)
            cut.endUs = endKey;
    }
    // Read from the cut: a fresh start, then a seek to its key frame.
    if (!reopen(source, abort, &why))
        return fail(kErrorOpenSource, message(why, "Check that the source plays."));
    const AVRational cuttingBase = source.cutting()->time_base;
    if (!cut.fromBeginning) {
        const int64_t target = av_rescale_q(cut.startUs, AV_TIME_BASE_Q, cuttingBase);
        // Its result is not checked: a seek that lands after the cut is caught below and the
        // source is read from its beginning.
        avformat_seek_file(source.input.get(), source.ref, std::numeric_limits<int64_t>::min(), target, target, 0);
    }
    if (!bindTracks(source, cut))
        return false;
    Track *cutting = nullptr;
    for (auto &track : tracks)
        if (track->in == source.ref)
            cutting = track.get();
    if (!cutting)
        return fail(kErrorImpossible,
                    message(source.path + " lacks a stream the first item has.", "Copy alike files only."));
    // With no end cut, no time ever ends the piece.
    const int64_t endUs = cut.endUs == AV_NOPTS_VALUE ? std::numeric_limits<int64_t>::max() : cut.endUs;
    bool reached = cut.fromBeginning; // the start's key frame has been read
    bool restarted = false;
    bool damaged = false;
    // Packets of the other streams read before the start's key frame.
    std::deque<std::pair<Track *, PacketPtr>> early;
    while (readPacket(source, packet.get(), abort, &damaged)) {
        Track *track = nullptr;
        for (auto &candidate : tracks)
            if (candidate->in == packet->stream_index)
                track = candidate.get();
        if (!track) {
            av_packet_unref(packet.get());
            continue;
        }
        // Trimmed before the time checks, so a packet across a cut keeps its inside part instead
        // of being taken or left whole.
        if (track->rawSamples && !track->done)
            trimSamples(*track, source.stream(track->in)->codecpar, cut.fromBeginning ? AV_NOPTS_VALUE : cut.startUs,
                        cut.endUs, packet.get());
        const int64_t ts = packetTs(packet.get());
        const int64_t us = ts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : toUs(ts, track->inBase);
        const bool isKey = packet->flags & AV_PKT_FLAG_KEY;
        bool keep = !track->done;
        if (keep && track == cutting) {
            if (!reached) {
                keep = false;
                // The first key frame at or after the cut, with the tolerance, ends the wait for
                // the start.
                if (isKey && us != AV_NOPTS_VALUE && us >= cut.startUs - kToleranceUs) {
                    if (us > cut.startUs + kToleranceUs) {
                        // The seek landed after the cut: read from the beginning.
                        av_packet_unref(packet.get());
                        // Only one restart is allowed; a second landing after the cut is a
                        // failure.
                        if (restarted || !reopen(source, abort, &why))
                            return fail(kErrorOpenSource,
                                        message("Cannot find the key frame at " + secondsText(source.seconds(cut.startUs))
                                                    + " in " + source.path + ".",
                                                "Cut without --copy."));
                        restarted = true;
                        early.clear();
                        continue;
                    }
                    // The held packets go out first, in the order they were read.
                    reached = keep = true;
                    for (auto &[other, held] : early)
                        if (!send(*other, held.get()))
                            return false;
                    early.clear();
                }
            }
            // The end is a key frame, so that key frame belongs to the next piece and the cutting
            // stream stops before it.
            if (keep && isKey && us != AV_NOPTS_VALUE && us >= endUs - kToleranceUs) {
                cutting->done = true;
                keep = false;
            }
            // Pictures shown before the start's key frame need the piece before.
            if (keep && !cut.fromBeginning && us != AV_NOPTS_VALUE && us < cut.startUs - kToleranceUs)
                keep = false;
        } else if (keep && us != AV_NOPTS_VALUE) {
            if (us >= endUs - kToleranceUs) {
                track->done = true;
                keep = false;
            } else if (!cut.fromBeginning && us < cut.startUs - kToleranceUs) {
                keep = false;
            } else if (!reached) {
                PacketPtr held(av_packet_alloc());
                av_packet_move_ref(held.get(), packet.get());
                early.emplace_back(track, std::move(held));
                keep = false;
            }
        }
        // Every packet is unreferenced after the write, kept or not.
        const bool ok = !keep || send(*track, packet.get());
        av_packet_unref(packet.get());
        if (!ok)
            return false;
        // Once the cutting stream is done, reading goes on only while other streams may still hold
        // packets before the end. It stops when all tracks are done or a packet lies more than
        // kInterleaveUs past the end.
        if (cutting->done) {
            const bool othersDone = std::all_of(tracks.begin(), tracks.end(), [](const auto &t) { return t->done; });
            if (othersDone
                || (us != AV_NOPTS_VALUE && endUs != std::numeric_limits<int64_t>::max() && us > endUs + kInterleaveUs))
                break;
        }
    }
    if (aborted() || failed)
        return false;
    if (damaged)
        warnDamaged(source.path);
    // Not a single packet of the cutting stream was inside the piece.
    if (cutting->copied == 0)
        return fail(kErrorImpossible,
                    message("Nothing of " + source.path + " could be copied"
                                + (piece.start > 0 ? " from " + secondsText(piece.start) : std::string()) + ".",
                            "Check that the source plays, or cut without --copy."));
    // The next piece starts after the longest track, so no two pieces overlap in any stream.
    for (const auto &track : tracks)
        outputEndUs = std::max(outputEndUs, track->endUs);
    return true;
}

// Moves the packet's times from its source onto the output's timeline, then
// through the stream's bit-stream filter, if any.
bool StreamCopyJob::State::send(Track &track, AVPacket *pkt)
{
    // For example, a piece cut at 10 s in a 1/90000 base has startIn 900,000. With offsetIn
    // 1,080,000, a packet at 900,000 lands at 1,080,000.
    if (pkt->pts != AV_NOPTS_VALUE)
        pkt->pts = pkt->pts - track.startIn + track.offsetIn;
    if (pkt->dts != AV_NOPTS_VALUE)
        pkt->dts = pkt->dts - track.startIn + track.offsetIn;
    // Counted before the filter, so a packet the filter drops still counts as copied.
    ++track.copied;
    if (!track.bsf)
        return writePacket(track, pkt);
    if (av_bsf_send_packet(track.bsf.get(), pkt) < 0)
        return true; // the filter refused a damaged packet: it is left out
    // One packet in can give several out, or none.
    while (av_bsf_receive_packet(track.bsf.get(), pkt) == 0)
        if (!writePacket(track, pkt))
            return false;
    return true;
}

// Writes one packet in the output's time base; decoding times strictly
// increase (or never decrease where the container allows equal ones) and
// no picture is shown before it is decoded.
bool StreamCopyJob::State::writePacket(Track &track, AVPacket *pkt)
{
    // The stream index and position belong to the source; the muxer needs the output's index, and
    // -1 leaves the position unknown.
    av_packet_rescale_ts(pkt, track.inBase, track.out->time_base);
    pkt->stream_index = track.out->index;
    pkt->pos = -1;
    // Containers that store presentation times alone (Matroska) give no
    // decoding time for the first pictures: one frame after the last, or
    // the reorder delay before the first.
    if (pkt->dts == AV_NOPTS_VALUE && pkt->pts != AV_NOPTS_VALUE) {
        if (!track.video)
            pkt->dts = pkt->pts;
        else if (track.lastDts == AV_NOPTS_VALUE)
            pkt->dts = pkt->pts - track.frameTicks * track.reorderDelay;
        else
            pkt->dts = std::min(pkt->pts, track.lastDts + std::max<int64_t>(1, track.frameTicks));
    }
    if (pkt->dts != AV_NOPTS_VALUE && track.lastDts != AV_NOPTS_VALUE) {
        const bool equalAllowed = output->oformat->flags & AVFMT_TS_NONSTRICT;
        // The tie allowed only for containers flagged AVFMT_TS_NONSTRICT.
        const int64_t minimum = track.lastDts + (equalAllowed ? 0 : 1);
        if (pkt->dts < minimum)
            pkt->dts = minimum;
    }
    // A decoding time pushed forward may pass the presentation time; the presentation time follows
    // it.
    if (pkt->pts != AV_NOPTS_VALUE && pkt->dts != AV_NOPTS_VALUE && pkt->pts < pkt->dts)
        pkt->pts = pkt->dts;
    if (pkt->dts != AV_NOPTS_VALUE)
        track.lastDts = pkt->dts;
    const int64_t ts = packetTs(pkt);
    if (ts != AV_NOPTS_VALUE) {
        // Packets without a duration count one picture for video and nothing for sound.
        const int64_t length = pkt->duration > 0 ? pkt->duration : (track.video ? track.frameTicks : 0);
        track.endUs = std::max(track.endUs, toUs(ts + length, track.out->time_base));
    }
    // Counts video packets written, which the progress uses for its pictures per second.
    if (track.video)
        ++pictures;
    // av_interleaved_write_frame takes over the packet's data and leaves the packet blank.
    const int rc = av_interleaved_write_frame(output, pkt);
    if (rc < 0) {
        return fail(kErrorWrite, message(cannotWriteText(settings.outputFile, rc),
                                         diskFull(rc) ? "Free some space or choose another destination folder."
                                                      : "Check the destination folder, then copy again."));
    }
    progress(false);
    return true;
}

void StreamCopyJob::State::progress(bool force)
{
    const Clock::time_point now = Clock::now();
    if (!callbacks.progress || (!force && std::chrono::duration<double>(now - lastProgress).count() < kProgressInterval))
        return;
    lastProgress = now;
    int64_t reachedUs = 0;
    for (const auto &track : tracks)
        reachedUs = std::max(reachedUs, track->endUs);
    // Only the forced final report says 100; the others stay between 1 and 99, so an estimated
    // total too small or too large does not show done or nothing.
    const double percent = force ? 100.0
                                 : std::clamp(totalUs > 0 ? double(reachedUs) * 100.0 / double(totalUs) : 0.0, 1.0, 99.0);
    const double elapsed = std::chrono::duration<double>(now - started).count();
    // The time is in the first source's seconds: its cut start plus what the output has reached.
    callbacks.progress(long(percent), long(firstStart + double(reachedUs) / AV_TIME_BASE),
                       elapsed > 0 ? long(double(pictures) / elapsed) : 0);
}

// The last packets of the filters, the trailer, and the move of the staged
// file onto its name.
bool StreamCopyJob::State::finish()
{
    for (auto &track : tracks) {
        // A null packet tells the filter the stream ends, so it gives back what it still holds.
        if (!track->bsf || av_bsf_send_packet(track->bsf.get(), nullptr) < 0)
            continue;
        while (av_bsf_receive_packet(track->bsf.get(), packet.get()) == 0)
            if (!writePacket(*track, packet.get()))
                return false;
    }
    const int trailer = av_write_trailer(output);
    // An abort that comes during the trailer also counts as a failure, so the file is not
    // committed.
    if (trailer < 0 || aborted())
        return fail(kErrorWrite, cannotFinishMessage(*staged, settings.outputFile, trailer, "copy again"));
    std::string error;
    const StagedOutput::Commit committed = commitOutput(&output, *staged, settings.replaceOutput, settings.outputFile,
                                                        &error);
    // Cleared before the result is known, so removeOutput never discards a file once the commit
    // has run.
    outputCreated = false; // committed, or removed by the commit
    nameTaken = committed == StagedOutput::Commit::NameTaken;
    if (committed == StagedOutput::Commit::Failed)
        return fail(kErrorWrite, message(error, "Choose an existing destination folder and copy again."));
    // NameTaken returns false without an error message; outputNameTaken lets the caller tell that
    // case apart.
    return committed == StagedOutput::Commit::Done;
}

void StreamCopyJob::State::removeOutput()
{
    closeOutput(&output);
    // Discarded only while the staged file is open and not yet committed.
    if (outputCreated && staged)
        staged->discard();
    outputCreated = false;
}

} // namespace ffmpeg
