#include "cli/JsonRunEvents.h"

#include "cli/RunRows.h"

#include <QDateTime>

JsonRunEvents::JsonRunEvents(CliConsole &console, const RunRows &rows)
    : m_json(console)
    , m_rows(rows)
{
}

void JsonRunEvents::itemStarted(int row, const QString &outputPath)
{
    m_itemStarted.insert(row, QDateTime::currentMSecsSinceEpoch());
    m_json.item(m_rows.index(row), m_rows.source(row), outputPath);
}

void JsonRunEvents::itemProgress(int row, int percent, long fps)
{
    if (percent <= 0)
        return;
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - m_itemStarted.value(row);
    const long eta = long(qRound64(double(elapsed) * (100 - qMin(percent, 100)) / percent / 1000.0));
    m_json.progress(m_rows.index(row), percent, double(fps), eta, percent >= 100);
}

void JsonRunEvents::itemEnded(int row, const ConversionRun::ItemResult &result)
{
    const long index = m_rows.index(row);
    if (result.outcome == ConversionRun::Outcome::Done)
        m_json.done(index, result.outputPath, result.warnings);
    else if (result.outcome == ConversionRun::Outcome::Skipped)
        m_json.skipped(index, result.outputPath, QStringLiteral("The output file exists."));
    else
        m_json.failed(index, m_rows.source(row), result.reason.isEmpty() ? QStringLiteral("Failed.") : result.reason);
}
