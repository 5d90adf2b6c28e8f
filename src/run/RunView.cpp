/*
 * The stamp uses the system locale, so it follows the desktop's date and time settings.
 */
#include "run/RunView.h"

#include <QLocale>

QString LogLineText(const QDateTime &when, const QString &text)
{
    return QLocale::system().toString(when, QLocale::ShortFormat) + QLatin1Char(':') + text;
}
