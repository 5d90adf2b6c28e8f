/*
 * Writes a run's progress as one compact JSON object per line through the console's out, each
 * carrying an "event" field. start, item, progress, done, skipped, failed and summary build their
 * objects and pass them to write. Names for item, progress and summary come from eventName, and
 * names for the outcome events come from outcomeName. Progress lines are limited per item index by
 * the time of the last one written.
 */
#include "cli/JsonProgress.h"

#include "cli/CliConsole.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

QString JsonProgress::eventName(RunEvent::Kind kind)
{
    switch (kind) {
    case RunEvent::Kind::ItemStarted:
        return QStringLiteral("item");
    case RunEvent::Kind::ItemProgress:
        return QStringLiteral("progress");
    case RunEvent::Kind::RunEnded:
        return QStringLiteral("summary");
    // These kinds get an empty name here; an ended item is written under its outcome's name
    // instead.
    case RunEvent::Kind::ItemEnded: // by the outcome
    case RunEvent::Kind::Halted:
    case RunEvent::Kind::Waiting:
        break;
    }
    return QString();
}

QString JsonProgress::outcomeName(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Done:
        return QStringLiteral("done");
    case RunOutcome::Skipped:
        return QStringLiteral("skipped");
    case RunOutcome::Failed:
    case RunOutcome::Aborted:
    case RunOutcome::Pending:
        break;
    }
    // Failed, Aborted and Pending all write "failed", so an aborted item appears as failed in the
    // stream.
    return QStringLiteral("failed");
}

void JsonProgress::write(QJsonObject object)
{
    // Compact output holds each object on one line and the newline ends it, so a reader can parse
    // the stream line by line.
    m_console.out(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + QLatin1Char('\n'));
}

void JsonProgress::start(int items)
{
    write({{QStringLiteral("event"), QStringLiteral("start")}, {QStringLiteral("items"), items}});
}

void JsonProgress::item(long index, const QString &source, const QString &output)
{
    write({{QStringLiteral("event"), eventName(RunEvent::Kind::ItemStarted)},
           {QStringLiteral("index"), qint64(index)},
           {QStringLiteral("source"), source},
           {QStringLiteral("output"), output}});
}

void JsonProgress::progress(long index, int percent, double fps, long etaSeconds, bool force)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto last = m_lastProgress.constFind(index);
    // The first report for an index is always written; later ones wait kProgressIntervalMs after
    // the last written one unless `force` is set. Skipped calls leave the stored time alone, so
    // steady calls give one line per interval.
    if (!force && last != m_lastProgress.constEnd() && now - last.value() < kProgressIntervalMs)
        return;
    m_lastProgress.insert(index, now);
    write({{QStringLiteral("event"), eventName(RunEvent::Kind::ItemProgress)},
           {QStringLiteral("index"), qint64(index)},
           {QStringLiteral("percent"), percent},
           {QStringLiteral("fps"), fps},
           {QStringLiteral("eta_s"), qint64(etaSeconds)}});
}

void JsonProgress::done(long index, const QString &output, const QStringList &warnings)
{
    QJsonObject object{{QStringLiteral("event"), outcomeName(RunOutcome::Done)},
                       {QStringLiteral("index"), qint64(index)},
                       {QStringLiteral("output"), output}};
    if (!warnings.isEmpty())
        object.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(warnings));
    write(object);
}

void JsonProgress::skipped(long index, const QString &output, const QString &reason)
{
    write({{QStringLiteral("event"), outcomeName(RunOutcome::Skipped)},
           {QStringLiteral("index"), qint64(index)},
           {QStringLiteral("output"), output},
           {QStringLiteral("reason"), reason}});
}

void JsonProgress::failed(long index, const QString &source, const QString &reason)
{
    write({{QStringLiteral("event"), outcomeName(RunOutcome::Failed)},
           {QStringLiteral("index"), qint64(index)},
           {QStringLiteral("source"), source},
           {QStringLiteral("reason"), reason}});
}

void JsonProgress::summary(const QJsonObject &counts)
{
    QJsonObject object = counts;
    // The event name is inserted after copying, so an "event" key in `counts` is overwritten.
    object.insert(QStringLiteral("event"), eventName(RunEvent::Kind::RunEnded));
    write(object);
}
