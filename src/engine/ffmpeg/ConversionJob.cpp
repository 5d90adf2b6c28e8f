/*
 * Runs one conversion from a source file or an effect script into a staged temporary output, which
 * is moved onto its final name only when complete. run opens the input and makes the plan, adds
 * copied or re-encoded output streams, writes the header, then converts on two threads. The
 * calling thread reads, decodes and filters, and a writer thread encodes and muxes; a WorkQueue
 * bounded in items and bytes joins them. State holds everything both threads touch, with failed,
 * sizeReached and videoFrames atomic. After the writer is joined, the trailer is written, the file
 * is committed or discarded, and a short-source warning and final progress follow.
 */
#include "engine/ffmpeg/ConversionJob.h"

#include "engine/ffmpeg/EngineErrors.h"
#include "engine/ffmpeg/FilterGraphs.h"
#include "engine/ffmpeg/OutputHelpers.h"
#include "engine/ffmpeg/StagedOutput.h"
#include "engine/ffmpeg/StreamFiller.h"
#include "engine/ffmpeg/TimestampContinuity.h"
#include "engine/script/ScriptRender.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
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

// One output stream together with the input stream feeding it, and how far each thread has got
// with it.
struct OutStream
{
    bool video = false;
    StreamMode mode = StreamMode::None;
    // The source stream, or the filler's made-up stream when the source lacks one; every input
    // timestamp of this stream is in its time base.
    AVStream *in = nullptr;
    AVStream *out = nullptr;
    CodecPtr decoder;
    CodecPtr encoder;
    FilterChain chain;
    bool chainBuilt = false;
    BsfPtr bsf;              // repackaging of copied packets the muxer needs
    int64_t startOffset = 0; // the source's start time in the input time base
    // Expected timestamp of the next decoded frame, already shifted by startOffset. It stands in
    // for a frame without a timestamp and closes the filter source at flush.
    int64_t nextPts = AV_NOPTS_VALUE;
    // Set once the stream has been read past the planned end; later packets and made-up frames for
    // it are skipped.
    bool inputDone = false;
    int64_t decoded = 0;     // frames decoded (or packets copied)
    double decodedEnd = 0;   // seconds from the source's start reached
    // Writing thread only.
    int64_t lastDts = AV_NOPTS_VALUE;
    std::deque<PacketPtr> held; // waiting for the other streams (size limit)
    double submitted = 0;       // seconds of the last packet written
    // No more packets will come for this stream, so releaseHeld stops waiting for it.
    bool ended = false;
};

std::string clockText(double seconds)
{
    const long s = std::lround(std::max(0.0, seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

// Work handed from the reading thread (demux, decode, filter) to the
// writing thread (encode, mux).
struct WorkItem
{
    // Frame goes to encode and Packet to write. Flush drains that stream's encoder, and Done ends
    // the writer thread.
    enum Kind { Frame, Packet, Flush, Done } kind = Done;
    OutStream *stream = nullptr;
    FramePtr frame;
    PacketPtr packet;
    size_t bytes = 0; // the data it holds

    // Counts the packet payload plus every buffer of the frame, so the byte budget sees what
    // pictures really hold.
    void measure()
    {
        bytes = packet ? size_t(packet->size) : 0;
        if (frame)
            for (const AVBufferRef *buf : frame->buf)
                bytes += buf ? buf->size : 0;
    }
};

// A bounded queue: the reader waits when the writer falls behind, so memory
// stays small whatever the length of the source. Bounded by count and by
// bytes: a few large pictures fill it as much as many sound frames.
class WorkQueue
{
public:
    static constexpr size_t kCapacity = 16;
    static constexpr size_t kByteBudget = 3 << 20; // two 1280x720 pictures; one item always fits

    // False when the job is stopping and the item was not queued.
    bool push(WorkItem item, const std::function<bool()> &stopping)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // A full count always waits. The byte check is skipped when the queue is empty, so a
        // single item larger than the budget still goes in. The timed wait lets stopping() be
        // rechecked even when no notify comes.
        while (m_items.size() >= kCapacity || (!m_items.empty() && m_bytes + item.bytes > kByteBudget)) {
            if (stopping())
                return false;
            m_changed.wait_for(lock, std::chrono::milliseconds(20));
        }
        m_bytes += item.bytes;
        m_items.push_back(std::move(item));
        m_changed.notify_all();
        return true;
    }

    // False when the job is stopping.
    bool pop(WorkItem *item, const std::function<bool()> &stopping)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Stopping wins over pending items: the writer quits with work still queued, just as push
        // refuses new work.
        while (m_items.empty() || stopping()) {
            if (stopping())
                return false;
            m_changed.wait_for(lock, std::chrono::milliseconds(20));
        }
        *item = std::move(m_items.front());
        m_items.pop_front();
        // bytes was set by measure before push, so the running total stays in step with the items
        // held.
        m_bytes -= item->bytes;
        m_changed.notify_all();
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<WorkItem> m_items;
    size_t m_bytes = 0;
};

} // namespace

// Everything one job holds. Fields marked atomic are set or read by both the reading and the
// writing thread.
struct ConversionJob::State
{
    JobSettings settings;
    JobCallbacks callbacks;
    // Owned by the caller and may be null; aborted() treats null as never aborted.
    const std::atomic<bool> *abort = nullptr;

    SourceInfo source;
    JobPlan plan;
    RangeCut cut;
    InputPtr input;
    // An effect script renders decoded frames; `input` then only holds the
    // descriptions of its picture and sound streams.
    std::unique_ptr<avs::ScriptRender> script;
    std::unique_ptr<TimestampContinuity> continuity;
    StreamFiller filler;
    double reached = 0; // seconds of the source read so far
    AVFormatContext *output = nullptr;
    bool outputCreated = false;
    std::vector<std::unique_ptr<OutStream>> streams;
    // Reused buffers. packet and frame belong to the reading thread and encoded to the writer;
    // filtered is emptied into each queued item.
    PacketPtr packet{av_packet_alloc()};
    PacketPtr encoded{av_packet_alloc()};
    FramePtr frame{av_frame_alloc()};
    FramePtr filtered{av_frame_alloc()};

    std::unique_ptr<StagedOutput> staged;
    bool nameTaken = false; // finished, but the output's name was taken meanwhile and kept
    std::atomic<bool> failed{false};
    bool warned = false;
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
    // Only the first failure is reported, and none while aborted, though failed is set either way.
    // It returns false so callers can end with return fail(...).
    bool fail(long code, const std::string &text)
    {
        if (!failed.exchange(true) && !aborted())
            report(code, text);
        return false;
    }
    void warn(const std::string &text)
    {
        if (callbacks.warning)
            callbacks.warning(text);
    }
    // Damaged input is reported at most once per job, however many bad packets follow.
    void warnDamaged()
    {
        if (warned)
            return;
        warned = true;
        report(kWarningDamagedInput, damagedSourceWarning(settings.inputFile));
        warn(damagedSourceLogLine(settings.inputFile));
    }

    bool openInput();
    bool openScript();
    bool transcodeScript();
    bool createOutput();
    void writeTags();
    bool addVideoStream();
    bool addAudioStream();
    CodecPtr openAudioEncoder(int64_t bitRate);
    bool openDecoder(OutStream *os);
    bool addCopyStream(OutStream *os);
    bool openFile();
    void discardUnused();
    void seekToStart();
    bool transcode();
    bool handlePacket(OutStream *os);
    bool decode(OutStream *os, const AVPacket *pkt);
    bool filterFrame(OutStream *os, AVFrame *decoded);
    bool pullFiltered(OutStream *os);
    bool encode(OutStream *os, AVFrame *toEncode);
    bool write(OutStream *os, AVPacket *pkt);
    bool submit(OutStream *os, AVPacket *pkt);
    bool releaseHeld();
    // Packets are held back only when a size limit can cut the file short and there is more than
    // one stream to keep in step.
    bool holding() const { return plan.sizeLimitBytes > 0 && streams.size() > 1; }
    bool copyPacket(OutStream *os, AVPacket *pkt);
    bool checkDecoded();
    void checkLength();
    bool commit();
    bool flush();
    bool fillMadeUp(double seconds);
    bool stopping() const { return aborted() || failed; }
    bool enqueue(WorkItem::Kind kind, OutStream *os, AVFrame *f, AVPacket *pkt);
    void writeQueued();
    bool convert();
    double packetSeconds(const OutStream *os, const AVPacket *pkt) const;
    void progress(double seconds);
    void removeOutput();
};

ConversionJob::ConversionJob(JobSettings settings, JobCallbacks callbacks, const std::atomic<bool> *abort)
    : d(new State)
{
    d->settings = std::move(settings);
    d->callbacks = std::move(callbacks);
    d->abort = abort;
}

// Discards a half-written output when run did not commit it; removeOutput does nothing when no
// output context is open.
ConversionJob::~ConversionJob()
{
    d->removeOutput();
    delete d;
}

bool ConversionJob::outputNameTaken() const
{
    return d->nameTaken;
}

bool ConversionJob::run()
{
    State &s = *d;
    // The order matters: the plan chosen in openInput gives the muxer and the streams createOutput
    // adds, and openFile needs those streams to write the header.
    if (!s.openInput() || !s.createOutput() || !s.openFile()) {
        s.removeOutput();
        return false;
    }
    // checkDecoded runs only after a successful convert, so a stream with nothing decoded fails
    // before the trailer is written.
    const bool ok = s.convert() && s.checkDecoded();
    const int trailer = ok ? av_write_trailer(s.output) : 0;
    // An abort after a good trailer still discards the file.
    if (!ok || trailer < 0 || s.aborted()) {
        if (ok && trailer < 0)
            s.fail(kErrorWrite, cannotFinishMessage(*s.staged, s.settings.outputFile, trailer, "convert again"));
        s.removeOutput();
        return false;
    }
    if (!s.commit()) {
        s.removeOutput();
        return false;
    }
    s.checkLength();
    if (s.callbacks.progress) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - s.started).count();
        // The final report gives the end of the planned range. For example, start 10 s, no
        // duration and a 60 s source give 10 + 50 = 60 seconds.
        const long seconds = static_cast<long>(
            s.plan.start + std::max(0.0, s.plan.duration > 0 ? s.plan.duration : s.source.durationSeconds - s.plan.start));
        // Frames per second are averaged over the whole job.
        s.callbacks.progress(100, seconds, elapsed > 0 ? static_cast<long>(double(s.videoFrames) / elapsed) : 0);
    }
    return true;
}

// Reads, decodes and filters on this thread while a second thread encodes
// and writes, the two joined by a bounded queue.
bool ConversionJob::State::convert()
{
    // discardUnused needs the streams createOutput built, and seekToStart must come before the
    // first read.
    discardUnused();
    seekToStart();
    std::thread writer([this] { writeQueued(); });
    bool ok = transcode() && flush();
    // Done is queued even after a failure so the writer leaves its loop. If push refuses it
    // because the job is stopping, the writer's pop sees the same stopping() and returns too.
    ok = enqueue(WorkItem::Done, nullptr, nullptr, nullptr) && ok;
    writer.join();
    // A failure the writer hit sets failed, so it shows here even when the reading side succeeded.
    return ok && !stopping();
}

bool ConversionJob::State::openInput()
{
    std::string why;
    if (avs::isScriptPath(settings.inputFile)) {
        if (!openScript())
            return false;
    } else {
        input = openSource(settings.inputFile, abort, &why);
        if (!input)
            return fail(kErrorOpenSource, message(why, "Check that the source is a sound or video file that plays."));
    }
    // A script's source was already described by openScript.
    if (!script && !describeSource(input.get(), &source))
        return fail(kErrorNoStreams, message("The source " + settings.inputFile + " holds neither sound nor video.",
                                             "Choose a sound or video file."));
    continuity = std::make_unique<TimestampContinuity>(input.get());
    // Made-up streams are added to source before makePlan, so the plan and addVideoStream or
    // addAudioStream see them.
    if (settings.fillMissingStreams)
        filler.addMissing(&source);
    PlanError error;
    if (!makePlan(settings, source, &plan, &error))
        return fail(error.code, error.text);
    for (const std::string &warning : plan.warnings)
        warn(settings.inputFile + ": " + warning);
    // The filler and the trim filters both start at the planned start.
    filler.startAt(plan.start);
    cut.start = plan.start;
    cut.duration = plan.duration;
    return true;
}

// Reads the script, builds its graph and describes its picture and sound
// as the streams of a source (decoded frames: there is nothing to copy).
bool ConversionJob::State::openScript()
{
    std::string why;
    avs::ClipPtr clip;
    const std::string hint = "Correct the script and convert again.";
    if (!avs::loadScriptFile(settings.inputFile, &clip, &why))
        return fail(kErrorOpenSource, message(settings.inputFile + ": " + why, hint));
    script = std::make_unique<avs::ScriptRender>(abort);
    if (!script->build(clip, &why))
        return fail(kErrorOpenSource, message(settings.inputFile + ": " + why, hint));
    avs::describeClip(*clip, &source);
    // input gets a bare context whose streams only describe the script's picture and sound, so
    // later lookups through input->streams work as for a file.
    input.reset(avformat_alloc_context());
    for (const bool video : {true, false}) {
        if (video ? !source.hasVideo() : !source.hasAudio())
            continue;
        // A failed context allocation and a failed stream both end here with the same
        // out-of-memory message.
        AVStream *stream = input ? avformat_new_stream(input.get(), nullptr) : nullptr;
        if (!stream)
            return fail(kErrorOpenSource, message("Out of memory reading " + settings.inputFile + ".", hint));
        stream->codecpar->codec_type = video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
        stream->time_base = script->timeBase(video);
    }
    return true;
}

void ConversionJob::State::removeOutput()
{
    if (!output)
        return;
    // The context is always closed, but the temporary file is discarded only if openFile got as
    // far as creating it.
    closeOutput(&output);
    if (outputCreated && staged)
        staged->discard();
    outputCreated = false;
}

// Moves the complete output onto its final name (replacing what is there
// only when the job may). A name taken meanwhile is no error: the finished
// file is removed and the job ends without output.
bool ConversionJob::State::commit()
{
    std::string error;
    switch (commitOutput(&output, *staged, settings.replaceOutput, settings.outputFile, &error)) {
    case StagedOutput::Commit::Done:
        return true;
    case StagedOutput::Commit::NameTaken:
        nameTaken = true;
        return false;
    case StagedOutput::Commit::Failed:
        break;
    }
    return fail(kErrorWrite, message(error, "Choose an existing destination folder and convert again."));
}

bool ConversionJob::State::createOutput()
{
    // Temporary files that crashed or killed jobs left here go first.
    StagedOutput::removeStale(settings.outputFile);
    staged = std::make_unique<StagedOutput>(settings.outputFile);
    // The muxer writes to the temporary path; commit later moves that file onto outputFile.
    if (avformat_alloc_output_context2(&output, plan.muxer, nullptr, staged->temporaryPath().c_str()) < 0)
        return fail(kErrorCreateOutput,
                    message("Cannot prepare " + settings.outputFile + ".", "Choose another destination format."));
    // The output's I/O gets the job's abort flag through interruptCallback.
    output->interrupt_callback.callback = interruptCallback;
    output->interrupt_callback.opaque = const_cast<std::atomic<bool> *>(abort);
    // Video is added before sound, so the output's streams are in that order.
    if (plan.video.mode != StreamMode::None && !addVideoStream())
        return false;
    if (plan.audio.mode != StreamMode::None && !addAudioStream())
        return false;
    if (settings.tagsEnabled)
        writeTags();
    return true;
}

void ConversionJob::State::writeTags()
{
    ffmpeg::writeTags(output, settings.tagTitle, settings.tagAuthor, settings.tagComment);
}

bool ConversionJob::State::openDecoder(OutStream *os)
{
    const AVCodec *codec = avcodec_find_decoder(os->in->codecpar->codec_id);
    // An unknown codec leaves the context null, which fails with the same message as a decoder
    // that will not open.
    os->decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
    const std::string what = std::string("The ") + (os->video ? "video" : "sound") + " of " + settings.inputFile + " ("
                             + avcodec_get_name(os->in->codecpar->codec_id) + ") cannot be decoded.";
    const std::string hint = std::string("Leave the ") + (os->video ? "video" : "sound")
                             + " out (\"Empty\") or convert the source with another program first.";
    if (!os->decoder)
        return fail(kErrorOpenSource, message(what, hint));
    avcodec_parameters_to_context(os->decoder.get(), os->in->codecpar);
    // The decoder needs the packets' time base to read their timestamps.
    os->decoder->pkt_timebase = os->in->time_base;
    // Decoders give the same frames with any number of threads. Left to
    // choose, the libraries take one more than the cores; this thread's
    // own work (reading, filtering) already keeps one busy beside them, and
    // each extra decoding thread holds pictures of its own.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    // A thread setting of zero or less means one thread per core, with at least one.
    os->decoder->thread_count = settings.threads > 0 ? settings.threads : cores;
    if (avcodec_open2(os->decoder.get(), codec, nullptr) < 0)
        return fail(kErrorOpenSource, message(what, hint));
    return true;
}

bool ConversionJob::State::addCopyStream(OutStream *os)
{
    if (!addCopiedStream(output, os->in, false, &os->out, &os->bsf))
        return fail(kErrorConversion, message(std::string("Cannot copy the ") + (os->video ? "video" : "sound") + " of "
                                                  + settings.inputFile + ".",
                                              "Choose a codec other than \"Same\"."));
    return true;
}

bool ConversionJob::State::addVideoStream()
{
    auto os = std::make_unique<OutStream>();
    os->video = true;
    os->mode = plan.video.mode;
    os->in = filler.stream(true) ? filler.stream(true) : input->streams[source.videoIndex];
    if (os->mode == StreamMode::Copy) {
        if (!addCopyStream(os.get()))
            return false;
        streams.push_back(std::move(os));
        return true;
    }
    // With a script, a stream that has an index in input is fed rendered frames and opens no
    // decoder; every other stream opens one.
    if (!(script && os->in->index >= 0) && !openDecoder(os.get()))
        return false;
    const VideoPlan &v = plan.video;
    os->encoder.reset(avcodec_alloc_context3(v.encoder));
    AVCodecContext *enc = os->encoder.get();
    enc->width = v.width;
    enc->height = v.height;
    enc->pix_fmt = v.pixelFormat;
    // The encoder ticks once per frame; for example, 25 fps gives a time base of 1/25.
    enc->time_base = av_inv_q(v.frameRate);
    enc->framerate = v.frameRate;
    enc->sample_aspect_ratio = v.sampleAspect;
    enc->bit_rate = v.bitRate;
    enc->rc_min_rate = v.minRate;
    enc->rc_max_rate = v.maxRate;
    // The buffer size is clamped to fit the int field.
    enc->rc_buffer_size = static_cast<int>(std::min<int64_t>(v.bufferSize, INT32_MAX));
    if (v.qMin > 0)
        enc->qmin = v.qMin;
    if (v.qMax > 0)
        enc->qmax = v.qMax;
    if (v.noBFrames)
        enc->max_b_frames = 0;
    enc->codec_tag = v.fourcc;
    enc->thread_count = settings.threads;
    if (v.encoder->capabilities & AV_CODEC_CAP_EXPERIMENTAL)
        enc->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    // Containers that keep codec headers globally need the encoder to put them in extradata
    // instead of the stream.
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int rc = avcodec_open2(enc, v.encoder, nullptr);
    if (rc < 0)
        return fail(kErrorConversion,
                    message(std::string("The video encoder ") + v.encoder->name + " refused " + std::to_string(v.width)
                                + "x" + std::to_string(v.height) + " at "
                                + std::to_string(av_q2d(v.frameRate)).substr(0, 5) + " fps: " + errorText(rc) + ".",
                            "Choose another resolution, frame rate or video codec."));
    os->out = avformat_new_stream(output, nullptr);
    if (!os->out)
        return fail(kErrorConversion, message("Cannot add a video stream to " + settings.outputFile + ".",
                                              "Choose another destination format."));
    avcodec_parameters_from_context(os->out->codecpar, enc);
    // The muxer may change this time base when the header is written, so packets are later
    // rescaled to os->out->time_base as it stands then.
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
    // The channel layout is the default one for the planned channel count.
    av_channel_layout_default(&enc->ch_layout, a.channels);
    enc->bit_rate = bitRate;
    // Timestamps count samples; for example, 48000 Hz gives a time base of 1/48000.
    enc->time_base = AVRational{1, a.sampleRate};
    enc->thread_count = 1; // no sound encoder of the lists works in threads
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
    if (!(script && os->in->index >= 0) && !openDecoder(os.get()))
        return false;
    os->encoder = openAudioEncoder(plan.audio.bitRate);
    // A refused bit rate is retried once with 0.
    if (!os->encoder && plan.audio.bitRate > 0)
        os->encoder = openAudioEncoder(0); // the encoder's own rate for this sound
    if (!os->encoder)
        return fail(kErrorConversion, message(std::string("The sound encoder ") + plan.audio.encoder->name + " refused "
                                                  + std::to_string(plan.audio.sampleRate) + " Hz, "
                                                  + std::to_string(plan.audio.channels) + " channels.",
                                              "Choose another sample rate, channel count or sound codec."));
    os->out = avformat_new_stream(output, nullptr);
    if (!os->out)
        return fail(kErrorConversion, message("Cannot add a sound stream to " + settings.outputFile + ".",
                                              "Choose another destination format."));
    avcodec_parameters_from_context(os->out->codecpar, os->encoder.get());
    os->out->time_base = os->encoder->time_base;
    streams.push_back(std::move(os));
    return true;
}

bool ConversionJob::State::openFile()
{
    // Formats flagged AVFMT_NOFILE do their own I/O and get no file opened here.
    if (!(output->oformat->flags & AVFMT_NOFILE)) {
        const int rc = avio_open2(&output->pb, staged->temporaryPath().c_str(), AVIO_FLAG_WRITE,
                                  &output->interrupt_callback, nullptr);
        if (rc < 0)
            return fail(kErrorCreateOutput, message(cannotCreateText(settings.outputFile, rc),
                                                    "Choose a destination folder you can write to."));
    }
    // Set before the header, so a refused header still discards the created file.
    outputCreated = true;
    AVDictionary *options = muxerOptions(plan.muxer, plan.dvd);
    const int rc = avformat_write_header(output, &options);
    av_dict_free(&options);
    if (rc < 0)
        return fail(kErrorImpossible, message(std::string("\"") + plan.format->text
                                                  + "\" files cannot hold these streams: " + errorText(rc) + ".",
                                              "Choose another codec or destination format."));
    for (auto &os : streams) {
        // startOffset is the source's start time in each stream's time base. For example, 1400000
        // µs in a 1/90000 stream gives 126000. Every timestamp is later shifted by it, so the
        // output starts near zero.
        const int64_t start = input->start_time == AV_NOPTS_VALUE ? 0 : input->start_time;
        os->startOffset = av_rescale_q(start, AV_TIME_BASE_Q, os->in->time_base);
    }
    return true;
}

// Streams the output does not carry (a second sound track, subtitles, the
// picture of a sound-only output) are skipped by the demuxer instead of
// read and dropped.
void ConversionJob::State::discardUnused()
{
    // A script's input has only stream descriptions and is never demuxed.
    if (script)
        return;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream *stream = input->streams[i];
        const bool used = std::any_of(streams.begin(), streams.end(),
                                      [stream](const auto &os) { return os->in == stream; });
        if (!used)
            stream->discard = AVDISCARD_ALL;
    }
}

void ConversionJob::State::seekToStart()
{
    if (plan.start <= 0 || script) // a script's range is cut by the trim filters alone
        return;
    const int64_t origin = input->start_time == AV_NOPTS_VALUE ? 0 : input->start_time;
    // The target is in AV_TIME_BASE units; for example, start 12.5 s with origin 0 gives 12500000.
    const int64_t target = origin + static_cast<int64_t>(plan.start * AV_TIME_BASE);
    // Seek to the key frame before the start; the trim filters drop the rest.
    if (avformat_seek_file(input.get(), -1, std::numeric_limits<int64_t>::min(), target, target, 0) < 0)
        avformat_seek_file(input.get(), -1, std::numeric_limits<int64_t>::min(), origin, origin, 0);
}

double ConversionJob::State::packetSeconds(const OutStream *os, const AVPacket *pkt) const
{
    // pts is preferred and dts is the fallback. -1 means unknown, which progress ignores and which
    // never raises reached in fillMadeUp.
    const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
    if (ts == AV_NOPTS_VALUE)
        return -1;
    return static_cast<double>(ts - os->startOffset) * av_q2d(os->in->time_base);
}

void ConversionJob::State::progress(double seconds)
{
    const Clock::time_point now = Clock::now();
    // Reports are throttled to one per kProgressInterval seconds.
    if (!callbacks.progress || seconds < 0 || std::chrono::duration<double>(now - lastProgress).count() < kProgressInterval)
        return;
    lastProgress = now;
    const double length = plan.duration > 0 ? plan.duration : source.durationSeconds - plan.start;
    double percent = length > 0 ? (seconds - plan.start) * 100.0 / length : 0;
    // The percentage is clamped to 1 to 99, so only run's final report says 100.
    percent = std::clamp(percent, 1.0, 99.0);
    const double elapsed = std::chrono::duration<double>(now - started).count();
    callbacks.progress(static_cast<long>(percent), static_cast<long>(seconds),
                       elapsed > 0 ? static_cast<long>(double(videoFrames) / elapsed) : 0);
}

bool ConversionJob::State::transcode()
{
    if (script)
        return transcodeScript();
    while (!stopping() && !sizeReached) {
        const int rc = av_read_frame(input.get(), packet.get());
        // EAGAIN means no data yet, not an end, so it waits briefly and reads again.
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
        // A packet of a stream without an output leaves os null and is only unreferenced.
        for (auto &candidate : streams)
            if (candidate->in->index == packet->stream_index)
                os = candidate.get();
        // Every packet, used or not, goes through continuity before its time is read.
        continuity->adjust(packet.get(), input->streams[packet->stream_index]);
        const double seconds = os ? packetSeconds(os, packet.get()) : -1;
        // Packets of finished streams are skipped, and the filler catches up only after a used
        // packet has been handled.
        const bool ok = !os || os->inputDone || (handlePacket(os) && fillMadeUp(seconds));
        av_packet_unref(packet.get());
        if (!ok)
            return false;
        // Reading stops once every stream has passed its end, without waiting for the end of the
        // file.
        if (std::all_of(streams.begin(), streams.end(), [](const auto &o) { return o->inputDone; }))
            break;
    }
    return !aborted() && !failed;
}

// The frames a script renders go to the encoders like decoded frames.
bool ConversionJob::State::transcodeScript()
{
    while (!stopping() && !sizeReached) {
        bool video = false;
        const int rc = script->next(frame.get(), &video);
        if (rc < 0)
            return aborted() ? false
                             : fail(kErrorConversion,
                                    message("Cannot render " + settings.inputFile + ": " + script->error() + ".",
                                            "Correct the script and convert again."));
        if (rc == 0)
            break;
        // The match also requires the stream to be input's own, so a filler stream with the same
        // index is not taken.
        const int index = video ? source.videoIndex : source.audioIndex;
        OutStream *os = nullptr;
        for (auto &candidate : streams)
            if (candidate->in->index == index && candidate->in == input->streams[index])
                os = candidate.get();
        const double seconds = frame->pts == AV_NOPTS_VALUE
                                   ? -1
                                   : double(frame->pts) * av_q2d(input->streams[index]->time_base);
        // Rendered streams end one second past the planned end, like decoded ones, so the trim
        // filters get every frame they need.
        if (os && plan.duration > 0 && seconds >= plan.start + plan.duration + 1.0)
            os->inputDone = true;
        bool ok = true;
        if (os && !os->inputDone) {
            // filterFrame reads best_effort_timestamp. A zero duration makes nextPts step by the
            // frame rate.
            frame->best_effort_timestamp = frame->pts;
            frame->pkt_duration = 0;
            progress(seconds);
            ok = filterFrame(os, frame.get()) && fillMadeUp(seconds);
        }
        av_frame_unref(frame.get());
        if (!ok)
            return false;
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
    // For a copied stream, the end is checked by dts, so every packet before the end in decoding
    // order is kept.
    const double endCheck = copy && packet->dts != AV_NOPTS_VALUE
                                ? double(packet->dts - os->startOffset) * av_q2d(os->in->time_base)
                                : seconds;
    if (plan.duration > 0 && endCheck >= 0) {
        // For example, start 10 and duration 30 stop a copied stream at dts 40 s and a decoded one
        // at 41 s.
        const double end = plan.start + plan.duration + (copy ? 0.0 : 1.0);
        if (endCheck >= end) {
            os->inputDone = true;
            return true;
        }
    }
    progress(seconds);
    if (os->mode == StreamMode::Copy) {
        AVPacket *pkt = packet.get();
        // Copied packets are shifted by startOffset here, since they bypass filterFrame, which
        // shifts decoded frames.
        if (pkt->pts != AV_NOPTS_VALUE)
            pkt->pts -= os->startOffset;
        if (pkt->dts != AV_NOPTS_VALUE)
            pkt->dts -= os->startOffset;
        return copyPacket(os, pkt);
    }
    return decode(os, packet.get());
}

// Hands a copied packet (through the stream's bit-stream filter, if any)
// to the writing thread.
bool ConversionJob::State::copyPacket(OutStream *os, AVPacket *pkt)
{
    ++os->decoded;
    const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
    if (ts != AV_NOPTS_VALUE)
        os->decodedEnd = std::max(os->decodedEnd, double(ts + pkt->duration) * av_q2d(os->in->time_base));
    const auto send = [this, os](AVPacket *p) {
        av_packet_rescale_ts(p, os->in->time_base, os->out->time_base);
        // The source byte position means nothing in the output.
        p->pos = -1;
        return enqueue(WorkItem::Packet, os, nullptr, p);
    };
    if (!os->bsf)
        return send(pkt);
    // A packet the bit-stream filter refuses is dropped with a damage warning, and the job goes
    // on.
    if (av_bsf_send_packet(os->bsf.get(), pkt) < 0) {
        warnDamaged();
        return true;
    }
    // One packet in may give several packets out, or none.
    while (av_bsf_receive_packet(os->bsf.get(), pkt) == 0)
        if (!send(pkt))
            return false;
    return true;
}

bool ConversionJob::State::decode(OutStream *os, const AVPacket *pkt)
{
    if (!os->decoder)
        return true; // a script's stream: its frames come rendered
    int rc = avcodec_send_packet(os->decoder.get(), pkt);
    // EOF is accepted because flush sends a null packet to a decoder that may already be drained.
    if (rc < 0 && rc != AVERROR_EOF) {
        warnDamaged();
        return true;
    }
    while (true) {
        rc = avcodec_receive_frame(os->decoder.get(), frame.get());
        // EAGAIN means the decoder needs more input, and EOF means it is drained; both end this
        // packet's work normally.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0) {
            warnDamaged();
            return true;
        }
        // Frames flagged as damaged still go on, after a single warning.
        if (frame->decode_error_flags || (frame->flags & AV_FRAME_FLAG_CORRUPT))
            warnDamaged();
        const bool ok = filterFrame(os, frame.get());
        av_frame_unref(frame.get());
        // When the job is stopping or the size limit is reached, pulling stops and frames left in
        // the decoder are dropped.
        if (!ok || aborted() || sizeReached)
            return ok;
    }
}

bool ConversionJob::State::filterFrame(OutStream *os, AVFrame *decoded)
{
    int64_t pts = decoded->best_effort_timestamp;
    // A frame without a timestamp takes nextPts, or 0 for the first one. Any other is shifted by
    // startOffset.
    pts = pts == AV_NOPTS_VALUE ? (os->nextPts == AV_NOPTS_VALUE ? 0 : os->nextPts) : pts - os->startOffset;
    decoded->pts = pts;
    const AVRational tb = os->in->time_base;
    // For example, 25 fps in a 1/90000 time base steps video by 3600. 1024 samples at 48000 Hz in
    // 1/48000 step sound by 1024.
    if (os->video)
        os->nextPts = pts
                      + (decoded->pkt_duration > 0
                             ? decoded->pkt_duration
                             : std::max<int64_t>(1, av_rescale_q(1, av_inv_q(source.frameRate), tb)));
    else
        os->nextPts = pts + av_rescale_q(decoded->nb_samples, AVRational{1, decoded->sample_rate}, tb);
    ++os->decoded;
    os->decodedEnd = std::max(os->decodedEnd, double(os->nextPts) * av_q2d(tb));

    // The chain is built from the first frame, since its source must match that frame's real
    // format.
    if (!os->chainBuilt) {
        std::string error;
        const bool built = os->video
                               ? buildVideoChain(decoded, tb, source.frameRate, plan.video, cut, settings.threads,
                                                 &os->chain, &error)
                               : buildAudioChain(decoded, tb, plan.audio, cut,
                                                 (os->encoder->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)
                                                     ? 0
                                                     : os->encoder->frame_size,
                                                 &os->chain, &error);
        if (!built)
            return fail(kErrorConversion, message(std::string("Cannot convert the ") + (os->video ? "picture" : "sound")
                                                      + " of " + settings.inputFile + ": " + error + ".",
                                                  "Choose other video or sound settings."));
        os->chainBuilt = true;
    }
    // KEEP_REF leaves the frame's data with the caller, who unreferences it.
    if (av_buffersrc_add_frame_flags(os->chain.source, decoded, AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
        return fail(kErrorConversion, message("A frame of " + settings.inputFile + " could not be converted.",
                                              "The source may be damaged; try another video setting."));
    return pullFiltered(os);
}

bool ConversionJob::State::pullFiltered(OutStream *os)
{
    while (true) {
        const int rc = av_buffersink_get_frame(os->chain.sink, filtered.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return fail(kErrorConversion,
                        message("A frame of " + settings.inputFile + " could not be converted: " + errorText(rc) + ".",
                                "The source may be damaged; try another video setting."));
        AVFrame *f = filtered.get();
        if (f->pts != AV_NOPTS_VALUE)
            f->pts = av_rescale_q(f->pts, av_buffersink_get_time_base(os->chain.sink), os->encoder->time_base);
        if (os->video) {
            // Clearing the picture type lets the encoder choose frame types itself.
            f->pict_type = AV_PICTURE_TYPE_NONE;
            f->sample_aspect_ratio = plan.video.sampleAspect;
        }
        // enqueue moves the frame's reference into the item, leaving filtered empty for the next
        // get_frame.
        if (!enqueue(WorkItem::Frame, os, f, nullptr))
            return false;
        if (sizeReached)
            return true;
    }
}

bool ConversionJob::State::encode(OutStream *os, AVFrame *toEncode)
{
    const auto encodeFailed = [this, os](int code) {
        return fail(kErrorConversion,
                    message(std::string(os->video ? "The video" : "The sound") + " encoder " + os->encoder->codec->name
                                + " failed: " + errorText(code) + ".",
                            std::string("Choose another ") + (os->video ? "video" : "sound") + " codec."));
    };
    // A null frame starts draining the encoder; EOF then means it was already drained.
    int rc = avcodec_send_frame(os->encoder.get(), toEncode);
    if (rc < 0 && rc != AVERROR_EOF)
        return encodeFailed(rc);
    // Only real pictures count toward the speed figure, not the flush call.
    if (os->video && toEncode)
        ++videoFrames;
    while (true) {
        rc = avcodec_receive_packet(os->encoder.get(), encoded.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return encodeFailed(rc);
        // Encoded packets are written in the output stream's time base.
        av_packet_rescale_ts(encoded.get(), os->encoder->time_base, os->out->time_base);
        if (!write(os, encoded.get()))
            return false;
    }
}

// With a size limit, packets wait until every other stream has reached
// their time, so the file closes with all streams ending together instead
// of sound the muxer already holds running past the picture.
bool ConversionJob::State::write(OutStream *os, AVPacket *pkt)
{
    // Without holding, packets go straight to the muxer, which interleaves them itself.
    if (!holding())
        return submit(os, pkt);
    PacketPtr copy(av_packet_alloc());
    // The packet is moved into its own allocation, because the caller reuses pkt.
    av_packet_move_ref(copy.get(), pkt);
    os->held.push_back(std::move(copy));
    return releaseHeld();
}

bool ConversionJob::State::releaseHeld()
{
    const auto timeOf = [](const OutStream *o, const AVPacket *p) {
        // Packets are ordered by dts, or by pts when dts is missing; a packet with neither counts
        // as time 0.
        const int64_t ts = p->dts != AV_NOPTS_VALUE ? p->dts : p->pts;
        return ts == AV_NOPTS_VALUE ? 0.0 : double(ts) * av_q2d(o->out->time_base);
    };
    const auto seconds = [&timeOf](const OutStream *o) { return timeOf(o, o->held.front().get()); };
    // A stream that falls this far behind (a sound track ending early) no
    // longer holds the others back, so memory stays small.
    constexpr double kMaxWait = 5.0;
    while (!sizeReached && !stopping()) {
        // The horizon is the latest time any stream has waiting.
        double horizon = 0;
        for (auto &o : streams)
            if (!o->held.empty())
                horizon = std::max(horizon, timeOf(o.get(), o->held.back().get()));
        OutStream *next = nullptr;
        for (auto &o : streams) {
            if (o->held.empty()) {
                // For example, with a horizon of 12 s, an empty stream last at 8 s is waited for,
                // while one last at 6 s is passed over.
                if (!o->ended && horizon - o->submitted < kMaxWait)
                    return true; // its next packet may come first
                continue;
            }
            // The next packet written is the earliest head of any stream.
            if (!next || seconds(o.get()) < seconds(next))
                next = o.get();
        }
        // Nothing is held anywhere, so there is nothing left to write.
        if (!next)
            return true;
        PacketPtr p = std::move(next->held.front());
        next->held.pop_front();
        if (!submit(next, p.get()))
            return false;
    }
    return true;
}

// Writes one packet; timestamps are made valid for the muxer whatever the
// source's were: decoding times strictly increase (or never decrease where
// the container allows equal ones) and no picture is shown before it is
// decoded.
bool ConversionJob::State::submit(OutStream *os, AVPacket *pkt)
{
    pkt->stream_index = os->out->index;
    // For example, after dts 100 a new dts of 100 becomes 101, unless the format allows equal
    // values, where it stays 100.
    if (pkt->dts != AV_NOPTS_VALUE && os->lastDts != AV_NOPTS_VALUE) {
        const bool equalAllowed = output->oformat->flags & AVFMT_TS_NONSTRICT;
        const int64_t minimum = os->lastDts + (equalAllowed ? 0 : 1);
        if (pkt->dts < minimum)
            pkt->dts = minimum;
    }
    // A picture cannot be shown before it is decoded, so pts is raised to dts.
    if (pkt->pts != AV_NOPTS_VALUE && pkt->dts != AV_NOPTS_VALUE && pkt->pts < pkt->dts)
        pkt->pts = pkt->dts;
    if (pkt->dts != AV_NOPTS_VALUE) {
        os->lastDts = pkt->dts;
        os->submitted = double(pkt->dts) * av_q2d(os->out->time_base);
    }
    // The muxer takes the packet's reference and leaves pkt blank.
    const int rc = av_interleaved_write_frame(output, pkt);
    if (rc < 0) {
        return fail(kErrorWrite,
                    message(cannotWriteText(settings.outputFile, rc),
                            diskFull(rc) ? "Free some space or choose another destination folder."
                                         : "Check the destination folder and the settings, then convert again."));
    }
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
    // reached only grows; an unknown time of -1 leaves it unchanged.
    reached = std::max(reached, seconds);
    return filler.fillTo(reached, [this](AVStream *stream, AVFrame *made) {
        for (auto &os : streams)
            if (os->in == stream) {
                // startOffset is added because filterFrame subtracts it from every timestamp.
                made->best_effort_timestamp += os->startOffset;
                return os->inputDone || filterFrame(os.get(), made);
            }
        return true;
    });
}

bool ConversionJob::State::flush()
{
    if (sizeReached)
        return true; // close at the limit; frames still inside the encoders are dropped
    // Made-up frames are extended one filler frame past the last time read, so they cover the
    // source's final frame.
    if (!fillMadeUp(reached + 1.0 / StreamFiller::kFps))
        return false;
    for (auto &os : streams) {
        // Copied streams have nothing to drain.
        if (os->mode != StreamMode::Encode)
            continue;
        // A null packet drains the decoder's last frames through the filters.
        if (!decode(os.get(), nullptr))
            return false;
        if (os->chainBuilt) {
            // The end time closes the last frame's duration, so the rate
            // conversion still shows it.
            if (av_buffersrc_close(os->chain.source, os->nextPts, 0) < 0 || !pullFiltered(os.get()))
                return fail(kErrorConversion, message("The last frames of " + settings.inputFile + " could not be converted.",
                                                      "Try other video or sound settings."));
        }
        if (sizeReached)
            return true;
        // Flush is queued after the stream's last frames, so the writer drains the encoder only
        // once they are in.
        if (!enqueue(WorkItem::Flush, os.get(), nullptr, nullptr))
            return false;
    }
    return !stopping();
}

} // namespace ffmpeg

namespace ffmpeg {

bool ConversionJob::State::enqueue(WorkItem::Kind kind, OutStream *os, AVFrame *f, AVPacket *pkt)
{
    WorkItem item;
    item.kind = kind;
    item.stream = os;
    // The frame and packet references are moved in, so f and pkt are empty on return. Flush and
    // Done carry nothing.
    if (f) {
        item.frame.reset(av_frame_alloc());
        av_frame_move_ref(item.frame.get(), f);
    }
    if (pkt) {
        item.packet.reset(av_packet_alloc());
        av_packet_move_ref(item.packet.get(), pkt);
    }
    item.measure();
    return queue.push(std::move(item), [this] { return stopping(); });
}

// The writing thread: encodes frames and writes packets in queue order until
// the reader says it is done, the job stops or the size limit is reached.
void ConversionJob::State::writeQueued()
{
    WorkItem item;
    // pop returns false once the job is stopping, which also ends this loop.
    while (queue.pop(&item, [this] { return stopping(); })) {
        if (item.kind == WorkItem::Done) {
            // Done marks every stream ended, so releaseHeld writes out all packets still held.
            for (auto &os : streams)
                os->ended = true;
            releaseHeld();
            return;
        }
        if (sizeReached)
            continue; // the rest is dropped; the file closes at the limit
        if (item.kind == WorkItem::Frame) {
            // Results are not checked here. A failure sets failed, and stopping() then ends both
            // threads.
            encode(item.stream, item.frame.get());
        } else if (item.kind == WorkItem::Packet) {
            write(item.stream, item.packet.get());
        } else {
            encode(item.stream, nullptr);
            // The drained stream no longer holds the others back, so releaseHeld may now release
            // theirs.
            item.stream->ended = true;
            releaseHeld();
        }
        // Resetting frees this item's frame and packet before the next wait.
        item = WorkItem{};
    }
}

} // namespace ffmpeg

namespace ffmpeg {

// A stream the output was to carry of which nothing could be decoded fails
// the job: an output with an empty stream is not a conversion.
bool ConversionJob::State::checkDecoded()
{
    // A file cut at the size limit may end before a stream got anything, and this is not treated
    // as a failure.
    if (sizeReached)
        return true;
    // decoded also counts copied packets, so a copied stream passes if any packet arrived.
    for (const auto &os : streams)
        if (os->decoded == 0)
            return fail(kErrorConversion,
                        message(os->video ? "No picture could be decoded from the source."
                                          : "No sound could be decoded from the source.",
                                settings.inputFile + " is damaged or uses a form this program cannot read."));
    return true;
}

// Warns when the source ended more than a second before the length its
// header announced (a cut-off download or recording).
void ConversionJob::State::checkLength()
{
    // A cut file, or a source with no announced length, is not checked.
    if (sizeReached || source.announcedSeconds <= 0)
        return;
    double expected = source.announcedSeconds;
    // The expected length is capped by the planned end; for example, announced 120 s, start 10 and
    // duration 30 expect 40 s.
    if (plan.duration > 0)
        expected = std::min(expected, plan.start + plan.duration);
    double reached = 0;
    for (const auto &os : streams)
        reached = std::max(reached, os->decodedEnd);
    // Only a gap of more than one second warns, so small rounding in headers passes.
    if (expected - reached > 1.0)
        warn(settings.inputFile + " ended early: only " + clockText(reached) + " of " + clockText(expected)
             + " could be read.");
}

} // namespace ffmpeg
