/*
 * Plays 16-bit samples on the default output device through a QAudioSink in push mode. start opens
 * a sink for the given rate and channel count, write pushes bytes into the device the sink
 * returns, and bytesFree and bytesQueued report on the sink's buffer. stop is run by start and by
 * the destructor, and it deletes the sink.
 */
#include "player/ui/QtAudioOutput.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

namespace {

// A quarter second in the device: enough to ride over a busy window,
// short enough that pause and seek answer at once.
constexpr int kBufferMs = 250;

} // namespace

QtAudioOutput::~QtAudioOutput()
{
    stop();
}

bool QtAudioOutput::start(int sampleRate, int channels)
{
    stop();
    m_format = QAudioFormat();
    m_format.setSampleRate(sampleRate);
    m_format.setChannelCount(channels);
    m_format.setSampleFormat(QAudioFormat::Int16);
    return open();
}

bool QtAudioOutput::open()
{
    // With no default device, or one that rejects the format, start returns false and no sink is
    // made.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(m_format))
        return false;
    m_sink = new QAudioSink(device, m_format);
    // For example, 48000 Hz stereo Int16 gives 48000 * 2 * 2 * 0.25 = 48000 bytes.
    m_sink->setBufferSize(m_format.bytesForDuration(kBufferMs * 1000));
    // The remembered volume is applied to each new sink, so a volume set before start still takes
    // effect.
    m_sink->setVolume(m_volume);
    m_device = m_sink->start();
    if (!m_device || m_sink->error() != QAudio::NoError) {
        stop();
        return false;
    }
    return true;
}

int64_t QtAudioOutput::bytesFree() const
{
    return m_sink && m_device ? m_sink->bytesFree() : 0;
}

int64_t QtAudioOutput::write(const char *data, int64_t size)
{
    return m_device ? m_device->write(data, size) : 0;
}

int64_t QtAudioOutput::bytesQueued() const
{
    if (!m_sink || !m_device)
        return 0;
    // Queued bytes are the buffer size minus its free part, never below zero.
    return std::max<int64_t>(0, m_sink->bufferSize() - m_sink->bytesFree());
}

void QtAudioOutput::suspend()
{
    if (m_sink)
        m_sink->suspend();
}

void QtAudioOutput::resume()
{
    if (m_sink)
        m_sink->resume();
}

void QtAudioOutput::stop()
{
    if (m_sink) {
        m_sink->stop();
        delete m_sink;
        m_sink = nullptr;
    }
    m_device = nullptr;
}

bool QtAudioOutput::failed() const
{
    // Without a sink, that is after stop or a failed open, the output counts as failed.
    if (!m_sink)
        return true;
    const QAudio::Error error = m_sink->error();
    return error == QAudio::OpenError || error == QAudio::IOError || error == QAudio::FatalError;
}

void QtAudioOutput::setVolume(double volume)
{
    m_volume = volume;
    if (m_sink)
        m_sink->setVolume(volume);
}
