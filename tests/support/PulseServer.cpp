/*
 * Runs a private PulseAudio server for tests under a temporary folder and drives it with pactl.
 * start() checks that both tools exist, points the runtime and server variables at the folder, and
 * launches the daemon with a null sink and a sine source at the chosen frequency. It then retries
 * until pactl can make both of them the defaults. unloadSource() and loadSource() remove and
 * restore that source while the server runs. The destructor ends the server through the pid file
 * the server wrote.
 */
#include "PulseServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

namespace {

// Runs a tool to completion and kills it after 20 s. The result is the exit code, or -1 on a
// timeout, a failed start or a crash. When output is requested, it receives stdout and stderr
// merged and trimmed.
int runTool(const QString &program, const QStringList &args, QString *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

PulseServer::PulseServer(int sineFrequency)
    : m_frequency(sineFrequency)
{
}

bool PulseServer::start()
{
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    const QString pactl = QStandardPaths::findExecutable(QStringLiteral("pactl"));
    if (pulseaudio.isEmpty() || pactl.isEmpty()) {
        m_error = QStringLiteral("pulseaudio and pactl are not installed (scripts/install-deps installs them)");
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the sound server");
        return false;
    }
    QDir(m_dir.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The runtime folder is created and limited to its owner before any variable names it.
    const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    qputenv("PULSE_RUNTIME_PATH", (runtime + QStringLiteral("/pulse")).toLocal8Bit());
    // PULSE_SERVER names the socket the daemon will create, so later clients in this process and
    // its children, pactl included, reach only this server.
    qputenv("PULSE_SERVER", (QStringLiteral("unix:") + runtime + QStringLiteral("/pulse/native")).toLocal8Bit());
    // PULSE_SINK and PULSE_SOURCE are cleared so the defaults set with pactl below are what
    // clients use.
    qunsetenv("PULSE_SINK");
    qunsetenv("PULSE_SOURCE");
    QString output;
    const int rc =
        runTool(pulseaudio,
                {QStringLiteral("-D"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                 QStringLiteral("--disallow-exit"), QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1"),
                 QStringLiteral("--load=module-null-sink sink_name=nullsink"),
                 QStringLiteral("--load=module-sine-source source_name=sine frequency=%1 rate=44100").arg(m_frequency)},
                &output);
    // With -D the launcher returns once the daemon has forked. Any non-zero code counts as
    // failure, with the tool's output as the reason.
    if (rc != 0) {
        m_error = QStringLiteral("pulseaudio did not start (exit %1): %2").arg(rc).arg(output);
        return false;
    }
    // Set before pactl answers, so the destructor still stops a daemon that started but never
    // responded.
    m_running = true;
    // Up to 50 tries, 100 ms apart, for the socket to accept commands. Both defaults must succeed
    // in the same try.
    for (int i = 0; i < 50; ++i) {
        if (runTool(pactl, {QStringLiteral("set-default-source"), QStringLiteral("sine")}) == 0
            && runTool(pactl, {QStringLiteral("set-default-sink"), QStringLiteral("nullsink")}) == 0)
            return true;
        QThread::msleep(100);
    }
    m_error = QStringLiteral("pulseaudio started but does not answer pactl");
    return false;
}

PulseServer::~PulseServer()
{
    if (!m_running)
        return;
    // Stop our own server by the process id it wrote, never by name.
    QFile pidFile(m_dir.filePath(QStringLiteral("runtime/pulse/pid")));
    if (pidFile.open(QIODevice::ReadOnly)) {
        const qint64 pid = pidFile.readAll().trimmed().toLongLong();
        // Pids of 0 or 1, including unparsable text that toLongLong turns into 0, are never
        // signalled. After SIGTERM the destructor watches /proc for up to about 5 s.
        if (pid > 1 && ::kill(pid_t(pid), SIGTERM) == 0) {
            // Wait for it to go, so its runtime folder can be removed.
            for (int i = 0; i < 50 && QFile::exists(QStringLiteral("/proc/%1").arg(pid)); ++i)
                QThread::msleep(100);
        }
    }
}

bool PulseServer::unloadSource()
{
    // Unloads by module name. The result is false when pactl is missing or no such module is
    // loaded.
    return runTool(QStandardPaths::findExecutable(QStringLiteral("pactl")),
                   {QStringLiteral("unload-module"), QStringLiteral("module-sine-source")})
           == 0;
}

bool PulseServer::loadSource()
{
    const QString pactl = QStandardPaths::findExecutable(QStringLiteral("pactl"));
    // Reloads the source with the same name, frequency and rate as start(), then makes it the
    // default input. That second step runs only when the load succeeded.
    return runTool(pactl, {QStringLiteral("load-module"), QStringLiteral("module-sine-source"),
                           QStringLiteral("source_name=sine"), QStringLiteral("frequency=%1").arg(m_frequency),
                           QStringLiteral("rate=44100")})
               == 0
           && runTool(pactl, {QStringLiteral("set-default-source"), QStringLiteral("sine")}) == 0;
}
