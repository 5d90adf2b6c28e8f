#include "engine/ffmpeg/TimestampContinuity.h"

#include <algorithm>

namespace ffmpeg {

TimestampContinuity::TimestampContinuity(const AVFormatContext *input)
    : m_active(input && input->iformat && (input->iformat->flags & AVFMT_TS_DISCONT))
{
}

TimestampContinuity::Track &TimestampContinuity::track(int index)
{
    if (index >= int(m_tracks.size()))
        m_tracks.resize(size_t(index) + 1);
    return m_tracks[size_t(index)];
}

// A stream that jumps joins the newest segment when another stream already
// opened it after this stream's segment (the streams of one piece cross
// over at slightly different places); otherwise it opens a new segment that
// starts where everything so far ends.
size_t TimestampContinuity::enterNewSegment(Track &t, int64_t raw)
{
    const size_t newest = m_shifts.size() - 1;
    if (newest > t.segment)
        return newest;
    m_shifts.push_back((m_end == AV_NOPTS_VALUE ? 0 : m_end) - raw);
    return m_shifts.size() - 1;
}

void TimestampContinuity::adjust(AVPacket *packet, const AVStream *stream)
{
    if (!m_active || !packet || !stream)
        return;
    const int64_t ts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    if (ts == AV_NOPTS_VALUE)
        return;
    const AVRational tb = stream->time_base;
    const int64_t raw = av_rescale_q(ts, tb, AV_TIME_BASE_Q);
    Track &t = track(packet->stream_index);
    if (!t.seen) {
        t.seen = true;
        t.segment = m_shifts.size() - 1;
    } else if (raw < t.lastRaw - kBackwardTolerance || raw > t.lastRaw + kForwardLeap) {
        t.segment = enterNewSegment(t, raw);
    }
    t.lastRaw = raw;
    const int64_t shiftUs = m_shifts[t.segment];
    if (shiftUs != 0) {
        const int64_t shift = av_rescale_q(shiftUs, AV_TIME_BASE_Q, tb);
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts += shift;
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts += shift;
    }
    const int64_t duration = packet->duration > 0 ? av_rescale_q(packet->duration, tb, AV_TIME_BASE_Q) : 0;
    const int64_t end = raw + shiftUs + duration;
    m_end = m_end == AV_NOPTS_VALUE ? end : std::max(m_end, end);
}

} // namespace ffmpeg
