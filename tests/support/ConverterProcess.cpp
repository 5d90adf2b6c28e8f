#include "support/ConverterProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcess>

namespace ConverterProcess {

QString program()
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/.."))
        .absoluteFilePath(QStringLiteral("quorvane-convert"));
}

Result run(const QStringList &arguments, const QStringList &environment, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.start(program(), arguments);
    Result result;
    if (!process.waitForStarted() || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QList<QJsonObject> jsonEvents(const QByteArray &out, QString *problem)
{
    QList<QJsonObject> events;
    if (!out.isEmpty() && !out.endsWith('\n')) {
        *problem = QStringLiteral("the output does not end with a line end");
        return {};
    }
    const QList<QByteArray> lines = out.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(lines[i], &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            *problem = QStringLiteral("line %1 is not a JSON object (%2): ").arg(i + 1).arg(error.errorString())
                       + QString::fromUtf8(lines[i]);
            return {};
        }
        events << doc.object();
    }
    return events;
}

} // namespace ConverterProcess
