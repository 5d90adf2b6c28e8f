/*
 * Builds, reads and writes PCM wave files. The free functions turn a bit depth, rate and channel
 * count into a format record, lay that record out as the 44-byte header, and walk the chunks of an
 * existing file to find its format and sound data. WaveFileWriter creates a new file, writes a
 * header with zero data, appends sound unbuffered, and rewrites the header with the running size
 * on a timer and again at close. Only the first failure's error number and message are kept, so
 * later calls report the original cause.
 */
#include "capture/WaveFile.h"

#include "base/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <unistd.h>

namespace {

// Largest data chunk a RIFF file can describe with its 32-bit sizes.
constexpr qint64 kMaxDataBytes = qint64(0xFFFFFFFFu) - 36 - 1;

// Appends the value low byte first, the byte order of every RIFF field; putLe32 does the same with
// four bytes.
void putLe16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void putLe32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

quint16 le16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}
quint32 le32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

// Always returns false, so a caller can set the message and fail in one return statement.
bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

// Compares all seven fields, cbSize included, so two records that differ only there are unequal.
bool operator==(const WAVEFORMATEX &a, const WAVEFORMATEX &b)
{
    return a.wFormatTag == b.wFormatTag && a.nChannels == b.nChannels && a.nSamplesPerSec == b.nSamplesPerSec
           && a.nAvgBytesPerSec == b.nAvgBytesPerSec && a.nBlockAlign == b.nBlockAlign
           && a.wBitsPerSample == b.wBitsPerSample && a.cbSize == b.cbSize;
}

WAVEFORMATEX MakeWaveFormat(int bitsPerSample, int samplesPerSec, int channels)
{
    WAVEFORMATEX format;
    format.wFormatTag = 1;
    format.nChannels = quint16(std::max(0, channels));
    format.nSamplesPerSec = quint32(std::max(0, samplesPerSec));
    format.wBitsPerSample = quint16(std::max(0, bitsPerSample));
    // Example: 2 channels x 16 bits gives 32 / 8.0 = 4 bytes per frame, so 44100 per second gives
    // 176400 bytes per second; a negative argument has already been clamped to 0 above.
    format.nBlockAlign = quint16(std::lround(format.nChannels * format.wBitsPerSample / 8.0));
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.cbSize = 0;
    return format;
}

WAVEFORMATEX WaveFormatFromChoices(const QString &bits, const QString &samplesPerSec, const QString &channels)
{
    int channelCount = 0;
    // Any other text leaves 0 channels, which IsRecordableFormat then rejects.
    if (channels.compare(QLatin1String("Mono"), Qt::CaseInsensitive) == 0)
        channelCount = 1;
    else if (channels.compare(QLatin1String("Stereo"), Qt::CaseInsensitive) == 0)
        channelCount = 2;
    return MakeWaveFormat(bits.trimmed().toInt(), samplesPerSec.trimmed().toInt(), channelCount);
}

bool IsRecordableFormat(const WAVEFORMATEX &format)
{
    return format.wFormatTag == 1 && (format.wBitsPerSample == 8 || format.wBitsPerSample == 16)
           && (format.nChannels == 1 || format.nChannels == 2) && format.nSamplesPerSec >= 8000
           && format.nSamplesPerSec <= 48000;
}

QByteArray WaveHeader(const WAVEFORMATEX &format, quint32 dataBytes)
{
    QByteArray header;
    header.reserve(44);
    header.append("RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes, the data and a pad
    // byte when the data is odd, e.g. 1001 bytes gives 36 + 1001 + 1 = 1038.
    putLe32(header, 36 + dataBytes + (dataBytes & 1u));
    header.append("WAVEfmt ", 8);
    // The fmt chunk is 16 bytes, the record without cbSize, which makes the header 12 + 8 + 16 + 8
    // = 44 bytes.
    putLe32(header, 16);
    putLe16(header, format.wFormatTag);
    putLe16(header, format.nChannels);
    putLe32(header, format.nSamplesPerSec);
    putLe32(header, format.nAvgBytesPerSec);
    putLe16(header, format.nBlockAlign);
    putLe16(header, format.wBitsPerSample);
    header.append("data", 4);
    putLe32(header, dataBytes);
    return header;
}

bool ReadWaveFile(const QString &path, WaveFileDescription &description, QString *error)
{
    QFile file(path);
    // A directory or missing path is reported as not existing before any open is tried.
    if (!QFileInfo(path).isFile())
        return setError(error, QStringLiteral("The file %1 does not exist.").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        return setError(error, QStringLiteral("Could not open %1: %2").arg(path, file.errorString()));
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return setError(error, QStringLiteral("%1 is not a wave file.").arg(path));
    WaveFileDescription d;
    bool haveFormat = false;
    const qint64 fileSize = file.size();
    // Each chunk is an 8-byte head (four-letter id, 32-bit little-endian size) followed by a body
    // padded to even length; the walk stops at the first data chunk or when no whole head is left.
    while (file.pos() + 8 <= fileSize) {
        const QByteArray chunk = file.read(8);
        const quint32 size = le32(chunk.constData() + 4);
        const qint64 body = file.pos();
        if (chunk.startsWith("fmt ")) {
            // Only the 16 fields of the record are read; any longer fmt body is skipped by the
            // seek below.
            const QByteArray fmt = file.read(16);
            if (fmt.size() < 16)
                break;
            d.format.wFormatTag = le16(fmt.constData());
            d.format.nChannels = le16(fmt.constData() + 2);
            d.format.nSamplesPerSec = le32(fmt.constData() + 4);
            d.format.nAvgBytesPerSec = le32(fmt.constData() + 8);
            d.format.nBlockAlign = le16(fmt.constData() + 12);
            d.format.wBitsPerSample = le16(fmt.constData() + 14);
            haveFormat = true;
        } else if (chunk.startsWith("data")) {
            d.dataOffset = body;
            // A header size larger than the rest of the file is cut down: a header claiming 100000
            // bytes with 60000 left after the chunk head gives 60000.
            d.dataBytes = std::min<qint64>(size, fileSize - body);
            break;
        }
        // An odd size skips one pad byte; a failed seek ends the walk with whatever was found so
        // far.
        if (!file.seek(body + size + (size & 1u)))
            break;
    }
    // A data body can never start at offset 0, so 0 means no data chunk was found.
    if (!haveFormat || d.dataOffset == 0)
        return setError(error, QStringLiteral("%1 is not a complete wave file (no format or data part).").arg(path));
    // The zero checks also keep the modulo and division below from dividing by zero.
    if (d.format.wFormatTag != 1 || d.format.nBlockAlign == 0 || d.format.nAvgBytesPerSec == 0)
        return setError(error, QStringLiteral("%1 is not a PCM wave file.").arg(path));
    // Drops a partial trailing sample frame: block align 4 and 10003 bytes gives 10000.
    d.dataBytes -= d.dataBytes % d.format.nBlockAlign;
    d.fileName = QFileInfo(path).fileName();
    d.filePath = QFileInfo(path).absoluteFilePath();
    // Rounded down to whole seconds: 441000 bytes at 176400 bytes per second gives 2.
    d.lengthSeconds = qint32(d.dataBytes / d.format.nAvgBytesPerSec);
    // The caller's description is only replaced once the file has passed every check.
    description = d;
    return true;
}

QString FormatWaveSeconds(qint64 seconds)
{
    // Negative input shows as zero; hours do not wrap, so 3725 gives "1:02:05".
    seconds = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

int PeakLevel(const char *data, qint64 bytes, int bitsPerSample)
{
    int peak = 0;
    // full is half the sample range, so the largest swing maps to 120; an unsupported bit depth
    // leaves the peak at 0.
    int full = 128;
    if (bitsPerSample == 8) {
        for (qint64 i = 0; i < bytes; ++i)
            peak = std::max(peak, std::abs(int(static_cast<unsigned char>(data[i])) - 128));
    } else if (bitsPerSample == 16) {
        full = 32768;
        // A trailing odd byte is ignored, since it is not a whole 16-bit sample.
        for (qint64 i = 0; i + 1 < bytes; i += 2)
            peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(data + i))));
    }
    // Example: a 16-bit peak of 16384 gives 16384 x 120 / 32768 = 60.
    return std::min(120, int(std::lround(peak * 120.0 / full)));
}

WaveFileWriter::~WaveFileWriter()
{
    if (m_file)
        close();
}

bool WaveFileWriter::fail(const QString &what, int error)
{
    // The first failure is the one that matters; what follows it (a header
    // that cannot be rewritten either) only repeats it.
    if (m_errno == 0) {
        // A failure that left errno at 0 is recorded as EIO, so error() is nonzero after any
        // failure.
        m_errno = error != 0 ? error : EIO;
        m_error = QStringLiteral("%1 %2: %3.").arg(what, m_name, SaveResult::reasonOf(m_errno));
    }
    return false;
}

bool WaveFileWriter::writeAt(qint64 offset, const QByteArray &bytes)
{
    // errno is cleared before each step so that a failure reports its own reason, not a stale one.
    errno = 0;
    if (::fseeko(m_file, offset, SEEK_SET) != 0)
        return false;
    errno = 0;
    return fileLayer().write(m_file, bytes.constData(), size_t(bytes.size())) == size_t(bytes.size());
}

bool WaveFileWriter::open(const QString &path, const WAVEFORMATEX &format, const QString &shownAs)
{
    // Reopening closes the previous file first, which writes its final header.
    if (m_file)
        close();
    m_error.clear();
    m_errno = 0;
    m_format = format;
    m_dataBytes = 0;
    m_path = path;
    m_name = shownAs.isEmpty() ? path : shownAs;
    errno = 0;
    m_file = fileLayer().createNew(QFile::encodeName(path), 0666);
    if (!m_file)
        return fail(QStringLiteral("Could not create"), errno);
    // Unbuffered: a write the disk refuses fails here, not later in a
    // flush whose data would then be lost from the count.
    std::setvbuf(m_file, nullptr, _IONBF, 0);
    // A file whose first header could not be written is closed and removed, so nothing half-made
    // is left at path.
    if (!writeAt(0, WaveHeader(format, 0))) {
        fail(QStringLiteral("Could not write to"), errno);
        fileLayer().close(m_file);
        m_file = nullptr;
        fileLayer().remove(QFile::encodeName(path));
        return false;
    }
    m_sinceUpdate.start();
    return true;
}

bool WaveFileWriter::append(const char *data, qint64 bytes)
{
    if (!m_file)
        return false;
    // Checked before writing so the RIFF size (36 + data + pad) still fits in 32 bits; on reaching
    // the limit nothing is written and EFBIG is recorded once.
    if (m_dataBytes + bytes > kMaxDataBytes) {
        if (m_errno == 0) {
            m_errno = EFBIG;
            m_error = QStringLiteral("The wave file %1 reached the largest size a wave file can hold.").arg(m_name);
        }
        return false;
    }
    errno = 0;
    const size_t written = fileLayer().write(m_file, data, size_t(bytes));
    if (written != size_t(bytes)) {
        fail(QStringLiteral("Could not write to"), errno);
        // Keep what reached the disk, up to the last whole sample frame,
        // described by the header.
        m_dataBytes += qint64(written);
        // Example: block align 4, 1000 bytes kept and 7 more accepted gives 1007, cut back to
        // 1004.
        m_dataBytes -= m_dataBytes % std::max<int>(1, m_format.nBlockAlign);
        std::clearerr(m_file);
        // The file is cut to the header plus the kept bytes so the rewritten header matches its
        // length; if the cut fails, the header is left as it was.
        if (::ftruncate(::fileno(m_file), 44 + m_dataBytes) == 0)
            updateHeader();
        // Returns false even when the header was updated, because the sound passed in was not all
        // kept.
        return false;
    }
    m_dataBytes += bytes;
    // A failed periodic rewrite becomes append's result, although the sound itself was written.
    if (m_sinceUpdate.elapsed() >= m_intervalMs)
        return updateHeader();
    return true;
}

bool WaveFileWriter::updateHeader()
{
    if (!m_file)
        return false;
    // writeAt leaves the position just after the header, so the position is moved back to this
    // end, where the next append and the pad byte must go.
    const qint64 end = 44 + m_dataBytes;
    bool ok = writeAt(0, WaveHeader(m_format, quint32(m_dataBytes)));
    if (!ok)
        fail(QStringLiteral("Could not update the header of"), errno);
    errno = 0;
    if (::fseeko(m_file, end, SEEK_SET) != 0)
        ok = fail(QStringLiteral("Could not write to"), errno);
    errno = 0;
    // The sync is skipped once the header or the seek has failed.
    if (ok && fileLayer().sync(m_file) != 0)
        ok = fail(QStringLiteral("Could not save"), errno);
    // Restarted even after a failure, so a failing disk is retried one interval later rather than
    // on every append.
    m_sinceUpdate.restart();
    return ok;
}

bool WaveFileWriter::close()
{
    if (!m_file)
        return false;
    bool ok = true;
    // The data chunk must be of even length; the pad byte is not added to m_dataBytes, but
    // WaveHeader counts it in the RIFF size.
    if (m_dataBytes & 1) {
        errno = 0;
        if (fileLayer().write(m_file, "\0", 1) != 1)
            ok = fail(QStringLiteral("Could not write to"), errno);
    }
    // updateHeader comes first in the expression so it still runs when padding failed.
    ok = updateHeader() && ok;
    errno = 0;
    if (fileLayer().close(m_file) != 0)
        ok = fail(QStringLiteral("Could not close"), errno);
    m_file = nullptr;
    // Also false when an earlier append failed, even if these final steps succeeded.
    return ok && m_errno == 0;
}
