#pragma once

// What every row of the scenario lists makes in the FFmpeg engine. The rows
// (text and token, in list order) are engine/ChoiceLists.h; the engine keeps
// only its own columns here (muxer, encoders, tags, sizes, rates), keyed by
// the row's token, and joins them with the rows, so the engine's entry at a
// list position is always the row shown there. docs/engine-choices.md shows
// every row with its columns.

#include "engine/ChoiceLists.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <string>
#include <vector>

namespace ffmpeg {

// Positions of the rows "default", "empty" and "same" of both codec lists.
constexpr long kCodecDefault = 1;
constexpr long kCodecEmpty = 2;
constexpr long kCodecSame = 3;

constexpr unsigned fourccTag(char a, char b, char c, char d)
{
    return static_cast<unsigned>(static_cast<unsigned char>(a)) | static_cast<unsigned>(static_cast<unsigned char>(b)) << 8
           | static_cast<unsigned>(static_cast<unsigned char>(c)) << 16
           | static_cast<unsigned>(static_cast<unsigned char>(d)) << 24;
}

// The four-character tag of MPEG-4 part 2 in AVI and ASF when no codec row
// names another.
constexpr unsigned kDivxTag = fourccTag('D', 'I', 'V', 'X');

// A list row joined with the engine's columns of its token: the engine's
// entry at the row's position. A row whose token has no columns keeps the
// columns' defaults, is not `known`, and a job that asks for it is refused.
template <typename Columns>
struct Joined : Columns
{
    std::string text;   // the row's list text, quoted in messages
    bool known = false; // the engine has columns for the row's token
};

// The muxer and codecs of one destination format.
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

struct FormatChoice : Joined<FormatRules>
{
    bool audioOnly = false; // the row holds sound alone
};

struct CodecColumns
{
    const char *token = nullptr;
    const char *encoder = nullptr; // nullptr for "default", "empty", "same" and refusals
    unsigned fourcc = 0;           // tag written in AVI/ASF, 0 for the muxer's own
    bool noBFrames = false;
    const char *refusal = nullptr; // why the row cannot be made, or nullptr
};
using CodecChoice = Joined<CodecColumns>;

struct ResolutionColumns
{
    const char *token = nullptr;
    int width = 0, height = 0;             // frame size; 0 = keep the source's
    int pictureWidth = 0, pictureHeight = 0; // picture inside the frame (letterbox)
    int shapeNum = 0, shapeDen = 0;        // display shape the entry names; 0 = none
};
using ResolutionChoice = Joined<ResolutionColumns>;

struct RatioColumns
{
    const char *token = nullptr;
    int num = 0, den = 0; // 0/0 = as default
};
using RatioChoice = Joined<RatioColumns>;

struct FrameRateColumns
{
    const char *token = nullptr;
    int num = 0, den = 0; // 0/0 = the source's rate
    bool manual = false;  // the VideoFPS number applies
};
using FrameRateChoice = Joined<FrameRateColumns>;

struct VideoRateColumns
{
    const char *token = nullptr;
    long bitrate = -1, minRate = -1, maxRate = -1, bufferSize = -1, qMin = -1, qMax = -1; // kbit/s, kbit
    bool same = false; // the source's bitrate
};
using VideoRateChoice = Joined<VideoRateColumns>;

struct AudioRateColumns
{
    const char *token = nullptr;
    long bitrate = -1; // kbit/s, -1 = the encoder's default
};
using AudioRateChoice = Joined<AudioRateColumns>;

struct SampleRateColumns
{
    const char *token = nullptr;
    long hz = -1; // -1 = the source's rate
};
using SampleRateChoice = Joined<SampleRateColumns>;

struct ChannelColumns
{
    const char *token = nullptr;
    int channels = 0; // 0 = the source's count
};
using ChannelChoice = Joined<ChannelColumns>;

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

// Where a list's rows and the engine's columns (their tokens, in table
// order) do not join, one line each, beginning with the list's name: a row
// without columns for its token, columns whose token no row holds, a token
// given twice on either side.
std::vector<std::string> joinFaults(const std::string &listName, const QVector<ChoiceRow> &rows,
                                    const std::vector<std::string> &columnTokens);

// joinFaults of every list the engine reads; empty when every row has its
// columns and every set of columns its row.
std::vector<std::string> choiceTableFaults();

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
