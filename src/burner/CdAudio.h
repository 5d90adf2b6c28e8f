#pragma once

#include <QList>
#include <QString>

#include <optional>

// Facts of audio CDs (CD-DA) that the burner's drives share, and the WAV
// files their tracks come from.
namespace CdAudio {

// One sector (frame) of audio: 1/75 second of 44100 Hz 16-bit stereo.
constexpr qint64 kSectorBytes = 2352;
constexpr qint64 kSectorsPerSecond = 75;
// Disc sizes are counted in data sectors of 2048 bytes.
constexpr qint64 kDataSectorBytes = 2048;
// An 80-minute disc.
constexpr qint64 kSectorsOf80Minutes = 80 * 60 * kSectorsPerSecond;
// An audio CD holds at most 99 tracks, each at least 4 seconds long.
constexpr int kMaxTracks = 99;
constexpr qint64 kMinTrackSeconds = 4;
constexpr qint64 kMinTrackSectors = kMinTrackSeconds * kSectorsPerSecond;

// Where the samples of a WAV file are: byte offset and length of its data.
struct WavTrack
{
    QString path;
    qint64 dataOffset = 0;
    qint64 dataBytes = 0;
};

// Reads a WAV file's header. Nothing (and the reason in *why) unless the
// file is 44100 Hz, 16-bit, 2-channel PCM with some sound in it. A data
// size the writer never filled in (0xFFFFFFFF, or past the end of the file)
// is taken as "up to the end of the file".
std::optional<WavTrack> ReadWavTrack(const QString &path, QString *why = nullptr);

// Whole sectors that `bytes` of audio fill (the last one padded with silence).
qint64 PaddedSectors(qint64 bytes);
// The sectors a track of `bytes` of audio takes on the disc: its whole
// sectors, padded with silence to the 4 seconds a track lasts at least.
qint64 TrackSectors(qint64 bytes);
// True when a track of `bytes` of audio is padded to reach 4 seconds.
bool IsShortTrack(qint64 bytes);
// A sector count as a cue sheet time "mm:ss:ff" (ff in 75ths of a second).
QString CueTime(qint64 sectors);
// The cue sheet of a .bin file holding the tracks one after the other, each
// padded to whole sectors. Lines end with CR LF.
QString CueSheet(const QString &binFileName, const QList<qint64> &trackSectors);

} // namespace CdAudio
