/*
 * Sorts each item's final result into the summary's lists by outcome and renders them, either as a
 * one-line count with optional indented sections per list or as a JSON object of the counts.
 * Failed and not-converted entries are keyed by source, the rest by output path. Warnings and
 * failure reasons live in lists parallel to warned and failed, so each pair must grow together to
 * keep indexes aligned.
 */
#include "cli/ConversionSummary.h"

namespace {

QString Indented(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += QStringLiteral("  ") + line + QLatin1Char('\n');
    return text;
}

// Each entry with its details (reasons, warnings: lines of text) below it.
QString IndentedWithDetails(const QStringList &lines, const QStringList &details)
{
    QString text;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        text += QStringLiteral("  ") + lines[i] + QLatin1Char('\n');
        // value(i) yields an empty string when details is shorter, so a missing entry just prints
        // no detail lines; each detail line is trimmed and indented four spaces.
        const QString detail = details.value(i).trimmed();
        if (detail.isEmpty())
            continue;
        for (const QString &line : detail.split(QLatin1Char('\n')))
            text += QStringLiteral("    ") + line.trimmed() + QLatin1Char('\n');
    }
    return text;
}

} // namespace

void ConversionSummary::add(const QString &source, const RunItemResult &r)
{
    // A Done result with warnings goes only to warned, never also to done; any outcome other than
    // Failed, Done or Skipped lands in notConverted by its source.
    if (r.outcome == RunOutcome::Failed) {
        failed << source;
        failedReasons << r.reason;
    } else if (r.outcome == RunOutcome::Done && !r.warnings.isEmpty()) {
        warned << r.outputPath;
        warnings << r.warnings.join(QLatin1Char('\n'));
    } else if (r.outcome == RunOutcome::Done)
        done << r.outputPath;
    else if (r.outcome == RunOutcome::Skipped)
        skipped << r.outputPath;
    else
        notConverted << source;
}

QString ConversionSummary::text(bool countsOnly) const
{
    // The warned and not-converted counts appear only when non-empty, so 2 done and 1 failed gives
    // "Summary: 2 done, 0 skipped, 1 failed".
    QString text = QStringLiteral("Summary: %1 done, ").arg(done.size());
    if (!warned.isEmpty())
        text += QStringLiteral("%1 converted with a warning, ").arg(warned.size());
    text += QStringLiteral("%1 skipped, %2 failed").arg(skipped.size()).arg(failed.size());
    if (!notConverted.isEmpty())
        text += QStringLiteral(", %1 not converted").arg(notConverted.size());
    text += QLatin1Char('\n');
    if (countsOnly)
        return text;
    if (!done.isEmpty())
        text += QStringLiteral("Converted:\n") + Indented(done);
    if (!warned.isEmpty())
        text += QStringLiteral("Converted with a warning:\n") + IndentedWithDetails(warned, warnings);
    if (!skipped.isEmpty())
        text += QStringLiteral("Skipped (output exists):\n") + Indented(skipped);
    if (!failed.isEmpty())
        text += QStringLiteral("Failed:\n") + IndentedWithDetails(failed, failedReasons);
    if (!notConverted.isEmpty())
        text += QStringLiteral("Not converted:\n") + Indented(notConverted);
    return text;
}

QJsonObject ConversionSummary::counts(qint64 items, int status) const
{
    // List sizes are cast to qint64 so each QJsonObject entry gets a numeric value.
    return {{QStringLiteral("items"), items},
            {QStringLiteral("done"), qint64(done.size())},
            {QStringLiteral("warned"), qint64(warned.size())},
            {QStringLiteral("skipped"), qint64(skipped.size())},
            {QStringLiteral("failed"), qint64(failed.size())},
            {QStringLiteral("not_converted"), qint64(notConverted.size())},
            {QStringLiteral("status"), status}};
}
