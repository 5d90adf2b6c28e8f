#pragma once

#include "burner/CdAudio.h"

#include <QList>
#include <QObject>
#include <QString>

// The disc burner behind the burner window: the recorder drives, their
// discs, a list of audio tracks (44100 Hz 16-bit stereo WAV files) and the
// burn of that list as an audio CD. Drives are numbered from 1 in the order
// of DriveName. Every call tolerates failure: an unknown drive or one that
// cannot be used answers 0, empty or false and changes nothing.
//
// BurnDisc returns at once; the events follow on the user-interface thread
// while the burn works on its own thread: CachingTrack, WritingTrack,
// BurnProgress, ClosingTrack, ClosingSession, then BurnFinished or BurnError.
class AudioBurner : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~AudioBurner() override = default;

    // The speed argument of BurnDisc that asks for the drive's fastest.
    static constexpr long kMaxSpeed = 65535;

    virtual int DriveCount() = 0;
    // The drive's display text.
    virtual QString DriveName(int drive) = 0;
    // Fetches the drive's write speeds; SpeedAt reads them.
    virtual int SpeedCount(int drive) = 0;
    // Write speed i (from 1) of the last SpeedCount, in KB/s, as text.
    virtual QString SpeedAt(int i) = 0;
    // The disc's size in MB.
    virtual qint64 DiscSize(int drive) = 0;
    // The disc's free room in bytes of 2048-byte data sectors.
    virtual qint64 DiscCapacity(int drive) = 0;
    // Empty when the disc can be burnt, else the reason.
    virtual QString DiscState(int drive) = 0;
    virtual void OpenTray(int drive) = 0;
    virtual void CloseTray(int drive) = 0;
    // The folder a file browser shows for the drive; empty when none.
    virtual QString DriveFolder(int drive) = 0;
    // True for a drive that writes the tracks as files at ImagePath.
    virtual bool WritesImage(int /*drive*/) { return false; }

    void ClearTracks() { m_tracks.clear(); }
    // Adds a 44100 Hz 16-bit stereo PCM WAV file; false for anything else.
    virtual bool AddTrack(const QString &wavPath);
    short TrackCount() const { return short(qMin<qsizetype>(m_tracks.size(), 32767)); }
    const QList<CdAudio::WavTrack> &tracks() const { return m_tracks; }

    // True: the burn writes the disc; false: the drive only goes through the
    // motions (a test burn). Set to true before every real burn.
    bool BurnFlag = false;
    // Where a drive that writes files puts them: a path without extension.
    QString ImagePath;

    // speed: KB/s from SpeedAt, or kMaxSpeed. More tracks than an audio CD
    // holds (CdAudio::kMaxTracks) are refused with BurnError.
    virtual void BurnDisc(int drive, long speed) = 0;
    // Stops a burn that goes; BurnError follows.
    virtual void CancelBurn() = 0;
    virtual bool IsBurning() const = 0;
    // Gives the drives back; called when the window unloads.
    virtual void ReleaseBurner() = 0;

signals:
    void BurnProgress(short percent, short track);
    void ClosingSession();
    void ClosingTrack(short track);
    void CachingTrack();
    void WritingTrack();
    void BurnFinished();
    void BurnError(long code, const QString &text);

protected:
    QList<CdAudio::WavTrack> m_tracks;
};

// Makes the burner the program uses. Tests replace the factory to hand out
// doubles.
using AudioBurnerFactory = AudioBurner *(*)(QObject *parent);
AudioBurner *CreateAudioBurner(QObject *parent = nullptr);
void SetAudioBurnerFactory(AudioBurnerFactory factory); // nullptr restores the real one

class LibburnDrives;
class DiscImageWriter;

// The real burner: the machine's CD writers through libburn, then one more
// drive, "Disc image (CUE/BIN)", that writes the tracks as a CUE/BIN image
// to ImagePath (see DiscImageWriter) through the same track list, events and
// errors. The image drive holds 80 minutes, is always ready and has no tray.
class cAudioBurner : public AudioBurner
{
    Q_OBJECT

public:
    explicit cAudioBurner(QObject *parent = nullptr);
    ~cAudioBurner() override;

    static QString ImageDriveName() { return QStringLiteral("Disc image (CUE/BIN)"); }

    int DriveCount() override;
    QString DriveName(int drive) override;
    int SpeedCount(int drive) override;
    QString SpeedAt(int i) override;
    qint64 DiscSize(int drive) override;
    qint64 DiscCapacity(int drive) override;
    QString DiscState(int drive) override;
    void OpenTray(int drive) override;
    void CloseTray(int drive) override;
    QString DriveFolder(int drive) override;
    bool WritesImage(int drive) override { return IsImageDrive(drive); }
    void BurnDisc(int drive, long speed) override;
    void CancelBurn() override;
    bool IsBurning() const override;
    void ReleaseBurner() override;

private:
    bool IsImageDrive(int drive);
    bool IsRealDrive(int drive);
    void ReportError(long code, const QString &text);

    LibburnDrives *m_drives = nullptr;
    DiscImageWriter *m_image = nullptr;
    QList<int> m_speeds;
};
