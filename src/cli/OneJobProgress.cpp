/*
 * Keeps the state of the item now running (its row, share, time left, frames per second and what
 * it does) and builds the converter-style line from it. Item events update that state and redraw
 * through TerminalProgress::draw; when the output is no terminal, printPlainLine prints a line at
 * each new tenth instead. A progress event for a row other than the last started one is ignored.
 */
#include "cli/OneJobProgress.h"

#include "cli/RunRows.h"
#include "run/RunTexts.h"
#include "scenarios/DestinationNaming.h"

#include <cmath>

namespace {

constexpr int kBarWidth = 20;

} // namespace

void OneJobProgress::on(const RunEvent &event)
{
    switch (event.kind) {
    case RunEvent::Kind::ItemStarted:
        itemStarted(event.row);
        break;
    case RunEvent::Kind::ItemProgress:
        itemProgress(event.row, event.percent, event.fps, event.etaSeconds);
        break;
    case RunEvent::Kind::ItemEnded:
        itemEnded();
        break;
    case RunEvent::Kind::RunEnded:
        runEnded();
        break;
    case RunEvent::Kind::Halted:
    case RunEvent::Kind::Waiting:
        break;
    }
}

void OneJobProgress::itemStarted(int row)
{
    // A new item starts from nothing: share 0 and plain step -1, so its first progress event
    // prints a plain line even at 0 %.
    m_row = row;
    m_percent = 0;
    m_lastPlainStep = -1;
    m_current = RunTexts::preparing();
    setRunning();
    draw(true);
}

void OneJobProgress::itemProgress(int row, int percent, long fps, long etaSeconds)
{
    if (row != m_row)
        return;
    m_fps = RunTexts::fps(fps);
    m_current = m_rows.doing(row);
    m_timeLeft = RunTexts::timeLeft(etaSeconds);
    // A new share is always shown; repeats wait for the next redraw.
    const bool changed = percent != m_percent;
    m_percent = percent;
    // An unchanged share gives an unforced draw, which the redraw limit may skip.
    draw(changed);
    if (plainLines())
        printPlainLine();
}

void OneJobProgress::itemEnded()
{
    // The item ended, so its time left is set from 0 and the line is redrawn at once.
    m_timeLeft = RunTexts::timeLeft(0);
    draw(true);
}

QString OneJobProgress::totalText() const
{
    return RunTexts::total(m_row, m_rows.count());
}

// The run's share done: the items before this one and this one's share.
QString OneJobProgress::runText() const
{
    // Items before this row count 100 each. For example, row 2 of 8 at 52 % gives 152 / 8 = 19 %,
    // and std::max keeps a run of no rows from dividing by zero.
    const double done = double(m_row - 1) * 100 + m_percent;
    return QStringLiteral("%1 %").arg(std::lround(std::nearbyint(done / std::max(1, m_rows.count()))));
}

QString OneJobProgress::line() const
{
    // qBound keeps the bar at 20 characters: 31 % gives 31 * 20 / 100 = 6 '#' and 14 '-'.
    const int filled = qBound(0, m_percent, 100) * kBarWidth / 100;
    return totalText() + QLatin1Char(' ') + runText() + QStringLiteral(" [") + QString(filled, QLatin1Char('#'))
           + QString(kBarWidth - filled, QLatin1Char('-')) + QStringLiteral("] ") + QString::number(m_percent)
           + QStringLiteral(" %  ") + m_timeLeft + QStringLiteral("  ") + m_fps + QStringLiteral("  ") + m_current;
}

// Not a terminal: one plain line every tenth of the item.
void OneJobProgress::printPlainLine()
{
    // 37 % is step 3, printed only the first time step 3 is reached. A jump from 15 % to 47 %
    // prints one line, at step 4.
    const int step = m_percent / kPlainStep;
    if (step <= m_lastPlainStep)
        return;
    m_lastPlainStep = step;
    QString text = totalText() + QLatin1Char(' ') + FileNameOfPath(m_rows.source(m_row)) + QStringLiteral(": ")
                   + QString::number(m_percent) + QStringLiteral(" % (run ") + runText() + QLatin1Char(')');
    // The time left is appended only when RunTexts gave some text.
    if (!m_timeLeft.isEmpty())
        text += QLatin1Char(' ') + m_timeLeft;
    print(text + QLatin1Char('\n'));
}
