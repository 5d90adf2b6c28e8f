/*
 * Builds each settings list once, as a table of text/token rows, and answers lookups by position,
 * token and text on those tables. A private builder makes each list's rows, and makeRows picks the
 * builder for a ChoiceList. ChoiceRows builds every table in AllChoiceLists order into one static
 * vector and indexes that vector by the enum's numeric value. All lookups go through ChoiceRows;
 * positions are 1-based, and EnginePositionOfToken shifts them to the engine's numbering. Returned
 * references and pointers point into the static tables and stay valid for the rest of the program.
 */
#include "engine/ChoiceLists.h"

#include "engine/DestinationFormats.h"

#include <initializer_list>

namespace {

// A row as written in a table literal; both strings are Latin-1 literals, turned into QString only
// when the table is built.
struct Entry
{
    const char *text;
    const char *token;
};

// Keeps the literal's order, so a row's position in a list is simply its place in the brace list,
// counted from 1.
QVector<ChoiceRow> rows(std::initializer_list<Entry> entries)
{
    QVector<ChoiceRow> out;
    for (const Entry &e : entries)
        out.append({QString::fromLatin1(e.text), QString::fromLatin1(e.token)});
    return out;
}

// The Prefix templates; the engine reads none of them, so only their order in the editor and their
// stored text matter.
QVector<ChoiceRow> nameTemplates()
{
    return rows({{"[file_name].[convert_extension]", "name"},
                 {"[file_name].[source_extension].[convert_extension]", "name.source"},
                 {"[file_name]_[123].[convert_extension]", "name_number"},
                 {"[file_name]_[123].[source_extension].[convert_extension]", "name_number.source"},
                 {"[123].[convert_extension]", "number"},
                 {"[123].[source_extension].[convert_extension]", "number.source"}});
}

// Copies text and token from DestinationFormats() in its order, so position N here is row N there
// and both give the same engine OutputFormat number; the tokens are extension tokens such as AVI,
// not lower-case names.
QVector<ChoiceRow> destinationFormats()
{
    QVector<ChoiceRow> out;
    for (const DestinationFormat &f : DestinationFormats())
        out.append({f.text, f.token});
    return out;
}

// Row order is the engine's VideoCodec numbering: "DivX Codec" at position 4 is engine number 4,
// so moving, inserting or removing a row changes what every later row stands for.
QVector<ChoiceRow> videoCodecs()
{
    return rows({{"As Default", "default"},
                 {"Empty", "empty"},
                 {"Same Video Codec", "same"},
                 {"DivX Codec", "divx"},
                 {"XviD MPEG4 Codec", "xvid"},
                 {"MPEG-1 (VCD)", "mpeg1"},
                 {"MPEG-2 (DVD)", "mpeg2"},
                 {"H.263 Profile 0", "h263"},
                 {"H.263+ Profile 3", "h263p"},
                 {"Sorenson Video 1", "svq1"},
                 {"Flash Video", "flv1"},
                 {"MPEG-4 Simple Profile", "mpeg4-simple"},
                 {"OGG Theora", "theora"},
                 {"Microsoft MPEG-4 v1", "msmpeg4v1"},
                 {"Microsoft MPEG-4 v2", "msmpeg4v2"},
                 {"Windows Media Video v1", "wmv1"},
                 {"Windows Media Video v2", "wmv2"},
                 {"Snow", "snow"}});
}

// Two blanks before the dash in "128x96  -" and "720x480  -".
QVector<ChoiceRow> videoResolutions()
{
    return rows({{"As Default", "default"},
                 {"Same Video Resolution", "same"},
                 {"128x96  - Sub-Quarter CIF (Mobile)", "128x96"},
                 {"176x144 - Quarter CIF (Mobile)", "176x144"},
                 {"176x144 - letterbox 176x132 (Mobile)", "176x144-letterbox"},
                 {"240x104 - Cinema 2.35:1 (Mobile)", "240x104"},
                 {"240x136 - WideScreen 16:9 (Mobile)", "240x136"},
                 {"240x160 - FullScreen 4:3 (Mobile/PC)", "240x160"},
                 {"320x136 - Cinema 2.35:1 (Mobile)", "320x136"},
                 {"320x180 - WideScreen 16:9 (Mobile)", "320x180"},
                 {"320x240 - FullScreen 4:3 (Mobile/PC)", "320x240"},
                 {"352x288 - Common Intermediate Format", "352x288"},
                 {"352x288 - Letterbox 352x262", "352x288-letterbox"},
                 {"480x272 - WideScreen 16:9 (iPhone/PSP 3.3)", "480x272"},
                 {"432x320 - FullScreen 4:3 (iPhone/PSP 3.3)", "432x320"},
                 {"640x480 - FullScreen (PC)", "640x480"},
                 {"704x576 - Quad CIF (VCD)", "704x576"},
                 {"704x576 - Letterbox 704x528 (VCD)", "704x576-letterbox"},
                 {"720x340 - Cinema 2.35:1 (SVCD/DVD)", "720x340"},
                 {"720x480  - WideScreen 16:9 (DVD)", "720x480"}});
}

// The engine's setVideoRatePreset receives the position of one of these rows and fills the bitrate
// numbers from it, so "Same Video Rate" arrives as 2.
QVector<ChoiceRow> videoRates()
{
    return rows({{"As Default", "default"},
                 {"Same Video Rate", "same"},
                 {"300 kbps", "300k"},
                 {"400 kbps", "400k"},
                 {"700 kbps", "700k"},
                 {"1500 kbps", "1500k"},
                 {"3000 kbps", "3000k"},
                 {"Avg/Max 200/400 kbps (Mobile)", "200k-400k"},
                 {"Avg/Max 300/600 kbps (240x180 Mobile)", "300k-600k"},
                 {"Avg/Max 400/800 kbps (320x240 Mobile)", "400k-800k"},
                 {"Avg/Max 600/1200 kbps (480x360 Mobile)", "600k-1200k"},
                 {"Avg/Max 700/1400 kbps (VCD Compliant)", "700k-1400k"},
                 {"Avg/Max 900/1800 kbps (SVCD/DVD Compliant)", "900k-1800k"},
                 {"Avg/Max 1200/2400 kbps (DVD Compliant)", "1200k-2400k"},
                 {"Avg/Max 1500/3000 kbps (HDTV Compliant)", "1500k-3000k"},
                 {"Avg/Max 3000/6000 kbps (HDTV Compliant)", "3000k-6000k"},
                 {"Insane Quality", "insane"},
                 {"Medium Quality", "medium"},
                 {"High Quality", "high"}});
}

QVector<ChoiceRow> videoAspects()
{
    return rows({{"As Default", "default"},
                 {"1:1", "1:1"},
                 {"3:2", "3:2"},
                 {"4:3", "4:3"},
                 {"5:4", "5:4"},
                 {"11:9", "11:9"},
                 {"12:5", "12:5"},
                 {"16:9", "16:9"}});
}

QVector<ChoiceRow> frameRates()
{
    return rows({{"As Default", "default"},
                 {"Manual", "manual"},
                 {"15 fps Mobile", "15"},
                 {"15 fps Mobile (MP4)", "15-mp4"},
                 {"24 fps NTSC TV", "24"},
                 {"24 fps NTSC TV (MP4)", "24-mp4"},
                 {"25 fps PAL", "25"},
                 {"25 fps PAL (MP4)", "25-mp4"},
                 {"29.97 fps (NTSC TV)", "29.97"},
                 {"High Quality MP4", "hq-mp4"}});
}

QVector<ChoiceRow> audioCodecs()
{
    return rows({{"As Default", "default"},
                 {"Empty", "empty"},
                 {"Same Audio Codec", "same"},
                 {"PCM A law format", "alaw"},
                 {"PCM mu law format", "mulaw"},
                 {"AC3 (Dolby)", "ac3"},
                 {"MP2", "mp2"},
                 {"MP3 (LAME)", "mp3"},
                 {"MP4-AAC", "aac"},
                 {"Windows Media Audio v1", "wma1"},
                 {"Windows Media Audio v2", "wma2"},
                 {"OGG Vorbis", "vorbis"},
                 {"pcm signed 8 bit format", "pcm-s8"},
                 {"pcm signed 16 bit big endian format", "pcm-s16be"},
                 {"pcm signed 16 bit little endian format", "pcm-s16le"},
                 {"pcm unsigned 8 bit format", "pcm-u8"},
                 {"pcm unsigned 16 bit big endian format", "pcm-u16be"},
                 {"pcm unsigned 16 bit little endian format", "pcm-u16le"}});
}

// Two blanks before "kbps" from 288 to 432.
QVector<ChoiceRow> audioRates()
{
    return rows({{"As Default", "default"},
                 {"64 kbps", "64k"},
                 {"96 kbps", "96k"},
                 {"128 kbps", "128k"},
                 {"160 kbps", "160k"},
                 {"192 kbps", "192k"},
                 {"240 kbps", "240k"},
                 {"288  kbps", "288k"},
                 {"336  kbps", "336k"},
                 {"384  kbps", "384k"},
                 {"432  kbps", "432k"},
                 {"480 kbps", "480k"},
                 {"528 kbps", "528k"}});
}

QVector<ChoiceRow> sampleRates()
{
    return rows({{"As Default", "default"},
                 {"8.000 KHz", "8000"},
                 {"11.025 KHz", "11025"},
                 {"22.05 KHz (Radio/Voice)", "22050"},
                 {"24 KHz (PSP)", "24000"},
                 {"44.1 KHz (CD)", "44100"},
                 {"48 KHz (DVD)", "48000"}});
}

// The one list whose engine numbers start at 0: As Default is engine 0, Mono 1 and Stereo 2, while
// their list positions are 1 to 3.
QVector<ChoiceRow> audioChannels()
{
    return rows({{"As Default", "default"}, {"Mono", "mono"}, {"Stereo", "stereo"}});
}

QVector<ChoiceRow> aacProfiles()
{
    return rows({{"As Default", "default"}, {"AAC_LOW", "aac-low"}, {"AAC_MAIN", "aac-main"}});
}

// Maps one enum value to its builder; each declared value has its own case.
QVector<ChoiceRow> makeRows(ChoiceList list)
{
    switch (list) {
    case ChoiceList::NameTemplate:
        return nameTemplates();
    case ChoiceList::DestinationFormat:
        return destinationFormats();
    case ChoiceList::VideoCodec:
        return videoCodecs();
    case ChoiceList::VideoResolution:
        return videoResolutions();
    case ChoiceList::VideoRate:
        return videoRates();
    case ChoiceList::VideoAspect:
        return videoAspects();
    case ChoiceList::FrameRate:
        return frameRates();
    case ChoiceList::AudioCodec:
        return audioCodecs();
    case ChoiceList::AudioRate:
        return audioRates();
    case ChoiceList::SampleRate:
        return sampleRates();
    case ChoiceList::AudioChannels:
        return audioChannels();
    case ChoiceList::AacProfile:
        return aacProfiles();
    }
    // Reached only for a value outside the enum; it yields an empty table, on which every lookup
    // finds nothing.
    return {};
}

} // namespace

// Must list the enum values in declaration order, because ChoiceRows builds its tables in this
// order and then indexes them by the enum's numeric value; a reordering would hand out another
// list's rows.
const QVector<ChoiceList> &AllChoiceLists()
{
    static const QVector<ChoiceList> lists = {ChoiceList::NameTemplate,  ChoiceList::DestinationFormat,
                                              ChoiceList::VideoCodec,    ChoiceList::VideoResolution,
                                              ChoiceList::VideoRate,     ChoiceList::VideoAspect,
                                              ChoiceList::FrameRate,     ChoiceList::AudioCodec,
                                              ChoiceList::AudioRate,     ChoiceList::SampleRate,
                                              ChoiceList::AudioChannels, ChoiceList::AacProfile};
    return lists;
}

const QVector<ChoiceRow> &ChoiceRows(ChoiceList list)
{
    // Initialised on the first call only (the language runs a local static's initialiser once,
    // even for concurrent first calls); every later call returns a reference into this same
    // vector.
    static const QVector<QVector<ChoiceRow>> all = [] {
        QVector<QVector<ChoiceRow>> tables;
        for (ChoiceList l : AllChoiceLists())
            tables.append(makeRows(l));
        return tables;
    }();
    // ChoiceList::VideoCodec has the value 2 and gets the third table built; there is no range
    // check, so the argument must be a declared enum value.
    return all[static_cast<int>(list)];
}

int EngineFirstPosition(ChoiceList list)
{
    // Every list except AudioChannels reports 1, including the two the engine never reads.
    return list == ChoiceList::AudioChannels ? 0 : 1;
}

// Linear, exact and case-sensitive comparison; if tokens repeat, the first match wins, and i + 1
// is returned so that 0 can mean none.
int ChoicePositionOfToken(ChoiceList list, const QString &token)
{
    const QVector<ChoiceRow> &rows = ChoiceRows(list);
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].token == token)
            return int(i + 1);
    return 0;
}

// Compares against the shown text, which is what a scenario stores; the double blank in "288
// kbps" must match exactly, so "288 kbps" gives 0.
int ChoicePositionOfText(ChoiceList list, const QString &text)
{
    const QVector<ChoiceRow> &rows = ChoiceRows(list);
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].text == text)
            return int(i + 1);
    return 0;
}

long EnginePositionOfToken(ChoiceList list, const QString &token)
{
    const int position = ChoicePositionOfToken(list, token);
    // "stereo" is position 3 and becomes 3 - 1 + 0 = 2; "divx" is position 4 and stays 4 - 1 + 1 =
    // 4. An unknown token gives -1 rather than 0, because 0 is a valid audio-channels number.
    return position > 0 ? position - 1 + EngineFirstPosition(list) : -1;
}

const ChoiceRow *ChoiceRowOfToken(ChoiceList list, const QString &token)
{
    const int position = ChoicePositionOfToken(list, token);
    // Position minus one indexes the static table, so the pointer stays valid for the program's
    // life and needs no freeing.
    return position > 0 ? &ChoiceRows(list)[position - 1] : nullptr;
}

// Texts only, in row order, so index i of the result is position i + 1 for the lookup functions.
QStringList ChoiceTexts(ChoiceList list)
{
    QStringList texts;
    for (const ChoiceRow &row : ChoiceRows(list))
        texts << row.text;
    return texts;
}
