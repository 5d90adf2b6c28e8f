/*
 * Builds a WAV file in memory, chunk by chunk, from a sine tone at half amplitude. It then applies
 * the spec's damage (unknown sizes, an extra LIST chunk, truncation) before writing the file.
 * frequencyOf reads a tone back by counting rising zero crossings.
 */
#include "support/ToneFiles.h"

#include <QFile>
#include <QtEndian>

#include <cmath>

namespace ToneFiles {

namespace {

void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

QByteArray Samples(const WavSpec &s)
{
    QByteArray data;
    // Fractional frames are dropped: 1.5 s at 22050 Hz gives 33075 frames, each written once per
    // channel.
    const qint64 frames = qint64(s.seconds * s.sampleRate);
    for (qint64 i = 0; i < frames; ++i) {
        const double v = 0.5 * std::sin(2 * M_PI * s.frequency * double(i) / s.sampleRate);
        for (int c = 0; c < s.channels; ++c) {
            if (s.format == 3) {
                const float f = float(v);
                data.append(reinterpret_cast<const char *>(&f), 4);
            } else if (s.bits == 8)
                data.append(char(quint8(128 + v * 127)));
            else
                put16(data, quint16(qint16(v * 32767)));
        }
    }
    return data;
}

} // namespace

bool writeWav(const QString &path, const WavSpec &s)
{
    const QByteArray data = Samples(s);
    const int bytesPerSample = s.format == 3 ? 4 : s.bits / 8;
    QByteArray fmt;
    put16(fmt, quint16(s.format));
    put16(fmt, quint16(s.channels));
    put32(fmt, quint32(s.sampleRate));
    // Byte rate and block align: 44100 Hz stereo at 16 bits gives 176400 and 4.
    put32(fmt, quint32(s.sampleRate * s.channels * bytesPerSample));
    put16(fmt, quint16(s.channels * bytesPerSample));
    put16(fmt, quint16(s.format == 3 ? 32 : s.bits));
    if (s.format == 0xFFFE) {
        // The 22-byte extension makes the fmt chunk 40 bytes instead of 16.
        put16(fmt, 22);
        put16(fmt, quint16(s.bits));
        put32(fmt, 3);
        put16(fmt, 1); // PCM sub-format
        fmt.append(QByteArray::fromHex("000000001000800000aa00389b71"));
    }
    QByteArray body("WAVE");
    body += "fmt ";
    put32(body, quint32(fmt.size()));
    body += fmt;
    if (s.listChunk) {
        body += "LIST";
        put32(body, 5);
        body += QByteArray("INFOx", 5);
        // The declared size of 5 excludes the pad byte, as RIFF chunk sizes do.
        body.append('\0'); // odd chunk padded to even
    }
    body += "data";
    put32(body, s.unknownDataSize ? 0xFFFFFFFFu : quint32(data.size()));
    body += data;
    QByteArray file("RIFF");
    put32(file, s.unknownDataSize ? 0xFFFFFFFFu : quint32(body.size()));
    file += body;
    // Bytes are cut after the sizes were written, so the header claims more than the file holds.
    if (s.truncateBytes > 0)
        file.chop(s.truncateBytes);
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

double frequencyOf(const QByteArray &samples, int channels, int sampleRate)
{
    const qsizetype frames = samples.size() / (2 * channels);
    if (frames < 2)
        return 0;
    int crossings = 0;
    qsizetype first = -1, last = -1;
    qint16 previous = qFromLittleEndian<qint16>(samples.constData());
    for (qsizetype i = 1; i < frames; ++i) {
        const qint16 v = qFromLittleEndian<qint16>(samples.constData() + i * 2 * channels);
        if (previous < 0 && v >= 0) {
            if (first < 0)
                first = i;
            else
                ++crossings;
            last = i;
        }
        previous = v;
    }
    if (crossings == 0 || last <= first)
        return 0;
    // The result is the number of whole cycles between the first and last rising crossings. At
    // 44100 Hz a 1000 Hz tone crosses every 44.1 frames, so 10 cycles span 441 frames and give
    // 1000 Hz. Fewer than two crossings give 0.
    return double(crossings) * sampleRate / double(last - first);
}

} // namespace ToneFiles
