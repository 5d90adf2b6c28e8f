#pragma once

#include "burner/CdAudio.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

namespace burn {
struct burn_disc;
struct burn_drive;
struct burn_write_opts;
} // namespace burn

// The machine's CD writers through libburn. The drives are scanned once per
// program while any object of this class holds them (libburn keeps one drive
// list per process). Each query grabs its drive and releases it at once, so
// no drive stays locked between calls; a burn holds its drive until it ends.
// Drives are numbered from 0 in scan order. Every call fails softly: a
// missing drive or one that cannot be grabbed answers 0, empty or false.
//
// A burn runs on libburn's own thread; this object watches it with a timer
// on its own thread and reports through the signals, so they arrive on the
// user-interface thread.
class LibburnDrives : public QObject
{
    Q_OBJECT

public:
    explicit LibburnDrives(QObject *parent = nullptr);
    // Cancels a burn that still goes, waits for it and releases the drives.
    ~LibburnDrives() override;

    // Scans when not done yet; the number of drives.
    int Count();
    // "<address> <vendor> <product>"
    QString Name(int drive);
    // Write speeds the drive offers for the loaded disc, in 1000 bytes per
    // second, slowest first.
    QList<int> WriteSpeeds(int drive);
    // Free bytes (in 2048-byte data sectors) of a blank disc, else 0.
    qint64 Capacity(int drive);
    // Empty when a blank CD-R or CD-RW is loaded, else the reason.
    QString State(int drive);
    bool Eject(int drive);
    bool Load(int drive);
    // Where the disc in the drive is mounted; empty when it is not.
    QString MountPoint(int drive);

    // Starts a disc-at-once burn of the tracks; speedKBs 0 is the drive's
    // fastest. simulate: the drive goes through the motions without writing.
    // False (with the reason) when it could not start.
    bool Burn(int drive, const QList<CdAudio::WavTrack> &tracks, int speedKBs, bool simulate, QString *why);
    void Cancel();
    bool IsBurning() const { return m_burnDrive != nullptr; }
    // Gives the drives back to the system (after a burn ends).
    void Release();

signals:
    void cachingTrack();
    void writingTrack(int track); // from 1
    void progress(int percent, int track);
    void closingTrack(int track);
    void closingSession();
    void finished();
    void failed(long code, const QString &text);

private:
    burn::burn_drive *Drive(int drive);
    burn::burn_drive *Grab(int drive, bool load);
    void Watch();
    void EndBurn();
    void FreeBurn();

    bool m_holding = false;
    QTimer m_watch;
    burn::burn_drive *m_burnDrive = nullptr;
    burn::burn_disc *m_disc = nullptr;
    burn::burn_write_opts *m_opts = nullptr;
    int m_lastStatus = -1;
    int m_lastTrack = 0;
    bool m_started = false;
};
