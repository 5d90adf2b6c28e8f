#include "support/RecordingRunView.h"

QString RecordingRunView::lastState(int row) const
{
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
    states << QStringLiteral("%1:%2%3").arg(row).arg(text, percent ? QStringLiteral("%") : QString());
    if (onItemState)
        onItemState(row, text);
}

OverwriteAnswer RecordingRunView::askOverwrite(const QString &path)
{
    overwriteAsked << path;
    if (!overwriteAnswers.isEmpty())
        return overwriteAnswers.takeFirst();
    return overwrite ? *overwrite : DefaultRunView::askOverwrite(path);
}

void RecordingRunView::itemError(int row, long code, const QString &text)
{
    errors << QStringLiteral("%1:%2:%3").arg(row).arg(code).arg(text);
}
