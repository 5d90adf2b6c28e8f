/*
 * Turns a scenario's stored texts into MediaEngine settings. List fields become positions in their
 * choice lists, looked up by tag through ScenarioLists, and number fields are parsed with
 * ScenarioNumbers. Each small helper writes one engine property and leaves it untouched when the
 * text does not qualify. ApplyScenarioToEngine is therefore a straight sequence of calls, and
 * their order decides which write wins.
 */
#include "scenarios/ScenarioEngine.h"

#include "engine/MediaEngine.h"
#include "scenarios/ScenarioLists.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

using namespace ScenarioNumbers;

// Position of the field's text in its list (from 1), 0 when absent.
int positionOf(const ScenarioSettings &s, const char *tag)
{
    const QString name = QLatin1String(tag);
    const std::optional<ChoiceList> list = ScenarioLists::ListOfTag(name);
    return list ? ChoicePositionOfText(*list, s.value(name)) : 0;
}

void sendPosition(const ScenarioSettings &s, const char *tag, long &property)
{
    // A position of 0 means the text is not in its list, so the engine keeps its current value.
    if (const int pos = positionOf(s, tag); pos > 0)
        property = pos;
}

template <typename Setter>
void sendPresetPosition(const ScenarioSettings &s, const char *tag, Setter setter)
{
    if (const int pos = positionOf(s, tag); pos > 0)
        setter(pos);
}

void sendStrictInt(const ScenarioSettings &s, const char *tag, long &property)
{
    const QString text = s.value(QLatin1String(tag));
    // The exact text "-1" is the initial value of the number fields and is skipped, and a text
    // that cannot be parsed or is out of range is skipped too.
    if (text == QLatin1String("-1"))
        return;
    if (const auto value = StrictInt32(text))
        property = *value;
}

void sendLenientSampleRate(const ScenarioSettings &s, MediaEngine &engine)
{
    // Example: "44100.6Hz" gives 44101. The initial "-1" gives -1, which the strict read at the
    // end then skips, so -1 stays.
    const double value = std::round(LeadingNumber(s.value(QStringLiteral("txtAudioSample"))));
    if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max())
        engine.AudioSampleRate = long(value);
}

} // namespace

void ApplyScenarioToEngine(const ScenarioSettings &s, MediaEngine &engine)
{
    sendPosition(s, "ConvertTo", engine.OutputFormat);
    sendPosition(s, "VideoCodec", engine.VideoCodec);
    sendPosition(s, "VideoResolution", engine.VideoResolution);
    sendPresetPosition(s, "VideoRate", [&](long p) { engine.setVideoRatePreset(p); });
    sendPosition(s, "VideoAspect", engine.VideoAspect);
    sendPosition(s, "VideoFPS", engine.VideoFPSPreset);
    sendPosition(s, "AudioCodec", engine.AudioCodec);
    sendPresetPosition(s, "AudioRate", [&](long p) { engine.setAudioRatePreset(p); });
    sendLenientSampleRate(s, engine);
    if (const int pos = positionOf(s, "AudioChannels"); pos > 0)
        engine.AudioChannels = pos - 1;
    sendStrictInt(s, "VideoBitrate", engine.VideoBitrate);
    sendStrictInt(s, "VideoMinRate", engine.VideoMinRate);
    sendStrictInt(s, "VideoMaxRate", engine.VideoMaxRate);
    sendStrictInt(s, "VideoBufferSize", engine.VideoBufferSize);
    sendStrictInt(s, "VideoQMin", engine.VideoQMin);
    sendStrictInt(s, "VideoQMax", engine.VideoQMax);
    if (const QString fps = s.value(QStringLiteral("VideoFPSx")); fps != QLatin1String("-1"))
        if (const auto value = StrictDouble(fps))
            engine.VideoFPS = *value;
    sendStrictInt(s, "AudioBitrate", engine.AudioBitrate);
    sendStrictInt(s, "txtAudioSample", engine.AudioSampleRate);
}
