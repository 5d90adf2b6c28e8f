/*
 * Starts a private PulseAudio daemon in a temporary runtime folder for this object's lifetime, or
 * else points the process at a socket path that does not exist. The constructor sets
 * XDG_RUNTIME_DIR, launches the daemon, waits for its socket, then sets PULSE_SERVER to it and
 * makes the null sink and sine source the defaults with pactl. running() reports success and
 * reason() tells why it failed. The destructor stops the daemon only if it started.
 */
#include "support/PulseNullSink.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace {

// Every failure path calls this, so clients look only at this socket, which is never there.
void pointAtNoServer()
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/quorvane-test-no-sound");
}

} // namespace

PulseNullSink::PulseNullSink(Start kind)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    // A temporary folder that could not be made is handled like a missing daemon, and the reason
    // given is the same.
    if (daemon.isEmpty() || !m_runtime.isValid()) {
        m_reason = QStringLiteral("pulseaudio is not installed (scripts/install-deps installs it)");
        pointAtNoServer();
        return;
    }
    const QString runtime = m_runtime.path();
    // The runtime folder is limited to its owner before the daemon is pointed at it.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    // Cleared so the daemon and pactl find the server through the new runtime folder rather than
    // an address set earlier.
    qunsetenv("PULSE_SERVER");
    QProcess start;
    start.setProcessChannelMode(QProcess::MergedChannels);
    // -D detaches the daemon, so the launcher exits once it has forked. -n skips the default
    // configuration, so only the modules listed here load. Prompt adds norewinds=1 to the null
    // sink.
    start.start(daemon, {QStringLiteral("-D"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                         QStringLiteral("--disallow-exit"),
                         QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1"),
                         kind == Start::Prompt ? QStringLiteral("--load=module-null-sink sink_name=nullsink norewinds=1")
                                               : QStringLiteral("--load=module-null-sink sink_name=nullsink"),
                         QStringLiteral("--load=module-sine-source source_name=sine frequency=440 rate=44100")});
    // The launcher can return before the socket exists, so the socket is polled every 50 ms for up
    // to 5 s.
    const bool finished = start.waitForFinished(10000);
    const QString socket = runtime + QStringLiteral("/pulse/native");
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(socket) && waited.elapsed() < 5000)
        QThread::msleep(50);
    // On failure, the launcher's merged output becomes the reason.
    if (!finished || !QFile::exists(socket)) {
        m_reason = QStringLiteral("the private PulseAudio daemon did not start: ")
                   + QString::fromLocal8Bit(start.readAll()).trimmed();
        pointAtNoServer();
        return;
    }
    qputenv("PULSE_SERVER", QByteArray("unix:") + socket.toLocal8Bit());
    // The pactl exit codes are not checked; the sink counts as running once its socket exists.
    QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-default-sink"), QStringLiteral("nullsink")});
    QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("sine")});
    m_running = true;
}

PulseNullSink::~PulseNullSink()
{
    // Only a daemon this object started is stopped; a failed start leaves nothing to kill.
    if (m_running)
        QProcess::execute(QStringLiteral("pulseaudio"), {QStringLiteral("--kill")});
}
