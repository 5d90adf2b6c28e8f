#pragma once

#include "run/RunItemResult.h"

#include <QJsonObject>
#include <QStringList>

// What became of the items of a quorvane-convert run, and the summary it
// ends with.
struct ConversionSummary
{
    QStringList done;    // output paths
    QStringList warned;  // output paths converted with a warning
    QStringList warnings; // per entry of warned: its warning lines
    QStringList skipped; // output paths that existed
    QStringList failed;  // source paths (or names)
    QStringList failedReasons; // per entry of failed: why
    QStringList notConverted; // left when the run stopped early

    // Puts an item's final result in its list.
    void add(const QString &source, const RunItemResult &result);
    // "Summary: 2 done, 0 skipped, 1 failed" with, unless `countsOnly`, the
    // lists below it.
    QString text(bool countsOnly) const;
    // The counts of the JSON summary event; `items` counts every input.
    QJsonObject counts(qint64 items, int status) const;
};
