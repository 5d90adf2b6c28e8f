#pragma once

#include <QString>

// Text forms of the values the items grid shows: file sizes, play times and
// the progress percentage.

// File size as shown in the "Size" column: "512 bytes", "41.2 KB",
// "5.35 MB", ... up to " YB". Each unit holds values up to 999 of it; the
// scaled number is whole (rounded half to even) from 100 on, has one decimal
// from 10 to below 100 and two decimals below 10. The decimal separator is
// the one of the default locale (QLocale()).
QString SizeText(double bytes);

// Whole seconds as H:MM:SS, hours without leading zero ("0:05:07",
// "12:00:00"). Negative values count as 0.
QString SecondsAsTimeString(qint64 Seconds);

// A time text "HH:mm:ss" (hours may have one or more digits) as seconds:
// hours * 3600 + minutes * 60 + seconds. Any other text gives 0.
qint64 TimeTextToSeconds(const QString &text);

// Total time of a list from the sum of its seconds: SecondsAsTimeString
// with a "0" in front when shorter than 8 characters ("00:05:07").
QString TotalTimeText(qint64 seconds);

// A percentage as the progress cell shows it: the number rounded to a whole
// (half away from zero) followed by "%", with no digits for 0 ("45%", "%").
// A text that is not a number counts as 0.
QString PercentText(const QString &percent);

// Reads a decimal number written with "." or ","; nothing valid gives 0.
double DecimalValue(const QString &text, bool *ok = nullptr);
