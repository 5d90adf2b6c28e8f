#pragma once

// Opening a source with libavformat and describing what it holds.

#include "engine/ffmpeg/AvPointers.h"

#include <atomic>
#include <string>

namespace ffmpeg {

struct SourceInfo
{
    double durationSeconds = 0;
    int64_t bitRate = 0; // whole file, bit/s
    double startSeconds = 0;
    // The length the headers announce (a frame count in the video stream's
    // header may say more than a cut-off file still holds).
    double announcedSeconds = 0;

    int videoIndex = -1; // -1: no video (a cover picture does not count)
    AVCodecID videoCodec = AV_CODEC_ID_NONE;
    std::string videoCodecName;
    int width = 0, height = 0;
    AVRational sampleAspect{0, 1};
    AVRational frameRate{0, 1};
    int64_t videoBitRate = 0;

    int audioIndex = -1;
    AVCodecID audioCodec = AV_CODEC_ID_NONE;
    std::string audioCodecName;
    int sampleRate = 0;
    int channels = 0;
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE; // as the decoder gives it
    int64_t audioBitRate = 0;

    bool hasVideo() const { return videoIndex >= 0; }
    bool hasAudio() const { return audioIndex >= 0; }
};

// The interrupt callback of FFmpeg's reads and writes: opaque is the job's
// abort flag (a const std::atomic<bool> *, or null: never interrupted).
int interruptCallback(void *opaque);

// Opens a source as a local file and reads its stream information. The
// abort flag, when given, interrupts blocking reads. Returns nullptr when it
// cannot be opened, with the reason in why (when given). Only the file
// protocol is allowed; a playlist (HLS, concat list, SDP, DASH) is refused
// unless its name carries the playlist's own extension, and even then it
// reads plain local files only.
InputPtr openSource(const std::string &path, const std::atomic<bool> *abort = nullptr, std::string *why = nullptr);

// Describes an opened source; false when it holds neither sound nor video.
bool describeSource(AVFormatContext *input, SourceInfo *info);

enum class DescribeResult { Described, NotOpened, NoStreams };

// Opens and describes a source file (openSource, describeSource), or gives
// the description made before when the same file was described since the
// program started and has not changed (same device, inode, size,
// modification and change times): a run opens each source just before its
// job, after the list or the command has already described it. On
// NotOpened, why holds the reason.
DescribeResult describeFile(const std::string &path, SourceInfo *info, std::string *why);

// The video stream of a source that is a picture sequence rather than a
// cover picture, or -1.
int findVideoStream(AVFormatContext *input);

} // namespace ffmpeg
