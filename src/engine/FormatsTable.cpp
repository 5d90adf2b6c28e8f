/*
 * Keeps the featured output formats in one lazily filled static table and builds the open dialogs'
 * file filters from a single list of description/pattern pairs. OutputFormats fills the table on
 * its first read. SupportedFormatPairs feeds both the dialog filter (through
 * DialogFilterFromPairs) and the NUL-separated text that CheckFormatSupported searches, so a
 * pattern added there is both offered and accepted.
 */
#include "engine/FormatsTable.h"

#include <QStringList>

namespace {

OutputFormatsTable &table()
{
    static OutputFormatsTable t;
    return t;
}

} // namespace

const OutputFormatsTable &OutputFormats()
{
    // An empty entry list means the table was never filled; FillOutputFormats leaves five entries,
    // so this fill runs only once.
    if (table().entries.isEmpty())
        FillOutputFormats();
    return table();
}

void FillOutputFormats()
{
    // The format pointer comes from DestinationFormatOfToken, so it is nullptr when a token
    // matches no destination row.
    const auto entry = [](const char *token, const char *description) {
        return OutputFormat{QString::fromLatin1(description), DestinationFormatOfToken(QString::fromLatin1(token))};
    };
    OutputFormatsTable &t = table();
    t.defaultEntry = entry("AVI", "Video AVI - Audio Video Interleave (DIVX)");
    t.entries = {
        entry("MPEG", "Video MPEG - Moving Picture Experts Group"),
        entry("WMV", "Video WMV - Windows Media Video"),
        entry("FLV", "Video FLV - Flash Video"),
        entry("MP3", "Audio MP3 - MPEG-1 Audio Layer 3"),
        entry("WAV", "Audio WAV - Waveform Audio Format"),
    };
    // With five entries lastIndex is 4; calling FillOutputFormats again replaces the entries
    // instead of appending to them.
    t.lastIndex = t.entries.size() - 1;
}

QVector<FormatFilterPair> SupportedFormatPairs()
{
    QVector<FormatFilterPair> pairs = {
        {QStringLiteral("AVI files (*.avi)"), QStringLiteral("*.avi")},
        {QStringLiteral("AviSynth script files (*.avs)"), QStringLiteral("*.avs")},
        {QStringLiteral("Flash Video files (*.flv)"), QStringLiteral("*.flv")},
        {QStringLiteral("HD QuickTime files (*.hdmov)"), QStringLiteral("*.hdmov")},
        {QStringLiteral("MPEG-1 Audio Layer 3 (MP3) (*.mp3)"), QStringLiteral("*.mp3")},
        {QStringLiteral("MPEG video files (*.mpg;*.m2v;*.mpeg;*.mpv)"), QStringLiteral("*.mpg;*.m2v;*.mpeg;*.mpv")},
        {QStringLiteral("MPEG-4 files (*.mp4;*.m4v)"), QStringLiteral("*.mp4;*.m4v")},
        {QStringLiteral("QuickTime files (*.*.qt;*.mov)"), QStringLiteral("*.*.qt;*.mov")},
        {QStringLiteral("Windows Media Video files (*.wmv;*.asf)"), QStringLiteral("*.wmv;*.asf")},
        // Recordings of the microphone recorder are WAV files.
        {QStringLiteral("Wave files (*.wav)"), QStringLiteral("*.wav")},
        // The engine reads far more than the formats listed above.
        {QStringLiteral("Other media files (*.mkv;*.webm;*.ogg;*.ogv;*.oga;*.opus;*.flac;*.m4a;*.aac;"
                        "*.ac3;*.mp2;*.wma;*.3gp;*.3g2;*.ts;*.m2ts;*.mts;*.vob;*.dv)"),
         QStringLiteral("*.mkv;*.webm;*.ogg;*.ogv;*.oga;*.opus;*.flac;*.m4a;*.aac;*.ac3;*.mp2;*.wma;*.3gp;"
                        "*.3g2;*.ts;*.m2ts;*.mts;*.vob;*.dv")},
    };
    // The first, initial filter shows every file the program accepts, so a
    // choice of several files never hides one of them.
    QString all;
    // Each pattern gets a trailing ";", so the combined text ends in ";" too
    // ("*.avi;*.avs;...;*.dv;"); DialogFilterFromPairs drops the empty piece this leaves.
    for (const FormatFilterPair &p : pairs)
        all += p.pattern + QLatin1Char(';');
    // Prepending after the loop keeps the combined entry out of its own patterns and makes it the
    // first, initial filter.
    pairs.prepend({QStringLiteral("All supported audio files (") + all + QLatin1Char(')'), all});
    return pairs;
}

QString SupportedFormatsFilterText()
{
    QString text;
    for (const FormatFilterPair &p : SupportedFormatPairs()) {
        text += p.description + QChar(0);
        // Each description and pattern is followed by a NUL; the substring search also runs over
        // the descriptions, which repeat their patterns.
        text += p.pattern + QChar(0);
    }
    return text;
}

QString DialogFilterFromPairs(const QVector<FormatFilterPair> &pairs)
{
    // The dialog reads the patterns from the trailing parentheses, separated
    // by blanks; the descriptions end with their ";"-separated patterns, which
    // are rewritten in the dialog's form.
    QStringList filters;
    for (const FormatFilterPair &p : pairs) {
        QString description = p.description;
        // For {"AVI files (*.avi)", "*.avi"} the tail " (*.avi)" matches and is chopped, leaving
        // "AVI files"; a description without that tail is kept whole and still gets the patterns
        // appended.
        const QString tail = QStringLiteral(" (") + p.pattern + QLatin1Char(')');
        if (description.endsWith(tail))
            description.chop(tail.size());
        QStringList patterns = p.pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pat : patterns)
            pat = pat.trimmed();
        // "MPEG video files (*.mpg;*.m2v;*.mpeg;*.mpv)" becomes "MPEG video files (*.mpg *.m2v
        // *.mpeg *.mpv)".
        filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString SupportedFormatsFilter()
{
    return DialogFilterFromPairs(SupportedFormatPairs());
}

bool CheckFormatSupported(const QString &sFileName)
{
    // "Clip.Final.MP4" gives "mp4", which is searched as "*.mp4"; a name with no dot is taken
    // whole as the piece.
    const QString piece = sFileName.split(QLatin1Char('.')).constLast().toLower();
    return SupportedFormatsFilterText().contains(QStringLiteral("*.") + piece);
}
