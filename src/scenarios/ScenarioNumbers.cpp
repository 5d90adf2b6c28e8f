/*
 * Parses scenario number fields in two ways: leniently, taking whatever number starts the text, or
 * strictly, accepting only a whole, trimmed number.
 */
#include "scenarios/ScenarioNumbers.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace ScenarioNumbers {

double LeadingNumber(const QString &text)
{
    int i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const int start = i;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    // Only ASCII digits count, and an exponent is not read, so "1e5" gives 1.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(text.mid(start, i - start), &ok);
    // A lone sign, or a text with no digits, fails the conversion and gives 0.
    return ok ? value : 0.0;
}

std::optional<qint32> StrictInt32(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    // The text is read as 64-bit first, so "3000000000" parses and is then refused by the 32-bit
    // range check.
    if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

std::optional<double> StrictDouble(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace ScenarioNumbers
