#pragma once

#include "capture/CaptureFiles.h"
#include "engine/ffmpeg/AvPointers.h"

#include <QString>

#include <cstdio>
#include <memory>

struct SwsContext;
struct SwrContext;

// How a capture is encoded: picture size and rate (taken from the device),
// video codec ("mjpeg" or "mpeg4") and quality (quantiser 2 = best to 31),
// and the sound format (PCM 16-bit).
struct CaptureEncoding
{
    int width = 320;
    int height = 240;
    int fps = 15;
    QString videoCodec = QStringLiteral("mjpeg");
    int quality = 4;
    bool audio = false;
    int sampleRate = 44100;
    int channels = 2;
};

// Writes one capture into an AVI file: pictures and sound arrive as decoded
// frames in any format and are converted, encoded and interleaved. The file
// is written under a hidden temporary name beside the destination (through
// the file layer of base/AtomicFile.h) and moved into place by finish()
// only when it is whole, so a failed start or a full disk never destroys an
// older file and never leaves a broken one under the destination's name.
// Not thread-safe: the caller serialises the calls.
class CaptureWriter
{
public:
    CaptureWriter() = default;
    ~CaptureWriter();
    CaptureWriter(const CaptureWriter &) = delete;
    CaptureWriter &operator=(const CaptureWriter &) = delete;

    bool open(const QString &path, const CaptureEncoding &encoding, QString *error);
    // Picture pts in frames of the capture rate since the start; a pts not
    // after the last one written is skipped (true).
    bool writeVideo(const AVFrame *frame, qint64 pts, QString *error);
    // Sound in any sample format, rate and layout.
    bool writeAudio(const AVFrame *frame, QString *error);
    // Flushes the encoders and completes the file. A capture that ended
    // well is moved onto the destination; one that broke off (brokenOff:
    // the device failed) is kept beside it as "NAME (unfinished).avi" when
    // it holds a picture. A file that could not be written whole, or holds
    // nothing, is removed: false with the reason, and the destination is
    // left as it was.
    bool finish(QString *error, bool brokenOff = false);
    bool isOpen() const { return m_output != nullptr; }
    // The destination.
    QString path() const { return m_path; }
    // Where finish() put the file; empty before, or when nothing was saved.
    QString savedPath() const { return m_savedPath; }
    // The first failure to write the file (the file is then lost), empty
    // while every write succeeded.
    QString writeFailure() const { return m_writeFailure; }
    qint64 videoFrames() const { return m_videoFrames; }

    // The file the muxer writes to, through the file layer.
    struct LayerIo
    {
        FILE *file = nullptr;
        int error = 0; // errno of the first failed step
    };

private:
    bool openVideo(QString *error);
    bool openAudio(QString *error);
    bool encode(AVCodecContext *codec, AVStream *stream, const AVFrame *frame, QString *error);
    bool fail(QString *error, const QString &what, int code);
    bool writeFailed(QString *error, int code);
    QString nothingSaved() const;
    bool closeFile();
    void release();

    CaptureEncoding m_enc;
    QString m_path;
    QString m_savedPath;
    QString m_writeFailure;
    std::unique_ptr<CaptureFiles::Target> m_target;
    LayerIo m_io;
    AVFormatContext *m_output = nullptr;
    ffmpeg::CodecPtr m_video;
    ffmpeg::CodecPtr m_audio;
    AVStream *m_videoStream = nullptr;
    AVStream *m_audioStream = nullptr;
    SwsContext *m_sws = nullptr;
    SwrContext *m_swr = nullptr;
    ffmpeg::FramePtr m_videoFrame;
    ffmpeg::FramePtr m_audioFrame;
    ffmpeg::PacketPtr m_packet;
    qint64 m_lastVideoPts = -1;
    qint64 m_videoFrames = 0;
    qint64 m_audioSamples = 0;
    bool m_headerWritten = false;
};
