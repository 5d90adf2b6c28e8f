#pragma once

#include "capture/CameraDevices.h"
#include "capture/CaptureWriter.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

// The latest picture of a connected device, as 32-bit RGB rows (0xffRRGGBB)
// for the preview.
struct PreviewFrame
{
    int width = 0;
    int height = 0;
    QByteArray rgb32;
    quint64 serial = 0; // counts the pictures since the connection
};

// One connected capture device: reads its pictures on a worker thread
// through libavdevice (V4L2, or libavfilter's test source for the test
// pattern) for the preview, and while capturing encodes them, with sound
// from the default sound input (or a tone for the test pattern), into an
// AVI file. Lives on the user-interface thread; its signals arrive there.
class CameraSession : public QObject
{
    Q_OBJECT

public:
    explicit CameraSession(QObject *parent = nullptr);
    ~CameraSession() override;

    // Opens the driver at the mode (a zero mode: the device's own).
    bool open(const CaptureDriver &driver, const CaptureMode &mode, QString *error);
    void close();
    bool isOpen() const { return m_input != nullptr; }
    CaptureDriver driver() const { return m_driver; }
    // The size and rate the device delivers.
    CaptureMode mode() const { return m_mode; }

    // Starts writing path with the encoding (its size and rate are taken
    // from the device). False with the reason.
    bool startCapture(const QString &path, CaptureEncoding encoding, QString *error);
    // Ends the capture with a complete file, moved onto the destination;
    // brokenOff (the device failed) keeps it beside the destination as
    // "NAME (unfinished).avi" instead. False with the reason when nothing
    // could be saved; the destination is then as it was.
    bool stopCapture(QString *error = nullptr, bool brokenOff = false);
    // Where the last capture's file went; empty when nothing was saved.
    QString savedPath() const { return m_savedPath; }
    bool isCapturing() const { return m_capturing; }

    PreviewFrame latestFrame() const;

signals:
    void frameReady();
    // The device failed (unplugged, busy) or the file could not be written;
    // a running capture has been ended, the text says where what was
    // captured went (nothing goes to the destination). A device that
    // stopped delivering is closed before this arrives.
    void captureError(qint32 code, const QString &text);
    // A capture ended; path is where its file is, empty when none was saved.
    void captureStopped(const QString &path);

private:
    void videoLoop();
    void audioLoop();
    void preview(const AVFrame *frame);
    void reportFailure(int code, const QString &text);
    void handleFailure(int code, const QString &text);
    bool openAudioInput(QString *error);
    void stopAudio();

    CaptureDriver m_driver;
    CaptureMode m_mode;
    AVFormatContext *m_input = nullptr;
    ffmpeg::CodecPtr m_decoder;
    int m_videoIndex = -1;
    std::thread m_videoThread;
    std::atomic<bool> m_stop{false};

    AVFormatContext *m_audioInput = nullptr;
    ffmpeg::CodecPtr m_audioDecoder;
    int m_audioIndex = -1;
    std::thread m_audioThread;
    std::atomic<bool> m_audioStop{false};

    mutable std::mutex m_frameLock;
    PreviewFrame m_frame;
    struct SwsContext *m_previewSws = nullptr;

    std::mutex m_writerLock;
    std::unique_ptr<CaptureWriter> m_writer;
    std::atomic<bool> m_capturing{false};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_deviceLost{false};
    QElapsedTimer m_captureClock;
    QString m_savedPath;
};
