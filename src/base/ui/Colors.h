#pragma once

#include <QColor>

#include <optional>

// Colours are stored as the system colour value: red in the low byte,
// then green, then blue (R + G*256 + B*65536). Values with the top bit set
// name a system colour (0x80000000 + index), e.g. -2147483633 for the face
// colour of buttons.

qint64 ColorRefFromQColor(const QColor &color);
QColor QColorFromColorRef(qint64 value);

// R*65536 + G*256 + B, the form scripts take.
qint64 RgbNumberFromColorRef(qint64 value);

// Parses the decimal text of a colour value; nothing for an empty or
// invalid text.
std::optional<QColor> ColorFromText(const QString &text);
