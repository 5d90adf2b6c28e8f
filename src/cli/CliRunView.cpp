/*
 * Shows a run on the console: a progress display chosen by whether several jobs run, an overwrite
 * prompt and, with --progress json, a JSON event writer. Run events are fanned out through
 * m_outputs to the terminal display and the JSON writer in that order. Ended items have their
 * result rewritten first, so pending or aborted items get a reason whose wording depends on
 * whether a signal was noted, and every reason is reduced to plain lines. Halt and run-end events
 * are also passed to the onHalt and onEnded callbacks when set.
 */
#include "cli/CliRunView.h"

#include "cli/CliConsole.h"
#include "cli/JsonRunEvents.h"
#include "cli/OneJobProgress.h"
#include "cli/OverwritePrompt.h"
#include "cli/RunRows.h"
#include "cli/SeveralJobsProgress.h"
#include "scenarios/DestinationNaming.h"

// "a\r\nb\r" becomes "a\nb": CRLF turns into LF, lone CRs are dropped and outer whitespace is
// trimmed.
QString PlainLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.remove(QLatin1Char('\r'));
    return text.trimmed();
}

CliRunView::CliRunView(CliConsole &console, const CliOptions &options, const RunRows &rows, bool severalJobs)
    : m_console(console)
    , m_rows(rows)
{
    if (severalJobs)
        m_terminal = std::make_unique<SeveralJobsProgress>(console, options, rows);
    else
        m_terminal = std::make_unique<OneJobProgress>(console, options, rows);
    // The terminal display is added before the JSON writer, so it sees each event first.
    m_outputs.add(*m_terminal);
    m_prompt = std::make_unique<OverwritePrompt>(console, options.existing, m_terminal->progressLine());
    if (!options.jsonProgress)
        return;
    m_json = std::make_unique<JsonRunEvents>(console, rows);
    m_outputs.add(*m_json);
}

CliRunView::~CliRunView() = default;

bool CliRunView::cancelled() const
{
    return m_prompt->cancelled();
}

void CliRunView::logLine(const QString &text)
{
    m_terminal->logLine(text);
}

void CliRunView::itemError(int row, long code, const QString &text)
{
    m_terminal->clearLine();
    m_console.err(FileNameOfPath(m_rows.source(row)) + QStringLiteral(": ") + PlainLines(text)
                  + QStringLiteral(" (%1)\n").arg(code));
}

OverwriteAnswer CliRunView::askOverwrite(const QString &path)
{
    // Paths under m_ownFolder are overwritten without asking; paths already in m_decided reuse the
    // stored answer.
    if (!m_ownFolder.isEmpty() && path.startsWith(m_ownFolder))
        return OverwriteAnswer::Overwrite;
    if (const auto decided = m_decided.constFind(path); decided != m_decided.constEnd())
        return decided.value();
    const OverwriteAnswer answer = m_prompt->ask(path);
    // An unanswered question ends the prompt line and records whatever signal has been noted so
    // far.
    if (m_prompt->unanswered()) {
        m_console.err(QStringLiteral("\n"));
        noteSignal(ReceivedInterrupt());
    }
    return answer;
}

void CliRunView::showMessage(const QString &text)
{
    m_terminal->clearLine();
    m_console.err(PlainLines(text) + QLatin1Char('\n'));
}

void CliRunView::noteSignal(int signalNumber)
{
    // Only the first non-zero signal is kept; passing 0 while none is noted changes nothing.
    if (m_signal == 0)
        m_signal = signalNumber;
}

RunItemResult CliRunView::finalResult(RunItemResult result) const
{
    if (result.outcome == RunOutcome::Pending || result.outcome == RunOutcome::Aborted)
        result.reason = m_signal != 0 ? QStringLiteral("Aborted: the run was interrupted.")
                                      : QStringLiteral("Not converted: the run was stopped.");
    result.reason = PlainLines(result.reason);
    return result;
}

void CliRunView::runEvent(const RunEvent &event)
{
    switch (event.kind) {
    case RunEvent::Kind::ItemStarted:
    case RunEvent::Kind::ItemProgress:
    case RunEvent::Kind::Waiting:
        m_outputs.on(event);
        break;
    case RunEvent::Kind::Halted:
        if (onHalt)
            onHalt(event.row);
        break;
    case RunEvent::Kind::ItemEnded: {
        RunEvent ended = event;
        ended.result = finalResult(event.result);
        // m_ended keeps each row's final result, the same one the outputs receive.
        m_ended.insert(event.row, ended.result);
        m_outputs.on(ended);
        break;
    }
    case RunEvent::Kind::RunEnded:
        m_outputs.on(event);
        if (onEnded)
            onEnded(event.tally);
        break;
    }
}

void CliRunView::onItemLog(int row, const QString &text)
{
    // E.g. item index 3 with "done" gives "[3] done"; a text already starting with a space is not
    // given a second one.
    logLine(QStringLiteral("[%1]").arg(m_rows.index(row))
            + (text.startsWith(QLatin1Char(' ')) ? text : QLatin1Char(' ') + text));
}

void CliRunView::onItemMessage(int, const QString &text)
{
    // Only the first item message of the run is shown; later ones are dropped.
    if (m_messageShown)
        return;
    m_messageShown = true;
    showMessage(text);
}
