/*
 * Keeps each running row's share in a map ordered by row, plus a count of ended rows. Start,
 * progress and end events update them, and line() or printPlainLine turn them into text, so
 * running rows always appear in row order.
 */
#include "cli/SeveralJobsProgress.h"

#include "cli/RunRows.h"
#include "scenarios/DestinationNaming.h"

void SeveralJobsProgress::on(const RunEvent &event)
{
    switch (event.kind) {
    case RunEvent::Kind::ItemStarted:
        itemStarted(event.row);
        break;
    case RunEvent::Kind::ItemProgress:
        itemProgress(event.row, event.percent);
        break;
    case RunEvent::Kind::ItemEnded:
        itemEnded(event.row);
        break;
    case RunEvent::Kind::RunEnded:
        runEnded();
        break;
    case RunEvent::Kind::Halted:
    case RunEvent::Kind::Waiting:
        break;
    }
}

void SeveralJobsProgress::itemStarted(int row)
{
    // A started row is listed at 0 % and drawn at once.
    m_runningPercent.insert(row, 0);
    setRunning();
    draw(true);
}

void SeveralJobsProgress::itemProgress(int row, int percent)
{
    m_runningPercent.insert(row, percent);
    // With no terminal, a plain line is printed per new tenth; on a terminal the redraw is
    // unforced and may wait for the redraw limit.
    if (plainLines())
        printPlainLine(row, percent);
    else
        draw(false);
}

void SeveralJobsProgress::itemEnded(int row)
{
    // An ended row leaves the map and from then on counts as a full 100 in the total.
    m_runningPercent.remove(row);
    ++m_endedCount;
    draw(true);
}

QString SeveralJobsProgress::totalText() const
{
    // Ended rows count 100 and running rows their share, divided by the row count with rounding
    // down. For example, 8 rows, 2 ended, running at 45 and 12: (200 + 57) / 8 = 32, giving "Total
    // 2/8 done 32 %". qMax avoids dividing by zero.
    const int n = qMax(1, m_rows.count());
    long sum = long(m_endedCount) * 100;
    for (const int percent : m_runningPercent)
        sum += percent;
    return QStringLiteral("Total %1/%2 done %3 %").arg(m_endedCount).arg(n).arg(sum / n);
}

QString SeveralJobsProgress::line() const
{
    QString text = totalText();
    for (auto it = m_runningPercent.cbegin(); it != m_runningPercent.cend(); ++it)
        text += QStringLiteral(" | [%1] ").arg(m_rows.index(it.key())) + FileNameOfPath(m_rows.source(it.key()))
                + QStringLiteral(" %1 %").arg(it.value());
    return text;
}

void SeveralJobsProgress::printPlainLine(int row, int percent)
{
    // Steps are kept per row and default to -1, so each row's first progress prints; a later share
    // in the same tenth prints nothing.
    const int step = percent / kPlainStep;
    if (step <= m_plainSteps.value(row, -1))
        return;
    m_plainSteps.insert(row, step);
    print(QStringLiteral("[%1] ").arg(m_rows.index(row)) + FileNameOfPath(m_rows.source(row))
          + QStringLiteral(": %1 % (").arg(percent) + totalText() + QStringLiteral(")\n"));
}
