/*
 * Records sound from a chosen input into a PCM wave file and plays wave files to the default
 * output through QAudioSource and QAudioSink. A recording goes through m_writer into the temporary
 * file of a CaptureFiles::Target; delivered sound waits in m_pending, and writePending releases it
 * only as fast as the active recording time allows, driven by readyRead and by a 200 ms timer.
 * Failures such as a vanished device, a source stopped with an error or a failed write go through
 * failRecording, which queues finishRecording; StopRecord calls finishRecording directly, and
 * saveRecording then commits, keeps or discards the temporary file. Playback reads only the data
 * chunk through WaveDataDevice, and the position comes from the sink's processed time, kept in
 * m_playedUSecs once the sink is released.
 */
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
    // 8-bit wave sound is unsigned; any other width is taken as 16-bit signed, and StartPlay
    // refuses widths other than 8 and 16 before relying on this.
    audio.setSampleFormat(format.wBitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return audio;
}

// Why a sound device refused to start, in words.
QString AudioErrorText(QAudio::Error error)
{
    // NoError, and any value not listed, falls through to the general text below.
    switch (error) {
    case QAudio::OpenError:
        return QStringLiteral("the sound server could not open it (it may be gone, busy, or the server restarted)");
    case QAudio::IOError:
        return QStringLiteral("it delivers no sound");
    case QAudio::UnderrunError:
        return QStringLiteral("it delivers sound too slowly");
    case QAudio::FatalError:
        return QStringLiteral("the sound server failed");
    case QAudio::NoError:
        break;
    }
    return QStringLiteral("the sound server did not start it");
}

// The sound data of a wave file, read from its data chunk only.
class WaveDataDevice : public QIODevice
{
public:
    // offset and bytes delimit the data chunk; reading stops after bytes even if the file goes on
    // past it.
    WaveDataDevice(const QString &path, qint64 offset, qint64 bytes)
        : m_file(path)
        , m_offset(offset)
        , m_bytes(bytes)
    {
    }

    bool open(OpenMode mode) override
    {
        // The file is opened and positioned before the device opens itself, so a failure leaves
        // the device closed and fileError says why.
        if (!m_file.open(QIODevice::ReadOnly) || !m_file.seek(m_offset))
            return false;
        return QIODevice::open(mode);
    }
    // Sequential: the sink only reads forward, with no seeking or size.
    bool isSequential() const override { return true; }
    // What is left of the chunk plus what QIODevice has buffered; with bytes 1000 and 400 read,
    // 600 plus the buffer.
    qint64 bytesAvailable() const override { return m_bytes - m_read + QIODevice::bytesAvailable(); }
    // sinkStateChanged uses this to tell the end of the sound from an idle sink that is only
    // starved.
    bool atEnd() const override { return m_read >= m_bytes; }
    QString fileError() const { return m_file.errorString(); }

protected:
    qint64 readData(char *data, qint64 maxlen) override
    {
        // With 1000 bytes in the chunk, 900 read and maxlen 4096, want is 100.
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
    // Read-only: every write is refused.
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
    // Every fifth tick, about once a second, the timer also checks that the recording device is
    // still there, in case no audioInputsChanged signal comes.
    m_drain->setInterval(200);
    // A recording device that leaves the system (unplugged) ends the
    // recording; the file keeps what was recorded. The sound server would
    // otherwise move the recording to another input without a word.
    connect(m_devices, &QMediaDevices::audioInputsChanged, this, &cWave::checkDevicePresent);
    connect(m_drain, &QTimer::timeout, this, [this] {
        // Nothing is written while paused or once a failure is queued.
        if (m_source && !m_recordPaused && !m_failing)
            writePending();
        if (m_source && ++m_drainTicks % 5 == 0)
            checkDevicePresent();
    });
}

cWave::~cWave()
{
    // Stops playback first, then ends and saves any running recording.
    CloseWave();
}

// Stores the text for LastError and returns the code, so callers can return fail(...) in one step.
qint32 cWave::fail(qint32 code, const QString &text)
{
    m_lastError = text;
    return code;
}

int cWave::DeviceCount(int kind)
{
    // Outputs are read afresh and not cached; DeviceCaps reads them again, so their order can
    // change between the two calls.
    if (kind != kInputDevices)
        return int(QMediaDevices::audioOutputs().size());
    m_inputs = QMediaDevices::audioInputs();
    ++m_deviceListReads;
    return int(m_inputs.size());
}

bool cWave::DeviceCaps(int index, WaveDeviceCaps &caps, int kind) const
{
    // Input indices use the cached list, which is empty, giving false, until DeviceCount has read
    // it.
    const QList<QAudioDevice> devices = kind == kInputDevices ? m_inputs : QMediaDevices::audioOutputs();
    if (index < 0 || index >= devices.size())
        return false;
    caps.szPname = devices.at(index).description();
    caps.lNumber = devices.at(index).preferredFormat().channelCount();
    return true;
}

qint32 cWave::StartRecord(int device, const QString &path, const WAVEFORMATEX &format, qint32 bufferBytes)
{
    // Cleared so that LastError is empty after a successful start.
    m_lastError.clear();
    if (m_source)
        return fail(ErrBusy, QStringLiteral("A recording to %1 is already running.").arg(m_recordPath));
    // Reads the inputs once when the cache is empty, so StartRecord works without a prior
    // DeviceCount call.
    if (m_inputs.isEmpty())
        DeviceCount(kInputDevices);
    // Checks run in order: busy, index, recordable format, device still present, format offered by
    // the device, destination path.
    if (device < 0 || device >= m_inputs.size())
        return fail(ErrNoDevice, m_inputs.isEmpty() ? QStringLiteral("There is no sound input to record from.")
                                                    : QStringLiteral("There is no sound input number %1.").arg(device));
    if (!IsRecordableFormat(format))
        return fail(ErrBadFormat, QStringLiteral("The recording format is not one the recorder can write."));
    // The device as the sound server knows it now: the list shown may be
    // older than a restart of the server or an unplugged microphone.
    const QAudioDevice listed = m_inputs.at(device);
    // The cached device is looked up by id in a fresh list, and the fresh entry is used from here
    // on.
    const QList<QAudioDevice> present = QMediaDevices::audioInputs();
    const auto now = std::find_if(present.begin(), present.end(),
                                  [&listed](const QAudioDevice &d) { return d.id() == listed.id(); });
    if (now == present.end())
        return fail(ErrNoDevice, QStringLiteral("The sound input %1 is no longer there (unplugged, or the sound "
                                                "server restarted).")
                                     .arg(listed.description()));
    const QAudioDevice input = *now;
    const QAudioFormat audio = ToAudioFormat(format);
    if (!input.isFormatSupported(audio))
        return fail(ErrBadFormat, QStringLiteral("The device %1 cannot record %2 bit, %3 Hz, %4 channel(s).")
                                      .arg(input.description())
                                      .arg(format.wBitsPerSample)
                                      .arg(format.nSamplesPerSec)
                                      .arg(format.nChannels));
    if (path.isEmpty())
        return fail(ErrFile, QStringLiteral("No destination file is given."));
    if (QFileInfo(path).isDir())
        return fail(ErrFile, QStringLiteral("Cannot record to %1: it is a folder.").arg(path));
    // Playback of the same file is stopped before it is recorded over.
    if (m_sink && QFileInfo(m_playing.filePath) == QFileInfo(path))
        StopPlay();
    auto target = std::make_unique<CaptureFiles::Target>(QFileInfo(path).absoluteFilePath());
    // The writer writes to the temporary path; the destination is replaced only by commit in
    // saveRecording.
    if (!m_writer.open(target->temporaryPath(), format, path))
        return fail(ErrFile, m_writer.errorString());
    m_recordFormat = format;
    m_recordPaused = false;
    m_deviceName = input.description();
    m_deviceId = input.id();
    m_source = new QAudioSource(input, audio, this);
    // A buffer request is raised to at least a fifth of a second of sound: at 176400 bytes per
    // second, 4096 becomes 35280; zero or less keeps the device's own size.
    if (bufferBytes > 0)
        m_source->setBufferSize(std::max<qint32>(bufferBytes, format.nAvgBytesPerSec / 5));
    // Connected before start so state changes caused by starting reach sourceStateChanged.
    connect(m_source, &QAudioSource::stateChanged, this, &cWave::sourceStateChanged);
    m_input = m_source->start();
    // On failure the source, the open file and the temporary file are undone; m_target is not yet
    // set, so the destination is untouched and nothing counts as recording.
    if (!m_input || m_source->error() != QAudio::NoError) {
        const QAudio::Error why = m_source->error();
        delete m_source;
        m_source = nullptr;
        m_writer.close();
        target->discard();
        return fail(ErrDevice, QStringLiteral("The sound input %1 could not start recording: %2.")
                                   .arg(m_deviceName, AudioErrorText(why)));
    }
    // The target becomes the running recording's only once the device has started.
    m_target = std::move(target);
    m_recordPath = path;
    m_recordSaved = false;
    connect(m_input, &QIODevice::readyRead, this, &cWave::readInput);
    m_pending.clear();
    m_failing = false;
    m_failure.clear();
    // Recording time counts from here; writePending lets the file grow only by this time.
    m_activeBeforeMs = 0;
    m_activeClock.start();
    m_drain->start();
    return NoError;
}

void cWave::readInput()
{
    if (!m_source || !m_input || m_failing)
        return;
    // Sound is read even while paused, so paused sound is dropped instead of piling up in the
    // device.
    const QByteArray block = m_input->readAll();
    if (block.isEmpty() || m_recordPaused)
        return;
    // The level of each delivered block is reported before the block waits in m_pending.
    if (m_meterIn)
        emit LevelReport(short(PeakLevel(block.constData(), block.size(), m_recordFormat.wBitsPerSample)));
    m_pending += block;
    writePending();
}

void cWave::checkDevicePresent()
{
    // Nothing to check without a recording, or once a failure is already queued.
    if (!m_source || m_failing)
        return;
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    const bool present = std::any_of(inputs.begin(), inputs.end(),
                                     [this](const QAudioDevice &d) { return d.id() == m_deviceId; });
    if (!present)
        failRecording(QStringLiteral("The sound input %1 is gone (unplugged or switched off).").arg(m_deviceName));
}

qint64 cWave::activeMs() const
{
    // 3000 ms recorded before a pause and 500 ms since the resume give 3500; while paused the
    // result stays 3000.
    return m_activeBeforeMs + (m_recordPaused || !m_activeClock.isValid() ? 0 : m_activeClock.elapsed());
}

void cWave::writePending()
{
    // Sound is written as the recording time passes: a source that delivers
    // ahead of time (in large blocks) never makes the file longer than the
    // time recorded.
    const qint64 align = std::max<qint64>(1, m_recordFormat.nBlockAlign);
    // At 1500 ms, 176400 bytes per second and 4-byte blocks, 264600 bytes are allowed, rounded
    // down to whole blocks.
    const qint64 allowed = activeMs() * m_recordFormat.nAvgBytesPerSec / 1000 / align * align;
    // Only the part beyond what the file already holds is written, and never more than is pending.
    const qint64 bytes = std::min<qint64>(m_pending.size(), std::max<qint64>(0, allowed - m_writer.dataBytes()));
    if (bytes <= 0)
        return;
    const bool written = m_writer.append(m_pending.constData(), bytes);
    // Bytes are dropped even when the write failed, so they are not written twice.
    m_pending.remove(0, bytes);
    if (!written)
        failRecording(m_writer.errorString());
}

void cWave::failRecording(const QString &error)
{
    // Only the first failure is kept and finished.
    if (m_failing)
        return;
    m_failing = true;
    m_failure = error;
    // Finished from the event loop: the failure is noticed inside the
    // device's own signals, where it must not be deleted.
    QMetaObject::invokeMethod(this, [this, error] { finishRecording(error); }, Qt::QueuedConnection);
}

void cWave::sourceStateChanged()
{
    // Only a stop with an error counts; finishRecording disconnects before stopping, so its own
    // stop does not arrive here.
    if (m_source && m_source->state() == QAudio::StoppedState && m_source->error() != QAudio::NoError)
        failRecording(QStringLiteral("The sound input %1 stopped delivering sound: %2.")
                          .arg(m_deviceName, AudioErrorText(m_source->error())));
}

void cWave::finishRecording(const QString &error)
{
    // A queued finish that arrives after StopRecord already ended the recording does nothing.
    if (!m_source)
        return;
    // The last held sound is kept only on a clean, unpaused stop, and writePending still limits it
    // to the time recorded.
    if (error.isEmpty() && !m_failing && m_input && !m_recordPaused) {
        // What the device still holds belongs to the recording.
        m_pending += m_input->readAll();
        writePending();
    }
    QAudioSource *source = m_source;
    // m_source is cleared first so any signal raised during the teardown sees no recording.
    m_source = nullptr;
    m_drain->stop();
    // Disconnected before stop so stopping does not run sourceStateChanged or readInput.
    source->disconnect(this);
    if (m_input)
        m_input->disconnect(this);
    source->stop();
    // Deleted directly: this runs from StopRecord or from the event loop, not inside the source's
    // signals.
    delete source;
    m_input = nullptr;
    m_recordPaused = false;
    m_failing = false;
    m_pending.clear();
    // A Stop pressed after a failure was noticed still ends a failed
    // recording.
    const QString message = saveRecording(error.isEmpty() ? m_failure : error);
    m_failure.clear();
    if (!message.isEmpty())
        emit RecordError(message);
    // Emitted after any RecordError, at the end of each recording that was running.
    emit DoneRecord();
}

QString cWave::saveRecording(const QString &error)
{
    // A writer that fails to close makes the recording count as failed even without an error.
    const bool closed = m_writer.close();
    // The target is taken out of the member and destroyed on return, whichever path is taken.
    const std::unique_ptr<CaptureFiles::Target> target = std::move(m_target);
    if (!target)
        return error;
    QString why;
    if (error.isEmpty() && closed) {
        // Commit moves the temporary file onto the destination; this is the only place
        // m_recordSaved becomes true.
        m_recordSaved = target->commit(&why);
        return m_recordSaved ? QString() : why + QStringLiteral("\nThe recording was not saved.");
    }
    // The given error, or the writer's own error when closing failed.
    QString message = error.isEmpty() ? m_writer.errorString() : error;
    const QString destination = m_recordPath;
    const QString untouched = QFileInfo::exists(destination) ? QStringLiteral(" %1 was left as it was.").arg(destination)
                                                             : QString();
    // What was recorded up to the failure is kept when it makes a wave
    // file with sound in it; the destination stays as it was either way.
    WaveFileDescription recorded;
    // Only a readable wave file with sound in it is kept; otherwise it is discarded.
    if (ReadWaveFile(target->temporaryPath(), recorded) && recorded.dataBytes > 0) {
        // keepUnfinished gives the name it kept the file under, or an empty name with why set.
        const QString kept = target->keepUnfinished(&why);
        if (!kept.isEmpty())
            return message
                   + QStringLiteral("\nThe recording stopped; what was recorded up to then is saved as %1.%2").arg(kept, untouched);
        message += QStringLiteral("\n") + why;
    }
    target->discard();
    return message + QStringLiteral("\nThe recording stopped; nothing was saved.%1").arg(untouched);
}

void cWave::StopRecord()
{
    // An empty error means a clean stop, unless a failure was already noted in m_failure.
    finishRecording(QString());
}

void cWave::PauseRecord()
{
    if (!m_source || m_recordPaused)
        return;
    // Sound due up to the pause is written first; what was delivered beyond it is then cleared.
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
    // Sound the device held from the paused time is read and thrown away.
    if (m_input)
        m_input->readAll(); // sound from the paused time is left out
    m_recordPaused = false;
    m_activeClock.restart();
}

bool cWave::IsRecordPaused() const
{
    // False when no recording runs, whatever the pause flag says.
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
    // The file is read first, so an unreadable path fails with ErrFile before any other check.
    if (!ReadWaveFile(path, description, &error))
        return fail(ErrFile, error);
    if (m_source && QFileInfo(m_recordPath) == QFileInfo(path))
        return fail(ErrBusy, QStringLiteral("%1 is being recorded; stop the recording before playing it.").arg(path));
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull())
        return fail(ErrNoDevice, QStringLiteral("There is no sound output to play to."));
    const QAudioFormat audio = ToAudioFormat(description.format);
    const WAVEFORMATEX &f = description.format;
    // 8 or 16 bits, 1 to 8 channels and a matching block size: 16-bit stereo needs nBlockAlign 4.
    if ((f.wBitsPerSample != 8 && f.wBitsPerSample != 16) || f.nChannels == 0 || f.nChannels > 8
        || f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8 || !output.isFormatSupported(audio))
        return fail(ErrBadFormat, QStringLiteral("%1 has a format the sound output cannot play.").arg(path));
    // Released only after all checks, so a refused file leaves the current playback running.
    releaseSink();
    auto data = std::make_unique<WaveDataDevice>(path, description.dataOffset, description.dataBytes);
    if (!data->open(QIODevice::ReadOnly))
        return fail(ErrFile, QStringLiteral("Could not open %1: %2").arg(path, data->fileError()));
    // Stored before the sink starts, since totalUSecs and the position read it.
    m_playing = description;
    m_playData = std::move(data);
    m_sink = new QAudioSink(output, audio, this);
    // The same floor of a fifth of a second as for recording.
    if (bufferBytes > 0)
        m_sink->setBufferSize(std::max<qint32>(bufferBytes, description.format.nAvgBytesPerSec / 5));
    connect(m_sink, &QAudioSink::stateChanged, this, &cWave::sinkStateChanged);
    m_sink->start(m_playData.get());
    if (m_sink->error() != QAudio::NoError) {
        releaseSink();
        return fail(ErrDevice, QStringLiteral("The sound output %1 could not start playing.").arg(output.description()));
    }
    // Reset only on success; releaseSink above may have left the previous file's position.
    m_playedUSecs = 0;
    return NoError;
}

void cWave::sinkStateChanged()
{
    if (!m_sink)
        return;
    const QAudio::State state = m_sink->state();
    // An idle sink whose data is not at the end is only starved and keeps playing; a stop without
    // an error is not an end either.
    const bool ended = (state == QAudio::IdleState && m_playData && m_playData->atEnd())
                       || (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError);
    if (!ended)
        return;
    // A complete playback sets the position to the full length, so PositionPercent reads 100; an
    // error stop keeps the processed time.
    const bool complete = state == QAudio::IdleState;
    releaseSink();
    if (complete)
        m_playedUSecs = totalUSecs();
    emit DonePlay();
}

qint64 cWave::totalUSecs() const
{
    // 1764000 bytes at 176400 bytes per second give 10000000 µs; a zero rate gives 0 instead of
    // dividing by zero.
    return m_playing.format.nAvgBytesPerSec ? m_playing.dataBytes * 1000000 / m_playing.format.nAvgBytesPerSec : 0;
}

void cWave::releaseSink()
{
    if (m_sink) {
        // The max keeps the furthest position reached.
        m_playedUSecs = std::max(m_playedUSecs, m_sink->processedUSecs());
        m_sink->disconnect(this);
        m_sink->stop();
        // deleteLater because this can run inside the sink's own stateChanged signal through
        // sinkStateChanged.
        m_sink->deleteLater();
        m_sink = nullptr;
    }
    // The data device is freed only after the sink has stopped reading it.
    m_playData.reset();
}

qint32 cWave::StopPlay()
{
    releaseSink();
    // Unlike a natural end, an explicit stop sets the position back to 0.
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
    // Live from the sink while playing, otherwise the kept value, clamped to the file's length.
    const qint64 played = m_sink ? m_sink->processedUSecs() : m_playedUSecs;
    return std::clamp<qint64>(played, 0, total);
}

int cWave::PositionPercent() const
{
    const qint64 total = totalUSecs();
    // 2.5 s played of 10 s gives 25; a file of zero length gives 0.
    return total > 0 ? int(positionUSecs() * 100 / total) : 0;
}

qint64 cWave::PositionSeconds() const
{
    // Truncated to whole seconds: 2999999 µs gives 2.
    return positionUSecs() / 1000000;
}

void cWave::CloseWave()
{
    StopPlay();
    StopRecord();
}
