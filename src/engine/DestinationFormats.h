#pragma once

#include <QString>
#include <QVector>

// The formats a scenario converts to, one row each, in the order of the
// scenario editor's "Convert to" list. A scenario stores a row's text; the
// engine receives its position, counted from 1 (MediaEngine::OutputFormat).
// Everything that names, lists or converts to a destination format reads
// these rows: the scenario lists, the engine's muxer and codec rules (keyed
// by the token), the product's featured formats (FormatsTable.h).
struct DestinationFormat
{
    QString text;   // as the list shows it: "AVI - Audio-Video Interleave"
    QString token;  // "AVI": the output files' extension, upper case
    bool soundOnly; // never holds a video stream
};

const QVector<DestinationFormat> &DestinationFormats();

// The row of an extension token ("AVI"), nullptr when there is none.
const DestinationFormat *DestinationFormatOfToken(const QString &token);

// The extension token of a destination format text: the part before " -"
// ("AVI" for "AVI - Audio-Video Interleave"); the whole text without " -".
QString FormatExtensionToken(const QString &convertTo);
