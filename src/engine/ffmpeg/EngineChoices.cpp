#include "engine/ffmpeg/EngineChoices.h"

#include "engine/DestinationFormats.h"

#include <cmath>
#include <cstring>

namespace ffmpeg {

namespace {

// Encoder groups used by the format table.
const std::vector<const char *> kRiffVideo = {"mpeg4", "libxvid", "mpeg1video", "mpeg2video", "h263",
                                              "h263p", "svq1",    "flv",        "msmpeg4v2",  "msmpeg4",
                                              "wmv1",  "wmv2",    "snow",       "libx264",    "mjpeg"};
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

// The engine's entries in the order of the destination format rows.
std::vector<FormatChoice> makeFormatChoices()
{
    std::vector<FormatChoice> choices;
    for (const DestinationFormat &row : DestinationFormats()) {
        FormatChoice choice;
        for (const FormatRules &rules : kFormatRules)
            if (row.token == QLatin1String(rules.token))
                static_cast<FormatRules &>(choice) = rules;
        choice.text = row.text.toStdString();
        choice.audioOnly = row.soundOnly;
        choices.push_back(choice);
    }
    return choices;
}

constexpr unsigned fourcc(char a, char b, char c, char d)
{
    return static_cast<unsigned>(static_cast<unsigned char>(a)) | static_cast<unsigned>(static_cast<unsigned char>(b)) << 8
           | static_cast<unsigned>(static_cast<unsigned char>(c)) << 16
           | static_cast<unsigned>(static_cast<unsigned char>(d)) << 24;
}

const std::vector<CodecChoice> kVideoCodecs = {
    {"As Default", nullptr, 0, false, nullptr},
    {"Empty", nullptr, 0, false, nullptr},
    {"Same Video Codec", nullptr, 0, false, nullptr},
    {"DivX Codec", "mpeg4", fourcc('D', 'I', 'V', 'X'), false, nullptr},
    {"XviD MPEG4 Codec", "libxvid", fourcc('X', 'V', 'I', 'D'), false, nullptr},
    {"MPEG-1 (VCD)", "mpeg1video", 0, false, nullptr},
    {"MPEG-2 (DVD)", "mpeg2video", 0, false, nullptr},
    {"H.263 Profile 0", "h263", 0, false, nullptr},
    {"H.263+ Profile 3", "h263p", 0, false, nullptr},
    {"Sorenson Video 1", "svq1", 0, false, nullptr},
    {"Flash Video", "flv", 0, false, nullptr},
    {"MPEG-4 Simple Profile", "mpeg4", 0, true, nullptr},
    {"OGG Theora", "libtheora", 0, false, nullptr},
    {"Microsoft MPEG-4 v1", nullptr, 0, false,
     "Microsoft MPEG-4 v1 cannot be encoded; choose Microsoft MPEG-4 v2.\r\n"
     "Choose \"Microsoft MPEG-4 v2\" as the video codec of the scenario."},
    {"Microsoft MPEG-4 v2", "msmpeg4v2", 0, false, nullptr},
    {"Windows Media Video v1", "wmv1", 0, false, nullptr},
    {"Windows Media Video v2", "wmv2", 0, false, nullptr},
    {"Snow", "snow", 0, false, nullptr},
};

const char *const kNoUnsigned16 = "No destination format can hold unsigned 16-bit PCM sound.\r\n"
                                  "Choose \"pcm signed 16 bit little endian format\" (WAV) or "
                                  "\"pcm signed 16 bit big endian format\" (MOV) instead.";

const std::vector<CodecChoice> kAudioCodecs = {
    {"As Default", nullptr, 0, false, nullptr},
    {"Empty", nullptr, 0, false, nullptr},
    {"Same Audio Codec", nullptr, 0, false, nullptr},
    {"PCM A law format", "pcm_alaw", 0, false, nullptr},
    {"PCM mu law format", "pcm_mulaw", 0, false, nullptr},
    {"AC3 (Dolby)", "ac3", 0, false, nullptr},
    {"MP2", "mp2", 0, false, nullptr},
    {"MP3 (LAME)", "libmp3lame", 0, false, nullptr},
    {"MP4-AAC", "aac", 0, false, nullptr},
    {"Windows Media Audio v1", "wmav1", 0, false, nullptr},
    {"Windows Media Audio v2", "wmav2", 0, false, nullptr},
    {"OGG Vorbis", "libvorbis", 0, false, nullptr},
    {"pcm signed 8 bit format", "pcm_s8", 0, false, nullptr},
    {"pcm signed 16 bit big endian format", "pcm_s16be", 0, false, nullptr},
    {"pcm signed 16 bit little endian format", "pcm_s16le", 0, false, nullptr},
    {"pcm unsigned 8 bit format", "pcm_u8", 0, false, nullptr},
    {"pcm unsigned 16 bit big endian format", "pcm_u16be", 0, false, kNoUnsigned16},
    {"pcm unsigned 16 bit little endian format", "pcm_u16le", 0, false, kNoUnsigned16},
};

const std::vector<ResolutionChoice> kResolutions = {
    {"As Default", 0, 0, 0, 0, false},
    {"Same Video Resolution", 0, 0, 0, 0, true},
    {"128x96  - Sub-Quarter CIF (Mobile)", 128, 96, 128, 96, false},
    {"176x144 - Quarter CIF (Mobile)", 176, 144, 176, 144, false},
    {"176x144 - letterbox 176x132 (Mobile)", 176, 144, 176, 132, false},
    {"240x104 - Cinema 2.35:1 (Mobile)", 240, 104, 240, 104, false, 235, 100},
    {"240x136 - WideScreen 16:9 (Mobile)", 240, 136, 240, 136, false, 16, 9},
    {"240x160 - FullScreen 4:3 (Mobile/PC)", 240, 160, 240, 160, false, 4, 3},
    {"320x136 - Cinema 2.35:1 (Mobile)", 320, 136, 320, 136, false, 235, 100},
    {"320x180 - WideScreen 16:9 (Mobile)", 320, 180, 320, 180, false, 16, 9},
    {"320x240 - FullScreen 4:3 (Mobile/PC)", 320, 240, 320, 240, false, 4, 3},
    {"352x288 - Common Intermediate Format", 352, 288, 352, 288, false},
    {"352x288 - Letterbox 352x262", 352, 288, 352, 262, false},
    {"480x272 - WideScreen 16:9 (iPhone/PSP 3.3)", 480, 272, 480, 272, false, 16, 9},
    {"432x320 - FullScreen 4:3 (iPhone/PSP 3.3)", 432, 320, 432, 320, false, 4, 3},
    {"640x480 - FullScreen (PC)", 640, 480, 640, 480, false, 4, 3},
    {"704x576 - Quad CIF (VCD)", 704, 576, 704, 576, false},
    {"704x576 - Letterbox 704x528 (VCD)", 704, 576, 704, 528, false},
    {"720x340 - Cinema 2.35:1 (SVCD/DVD)", 720, 340, 720, 340, false, 235, 100},
    {"720x480  - WideScreen 16:9 (DVD)", 720, 480, 720, 480, false, 16, 9},
};

const std::vector<RatioChoice> kAspects = {
    {"As Default", 0, 0}, {"1:1", 1, 1},   {"3:2", 3, 2},   {"4:3", 4, 3},
    {"5:4", 5, 4},        {"11:9", 11, 9}, {"12:5", 12, 5}, {"16:9", 16, 9},
};

const std::vector<FrameRateChoice> kFrameRates = {
    {"As Default", 0, 0, false},
    {"Manual", 0, 0, true},
    {"15 fps Mobile", 15, 1, false},
    {"15 fps Mobile (MP4)", 15, 1, false},
    {"24 fps NTSC TV", 24, 1, false},
    {"24 fps NTSC TV (MP4)", 24, 1, false},
    {"25 fps PAL", 25, 1, false},
    {"25 fps PAL (MP4)", 25, 1, false},
    {"29.97 fps (NTSC TV)", 30000, 1001, false},
    {"High Quality MP4", 30, 1, false},
};

const std::vector<VideoRateChoice> kVideoRates = {
    {"As Default", -1, -1, -1, -1, -1, -1, false},
    {"Same Video Rate", -1, -1, -1, -1, -1, -1, true},
    {"300 kbps", 300, -1, -1, -1, -1, -1, false},
    {"400 kbps", 400, -1, -1, -1, -1, -1, false},
    {"700 kbps", 700, -1, -1, -1, -1, -1, false},
    {"1500 kbps", 1500, -1, -1, -1, -1, -1, false},
    {"3000 kbps", 3000, -1, -1, -1, -1, -1, false},
    {"Avg/Max 200/400 kbps (Mobile)", 200, -1, 400, 400, -1, -1, false},
    {"Avg/Max 300/600 kbps (240x180 Mobile)", 300, -1, 600, 600, -1, -1, false},
    {"Avg/Max 400/800 kbps (320x240 Mobile)", 400, -1, 800, 800, -1, -1, false},
    {"Avg/Max 600/1200 kbps (480x360 Mobile)", 600, -1, 1200, 1200, -1, -1, false},
    {"Avg/Max 700/1400 kbps (VCD Compliant)", 700, -1, 1400, 1400, -1, -1, false},
    {"Avg/Max 900/1800 kbps (SVCD/DVD Compliant)", 900, -1, 1800, 1800, -1, -1, false},
    {"Avg/Max 1200/2400 kbps (DVD Compliant)", 1200, -1, 2400, 2400, -1, -1, false},
    {"Avg/Max 1500/3000 kbps (HDTV Compliant)", 1500, -1, 3000, 3000, -1, -1, false},
    {"Avg/Max 3000/6000 kbps (HDTV Compliant)", 3000, -1, 6000, 6000, -1, -1, false},
    {"Insane Quality", 6000, -1, -1, -1, 1, 3, false},
    {"Medium Quality", 1000, -1, -1, -1, 2, 15, false},
    {"High Quality", 2500, -1, -1, -1, 2, 6, false},
};

const std::vector<AudioRateChoice> kAudioRates = {
    {"As Default", -1}, {"64 kbps", 64},   {"96 kbps", 96},    {"128 kbps", 128},  {"160 kbps", 160},
    {"192 kbps", 192},  {"240 kbps", 240}, {"288  kbps", 288}, {"336  kbps", 336}, {"384  kbps", 384},
    {"432  kbps", 432}, {"480 kbps", 480}, {"528 kbps", 528},
};

const std::vector<SampleRateChoice> kSampleRates = {
    {"As Default", -1},      {"8.000 KHz", 8000},      {"11.025 KHz", 11025},   {"22.05 KHz (Radio/Voice)", 22050},
    {"24 KHz (PSP)", 24000}, {"44.1 KHz (CD)", 44100}, {"48 KHz (DVD)", 48000},
};

const std::vector<ChannelChoice> kChannels = {
    {"As Default", 0},
    {"Mono", 1},
    {"Stereo", 2},
};

EncoderRules rulesFor(const char *name)
{
    EncoderRules rules;
    rules.encoder = name;
    return rules;
}

const std::vector<std::pair<int, int>> kH263Sizes = {{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};

// MPEG-1's pixel shapes, as height over width of a pixel.
const double kMpeg1PixelShapes[] = {1.0,    0.6735, 0.7031, 0.7615, 0.8055, 0.8437, 0.8935,
                                    0.9157, 0.9815, 1.0255, 1.0695, 1.0950, 1.1575, 1.2015};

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
    AVRational best = candidates.front();
    for (const AVRational &c : candidates)
        if (std::abs(std::log(av_q2d(c) / av_q2d(wanted))) < std::abs(std::log(av_q2d(best) / av_q2d(wanted))))
            best = c;
    return best;
}

std::vector<EncoderRules> makeRules()
{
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
    x264.quantiserBounds = false;
    x264.bitrateByQuality = true;
    rules.push_back(x264);
    EncoderRules theora = rulesFor("libtheora");
    theora.quantiserBounds = false;
    rules.push_back(theora);
    EncoderRules mp2 = rulesFor("mp2");
    mp2.audioKbps = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    mp2.audioKbpsLowRate = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    rules.push_back(mp2);
    EncoderRules ac3 = rulesFor("ac3");
    ac3.audioKbps = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
    rules.push_back(ac3);
    EncoderRules mp3 = rulesFor("libmp3lame");
    mp3.maxAudioKbps = 320;
    rules.push_back(mp3);
    EncoderRules wma1 = rulesFor("wmav1");
    wma1.maxAudioKbps = 320;
    wma1.maxChannels = 2;
    rules.push_back(wma1);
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
    static const std::vector<FormatChoice> choices = makeFormatChoices();
    return choices;
}

const std::vector<CodecChoice> &videoCodecChoices()
{
    return kVideoCodecs;
}
const std::vector<CodecChoice> &audioCodecChoices()
{
    return kAudioCodecs;
}
const std::vector<ResolutionChoice> &resolutionChoices()
{
    return kResolutions;
}
const std::vector<RatioChoice> &aspectChoices()
{
    return kAspects;
}
const std::vector<FrameRateChoice> &frameRateChoices()
{
    return kFrameRates;
}
const std::vector<VideoRateChoice> &videoRateChoices()
{
    return kVideoRates;
}
const std::vector<AudioRateChoice> &audioRateChoices()
{
    return kAudioRates;
}
const std::vector<SampleRateChoice> &sampleRateChoices()
{
    return kSampleRates;
}
const std::vector<ChannelChoice> &channelChoices()
{
    return kChannels;
}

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

AVRational signalledPixelAspect(const EncoderRules &rules, bool containerRecordsShape, int width, int height,
                                AVRational wanted)
{
    if (wanted.num <= 0 || wanted.den <= 0)
        wanted = AVRational{1, 1};
    switch (rules.pixelAspect) {
    case PixelAspectSignal::Any:
        break;
    case PixelAspectSignal::None:
        if (!containerRecordsShape)
            return AVRational{1, 1};
        break;
    case PixelAspectSignal::StandardSizes:
        for (const auto &size : kH263Sizes)
            if (size.first == width && size.second == height)
                return AVRational{12, 11};
        break;
    case PixelAspectSignal::Mpeg1Table: {
        std::vector<AVRational> shapes;
        for (double heightOverWidth : kMpeg1PixelShapes)
            shapes.push_back(av_d2q(1.0 / heightOverWidth, 255));
        return nearestRatio(shapes, wanted);
    }
    case PixelAspectSignal::Mpeg2Displays: {
        // As pixel shapes at this frame size: square, then the three displays.
        std::vector<AVRational> shapes{AVRational{1, 1}};
        for (AVRational display : {AVRational{4, 3}, AVRational{16, 9}, AVRational{221, 100}})
            shapes.push_back(reducedRatio(av_mul_q(display, AVRational{height, width}), 1 << 16));
        return nearestRatio(shapes, wanted);
    }
    }
    return reducedRatio(wanted, 255);
}

bool formatHoldsVideo(const FormatChoice &format, AVCodecID id)
{
    return encoderFor(format.videoEncoders, id) != nullptr;
}

bool formatHoldsAudio(const FormatChoice &format, AVCodecID id)
{
    return encoderFor(format.audioEncoders, id) != nullptr;
}

const AVCodec *encoderForVideo(const FormatChoice &format, AVCodecID id)
{
    return encoderFor(format.videoEncoders, id);
}

const AVCodec *encoderForAudio(const FormatChoice &format, AVCodecID id)
{
    return encoderFor(format.audioEncoders, id);
}

} // namespace ffmpeg
