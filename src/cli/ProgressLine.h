#pragma once

#include <QString>

class CliConsole;

// The one progress line a terminal shows, redrawn in place: a carriage
// return, the text cut to the terminal's width, and an erase to the end of
// the line. Anything else printed clears it first.
class ProgressLine
{
public:
    explicit ProgressLine(CliConsole &console)
        : m_console(console)
    {
    }

    void show(QString text);
    // Erases the line when it is shown.
    void clear();
    bool shown() const { return m_shown; }

private:
    CliConsole &m_console;
    bool m_shown = false;
};
