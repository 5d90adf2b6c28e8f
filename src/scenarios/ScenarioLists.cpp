/*
 * Maps scenario field tags to the engine's choice lists and turns a list's texts into 1-based
 * positions, against which stored settings are checked. Each named accessor returns the texts of
 * one ChoiceList. ListOfTag and ForTag reach the same lists by tag, and PositionOf finds a text in
 * them.
 */
#include "scenarios/ScenarioLists.h"

namespace ScenarioLists {

QStringList Prefix()
{
    return ChoiceTexts(ChoiceList::NameTemplate);
}

QStringList ConvertTo()
{
    return ChoiceTexts(ChoiceList::DestinationFormat);
}

QStringList VideoCodec()
{
    return ChoiceTexts(ChoiceList::VideoCodec);
}

QStringList VideoResolution()
{
    return ChoiceTexts(ChoiceList::VideoResolution);
}

QStringList VideoRate()
{
    return ChoiceTexts(ChoiceList::VideoRate);
}

QStringList VideoAspect()
{
    return ChoiceTexts(ChoiceList::VideoAspect);
}

QStringList VideoFPS()
{
    return ChoiceTexts(ChoiceList::FrameRate);
}

QStringList AudioCodec()
{
    return ChoiceTexts(ChoiceList::AudioCodec);
}

QStringList AudioRate()
{
    return ChoiceTexts(ChoiceList::AudioRate);
}

QStringList AudioSample()
{
    return ChoiceTexts(ChoiceList::SampleRate);
}

QStringList AudioChannels()
{
    return ChoiceTexts(ChoiceList::AudioChannels);
}

QStringList AudioProfile()
{
    return ChoiceTexts(ChoiceList::AacProfile);
}

std::optional<ChoiceList> ListOfTag(const QString &tag)
{
    struct Entry
    {
        const char *tag;
        ChoiceList list;
    };
    // Twelve list fields. "txtAudioSample" and the ManualRes fields are absent, so they get no
    // list.
    static const Entry entries[] = {
        {"Prefix", ChoiceList::NameTemplate},         {"ConvertTo", ChoiceList::DestinationFormat},
        {"VideoCodec", ChoiceList::VideoCodec},       {"VideoResolution", ChoiceList::VideoResolution},
        {"VideoRate", ChoiceList::VideoRate},         {"VideoAspect", ChoiceList::VideoAspect},
        {"VideoFPS", ChoiceList::FrameRate},          {"AudioCodec", ChoiceList::AudioCodec},
        {"AudioRate", ChoiceList::AudioRate},         {"AudioSample", ChoiceList::SampleRate},
        {"AudioChannels", ChoiceList::AudioChannels}, {"AudioProfile", ChoiceList::AacProfile},
    };
    // Linear scan with exact, case-sensitive tag comparison.
    for (const Entry &e : entries)
        if (tag == QLatin1String(e.tag))
            return e.list;
    return std::nullopt;
}

QStringList ForTag(const QString &tag)
{
    const std::optional<ChoiceList> list = ListOfTag(tag);
    // An unknown tag gives an empty list, in which every PositionOf is 0.
    return list ? ChoiceTexts(*list) : QStringList();
}

int PositionOf(const QStringList &list, const QString &text)
{
    // indexOf gives -1 when the text is absent, so absence yields 0. The third entry gives 3, and
    // with duplicates the first match counts.
    return list.indexOf(text) + 1;
}

} // namespace ScenarioLists
