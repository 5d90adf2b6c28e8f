#pragma once

#include "run/RunEvent.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class CliConsole;

// quorvane-convert's machine-readable progress (--progress json): one
// compact JSON object a line on standard output, written whole and flushed,
// so a scheduler or a script can follow a run. Strings are escaped by
// QJsonDocument (quotes, backslashes, line ends and other control
// characters); file names are the program's Unicode paths, so a name byte
// that is not UTF-8 shows as U+FFFD and every line stays valid UTF-8.
//
//   {"event":"start","items":N}
//   {"event":"item","index":i,"source":"...","output":"..."}
//   {"event":"progress","index":i,"percent":p,"fps":f,"eta_s":t}
//   {"event":"done","index":i,"output":"...","warnings":[...]}
//   {"event":"skipped","index":i,"output":"...","reason":"..."}
//   {"event":"failed","index":i,"source":"...","reason":"..."}
//   {"event":"summary","items":N,"done":d,"warned":w,"skipped":s,
//    "failed":f,"not_converted":n,"status":x}
//
// `index` is the item's position (from 1) in the list or among the files
// given, before --shard picks its items, so the events of the tasks of
// one list can be put together.
class JsonProgress
{
public:
    // The "event" names of the lines, in one place: a run event's by its
    // kind (ItemStarted "item", ItemProgress "progress", RunEnded
    // "summary"; empty for a kind that writes no line of its own), an ended
    // item's by its outcome ("done", "skipped", "failed").
    static QString eventName(RunEvent::Kind kind);
    static QString outcomeName(RunOutcome outcome);

    explicit JsonProgress(CliConsole &console)
        : m_console(console)
    {
    }

    void start(int items);
    void item(long index, const QString &source, const QString &output);
    // At most twice a second per item, unless `force` (the item's 100 %).
    void progress(long index, int percent, double fps, long etaSeconds, bool force = false);
    void done(long index, const QString &output, const QStringList &warnings);
    void skipped(long index, const QString &output, const QString &reason);
    void failed(long index, const QString &source, const QString &reason);
    void summary(const QJsonObject &counts);

    static constexpr qint64 kProgressIntervalMs = 500;

private:
    void write(QJsonObject object);

    CliConsole &m_console;
    QHash<long, qint64> m_lastProgress; // per item: when its last progress was written
};
