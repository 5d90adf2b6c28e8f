/*
 * Turns doubles and loosely written text into 32-bit integers. NearestInt32 rounds and clamps.
 * LenientWholeNumber scans the longest leading number it accepts and passes only that prefix to
 * NearestInt32, so trailing text never reaches the conversion.
 */
#include "run/RunNumbers.h"

#include <cmath>
#include <limits>

qint32 NearestInt32(double value)
{
    // NaN and the infinities return 0 here, before any comparison; a NaN fails both range tests
    // and would reach the cast.
    if (!std::isfinite(value))
        return 0;
    // For example, 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    const double rounded = std::nearbyint(value); // the default rounding mode sends halves to even
    // The clamping comes before the cast because casting an out-of-range double to an integer is
    // undefined.
    if (rounded > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    if (rounded < std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::min();
    return qint32(rounded);
}

qint32 LenientWholeNumber(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    auto digits = [&] {
        const qsizetype from = i;
        // Only ASCII digits count, since QChar::isDigit also accepts other scripts' digits.
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
            ++i;
        return i > from;
    };
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    bool any = digits();
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        // At least one digit is needed on either side of the point: "." gives 0, ".5" gives 0
        // (half to even), "-1.5" gives -2.
        any = digits() || any;
    }
    if (!any)
        return 0;
    qsizetype end = i;
    // The exponent joins the prefix only when digits follow it: "12e" reads 12, while "1e3x" reads
    // 1000.
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
        if (digits())
            end = i;
    }
    return NearestInt32(t.left(end).toDouble());
}
