#pragma once

#include <QByteArray>
#include <QString>

// WAV files of a sine tone written byte by byte, so a test controls every
// header field, and the frequency of raw 16-bit samples measured back.
namespace ToneFiles {

struct WavSpec
{
    double seconds = 1;
    double frequency = 1000;
    int sampleRate = 44100;
    int channels = 2;
    int bits = 16;
    int format = 1;            // 1 PCM, 3 float, 0xFFFE extensible (PCM inside)
    bool unknownDataSize = false; // 0xFFFFFFFF as a streaming writer leaves it
    bool listChunk = false;    // a LIST chunk before the data, as muxers write
    int truncateBytes = 0;     // cut from the end after writing
};

bool writeWav(const QString &path, const WavSpec &spec);

// The frequency of the first channel of interleaved 16-bit little-endian
// samples, from its rising zero crossings.
double frequencyOf(const QByteArray &samples, int channels, int sampleRate);

} // namespace ToneFiles
