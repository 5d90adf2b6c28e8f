#pragma once

// Sources whose container allows timestamp discontinuities (MPEG program
// and transport streams) may restart their clock in the middle: files
// appended byte for byte each start again near zero, a broadcast recording
// may jump at a splice. This keeps time running across such jumps: a packet
// whose timestamp goes back, or leaps far ahead, starts a new segment, and
// every packet of a segment is shifted so that the segment follows the end
// of the one before. All streams of a segment share one shift, so sound and
// picture stay in step.

#include "engine/ffmpeg/AvPointers.h"

#include <vector>

namespace ffmpeg {

class TimestampContinuity
{
public:
    // Active only for demuxers that declare discontinuities possible.
    explicit TimestampContinuity(const AVFormatContext *input);

    bool active() const { return m_active; }
    // Shifts the packet's timestamps (in its stream's time base) so that
    // time keeps running; a packet of a stream not met before starts that
    // stream in the current segment.
    void adjust(AVPacket *packet, const AVStream *stream);

    // Jumps that count: back by more than this, or ahead by more than that.
    static constexpr int64_t kBackwardTolerance = AV_TIME_BASE / 20;
    static constexpr int64_t kForwardLeap = 10 * int64_t(AV_TIME_BASE);

private:
    struct Track
    {
        bool seen = false;
        size_t segment = 0;
        int64_t lastRaw = 0; // microseconds, unshifted
    };
    Track &track(int index);
    size_t enterNewSegment(Track &t, int64_t raw);

    bool m_active = false;
    std::vector<Track> m_tracks;
    std::vector<int64_t> m_shifts{0}; // per segment, microseconds
    int64_t m_end = AV_NOPTS_VALUE;   // end of everything shifted so far
};

} // namespace ffmpeg
