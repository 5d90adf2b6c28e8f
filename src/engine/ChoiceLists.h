#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The lists a scenario's settings are chosen from, one table of rows each, in
// the order the scenario editor shows them. A scenario stores a row's text;
// the engine receives the row's position (from 1; the audio channels from 0)
// and finds what the row makes in its own columns, which are keyed by the
// row's token (engine/ffmpeg/EngineChoices.cpp), so a row is written once and
// its place in the list is its place for the engine too.
//
// A new entry is a row here, its columns under the same token in
// EngineChoices.cpp and its line in docs/engine-choices.md;
// tests/scenarios/tst_listtables.cpp fails until all three agree.

// One entry of a list.
struct ChoiceRow
{
    QString text;  // as the list shows it and a scenario stores it: "DivX Codec"
    QString token; // stable name of the entry for code and tests: "divx"
};

enum class ChoiceList {
    NameTemplate,      // file-name templates (scenario field "Prefix"); not read by the engine
    DestinationFormat, // the rows of DestinationFormats(); engine OutputFormat
    VideoCodec,        // engine VideoCodec
    VideoResolution,   // engine VideoResolution
    VideoRate,         // engine VideoRatePreset
    VideoAspect,       // engine VideoAspect
    FrameRate,         // engine VideoFPSPreset
    AudioCodec,        // engine AudioCodec
    AudioRate,         // engine AudioRatePreset
    SampleRate,        // engine AudioSamplePreset
    AudioChannels,     // engine AudioChannels, counted from 0
    AacProfile,        // stored and edited only; not read by the engine
};

// Every list, in the order above.
const QVector<ChoiceList> &AllChoiceLists();

// The rows of a list, in the order shown.
const QVector<ChoiceRow> &ChoiceRows(ChoiceList list);

// The engine's number of a list's first row: 0 for the audio channels, 1 for
// every other list.
int EngineFirstPosition(ChoiceList list);

// 1-based position of the row with that token or text in the list, 0 when
// there is none (exact comparison).
int ChoicePositionOfToken(ChoiceList list, const QString &token);
int ChoicePositionOfText(ChoiceList list, const QString &text);

// The engine's number of the row with that token (its position counted
// from EngineFirstPosition), -1 when there is none.
long EnginePositionOfToken(ChoiceList list, const QString &token);

// The row with that token, nullptr when there is none.
const ChoiceRow *ChoiceRowOfToken(ChoiceList list, const QString &token);

// The texts of a list's rows, in order.
QStringList ChoiceTexts(ChoiceList list);
