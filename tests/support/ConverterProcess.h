#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs the built quorvane-convert (next to the test programs' folder) as a
// real process.
namespace ConverterProcess {

QString program();

struct Result
{
    int exitCode = -1; // -1: it did not start, timed out or crashed
    QByteArray out, err;
};

// Runs it to the end with the arguments (and extra environment entries).
Result run(const QStringList &arguments, const QStringList &environment = {}, int timeoutMs = 240000);

// Every line of a --progress json output as an object; `problem` names the
// first line that is not one JSON object (and the list is then empty).
QList<QJsonObject> jsonEvents(const QByteArray &out, QString *problem);

} // namespace ConverterProcess
