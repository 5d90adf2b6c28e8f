#pragma once

#include <QMap>
#include <QString>
#include <QVector>

struct AVFrame;

// Small media files made at test time with the FFmpeg libraries: a test
// pattern (whose top-left block brightness tells the frame number) and a
// 440 Hz tone. Nothing large is kept in the repository.
namespace MediaFixtures {

struct ClipSpec
{
    double seconds = 2;
    int width = 160, height = 120;
    int fps = 25;
    bool video = true;
    bool audio = true;
    int sampleRate = 44100;
    int channels = 2;
    // Muxer short name: "avi" (mpeg4 + pcm_s16le), "mp4"/"mov" (libx264 +
    // aac), "mpeg" (mpeg2video + mp2), "asf" (wmv2 + wmav2), "ogg" (libtheora
    // + libvorbis), "mp3", "wav".
    QString container = QStringLiteral("avi");
    QString videoEncoder; // empty: the container's choice above
    QString audioEncoder;
    int gop = 50;        // frames between key frames
    bool noise = false;  // grain over the pattern (hard to compress)
    int noiseAmplitude = 32; // the grain's largest change of a pixel's brightness, either way
    // One colour (its Cb and Cr) over the picture outside the frame-number
    // block, so clips can be told apart; -1: the pattern's own colours.
    int chromaU = -1, chromaV = -1;
    // A white disc on black in place of the pattern (its diameter 0.6 of the
    // height, in square pixels), for checks that a picture keeps its shape.
    bool disc = false;
    // Time base of the stored streams (0: the encoder's 1/fps), e.g. 1000
    // for Matroska/WebM from browsers or 15360 for MP4 from other encoders.
    int timeBaseDen = 0;
    // Frames at uneven intervals around 1/fps (screen recorders, browsers);
    // needs a millisecond (or finer) time base.
    bool variableRate = false;
    // A frame rate that is no whole number (30.12, as browsers record):
    // frame n at n × 1000 / rate ms, rounded to the millisecond time base
    // they store (so the steps are 33 and 34 ms). 0: `fps` frames a second.
    double fractionalFps = 0;
    // Packets of that stream overwritten with noise after encoding, so the
    // container opens but nothing of the stream decodes.
    bool garbageVideo = false;
    bool garbageAudio = false;
    // The tone on that channel alone (the others silent); -1: on every one.
    int toneChannel = -1;
};

// How many frames a variable-rate clip of that length holds.
int variableRateFrames(double seconds, int fps);

// Writes a clip; false (with a warning) when it could not be made.
bool makeClip(const QString &path, const ClipSpec &spec);
bool makeClip(const QString &path, double seconds, int width, int height, bool withVideo, bool withAudio,
              const QString &container = QStringLiteral("avi"));

// An MP3 with a cover picture (attached picture stream) and a tone.
bool makeAudioWithCover(const QString &path, double seconds);

// Brightness a frame number is drawn with, and the frame number a measured
// brightness stands for.
int brightnessOfFrame(int frame);
int frameOfBrightness(int brightness);

// What libavformat finds in a file.
struct FileFacts
{
    bool opened = false;
    QString container;  // the demuxer's short name(s)
    QString videoCodec; // empty when no video stream (cover pictures skipped)
    QString videoTag;   // four-character code as stored, e.g. "DIVX"
    int width = 0, height = 0;
    double fps = 0;
    int sarNum = 0, sarDen = 0;
    QString audioCodec;
    int sampleRate = 0, channels = 0;
    double duration = 0;      // seconds
    int videoStreams = 0, audioStreams = 0;
    QMap<QString, QString> tags; // container metadata, keys lower case
    qint64 size = 0;
    int decodedVideoFrames = -1; // filled by decodeFacts
    int firstFrameBrightness = -1;
    int topEdgeBrightness = -1; // first row, right half, of the first frame
};

FileFacts probeFile(const QString &path);

// Every stream of a file decoded from start to end.
struct StreamCheck
{
    bool opened = false;
    int decodeErrors = 0;   // packets or frames the decoders refused
    bool videoIncreasing = true; // each frame's time after the one before
    bool videoDtsIncreasing = true; // each video packet's decoding time (as demuxed) after the one before
    // Each picture on a tick of its own at the rate readers take for the
    // stream (libavformat's guess, r_frame_rate): no two pictures share a
    // time stamp when a player or FFmpeg tool times them at that rate.
    bool videoTicksDistinct = true;
    int videoFrames = 0;
    double videoSeconds = 0; // first frame start to last frame end
    int64_t audioSamples = 0;
    double audioSeconds = 0;
    int sampleRate = 0, channels = 0;
    QVector<double> channelLevels; // RMS of each sound channel, 0..1
};
StreamCheck checkStreams(const QString &path);
// Empty when `path` decodes without errors into as many pictures and sound
// samples as `reference`; else what differs (for a test's message).
QString decodesLike(const QString &path, const QString &reference);
// A decoded picture as RGB, for checks on pixels.
struct Picture
{
    int width = 0, height = 0;
    QVector<unsigned char> rgb; // 3 bytes a pixel, rows without padding
    int red(int x, int y) const { return rgb[(y * width + x) * 3]; }
    int green(int x, int y) const { return rgb[(y * width + x) * 3 + 1]; }
    int blue(int x, int y) const { return rgb[(y * width + x) * 3 + 2]; }
    // Mean of the three colours over a rectangle, 0..255.
    double brightness(int x, int y, int w, int h) const;
    // Mean absolute difference between neighbouring pixels (sharpness).
    double detail() const;
};
Picture pictureOf(const AVFrame *frame);
// The first maxFrames pictures of a file's video (-1: all).
// With a width and height, each picture is first brought to that size the way
// the engine scales (bicubic, before the colours become RGB).
QVector<Picture> decodePictures(const QString &path, int maxFrames = -1, int width = 0, int height = 0);

// The packets of a file's picture stream and sound stream as stored, in
// file order: whether each is a picture, a key frame, its time (its
// presentation time, else its decoding time) in seconds from the file's
// start (its first time stamp), and its bytes.
struct PacketFacts
{
    bool video = false;
    bool key = false;
    double seconds = 0;
    QByteArray data;
};
QVector<PacketFacts> readPackets(const QString &path);
// The codec parameters of a file's picture and sound streams, one text to
// compare files by: codec, picture size, pixel format, sample aspect
// ratio, sample rate, channel layout, sample format and the codec header
// (extradata) in hex. Empty when the file cannot be opened.
QString codecParameters(const QString &path);

// probeFile plus decoding every video frame (counts them and measures the
// first one's top-left block brightness).
FileFacts decodeFacts(const QString &path);

} // namespace MediaFixtures
