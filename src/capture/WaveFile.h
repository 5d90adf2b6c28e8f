#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

// PCM wave files as the recorder writes and plays them.

// The wave format record of a PCM recording, field for field as it stands
// in the file's "fmt " chunk.
struct WAVEFORMATEX
{
    quint16 wFormatTag = 1; // 1 = PCM
    quint16 nChannels = 0;
    quint32 nSamplesPerSec = 0;
    quint32 nAvgBytesPerSec = 0;
    quint16 nBlockAlign = 0;
    quint16 wBitsPerSample = 0;
    quint16 cbSize = 0;
};

bool operator==(const WAVEFORMATEX &a, const WAVEFORMATEX &b);

// A PCM format record: block align = channels x bits / 8 (rounded), bytes per
// second = rate x block align.
WAVEFORMATEX MakeWaveFormat(int bitsPerSample, int samplesPerSec, int channels);
// The same from the recorder's three list texts ("8"/"16", "8000".."48000",
// "Mono"/"Stereo"); an unreadable text gives 0 in its field.
WAVEFORMATEX WaveFormatFromChoices(const QString &bits, const QString &samplesPerSec, const QString &channels);
// True for the formats the recorder writes: PCM, 8 or 16 bits, one or two
// channels, 8000 to 48000 samples per second.
bool IsRecordableFormat(const WAVEFORMATEX &format);

// The wave file description: the file's format record, name, path and
// length in whole seconds; where its sound data lies.
struct WaveFileDescription
{
    WAVEFORMATEX format;
    QString fileName;
    QString filePath;
    qint32 lengthSeconds = 0;
    qint64 dataOffset = 0;
    qint64 dataBytes = 0;
};

// Reads a PCM wave file's header. A data size larger than the file (a file
// whose header was not rewritten at the end) is cut to what the file holds.
// False with the reason when the file cannot be read or is not a PCM wave.
bool ReadWaveFile(const QString &path, WaveFileDescription &description, QString *error = nullptr);

// The 44-byte header of a PCM wave file holding dataBytes of sound.
QByteArray WaveHeader(const WAVEFORMATEX &format, quint32 dataBytes);

// Seconds as "H:MM:SS" (hours without a leading zero): 0 -> "0:00:00".
QString FormatWaveSeconds(qint64 seconds);

// The peak of a block of samples on the level meter's scale 0 to 120
// (120 = full scale). 8-bit samples are unsigned, 16-bit signed little-endian.
int PeakLevel(const char *data, qint64 bytes, int bitsPerSample);

// Writes a recording so that the file is a valid wave file at every moment:
// the header is written first with the sizes so far, rewritten (and the file
// synced to disk) at least once a second while sound arrives, and at close.
// A crash or a power loss keeps what was recorded up to the last rewrite.
// Every step goes through the file layer (base/AtomicFile.h) unbuffered, so
// a failure is seen at once with the system's reason and nothing is left
// waiting to be written behind it.
class WaveFileWriter
{
public:
    WaveFileWriter() = default;
    ~WaveFileWriter();
    WaveFileWriter(const WaveFileWriter &) = delete;
    WaveFileWriter &operator=(const WaveFileWriter &) = delete;

    // Creates the file with an empty wave; the file must not exist yet (a
    // recording never writes into or through a file that is there). shownAs
    // is the name messages give the file (its path when empty): a recording
    // written under a temporary name is reported under its destination.
    // False with the reason in errorString().
    bool open(const QString &path, const WAVEFORMATEX &format, const QString &shownAs = QString());
    bool isOpen() const { return m_file != nullptr; }
    // Appends sound; false (with the reason) when the disk refused it. The
    // file stays valid up to the last complete sample frame written.
    bool append(const char *data, qint64 bytes);
    // Rewrites the header with the current sizes and syncs the file.
    bool updateHeader();
    // Pads an odd data chunk, writes the final sizes, syncs and closes.
    bool close();

    qint64 dataBytes() const { return m_dataBytes; }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }
    // The system's error number of the first failure, 0 when none.
    int error() const { return m_errno; }
    // Milliseconds between header rewrites (tests may shorten it).
    void setUpdateInterval(int ms) { m_intervalMs = ms; }

private:
    bool fail(const QString &what, int error);
    bool writeAt(qint64 offset, const QByteArray &bytes);

    FILE *m_file = nullptr;
    QString m_path;
    QString m_name;
    WAVEFORMATEX m_format;
    qint64 m_dataBytes = 0;
    QElapsedTimer m_sinceUpdate;
    int m_intervalMs = 1000;
    QString m_error;
    int m_errno = 0;
};
