#include "cli/JsonRunEvents.h"

#include "cli/RunRows.h"
#include "run/RunTexts.h"

JsonRunEvents::JsonRunEvents(CliConsole &console, const RunRows &rows)
    : m_json(console)
    , m_rows(rows)
{
}

void JsonRunEvents::itemStarted(int row, const QString &outputPath)
{
    m_json.item(m_rows.index(row), m_rows.source(row), outputPath);
}

void JsonRunEvents::itemProgress(int row, int percent, long fps, long etaSeconds)
{
    if (percent <= 0)
        return;
    m_json.progress(m_rows.index(row), percent, double(fps), etaSeconds, percent >= 100);
}

void JsonRunEvents::itemEnded(int row, const ConversionRun::ItemResult &result)
{
    const long index = m_rows.index(row);
    if (result.outcome == ConversionRun::Outcome::Done)
        m_json.done(index, result.outputPath, result.warnings);
    else if (result.outcome == ConversionRun::Outcome::Skipped)
        m_json.skipped(index, result.outputPath, RunTexts::outputExists());
    else
        m_json.failed(index, m_rows.source(row), result.reason.isEmpty() ? QStringLiteral("Failed.") : result.reason);
}
