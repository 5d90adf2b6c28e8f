#pragma once

#include "cli/ProgressEvents.h"
#include "cli/ProgressLine.h"

#include <QString>

class CliConsole;
class RunRows;
struct CliOptions;

// quorvane-convert's output for people: the log, the progress and the
// texts around the run, on standard output (on standard error when
// standard output carries the JSON events). On a terminal one progress
// line is redrawn in place and log lines are printed above it; when the
// output is no terminal a plain line is printed every tenth of an item.
// --quiet and --progress json show no progress; --quiet shows no log.
// A run of one job and one of several draw different lines (OneJobProgress,
// SeveralJobsProgress).
class TerminalProgress : public ProgressEvents
{
public:
    TerminalProgress(CliConsole &console, const CliOptions &options, const RunRows &rows);

    // Text for people as it is (a header, the summary).
    void print(const QString &text);
    // A log line with its date and time, above the progress line.
    void logLine(const QString &text);
    // Erases the progress line before a message or a question.
    void clearLine() { m_line.clear(); }
    // The line itself, for a question that must clear it.
    ProgressLine &progressLine() { return m_line; }

    static constexpr qint64 kRedrawMs = 200;
    static constexpr int kPlainStep = 10; // percent between plain progress lines

protected:
    // The progress line as it stands.
    virtual QString line() const = 0;
    // Redraws the progress line while the run goes on; unless forced at
    // most every kRedrawMs.
    void draw(bool force);
    void setRunning() { m_running = true; }
    // The run ended: the progress line goes.
    void runEnded();
    // Progress is drawn on a terminal; plainLines(): printed as lines.
    bool drawsLine() const;
    bool plainLines() const;

    const RunRows &m_rows;

private:
    CliConsole &m_console;
    const CliOptions &m_options;
    ProgressLine m_line;
    bool m_running = false;
    qint64 m_lastDraw = 0;
};
