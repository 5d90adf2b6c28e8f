/*
 * Builds small synthetic media files with FFmpeg for tests and reads media files back to report
 * what they contain. makeClip and makeAudioWithCover create a muxer, open encoders through
 * openVideo and openAudio, and write the header. encodeAll then interleaves drawn pictures and a
 * sine tone by presentation time, and writePackets hands each encoded packet to the muxer before
 * the trailer is written. Each picture carries its frame index as the brightness of its top-left
 * quarter (brightnessOfFrame), so a reader can recover the index with frameOfBrightness. The
 * reading side probes metadata (probeFile), decodes streams to count frames, errors, timestamps
 * and sound levels (decodeFacts, checkStreams), turns frames into RGB Pictures, lists packets and
 * codec parameters, and compares two files (decodesLike).
 */
#include "support/MediaFixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <QFileInfo>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace MediaFixtures {

namespace {

// Per-stream encoding state shared by the open, encode and write helpers. The destructor frees
// only the codec context, because the stream belongs to the format context.
struct Encoder
{
    AVCodecContext *ctx = nullptr;
    AVStream *stream = nullptr;
    // Number of frames (video) or samples (audio) already handed to the encoder. encodeAll
    // compares it with the totals to choose which stream goes next, and uses it as the next pts.
    int64_t next = 0;
    bool garbage = false;      // packets overwritten with noise
    bool variableRate = false; // frame times from the uneven pattern, in ms
    double fractionalFps = 0;  // frame times n × 1000 / rate, rounded to ms
    bool disc = false;         // a white disc on black instead of the pattern
    int toneChannel = -1;      // the only channel with sound, -1 = all
    ~Encoder() { avcodec_free_context(&ctx); }
};

// Frame intervals of a variable-rate clip, in milliseconds.
const int kIntervals[] = {40, 25, 33, 60, 15, 33, 34, 27, 50, 17};

// Start time of a frame in ms: whole cycles of kIntervals plus the intervals before it in the
// current cycle. One cycle is 334 ms, so frame 12 starts at 334 + 40 + 25 = 399 ms, and frame 0
// starts at 0.
int64_t variableFrameTime(int64_t frame)
{
    const int64_t n = int64_t(std::size(kIntervals));
    int64_t cycle = 0;
    for (int interval : kIntervals)
        cycle += interval;
    int64_t t = frame / n * cycle;
    for (int64_t i = 0; i < frame % n; ++i)
        t += kIntervals[i];
    return t;
}

// Overwrites a packet's payload with a 32-bit xorshift sequence seeded from its size, keeping its
// size, timestamps and flags. The muxer still writes a well-formed file, but the decoder gets
// garbage. Packets of the same size get the same bytes.
void scribble(AVPacket *pkt)
{
    // The encoder's packet may share a reference-counted buffer, so it is made writable first. If
    // that fails, the packet goes out unchanged.
    if (av_packet_make_writable(pkt) < 0)
        return;
    uint32_t seed = 0x9e3779b9u ^ uint32_t(pkt->size);
    for (int i = 0; i < pkt->size; ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        pkt->data[i] = uint8_t(seed);
    }
}

// Default encoder name for a muxer short name, used when ClipSpec leaves videoEncoder empty. Any
// name not listed gets mpeg4.
QString defaultVideo(const QString &container)
{
    if (container == QLatin1String("webm"))
        return QStringLiteral("libvpx");
    if (container == QLatin1String("matroska") || container == QLatin1String("mpegts"))
        return QStringLiteral("libx264");
    if (container == QLatin1String("mp4") || container == QLatin1String("mov"))
        return QStringLiteral("libx264");
    if (container == QLatin1String("mpeg"))
        return QStringLiteral("mpeg2video");
    if (container == QLatin1String("asf"))
        return QStringLiteral("wmv2");
    if (container == QLatin1String("ogg"))
        return QStringLiteral("libtheora");
    return QStringLiteral("mpeg4");
}

// Default sound encoder for a muxer short name, used when audioEncoder is empty. Any name not
// listed, such as wav, gets 16-bit little-endian PCM.
QString defaultAudio(const QString &container)
{
    if (container == QLatin1String("webm"))
        return QStringLiteral("libopus");
    if (container == QLatin1String("matroska") || container == QLatin1String("mpegts")
        || container == QLatin1String("adts"))
        return QStringLiteral("aac");
    if (container == QLatin1String("mp4") || container == QLatin1String("mov"))
        return QStringLiteral("aac");
    if (container == QLatin1String("mpeg"))
        return QStringLiteral("mp2");
    if (container == QLatin1String("asf"))
        return QStringLiteral("wmav2");
    if (container == QLatin1String("ogg"))
        return QStringLiteral("libvorbis");
    if (container == QLatin1String("mp3"))
        return QStringLiteral("libmp3lame");
    return QStringLiteral("pcm_s16le");
}

// Sends one frame, or nullptr to flush, and writes every packet the encoder yields. It returns
// false at once if the encoder refuses the frame. A failed write only clears ok, and the loop
// keeps draining so no packet is left inside the encoder.
bool writePackets(AVFormatContext *out, Encoder &enc, AVFrame *frame)
{
    if (avcodec_send_frame(enc.ctx, frame) < 0)
        return false;
    AVPacket *pkt = av_packet_alloc();
    bool ok = true;
    while (avcodec_receive_packet(enc.ctx, pkt) == 0) {
        // Packets come out in the codec time base. For example, pts 3 at 1/25 becomes 10800 in a
        // 1/90000 stream. The stream time base is read here, after the header, so a value the
        // muxer changed in avformat_write_header is the one used.
        av_packet_rescale_ts(pkt, enc.ctx->time_base, enc.stream->time_base);
        pkt->stream_index = enc.stream->index;
        if (enc.garbage)
            scribble(pkt);
        if (av_interleaved_write_frame(out, pkt) < 0)
            ok = false;
    }
    av_packet_free(&pkt);
    return ok;
}

// Configures and opens a video encoder, and only then adds the output stream, so an encoder that
// fails to open leaves no stream behind. It returns false when the encoder name is unknown or
// avcodec_open2 fails.
bool openVideo(AVFormatContext *out, Encoder &enc, const QString &name, const ClipSpec &spec)
{
    const AVCodec *codec = avcodec_find_encoder_by_name(name.toUtf8().constData());
    if (!codec)
        return false;
    enc.ctx = avcodec_alloc_context3(codec);
    enc.ctx->width = spec.width;
    enc.ctx->height = spec.height;
    // Takes the first pixel format the encoder lists, or yuv420p when it lists none. drawFrame and
    // drawDisc write three planes.
    enc.ctx->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    // MJPEG is given the full-range 4:2:0 variant instead of its first listed format.
    if (codec->id == AV_CODEC_ID_MJPEG)
        enc.ctx->pix_fmt = AV_PIX_FMT_YUVJ420P;
    enc.variableRate = spec.variableRate;
    enc.fractionalFps = spec.fractionalFps;
    enc.disc = spec.disc;
    enc.garbage = spec.garbageVideo;
    // A 1 ms time base lets pts carry the uneven or fractional frame times. Otherwise 1/fps makes
    // pts equal the frame number.
    enc.ctx->time_base = spec.variableRate || spec.fractionalFps > 0 ? AVRational{1, 1000} : AVRational{1, spec.fps};
    // av_d2q turns a fractional rate into a rational with terms up to 100000, so 29.97 becomes
    // 2997/100.
    enc.ctx->framerate = spec.fractionalFps > 0 ? av_d2q(spec.fractionalFps, 100000) : AVRational{spec.fps, 1};
    enc.ctx->gop_size = spec.gop;
    enc.ctx->bit_rate = 1000000;
    // A fixed quantiser through QSCALE and global_quality applies to encoders that honour it;
    // bit_rate stays set for those that rate-control instead.
    enc.ctx->flags |= AV_CODEC_FLAG_QSCALE;
    enc.ctx->global_quality = FF_QP2LAMBDA * 2;
    // Muxers flagged AVFMT_GLOBALHEADER need the codec headers as extradata, so the encoder is
    // told to put them there.
    if (out->oformat->flags & AVFMT_GLOBALHEADER)
        enc.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(enc.ctx, codec, nullptr) < 0)
        return false;
    enc.stream = avformat_new_stream(out, nullptr);
    avcodec_parameters_from_context(enc.stream->codecpar, enc.ctx);
    // timeBaseDen forces a stream time base such as 1/90000; zero or less keeps the codec's.
    enc.stream->time_base = spec.timeBaseDen > 0 ? AVRational{1, spec.timeBaseDen} : enc.ctx->time_base;
    enc.stream->avg_frame_rate = enc.ctx->framerate;
    return true;
}

// Configures and opens a sound encoder and then adds its stream. Its time base is 1/sampleRate, so
// pts counts samples.
bool openAudio(AVFormatContext *out, Encoder &enc, const QString &name, const ClipSpec &spec)
{
    const AVCodec *codec = avcodec_find_encoder_by_name(name.toUtf8().constData());
    if (!codec)
        return false;
    enc.ctx = avcodec_alloc_context3(codec);
    enc.garbage = spec.garbageAudio;
    enc.toneChannel = spec.toneChannel;
    enc.ctx->sample_rate = spec.sampleRate;
    // The fallback is the encoder's first format. The loop then prefers the first listed S16,
    // S16P, FLT or FLTP, the only layouts fillTone writes.
    enc.ctx->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat *f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_S16 || *f == AV_SAMPLE_FMT_S16P || *f == AV_SAMPLE_FMT_FLT || *f == AV_SAMPLE_FMT_FLTP) {
            enc.ctx->sample_fmt = *f;
            break;
        }
    // Uses the standard layout for the channel count, e.g. 2 gives stereo.
    av_channel_layout_default(&enc.ctx->ch_layout, spec.channels);
    enc.ctx->bit_rate = 128000;
    enc.ctx->time_base = AVRational{1, spec.sampleRate};
    if (out->oformat->flags & AVFMT_GLOBALHEADER)
        enc.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(enc.ctx, codec, nullptr) < 0)
        return false;
    enc.stream = avformat_new_stream(out, nullptr);
    avcodec_parameters_from_context(enc.stream->codecpar, enc.ctx);
    enc.stream->time_base = enc.ctx->time_base;
    return true;
}

// How the pattern is drawn: grain (its amplitude, 0 for none) and a colour.
struct PatternLook
{
    // With grain A, each luma pixel moves by a value in [-A, A-1]. A chroma value of -1 keeps the
    // gradient instead of a flat colour.
    int grain = 0;
    int chromaU = -1, chromaV = -1;
};

// Draws pattern frame index into a planar YUV frame. The luma top-left quarter is flat at
// brightnessOfFrame(index), and the rest is a diagonal ramp that shifts by 3 per frame. For
// example, index 2 gives a block of 24, and pixel (10,5) outside it gets (20 + 5 + 6) & 0xff = 31.
void drawFrame(AVFrame *frame, int index, const PatternLook &look = {})
{
    // The encoder may still reference the buffer of the previous frame, so the buffer is made
    // writable before drawing. Otherwise, queued data could change.
    av_frame_make_writable(frame);
    const int w = frame->width, h = frame->height;
    const int luma = brightnessOfFrame(index);
    for (int y = 0; y < h; ++y) {
        uint8_t *row = frame->data[0] + y * frame->linesize[0];
        for (int x = 0; x < w; ++x)
            row[x] = (x < w / 2 && y < h / 2) ? uint8_t(luma) : uint8_t((x * 2 + y + index * 3) & 0xff);
    }
    // The seed depends on the index, so each frame's grain differs yet is the same on every run.
    // The grain also covers the top-left block.
    uint32_t seed = 2463534242u + uint32_t(index);
    const int amplitude = look.grain;
    for (int y = 0; amplitude > 0 && y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            uint8_t &pixel = frame->data[0][y * frame->linesize[0] + x];
            // seed % 2A - A spans [-A, A-1]; with A = 8 that is -8..7, clamped to 0..255.
            pixel = uint8_t(std::clamp(int(pixel) + int(seed % uint32_t(2 * amplitude)) - amplitude, 0, 255));
        }
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    // Chroma plane sizes round up, so a width of 33 with horizontal subsampling gives 17 chroma
    // columns. The chroma top-left quarter is 128 so the brightness block stays grey.
    const int cw = AV_CEIL_RSHIFT(w, desc->log2_chroma_w), ch = AV_CEIL_RSHIFT(h, desc->log2_chroma_h);
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
                frame->data[plane][y * frame->linesize[plane] + x] =
                    (x < cw / 2 && y < ch / 2) ? 128
                                               : uint8_t(plane == 1 ? (look.chromaU >= 0 ? look.chromaU : 64 + x)
                                                                    : (look.chromaV >= 0 ? look.chromaV : 192 - y));
}

// Draws a disc of radius 0.3 × height at the centre, with luma 235 inside and 16 outside, and
// neutral chroma. Distances are measured from pixel centres, which is why 0.5 is added.
void drawDisc(AVFrame *frame)
{
    av_frame_make_writable(frame);
    const int w = frame->width, h = frame->height;
    const double radius = 0.3 * h, cx = w / 2.0, cy = h / 2.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            frame->data[0][y * frame->linesize[0] + x] = dx * dx + dy * dy <= radius * radius ? 235 : 16;
        }
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    const int cw = AV_CEIL_RSHIFT(w, desc->log2_chroma_w), ch = AV_CEIL_RSHIFT(h, desc->log2_chroma_h);
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < ch; ++y)
            std::memset(frame->data[plane] + y * frame->linesize[plane], 128, size_t(cw));
}

// Writes a 440 Hz sine of amplitude 0.3 into every channel, or only into onlyChannel with the
// others silent. The phase comes from the absolute sample number firstSample + i, so consecutive
// frames join without a jump. The peak in S16 is about 9830. Formats other than the four listed
// are left untouched.
void fillTone(AVFrame *frame, int64_t firstSample, int onlyChannel = -1)
{
    av_frame_make_writable(frame);
    const int channels = frame->ch_layout.nb_channels;
    const auto fmt = AVSampleFormat(frame->format);
    for (int i = 0; i < frame->nb_samples; ++i) {
        const double tone = 0.3
                            * std::sin(2 * 3.14159265358979323846 * 440.0 * double(firstSample + i) / frame->sample_rate);
        for (int c = 0; c < channels; ++c) {
            const double v = onlyChannel < 0 || onlyChannel == c ? tone : 0.0;
            switch (fmt) {
            case AV_SAMPLE_FMT_S16:
                reinterpret_cast<int16_t *>(frame->data[0])[i * channels + c] = int16_t(v * 32767);
                break;
            case AV_SAMPLE_FMT_S16P:
                reinterpret_cast<int16_t *>(frame->data[c])[i] = int16_t(v * 32767);
                break;
            case AV_SAMPLE_FMT_FLT:
                reinterpret_cast<float *>(frame->data[0])[i * channels + c] = float(v);
                break;
            case AV_SAMPLE_FMT_FLTP:
                reinterpret_cast<float *>(frame->data[c])[i] = float(v);
                break;
            default:
                break;
            }
        }
    }
}

// Encodes seconds of video and/or sound, always sending next whichever stream's next item starts
// earlier, with video winning ties. At 25 fps and 48 kHz with 1024-sample frames, the order runs
// video 0, audio 0, audio 1024, then video 1 (0.04 s ≤ 0.0427 s). Afterwards it flushes both
// encoders.
bool encodeAll(AVFormatContext *out, Encoder *video, Encoder *audio, double seconds, const PatternLook &look = {})
{
    // Frame times in the encoder's time base (ms for the uneven and the
    // fractional rates, frames otherwise).
    const auto frameTime = [video](int64_t frame) -> int64_t {
        if (video->variableRate)
            return variableFrameTime(frame);
        if (video->fractionalFps > 0)
            return std::llround(double(frame) * 1000 / video->fractionalFps);
        return frame;
    };
    // A fixed rate gives seconds × fps, e.g. 2 s at 25 fps gives 50. A fractional rate rounds up,
    // so 1 s at 29.97 gives 30. An uneven rate counts frames that start before the end.
    const int64_t frames = !video                     ? 0
                           : video->variableRate      ? variableRateFrames(seconds, video->ctx->framerate.num)
                           : video->fractionalFps > 0 ? std::llround(std::ceil(seconds * video->fractionalFps))
                                                      : std::llround(seconds * av_q2d(video->ctx->framerate));
    const auto frameSeconds = [video, &frameTime](int64_t frame) {
        return double(frameTime(frame)) * av_q2d(video->ctx->time_base);
    };
    // Target sample count, e.g. 1.5 s at 44100 Hz gives 66150. Whole frames are sent, so 1 s at 48
    // kHz with 1024-sample frames writes 47 frames = 48128 samples.
    const int64_t samples = audio ? std::llround(seconds * audio->ctx->sample_rate) : 0;
    AVFrame *vf = av_frame_alloc(), *af = av_frame_alloc();
    bool ok = true;
    if (video) {
        vf->format = video->ctx->pix_fmt;
        vf->width = video->ctx->width;
        vf->height = video->ctx->height;
        ok = ok && av_frame_get_buffer(vf, 0) >= 0;
    }
    if (audio) {
        af->format = audio->ctx->sample_fmt;
        af->sample_rate = audio->ctx->sample_rate;
        av_channel_layout_copy(&af->ch_layout, &audio->ctx->ch_layout);
        // Encoders reporting frame_size 0 accept any size, such as PCM, and get 1024 samples per
        // frame.
        af->nb_samples = audio->ctx->frame_size > 0 ? audio->ctx->frame_size : 1024;
        ok = ok && av_frame_get_buffer(af, 0) >= 0;
    }
    while (ok && ((video && video->next < frames) || (audio && audio->next < samples))) {
        const bool videoTurn = video && video->next < frames
                               && (!audio || audio->next >= samples
                                   || frameSeconds(video->next) <= double(audio->next) / audio->ctx->sample_rate);
        if (videoTurn) {
            if (video->disc)
                drawDisc(vf);
            else
                drawFrame(vf, int(video->next), look);
            // Frame n gets pts frameTime(n) before next moves on.
            vf->pts = frameTime(video->next);
            ++video->next;
            ok = writePackets(out, *video, vf);
        } else {
            fillTone(af, audio->next, audio->toneChannel);
            af->pts = audio->next;
            audio->next += af->nb_samples;
            ok = writePackets(out, *audio, af);
        }
    }
    // A nullptr frame drains delayed packets. The call comes before && ok, so each encoder is
    // flushed even after an earlier failure.
    if (video)
        ok = writePackets(out, *video, nullptr) && ok;
    if (audio)
        ok = writePackets(out, *audio, nullptr) && ok;
    av_frame_free(&vf);
    av_frame_free(&af);
    return ok;
}

// Encodes a single pattern picture (index 7) with the cover encoder and writes its one packet,
// marked as a key packet, on the cover stream. Sending nullptr right after the frame flushes the
// encoder, so the packet can be received at once. It returns false if any step fails or no packet
// comes out.
bool writeCover(AVFormatContext *out, AVStream *stream, Encoder &cover)
{
    AVFrame *frame = av_frame_alloc();
    frame->format = cover.ctx->pix_fmt;
    frame->width = cover.ctx->width;
    frame->height = cover.ctx->height;
    bool ok = av_frame_get_buffer(frame, 0) >= 0;
    if (ok) {
        drawFrame(frame, 7);
        frame->pts = 0;
        ok = avcodec_send_frame(cover.ctx, frame) >= 0 && avcodec_send_frame(cover.ctx, nullptr) >= 0;
    }
    AVPacket *pkt = av_packet_alloc();
    if (ok && avcodec_receive_packet(cover.ctx, pkt) == 0) {
        pkt->stream_index = stream->index;
        pkt->flags |= AV_PKT_FLAG_KEY;
        ok = av_write_frame(out, pkt) >= 0;
    } else {
        ok = false;
    }
    av_packet_free(&pkt);
    av_frame_free(&frame);
    return ok;
}

} // namespace

// Counts frames starting before seconds. For 0.1 s the start times are 0, 40, 65 and 98 ms, and
// the next frame starts at 158, so the result is 4. The fps argument does not affect the result.
int variableRateFrames(double seconds, int fps)
{
    Q_UNUSED(fps);
    int frames = 0;
    while (double(variableFrameTime(frames)) < seconds * 1000)
        ++frames;
    return frames;
}

// Cycles through 16, 20, …, 212 and repeats every 50 frames; frame 7 gives 44.
int brightnessOfFrame(int frame)
{
    return 16 + (frame % 50) * 4;
}

// Inverse of brightnessOfFrame, rounding to the nearest step so small coding errors vanish: 45
// gives 7.25, which rounds to 7. It returns only the frame index modulo 50.
int frameOfBrightness(int brightness)
{
    return int(std::lround((brightness - 16) / 4.0));
}

// Builds a clip described by spec at path. The container string is a muxer short name. Streams
// must exist before the file is opened and the header is written, and the trailer only follows a
// successful encode. The I/O context and format context are released on every path after
// allocation, and a failure logs a warning.
bool makeClip(const QString &path, const ClipSpec &spec)
{
    AVFormatContext *out = nullptr;
    const QByteArray file = path.toUtf8();
    if (avformat_alloc_output_context2(&out, nullptr, spec.container.toUtf8().constData(), file.constData()) < 0)
        return false;
    Encoder video, audio;
    bool ok = true;
    if (spec.video)
        ok = openVideo(out, video, spec.videoEncoder.isEmpty() ? defaultVideo(spec.container) : spec.videoEncoder, spec);
    if (ok && spec.audio)
        ok = openAudio(out, audio, spec.audioEncoder.isEmpty() ? defaultAudio(spec.container) : spec.audioEncoder, spec);
    ok = ok && avio_open(&out->pb, file.constData(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(out, nullptr) >= 0;
    ok = ok
         && encodeAll(out, spec.video ? &video : nullptr, spec.audio ? &audio : nullptr, spec.seconds,
                      PatternLook{spec.noise ? spec.noiseAmplitude : 0, spec.chromaU, spec.chromaV});
    ok = ok && av_write_trailer(out) >= 0;
    if (out->pb)
        avio_closep(&out->pb);
    avformat_free_context(out);
    if (!ok)
        qWarning("could not make the clip %s", file.constData());
    return ok;
}

// Convenience form: every ClipSpec field not set here keeps its default.
bool makeClip(const QString &path, double seconds, int width, int height, bool withVideo, bool withAudio,
              const QString &container)
{
    ClipSpec spec;
    spec.seconds = seconds;
    spec.width = width;
    spec.height = height;
    spec.video = withVideo;
    spec.audio = withAudio;
    spec.container = container;
    return makeClip(path, spec);
}

// Writes an MP3 with sound plus a 64×64 MJPEG cover stream. Sample rate and channels come from
// ClipSpec defaults. The cover is marked as an attached picture before the header, and its packet
// is written before any sound.
bool makeAudioWithCover(const QString &path, double seconds)
{
    AVFormatContext *out = nullptr;
    const QByteArray file = path.toUtf8();
    if (avformat_alloc_output_context2(&out, nullptr, "mp3", file.constData()) < 0)
        return false;
    ClipSpec spec;
    spec.width = spec.height = 64;
    Encoder audio, cover;
    bool ok = openAudio(out, audio, QStringLiteral("libmp3lame"), spec);
    ok = ok && openVideo(out, cover, QStringLiteral("mjpeg"), spec);
    if (ok)
        cover.stream->disposition |= AV_DISPOSITION_ATTACHED_PIC;
    ok = ok && avio_open(&out->pb, file.constData(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(out, nullptr) >= 0;
    ok = ok && writeCover(out, cover.stream, cover);
    ok = ok && encodeAll(out, nullptr, &audio, seconds);
    ok = ok && av_write_trailer(out) >= 0;
    if (out->pb)
        avio_closep(&out->pb);
    avformat_free_context(out);
    return ok;
}

// Reports container facts without decoding. size comes from the file system even when FFmpeg
// cannot open the file, and opened is set only after stream info is found. Duration goes from
// microseconds to seconds. With several streams of a kind, the last one's values win, and cover
// pictures are not counted as video.
FileFacts probeFile(const QString &path)
{
    FileFacts facts;
    facts.size = QFileInfo(path).size();
    AVFormatContext *in = nullptr;
    if (avformat_open_input(&in, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return facts;
    if (avformat_find_stream_info(in, nullptr) < 0) {
        avformat_close_input(&in);
        return facts;
    }
    facts.opened = true;
    facts.container = QString::fromUtf8(in->iformat->name);
    facts.duration = in->duration > 0 ? double(in->duration) / AV_TIME_BASE : 0;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream *st = in->streams[i];
        const AVCodecParameters *par = st->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            ++facts.videoStreams;
            facts.videoCodec = QString::fromUtf8(avcodec_get_name(par->codec_id));
            // Spells the codec tag low byte first as four characters; a tag of 0 leaves videoTag
            // empty.
            for (int shift = 0; shift < 32 && par->codec_tag; shift += 8)
                facts.videoTag += QLatin1Char(char((par->codec_tag >> shift) & 0xff));
            facts.width = par->width;
            facts.height = par->height;
            // Uses the average rate, or r_frame_rate when the average is unknown (numerator 0).
            facts.fps = av_q2d(st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate);
            facts.sarNum = par->sample_aspect_ratio.num;
            facts.sarDen = par->sample_aspect_ratio.den;
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            ++facts.audioStreams;
            facts.audioCodec = QString::fromUtf8(avcodec_get_name(par->codec_id));
            facts.sampleRate = par->sample_rate;
            facts.channels = par->ch_layout.nb_channels;
        }
    }
    // Keys are lowercased. Each tag loop ends with tag back at nullptr, so each stream's loop
    // starts at its first entry, and stream tags only fill keys the container did not have.
    const AVDictionaryEntry *tag = nullptr;
    while ((tag = av_dict_get(in->metadata, "", tag, AV_DICT_IGNORE_SUFFIX)))
        facts.tags.insert(QString::fromUtf8(tag->key).toLower(), QString::fromUtf8(tag->value));
    // Ogg keeps its comments in the streams.
    for (unsigned i = 0; i < in->nb_streams; ++i)
        while ((tag = av_dict_get(in->streams[i]->metadata, "", tag, AV_DICT_IGNORE_SUFFIX)))
            if (!facts.tags.contains(QString::fromUtf8(tag->key).toLower()))
                facts.tags.insert(QString::fromUtf8(tag->key).toLower(), QString::fromUtf8(tag->value));
    avformat_close_input(&in);
    return facts;
}

// Adds to probeFile's facts by decoding the best video stream, counting decoded frames and
// measuring the first one. Files that cannot be opened, or have no video, come back with only the
// probed facts.
FileFacts decodeFacts(const QString &path)
{
    FileFacts facts = probeFile(path);
    if (!facts.opened || facts.videoCodec.isEmpty())
        return facts;
    AVFormatContext *in = nullptr;
    avformat_open_input(&in, path.toUtf8().constData(), nullptr, nullptr);
    avformat_find_stream_info(in, nullptr);
    const int index = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec *codec = avcodec_find_decoder(in->streams[index]->codecpar->codec_id);
    AVCodecContext *dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, in->streams[index]->codecpar);
    avcodec_open2(dec, codec, nullptr);
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    facts.decodedVideoFrames = 0;
    const auto receive = [&] {
        while (avcodec_receive_frame(dec, frame) == 0) {
            if (facts.decodedVideoFrames++ == 0) {
                // Average of a block well inside the top-left quarter.
                long sum = 0, count = 0;
                // Covers 1/8 to 3/8 of each side, inside the flat top-left quarter drawFrame
                // fills, so blurred block edges do not count. At 64×64 that is 16×16 = 256 pixels.
                for (int y = frame->height / 8; y < frame->height * 3 / 8; ++y)
                    for (int x = frame->width / 8; x < frame->width * 3 / 8; ++x, ++count)
                        sum += frame->data[0][y * frame->linesize[0] + x];
                facts.firstFrameBrightness = count ? int(sum / count) : -1;
                // Averages the right half of the first row, e.g. x = 32..63 for width 64; max
                // keeps the divisor at least 1.
                long edge = 0;
                for (int x = frame->width / 2; x < frame->width; ++x)
                    edge += frame->data[0][x];
                facts.topEdgeBrightness = int(edge / std::max(1, frame->width - frame->width / 2));
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(in, pkt) >= 0) {
        // Packets from other streams are skipped. A packet the decoder refuses is not followed by
        // a receive.
        if (pkt->stream_index == index && avcodec_send_packet(dec, pkt) >= 0)
            receive();
        av_packet_unref(pkt);
    }
    // The null packet flushes frames the decoder still holds.
    avcodec_send_packet(dec, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&in);
    return facts;
}

namespace {

// Decoder for one stream plus what receiveFrames tracks: first and last best-effort timestamps in
// the stream time base, the last frame's duration, and for video the last tick. open returns false
// for a negative index, an unknown codec, or a failed open, and it gives the decoder the stream
// time base to read packet timestamps.
struct StreamDecoder
{
    int index = -1;
    AVCodecContext *ctx = nullptr;
    // AV_NOPTS_VALUE means no timestamped frame yet.
    int64_t first = AV_NOPTS_VALUE, last = AV_NOPTS_VALUE, lastDuration = 0;
    // Video: each picture's tick at the rate readers take for the stream.
    AVRational tickRate{0, 1}, timeBase{1, 1};
    int64_t lastTick = AV_NOPTS_VALUE;
    ~StreamDecoder() { avcodec_free_context(&ctx); }
    bool open(AVFormatContext *in, int streamIndex)
    {
        index = streamIndex;
        if (index < 0)
            return false;
        const AVCodec *codec = avcodec_find_decoder(in->streams[index]->codecpar->codec_id);
        ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!ctx)
            return false;
        avcodec_parameters_to_context(ctx, in->streams[index]->codecpar);
        ctx->pkt_timebase = in->streams[index]->time_base;
        return avcodec_open2(ctx, codec, nullptr) >= 0;
    }
};

// Adds the squares of each channel's samples to channelLevels (made RMS
// at the end).
void accumulateLevels(const AVFrame *frame, StreamCheck *check)
{
    // channelLevels grows to the largest channel count seen, so it never shrinks between frames.
    const int channels = frame->ch_layout.nb_channels;
    if (check->channelLevels.size() < channels)
        check->channelLevels.resize(channels);
    const auto fmt = AVSampleFormat(frame->format);
    const bool planar = av_sample_fmt_is_planar(fmt);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frame->nb_samples; ++i) {
            // Planar audio keeps one plane per channel, while packed audio interleaves channels in
            // plane 0.
            const int index = planar ? i : i * channels + c;
            const uint8_t *data = frame->data[planar ? c : 0];
            double v = 0;
            // Planar formats map to their packed form, so one switch handles both. Integers are
            // scaled to [-1, 1), so an S16 value of 16384 adds 0.25. Other formats add 0.
            switch (av_get_packed_sample_fmt(fmt)) {
            case AV_SAMPLE_FMT_S16:
                v = reinterpret_cast<const int16_t *>(data)[index] / 32768.0;
                break;
            case AV_SAMPLE_FMT_S32:
                v = reinterpret_cast<const int32_t *>(data)[index] / 2147483648.0;
                break;
            case AV_SAMPLE_FMT_FLT:
                v = reinterpret_cast<const float *>(data)[index];
                break;
            case AV_SAMPLE_FMT_DBL:
                v = reinterpret_cast<const double *>(data)[index];
                break;
            default:
                break;
            }
            check->channelLevels[c] += v * v;
        }
}

// Drains every frame the decoder has ready. EAGAIN and EOF end the drain normally, while any other
// error counts as one decode error. Frames flagged as damaged add an error but are still counted.
// Video frames feed the ordering checks, and audio frames feed the sample counts and levels.
void receiveFrames(StreamDecoder &dec, AVFrame *frame, bool video, StreamCheck *check)
{
    while (true) {
        const int rc = avcodec_receive_frame(dec.ctx, frame);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return;
        if (rc < 0) {
            ++check->decodeErrors;
            return;
        }
        if (frame->decode_error_flags || (frame->flags & AV_FRAME_FLAG_CORRUPT))
            ++check->decodeErrors;
        if (video) {
            const int64_t ts = frame->best_effort_timestamp;
            if (ts != AV_NOPTS_VALUE) {
                if (dec.last != AV_NOPTS_VALUE && ts <= dec.last)
                    check->videoIncreasing = false;
                if (dec.tickRate.num > 0) {
                    // Converts the timestamp into units of 1/r_frame_rate. At a 1 ms base and 25
                    // fps, frames at 40 and 50 ms both give tick 1, which clears
                    // videoTicksDistinct even though the timestamps increase.
                    const int64_t tick = av_rescale_q(ts, dec.timeBase, av_inv_q(dec.tickRate));
                    if (dec.lastTick != AV_NOPTS_VALUE && tick <= dec.lastTick)
                        check->videoTicksDistinct = false;
                    dec.lastTick = tick;
                }
                if (dec.first == AV_NOPTS_VALUE)
                    dec.first = ts;
                dec.last = ts;
                dec.lastDuration = frame->pkt_duration;
            }
            // Frames without a timestamp are still counted.
            ++check->videoFrames;
        } else {
            accumulateLevels(frame, check);
            check->audioSamples += frame->nb_samples;
            check->sampleRate = frame->sample_rate;
            check->channels = frame->ch_layout.nb_channels;
        }
        av_frame_unref(frame);
    }
}

} // namespace

// Decodes every packet of the first non-cover video stream and the best audio stream. It checks
// that video packet dts and frame timestamps strictly increase, and counts decode errors,
// including a decoder that cannot be opened. At the end it turns the sums into durations and RMS
// levels.
StreamCheck checkStreams(const QString &path)
{
    StreamCheck check;
    AVFormatContext *in = nullptr;
    if (avformat_open_input(&in, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return check;
    if (avformat_find_stream_info(in, nullptr) < 0) {
        avformat_close_input(&in);
        return check;
    }
    check.opened = true;
    int videoIndex = -1;
    for (unsigned i = 0; i < in->nb_streams && videoIndex < 0; ++i)
        if (in->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO
            && !(in->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC))
            videoIndex = int(i);
    StreamDecoder video, audio;
    if (videoIndex >= 0 && !video.open(in, videoIndex))
        ++check.decodeErrors;
    if (videoIndex >= 0) {
        video.tickRate = in->streams[videoIndex]->r_frame_rate;
        video.timeBase = in->streams[videoIndex]->time_base;
    }
    const int audioIndex = av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audioIndex >= 0 && !audio.open(in, audioIndex))
        ++check.decodeErrors;
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    int64_t lastVideoDts = AV_NOPTS_VALUE;
    while (av_read_frame(in, pkt) >= 0) {
        if (pkt->stream_index == videoIndex && pkt->dts != AV_NOPTS_VALUE) {
            if (lastVideoDts != AV_NOPTS_VALUE && pkt->dts <= lastVideoDts)
                check.videoDtsIncreasing = false;
            lastVideoDts = pkt->dts;
        }
        // Each packet goes only to the decoder that owns its stream index and has a context.
        for (StreamDecoder *dec : {&video, &audio}) {
            if (!dec->ctx || pkt->stream_index != dec->index)
                continue;
            if (avcodec_send_packet(dec->ctx, pkt) < 0)
                ++check.decodeErrors;
            receiveFrames(*dec, frame, dec == &video, &check);
        }
        av_packet_unref(pkt);
    }
    // The null packet makes each decoder give up its delayed frames.
    for (StreamDecoder *dec : {&video, &audio}) {
        if (!dec->ctx)
            continue;
        avcodec_send_packet(dec->ctx, nullptr);
        receiveFrames(*dec, frame, dec == &video, &check);
    }
    // Adds the last frame's own length to the span between the first and last timestamps. For
    // example, 0 to 1.96 s at 25 fps with no duration gives 2.0 s.
    if (video.ctx && video.first != AV_NOPTS_VALUE) {
        const AVStream *st = in->streams[videoIndex];
        const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
        const double frameLength = video.lastDuration > 0 ? double(video.lastDuration) * av_q2d(st->time_base)
                                                          : (rate.num > 0 ? 1 / av_q2d(rate) : 0);
        check.videoSeconds = double(video.last - video.first) * av_q2d(st->time_base) + frameLength;
    }
    if (check.sampleRate > 0)
        check.audioSeconds = double(check.audioSamples) / check.sampleRate;
    // Makes each level an RMS value: a 0.3 sine gives about 0.212. Every level is 0 when no
    // samples were decoded.
    for (double &level : check.channelLevels)
        level = check.audioSamples > 0 ? std::sqrt(level / double(check.audioSamples)) : 0;
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avformat_close_input(&in);
    return check;
}

// Mean of (R+G+B)/3 over the rectangle clipped to the picture. A rectangle (-10,-10,20,20)
// therefore covers only the 10×10 pixels at the origin, and an empty overlap gives 0.
double Picture::brightness(int x, int y, int w, int h) const
{
    double sum = 0;
    int count = 0;
    for (int j = std::max(0, y); j < std::min(height, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(width, x + w); ++i, ++count)
            sum += red(i, j) + green(i, j) + blue(i, j);
    return count ? sum / (3.0 * count) : 0;
}

// Mean absolute difference between horizontally adjacent green values. A flat picture, or one less
// than 2 pixels wide, gives 0.
double Picture::detail() const
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x + 1 < width; ++x, ++count)
            sum += std::abs(green(x + 1, y) - green(x, y));
    return count ? sum / count : 0;
}

// Converts a frame to tightly packed RGB24 at the same size, with point sampling so no
// neighbouring pixels blend. It returns an empty Picture when no conversion context can be made.
Picture pictureOf(const AVFrame *frame)
{
    Picture picture;
    SwsContext *sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                     frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
    if (!sws)
        return picture;
    picture.width = frame->width;
    picture.height = frame->height;
    picture.rgb.resize(frame->width * frame->height * 3);
    uint8_t *dst[4] = {picture.rgb.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {frame->width * 3, 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    sws_freeContext(sws);
    return picture;
}

// A decoded frame brought to width x height the way the engine scales
// (bicubic, before the colours become RGB).
Picture scaledPictureOf(const AVFrame *frame, int width, int height)
{
    // Non-positive targets or an unchanged size skip scaling. Otherwise the frame is scaled in its
    // own pixel format first and converted afterwards, and a failed context or buffer gives an
    // empty Picture.
    if (width <= 0 || height <= 0 || (frame->width == width && frame->height == height))
        return pictureOf(frame);
    AVFrame *scaled = av_frame_alloc();
    scaled->width = width;
    scaled->height = height;
    scaled->format = frame->format;
    Picture picture;
    SwsContext *sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), width, height,
                                     AVPixelFormat(frame->format), SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (sws && av_frame_get_buffer(scaled, 0) >= 0) {
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, scaled->data, scaled->linesize);
        picture = pictureOf(scaled);
    }
    sws_freeContext(sws);
    av_frame_free(&scaled);
    return picture;
}

// Decodes the best video stream into Pictures scaled as scaledPictureOf does. A negative maxFrames
// means all frames, and a file without video gives an empty list.
QVector<Picture> decodePictures(const QString &path, int maxFrames, int width, int height)
{
    QVector<Picture> pictures;
    AVFormatContext *in = nullptr;
    if (avformat_open_input(&in, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return pictures;
    avformat_find_stream_info(in, nullptr);
    const int index = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        avformat_close_input(&in);
        return pictures;
    }
    const AVCodec *codec = avcodec_find_decoder(in->streams[index]->codecpar->codec_id);
    AVCodecContext *dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, in->streams[index]->codecpar);
    avcodec_open2(dec, codec, nullptr);
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    // Both loops check this, so reading stops once maxFrames pictures exist, and frames still
    // inside the decoder are dropped.
    const auto enough = [&] { return maxFrames >= 0 && pictures.size() >= maxFrames; };
    const auto receive = [&] {
        while (!enough() && avcodec_receive_frame(dec, frame) == 0) {
            pictures.append(scaledPictureOf(frame, width, height));
            av_frame_unref(frame);
        }
    };
    while (!enough() && av_read_frame(in, pkt) >= 0) {
        if (pkt->stream_index == index && avcodec_send_packet(dec, pkt) >= 0)
            receive();
        av_packet_unref(pkt);
    }
    avcodec_send_packet(dec, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&in);
    return pictures;
}

namespace {

// The picture stream (cover pictures left out) and the sound stream.
std::pair<int, int> mainStreams(AVFormatContext *in)
{
    // The first video stream that is not a cover picture, or -1 if there is none.
    int video = -1;
    for (unsigned i = 0; i < in->nb_streams && video < 0; ++i)
        if (in->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO
            && !(in->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC))
            video = int(i);
    const int audio = av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // av_find_best_stream returns a negative error code, not -1, so the result is normalised to -1
    // and never matches a packet's stream index.
    return {video, audio < 0 ? -1 : audio};
}

// Returns nullptr when the file cannot be opened or its streams cannot be probed;
// avformat_close_input clears the pointer in the second case.
AVFormatContext *openProbed(const QString &path)
{
    AVFormatContext *in = nullptr;
    if (avformat_open_input(&in, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return nullptr;
    if (avformat_find_stream_info(in, nullptr) < 0)
        avformat_close_input(&in);
    return in;
}

} // namespace

// Lists the packets of the two main streams in file order, with key flag, payload and time. Times
// use pts, or dts when pts is missing, are made relative to the container start, and are -1 when
// neither exists. For example, pts 180000 at 1/90000 with a 1.4 s start gives 0.6 s.
QVector<PacketFacts> readPackets(const QString &path)
{
    QVector<PacketFacts> packets;
    AVFormatContext *in = openProbed(path);
    if (!in)
        return packets;
    const auto [video, audio] = mainStreams(in);
    const int64_t origin = in->start_time == AV_NOPTS_VALUE ? 0 : in->start_time;
    AVPacket *pkt = av_packet_alloc();
    while (av_read_frame(in, pkt) >= 0) {
        if (pkt->stream_index == video || pkt->stream_index == audio) {
            PacketFacts facts;
            facts.video = pkt->stream_index == video;
            facts.key = pkt->flags & AV_PKT_FLAG_KEY;
            const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
            const int64_t us = av_rescale_q(ts, in->streams[pkt->stream_index]->time_base, AV_TIME_BASE_Q);
            facts.seconds = ts == AV_NOPTS_VALUE ? -1 : double(us - origin) / AV_TIME_BASE;
            facts.data = QByteArray(reinterpret_cast<const char *>(pkt->data), pkt->size);
            packets.append(facts);
        }
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&in);
    return packets;
}

// Describes the main video stream, then the main sound stream, one line each, joined by newlines.
// Lines give codec, size, pixel format and sample aspect ratio, or sample rate, channel layout and
// sample format, plus the extradata as hex. Unknown formats print "?", and an unreadable file
// gives an empty string.
QString codecParameters(const QString &path)
{
    AVFormatContext *in = openProbed(path);
    if (!in)
        return QString();
    QStringList lines;
    const auto [video, audio] = mainStreams(in);
    for (const int index : {video, audio}) {
        if (index < 0)
            continue;
        const AVCodecParameters *par = in->streams[index]->codecpar;
        const QByteArray header(reinterpret_cast<const char *>(par->extradata), par->extradata_size);
        if (index == video) {
            const char *format = av_get_pix_fmt_name(AVPixelFormat(par->format));
            lines << QStringLiteral("video %1 %2x%3 %4 sar %5:%6 header %7")
                         .arg(QString::fromUtf8(avcodec_get_name(par->codec_id)))
                         .arg(par->width)
                         .arg(par->height)
                         .arg(QString::fromUtf8(format ? format : "?"))
                         .arg(par->sample_aspect_ratio.num)
                         .arg(par->sample_aspect_ratio.den)
                         .arg(QString::fromLatin1(header.toHex()));
        } else {
            char layout[128] = {};
            av_channel_layout_describe(&par->ch_layout, layout, sizeof layout);
            const char *format = av_get_sample_fmt_name(AVSampleFormat(par->format));
            lines << QStringLiteral("sound %1 %2 Hz %3 %4 header %5")
                         .arg(QString::fromUtf8(avcodec_get_name(par->codec_id)))
                         .arg(par->sample_rate)
                         .arg(QString::fromUtf8(layout), QString::fromUtf8(format ? format : "?"),
                              QString::fromLatin1(header.toHex()));
        }
    }
    avformat_close_input(&in);
    return lines.join(QLatin1Char('\n'));
}

// Returns an empty string when path decodes without errors to exactly as many pictures and samples
// as reference. Otherwise it returns a message, reporting -1 errors for a file that would not
// open. Decode errors in reference are not checked.
QString decodesLike(const QString &path, const QString &reference)
{
    const StreamCheck made = checkStreams(path);
    const StreamCheck wanted = checkStreams(reference);
    if (!made.opened || made.decodeErrors > 0)
        return path + QStringLiteral(": %1 decoding errors").arg(made.opened ? made.decodeErrors : -1);
    if (made.videoFrames != wanted.videoFrames || made.audioSamples != wanted.audioSamples)
        return path
               + QStringLiteral(": %1 pictures, %2 samples; %3 has %4 and %5")
                     .arg(made.videoFrames)
                     .arg(made.audioSamples)
                     .arg(reference)
                     .arg(wanted.videoFrames)
                     .arg(wanted.audioSamples);
    return QString();
}

} // namespace MediaFixtures
