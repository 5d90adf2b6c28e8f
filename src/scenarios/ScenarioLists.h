#pragma once

#include <QString>
#include <QStringList>

// The fixed lists a scenario's settings are chosen from. A scenario stores
// the visible text of an entry; the engine receives the entry's position,
// counted from 1 (audio channels: from 0). Every window that shows one of
// these lists takes it from here, so lists of different windows match by
// position. The engine maps each position through its own tables
// (engine/ffmpeg/EngineChoices.h); tests/scenarios/tst_listtables.cpp proves
// they agree row by row.
namespace ScenarioLists {

QStringList Prefix();          // file-name templates
QStringList ConvertTo();       // destination formats: the texts of DestinationFormats()
QStringList VideoCodec();
QStringList VideoResolution();
QStringList VideoRate();
QStringList VideoAspect();
QStringList VideoFPS();
QStringList AudioCodec();
QStringList AudioRate();
QStringList AudioSample();
QStringList AudioChannels();
QStringList AudioProfile();

// The list of a scenario field by its tag ("ConvertTo", "VideoCodec", ...);
// empty for a field that is not a list.
QStringList ForTag(const QString &tag);

// 1-based position of text in list, 0 when absent (exact comparison).
int PositionOf(const QStringList &list, const QString &text);

} // namespace ScenarioLists
