#pragma once

#include <QString>
#include <QtGlobal>

// The number rules of the runs.

// A value to the nearest 32-bit integer, halves to the even one; values
// beyond the range give its end, a value that is not finite gives 0.
qint32 NearestInt32(double value);

// A number read the lenient way (leading blanks, sign, digits, decimals,
// exponent; the rest ignored; 0 when none), to the nearest 32-bit integer,
// halves to the even one.
qint32 LenientWholeNumber(const QString &text);
