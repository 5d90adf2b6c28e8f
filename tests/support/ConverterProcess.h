#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// Runs the built quorvane-convert (next to the test programs' folder) as a
// real process: to its end, or while the test watches and signals it.
namespace ConverterProcess {

QString program();

// How a program is started besides its arguments.
struct Start
{
    QStringList environment; // "NAME=value" entries over this process's environment
    QStringList unset;       // names taken out of it
    int timeoutMs = 240000;  // for run(): how long it may take
};

struct Result
{
    int exitCode = -1; // -1: it did not start, timed out or crashed
    QByteArray out, err;

    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }
};

// Runs it to the end with the arguments (and extra environment entries).
Result run(const QStringList &arguments, const QStringList &environment = {}, int timeoutMs = 240000);
Result run(const QStringList &arguments, const Start &start);
// Any program (a shell around the converter, ldd) started the same way.
Result runProgram(const QString &program, const QStringList &arguments, const Start &start = {});

// The program started and still running while the test reads its output,
// signals it and waits for its end; killed if the test leaves it running.
class Running
{
public:
    explicit Running(const QStringList &arguments, const Start &start = {});
    Running(const QString &program, const QStringList &arguments, const Start &start = {});
    ~Running();
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

    bool started();
    bool isRunning() const;
    void signal(int number);

    // Standard output so far.
    const QByteArray &out();
    // Reads standard output until `done` holds; false when the time ran out
    // or the program ended first (and `done` still does not hold).
    bool waitUntil(const std::function<bool()> &done, int ms = 60000);
    // Reads standard output until it holds the text.
    bool waitForOutput(const QByteArray &text, int ms = 60000);
    bool waitForEnd(int ms = 60000);
    // All its standard output and error; the exit code -1 while it runs or
    // when it crashed or was killed.
    Result result();

private:
    void readOutput(int ms);

    QProcess m_process;
    QByteArray m_out, m_err;
};

// Every line of a --progress json output as an object; `problem` names the
// first line that is not one JSON object (and the list is then empty).
QList<QJsonObject> jsonEvents(const QByteArray &out, QString *problem);

} // namespace ConverterProcess
