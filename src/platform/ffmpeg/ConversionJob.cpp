/*
 * Converts one source file into a destination file with the FFmpeg libraries, following a plan
 * made from the settings and the source. run() opens the input, builds each output stream (copied,
 * or decoded, filtered and encoded) and writes the header. convert() then reads packets on the
 * calling thread, decodes and filters them, and passes frames or copied packets through a bounded
 * WorkQueue to a writer thread that encodes and muxes. Errors pass through fail(), which sets the
 * failed flag that both threads poll through stopping(). A partial output file is removed on
 * failure or abort.
 */
#include "platform/ffmpeg/ConversionJob.h"

#include "platform/ffmpeg/EngineErrors.h"
#include "platform/ffmpeg/FilterGraphs.h"
#include "platform/ffmpeg/StreamFiller.h"
#include "platform/ffmpeg/TimestampContinuity.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ffmpeg {

namespace {

using Clock = std::chrono::steady_clock;

// Installed as the output's interrupt callback, so blocking writes give up once the caller's abort
// flag is set; a null flag never interrupts.
int interruptCallback(void *opaque)
{
    const auto *abort = static_cast<const std::atomic<bool> *>(opaque);
    return abort && abort->load() ? 1 : 0;
}

// Links one input stream, either from the source or made up by the filler, to its output stream;
// the decoder, encoder and filter chain are set up only when the stream is not copied.
struct OutStream {
    bool video = false;
    StreamMode mode = StreamMode::None;
    AVStream *in = nullptr;
    AVStream *out = nullptr;
    CodecPtr decoder;
    CodecPtr encoder;
    FilterChain chain;
    bool chainBuilt = false;
    int64_t startOffset = 0; // the source's start time in the input time base
    // Expected timestamp of the next decoded frame; a frame that has no timestamp of its own is
    // given this value.
    int64_t nextPts = AV_NOPTS_VALUE;
    // Set once the stream's packets pass the planned end; any later packets for the stream are
    // ignored.
    bool inputDone = false;
};

// Work handed from the reading thread (demux, decode, filter) to the
// writing thread (encode, mux).
struct WorkItem {
    // Frame is encoded, Packet is written as it stands, Flush drains the stream's encoder, and
    // Done ends the writer thread.
    enum Kind { Frame, Packet, Flush, Done } kind = Done;
    OutStream *stream = nullptr;
    FramePtr frame;
    PacketPtr packet;
};

// A bounded queue: the reader waits when the writer falls behind, so memory
// stays small whatever the length of the source.
class WorkQueue
{
public:
    static constexpr size_t kCapacity = 16;

    // False when the job is stopping and the item was not queued.
    bool push(WorkItem item, const std::function<bool()> &stopping)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Waits in 20 ms slices, so a stop is noticed even when no other thread notifies.
        while (m_items.size() >= kCapacity) {
            if (stopping())
                return false;
            m_changed.wait_for(lock, std::chrono::milliseconds(20));
        }
        m_items.push_back(std::move(item));
        m_changed.notify_all();
        return true;
    }

    // False when the job is stopping.
    bool pop(WorkItem *item, const std::function<bool()> &stopping)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // A stop wins even when items are queued, so the writer abandons pending work at once.
        while (m_items.empty() || stopping()) {
            if (stopping())
                return false;
            m_changed.wait_for(lock, std::chrono::milliseconds(20));
        }
        *item = std::move(m_items.front());
        m_items.pop_front();
        // Wakes a reader waiting in push for room.
        m_changed.notify_all();
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<WorkItem> m_items;
};

} // namespace

// Everything one job owns. The reading thread and the writer thread share the streams, the output,
// failed, sizeReached and videoFrames; the last three are atomic. packet, frame and filtered are
// used only by the reader, and encoded only by the writer.
struct ConversionJob::State {
    JobSettings settings;
    JobCallbacks callbacks;
    const std::atomic<bool> *abort = nullptr;

    SourceInfo source;
    JobPlan plan;
    RangeCut cut;
    InputPtr input;
    std::unique_ptr<TimestampContinuity> continuity;
    StreamFiller filler;
    double reached = 0; // seconds of the source read so far
    AVFormatContext *output = nullptr;
    bool outputCreated = false;
    std::vector<std::unique_ptr<OutStream>> streams;
    PacketPtr packet{av_packet_alloc()};
    PacketPtr encoded{av_packet_alloc()};
    FramePtr frame{av_frame_alloc()};
    FramePtr filtered{av_frame_alloc()};

    std::atomic<bool> failed{false};
    // Makes sure the damaged-input warning is reported at most once per job.
    bool warned = false;
    // Set by write() on the writer thread and polled by the reader, which then stops reading.
    std::atomic<bool> sizeReached{false};
    std::atomic<int64_t> videoFrames{0};
    WorkQueue queue;
    Clock::time_point started = Clock::now();
    Clock::time_point lastProgress = Clock::now();

    bool aborted() const { return abort && abort->load(); }
    void report(long code, const std::string &text)
    {
        if (callbacks.error)
            callbacks.error(code, text);
    }
    bool fail(long code, const std::string &text)
    {
        // Only the first failure is reported, and nothing is reported at all once the job has been
        // aborted.
        if (!failed.exchange(true) && !aborted())
            report(code, text);
        return false;
    }
    void warnDamaged()
    {
        if (warned)
            return;
        warned = true;
        report(kWarningDamagedInput, "Damaged parts of the source were skipped.");
    }

    bool openInput();
    bool createOutput();
    void writeTags();
    bool addVideoStream();
    bool addAudioStream();
    CodecPtr openAudioEncoder(int64_t bitRate);
    bool openDecoder(OutStream *os);
    bool addCopyStream(OutStream *os);
    bool openFile();
    void seekToStart();
    bool transcode();
    bool handlePacket(OutStream *os);
    bool decode(OutStream *os, const AVPacket *pkt);
    bool filterFrame(OutStream *os, AVFrame *decoded);
    bool pullFiltered(OutStream *os);
    bool encode(OutStream *os, AVFrame *toEncode);
    bool write(OutStream *os, AVPacket *pkt);
    bool flush();
    bool fillMadeUp(double seconds);
    // Polled by both threads and by the queue's waits.
    bool stopping() const { return aborted() || failed; }
    bool enqueue(WorkItem::Kind kind, OutStream *os, AVFrame *f, AVPacket *pkt);
    void writeQueued();
    bool convert();
    double packetSeconds(const OutStream *os, const AVPacket *pkt) const;
    void progress(double seconds);
    void removeOutput();
};

ConversionJob::ConversionJob(JobSettings settings, JobCallbacks callbacks,
                             const std::atomic<bool> *abort)
    : d(new State)
{
    d->settings = std::move(settings);
    d->callbacks = std::move(callbacks);
    d->abort = abort;
}

ConversionJob::~ConversionJob()
{
    // Deletes the partial output when a job is destroyed before run() finished it.
    d->removeOutput();
    delete d;
}

bool ConversionJob::run()
{
    State &s = *d;
    // Order matters: the plan from openInput chooses the muxer and streams that createOutput
    // builds, and openFile writes the header those streams need.
    if (!s.openInput() || !s.createOutput() || !s.openFile()) {
        s.removeOutput();
        return false;
    }
    const bool ok = s.convert();
    // The trailer is written only after a successful conversion; an abort noticed afterwards still
    // discards the file.
    const int trailer = ok ? av_write_trailer(s.output) : 0;
    if (!ok || trailer < 0 || s.aborted()) {
        if (ok && trailer < 0)
            s.fail(kErrorWrite, "The destination file could not be finished: " + errorText(trailer));
        s.removeOutput();
        return false;
    }
    // Closing and clearing output here means removeOutput, called from the destructor, finds
    // nothing and keeps the file.
    avio_closep(&s.output->pb);
    avformat_free_context(s.output);
    s.output = nullptr;
    if (s.callbacks.progress) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - s.started).count();
        // The end position is the start plus the planned duration, or the rest of the source when
        // no duration was planned: starting at 10 s in a 60 s source gives 10 + 50 = 60.
        const long seconds = static_cast<long>(s.plan.start + std::max(0.0, s.plan.duration > 0
            ? s.plan.duration : s.source.durationSeconds - s.plan.start));
        s.callbacks.progress(100, seconds, elapsed > 0 ? static_cast<long>(double(s.videoFrames) / elapsed) : 0);
    }
    return true;
}

// Reads, decodes and filters on this thread while a second thread encodes
// and writes, the two joined by a bounded queue.
bool ConversionJob::State::convert()
{
    // The writer starts only after the seek.
    seekToStart();
    std::thread writer([this] { writeQueued(); });
    // flush runs only when transcode succeeds. Done is queued either way, after any Flush items.
    // When the job is stopping the push fails, but the writer's pop then returns false too, so
    // join returns.
    bool ok = transcode() && flush();
    ok = enqueue(WorkItem::Done, nullptr, nullptr, nullptr) && ok;
    writer.join();
    return ok && !stopping();
}

bool ConversionJob::State::openInput()
{
    input = openSource(settings.inputFile, abort);
    if (!input)
        return fail(kErrorOpenSource, "The source file cannot be opened: " + settings.inputFile);
    if (!describeSource(input.get(), &source))
        return fail(kErrorNoStreams, "The source file holds neither sound nor video.");
    continuity = std::make_unique<TimestampContinuity>(input.get());
    // The description is given to the filler before makePlan reads it.
    if (settings.fillMissingStreams)
        filler.addMissing(&source);
    PlanError error;
    if (!makePlan(settings, source, &plan, &error))
        return fail(error.code, error.text);
    // The filler and the trim cut both begin at the planned start.
    filler.startAt(plan.start);
    cut.start = plan.start;
    cut.duration = plan.duration;
    return true;
}

void ConversionJob::State::removeOutput()
{
    if (!output)
        return;
    if (output->pb)
        avio_closep(&output->pb);
    avformat_free_context(output);
    output = nullptr;
    // The file is deleted only when openFile got as far as opening it, so a failure before that
    // leaves an existing file at that path untouched.
    if (outputCreated)
        std::remove(settings.outputFile.c_str());
    outputCreated = false;
}

bool ConversionJob::State::createOutput()
{
    // The container comes from the plan's muxer rather than being guessed from the file name.
    if (avformat_alloc_output_context2(&output, plan.muxer, nullptr, settings.outputFile.c_str()) < 0)
        return fail(kErrorCreateOutput, "The destination file cannot be prepared.");
    output->interrupt_callback.callback = interruptCallback;
    // The same abort flag cuts short the output's blocking I/O.
    output->interrupt_callback.opaque = const_cast<std::atomic<bool> *>(abort);
    if (plan.video.mode != StreamMode::None && !addVideoStream())
        return false;
    if (plan.audio.mode != StreamMode::None && !addAudioStream())
        return false;
    // Tags come after the streams because Ogg tags are set on each stream.
    if (settings.tagsEnabled)
        writeTags();
    return true;
}

void ConversionJob::State::writeTags()
{
    // FFmpeg maps "artist" to each container's own author field (ID3 TPE1,
    // RIFF IART, ASF Author, MP4 \251ART); 3GP keeps a separate author box.
    const std::string muxer = plan.muxer->name;
    const bool author3gp = muxer == "3gp" || muxer == "3g2";
    const auto set = [this](AVDictionary **dict, const char *key, const std::string &value) {
        if (!value.empty())
            av_dict_set(dict, key, value.c_str(), 0);
    };
    std::vector<AVDictionary **> targets{&output->metadata};
    if (muxer == "ogg") // Ogg keeps its comments in each stream's header
        for (auto &os : streams)
            targets.push_back(&os->out->metadata);
    for (AVDictionary **dict : targets) {
        set(dict, "title", settings.tagTitle);
        set(dict, "artist", settings.tagAuthor);
        // The extra author key is set only for 3GP and 3G2.
        if (author3gp)
            set(dict, "author", settings.tagAuthor);
        set(dict, "comment", settings.tagComment);
    }
}

bool ConversionJob::State::openDecoder(OutStream *os)
{
    const AVCodec *codec = avcodec_find_decoder(os->in->codecpar->codec_id);
    // A codec id with no decoder leaves decoder null and is reported the same way as a failed
    // open.
    os->decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!os->decoder)
        return fail(kErrorOpenSource, std::string("The ") + (os->video ? "video" : "sound")
                        + " of the source cannot be decoded.");
    avcodec_parameters_to_context(os->decoder.get(), os->in->codecpar);
    // Packet timestamps are read in the input stream's time base; a thread count of 0 lets the
    // library choose.
    os->decoder->pkt_timebase = os->in->time_base;
    os->decoder->thread_count = 0;
    if (avcodec_open2(os->decoder.get(), codec, nullptr) < 0)
        return fail(kErrorOpenSource, std::string("The ") + (os->video ? "video" : "sound")
                        + " of the source cannot be decoded.");
    return true;
}

bool ConversionJob::State::addCopyStream(OutStream *os)
{
    os->out = avformat_new_stream(output, nullptr);
    if (!os->out || avcodec_parameters_copy(os->out->codecpar, os->in->codecpar) < 0)
        return fail(kErrorConversion, "The stream cannot be copied.");
    // A zero tag lets the muxer choose its own; the source container's tag may not fit the
    // destination.
    os->out->codecpar->codec_tag = 0;
    // Copied packets start in the input time base. The header write may change out->time_base,
    // which is why handlePacket rescales to it.
    os->out->time_base = os->in->time_base;
    os->out->avg_frame_rate = os->in->avg_frame_rate;
    os->out->sample_aspect_ratio = os->in->sample_aspect_ratio;
    return true;
}

bool ConversionJob::State::addVideoStream()
{
    auto os = std::make_unique<OutStream>();
    os->video = true;
    os->mode = plan.video.mode;
    // A made-up stream from the filler takes the place of the source's video when there is one.
    os->in = filler.stream(true) ? filler.stream(true) : input->streams[source.videoIndex];
    if (os->mode == StreamMode::Copy) {
        if (!addCopyStream(os.get()))
            return false;
        streams.push_back(std::move(os));
        return true;
    }
    if (!openDecoder(os.get()))
        return false;
    const VideoPlan &v = plan.video;
    os->encoder.reset(avcodec_alloc_context3(v.encoder));
    AVCodecContext *enc = os->encoder.get();
    enc->width = v.width;
    enc->height = v.height;
    enc->pix_fmt = v.pixelFormat;
    // One tick is one frame: 25 fps gives a time base of 1/25.
    enc->time_base = av_inv_q(v.frameRate);
    enc->framerate = v.frameRate;
    enc->sample_aspect_ratio = v.sampleAspect;
    enc->bit_rate = v.bitRate;
    enc->rc_min_rate = v.minRate;
    enc->rc_max_rate = v.maxRate;
    // rc_buffer_size is an int, so larger planned sizes are capped at INT32_MAX.
    enc->rc_buffer_size = static_cast<int>(std::min<int64_t>(v.bufferSize, INT32_MAX));
    if (v.qMin > 0)
        enc->qmin = v.qMin;
    if (v.qMax > 0)
        enc->qmax = v.qMax;
    if (v.noBFrames)
        enc->max_b_frames = 0;
    enc->codec_tag = v.fourcc;
    enc->thread_count = 0;
    if (v.encoder->capabilities & AV_CODEC_CAP_EXPERIMENTAL)
        enc->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    // Containers that need global headers get the codec headers in extradata.
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int rc = avcodec_open2(enc, v.encoder, nullptr);
    if (rc < 0)
        return fail(kErrorConversion, std::string("The video encoder ") + v.encoder->name
                        + " does not accept these settings: " + errorText(rc));
    os->out = avformat_new_stream(output, nullptr);
    if (!os->out)
        return fail(kErrorConversion, "The video stream cannot be created.");
    // Parameters are copied after opening so the encoder's extradata is included.
    avcodec_parameters_from_context(os->out->codecpar, enc);
    os->out->time_base = enc->time_base;
    os->out->avg_frame_rate = v.frameRate;
    os->out->sample_aspect_ratio = v.sampleAspect;
    streams.push_back(std::move(os));
    return true;
}

CodecPtr ConversionJob::State::openAudioEncoder(int64_t bitRate)
{
    const AudioPlan &a = plan.audio;
    CodecPtr enc(avcodec_alloc_context3(a.encoder));
    if (!enc)
        return nullptr;
    enc->sample_rate = a.sampleRate;
    enc->sample_fmt = a.sampleFormat;
    // The default layout for the channel count, e.g. stereo for 2.
    av_channel_layout_default(&enc->ch_layout, a.channels);
    enc->bit_rate = bitRate;
    // One tick per sample.
    enc->time_base = AVRational{1, a.sampleRate};
    enc->thread_count = 0;
    if (a.encoder->capabilities & AV_CODEC_CAP_EXPERIMENTAL)
        enc->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(enc.get(), a.encoder, nullptr) < 0)
        return nullptr;
    return enc;
}

bool ConversionJob::State::addAudioStream()
{
    auto os = std::make_unique<OutStream>();
    os->mode = plan.audio.mode;
    os->in = filler.stream(false) ? filler.stream(false) : input->streams[source.audioIndex];
    if (os->mode == StreamMode::Copy) {
        if (!addCopyStream(os.get()))
            return false;
        streams.push_back(std::move(os));
        return true;
    }
    if (!openDecoder(os.get()))
        return false;
    os->encoder = openAudioEncoder(plan.audio.bitRate);
    // A second attempt with rate 0 leaves the bit rate to the encoder.
    if (!os->encoder && plan.audio.bitRate > 0)
        os->encoder = openAudioEncoder(0); // the encoder's own rate for this sound
    if (!os->encoder)
        return fail(kErrorConversion, std::string("The sound encoder ")
                        + plan.audio.encoder->name + " does not accept these settings.");
    os->out = avformat_new_stream(output, nullptr);
    if (!os->out)
        return fail(kErrorConversion, "The sound stream cannot be created.");
    avcodec_parameters_from_context(os->out->codecpar, os->encoder.get());
    os->out->time_base = os->encoder->time_base;
    streams.push_back(std::move(os));
    return true;
}

bool ConversionJob::State::openFile()
{
    // Formats flagged AVFMT_NOFILE write without an I/O context, so only other formats open the
    // file.
    if (!(output->oformat->flags & AVFMT_NOFILE)) {
        const int rc = avio_open2(&output->pb, settings.outputFile.c_str(), AVIO_FLAG_WRITE,
                                  &output->interrupt_callback, nullptr);
        if (rc < 0)
            return fail(kErrorCreateOutput, "The destination file cannot be created: "
                            + settings.outputFile + " (" + errorText(rc) + ")");
    }
    outputCreated = true;
    // Writing the header may change each output stream's time base.
    const int rc = avformat_write_header(output, nullptr);
    if (rc < 0)
        return fail(kErrorImpossible, "The destination format does not accept these streams: "
                        + errorText(rc));
    for (auto &os : streams) {
        // The input's start time converted from AV_TIME_BASE units into each input stream's base:
        // 1.5 s in a 1/90000 base gives 135000. Timestamps are later reduced by this offset.
        const int64_t start = input->start_time == AV_NOPTS_VALUE ? 0 : input->start_time;
        os->startOffset = av_rescale_q(start, AV_TIME_BASE_Q, os->in->time_base);
    }
    return true;
}

void ConversionJob::State::seekToStart()
{
    if (plan.start <= 0)
        return;
    const int64_t origin = input->start_time == AV_NOPTS_VALUE ? 0 : input->start_time;
    // Target in AV_TIME_BASE units: a 2.5 s start with origin 0 gives 2500000. Any earlier
    // position is allowed, and the origin is tried when that seek fails.
    const int64_t target = origin + static_cast<int64_t>(plan.start * AV_TIME_BASE);
    // Seek to the key frame before the start; the trim filters drop the rest.
    if (avformat_seek_file(input.get(), -1, std::numeric_limits<int64_t>::min(), target, target, 0) < 0)
        avformat_seek_file(input.get(), -1, std::numeric_limits<int64_t>::min(), origin, origin, 0);
}

double ConversionJob::State::packetSeconds(const OutStream *os, const AVPacket *pkt) const
{
    // pts is preferred and dts is the fallback; -1 means no time, which progress ignores.
    const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
    if (ts == AV_NOPTS_VALUE)
        return -1;
    return static_cast<double>(ts - os->startOffset) * av_q2d(os->in->time_base);
}

void ConversionJob::State::progress(double seconds)
{
    const Clock::time_point now = Clock::now();
    // Updates are sent at most once every kProgressInterval seconds.
    if (!callbacks.progress || seconds < 0
        || std::chrono::duration<double>(now - lastProgress).count() < kProgressInterval)
        return;
    lastProgress = now;
    const double length = plan.duration > 0 ? plan.duration : source.durationSeconds - plan.start;
    // Percent of the planned part: start 10, length 50, position 35 gives 50. The clamp keeps 100
    // for the final call in run().
    double percent = length > 0 ? (seconds - plan.start) * 100.0 / length : 0;
    percent = std::clamp(percent, 1.0, 99.0);
    const double elapsed = std::chrono::duration<double>(now - started).count();
    callbacks.progress(static_cast<long>(percent), static_cast<long>(seconds),
                       elapsed > 0 ? static_cast<long>(double(videoFrames) / elapsed) : 0);
}

bool ConversionJob::State::transcode()
{
    // Reading ends on a stop, on the size limit, at end of file, on a read error or when every
    // stream is done.
    while (!stopping() && !sizeReached) {
        const int rc = av_read_frame(input.get(), packet.get());
        // EAGAIN means no data yet, so the read is retried after a short sleep.
        if (rc == AVERROR(EAGAIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        if (rc < 0) {
            if (rc != AVERROR_EOF && !aborted())
                warnDamaged(); // a read error ends the source early
            break;
        }
        OutStream *os = nullptr;
        for (auto &candidate : streams)
            if (candidate->in->index == packet->stream_index)
                os = candidate.get();
        // Timestamps are adjusted for every packet, used or not, before its time is computed.
        continuity->adjust(packet.get(), input->streams[packet->stream_index]);
        const double seconds = os ? packetSeconds(os, packet.get()) : -1;
        // Packets of unused or finished streams count as handled; after each handled packet,
        // made-up frames are filled up to the time reached.
        const bool ok = !os || os->inputDone || (handlePacket(os) && fillMadeUp(seconds));
        av_packet_unref(packet.get());
        if (!ok)
            return false;
        // Once every stream has passed its end, reading stops before end of file.
        if (std::all_of(streams.begin(), streams.end(), [](const auto &o) { return o->inputDone; }))
            break;
    }
    return !aborted() && !failed;
}

bool ConversionJob::State::handlePacket(OutStream *os)
{
    const double seconds = packetSeconds(os, packet.get());
    // A copied stream ends by decoding order, so no frame loses a reference;
    // decoded streams read a little past the end so reordered frames still
    // reach the trim filter.
    const bool copy = os->mode == StreamMode::Copy;
    // With start 10 and duration 20, a copied stream ends at dts 30 and a decoded one at pts 31.
    const double endCheck = copy && packet->dts != AV_NOPTS_VALUE
        ? double(packet->dts - os->startOffset) * av_q2d(os->in->time_base) : seconds;
    if (plan.duration > 0 && endCheck >= 0) {
        const double end = plan.start + plan.duration + (copy ? 0.0 : 1.0);
        if (endCheck >= end) {
            os->inputDone = true;
            return true;
        }
    }
    progress(seconds);
    if (os->mode == StreamMode::Copy) {
        // Timestamps are shifted by the start offset and rescaled to the output base; pos is
        // cleared because a byte position in the source means nothing in the destination.
        AVPacket *pkt = packet.get();
        if (pkt->pts != AV_NOPTS_VALUE)
            pkt->pts -= os->startOffset;
        if (pkt->dts != AV_NOPTS_VALUE)
            pkt->dts -= os->startOffset;
        av_packet_rescale_ts(pkt, os->in->time_base, os->out->time_base);
        pkt->pos = -1;
        return enqueue(WorkItem::Packet, os, nullptr, pkt);
    }
    return decode(os, packet.get());
}

bool ConversionJob::State::decode(OutStream *os, const AVPacket *pkt)
{
    // A rejected packet counts as damage and is skipped, and the job goes on.
    int rc = avcodec_send_packet(os->decoder.get(), pkt);
    if (rc < 0 && rc != AVERROR_EOF) {
        warnDamaged();
        return true;
    }
    while (true) {
        rc = avcodec_receive_frame(os->decoder.get(), frame.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0) {
            warnDamaged();
            return true;
        }
        // Frames flagged as corrupt are still used, with only the warning.
        if (frame->decode_error_flags || (frame->flags & AV_FRAME_FLAG_CORRUPT))
            warnDamaged();
        const bool ok = filterFrame(os, frame.get());
        av_frame_unref(frame.get());
        // Draining stops at the size limit.
        if (!ok || aborted() || sizeReached)
            return ok;
    }
}

bool ConversionJob::State::filterFrame(OutStream *os, AVFrame *decoded)
{
    // The best-effort timestamp minus the start offset; a frame without one gets the predicted
    // nextPts, or 0 when it is the first.
    int64_t pts = decoded->best_effort_timestamp;
    pts = pts == AV_NOPTS_VALUE ? (os->nextPts == AV_NOPTS_VALUE ? 0 : os->nextPts)
                                : pts - os->startOffset;
    decoded->pts = pts;
    const AVRational tb = os->in->time_base;
    if (os->video)
        os->nextPts = pts + std::max<int64_t>(1, av_rescale_q(1, av_inv_q(source.frameRate), tb));
    else
        os->nextPts = pts + av_rescale_q(decoded->nb_samples, AVRational{1, decoded->sample_rate}, tb);

    // The chain is built from the first decoded frame, whose format and size it takes.
    if (!os->chainBuilt) {
        std::string error;
        const bool built = os->video
            ? buildVideoChain(decoded, tb, source.frameRate, plan.video, cut, &os->chain, &error)
            : buildAudioChain(decoded, tb, plan.audio, cut,
                              (os->encoder->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)
                                  ? 0 : os->encoder->frame_size,
                              &os->chain, &error);
        if (!built)
            return fail(kErrorConversion, "The conversion filters cannot be set up: " + error);
        os->chainBuilt = true;
    }
    // KEEP_REF leaves the caller owning the decoded frame, which the caller unrefs afterwards.
    if (av_buffersrc_add_frame_flags(os->chain.source, decoded, AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
        return fail(kErrorConversion, "A frame could not be converted.");
    return pullFiltered(os);
}

bool ConversionJob::State::pullFiltered(OutStream *os)
{
    while (true) {
        const int rc = av_buffersink_get_frame(os->chain.sink, filtered.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return fail(kErrorConversion, "A frame could not be converted: " + errorText(rc));
        AVFrame *f = filtered.get();
        // Filter output is moved from the sink's time base to the encoder's.
        if (f->pts != AV_NOPTS_VALUE)
            f->pts = av_rescale_q(f->pts, av_buffersink_get_time_base(os->chain.sink),
                                  os->encoder->time_base);
        if (os->video) {
            // A cleared picture type leaves the choice of frame types to the encoder.
            f->pict_type = AV_PICTURE_TYPE_NONE;
            f->sample_aspect_ratio = plan.video.sampleAspect;
        }
        // enqueue moves the frame's data into the item, leaving filtered empty for the next get.
        if (!enqueue(WorkItem::Frame, os, f, nullptr))
            return false;
        if (sizeReached)
            return true;
    }
}

bool ConversionJob::State::encode(OutStream *os, AVFrame *toEncode)
{
    // A null frame starts draining the encoder, which is what a Flush item does.
    int rc = avcodec_send_frame(os->encoder.get(), toEncode);
    if (rc < 0 && rc != AVERROR_EOF)
        return fail(kErrorConversion, std::string(os->video ? "The video" : "The sound")
                        + " could not be encoded: " + errorText(rc));
    // Encoded video frames are counted for the frames-per-second figure in progress reports.
    if (os->video && toEncode)
        ++videoFrames;
    while (true) {
        rc = avcodec_receive_packet(os->encoder.get(), encoded.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return fail(kErrorConversion, std::string(os->video ? "The video" : "The sound")
                            + " could not be encoded: " + errorText(rc));
        // Packets move from the encoder's time base to the stream's before interleaving.
        av_packet_rescale_ts(encoded.get(), os->encoder->time_base, os->out->time_base);
        if (!write(os, encoded.get()))
            return false;
    }
}

bool ConversionJob::State::write(OutStream *os, AVPacket *pkt)
{
    pkt->stream_index = os->out->index;
    const int rc = av_interleaved_write_frame(output, pkt);
    if (rc < 0)
        return fail(kErrorWrite, "Writing the destination file failed: " + errorText(rc));
    // Reserve example: a 10485760-byte limit gives 419430 (one twenty-fifth), while 1048576 gives
    // the 65536 floor because its twenty-fifth, 41943, is smaller.
    if (plan.sizeLimitBytes > 0 && output->pb) {
        // Stop early enough that the container's closing data still fits.
        const int64_t reserve = std::max<int64_t>(64 * 1024, plan.sizeLimitBytes / 25);
        if (avio_tell(output->pb) >= plan.sizeLimitBytes - reserve)
            sizeReached = true;
    }
    return true;
}

// Made-up frames (silence, black) up to the time the source has reached.
bool ConversionJob::State::fillMadeUp(double seconds)
{
    // The time reached only grows, so out-of-order packets never move it back.
    reached = std::max(reached, seconds);
    return filler.fillTo(reached, [this](AVStream *stream, AVFrame *made) {
        for (auto &os : streams)
            if (os->in == stream) {
                // The offset is added because filterFrame subtracts it again.
                made->best_effort_timestamp += os->startOffset;
                return os->inputDone || filterFrame(os.get(), made);
            }
        // Made-up frames for streams that have no output are ignored.
        return true;
    });
}

bool ConversionJob::State::flush()
{
    if (sizeReached)
        return true; // close at the limit; frames still inside the encoders are dropped
    // Made-up frames are filled one filler frame period past the furthest time reached.
    if (!fillMadeUp(reached + 1.0 / StreamFiller::kFps))
        return false;
    for (auto &os : streams) {
        // Copied streams hold nothing in a decoder or encoder.
        if (os->mode != StreamMode::Encode)
            continue;
        // A null packet drains the decoder; a null frame then ends the filter source so the chain
        // gives up its last frames.
        if (!decode(os.get(), nullptr))
            return false;
        if (os->chainBuilt) {
            if (av_buffersrc_add_frame_flags(os->chain.source, nullptr, 0) < 0 || !pullFiltered(os.get()))
                return fail(kErrorConversion, "The last frames could not be converted.");
        }
        if (sizeReached)
            return true;
        // Flush is queued after the stream's last frames, so the writer drains the encoder only
        // after encoding them.
        if (!enqueue(WorkItem::Flush, os.get(), nullptr, nullptr))
            return false;
    }
    return !stopping();
}

} // namespace ffmpeg

namespace ffmpeg {

bool ConversionJob::State::enqueue(WorkItem::Kind kind, OutStream *os, AVFrame *f, AVPacket *pkt)
{
    // The item takes over the frame's and packet's data by moving references, so the caller's
    // objects come back empty and can be reused.
    WorkItem item;
    item.kind = kind;
    item.stream = os;
    if (f) {
        item.frame.reset(av_frame_alloc());
        av_frame_move_ref(item.frame.get(), f);
    }
    if (pkt) {
        item.packet.reset(av_packet_alloc());
        av_packet_move_ref(item.packet.get(), pkt);
    }
    // The push fails when the job is stopping; the item and its data are then freed.
    return queue.push(std::move(item), [this] { return stopping(); });
}

// The writing thread: encodes frames and writes packets in queue order until
// the reader says it is done, the job stops or the size limit is reached.
void ConversionJob::State::writeQueued()
{
    WorkItem item;
    while (queue.pop(&item, [this] { return stopping(); })) {
        if (item.kind == WorkItem::Done)
            return;
        // After the limit is reached, items are still popped so the reader never blocks on a full
        // queue.
        if (sizeReached)
            continue; // the rest is dropped; the file closes at the limit
        // Errors in encode or write go through fail(), which makes the next pop return false.
        if (item.kind == WorkItem::Frame)
            encode(item.stream, item.frame.get());
        else if (item.kind == WorkItem::Packet)
            write(item.stream, item.packet.get());
        else
            encode(item.stream, nullptr);
        // Resetting releases the frame and packet before the next wait.
        item = WorkItem{};
    }
}

} // namespace ffmpeg
