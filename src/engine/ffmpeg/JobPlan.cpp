/*
 * Turns the job settings and what is known of the source into a JobPlan. The plan holds the muxer,
 * whether each stream is copied, encoded or left out, and, for an encoded stream, its encoder with
 * the frame size, pixel shape, frame rate, bit rates, sample rate, channels and sample format.
 * makePlan drives the steps in order: it resets the plan, checks the format and every settings
 * row, finds the muxer, checks the range start and picks each stream's mode and encoder. It then
 * fills the details only for encoded streams and last may turn an MPEG-2 job into a DVD one. A
 * refusal fills PlanError with a code and a message whose hint follows a CRLF.
 */
#include "engine/ffmpeg/JobPlan.h"

#include "engine/ffmpeg/EngineErrors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ffmpeg {

namespace {

std::string quoted(const std::string &text)
{
    return std::string("\"") + text + "\"";
}

void fail(PlanError *error, long code, const std::string &text)
{
    error->code = code;
    error->text = text;
}

void fail(PlanError *error, long code, const std::string &what, const std::string &hint)
{
    // The hint goes on its own line after a CRLF.
    fail(error, code, what + "\r\n" + hint);
}

std::string clockText(double seconds)
{
    // Negative times become 0 and the value is rounded to whole seconds; for example, 3725.4 gives
    // "1:02:05". Hours are not wrapped.
    const long t = std::lround(std::max(0.0, seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", t / 3600, t / 60 % 60, t % 60);
    return text;
}

int roundToMultiple(int value, int multiple, int maximum)
{
    // Rounds to the nearest multiple, at least one multiple, and at most the maximum rounded down
    // to a multiple. For example, 1366 with multiple 16 and maximum 1920 gives 85 * 16 = 1360, and
    // a maximum of 1000 caps results at 992. The multiple must be positive.
    int rounded = static_cast<int>(std::lround(double(value) / multiple)) * multiple;
    rounded = std::max(rounded, multiple);
    return std::min(rounded, maximum - maximum % multiple);
}

// Frame size the encoder can take that is nearest to the wanted one.
std::pair<int, int> fitSize(const EncoderRules &rules, int width, int height)
{
    if (!rules.sizes.empty()) {
        std::pair<int, int> best = rules.sizes.front();
        double bestDistance = 1e18;
        for (const auto &size : rules.sizes) {
            // Compares pixel counts only, by the absolute log of their ratio, so a size with twice
            // the pixels is as far as one with half. For example, for 640x480 the size 720x576
            // (ratio 1.35) beats 352x288 (ratio 0.33). On ties the earlier size wins.
            const double distance = std::abs(std::log(double(size.first) * size.second / (double(width) * height)));
            if (distance < bestDistance) {
                best = size;
                bestDistance = distance;
            }
        }
        return best;
    }
    return {roundToMultiple(width, rules.widthMultiple, rules.maxWidth),
            roundToMultiple(height, rules.heightMultiple, rules.maxHeight)};
}

AVPixelFormat choosePixelFormat(const AVCodec *encoder)
{
    // An encoder that lists no pixel formats is given yuv420p. When it does list them, yuv420p is
    // taken if present, else the first listed.
    if (!encoder->pix_fmts)
        return AV_PIX_FMT_YUV420P;
    for (const AVPixelFormat *f = encoder->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
        if (*f == AV_PIX_FMT_YUV420P)
            return *f;
    return encoder->pix_fmts[0];
}

// The sample format the encoder takes that is nearest the decoder's: the
// same one, else the same in the other layout (planar or interleaved), else
// the encoder's first. The sound is then converted once, or not at all.
AVSampleFormat chooseSampleFormat(const AVCodec *encoder, AVSampleFormat decoded)
{
    // An encoder that lists no sample formats is given S16.
    if (!encoder->sample_fmts)
        return AV_SAMPLE_FMT_S16;
    // For example, a decoded fltp gives the candidates fltp, fltp, flt. A candidate that is
    // AV_SAMPLE_FMT_NONE never matches because of the check in the inner loop.
    const AVSampleFormat wanted[] = {decoded, av_get_planar_sample_fmt(decoded), av_get_packed_sample_fmt(decoded)};
    for (const AVSampleFormat want : wanted)
        for (const AVSampleFormat *f = encoder->sample_fmts; want != AV_SAMPLE_FMT_NONE && *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == want)
                return *f;
    return encoder->sample_fmts[0];
}

AVRational reduced(AVRational q, int maximum)
{
    int num = 0, den = 0;
    // av_reduce keeps both numerator and denominator within maximum, approximating when the exact
    // fraction needs larger terms.
    av_reduce(&num, &den, q.num, q.den, maximum);
    return AVRational{num, den};
}

// A position no row holds counts as asking for a change.
bool pictureChangeAsked(const JobSettings &s)
{
    const ResolutionChoice *size = choiceAt(resolutionChoices(), s.VideoResolution);
    const RatioChoice *aspect = choiceAt(aspectChoices(), s.VideoAspect);
    const FrameRateChoice *rate = choiceAt(frameRateChoices(), s.VideoFPSPreset);
    const bool manualRate = s.VideoFPS > 0;
    // A row with a positive width, numerator or rate names a specific value; rows with zero keep
    // the source's, and so do not count as a change.
    return !size || size->width > 0 || !aspect || aspect->num > 0 || !rate || rate->num > 0 || manualRate;
}

// The video rate preset names a bit rate of its own.
bool ratePresetAsked(const JobSettings &s)
{
    const VideoRateChoice *preset = choiceAt(videoRateChoices(), s.VideoRatePreset);
    return preset && preset->bitrate > 0;
}

// The channel count asked for; 0 keeps the source's.
int askedChannels(const JobSettings &s)
{
    const ChannelChoice *choice = choiceAt(channelChoices(), s.AudioChannels, 0);
    return choice ? choice->channels : 0;
}

bool videoRateChangeAsked(const JobSettings &s)
{
    // Any explicit bit rate, rate bound or quantiser bound counts as a change, and rules out
    // stream copy.
    return s.VideoBitrate > 0 || s.VideoMaxRate > 0 || s.VideoMinRate > 0 || s.VideoQMin > 0 || s.VideoQMax > 0;
}

bool audioChangeAsked(const JobSettings &s)
{
    return s.AudioSampleRate > 0 || askedChannels(s) > 0 || s.AudioBitrate > 0;
}

bool flashRate(int rate)
{
    // These are the only sample rates the Flash-format checks accept.
    return rate == 44100 || rate == 22050 || rate == 11025;
}

// Chooses the video encoder, stream copy or no video; false on refusal.
bool chooseVideo(const JobSettings &s, const SourceInfo &source, const FormatChoice &format, double start,
                 VideoPlan *video, PlanError *error)
{
    // The default is no video. It stays that way, with success, for audio-only formats, sources
    // without video, or the Empty codec setting.
    video->mode = StreamMode::None;
    if (format.audioOnly || !source.hasVideo() || s.VideoCodec == kCodecEmpty)
        return true;
    const CodecChoice *choice = choiceAt(videoCodecChoices(), s.VideoCodec);
    if (!choice) {
        fail(error, kErrorImpossible,
             "The video codec setting " + std::to_string(s.VideoCodec) + " is not one this program knows.",
             "Choose a video codec from the list.");
        return false;
    }
    if (choice->refusal) {
        fail(error, kErrorNoEncoder, choice->refusal);
        return false;
    }
    video->mode = StreamMode::Encode;
    if (s.VideoCodec == kCodecSame) {
        // "Same" copies the stream only when no picture, rate or preset change is asked, the range
        // starts at the beginning, and the format can hold the source's codec. Otherwise it
        // re-encodes to the encoder the format pairs with that codec, or to the format's default.
        const bool unchanged = !pictureChangeAsked(s) && !videoRateChangeAsked(s) && !ratePresetAsked(s) && start <= 0;
        if (unchanged && formatHoldsVideo(format, source.videoCodec)) {
            video->mode = StreamMode::Copy;
            return true;
        }
        video->encoder = encoderForVideo(format, source.videoCodec);
        if (!video->encoder)
            video->encoder = avcodec_find_encoder_by_name(format.defaultVideo);
        if (format.riffTags)
            video->fourcc = kDivxTag;
    } else if (s.VideoCodec == kCodecDefault) {
        video->encoder = avcodec_find_encoder_by_name(format.defaultVideo);
        if (format.riffTags)
            video->fourcc = kDivxTag;
    } else {
        video->encoder = avcodec_find_encoder_by_name(choice->encoder);
        if (!video->encoder) {
            fail(error, kErrorNoEncoder,
                 "There is no encoder for the video codec " + quoted(choice->text) + " on this system.",
                 "Choose another video codec.");
            return false;
        }
        if (!formatHoldsVideo(format, video->encoder->id)) {
            fail(error, kErrorImpossible,
                 quoted(format.text) + " files cannot hold the video codec " + quoted(choice->text) + ".",
                 "Choose another video codec or destination format.");
            return false;
        }
        // The row's fourcc is used only in RIFF-tagged formats.
        video->fourcc = format.riffTags ? choice->fourcc : 0;
        video->noBFrames = choice->noBFrames;
    }
    if (!video->encoder) {
        fail(error, kErrorNoEncoder, "There is no video encoder for " + quoted(format.text) + " on this system.",
             "Choose another destination format.");
        return false;
    }
    // A fourcc survives only for the MPEG-4 encoder. For example, "Same" into a RIFF format that
    // ends up with another encoder has its DivX tag cleared here.
    if (video->encoder->id != AV_CODEC_ID_MPEG4)
        video->fourcc = 0;
    return true;
}

// The source's display shape (square pixels when it does not say).
AVRational sourceDisplayShape(const SourceInfo &source, int width, int height)
{
    // When the source size is unknown, the display shape is taken to be the frame's own width over
    // height.
    if (source.width <= 0 || source.height <= 0)
        return AVRational{width, height};
    const AVRational sar = source.sampleAspect.num > 0 ? source.sampleAspect : AVRational{1, 1};
    // Display shape is pixel shape times width over height. For example, 720x576 with pixel shape
    // 16:15 gives 16*720 / (15*576) = 4/3.
    return reduced(av_mul_q(sar, AVRational{source.width, source.height}), 1 << 16);
}

// Shrinks the picture area so a picture of the source's shape fits inside it
// undistorted (black bars on the two other sides) when the area shows
// another shape than the source's.
void fitPictureInside(AVRational source, AVRational area, VideoPlan *video)
{
    // ratio compares the source's shape with the area's. For example, source 16/9 on a 4/3 area
    // gives 1.333, so a 576-line picture height becomes 432. Within 1% nothing changes.
    const double ratio = av_q2d(source) / av_q2d(area);
    if (std::abs(ratio - 1) <= 0.01)
        return;
    if (ratio > 1)
        video->pictureHeight = int(std::lround(video->pictureHeight / ratio));
    else
        video->pictureWidth = int(std::lround(video->pictureWidth * ratio));
}

void planPicture(const JobSettings &s, const SourceInfo &source, const FormatChoice &format, VideoPlan *video)
{
    const ResolutionChoice *res = choiceAt(resolutionChoices(), s.VideoResolution);
    const bool named = res && res->width > 0;
    // A named resolution row gives the frame and its picture area; without one, both equal the
    // source size.
    int width = named ? res->width : source.width;
    int height = named ? res->height : source.height;
    int pictureWidth = named ? res->pictureWidth : width;
    int pictureHeight = named ? res->pictureHeight : height;

    const EncoderRules rules = encoderRules(video->encoder->name);
    const auto fitted = fitSize(rules, width, height);
    const bool adjusted = fitted.first != width || fitted.second != height;
    // Scales the picture by the same factor as the frame when the encoder changed the frame size,
    // or when the picture no longer fits. For example, a 1366x768 source with 16-pixel multiples
    // becomes a 1360x768 frame and picture. The division relies on a non-zero width and height.
    if (adjusted || pictureWidth > fitted.first || pictureHeight > fitted.second) {
        // The letterbox picture keeps its share of the adjusted frame.
        pictureWidth = fitted.first * pictureWidth / width;
        pictureHeight = fitted.second * pictureHeight / height;
    }
    video->width = fitted.first;
    video->height = fitted.second;
    video->pictureWidth = pictureWidth;
    video->pictureHeight = pictureHeight;
    video->pixelFormat = choosePixelFormat(video->encoder);

    const RatioChoice *aspect = choiceAt(aspectChoices(), s.VideoAspect);
    if (aspect && aspect->num > 0) {
        // A chosen display aspect is the frame's, whatever the picture.
        video->sampleAspect = reduced(av_mul_q(AVRational{aspect->num, aspect->den},
                                               AVRational{video->height, video->width}),
                                      255);
    } else {
        // The frame shows the shape its entry names; otherwise the picture
        // area shows the source's shape. The pixel shape that gives it is
        // the nearest the codec and container can carry; a picture whose
        // shape still differs is fitted inside with black bars.
        const AVRational shown = sourceDisplayShape(source, video->width, video->height);
        const bool shaped = named && res->shapeNum > 0;
        // A row with its own shape sets the whole frame's shape. Otherwise the pixel shape is
        // chosen so that the picture area, not the frame, shows the source's shape.
        const AVRational wanted = shaped ? av_mul_q(AVRational{res->shapeNum, res->shapeDen},
                                                    AVRational{video->height, video->width})
                                         : av_mul_q(shown, AVRational{video->pictureHeight, video->pictureWidth});
        video->sampleAspect = signalledPixelAspect(rules, format.pixelAspect, video->width, video->height, wanted);
        // area is the shape the picture actually shows with the signalled pixel shape.
        // fitPictureInside then bars it only if that still differs from the source's.
        const AVRational area = av_mul_q(video->sampleAspect, AVRational{video->pictureWidth, video->pictureHeight});
        fitPictureInside(shown, area, video);
    }
    // Rounds each picture side down to an even number and keeps it between 2 and the frame side,
    // so the pad filter never gets a picture larger than the frame.
    video->pictureWidth = std::clamp(video->pictureWidth & ~1, 2, std::max(2, video->width));
    video->pictureHeight = std::clamp(video->pictureHeight & ~1, 2, std::max(2, video->height));
}

void planFrameRate(const JobSettings &s, const SourceInfo &source, const FormatChoice &format, VideoPlan *video)
{
    // Priority runs from the source rate, to the preset row, to a manual rate from above 0 up to
    // 240. An invalid result falls back to 25 fps.
    AVRational rate = source.frameRate;
    const FrameRateChoice *preset = choiceAt(frameRateChoices(), s.VideoFPSPreset);
    if (preset && preset->num > 0)
        rate = AVRational{preset->num, preset->den};
    if (s.VideoFPS > 0 && s.VideoFPS <= 240)
        rate = av_d2q(s.VideoFPS, 100000);
    if (rate.num <= 0 || rate.den <= 0)
        rate = AVRational{25, 1};
    rate = reduced(rate, 65535);
    if (format.readersRoundRate)
        rate = readableFrameRate(rate);
    // The encoder's allowed rates have the last word, after any rounding for readers.
    video->frameRate = nearestFrameRate(video->encoder, rate);
}

void planVideoRates(const JobSettings &s, const SourceInfo &source, VideoPlan *video)
{
    const EncoderRules rules = encoderRules(video->encoder->name);
    // Settings are in kbit/s; the plan is in bit/s. Zero or negative settings give 0, meaning not
    // set.
    const auto kbps = [](long value) { return value > 0 ? int64_t(value) * 1000 : 0; };
    video->bitRate = kbps(s.VideoBitrate);
    const VideoRateChoice *preset = choiceAt(videoRateChoices(), s.VideoRatePreset);
    // The "same" preset takes the source's video bit rate, or failing that the total bit rate
    // minus the audio's, never below 0.
    if (video->bitRate == 0 && preset && preset->same) {
        video->bitRate = source.videoBitRate;
        if (video->bitRate <= 0 && source.bitRate > 0)
            video->bitRate = std::max<int64_t>(source.bitRate - source.audioBitRate, 0);
    }
    if (video->bitRate == 0 && !rules.bitrateByQuality) {
        const double pixelsPerSecond = double(video->width) * video->height * av_q2d(video->frameRate);
        // Default rate of 0.15 bit per pixel per second, kept within 400 kbit/s and 8 Mbit/s. For
        // example, 1280x720 at 25 fps gives 23,040,000 * 0.15 = 3,456,000. Encoders whose rate
        // follows quality keep 0.
        video->bitRate = std::clamp<int64_t>(int64_t(pixelsPerSecond * 0.15), 400000, 8000000);
    }
    video->minRate = kbps(s.VideoMinRate);
    video->maxRate = kbps(s.VideoMaxRate);
    video->bufferSize = kbps(s.VideoBufferSize);
    // The bit rate is capped by the maximum, the minimum is lowered to the bit rate, and the
    // buffer defaults to the maximum rate.
    if (video->maxRate > 0 && video->bitRate > video->maxRate)
        video->bitRate = video->maxRate;
    if (video->minRate > 0 && video->bitRate > 0 && video->minRate > video->bitRate)
        video->minRate = video->bitRate;
    if (video->maxRate > 0 && video->bufferSize <= 0)
        video->bufferSize = video->maxRate;
    if (rules.quantiserBounds) {
        // Quantiser bounds apply only to encoders whose rules allow them. They are clamped to
        // 1..31 and swapped when given the wrong way round.
        video->qMin = s.VideoQMin > 0 ? int(std::clamp<long>(s.VideoQMin, 1, 31)) : 0;
        video->qMax = s.VideoQMax > 0 ? int(std::clamp<long>(s.VideoQMax, 1, 31)) : 0;
        if (video->qMin > 0 && video->qMax > 0 && video->qMin > video->qMax)
            std::swap(video->qMin, video->qMax);
    }
}

bool chooseAudio(const JobSettings &s, const SourceInfo &source, const FormatChoice &format, double start,
                 AudioPlan *audio, PlanError *error)
{
    // The default is no sound. It stays that way, with success, when the source has none or the
    // codec setting is Empty.
    audio->mode = StreamMode::None;
    if (!source.hasAudio() || s.AudioCodec == kCodecEmpty)
        return true;
    const CodecChoice *choice = choiceAt(audioCodecChoices(), s.AudioCodec);
    if (!choice) {
        fail(error, kErrorImpossible,
             "The audio codec setting " + std::to_string(s.AudioCodec) + " is not one this program knows.",
             "Choose an audio codec from the list.");
        return false;
    }
    if (choice->refusal) {
        fail(error, kErrorImpossible, choice->refusal);
        return false;
    }
    audio->mode = StreamMode::Encode;
    if (s.AudioCodec == kCodecSame) {
        // In Flash formats a copy needs a source at 44100, 22050 or 11025 Hz, unless the source is
        // AAC.
        const bool rateOk = !format.flashSampleRates || flashRate(source.sampleRate)
                            || source.audioCodec == AV_CODEC_ID_AAC;
        if (!audioChangeAsked(s) && start <= 0 && rateOk && formatHoldsAudio(format, source.audioCodec)) {
            audio->mode = StreamMode::Copy;
            return true;
        }
        audio->encoder = encoderForAudio(format, source.audioCodec);
        if (!audio->encoder)
            audio->encoder = avcodec_find_encoder_by_name(format.defaultAudio);
    } else if (s.AudioCodec == kCodecDefault) {
        audio->encoder = avcodec_find_encoder_by_name(format.defaultAudio);
    } else {
        audio->encoder = avcodec_find_encoder_by_name(choice->encoder);
        if (!audio->encoder) {
            fail(error, kErrorNoEncoder,
                 "There is no encoder for the audio codec " + quoted(choice->text) + " on this system.",
                 "Choose another audio codec.");
            return false;
        }
        if (!formatHoldsAudio(format, audio->encoder->id)) {
            fail(error, kErrorImpossible,
                 quoted(format.text) + " files cannot hold the audio codec " + quoted(choice->text) + ".",
                 "Choose another audio codec or destination format.");
            return false;
        }
    }
    if (!audio->encoder) {
        fail(error, kErrorNoEncoder, "There is no audio encoder for " + quoted(format.text) + " on this system.",
             "Choose another destination format.");
        return false;
    }
    return true;
}

int chooseChannels(const AVCodec *encoder, const EncoderRules &rules, int wanted)
{
    // The encoder's rule cap applies first. An encoder that lists no layouts gets the count
    // clamped to 1..8.
    if (rules.maxChannels > 0)
        wanted = std::min(wanted, rules.maxChannels);
    if (!encoder->ch_layouts)
        return std::clamp(wanted, 1, 8);
    int best = 0;
    // The layout list ends at an entry with no channels. For example, a list of {1, 2, 6} with 4
    // wanted gives 2, with 8 wanted gives 6; a list of {2, 6} with 1 wanted gives 2. An empty list
    // gives 2.
    for (const AVChannelLayout *l = encoder->ch_layouts; l->nb_channels > 0; ++l) {
        const int n = l->nb_channels;
        if (n == wanted)
            return n;
        // The largest count below the wanted one, else the smallest above.
        if (best == 0 || (n < wanted && (best > wanted || n > best)) || (best > wanted && n < best))
            best = n;
    }
    return best > 0 ? best : 2;
}

int64_t snapBitrate(const std::vector<int> &table, int64_t bitRate)
{
    // Picks the table entry nearest the rate, keeping the earlier one on ties. For example, {96,
    // 128, 160} with 150000 gives 160000. The table must not be empty.
    int best = table.front();
    for (int kbps : table)
        if (std::llabs(int64_t(kbps) * 1000 - bitRate) < std::llabs(int64_t(best) * 1000 - bitRate))
            best = kbps;
    return int64_t(best) * 1000;
}

// False, with the refusal, when the row at the position has no engine
// columns (a row the engine was not given; a position no row holds is
// judged where it is used).
template <typename Choice>
bool joined(const std::vector<Choice> &choices, long position, long first, const std::string &what, PlanError *error)
{
    // A null row is let through here and refused later by the step that uses it. Only an existing
    // row not marked known fails.
    const Choice *choice = choiceAt(choices, position, first);
    if (!choice || choice->known)
        return true;
    fail(error, kErrorImpossible, "The " + what + " " + quoted(choice->text) + " is not one this program can make.",
         "Choose another " + what + ".");
    return false;
}

bool allJoined(const JobSettings &s, PlanError *error)
{
    // The && chain stops at the first refusal, so the error holds that row's message. The channels
    // list is the only one passed 0 as first.
    return joined(formatChoices(), s.OutputFormat, 1, "destination format", error)
           && joined(videoCodecChoices(), s.VideoCodec, 1, "video codec", error)
           && joined(resolutionChoices(), s.VideoResolution, 1, "video resolution", error)
           && joined(aspectChoices(), s.VideoAspect, 1, "video aspect", error)
           && joined(frameRateChoices(), s.VideoFPSPreset, 1, "frame rate", error)
           && joined(videoRateChoices(), s.VideoRatePreset, 1, "video rate", error)
           && joined(audioCodecChoices(), s.AudioCodec, 1, "audio codec", error)
           && joined(audioRateChoices(), s.AudioRatePreset, 1, "audio rate", error)
           && joined(sampleRateChoices(), s.AudioSamplePreset, 1, "audio sample rate", error)
           && joined(channelChoices(), s.AudioChannels, 0, "audio channels entry", error);
}

void planAudioDetails(const JobSettings &s, const SourceInfo &source, const FormatChoice &format, AudioPlan *audio)
{
    const AVCodec *encoder = audio->encoder;
    const EncoderRules rules = encoderRules(encoder->name);
    // A set sample rate is capped at 192000 Hz; otherwise the source's rate is used.
    int rate = s.AudioSampleRate > 0 ? int(std::min<long>(s.AudioSampleRate, 192000)) : source.sampleRate;
    if (format.flashSampleRates && encoder->id != AV_CODEC_ID_AAC) {
        // Flash formats without AAC snap to the nearest of the three Flash rates; for example,
        // 48000 becomes 44100. Ties keep the higher rate, which comes first in the list.
        static const int flash[] = {44100, 22050, 11025};
        int best = flash[0];
        for (int r : flash)
            if (std::abs(r - rate) < std::abs(best - rate))
                best = r;
        rate = best;
    }
    audio->sampleRate = nearestSampleRate(encoder, rate);
    const int channels = askedChannels(s);
    audio->channels = chooseChannels(encoder, rules, channels > 0 ? channels : source.channels);
    if (format.flashSampleRates)
        audio->channels = std::min(audio->channels, 2); // Flash files carry mono or stereo
    audio->sampleFormat = chooseSampleFormat(encoder, source.sampleFormat);

    // Encoders named pcm_ get no bit rate.
    const bool pcm = std::string(encoder->name).rfind("pcm_", 0) == 0;
    if (pcm) {
        audio->bitRate = 0;
        return;
    }
    int64_t bitRate = s.AudioBitrate > 0 ? int64_t(s.AudioBitrate) * 1000 : 0;
    if (bitRate == 0) {
        const bool big = encoder->id == AV_CODEC_ID_MP2 || encoder->id == AV_CODEC_ID_AC3;
        // The default is 192 kbit/s for MP2 and AC-3 and 128 kbit/s for other codecs, halved for
        // mono; for example, mono MP2 gets 96000.
        bitRate = big ? 192000 : 128000;
        if (audio->channels == 1)
            bitRate /= 2;
    }
    if (rules.maxAudioKbps > 0)
        bitRate = std::min<int64_t>(bitRate, int64_t(rules.maxAudioKbps) * 1000);
    if (!rules.audioKbps.empty()) {
        const bool low = !rules.audioKbpsLowRate.empty() && audio->sampleRate < 32000;
        // Below 32000 Hz the low-rate table is used when the encoder has one; the rate then snaps
        // to its nearest entry.
        bitRate = snapBitrate(low ? rules.audioKbpsLowRate : rules.audioKbps, bitRate);
    }
    audio->bitRate = bitRate;
}

} // namespace

AVRational nearestFrameRate(const AVCodec *encoder, AVRational wanted)
{
    // MPEG-1 and MPEG-2 are held to the fixed list below, ended by {0, 0}. av_find_nearest_q_idx
    // returns the index of the nearest entry.
    if (encoder && (encoder->id == AV_CODEC_ID_MPEG1VIDEO || encoder->id == AV_CODEC_ID_MPEG2VIDEO)) {
        // The standard MPEG-1/2 rates; the encoder's list also holds
        // unofficial ones that players refuse.
        static const AVRational standard[] = {{24000, 1001}, {24, 1},       {25, 1}, {30000, 1001}, {30, 1},
                                              {50, 1},       {60000, 1001}, {60, 1}, {0, 0}};
        return standard[av_find_nearest_q_idx(wanted, standard)];
    }
    // With no encoder, or no rate list, the wanted rate passes through.
    if (!encoder || !encoder->supported_framerates)
        return wanted;
    const int index = av_find_nearest_q_idx(wanted, encoder->supported_framerates);
    return encoder->supported_framerates[index];
}

AVRational readableFrameRate(AVRational wanted)
{
    static const std::vector<AVRational> grid = [] {
        std::vector<AVRational> rates;
        // Twelfths from 1/12 to 30, whole rates 31..60, then 80, 120 and 240, then the n*1000/1001
        // forms of six common rates. This is built once, on the first call.
        for (int n = 1; n <= 360; ++n) // twelfths up to 30
            rates.push_back(reduced(AVRational{n, 12}, 65535));
        for (int n = 31; n <= 60; ++n)
            rates.push_back(AVRational{n, 1});
        for (int n : {80, 120, 240})
            rates.push_back(AVRational{n, 1});
        for (int n : {12, 15, 24, 30, 48, 60})
            rates.push_back(AVRational{n * 1000, 1001});
        return rates;
    }();
    static const AVRational common[] = {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1}, {48, 1}, {50, 1},
                                        {60000, 1001}, {60, 1}, {10, 1}, {12, 1},       {15, 1}, {20, 1}};
    const double w = av_q2d(wanted);
    // Zero, negative or NaN rates give 25 fps.
    if (!(w > 0))
        return AVRational{25, 1};
    for (const AVRational &r : grid)
        if (av_cmp_q(r, wanted) == 0)
            return r;
    const AVRational *best = nullptr;
    // When there is no exact grid match, the nearest common rate within 1% wins; for example,
    // 2997/100 becomes 30000/1001. Failing that, the nearest grid rate is used, so 37.3 gives
    // 37/1.
    for (const AVRational &r : common)
        if (std::abs(av_q2d(r) - w) <= 0.01 * w && (!best || std::abs(av_q2d(r) - w) < std::abs(av_q2d(*best) - w)))
            best = &r;
    if (best)
        return *best;
    for (const AVRational &r : grid)
        if (!best || std::abs(av_q2d(r) - w) < std::abs(av_q2d(*best) - w))
            best = &r;
    return *best;
}

int nearestSampleRate(const AVCodec *encoder, int wanted)
{
    if (!encoder || !encoder->supported_samplerates)
        return wanted;
    int best = encoder->supported_samplerates[0];
    // The list ends at 0. The nearest rate wins, with the earlier one on ties.
    for (const int *r = encoder->supported_samplerates; *r; ++r)
        if (std::abs(*r - wanted) < std::abs(best - wanted))
            best = *r;
    return best;
}

// Why MPEG-2 video and its sound, as planned, are not what a DVD takes;
// empty when they are.
std::vector<std::string> dvdFaults(const JobPlan &plan)
{
    std::vector<std::string> faults;
    const VideoPlan &v = plan.video;
    // Accepts a width of 720, 704 or 352 with a height of 480 or 576, in any pairing.
    const bool size = (v.width == 720 || v.width == 704 || v.width == 352) && (v.height == 480 || v.height == 576);
    if (!size)
        faults.push_back("the frame size " + std::to_string(v.width) + "x" + std::to_string(v.height)
                         + " is not a DVD size (720, 704 or 352 by 480 or 576)");
    const AVRational wantedRate = v.height == 576 ? AVRational{25, 1} : AVRational{30000, 1001};
    // The rate is checked only for a DVD size. 576 lines need 25 fps; 480 lines need 30000/1001.
    if (size && av_cmp_q(v.frameRate, wantedRate) != 0) {
        char rate[32];
        std::snprintf(rate, sizeof rate, "%.3g", av_q2d(v.frameRate));
        faults.push_back(std::string("the frame rate ") + rate + " fps is not "
                         + (v.height == 576 ? "25 fps (576 lines)" : "29.97 fps (480 lines)"));
    }
    if (v.maxRate > 9800000 || v.bitRate > 9800000)
        faults.push_back("the video bit rate is above 9800 kbit/s");
    const AudioPlan &a = plan.audio;
    // A stream left out (None) adds no sound fault. A copied one always does. An encoded one needs
    // MP2, AC-3 or big-endian 16-bit PCM at 48000 Hz.
    if (a.mode == StreamMode::Copy)
        faults.push_back("the sound is copied, not converted to MP2 or AC-3");
    if (a.mode == StreamMode::Encode) {
        const AVCodecID id = a.encoder->id;
        if (id != AV_CODEC_ID_MP2 && id != AV_CODEC_ID_AC3 && id != AV_CODEC_ID_PCM_S16BE)
            faults.push_back(std::string("the sound is ") + a.encoder->name + ", not MP2, AC-3 or PCM");
        if (a.sampleRate != 48000)
            faults.push_back("the sound is at " + std::to_string(a.sampleRate) + " Hz, not 48000 Hz");
    }
    return faults;
}

// MPEG-2 video in an MPEG file is written as a DVD program stream when the
// rest is what a DVD takes; the DVD codec chosen with anything else gets a
// warning that names what is not.
void planDvd(const JobSettings &s, JobPlan *plan)
{
    // Only MPEG-2 encoding into the plain "mpeg" muxer is considered.
    if (std::string(plan->muxer->name) != "mpeg" || plan->video.mode != StreamMode::Encode
        || plan->video.encoder->id != AV_CODEC_ID_MPEG2VIDEO)
        return;
    const std::vector<std::string> faults = dvdFaults(*plan);
    if (faults.empty()) {
        plan->dvd = true;
        plan->muxer = av_guess_format("dvd", nullptr, nullptr);
        // The decoder buffer and peak rate of a DVD player.
        VideoPlan &v = plan->video;
        if (v.maxRate <= 0)
            v.maxRate = 9000000;
        // An explicit buffer is kept only up to the player limit. The bit rate then never exceeds
        // the peak rate.
        v.bufferSize = v.bufferSize > 0 ? std::min<int64_t>(v.bufferSize, 1835008) : 1835008;
        v.bitRate = std::min(v.bitRate, v.maxRate);
        return;
    }
    const CodecChoice *choice = choiceAt(videoCodecChoices(), s.VideoCodec);
    // The warning is given only when the user picked the row whose encoder is mpeg2video. A
    // default or "Same" choice that lands on MPEG-2 stays a plain MPEG file silently.
    if (!choice || !choice->encoder || std::string(choice->encoder) != "mpeg2video")
        return;
    std::string text = "The output is a plain MPEG file, not one for DVD authoring: ";
    for (size_t i = 0; i < faults.size(); ++i)
        text += (i ? "; " : "") + faults[i];
    plan->warnings.push_back(text + ".");
}

bool makePlan(const JobSettings &s, const SourceInfo &source, JobPlan *plan, PlanError *error)
{
    *plan = JobPlan{};
    plan->format = choiceAt(formatChoices(), s.OutputFormat);
    if (!plan->format) {
        fail(error, kErrorImpossible,
             "The destination format setting " + std::to_string(s.OutputFormat) + " is not one this program knows.",
             "Choose a destination format from the list.");
        return false;
    }
    if (!allJoined(s, error))
        return false;
    const FormatChoice &format = *plan->format;
    plan->muxer = format.muxer ? av_guess_format(format.muxer, nullptr, nullptr) : nullptr;
    if (!plan->muxer) {
        fail(error, kErrorNoEncoder, "This system cannot write " + quoted(format.text) + " files.",
             "Choose another destination format.");
        return false;
    }
    // A non-positive start means the beginning, and a non-positive duration means to the end (-1),
    // matching RangeCut.
    plan->start = s.rangeStart > 0 ? double(s.rangeStart) : 0;
    plan->duration = s.rangeDuration > 0 ? double(s.rangeDuration) : -1;
    // The limit is in MiB; for example, 700 gives 734,003,200 bytes, and 0 means no limit.
    plan->sizeLimitBytes = s.sizeLimit > 0 ? int64_t(s.sizeLimit) * 1024 * 1024 : 0;
    // A start at or after the source's end is refused only when the source duration is known.
    if (source.durationSeconds > 0 && plan->start >= source.durationSeconds) {
        fail(error, kErrorImpossible,
             "The range starts at " + clockText(plan->start) + ", after the end of the source ("
                 + clockText(source.durationSeconds) + ").",
             "Set a start inside the source in the item's properties.");
        return false;
    }
    if (!chooseVideo(s, source, format, plan->start, &plan->video, error)
        || !chooseAudio(s, source, format, plan->start, &plan->audio, error))
        return false;
    if (plan->video.mode == StreamMode::None && plan->audio.mode == StreamMode::None) {
        if (format.audioOnly)
            fail(error, kErrorImpossible, "The source has no sound to convert to " + std::string(format.token) + ".",
                 "Choose a video format, or a source with sound.");
        else
            fail(error, kErrorImpossible, "Nothing to convert: the settings leave out both the video and the sound.",
                 "Set the video or the audio codec to something other than \"Empty\".");
        return false;
    }
    // Details are planned only for encoded streams; copied and left-out streams keep their
    // defaults.
    if (plan->video.mode == StreamMode::Encode) {
        planPicture(s, source, format, &plan->video);
        planFrameRate(s, source, format, &plan->video);
        planVideoRates(s, source, &plan->video);
    }
    if (plan->audio.mode == StreamMode::Encode)
        planAudioDetails(s, source, format, &plan->audio);
    // Runs last, because it reads the finished video and audio plans and may replace the muxer.
    planDvd(s, plan);
    return true;
}

} // namespace ffmpeg
