#include "scenarios/ScenarioLists.h"

#include "engine/DestinationFormats.h"

namespace ScenarioLists {

QStringList Prefix()
{
    return {QStringLiteral("[file_name].[convert_extension]"),
            QStringLiteral("[file_name].[source_extension].[convert_extension]"),
            QStringLiteral("[file_name]_[123].[convert_extension]"),
            QStringLiteral("[file_name]_[123].[source_extension].[convert_extension]"),
            QStringLiteral("[123].[convert_extension]"),
            QStringLiteral("[123].[source_extension].[convert_extension]")};
}

QStringList ConvertTo()
{
    QStringList texts;
    for (const DestinationFormat &f : DestinationFormats())
        texts << f.text;
    return texts;
}

QStringList VideoCodec()
{
    return {QStringLiteral("As Default"),
            QStringLiteral("Empty"),
            QStringLiteral("Same Video Codec"),
            QStringLiteral("DivX Codec"),
            QStringLiteral("XviD MPEG4 Codec"),
            QStringLiteral("MPEG-1 (VCD)"),
            QStringLiteral("MPEG-2 (DVD)"),
            QStringLiteral("H.263 Profile 0"),
            QStringLiteral("H.263+ Profile 3"),
            QStringLiteral("Sorenson Video 1"),
            QStringLiteral("Flash Video"),
            QStringLiteral("MPEG-4 Simple Profile"),
            QStringLiteral("OGG Theora"),
            QStringLiteral("Microsoft MPEG-4 v1"),
            QStringLiteral("Microsoft MPEG-4 v2"),
            QStringLiteral("Windows Media Video v1"),
            QStringLiteral("Windows Media Video v2"),
            QStringLiteral("Snow")};
}

QStringList VideoResolution()
{
    // Two blanks before the dash in "128x96  -" and "720x480  -".
    return {QStringLiteral("As Default"),
            QStringLiteral("Same Video Resolution"),
            QStringLiteral("128x96  - Sub-Quarter CIF (Mobile)"),
            QStringLiteral("176x144 - Quarter CIF (Mobile)"),
            QStringLiteral("176x144 - letterbox 176x132 (Mobile)"),
            QStringLiteral("240x104 - Cinema 2.35:1 (Mobile)"),
            QStringLiteral("240x136 - WideScreen 16:9 (Mobile)"),
            QStringLiteral("240x160 - FullScreen 4:3 (Mobile/PC)"),
            QStringLiteral("320x136 - Cinema 2.35:1 (Mobile)"),
            QStringLiteral("320x180 - WideScreen 16:9 (Mobile)"),
            QStringLiteral("320x240 - FullScreen 4:3 (Mobile/PC)"),
            QStringLiteral("352x288 - Common Intermediate Format"),
            QStringLiteral("352x288 - Letterbox 352x262"),
            QStringLiteral("480x272 - WideScreen 16:9 (iPhone/PSP 3.3)"),
            QStringLiteral("432x320 - FullScreen 4:3 (iPhone/PSP 3.3)"),
            QStringLiteral("640x480 - FullScreen (PC)"),
            QStringLiteral("704x576 - Quad CIF (VCD)"),
            QStringLiteral("704x576 - Letterbox 704x528 (VCD)"),
            QStringLiteral("720x340 - Cinema 2.35:1 (SVCD/DVD)"),
            QStringLiteral("720x480  - WideScreen 16:9 (DVD)")};
}

QStringList VideoRate()
{
    return {QStringLiteral("As Default"),
            QStringLiteral("Same Video Rate"),
            QStringLiteral("300 kbps"),
            QStringLiteral("400 kbps"),
            QStringLiteral("700 kbps"),
            QStringLiteral("1500 kbps"),
            QStringLiteral("3000 kbps"),
            QStringLiteral("Avg/Max 200/400 kbps (Mobile)"),
            QStringLiteral("Avg/Max 300/600 kbps (240x180 Mobile)"),
            QStringLiteral("Avg/Max 400/800 kbps (320x240 Mobile)"),
            QStringLiteral("Avg/Max 600/1200 kbps (480x360 Mobile)"),
            QStringLiteral("Avg/Max 700/1400 kbps (VCD Compliant)"),
            QStringLiteral("Avg/Max 900/1800 kbps (SVCD/DVD Compliant)"),
            QStringLiteral("Avg/Max 1200/2400 kbps (DVD Compliant)"),
            QStringLiteral("Avg/Max 1500/3000 kbps (HDTV Compliant)"),
            QStringLiteral("Avg/Max 3000/6000 kbps (HDTV Compliant)"),
            QStringLiteral("Insane Quality"),
            QStringLiteral("Medium Quality"),
            QStringLiteral("High Quality")};
}

QStringList VideoAspect()
{
    return {QStringLiteral("As Default"), QStringLiteral("1:1"),  QStringLiteral("3:2"),  QStringLiteral("4:3"),
            QStringLiteral("5:4"),        QStringLiteral("11:9"), QStringLiteral("12:5"), QStringLiteral("16:9")};
}

QStringList VideoFPS()
{
    return {QStringLiteral("As Default"),          QStringLiteral("Manual"),
            QStringLiteral("15 fps Mobile"),       QStringLiteral("15 fps Mobile (MP4)"),
            QStringLiteral("24 fps NTSC TV"),      QStringLiteral("24 fps NTSC TV (MP4)"),
            QStringLiteral("25 fps PAL"),          QStringLiteral("25 fps PAL (MP4)"),
            QStringLiteral("29.97 fps (NTSC TV)"), QStringLiteral("High Quality MP4")};
}

QStringList AudioCodec()
{
    return {QStringLiteral("As Default"),
            QStringLiteral("Empty"),
            QStringLiteral("Same Audio Codec"),
            QStringLiteral("PCM A law format"),
            QStringLiteral("PCM mu law format"),
            QStringLiteral("AC3 (Dolby)"),
            QStringLiteral("MP2"),
            QStringLiteral("MP3 (LAME)"),
            QStringLiteral("MP4-AAC"),
            QStringLiteral("Windows Media Audio v1"),
            QStringLiteral("Windows Media Audio v2"),
            QStringLiteral("OGG Vorbis"),
            QStringLiteral("pcm signed 8 bit format"),
            QStringLiteral("pcm signed 16 bit big endian format"),
            QStringLiteral("pcm signed 16 bit little endian format"),
            QStringLiteral("pcm unsigned 8 bit format"),
            QStringLiteral("pcm unsigned 16 bit big endian format"),
            QStringLiteral("pcm unsigned 16 bit little endian format")};
}

QStringList AudioRate()
{
    // Two blanks before "kbps" from 288 to 432.
    return {QStringLiteral("As Default"), QStringLiteral("64 kbps"),   QStringLiteral("96 kbps"),
            QStringLiteral("128 kbps"),   QStringLiteral("160 kbps"),  QStringLiteral("192 kbps"),
            QStringLiteral("240 kbps"),   QStringLiteral("288  kbps"), QStringLiteral("336  kbps"),
            QStringLiteral("384  kbps"),  QStringLiteral("432  kbps"), QStringLiteral("480 kbps"),
            QStringLiteral("528 kbps")};
}

QStringList AudioSample()
{
    return {QStringLiteral("As Default"),   QStringLiteral("8.000 KHz"),
            QStringLiteral("11.025 KHz"),   QStringLiteral("22.05 KHz (Radio/Voice)"),
            QStringLiteral("24 KHz (PSP)"), QStringLiteral("44.1 KHz (CD)"),
            QStringLiteral("48 KHz (DVD)")};
}

QStringList AudioChannels()
{
    return {QStringLiteral("As Default"), QStringLiteral("Mono"), QStringLiteral("Stereo")};
}

QStringList AudioProfile()
{
    return {QStringLiteral("As Default"), QStringLiteral("AAC_LOW"), QStringLiteral("AAC_MAIN")};
}

QStringList ForTag(const QString &tag)
{
    struct Entry
    {
        const char *tag;
        QStringList (*list)();
    };
    static const Entry entries[] = {
        {"Prefix", &Prefix},
        {"ConvertTo", &ConvertTo},
        {"VideoCodec", &VideoCodec},
        {"VideoResolution", &VideoResolution},
        {"VideoRate", &VideoRate},
        {"VideoAspect", &VideoAspect},
        {"VideoFPS", &VideoFPS},
        {"AudioCodec", &AudioCodec},
        {"AudioRate", &AudioRate},
        {"AudioSample", &AudioSample},
        {"AudioChannels", &AudioChannels},
        {"AudioProfile", &AudioProfile},
    };
    for (const Entry &e : entries)
        if (tag == QLatin1String(e.tag))
            return e.list();
    return {};
}

int PositionOf(const QStringList &list, const QString &text)
{
    return list.indexOf(text) + 1;
}

} // namespace ScenarioLists
