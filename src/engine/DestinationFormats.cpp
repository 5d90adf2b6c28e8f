/*
 * Holds the destination-format rows in one static table built on first use, and finds a row by its
 * extension token. Each row's token is cut from its display text, so the text alone sets both.
 */
#include "engine/DestinationFormats.h"

namespace {

// Derives the token from the text: for "3GP2 - 3rd Generation Portables", " -" is found at index
// 4, which gives "3GP2".
DestinationFormat row(const char *text, bool soundOnly)
{
    const QString t = QString::fromLatin1(text);
    return {t, FormatExtensionToken(t), soundOnly};
}

QVector<DestinationFormat> makeRows()
{
    // Named flags for the soundOnly argument; the row order below is the engine's OutputFormat
    // numbering, starting at 1.
    const bool video = false, sound = true;
    return {row("AVI - Audio-Video Interleave", video),
            row("MPEG - Moving Picture Experts Group", video),
            row("WMV - Windows Media Video", video),
            row("MOV - Apple Quicktime Movie", video),
            row("FLV - Flash Video", video),
            row("SWF - Shockwave Flash Multimedia", video),
            row("MP4 - MPEG4 Container", video),
            row("ASF - Advanced Systems Format", video),
            row("3GP - 3rd Generation Portables", video),
            row("3GP2 - 3rd Generation Portables", video),
            row("OGM - Ogg Vorbis Video Streaming", video),
            row("MP3 - MPEG-1 Audio Layer 3", sound),
            row("WAV - Waveform Audio Format", sound),
            row("OGG - Ogg Vorbis Audio Streaming", sound),
            row("AAC - Advanced Audio Coding", sound),
            row("AC3 - Dolby Digital", sound),
            row("MP2 - MPEG-1 Audio Layer II", sound),
            row("WMA - Windows Media Audio", sound)};
}

} // namespace

const QVector<DestinationFormat> &DestinationFormats()
{
    static const QVector<DestinationFormat> rows = makeRows();
    return rows;
}

// Exact, case-sensitive search in row order; the pointer points into the static table and stays
// valid.
const DestinationFormat *DestinationFormatOfToken(const QString &token)
{
    for (const DestinationFormat &f : DestinationFormats())
        if (f.token == token)
            return &f;
    return nullptr;
}

QString FormatExtensionToken(const QString &convertTo)
{
    const qsizetype dash = convertTo.indexOf(QStringLiteral(" -"));
    return dash < 0 ? convertTo : convertTo.left(dash);
}
