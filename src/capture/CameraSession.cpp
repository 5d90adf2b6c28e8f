/*
 * Drives one capture device. open connects the chosen driver through libavdevice, settles the size
 * and rate it delivers, and starts videoLoop on its own thread; that loop decodes each picture,
 * scales it into the shared preview frame and, while capturing, hands it to the CaptureWriter
 * under m_writerLock. startCapture opens the writer, and with sound a second input that audioLoop
 * reads; stopCapture stops sound first, then takes the writer away and finishes it. Worker threads
 * never handle a failure themselves: reportFailure lets only the first through and queues
 * handleFailure onto the session's own thread, which ends the capture and closes a lost device.
 */
#include "capture/CameraSession.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <QFileInfo>
#include <QMetaObject>

#include <chrono>
#include <cmath>

namespace {

// The preview is drawn at most this wide; larger pictures are scaled down.
constexpr int kPreviewMaxWidth = 640;

// avdevice_register_all runs once per process however many sessions are made, so the v4l2, lavfi
// and pulse formats that OpenInput looks up by name can be found.
void RegisterDevices()
{
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });
}

// Turns an FFmpeg error code into readable text for the messages shown to the user.
QString AvText(int code)
{
    return QString::fromStdString(ffmpeg::errorText(code));
}

// Opens an input of a libavdevice format; the stream of the given type is
// decoded by the returned decoder.
bool OpenInput(const char *formatName, const QString &url, AVDictionary **options, AVMediaType type,
               AVFormatContext **input, ffmpeg::CodecPtr &decoder, int &index, int *code)
{
    const AVInputFormat *format = av_find_input_format(formatName);
    if (!format) {
        *code = AVERROR_DEMUXER_NOT_FOUND;
        return false;
    }
    // Each later step runs only while rc is non-negative, so *code gets the code of the first step
    // that failed.
    int rc = avformat_open_input(input, url.toUtf8().constData(), format, options);
    if (rc >= 0)
        rc = avformat_find_stream_info(*input, nullptr);
    if (rc >= 0)
        rc = av_find_best_stream(*input, type, -1, -1, nullptr, 0);
    if (rc >= 0) {
        index = rc;
        const AVCodecParameters *par = (*input)->streams[index]->codecpar;
        const AVCodec *codec = avcodec_find_decoder(par->codec_id);
        // A codec id with no decoder leaves decoder empty, and that is reported as
        // AVERROR_DECODER_NOT_FOUND.
        decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        rc = decoder ? avcodec_parameters_to_context(decoder.get(), par) : AVERROR_DECODER_NOT_FOUND;
        if (rc >= 0)
            rc = avcodec_open2(decoder.get(), codec, nullptr);
    }
    // On any failure the input is closed, which sets *input to null, and the decoder is dropped,
    // so the caller's members are as empty as after close.
    if (rc < 0) {
        avformat_close_input(input);
        decoder.reset();
        *code = rc;
        return false;
    }
    return true;
}

} // namespace

CameraSession::CameraSession(QObject *parent)
    : QObject(parent)
{
    RegisterDevices();
}

CameraSession::~CameraSession()
{
    close();
}

bool CameraSession::open(const CaptureDriver &driver, const CaptureMode &mode, QString *error)
{
    // The previous connection's thread and input are gone before the members are reused for the
    // new driver.
    close();
    m_driver = driver;
    AVDictionary *options = nullptr;
    int code = 0;
    bool ok;
    if (driver.testPattern) {
        // A zero mode gives the test pattern 320x240 at 15 pictures a second; a mode of 640x480 at
        // 30 gives the graph "testsrc=size=640x480:rate=30,realtime", paced to real time like a
        // live device.
        const CaptureMode m = mode.width > 0 ? mode : CaptureMode{320, 240, 15};
        const QString graph = QStringLiteral("testsrc=size=%1x%2:rate=%3,realtime").arg(m.width).arg(m.height).arg(m.fps);
        ok = OpenInput("lavfi", graph, &options, AVMEDIA_TYPE_VIDEO, &m_input, m_decoder, m_videoIndex, &code);
    } else {
        // A zero width means the device's own mode: no size or rate option is passed, so the v4l2
        // input picks them.
        if (mode.width > 0) {
            av_dict_set(&options, "video_size", QStringLiteral("%1x%2").arg(mode.width).arg(mode.height).toUtf8(), 0);
            av_dict_set(&options, "framerate", QByteArray::number(mode.fps), 0);
        }
        ok = OpenInput("v4l2", driver.device, &options, AVMEDIA_TYPE_VIDEO, &m_input, m_decoder, m_videoIndex, &code);
    }
    av_dict_free(&options);
    if (!ok) {
        if (error) {
            // A busy device gets a plain sentence; any other code gets FFmpeg's text.
            const QString why = code == AVERROR(EBUSY) ? QStringLiteral("the device is busy (used by another program)")
                                                       : AvText(code);
            *error = QStringLiteral("Could not connect %1%2: %3")
                         .arg(driver.name,
                              driver.device.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(driver.device), why);
        }
        return false;
    }
    const AVStream *stream = m_input->streams[m_videoIndex];
    // The rate comes from avg_frame_rate, else r_frame_rate, rounded: 30000/1001 gives 30. A
    // missing rate, or one outside 1 to 120, becomes 15, so the writer's time base and the capture
    // clock's pts stay usable.
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    m_mode = {m_decoder->width, m_decoder->height, rate.num > 0 && rate.den > 0 ? int(std::lround(av_q2d(rate))) : 15};
    if (m_mode.fps <= 0 || m_mode.fps > 120)
        m_mode.fps = 15;
    {
        // The preview is reset under its lock, so latestFrame never returns a picture of the
        // previous device and serial restarts at 0.
        std::lock_guard lock(m_frameLock);
        m_frame = PreviewFrame();
    }
    // The flags are cleared before the thread starts, because it reads m_stop from its first pass;
    // m_failed cleared lets startCapture accept again.
    m_stop = false;
    m_failed = false;
    m_deviceLost = false;
    m_videoThread = std::thread([this] { videoLoop(); });
    return true;
}

// A running capture is finished first, while the device is still open; then the video thread is
// joined before the input and decoder it reads are freed. Every step checks its member, so a
// second call frees nothing.
void CameraSession::close()
{
    if (m_capturing)
        stopCapture();
    m_stop = true;
    if (m_videoThread.joinable())
        m_videoThread.join();
    if (m_input)
        avformat_close_input(&m_input);
    m_decoder.reset();
    sws_freeContext(m_previewSws);
    m_previewSws = nullptr;
}

void CameraSession::videoLoop()
{
    ffmpeg::PacketPtr packet(av_packet_alloc());
    ffmpeg::FramePtr frame(av_frame_alloc());
    while (!m_stop) {
        int rc = av_read_frame(m_input, packet.get());
        // EAGAIN means no picture is ready yet; polling every 5 ms keeps m_stop noticed. Any other
        // read error, end of stream included, counts as the device lost and ends the thread.
        if (rc == AVERROR(EAGAIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (rc < 0) {
            m_deviceLost = true;
            reportFailure(rc, QStringLiteral("The device %1 stopped delivering pictures (%2); it may have been unplugged.")
                                  .arg(m_driver.name, AvText(rc)));
            return;
        }
        // Packets of other streams are skipped. One packet may give several frames, and each one
        // is previewed.
        if (packet->stream_index == m_videoIndex && avcodec_send_packet(m_decoder.get(), packet.get()) >= 0) {
            while (avcodec_receive_frame(m_decoder.get(), frame.get()) >= 0) {
                preview(frame.get());
                // The writer lock is held so that stopCapture cannot take m_writer away in the
                // middle of a write.
                if (m_capturing && !m_failed) {
                    std::lock_guard lock(m_writerLock);
                    QString error;
                    // The pts counts frames by wall time since the capture started, not by the
                    // device's timestamps: 2.5 s at 30 fps gives 75. The writer drops any frame
                    // whose pts is not above the last, so a device running faster than m_mode.fps
                    // loses pictures instead of stretching the file.
                    const qint64 pts = std::llround(m_captureClock.elapsed() / 1000.0 * m_mode.fps);
                    if (m_writer && !m_writer->writeVideo(frame.get(), pts, &error))
                        reportFailure(AVERROR(EIO), error);
                }
                av_frame_unref(frame.get());
            }
        }
        av_packet_unref(packet.get());
    }
}

void CameraSession::preview(const AVFrame *frame)
{
    // The width is capped at 640 and made even; the height follows the aspect ratio, also even and
    // at least 2. A 1280x720 picture gives 640x360; 333x250 gives 332 wide and lround(249.25) =
    // 249, made even to 248.
    const int width = std::min(frame->width, kPreviewMaxWidth) & ~1;
    const int height = std::max(2, int(std::lround(double(frame->height) * width / std::max(1, frame->width))) & ~1);
    // The cached context is reused while the source size, format and target size stay the same.
    m_previewSws = sws_getCachedContext(m_previewSws, frame->width, frame->height, AVPixelFormat(frame->format), width,
                                        height, AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_previewSws)
        return;
    // Scaling goes into a fresh buffer outside the lock, so the lock covers only the copy into
    // m_frame and the reader never waits for scaling.
    QByteArray rgb(width * height * 4, Qt::Uninitialized);
    uint8_t *planes[4] = {reinterpret_cast<uint8_t *>(rgb.data()), nullptr, nullptr, nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    sws_scale(m_previewSws, frame->data, frame->linesize, 0, frame->height, planes, strides);
    {
        std::lock_guard lock(m_frameLock);
        m_frame.width = width;
        m_frame.height = height;
        m_frame.rgb32 = rgb;
        ++m_frame.serial;
    }
    // Emitted on the worker thread; a receiver on another thread gets it queued and fetches the
    // picture with latestFrame, which may already be a newer one.
    emit frameReady();
}

PreviewFrame CameraSession::latestFrame() const
{
    std::lock_guard lock(m_frameLock);
    return m_frame;
}

// Both loops may report; exchange lets only the first failure since m_failed was last cleared go
// through. handleFailure is queued onto the session's thread, because it joins worker threads and
// emits the signals there.
void CameraSession::reportFailure(int code, const QString &text)
{
    if (m_failed.exchange(true))
        return;
    QMetaObject::invokeMethod(this, [this, code, text] { handleFailure(code, text); }, Qt::QueuedConnection);
}

// A running capture is ended with brokenOff set, so what was captured is kept beside the
// destination instead of replacing it.
void CameraSession::handleFailure(int code, const QString &text)
{
    QString message = text;
    if (m_capturing) {
        QString destination;
        bool writeFailed = false;
        {
            std::lock_guard lock(m_writerLock);
            destination = m_writer ? m_writer->path() : QString();
            writeFailed = m_writer && !m_writer->writeFailure().isEmpty();
        }
        QString error;
        if (stopCapture(&error, true)) {
            message += QStringLiteral("\nThe capture stopped; what was captured up to then is saved as %1.").arg(m_savedPath);
            if (QFileInfo::exists(destination))
                message += QStringLiteral(" %1 was left as it was.").arg(destination);
        } else {
            // A failed write is the whole story: finishing tells it again
            // with what became of the file.
            message = writeFailed ? error : message + QStringLiteral("\n") + error;
        }
    }
    if (m_deviceLost)
        close();
    else
        m_failed = false; // the device still works: the next capture may start
    emit captureError(code, message);
}

bool CameraSession::openAudioInput(QString *error)
{
    AVDictionary *options = nullptr;
    int code = 0;
    bool ok;
    // The test pattern's sound is a tone from lavfi's sine source, paced to real time; a real
    // device reads PulseAudio's default source.
    if (m_driver.testPattern) {
        ok = OpenInput("lavfi", QStringLiteral("sine=frequency=440:sample_rate=44100,arealtime"), &options,
                       AVMEDIA_TYPE_AUDIO, &m_audioInput, m_audioDecoder, m_audioIndex, &code);
    } else {
        av_dict_set(&options, "fragment_size", "4096", 0);
        ok = OpenInput("pulse", QStringLiteral("default"), &options, AVMEDIA_TYPE_AUDIO, &m_audioInput, m_audioDecoder,
                       m_audioIndex, &code);
    }
    av_dict_free(&options);
    if (!ok && error)
        *error = QStringLiteral("Could not open the default sound input: %1").arg(AvText(code));
    return ok;
}

// Same read loop as videoLoop, but a read error does not mark the device lost: handleFailure then
// ends the capture and keeps the picture device connected. Audio pts come from the writer's own
// sample count.
void CameraSession::audioLoop()
{
    ffmpeg::PacketPtr packet(av_packet_alloc());
    ffmpeg::FramePtr frame(av_frame_alloc());
    while (!m_audioStop) {
        const int rc = av_read_frame(m_audioInput, packet.get());
        if (rc == AVERROR(EAGAIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (rc < 0) {
            reportFailure(rc, QStringLiteral("The sound input stopped delivering sound (%1).").arg(AvText(rc)));
            return;
        }
        if (packet->stream_index == m_audioIndex && avcodec_send_packet(m_audioDecoder.get(), packet.get()) >= 0) {
            while (avcodec_receive_frame(m_audioDecoder.get(), frame.get()) >= 0) {
                if (!m_failed) {
                    std::lock_guard lock(m_writerLock);
                    QString error;
                    if (m_writer && !m_writer->writeAudio(frame.get(), &error))
                        reportFailure(AVERROR(EIO), error);
                }
                av_frame_unref(frame.get());
            }
        }
        av_packet_unref(packet.get());
    }
}

// Each step checks its member, so this also runs after a failed start where no sound thread
// exists.
void CameraSession::stopAudio()
{
    m_audioStop = true;
    if (m_audioThread.joinable())
        m_audioThread.join();
    if (m_audioInput)
        avformat_close_input(&m_audioInput);
    m_audioDecoder.reset();
}

bool CameraSession::startCapture(const QString &path, CaptureEncoding encoding, QString *error)
{
    // m_failed still set means a reported failure that handleFailure has not yet dealt with.
    if (!m_input || m_failed) {
        if (error)
            *error = QStringLiteral("No capture device is connected.");
        return false;
    }
    if (m_capturing) {
        if (error)
            *error = QStringLiteral("A capture to %1 is already running.").arg(m_writer ? m_writer->path() : QString());
        return false;
    }
    // Size and rate always come from the device, whatever the caller passed.
    encoding.width = m_mode.width;
    encoding.height = m_mode.height;
    encoding.fps = m_mode.fps;
    // The sound input is opened before the writer, so a missing sound input fails before any file
    // is created; a writer that fails to open closes it again.
    if (encoding.audio && !openAudioInput(error))
        return false;
    auto writer = std::make_unique<CaptureWriter>();
    if (!writer->open(path, encoding, error)) {
        stopAudio();
        return false;
    }
    {
        // The writer is installed and the clock started under the same lock that the video thread
        // writes under, so every pts is measured from this start.
        std::lock_guard lock(m_writerLock);
        m_writer = std::move(writer);
        m_captureClock.start();
    }
    m_capturing = true;
    // The sound thread starts only once the writer is in place.
    if (encoding.audio) {
        m_audioStop = false;
        m_audioThread = std::thread([this] { audioLoop(); });
    }
    return true;
}

bool CameraSession::stopCapture(QString *error, bool brokenOff)
{
    if (!m_capturing)
        return false;
    // Sound stops first so that no audio write runs during finish. The writer is taken out under
    // the lock together with clearing m_capturing, so the video thread has either finished its
    // write or finds no writer.
    stopAudio();
    std::unique_ptr<CaptureWriter> writer;
    {
        std::lock_guard lock(m_writerLock);
        writer = std::move(m_writer);
        m_capturing = false;
    }
    // finish, which may flush and move files, runs outside the lock, so the preview goes on
    // meanwhile. captureStopped is emitted even on failure, then with an empty path.
    const bool ok = writer && writer->finish(error, brokenOff);
    m_savedPath = writer ? writer->savedPath() : QString();
    emit captureStopped(m_savedPath);
    return ok;
}

// The meta-object code is built with this file rather than in the
// library's shared unit of it, so a program that never uses this class
// (the command-line converter) links neither it nor its device libraries.
#include "moc_CameraSession.cpp"
