/*
 * Records what a run shows into public lists and counters, mostly by appending. closeAbortQuestion
 * and askOverwrite also pass through to DefaultRunView.
 */
#include "support/RecordingRunView.h"

QString RecordingRunView::lastState(int row) const
{
    // Searches backwards so the newest state wins. The colon ends the prefix, so row 1 ("1:")
    // never matches "10:Done.". A percentage keeps its trailing %.
    const QString prefix = QString::number(row) + QLatin1Char(':');
    for (qsizetype i = states.size() - 1; i >= 0; --i)
        if (states[i].startsWith(prefix))
            return states[i].mid(prefix.size());
    return QString();
}

void RecordingRunView::currentLabel(const QString &text)
{
    currents << text;
    if (onLabel)
        onLabel(text);
}

void RecordingRunView::runBar(int value, int maximum, const QString &text)
{
    runValues << value;
    runTexts << text;
    runMax = maximum;
}

void RecordingRunView::closeAbortQuestion()
{
    ++questionsClosed;
    DefaultRunView::closeAbortQuestion();
}

void RecordingRunView::itemState(int row, const QString &text, bool percent)
{
    // For example, row 2 with text 50 and percent set is stored as "2:50%".
    states << QStringLiteral("%1:%2%3").arg(row).arg(text, percent ? QStringLiteral("%") : QString());
    if (onItemState)
        onItemState(row, text);
}

OverwriteAnswer RecordingRunView::askOverwrite(const QString &path)
{
    overwriteAsked << path;
    if (!overwriteAnswers.isEmpty())
        return overwriteAnswers.takeFirst();
    // Queued answers are used first, then the fixed answer, and only after that the dialogs
    // service.
    return overwrite ? *overwrite : DefaultRunView::askOverwrite(path);
}

void RecordingRunView::itemError(int row, long code, const QString &text)
{
    errors << QStringLiteral("%1:%2:%3").arg(row).arg(code).arg(text);
}

void RecordingRunView::runEvent(const RunEvent &event)
{
    events << event;
    switch (event.kind) {
    case RunEvent::Kind::Halted:
        ++halts;
        break;
    case RunEvent::Kind::Waiting:
        ++waits;
        break;
    case RunEvent::Kind::RunEnded:
        // Stores 1 when the run ended without end-of-job events, which lastEndAborted treats as
        // aborted. The tally is overwritten by each RunEnded event.
        ended << (event.endEvents ? 0 : 1);
        tally = event.tally;
        break;
    case RunEvent::Kind::ItemStarted:
    case RunEvent::Kind::ItemProgress:
    case RunEvent::Kind::ItemEnded:
        break;
    }
}

QList<RunEvent> RecordingRunView::eventsOf(RunEvent::Kind kind) const
{
    QList<RunEvent> found;
    for (const RunEvent &event : events)
        if (event.kind == kind)
            found << event;
    return found;
}
