#pragma once

// A media file read with libavformat and decoded with libavcodec: the
// player's source for everything the engine opens.

#include "engine/ffmpeg/AvPointers.h"
#include "player/PlayerSource.h"

#include <atomic>

namespace player {

class FileSource : public PlayerSource
{
public:
    // Opens the file and its decoders; nullptr with a one-line reason.
    static std::unique_ptr<FileSource> open(const std::string &path, std::string *error);

    SourceFacts facts() const override { return m_facts; }
    SourceRead read(AVFrame *frame, double *seconds) override;
    bool seek(double seconds) override;
    void interrupt() override { m_abort = true; }

private:
    struct Stream
    {
        int index = -1;
        ffmpeg::CodecPtr codec;
        double timeBase = 0;
        double nextSeconds = 0; // time of a frame that carries none
        bool pending = false;   // the decoder may hold frames
        bool finished = false;  // the decoder gave its last frame
    };

    FileSource() = default;
    bool openDecoder(Stream &stream, int index);
    bool receive(Stream &stream, AVFrame *frame, double *seconds);
    void sendEnd();

    std::atomic<bool> m_abort{false};
    ffmpeg::InputPtr m_input;
    ffmpeg::PacketPtr m_packet;
    Stream m_video, m_audio;
    double m_startSeconds = 0;
    bool m_endOfInput = false;
    SourceFacts m_facts;
};

} // namespace player
