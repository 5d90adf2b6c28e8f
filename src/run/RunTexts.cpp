/*
 * Builds the fixed texts of the runs, each call a fresh QString. Several are built from the
 * smaller ones: converting uses shownName, copyingRange uses cutTime, errorBox uses errorCode, and
 * caption appends the application title.
 */
#include "run/RunTexts.h"

#include "base/ProductProfile.h"
#include "lists/ItemFormats.h"

namespace {

// A 51-character name shows as its first 50 characters and "...", 53 in all; a name of 50 or fewer
// is shown whole.
constexpr int kMaxShownName = 50;

} // namespace

namespace RunTexts {

QString openError()
{
    return QStringLiteral("Error opening the source file.");
}

QString cannotConvert()
{
    return QStringLiteral("Cannot convert to selected format. Change the codec/rate/resolution etc..");
}

QString abortQuestion()
{
    return QStringLiteral("Abort operation?") + QString(33, QLatin1Char(' '));
}

QString errorBox(const QString &firstLine, long code)
{
    // firstLine follows the colon with no blank added, so any leading blank the caller keeps
    // stays. Code 5 then adds " (5)" before the advice.
    return QStringLiteral("Erorr:") + firstLine + errorCode(code) + QStringLiteral("\n\nFormat is not supported!\n\n")
           + QStringLiteral("Try to set a different Codec, FPS, Rate or the format himself.")
           + QString(17, QLatin1Char(' '));
}

QString errorCode(long code)
{
    return QStringLiteral(" (%1)").arg(code);
}

QString conversionError(long code)
{
    return QStringLiteral("Conversion Error (%1)").arg(code);
}

QString sleepReason()
{
    return QStringLiteral("Converting media files");
}

QString timeLeft(long seconds)
{
    return QStringLiteral("Time Left: ") + SecondsAsTimeString(seconds);
}

QString timeLeftBeforeRun()
{
    return QStringLiteral("Time Left: 00:00:00");
}

QString fps(long framesPerSecond)
{
    return QStringLiteral("FPS:%1").arg(framesPerSecond);
}

QString percent(long value)
{
    // For example, percent(25) gives "25 %", with the blank before the sign.
    return QStringLiteral("%1 %").arg(value);
}

QString total(long current, long count)
{
    // The chained arg calls fill %1 with current and then %2 with count; the first number holds no
    // %, so the second call cannot hit it.
    return QStringLiteral("Total (%1/%2)").arg(current).arg(count);
}

QString caption(const QString &runBarText)
{
    // For example, a bar text of "25 %" gives "(25 %) " followed by the title.
    return QStringLiteral("(") + runBarText + QStringLiteral(") ") + ApplicationTitle();
}

QString shownName(const QString &name)
{
    return name.size() > kMaxShownName ? name.left(kMaxShownName) + QStringLiteral("...") : name;
}

QString preparing()
{
    return QStringLiteral("Preparing...");
}

QString converting(const QString &name)
{
    return QStringLiteral("Converting - ") + shownName(name);
}

QString opening(const QString &name)
{
    return QStringLiteral(" - Opening ") + name;
}

QString startConvert()
{
    return QStringLiteral(" - Start convert...");
}

QString startCopy()
{
    return QStringLiteral(" - Start copy...");
}

QString cutTime(double seconds)
{
    // The output always has three decimals: 2 gives "2.000 s" and 1.23456 gives "1.235 s".
    return QString::number(seconds, 'f', 3) + QStringLiteral(" s");
}

QString copyingRange(double start, double end)
{
    // Only a negative end means the open end; an end of 0 still prints " to 0.000 s".
    return QStringLiteral(" - Copying from ") + cutTime(start)
           + (end < 0 ? QStringLiteral(" to the end") : QStringLiteral(" to ") + cutTime(end));
}

QString success()
{
    return QStringLiteral(" - Success.");
}

QString done()
{
    return QStringLiteral(" - Done.");
}

QString aborted()
{
    return QStringLiteral("Aborted");
}

QString ready()
{
    return QStringLiteral("Ready");
}

QString outputExists()
{
    return QStringLiteral("The output file exists.");
}

} // namespace RunTexts
