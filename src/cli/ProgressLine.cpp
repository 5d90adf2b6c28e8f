/*
 * Draws and erases the terminal's single progress line, keeping track of whether it is on screen.
 */
#include "cli/ProgressLine.h"

#include "cli/CliConsole.h"

#include <QtGlobal>

void ProgressLine::show(QString text)
{
    // The last column is left free, and the text is never cut below 10 characters.
    text.truncate(qMax(10, m_console.columns() - 1));
    m_console.out(QStringLiteral("\r") + text + QStringLiteral("\x1b[K"));
    m_shown = true;
}

void ProgressLine::clear()
{
    if (m_shown)
        m_console.out(QStringLiteral("\r\x1b[K"));
    m_shown = false;
}
