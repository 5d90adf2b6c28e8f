#pragma once

// What every position of the scenario lists selects in the FFmpeg engine.
//
// The lists are 1-based (the audio channels list 0-based). The full table,
// with every filled number, is kept readable in docs/engine-choices.md; keep
// both in step.
//
// Destination formats: the rows of engine/DestinationFormats.h in their
// order; the muxer, "As Default" video + audio and what each may hold are
// rules here keyed by the row's token, so the positions cannot drift apart:
//   1 AVI   avi   mpeg4 tagged DIVX + libmp3lame
//   2 MPEG  mpeg  mpeg2video + mp2 (MPEG-1/2 video; MP2, MP3, AC3 sound)
//   3 WMV   asf   wmv2 + wmav2
//   4 MOV   mov   libx264 + aac
//   5 FLV   flv   flv + libmp3lame (MP3 at 44.1/22.05/11.025 kHz)
//   6 SWF   swf   flv + libmp3lame (MP3 at 44.1/22.05/11.025 kHz)
//   7 MP4   mp4   libx264 + aac
//   8 ASF   asf   wmv2 + wmav2
//   9 3GP   3gp   h263 + aac
//  10 3GP2  3g2   h263 + aac
//  11 OGM   ogg   libtheora + libvorbis
//  12 MP3   mp3   libmp3lame              (sound only)
//  13 WAV   wav   pcm_s16le               (sound only)
//  14 OGG   ogg   libvorbis               (sound only)
//  15 AAC   adts  aac                     (sound only)
//  16 AC3   ac3   ac3                     (sound only)
//  17 MP2   mp2   mp2                     (sound only)
//  18 WMA   asf   wmav2                   (sound only)
//
// Video codecs: 1 the format's default, 2 no video, 3 the source's codec
// (stream copy when nothing asks to change the picture and the format holds
// it, else re-encoded with that codec, else the format's default), 4 mpeg4
// tagged DIVX, 5 libxvid (XVID), 6 mpeg1video, 7 mpeg2video, 8 h263,
// 9 h263p, 10 svq1, 11 flv, 12 mpeg4 without B-frames, 13 libtheora,
// 14 refused (FFmpeg has no MS MPEG-4 v1 encoder), 15 msmpeg4v2, 16 wmv1,
// 17 wmv2, 18 snow.
//
// Audio codecs: 1 default, 2 no sound, 3 the source's codec (as for video),
// 4 pcm_alaw, 5 pcm_mulaw, 6 ac3, 7 mp2, 8 libmp3lame, 9 aac, 10 wmav1,
// 11 wmav2, 12 libvorbis, 13 pcm_s8, 14 pcm_s16be, 15 pcm_s16le, 16 pcm_u8,
// 17 pcm_u16be, 18 pcm_u16le (no destination format holds the two unsigned
// 16-bit forms, so they are refused with a hint).

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <string>
#include <vector>

namespace ffmpeg {

// Special list positions shared by the codec lists.
constexpr long kCodecDefault = 1;
constexpr long kCodecEmpty = 2;
constexpr long kCodecSame = 3;

// The muxer and codecs of one destination format, keyed by its token.
struct FormatRules
{
    const char *token = nullptr;        // the row's token ("AVI")
    const char *muxer = nullptr;
    const char *defaultVideo = nullptr; // encoder name; nullptr for sound-only formats
    const char *defaultAudio = nullptr;
    std::vector<const char *> videoEncoders; // encoders the format may hold
    std::vector<const char *> audioEncoders;
    bool riffTags = false;         // four-character video tags apply (AVI, ASF)
    bool flashSampleRates = false; // MP3/PCM only at 44100, 22050 or 11025 Hz
    bool pixelAspect = false;      // the container records the pixel shape itself
    // Readers take the picture's frame rate from coarse times: one rate for
    // the whole stream (AVI's rate and scale) or times in milliseconds (WMV,
    // ASF, FLV). The rate written is one they read back: see
    // readableFrameRate.
    bool readersRoundRate = false;
};

// A destination format row joined with its rules: the engine's entry at the
// row's position. A row without rules has no muxer (and is refused).
struct FormatChoice : FormatRules
{
    std::string text; // the row's list text, quoted in messages
    bool audioOnly = false;
};

struct CodecChoice
{
    const char *text;
    const char *encoder;  // nullptr for the special positions and refusals
    unsigned fourcc;      // tag written in AVI/ASF, 0 for the muxer's own
    bool noBFrames;
    const char *refusal;  // why the position cannot be made, or nullptr
};

struct ResolutionChoice
{
    const char *text;
    int width, height;      // frame size; 0 = keep the source's
    int pictureWidth, pictureHeight; // picture inside the frame (letterbox)
    bool same;
    int shapeNum = 0, shapeDen = 0; // display shape the entry names; 0 = none
};

struct RatioChoice
{
    const char *text;
    int num, den; // 0/0 = as default
};

struct FrameRateChoice
{
    const char *text;
    int num, den;  // 0/0 = the source's rate
    bool manual;   // the VideoFPS number applies
};

struct VideoRateChoice
{
    const char *text;
    long bitrate, minRate, maxRate, bufferSize, qMin, qMax; // kbit/s, kbit
    bool same; // the source's bitrate
};

struct AudioRateChoice
{
    const char *text;
    long bitrate; // kbit/s, -1 = the encoder's default
};

struct SampleRateChoice
{
    const char *text;
    long hz; // -1 = the source's rate
};

struct ChannelChoice
{
    const char *text;
    int channels; // 0 = the source's count
};

// Per-encoder constraints the engine meets on its own.
// What an encoder's stream can tell players about the shape of its pixels.
enum class PixelAspectSignal {
    Any,           // any ratio of two numbers up to 255
    None,          // nothing: square unless the container records the shape
    StandardSizes, // 12:11 at H.263's standard sizes, any ratio at others
    Mpeg1Table,    // one of MPEG-1's fourteen pixel shapes
    Mpeg2Displays, // square pixels, or a 4:3, 16:9 or 2.21:1 display
};

struct EncoderRules
{
    const char *encoder = nullptr;
    int widthMultiple = 2, heightMultiple = 2;
    int maxWidth = 4096, maxHeight = 4096;
    std::vector<std::pair<int, int>> sizes; // only these frame sizes
    bool quantiserBounds = true; // VideoQMin/VideoQMax are MPEG quantisers
    bool bitrateByQuality = false; // no bitrate given: the encoder's quality
    long maxAudioKbps = 0;       // 0 = no cap
    std::vector<int> audioKbps;  // only these bitrates (kbit/s)
    std::vector<int> audioKbpsLowRate; // the same below 32 kHz
    int maxChannels = 0;         // 0 = the encoder's own list decides
    PixelAspectSignal pixelAspect = PixelAspectSignal::Any;
};

const std::vector<FormatChoice> &formatChoices();
const std::vector<CodecChoice> &videoCodecChoices();
const std::vector<CodecChoice> &audioCodecChoices();
const std::vector<ResolutionChoice> &resolutionChoices();
const std::vector<RatioChoice> &aspectChoices();
const std::vector<FrameRateChoice> &frameRateChoices();
const std::vector<VideoRateChoice> &videoRateChoices();
const std::vector<AudioRateChoice> &audioRateChoices();
const std::vector<SampleRateChoice> &sampleRateChoices();
const std::vector<ChannelChoice> &channelChoices();

// The entry at a 1-based position (0-based for channels), or nullptr.
template <typename T>
const T *choiceAt(const std::vector<T> &list, long position, long first = 1)
{
    const long index = position - first;
    if (index < 0 || index >= static_cast<long>(list.size()))
        return nullptr;
    return &list[static_cast<size_t>(index)];
}

// Rules of an encoder (defaults when it has none of its own).
EncoderRules encoderRules(const char *encoderName);

// The pixel aspect nearest to the wanted one that a stream of that encoder,
// in a container that does or does not record the shape, carries to players
// at that frame size.
AVRational signalledPixelAspect(const EncoderRules &rules, bool containerRecordsShape, int width, int height,
                                AVRational wanted);

// True when the format may hold a stream of this codec (own table: the
// mpeg, ac3 and mp2 muxers take anything and would write unreadable files).
bool formatHoldsVideo(const FormatChoice &format, AVCodecID id);
bool formatHoldsAudio(const FormatChoice &format, AVCodecID id);

// The encoder for a codec ID that the format may hold, or nullptr.
const AVCodec *encoderForVideo(const FormatChoice &format, AVCodecID id);
const AVCodec *encoderForAudio(const FormatChoice &format, AVCodecID id);

} // namespace ffmpeg
