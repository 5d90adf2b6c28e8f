#pragma once

#include "capture/CaptureFiles.h"
#include "capture/WaveFile.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAudioSink;
class QAudioSource;
class QIODevice;
class QMediaDevices;
class QTimer;

// What the recorder tells about one device: its name and a number shown
// after it in the device list (the device's preferred channel count).
struct WaveDeviceCaps
{
    QString szPname;
    qint32 lNumber = 0;
};

// The wave recorder and player behind the audio recorder window: records
// from a sound input into a PCM wave file (QAudioSource) and plays a wave
// file to the default sound output (QAudioSink). Devices come from
// QMediaDevices. A recording is written under a hidden temporary name beside
// its destination and moved onto it when the recording is stopped; one that
// fails to start or breaks off leaves the destination as it was. Results are
// 0 for success and one of the error codes below otherwise; LastError() then
// says what happened in words, naming the file or the device.
class cWave : public QObject
{
    Q_OBJECT

public:
    enum ErrorCode : qint32 {
        NoError = 0,
        ErrNoDevice = 1,     // no such device
        ErrBadFormat = 2,    // format not offered by the recorder or device
        ErrFile = 3,         // file could not be created, read or written
        ErrBusy = 4,         // already recording
        ErrDevice = 5,       // the device refused to start
    };
    // The kind of devices DeviceCount and DeviceCaps list: 2 = sound inputs,
    // anything else = sound outputs.
    static constexpr int kInputDevices = 2;

    explicit cWave(QObject *parent = nullptr);
    ~cWave() override;

    // Reads the device list again; DeviceCaps and StartRecord's device
    // index refer to the list as this read it.
    int DeviceCount(int kind);
    bool DeviceCaps(int index, WaveDeviceCaps &caps, int kind) const;
    // How often the device list was read (for tests).
    int DeviceListReads() const { return m_deviceListReads; }

    bool MeterIn() const { return m_meterIn; }
    void setMeterIn(bool on) { m_meterIn = on; }
    // No sound is passed through to the output while recording.
    void PreScreenClose() {}

    // Starts recording from input device index (0-based, of the list the
    // last DeviceCount read) into path with the format. The sound goes to a
    // temporary file beside path; a file at path is replaced only when the
    // recording is stopped. bufferBytes sizes the device's buffer.
    qint32 StartRecord(int device, const QString &path, const WAVEFORMATEX &format, qint32 bufferBytes);
    void StopRecord();
    void PauseRecord();
    void ResumeRecord();
    bool IsRecordPaused() const;
    bool IsRecording() const;

    // Fills the description of a wave file; false when it is not one.
    bool WaveFileInfo(const QString &path, WaveFileDescription &description);

    // Plays the file on the default output (the device index names an input
    // in this window and is not used for output). bufferBytes sizes the
    // output buffer.
    qint32 StartPlay(const QString &path, int device, qint32 bufferBytes);
    qint32 StopPlay();
    void PausePlay();
    void ResumePlay();
    bool IsPlaying() const;
    int PositionPercent() const;
    qint64 PositionSeconds() const;
    QString FormatSeconds(qint64 seconds) const { return FormatWaveSeconds(seconds); }

    // Ends recording and playing and lets go of every device.
    void CloseWave();

    QString LastError() const { return m_lastError; }
    // The destination of the recording running, or of the last one.
    QString RecordPath() const { return m_recordPath; }
    // True when the last recording ended well and is at RecordPath.
    bool RecordSaved() const { return m_recordSaved; }

signals:
    void DonePlay();
    void DoneRecord();
    void LevelReport(short level);
    // The recording stopped by itself (device gone, disk full) or could not
    // be saved; the text says why and where what was recorded went.
    void RecordError(const QString &text);

private:
    qint32 fail(qint32 code, const QString &text);
    void readInput();
    void sourceStateChanged();
    void sinkStateChanged();
    void finishRecording(const QString &error);
    QString saveRecording(const QString &error);
    void failRecording(const QString &error);
    void writePending();
    void checkDevicePresent();
    qint64 activeMs() const;
    void releaseSink();
    qint64 totalUSecs() const;
    qint64 positionUSecs() const;

    bool m_meterIn = false;
    QString m_lastError;
    // recording
    QAudioSource *m_source = nullptr;
    QPointer<QIODevice> m_input;
    WaveFileWriter m_writer;
    std::unique_ptr<CaptureFiles::Target> m_target;
    QString m_recordPath;
    bool m_recordSaved = false;
    QList<QAudioDevice> m_inputs; // as the last DeviceCount read them
    int m_deviceListReads = 0;
    WAVEFORMATEX m_recordFormat;
    bool m_recordPaused = false;
    QString m_deviceName;
    QByteArray m_pending;       // delivered, not yet due
    QElapsedTimer m_activeClock; // since the start or the last resume
    qint64 m_activeBeforeMs = 0; // recorded time before the last pause
    bool m_failing = false;
    QString m_failure; // why the running recording failed
    QTimer *m_drain = nullptr;
    QMediaDevices *m_devices = nullptr;
    QByteArray m_deviceId;
    int m_drainTicks = 0;
    // playing
    QAudioSink *m_sink = nullptr;
    std::unique_ptr<QIODevice> m_playData;
    WaveFileDescription m_playing;
    qint64 m_playedUSecs = 0; // position kept after the playback ended
};
