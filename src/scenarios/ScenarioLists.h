#pragma once

#include "engine/ChoiceLists.h"

#include <QString>
#include <QStringList>

#include <optional>

// The fixed lists a scenario's settings are chosen from, by the scenario's
// field names. The rows (text and token) are the tables of
// engine/ChoiceLists.h; a scenario stores the visible text of an entry and
// the engine receives the entry's position, counted from 1 (audio channels:
// from 0). Every window that shows one of these lists takes it from here,
// so lists of different windows match by position.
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
// nothing for a field that is not a list.
std::optional<ChoiceList> ListOfTag(const QString &tag);

// The texts of a scenario field's list by its tag; empty for a field that is
// not a list.
QStringList ForTag(const QString &tag);

// 1-based position of text in list, 0 when absent (exact comparison).
int PositionOf(const QStringList &list, const QString &text);

} // namespace ScenarioLists
