#pragma once

#include <QString>

#include <optional>

// Reading the number fields of a scenario.
namespace ScenarioNumbers {

// The leading number of a text, read leniently: blanks skipped, an
// optional sign, digits and an optional fraction; no number gives 0
// ("12abc" gives 12, "" gives 0, "-1" gives -1).
double LeadingNumber(const QString &text);

// The text as a 32-bit integer, read strictly: surrounding blanks allowed,
// nothing else; nothing for an empty text, a lone "-", or an out-of-range
// number.
std::optional<qint32> StrictInt32(const QString &text);

// The text as a decimal number (C locale), read strictly.
std::optional<double> StrictDouble(const QString &text);

} // namespace ScenarioNumbers
