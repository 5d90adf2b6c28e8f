#pragma once

#include "burner/CdAudio.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

// Writes audio tracks as a CD image on a worker thread: <base>.bin holds the
// raw CD-DA sectors (2352 bytes, 16-bit little-endian stereo) of every track
// in order, each padded with silence to whole sectors, and <base>.cue lists
// the tracks with their start times. Both are written under hidden temporary
// names beside their final names and renamed into place only when the whole
// image is complete, so a failure, a cancel or a crash leaves nothing under
// the final names (and an older image there survives until then).
// The signals reach the object's thread queued.
class DiscImageWriter : public QObject
{
    Q_OBJECT

public:
    explicit DiscImageWriter(QObject *parent = nullptr);
    // Cancels a write that still goes and waits for its thread.
    ~DiscImageWriter() override;

    // Starts writing <basePath>.bin and <basePath>.cue; false when a write
    // already goes.
    bool Start(const QList<CdAudio::WavTrack> &tracks, const QString &basePath);
    // Stops the write; `failed` follows with the cancel as its reason.
    void Cancel();
    bool IsWriting() const { return m_writing; }

signals:
    void trackStarted(int track); // from 1
    void progress(int percent, int track);
    void trackClosed(int track);
    void closingImage();
    void finished();
    void failed(long code, const QString &text);

private:
    void Run(QList<CdAudio::WavTrack> tracks, QString basePath);
    // False with the system's error number and a text naming the file.
    bool WriteImage(const QList<CdAudio::WavTrack> &tracks, const QString &basePath, long &code, QString &text);
    void Join();

    std::thread m_thread;
    std::atomic<bool> m_cancel{false};
    bool m_writing = false;
};
