/*
 * Decides whether an existing output is replaced. The options answer without a question; otherwise
 * the question goes to standard error and lines are read until a known answer comes. unanswered()
 * and cancelled() tell how a Cancel came about.
 */
#include "cli/OverwritePrompt.h"

#include "cli/CliConsole.h"
#include "cli/ProgressLine.h"

OverwritePrompt::OverwritePrompt(CliConsole &console, CliOptions::Existing existing, ProgressLine &line)
    : m_console(console)
    , m_existing(existing)
    , m_line(line)
{
}

OverwriteAnswer OverwritePrompt::ask(const QString &path)
{
    // Reset at each question, so unanswered() speaks of the last call only, while m_cancelled
    // stays set once cancel was typed.
    m_unanswered = false;
    if (m_existing == CliOptions::Existing::Overwrite)
        return OverwriteAnswer::Overwrite;
    if (m_existing == CliOptions::Existing::Skip || !m_console.canAsk())
        return OverwriteAnswer::Skip;
    // The progress line is erased first so the question is not written over it.
    m_line.clear();
    for (;;) {
        m_console.err(OverwriteQuestionText(path) + QStringLiteral(" [y]es / [n]o / [c]ancel: "));
        const std::optional<QString> line = m_console.readLine();
        if (!line || ReceivedInterrupt() != 0) {
            m_unanswered = true;
            return OverwriteAnswer::Cancel;
        }
        // Answers are trimmed and case-insensitive (" Yes " counts as yes); any other text asks
        // again.
        const QString answer = line->trimmed().toLower();
        if (answer == QLatin1String("y") || answer == QLatin1String("yes"))
            return OverwriteAnswer::Overwrite;
        if (answer == QLatin1String("n") || answer == QLatin1String("no"))
            return OverwriteAnswer::Skip;
        if (answer == QLatin1String("c") || answer == QLatin1String("cancel")) {
            m_cancelled = true;
            return OverwriteAnswer::Cancel;
        }
    }
}
