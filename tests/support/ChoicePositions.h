#pragma once

#include "engine/ChoiceLists.h"

#include <QString>

// The engine's number of a scenario list's row, named by the row's token
// (or its text), so a test keeps naming the same row when rows are added
// to a list. A name the list does not hold ends the test program at once.
namespace Choice {

long position(ChoiceList list, const QString &token);
long positionOfText(ChoiceList list, const QString &text);

// The lists tests name most, by token: format("MP4"), videoCodec("divx"),
// resolution("640x480"), channels("stereo") ...
long format(const QString &token);
long videoCodec(const QString &token);
long resolution(const QString &token);
long videoRate(const QString &token);
long aspect(const QString &token);
long frameRate(const QString &token);
long audioCodec(const QString &token);
long audioRate(const QString &token);
long sampleRate(const QString &token);
long channels(const QString &token);

} // namespace Choice
