#include "capture/ui/cWave.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>

namespace {

QAudioFormat ToAudioFormat(const WAVEFORMATEX &format)
{
    QAudioFormat audio;
    audio.setSampleRate(int(format.nSamplesPerSec));
    audio.setChannelCount(format.nChannels);
    audio.setSampleFormat(format.wBitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return audio;
}

QList<QAudioDevice> Devices(int kind)
{
    return kind == cWave::kInputDevices ? QMediaDevices::audioInputs() : QMediaDevices::audioOutputs();
}

// The sound data of a wave file, read from its data chunk only.
class WaveDataDevice : public QIODevice
{
public:
    WaveDataDevice(const QString &path, qint64 offset, qint64 bytes)
        : m_file(path)
        , m_offset(offset)
        , m_bytes(bytes)
    {
    }

    bool open(OpenMode mode) override
    {
        if (!m_file.open(QIODevice::ReadOnly) || !m_file.seek(m_offset))
            return false;
        return QIODevice::open(mode);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_bytes - m_read + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_read >= m_bytes; }
    QString fileError() const { return m_file.errorString(); }

protected:
    qint64 readData(char *data, qint64 maxlen) override
    {
        const qint64 want = std::min(maxlen, m_bytes - m_read);
        if (want <= 0)
            return 0;
        const qint64 got = m_file.read(data, want);
        if (got <= 0) {
            m_read = m_bytes; // the file shrank or failed: end the playback
            return got < 0 ? -1 : 0;
        }
        m_read += got;
        return got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile m_file;
    qint64 m_offset;
    qint64 m_bytes;
    qint64 m_read = 0;
};

} // namespace

cWave::cWave(QObject *parent)
    : QObject(parent)
    , m_drain(new QTimer(this))
    , m_devices(new QMediaDevices(this))
{
    m_drain->setInterval(200);
    // A recording device that leaves the system (unplugged) ends the
    // recording; the file keeps what was recorded. The sound server would
    // otherwise move the recording to another input without a word.
    connect(m_devices, &QMediaDevices::audioInputsChanged, this, &cWave::checkDevicePresent);
    connect(m_drain, &QTimer::timeout, this, [this] {
        if (m_source && !m_recordPaused && !m_failing)
            writePending();
        if (m_source && ++m_drainTicks % 5 == 0)
            checkDevicePresent();
    });
}

cWave::~cWave()
{
    CloseWave();
}

qint32 cWave::fail(qint32 code, const QString &text)
{
    m_lastError = text;
    return code;
}

int cWave::DeviceCount(int kind) const
{
    return int(Devices(kind).size());
}

bool cWave::DeviceCaps(int index, WaveDeviceCaps &caps, int kind) const
{
    const QList<QAudioDevice> devices = Devices(kind);
    if (index < 0 || index >= devices.size())
        return false;
    caps.szPname = devices.at(index).description();
    caps.lNumber = devices.at(index).preferredFormat().channelCount();
    return true;
}

qint32 cWave::StartRecord(int device, const QString &path, const WAVEFORMATEX &format, qint32 bufferBytes)
{
    m_lastError.clear();
    if (m_source)
        return fail(ErrBusy, QStringLiteral("A recording to %1 is already running.").arg(m_writer.path()));
    const QList<QAudioDevice> devices = QMediaDevices::audioInputs();
    if (device < 0 || device >= devices.size())
        return fail(ErrNoDevice, QStringLiteral("There is no sound input to record from."));
    if (!IsRecordableFormat(format))
        return fail(ErrBadFormat, QStringLiteral("The recording format is not one the recorder can write."));
    const QAudioDevice input = devices.at(device);
    const QAudioFormat audio = ToAudioFormat(format);
    if (!input.isFormatSupported(audio))
        return fail(ErrBadFormat, QStringLiteral("The device %1 cannot record %2 bit, %3 Hz, %4 channel(s).")
                                      .arg(input.description())
                                      .arg(format.wBitsPerSample)
                                      .arg(format.nSamplesPerSec)
                                      .arg(format.nChannels));
    if (m_sink && QFileInfo(m_playing.filePath) == QFileInfo(path))
        StopPlay();
    if (!m_writer.open(path, format))
        return fail(ErrFile, m_writer.errorString());
    m_recordFormat = format;
    m_recordPaused = false;
    m_deviceName = input.description();
    m_deviceId = input.id();
    m_source = new QAudioSource(input, audio, this);
    if (bufferBytes > 0)
        m_source->setBufferSize(std::max<qint32>(bufferBytes, format.nAvgBytesPerSec / 5));
    connect(m_source, &QAudioSource::stateChanged, this, &cWave::sourceStateChanged);
    m_input = m_source->start();
    if (!m_input || m_source->error() != QAudio::NoError) {
        delete m_source;
        m_source = nullptr;
        m_writer.close();
        return fail(ErrDevice, QStringLiteral("The device %1 could not start recording.").arg(m_deviceName));
    }
    connect(m_input, &QIODevice::readyRead, this, &cWave::readInput);
    m_pending.clear();
    m_failing = false;
    m_activeBeforeMs = 0;
    m_activeClock.start();
    m_drain->start();
    return NoError;
}

void cWave::readInput()
{
    if (!m_source || !m_input || m_failing)
        return;
    const QByteArray block = m_input->readAll();
    if (block.isEmpty() || m_recordPaused)
        return;
    if (m_meterIn)
        emit LevelReport(short(PeakLevel(block.constData(), block.size(), m_recordFormat.wBitsPerSample)));
    m_pending += block;
    writePending();
}

void cWave::checkDevicePresent()
{
    if (!m_source || m_failing)
        return;
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    const bool present = std::any_of(inputs.begin(), inputs.end(),
                                     [this](const QAudioDevice &d) { return d.id() == m_deviceId; });
    if (!present)
        failRecording(QStringLiteral("The sound input %1 is gone (unplugged or switched off).\nThe recording stopped; "
                                     "%2 keeps what was recorded so far.")
                          .arg(m_deviceName, m_writer.path()));
}

qint64 cWave::activeMs() const
{
    return m_activeBeforeMs + (m_recordPaused || !m_activeClock.isValid() ? 0 : m_activeClock.elapsed());
}

void cWave::writePending()
{
    // Sound is written as the recording time passes: a source that delivers
    // ahead of time (in large blocks) never makes the file longer than the
    // time recorded.
    const qint64 align = std::max<qint64>(1, m_recordFormat.nBlockAlign);
    const qint64 allowed = activeMs() * m_recordFormat.nAvgBytesPerSec / 1000 / align * align;
    const qint64 bytes = std::min<qint64>(m_pending.size(), std::max<qint64>(0, allowed - m_writer.dataBytes()));
    if (bytes <= 0)
        return;
    const bool written = m_writer.append(m_pending.constData(), bytes);
    m_pending.remove(0, bytes);
    if (!written)
        failRecording(m_writer.errorString()
                      + QStringLiteral("\nThe recording stopped; what was recorded so far is kept."));
}

void cWave::failRecording(const QString &error)
{
    if (m_failing)
        return;
    m_failing = true;
    // Finished from the event loop: the failure is noticed inside the
    // device's own signals, where it must not be deleted.
    QMetaObject::invokeMethod(this, [this, error] { finishRecording(error); }, Qt::QueuedConnection);
}

void cWave::sourceStateChanged()
{
    if (m_source && m_source->state() == QAudio::StoppedState && m_source->error() != QAudio::NoError)
        failRecording(QStringLiteral("The sound input %1 stopped delivering sound (unplugged or taken by another "
                                     "program).\nThe recording stopped; %2 keeps what was recorded so far.")
                          .arg(m_deviceName, m_writer.path()));
}

void cWave::finishRecording(const QString &error)
{
    if (!m_source)
        return;
    if (error.isEmpty() && !m_failing && m_input && !m_recordPaused) {
        // What the device still holds belongs to the recording.
        m_pending += m_input->readAll();
        writePending();
    }
    QAudioSource *source = m_source;
    m_source = nullptr;
    m_drain->stop();
    source->disconnect(this);
    if (m_input)
        m_input->disconnect(this);
    source->stop();
    delete source;
    m_input = nullptr;
    m_recordPaused = false;
    m_failing = false;
    m_pending.clear();
    const bool closed = m_writer.close();
    if (!error.isEmpty())
        emit RecordError(error);
    else if (!closed)
        emit RecordError(m_writer.errorString());
    emit DoneRecord();
}

void cWave::StopRecord()
{
    finishRecording(QString());
}

void cWave::PauseRecord()
{
    if (!m_source || m_recordPaused)
        return;
    readInput();
    m_activeBeforeMs += m_activeClock.elapsed();
    m_recordPaused = true;
    // Sound delivered ahead of the pause belongs to the paused time.
    m_pending.clear();
}

void cWave::ResumeRecord()
{
    if (!m_source || !m_recordPaused)
        return;
    if (m_input)
        m_input->readAll(); // sound from the paused time is left out
    m_recordPaused = false;
    m_activeClock.restart();
}

bool cWave::IsRecordPaused() const
{
    return m_source && m_recordPaused;
}

bool cWave::IsRecording() const
{
    return m_source != nullptr;
}

bool cWave::WaveFileInfo(const QString &path, WaveFileDescription &description)
{
    QString error;
    if (!ReadWaveFile(path, description, &error)) {
        m_lastError = error;
        return false;
    }
    return true;
}

qint32 cWave::StartPlay(const QString &path, int, qint32 bufferBytes)
{
    m_lastError.clear();
    WaveFileDescription description;
    QString error;
    if (!ReadWaveFile(path, description, &error))
        return fail(ErrFile, error);
    if (m_source && QFileInfo(m_writer.path()) == QFileInfo(path))
        return fail(ErrBusy, QStringLiteral("%1 is being recorded; stop the recording before playing it.").arg(path));
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull())
        return fail(ErrNoDevice, QStringLiteral("There is no sound output to play to."));
    const QAudioFormat audio = ToAudioFormat(description.format);
    const WAVEFORMATEX &f = description.format;
    if ((f.wBitsPerSample != 8 && f.wBitsPerSample != 16) || f.nChannels == 0 || f.nChannels > 8
        || f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8 || !output.isFormatSupported(audio))
        return fail(ErrBadFormat, QStringLiteral("%1 has a format the sound output cannot play.").arg(path));
    releaseSink();
    auto data = std::make_unique<WaveDataDevice>(path, description.dataOffset, description.dataBytes);
    if (!data->open(QIODevice::ReadOnly))
        return fail(ErrFile, QStringLiteral("Could not open %1: %2").arg(path, data->fileError()));
    m_playing = description;
    m_playData = std::move(data);
    m_sink = new QAudioSink(output, audio, this);
    if (bufferBytes > 0)
        m_sink->setBufferSize(std::max<qint32>(bufferBytes, description.format.nAvgBytesPerSec / 5));
    connect(m_sink, &QAudioSink::stateChanged, this, &cWave::sinkStateChanged);
    m_sink->start(m_playData.get());
    if (m_sink->error() != QAudio::NoError) {
        releaseSink();
        return fail(ErrDevice, QStringLiteral("The sound output %1 could not start playing.").arg(output.description()));
    }
    m_playedUSecs = 0;
    return NoError;
}

void cWave::sinkStateChanged()
{
    if (!m_sink)
        return;
    const QAudio::State state = m_sink->state();
    const bool ended = (state == QAudio::IdleState && m_playData && m_playData->atEnd())
                       || (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError);
    if (!ended)
        return;
    const bool complete = state == QAudio::IdleState;
    releaseSink();
    if (complete)
        m_playedUSecs = totalUSecs();
    emit DonePlay();
}

qint64 cWave::totalUSecs() const
{
    return m_playing.format.nAvgBytesPerSec ? m_playing.dataBytes * 1000000 / m_playing.format.nAvgBytesPerSec : 0;
}

void cWave::releaseSink()
{
    if (m_sink) {
        m_playedUSecs = std::max(m_playedUSecs, m_sink->processedUSecs());
        m_sink->disconnect(this);
        m_sink->stop();
        m_sink->deleteLater();
        m_sink = nullptr;
    }
    m_playData.reset();
}

qint32 cWave::StopPlay()
{
    releaseSink();
    m_playedUSecs = 0;
    return NoError;
}

void cWave::PausePlay()
{
    if (m_sink && m_sink->state() != QAudio::SuspendedState)
        m_sink->suspend();
}

void cWave::ResumePlay()
{
    if (m_sink && m_sink->state() == QAudio::SuspendedState)
        m_sink->resume();
}

bool cWave::IsPlaying() const
{
    return m_sink != nullptr;
}

qint64 cWave::positionUSecs() const
{
    const qint64 total = totalUSecs();
    const qint64 played = m_sink ? m_sink->processedUSecs() : m_playedUSecs;
    return std::clamp<qint64>(played, 0, total);
}

int cWave::PositionPercent() const
{
    const qint64 total = totalUSecs();
    return total > 0 ? int(positionUSecs() * 100 / total) : 0;
}

qint64 cWave::PositionSeconds() const
{
    return positionUSecs() / 1000000;
}

void cWave::CloseWave()
{
    StopPlay();
    StopRecord();
}
