/*
 * Builds the engine's side of each settings list. Static tables keyed by token hold engine values
 * (encoders, sizes, rates), and joinRows pairs them with the rows of the matching ChoiceList in
 * row order, caching each result in a function-local static. choiceTableFaults checks every table
 * against its list, so token mismatches come back as readable messages. Per-encoder limits come
 * from makeRules through encoderRules. signalledPixelAspect uses those limits to turn a wanted
 * pixel shape into one the encoder can carry. The format lookups return the first encoder in a
 * format's list that the linked FFmpeg knows and that makes the wanted codec ID.
 */
#include "engine/ffmpeg/EngineChoices.h"

#include "engine/ChoiceLists.h"
#include "engine/DestinationFormats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ffmpeg {

namespace {

// Encoder groups used by the format table.
const std::vector<const char *> kRiffVideo = {"mpeg4", "libxvid", "mpeg1video", "mpeg2video", "h263",
                                              "h263p", "svq1",    "flv",        "msmpeg4v2",  "msmpeg4",
                                              "wmv1",  "wmv2",    "snow",       "libx264",    "mjpeg"};
// Order within each group matters: encoderFor returns the first listed name that produces the
// asked codec ID. For example, "mpeg4" is picked over "libxvid" for MPEG-4 video in AVI.
const std::vector<const char *> kRiffAudio = {"pcm_alaw", "pcm_mulaw", "ac3",   "mp2",       "libmp3lame",
                                              "aac",      "wmav1",     "wmav2", "pcm_s16le", "pcm_u8"};
const std::vector<const char *> kAsfVideo = {"wmv1",  "wmv2",    "msmpeg4v2", "msmpeg4",
                                             "mpeg4", "libxvid", "h263",      "libx264"};
const std::vector<const char *> kAsfAudio = {"wmav1", "wmav2", "libmp3lame", "mp2", "ac3", "pcm_s16le"};
const std::vector<const char *> kMovVideo = {"libx264",    "mpeg4", "libxvid", "mpeg1video",
                                             "mpeg2video", "h263",  "svq1",    "mjpeg"};
const std::vector<const char *> kMovAudio = {"aac",       "libmp3lame", "mp2",       "ac3",       "pcm_alaw",
                                             "pcm_mulaw", "pcm_s8",     "pcm_s16be", "pcm_s16le", "pcm_u8"};
const std::vector<const char *> kMp4Video = {"libx264", "mpeg4", "libxvid", "mpeg1video", "mpeg2video"};
const std::vector<const char *> kMp4Audio = {"aac", "libmp3lame", "mp2", "ac3"};
const std::vector<const char *> k3gpVideo = {"h263", "mpeg4", "libxvid", "libx264"};

// Each row names its token, the container short name, the default video and audio encoders, and
// the allowed encoder lists; trailing flags a row leaves out keep their member defaults. WMV and
// ASF differ only in token, as do OGM and OGG apart from their encoders. Audio-only rows have a
// null default video encoder and an empty video list.
const std::vector<FormatRules> kFormatRules = {
    {"AVI", "avi", "mpeg4", "libmp3lame", kRiffVideo, kRiffAudio, true, false, false, true},
    {"MPEG", "mpeg", "mpeg2video", "mp2", {"mpeg1video", "mpeg2video"}, {"mp2", "libmp3lame", "ac3"}, false, false},
    {"WMV", "asf", "wmv2", "wmav2", kAsfVideo, kAsfAudio, true, false, false, true},
    {"MOV", "mov", "libx264", "aac", kMovVideo, kMovAudio, false, false, true},
    {"FLV", "flv", "flv", "libmp3lame", {"flv", "libx264"}, {"libmp3lame", "aac"}, false, true, false, true},
    {"SWF", "swf", "flv", "libmp3lame", {"flv", "mjpeg"}, {"libmp3lame"}, false, true},
    {"MP4", "mp4", "libx264", "aac", kMp4Video, kMp4Audio, false, false, true},
    {"ASF", "asf", "wmv2", "wmav2", kAsfVideo, kAsfAudio, true, false, false, true},
    {"3GP", "3gp", "h263", "aac", k3gpVideo, {"aac"}, false, false, true},
    {"3GP2", "3g2", "h263", "aac", k3gpVideo, {"aac"}, false, false, true},
    {"OGM", "ogg", "libtheora", "libvorbis", {"libtheora"}, {"libvorbis"}, false, false},
    {"MP3", "mp3", nullptr, "libmp3lame", {}, {"libmp3lame"}, false, false},
    {"WAV", "wav", nullptr, "pcm_s16le", {}, {"pcm_s16le", "pcm_u8", "pcm_alaw", "pcm_mulaw", "mp2", "libmp3lame"}, false, false},
    {"OGG", "ogg", nullptr, "libvorbis", {}, {"libvorbis"}, false, false},
    {"AAC", "adts", nullptr, "aac", {}, {"aac"}, false, false},
    {"AC3", "ac3", nullptr, "ac3", {}, {"ac3"}, false, false},
    {"MP2", "mp2", nullptr, "mp2", {}, {"mp2"}, false, false},
    {"WMA", "asf", nullptr, "wmav2", {}, {"wmav2", "wmav1"}, false, false},
};

// Shown for the msmpeg4v1 row, which has no encoder.
const char *const kNoMsMpeg4v1 = "Microsoft MPEG-4 v1 cannot be encoded; choose Microsoft MPEG-4 v2.\r\n"
                                 "Choose \"Microsoft MPEG-4 v2\" as the video codec of the scenario.";

// Rows with only a token ("default", "empty", "same") carry no encoder. Those rows depend on the
// columns' default values.
const std::vector<CodecColumns> kVideoCodecs = {
    {"default"},
    {"empty"},
    {"same"},
    {"divx", "mpeg4", kDivxTag},
    {"xvid", "libxvid", fourccTag('X', 'V', 'I', 'D')},
    {"mpeg1", "mpeg1video"},
    {"mpeg2", "mpeg2video"},
    {"h263", "h263"},
    {"h263p", "h263p"},
    {"svq1", "svq1"},
    {"flv1", "flv"},
    {"mpeg4-simple", "mpeg4", 0, true},
    {"theora", "libtheora"},
    {"msmpeg4v1", nullptr, 0, false, kNoMsMpeg4v1},
    {"msmpeg4v2", "msmpeg4v2"},
    {"wmv1", "wmv1"},
    {"wmv2", "wmv2"},
    {"snow", "snow"},
};

// Both unsigned 16-bit rows name an encoder but also carry this text. No format in kFormatRules
// lists those encoders.
const char *const kNoUnsigned16 = "No destination format can hold unsigned 16-bit PCM sound.\r\n"
                                  "Choose \"pcm signed 16 bit little endian format\" (WAV) or "
                                  "\"pcm signed 16 bit big endian format\" (MOV) instead.";

// Same layout as kVideoCodecs: token, encoder name, tag, flag, message.
const std::vector<CodecColumns> kAudioCodecs = {
    {"default"},
    {"empty"},
    {"same"},
    {"alaw", "pcm_alaw"},
    {"mulaw", "pcm_mulaw"},
    {"ac3", "ac3"},
    {"mp2", "mp2"},
    {"mp3", "libmp3lame"},
    {"aac", "aac"},
    {"wma1", "wmav1"},
    {"wma2", "wmav2"},
    {"vorbis", "libvorbis"},
    {"pcm-s8", "pcm_s8"},
    {"pcm-s16be", "pcm_s16be"},
    {"pcm-s16le", "pcm_s16le"},
    {"pcm-u8", "pcm_u8"},
    {"pcm-u16be", "pcm_u16be", 0, false, kNoUnsigned16},
    {"pcm-u16le", "pcm_u16le", 0, false, kNoUnsigned16},
};

// Frame, picture inside it, the display shape the entry names.
const std::vector<ResolutionColumns> kResolutions = {
    {"default"},
    {"same"},
    {"128x96", 128, 96, 128, 96},
    {"176x144", 176, 144, 176, 144},
    {"176x144-letterbox", 176, 144, 176, 132},
    {"240x104", 240, 104, 240, 104, 235, 100},
    {"240x136", 240, 136, 240, 136, 16, 9},
    {"240x160", 240, 160, 240, 160, 4, 3},
    {"320x136", 320, 136, 320, 136, 235, 100},
    {"320x180", 320, 180, 320, 180, 16, 9},
    {"320x240", 320, 240, 320, 240, 4, 3},
    {"352x288", 352, 288, 352, 288},
    {"352x288-letterbox", 352, 288, 352, 262},
    {"480x272", 480, 272, 480, 272, 16, 9},
    {"432x320", 432, 320, 432, 320, 4, 3},
    {"640x480", 640, 480, 640, 480, 4, 3},
    {"704x576", 704, 576, 704, 576},
    {"704x576-letterbox", 704, 576, 704, 528},
    {"720x340", 720, 340, 720, 340, 235, 100},
    {"720x480", 720, 480, 720, 480, 16, 9},
};

// Each ratio is numerator then denominator, for example 16:9 as {16, 9}; "default" carries no
// ratio.
const std::vector<RatioColumns> kAspects = {
    {"default"},   {"1:1", 1, 1},   {"3:2", 3, 2},   {"4:3", 4, 3},
    {"5:4", 5, 4}, {"11:9", 11, 9}, {"12:5", 12, 5}, {"16:9", 16, 9},
};

// Rates are fractions of frames per second: "29.97" is 30000/1001 ≈ 29.97. The "-mp4" tokens
// repeat the plain rates under separate rows. "manual" sets only its flag.
const std::vector<FrameRateColumns> kFrameRates = {
    {"default"},       {"manual", 0, 0, true}, {"15", 15, 1},     {"15-mp4", 15, 1},      {"24", 24, 1},
    {"24-mp4", 24, 1}, {"25", 25, 1},          {"25-mp4", 25, 1}, {"29.97", 30000, 1001}, {"hq-mp4", 30, 1},
};

// Bitrate, min, max, buffer (kbit/s, kbit), qmin, qmax; -1 leaves the choice
// to the engine.
const std::vector<VideoRateColumns> kVideoRates = {
    {"default"},
    {"same", -1, -1, -1, -1, -1, -1, true},
    {"300k", 300},
    {"400k", 400},
    {"700k", 700},
    {"1500k", 1500},
    {"3000k", 3000},
    {"200k-400k", 200, -1, 400, 400},
    {"300k-600k", 300, -1, 600, 600},
    {"400k-800k", 400, -1, 800, 800},
    {"600k-1200k", 600, -1, 1200, 1200},
    {"700k-1400k", 700, -1, 1400, 1400},
    {"900k-1800k", 900, -1, 1800, 1800},
    {"1200k-2400k", 1200, -1, 2400, 2400},
    {"1500k-3000k", 1500, -1, 3000, 3000},
    {"3000k-6000k", 3000, -1, 6000, 6000},
    {"insane", 6000, -1, -1, -1, 1, 3},
    {"medium", 1000, -1, -1, -1, 2, 15},
    {"high", 2500, -1, -1, -1, 2, 6},
};

// Rates are in kbit/s, matching the token: "128k" gives 128.
const std::vector<AudioRateColumns> kAudioRates = {
    {"default"},   {"64k", 64},   {"96k", 96},   {"128k", 128}, {"160k", 160}, {"192k", 192}, {"240k", 240},
    {"288k", 288}, {"336k", 336}, {"384k", 384}, {"432k", 432}, {"480k", 480}, {"528k", 528},
};

// Samples per second, the same number as the token.
const std::vector<SampleRateColumns> kSampleRates = {
    {"default"},      {"8000", 8000},   {"11025", 11025}, {"22050", 22050},
    {"24000", 24000}, {"44100", 44100}, {"48000", 48000},
};

// Channel count; "default" uses 0 rather than a count.
const std::vector<ChannelColumns> kChannels = {{"default", 0}, {"mono", 1}, {"stereo", 2}};

// Linear search by exact token text. Returns the first match, or nullptr when the token has no
// columns.
template <typename Columns>
const Columns *columnsOf(const std::vector<Columns> &table, const QString &token)
{
    // A duplicated token would be found only at its first entry; joinFaults reports such
    // duplicates.
    for (const Columns &c : table)
        if (token == QLatin1String(c.token))
            return &c;
    return nullptr;
}

// The engine's entries in the order of the list's rows.
template <typename Choice, typename Columns>
std::vector<Choice> joinRows(ChoiceList list, const std::vector<Columns> &table)
{
    // The result has one entry per list row, even when a row has no columns.
    std::vector<Choice> choices;
    for (const ChoiceRow &row : ChoiceRows(list)) {
        Choice choice;
        // Choice derives from Columns, so the copy fills just the shared base part. Rows without
        // columns keep Choice's default values and are not marked known.
        if (const Columns *columns = columnsOf(table, row.token)) {
            static_cast<Columns &>(choice) = *columns;
            choice.known = true;
        }
        // The display text always comes from the list row, never from the table.
        choice.text = row.text.toStdString();
        choices.push_back(choice);
    }
    return choices;
}

std::vector<FormatChoice> makeFormatChoices()
{
    // audioOnly is taken by index, so this assumes the destination-format list rows have the same
    // count and order as DestinationFormats().
    std::vector<FormatChoice> choices = joinRows<FormatChoice>(ChoiceList::DestinationFormat, kFormatRules);
    for (size_t i = 0; i < choices.size(); ++i)
        choices[i].audioOnly = DestinationFormats().at(qsizetype(i)).soundOnly;
    return choices;
}

template <typename Columns>
void addFaults(ChoiceList list, const char *name, const std::vector<Columns> &table, std::vector<std::string> &faults)
{
    // Only tokens are compared; column values are not checked here.
    std::vector<std::string> tokens;
    for (const Columns &c : table)
        tokens.push_back(c.token);
    for (const std::string &fault : joinFaults(name, ChoiceRows(list), tokens))
        faults.push_back(fault);
}

// Fields not set by the callers in makeRules keep EncoderRules' defaults.
EncoderRules rulesFor(const char *name)
{
    EncoderRules rules;
    rules.encoder = name;
    return rules;
}

// Shared by the h263 size rule and by the StandardSizes pixel-aspect case, which signals 12:11
// only at exactly these sizes.
const std::vector<std::pair<int, int>> kH263Sizes = {{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};

// MPEG-1's pixel shapes, as height over width of a pixel.
const double kMpeg1PixelShapes[] = {1.0,    0.6735, 0.7031, 0.7615, 0.8055, 0.8437, 0.8935,
                                    0.9157, 0.9815, 1.0255, 1.0695, 1.0950, 1.1575, 1.2015};

// av_reduce keeps numerator and denominator at or under the maximum, approximating when needed.
// For example, 1000/750 with 255 becomes 4/3.
AVRational reducedRatio(AVRational q, int maximum)
{
    int num = 0, den = 0;
    av_reduce(&num, &den, q.num, q.den, maximum);
    return AVRational{num, den};
}

// The candidate whose ratio is nearest to the wanted one, compared as
// shares (1.1 is as far from 1 as 1 from 1.1).
AVRational nearestRatio(const std::vector<AVRational> &candidates, AVRational wanted)
{
    // candidates must not be empty (front()), and every ratio must be positive or the logarithm
    // fails. With wanted 1, 1.1 scores |log 1.1| ≈ 0.095 and 0.9 scores ≈ 0.105, so 1.1 wins.
    AVRational best = candidates.front();
    // The comparison is strict, so on a tie the earlier candidate is kept.
    for (const AVRational &c : candidates)
        if (std::abs(std::log(av_q2d(c) / av_q2d(wanted))) < std::abs(std::log(av_q2d(best) / av_q2d(wanted))))
            best = c;
    return best;
}

std::vector<EncoderRules> makeRules()
{
    // One entry per encoder name; encoderRules returns the first whose name matches.
    std::vector<EncoderRules> rules;
    EncoderRules h263 = rulesFor("h263");
    h263.sizes = kH263Sizes;
    h263.pixelAspect = PixelAspectSignal::StandardSizes;
    rules.push_back(h263);
    EncoderRules h263p = rulesFor("h263p");
    h263p.widthMultiple = h263p.heightMultiple = 4;
    h263p.maxWidth = 2048;
    h263p.maxHeight = 1152;
    h263p.pixelAspect = PixelAspectSignal::StandardSizes;
    rules.push_back(h263p);
    EncoderRules svq1 = rulesFor("svq1");
    svq1.widthMultiple = svq1.heightMultiple = 4;
    svq1.pixelAspect = PixelAspectSignal::None;
    rules.push_back(svq1);
    EncoderRules flv = rulesFor("flv");
    flv.maxWidth = flv.maxHeight = 4080;
    flv.pixelAspect = PixelAspectSignal::None;
    rules.push_back(flv);
    // These four encoders share identical rules: dimensions in multiples of 4 and no pixel-shape
    // signalling.
    for (const char *wmv : {"wmv1", "wmv2", "msmpeg4v2", "msmpeg4"}) {
        EncoderRules r = rulesFor(wmv);
        r.widthMultiple = r.heightMultiple = 4;
        r.pixelAspect = PixelAspectSignal::None;
        rules.push_back(r);
    }
    EncoderRules snow = rulesFor("snow");
    snow.pixelAspect = PixelAspectSignal::None;
    rules.push_back(snow);
    EncoderRules mpeg1 = rulesFor("mpeg1video");
    mpeg1.pixelAspect = PixelAspectSignal::Mpeg1Table;
    rules.push_back(mpeg1);
    EncoderRules mpeg2 = rulesFor("mpeg2video");
    mpeg2.pixelAspect = PixelAspectSignal::Mpeg2Displays;
    rules.push_back(mpeg2);
    EncoderRules x264 = rulesFor("libx264");
    // Both quantiserBounds and bitrateByQuality are changed here; libtheora below sets only the
    // quantiser bound.
    x264.quantiserBounds = false;
    x264.bitrateByQuality = true;
    rules.push_back(x264);
    EncoderRules theora = rulesFor("libtheora");
    theora.quantiserBounds = false;
    rules.push_back(theora);
    EncoderRules mp2 = rulesFor("mp2");
    // mp2 gets two allowed-bitrate tables, one of them for low rates. The code here does not
    // choose between them.
    mp2.audioKbps = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    mp2.audioKbpsLowRate = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    rules.push_back(mp2);
    EncoderRules ac3 = rulesFor("ac3");
    // ac3 gets a fixed table of allowed bitrates instead of a maximum.
    ac3.audioKbps = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
    rules.push_back(ac3);
    EncoderRules mp3 = rulesFor("libmp3lame");
    mp3.maxAudioKbps = 320;
    rules.push_back(mp3);
    EncoderRules wma1 = rulesFor("wmav1");
    wma1.maxAudioKbps = 320;
    wma1.maxChannels = 2;
    rules.push_back(wma1);
    // wmav2 copies wmav1, so it shares the 320 kbit/s and two-channel limits; only the name
    // changes.
    EncoderRules wma2 = wma1;
    wma2.encoder = "wmav2";
    rules.push_back(wma2);
    EncoderRules vorbis = rulesFor("libvorbis");
    vorbis.maxAudioKbps = 320;
    rules.push_back(vorbis);
    return rules;
}

// The first encoder of the list (the format's preferred one) for the ID.
const AVCodec *encoderFor(const std::vector<const char *> &encoders, AVCodecID id)
{
    // Names the linked FFmpeg cannot find are skipped, not treated as errors. A listed encoder
    // that produces a different codec ID is passed over too.
    for (const char *name : encoders) {
        const AVCodec *codec = avcodec_find_encoder_by_name(name);
        if (codec && codec->id == id)
            return codec;
    }
    return nullptr;
}

} // namespace

const std::vector<FormatChoice> &formatChoices()
{
    // Built once, at the first call. C++ makes this initialisation safe even if two threads make
    // that first call at once, and later calls get the same vector.
    static const std::vector<FormatChoice> choices = makeFormatChoices();
    return choices;
}

const std::vector<CodecChoice> &videoCodecChoices()
{
    // Same caching as formatChoices. The order follows the VideoCodec list rows, not kVideoCodecs.
    static const auto choices = joinRows<CodecChoice>(ChoiceList::VideoCodec, kVideoCodecs);
    return choices;
}

const std::vector<CodecChoice> &audioCodecChoices()
{
    static const auto choices = joinRows<CodecChoice>(ChoiceList::AudioCodec, kAudioCodecs);
    return choices;
}

const std::vector<ResolutionChoice> &resolutionChoices()
{
    static const auto choices = joinRows<ResolutionChoice>(ChoiceList::VideoResolution, kResolutions);
    return choices;
}

const std::vector<RatioChoice> &aspectChoices()
{
    static const auto choices = joinRows<RatioChoice>(ChoiceList::VideoAspect, kAspects);
    return choices;
}

const std::vector<FrameRateChoice> &frameRateChoices()
{
    static const auto choices = joinRows<FrameRateChoice>(ChoiceList::FrameRate, kFrameRates);
    return choices;
}

const std::vector<VideoRateChoice> &videoRateChoices()
{
    static const auto choices = joinRows<VideoRateChoice>(ChoiceList::VideoRate, kVideoRates);
    return choices;
}

const std::vector<AudioRateChoice> &audioRateChoices()
{
    static const auto choices = joinRows<AudioRateChoice>(ChoiceList::AudioRate, kAudioRates);
    return choices;
}

const std::vector<SampleRateChoice> &sampleRateChoices()
{
    static const auto choices = joinRows<SampleRateChoice>(ChoiceList::SampleRate, kSampleRates);
    return choices;
}

const std::vector<ChannelChoice> &channelChoices()
{
    static const auto choices = joinRows<ChannelChoice>(ChoiceList::AudioChannels, kChannels);
    return choices;
}

// Reports four kinds of mismatch, each prefixed with the list name: a row token with no columns, a
// token repeated across rows, columns with no row, and a token with two sets of columns. An empty
// result means the list and table agree.
std::vector<std::string> joinFaults(const std::string &listName, const QVector<ChoiceRow> &rows,
                                    const std::vector<std::string> &columnTokens)
{
    std::vector<std::string> faults;
    const auto add = [&](const std::string &text) { faults.push_back(listName + ": " + text); };
    const auto quotedToken = [](const std::string &token) { return "\"" + token + "\""; };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const std::string token = rows[i].token.toStdString();
        if (std::find(columnTokens.begin(), columnTokens.end(), token) == columnTokens.end())
            add("the row \"" + rows[i].text.toStdString() + "\" (token " + quotedToken(token) + ") has no engine columns");
        // Each earlier row with the same token adds one message. A token on three rows gives 1 + 2
        // = 3 messages.
        for (qsizetype j = 0; j < i; ++j)
            if (rows[j].token == rows[i].token)
                add("the token " + quotedToken(token) + " names two rows");
    }
    // Token comparison here is plain string equality after converting each row token.
    for (size_t i = 0; i < columnTokens.size(); ++i) {
        const std::string &token = columnTokens[i];
        const bool hasRow = std::any_of(rows.begin(), rows.end(),
                                        [&](const ChoiceRow &row) { return row.token.toStdString() == token; });
        if (!hasRow)
            add("the engine columns of the token " + quotedToken(token) + " have no row");
        // Only earlier entries are searched, so each later duplicate is reported once for every
        // earlier copy.
        if (std::find(columnTokens.begin(), columnTokens.begin() + long(i), token) != columnTokens.begin() + long(i))
            add("the token " + quotedToken(token) + " has two sets of engine columns");
    }
    return faults;
}

std::vector<std::string> choiceTableFaults()
{
    // Checks all ten list-and-table pairs. Messages follow this order of lists.
    std::vector<std::string> faults;
    addFaults(ChoiceList::DestinationFormat, "destination formats", kFormatRules, faults);
    addFaults(ChoiceList::VideoCodec, "video codecs", kVideoCodecs, faults);
    addFaults(ChoiceList::VideoResolution, "resolutions", kResolutions, faults);
    addFaults(ChoiceList::VideoRate, "video rates", kVideoRates, faults);
    addFaults(ChoiceList::VideoAspect, "aspects", kAspects, faults);
    addFaults(ChoiceList::FrameRate, "frame rates", kFrameRates, faults);
    addFaults(ChoiceList::AudioCodec, "audio codecs", kAudioCodecs, faults);
    addFaults(ChoiceList::AudioRate, "audio rates", kAudioRates, faults);
    addFaults(ChoiceList::SampleRate, "sample rates", kSampleRates, faults);
    addFaults(ChoiceList::AudioChannels, "channels", kChannels, faults);
    return faults;
}

// Returns a copy. A null name matches nothing and gives default rules with a null encoder name.
// Unknown names also get defaults, with their name filled in.
EncoderRules encoderRules(const char *encoderName)
{
    static const std::vector<EncoderRules> rules = makeRules();
    for (const EncoderRules &r : rules)
        if (encoderName && std::strcmp(r.encoder, encoderName) == 0)
            return r;
    EncoderRules defaults;
    defaults.encoder = encoderName;
    return defaults;
}

// Returns the pixel shape, as width over height, to write into the output. Some encoders allow
// only fixed values, so the result can differ from the one asked for.
AVRational signalledPixelAspect(const EncoderRules &rules, bool containerRecordsShape, int width, int height,
                                AVRational wanted)
{
    // A missing or invalid wanted shape counts as square. This also keeps nearestRatio's
    // logarithms defined.
    if (wanted.num <= 0 || wanted.den <= 0)
        wanted = AVRational{1, 1};
    switch (rules.pixelAspect) {
    case PixelAspectSignal::Any:
        break;
    // The shape is dropped only when the container cannot record it. Otherwise this falls through
    // to the reduced wanted value.
    case PixelAspectSignal::None:
        if (!containerRecordsShape)
            return AVRational{1, 1};
        break;
    // At one of kH263Sizes the result is 12:11 whatever was wanted. Any other size falls through
    // to the reduced wanted value.
    case PixelAspectSignal::StandardSizes:
        for (const auto &size : kH263Sizes)
            if (size.first == width && size.second == height)
                return AVRational{12, 11};
        break;
    // The table holds height over width, so each entry is inverted and limited to 255. The first
    // entry gives 1:1. The container flag does not apply to this branch.
    case PixelAspectSignal::Mpeg1Table: {
        std::vector<AVRational> shapes;
        for (double heightOverWidth : kMpeg1PixelShapes)
            shapes.push_back(av_d2q(1.0 / heightOverWidth, 255));
        return nearestRatio(shapes, wanted);
    }
    // Each display shape times height over width gives a pixel shape. For example, 16:9 at 720×480
    // gives 7680/6480 = 32/27, and 4:3 at 720×576 gives 16/15.
    case PixelAspectSignal::Mpeg2Displays: {
        // As pixel shapes at this frame size: square, then the three displays.
        std::vector<AVRational> shapes{AVRational{1, 1}};
        for (AVRational display : {AVRational{4, 3}, AVRational{16, 9}, AVRational{221, 100}})
            shapes.push_back(reducedRatio(av_mul_q(display, AVRational{height, width}), 1 << 16));
        return nearestRatio(shapes, wanted);
    }
    }
    // Reached for Any and for the fall-through cases; limits both terms to 255 as reducedRatio
    // does.
    return reducedRatio(wanted, 255);
}

bool formatHoldsVideo(const FormatChoice &format, AVCodecID id)
{
    // True only when some listed encoder is present in the linked FFmpeg and produces that codec
    // ID.
    return encoderFor(format.videoEncoders, id) != nullptr;
}

bool formatHoldsAudio(const FormatChoice &format, AVCodecID id)
{
    return encoderFor(format.audioEncoders, id) != nullptr;
}

const AVCodec *encoderForVideo(const FormatChoice &format, AVCodecID id)
{
    // Same search as formatHoldsVideo, but returns the encoder found, or nullptr.
    return encoderFor(format.videoEncoders, id);
}

const AVCodec *encoderForAudio(const FormatChoice &format, AVCodecID id)
{
    return encoderFor(format.audioEncoders, id);
}

} // namespace ffmpeg
