/*
 * Walks a WAV file's RIFF chunks to accept only 44100 Hz 16-bit stereo PCM and to find the offset
 * and whole-sample length of its sound data. It also rounds byte lengths up to sectors and to a
 * minimum track length, and builds a CUE sheet that places each track at the sum of the tracks
 * before it.
 */
#include "burner/CdAudio.h"

#include <QFile>
#include <QtEndian>

namespace CdAudio {

namespace {

constexpr int kMaxChunks = 256; // a WAV header never needs more; a bad file stops here
constexpr quint16 kFormatPcm = 1;
constexpr quint16 kFormatExtensible = 0xFFFE;

std::optional<WavTrack> Refuse(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return std::nullopt;
}

struct FormatFacts
{
    bool seen = false;
    quint16 format = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint16 bits = 0;
};

// Reads the format tag, channels, rate and bits per sample at offsets 0, 2, 4 and 14. A chunk
// under 16 bytes gives seen false, so a data chunk read next is refused as coming before its
// format.
FormatFacts ReadFormat(const QByteArray &chunk)
{
    FormatFacts f;
    if (chunk.size() < 16)
        return f;
    const auto *p = reinterpret_cast<const uchar *>(chunk.constData());
    f.seen = true;
    f.format = qFromLittleEndian<quint16>(p);
    f.channels = qFromLittleEndian<quint16>(p + 2);
    f.rate = qFromLittleEndian<quint32>(p + 4);
    f.bits = qFromLittleEndian<quint16>(p + 14);
    // The extensible form names its real format in the first two bytes of
    // the sub-format GUID.
    if (f.format == kFormatExtensible && chunk.size() >= 26)
        f.format = qFromLittleEndian<quint16>(p + 24);
    return f;
}

} // namespace

std::optional<WavTrack> ReadWavTrack(const QString &path, QString *why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Refuse(why, path + QStringLiteral(": ") + file.errorString());
    const qint64 fileSize = file.size();
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return Refuse(why, path + QStringLiteral(" is not a WAV file."));
    FormatFacts format;
    qint64 pos = 12;
    // Each step needs a full 8-byte chunk head inside the file. The walk stops after kMaxChunks
    // heads or at a failed seek or short read, and then ends in "has no sound data".
    for (int i = 0; i < kMaxChunks && pos + 8 <= fileSize; ++i) {
        if (!file.seek(pos))
            break;
        const QByteArray head = file.read(8);
        if (head.size() < 8)
            break;
        const quint32 size = qFromLittleEndian<quint32>(head.constData() + 4);
        const QByteArray id = head.left(4);
        if (id == "fmt ") {
            // At most 64 bytes are read; the next step seeks from pos, so the rest of a longer
            // chunk is skipped.
            format = ReadFormat(file.read(qMin<qint64>(size, 64)));
        } else if (id == "data") {
            if (!format.seen)
                return Refuse(why, path + QStringLiteral(": the sound data comes before its format."));
            if (format.format != kFormatPcm || format.channels != 2 || format.rate != 44100 || format.bits != 16)
                return Refuse(why, path
                                       + QStringLiteral(
                                             " is not 44100 Hz 16-bit stereo PCM (format %1, %2 channels, %3 Hz, %4 bits).")
                                             .arg(format.format)
                                             .arg(format.channels)
                                             .arg(format.rate)
                                             .arg(format.bits));
            const qint64 offset = pos + 8;
            qint64 bytes = size;
            // An unknown or too-large size falls back to the rest of the file: fileSize 1000,
            // offset 44 and size 2000 give 956 bytes.
            if (size == 0xFFFFFFFFu || offset + bytes > fileSize)
                bytes = fileSize - offset;
            // For example, 957 bytes become 956; fewer than 4 bytes leave 0, and the file is
            // refused.
            bytes -= bytes % 4; // whole stereo samples
            if (bytes <= 0)
                return Refuse(why, path + QStringLiteral(" holds no sound."));
            return WavTrack{path, offset, bytes};
        }
        // Chunks are padded to an even length: an 11-byte chunk at 12 moves pos to 12 + 8 + 11 + 1
        // = 32.
        pos += 8 + qint64(size) + (size & 1);
    }
    return Refuse(why, path + QStringLiteral(" has no sound data."));
}

qint64 PaddedSectors(qint64 bytes)
{
    // Rounds up to whole sectors, so a part-filled last sector counts; zero or negative bytes give
    // 0.
    return bytes <= 0 ? 0 : (bytes + kSectorBytes - 1) / kSectorBytes;
}

qint64 TrackSectors(qint64 bytes)
{
    return qMax(PaddedSectors(bytes), kMinTrackSectors);
}

bool IsShortTrack(qint64 bytes)
{
    return PaddedSectors(bytes) < kMinTrackSectors;
}

QString CueTime(qint64 sectors)
{
    // frames are the sectors left over within a second: 61 * kSectorsPerSecond + 3 sectors read
    // "01:01:03".
    const qint64 frames = sectors % kSectorsPerSecond;
    const qint64 seconds = sectors / kSectorsPerSecond;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(frames, 2, 10, QLatin1Char('0'));
}

QString CueSheet(const QString &binFileName, const QList<qint64> &trackSectors)
{
    // One BINARY file holds all tracks, lines end in CR LF, and each INDEX 01 is the sum of the
    // earlier lengths: lengths {a, b} put track 01 at 00:00:00 and track 02 at CueTime(a). The
    // last length is never used.
    QString cue = QStringLiteral("FILE \"%1\" BINARY\r\n").arg(binFileName);
    qint64 start = 0;
    for (qsizetype i = 0; i < trackSectors.size(); ++i) {
        cue += QStringLiteral("  TRACK %1 AUDIO\r\n").arg(i + 1, 2, 10, QLatin1Char('0'));
        cue += QStringLiteral("    INDEX 01 %1\r\n").arg(CueTime(start));
        start += trackSectors[i];
    }
    return cue;
}

} // namespace CdAudio
