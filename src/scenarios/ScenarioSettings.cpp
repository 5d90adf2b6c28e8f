/*
 * Defines the scenario's fields once, as a table of tag, editor control, kind and initial text,
 * and keeps a scenario as one text per field. The table's order is the index space:
 * ScenarioSettings stores its texts at the same positions. Lookups by tag go through
 * ScenarioFieldIndex to reach them.
 */
#include "scenarios/ScenarioSettings.h"

namespace {

ScenarioFieldInfo field(const char *tag, const char *control, ScenarioFieldInfo::Kind kind, const char *initial)
{
    return {QLatin1String(tag), QLatin1String(control), kind, QLatin1String(initial)};
}

QVector<ScenarioFieldInfo> makeFields()
{
    using K = ScenarioFieldInfo;
    // The order here is both the file order and the index of every value. Inserting or moving an
    // entry shifts the indices of every entry after it.
    return {
        field("Prefix", "cboPrefix", K::List, "[file_name].[convert_extension]"),
        field("ConvertTo", "cboConvertTo", K::List, "AVI - Audio-Video Interleave"),
        field("VideoCodec", "cboVideoCodec", K::List, "As Default"),
        field("VideoResolution", "cboVideoResolution", K::List, "As Default"),
        field("ManualRes", "chkManualRes", K::Check, "1"),
        field("ManualResX", "txtManualResX", K::Number, "-1"),
        field("ManualResY", "txtManualResY", K::Number, "-1"),
        field("VideoRate", "cboVideoRate", K::List, "As Default"),
        field("VideoAspect", "cboVideoAspect", K::List, "As Default"),
        field("VideoFPS", "cboVideoFPS", K::List, "As Default"),
        field("VideoBitrate", "txtVideoBitrate", K::Number, "-1"),
        field("VideoMinRate", "txtVideoMinRate", K::Number, "-1"),
        field("VideoMaxRate", "txtVideoMaxRate", K::Number, "-1"),
        field("VideoBufferSize", "txtVideoBufferSize", K::Number, "-1"),
        field("VideoQMin", "txtVideoQMin", K::Number, "-1"),
        field("VideoQMax", "txtVideoQMax", K::Number, "-1"),
        field("VideoFPSx", "txtVideoFPSx", K::Number, "-1"),
        field("AudioCodec", "cboAudioCodec", K::List, "As Default"),
        field("AudioRate", "cboAudioRate", K::List, "As Default"),
        field("AudioBitrate", "txtAudioBitrate", K::Number, "-1"),
        field("AudioSample", "cboAudioSample", K::List, "As Default"),
        field("txtAudioSample", "txtAudioSample", K::Number, "-1"),
        field("AudioChannels", "cboAudioChannels", K::List, "As Default"),
        field("AudioProfile", "cboAudioProfile", K::List, "As Default"),
    };
}

} // namespace

const QVector<ScenarioFieldInfo> &ScenarioFields()
{
    // Built on first use and shared afterwards. A function-local static is initialised once, even
    // with concurrent callers.
    static const QVector<ScenarioFieldInfo> fields = makeFields();
    return fields;
}

int ScenarioFieldIndex(const QString &tag)
{
    const auto &fields = ScenarioFields();
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].tag == tag)
            return i;
    return -1;
}

ScenarioSettings::ScenarioSettings()
{
    // One text per field, in table order, so m_values[i] belongs to ScenarioFields()[i].
    for (const ScenarioFieldInfo &f : ScenarioFields())
        m_values << f.initial;
}

QString ScenarioSettings::value(const QString &tag) const
{
    // An unknown tag gives index -1, for which value(int) returns an empty string.
    return value(ScenarioFieldIndex(tag));
}

void ScenarioSettings::setValue(const QString &tag, const QString &text)
{
    setValue(ScenarioFieldIndex(tag), text);
}

void ScenarioSettings::setValue(int index, const QString &text)
{
    // Out-of-range indices are ignored, including -1 from an unknown tag.
    if (index >= 0 && index < m_values.size())
        m_values[index] = text;
}
