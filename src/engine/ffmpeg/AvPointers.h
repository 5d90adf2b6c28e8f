#pragma once

// Owning pointers for the FFmpeg objects the engine creates, so every exit
// path of a job frees what it made.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <memory>
#include <string>

namespace ffmpeg {

struct InputCloser
{
    void operator()(AVFormatContext *ctx) const { avformat_close_input(&ctx); }
};
struct CodecCloser
{
    void operator()(AVCodecContext *ctx) const { avcodec_free_context(&ctx); }
};
struct GraphCloser
{
    void operator()(AVFilterGraph *graph) const { avfilter_graph_free(&graph); }
};
struct FrameCloser
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct BsfCloser
{
    void operator()(AVBSFContext *bsf) const { av_bsf_free(&bsf); }
};
struct PacketCloser
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};

using InputPtr = std::unique_ptr<AVFormatContext, InputCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using GraphPtr = std::unique_ptr<AVFilterGraph, GraphCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketCloser>;
using BsfPtr = std::unique_ptr<AVBSFContext, BsfCloser>;

// A libav error code as readable text.
inline std::string errorText(int code)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

// An engine error text: one short line saying what happened (naming the
// file or the setting), then a line with what the user can do about it.
inline std::string message(const std::string &what, const std::string &hint)
{
    return what + "\r\n" + hint;
}

} // namespace ffmpeg
