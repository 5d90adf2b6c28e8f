/*
 * Shared output for people. print sends text to standard output, or to standard error when the
 * JSON events use standard output. logLine puts a dated line above the progress line and redraws
 * it, and draw limits how often the subclass's line() is shown, drawing only while the run goes on
 * and on a terminal.
 */
#include "cli/TerminalProgress.h"

#include "cli/CliConsole.h"
#include "cli/CliOptions.h"
#include "run/RunView.h"

#include <QDateTime>

TerminalProgress::TerminalProgress(CliConsole &console, const CliOptions &options, const RunRows &rows)
    : m_rows(rows)
    , m_console(console)
    , m_options(options)
    , m_line(console)
{
}

void TerminalProgress::print(const QString &text)
{
    if (m_options.jsonProgress)
        m_console.err(text);
    else
        m_console.out(text);
}

void TerminalProgress::logLine(const QString &text)
{
    if (m_options.quiet)
        return;
    // Whether the line was on screen is read before clearing, so it is redrawn only if it was
    // shown.
    const bool redraw = m_line.shown();
    m_line.clear();
    print(LogLineText(QDateTime::currentDateTime(), text) + QLatin1Char('\n'));
    if (redraw)
        draw(true);
}

void TerminalProgress::runEnded()
{
    m_line.clear();
    m_running = false;
}

bool TerminalProgress::drawsLine() const
{
    return !m_options.quiet && !m_options.jsonProgress && m_console.outIsTerminal();
}

bool TerminalProgress::plainLines() const
{
    return !m_options.quiet && !m_options.jsonProgress && !m_console.outIsTerminal();
}

void TerminalProgress::draw(bool force)
{
    // Nothing is drawn when the output is quiet, JSON or not a terminal, or before setRunning()
    // and after runEnded().
    if (!drawsLine() || !m_running)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // For example, a draw at 1000 ms followed by an unforced one at 1150 ms skips the second (150
    // < 200); one at 1200 ms is shown. Forced draws, and a line not yet shown, always go through.
    if (!force && m_line.shown() && now - m_lastDraw < kRedrawMs)
        return;
    m_lastDraw = now;
    m_line.show(line());
}
