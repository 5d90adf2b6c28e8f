/*
 * Formats sizes, times and percentages for the items grid and reads them back. SizeText picks a
 * unit and hands the scaled value to scaledNumber, the time functions convert in both directions,
 * and PercentText reads its input through DecimalValue.
 */
#include "lists/ItemFormats.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

QString withLocaleDecimal(QString text)
{
    // QString::number always writes '.', so the default locale's separator is swapped in
    // afterwards, giving "41,2 KB" where that separator is a comma.
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

QString scaledNumber(double v)
{
    if (v >= 100)
        return QString::number(std::nearbyint(v), 'f', 0); // default rounding mode: half to even
    if (v >= 10)
        return withLocaleDecimal(QString::number(v, 'f', 1));
    return withLocaleDecimal(QString::number(v, 'f', 2));
}

} // namespace

QString SizeText(double bytes)
{
    // NaN and infinity give "0 bytes". Other values up to 999 are cut to whole bytes, so 512.7
    // shows as "512 bytes".
    if (!std::isfinite(bytes) || bytes <= 999)
        return QString::number(std::isfinite(bytes) ? qint64(bytes) : 0) + QStringLiteral(" bytes");
    static const char *const units[] = {" KB", " MB", " GB", " TB", " PB", " EB", " ZB", " YB"};
    double scale = 1024;
    for (int i = 0; i < 8; ++i) {
        // Example: 1000 bytes is above 999 but within 999 KB, so it shows as "0.98 KB". Anything
        // beyond 999 ZB stays in YB.
        if (bytes <= 999 * scale || i == 7)
            return scaledNumber(bytes / scale) + QLatin1String(units[i]);
        scale *= 1024;
    }
    return QString();
}

QString SecondsAsTimeString(qint64 Seconds)
{
    if (Seconds < 0)
        Seconds = 0;
    const qint64 hours = Seconds / 3600;
    const int minutes = int((Seconds / 60) % 60);
    const int seconds = int(Seconds % 60);
    return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
}

qint64 TimeTextToSeconds(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 3)
        return 0;
    qint64 values[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = parts[i].toLongLong(&ok);
        if (!ok || values[i] < 0 || parts[i].isEmpty())
            return 0;
    }
    if (values[1] > 59 || values[2] > 59 || values[0] > 1000000)
        return 0;
    return values[0] * 3600 + values[1] * 60 + values[2];
}

QString TotalTimeText(qint64 seconds)
{
    QString text = SecondsAsTimeString(seconds);
    // Hours 0 to 9 give seven characters, so 307 seconds becomes "00:05:07"; ten hours or more are
    // left as they are.
    if (text.size() < 8)
        text.prepend(QLatin1Char('0'));
    return text;
}

double DecimalValue(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool valid = false;
    double v = t.toDouble(&valid);
    if (!valid || !std::isfinite(v))
        v = 0;
    if (ok)
        *ok = valid;
    return v;
}

QString PercentText(const QString &percent)
{
    // "-0.4" rounds to -0, which equals 0, so it too shows "%".
    const double v = std::round(DecimalValue(percent)); // half away from zero
    if (v == 0)
        return QStringLiteral("%");
    return QString::number(v, 'f', 0) + QLatin1Char('%');
}
