/*
 * Starts the built quorvane-convert, or another program, as a child process with an adjusted
 * environment. run and runProgram wait for its end and collect a Result. Running lets a test read
 * output while the process runs, send it signals and wait for a condition. It kills the process if
 * the test drops it still running. jsonEvents splits a --progress json output into one object per
 * line.
 */
#include "support/ConverterProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcessEnvironment>

#include <csignal>

namespace ConverterProcess {

QString program()
{
    // The converter sits in the parent of the folder that holds the test programs.
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/.."))
        .absoluteFilePath(QStringLiteral("quorvane-convert"));
}

Result run(const QStringList &arguments, const QStringList &environment, int timeoutMs)
{
    Start start;
    start.environment = environment;
    start.timeoutMs = timeoutMs;
    return run(arguments, start);
}

Result run(const QStringList &arguments, const Start &start)
{
    return runProgram(program(), arguments, start);
}

Result runProgram(const QString &program, const QStringList &arguments, const Start &start)
{
    Running running(program, arguments, start);
    // If the process fails to start or times out, this returns a default Result with exit code -1,
    // and Running's destructor then kills any process still running.
    if (!running.started() || !running.waitForEnd(start.timeoutMs))
        return {};
    return running.result();
}

Running::Running(const QStringList &arguments, const Start &start)
    : Running(program(), arguments, start)
{
}

Running::Running(const QString &program, const QStringList &arguments, const Start &start)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : start.environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    // Names in unset are removed after the environment entries are applied, so a name given in
    // both lists ends up unset.
    for (const QString &name : start.unset)
        env.remove(name);
    m_process.setProcessEnvironment(env);
    m_process.start(program, arguments);
}

Running::~Running()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        // This waits for the killed process to end, so no child outlives the Running object.
        m_process.waitForFinished();
    }
}

bool Running::started()
{
    if (m_process.state() == QProcess::Starting)
        return m_process.waitForStarted();
    return m_process.error() != QProcess::FailedToStart;
}

bool Running::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

void Running::signal(int number)
{
    if (isRunning())
        ::kill(pid_t(m_process.processId()), number);
}

const QByteArray &Running::out()
{
    m_out += m_process.readAllStandardOutput();
    return m_out;
}

void Running::readOutput(int ms)
{
    m_process.waitForReadyRead(ms);
    m_out += m_process.readAllStandardOutput();
}

bool Running::waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    // This polls in steps of 100 ms and stops early once the process ends, so a process that exits
    // ends the wait at once instead of after ms.
    while (!done() && timer.elapsed() < ms && isRunning())
        readOutput(100);
    // This picks up output written after the last poll, so a process that has ended still gets its
    // last lines checked by done.
    m_out += m_process.readAllStandardOutput();
    return done();
}

bool Running::waitForOutput(const QByteArray &text, int ms)
{
    return waitUntil([this, &text] { return m_out.contains(text); }, ms);
}

bool Running::waitForEnd(int ms)
{
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms);
}

Result Running::result()
{
    m_out += m_process.readAllStandardOutput();
    m_err += m_process.readAllStandardError();
    Result result;
    // The exit code is kept only for a process that ran and exited normally; a process that is
    // still running, crashed or was killed leaves -1.
    if (m_process.state() == QProcess::NotRunning && m_process.error() != QProcess::FailedToStart
        && m_process.exitStatus() == QProcess::NormalExit)
        result.exitCode = m_process.exitCode();
    result.out = m_out;
    result.err = m_err;
    return result;
}

QList<QJsonObject> jsonEvents(const QByteArray &out, QString *problem)
{
    QList<QJsonObject> events;
    // Output without a final line end is rejected, because its last line could be cut off.
    if (!out.isEmpty() && !out.endsWith('\n')) {
        *problem = QStringLiteral("the output does not end with a line end");
        return {};
    }
    const QList<QByteArray> lines = out.split('\n');
    // Splitting text that ends in '\n' leaves an empty last element, which is skipped: "a\nb\n"
    // gives three parts and two parsed lines. Empty output gives an empty list and leaves problem
    // unset.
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
