#include "cli/CliConsole.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_signal = 0;
int g_pipe[2] = {-1, -1};

extern "C" void OnInterruptSignal(int signalNumber)
{
    NoteInterrupt(signalNumber);
}

class StdConsole : public CliConsole
{
public:
    void out(const QString &text) override { write(stdout, text); }
    void err(const QString &text) override { write(stderr, text); }

    std::optional<QString> readLine() override
    {
        char buffer[4096];
        clearerr(stdin);
        if (!std::fgets(buffer, sizeof buffer, stdin))
            return std::nullopt; // end of input, or a signal interrupted the read
        QString line = QString::fromLocal8Bit(buffer);
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        return line;
    }

    bool outIsTerminal() const override { return isatty(STDOUT_FILENO) == 1; }
    bool canAsk() const override { return isatty(STDIN_FILENO) == 1 && isatty(STDERR_FILENO) == 1; }

    int columns() const override
    {
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
            return size.ws_col;
        return 80;
    }

private:
    static void write(FILE *stream, const QString &text)
    {
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
        std::fflush(stream);
    }
};

} // namespace

void NoteInterrupt(int signalNumber)
{
    g_signal = signalNumber;
    if (g_pipe[1] >= 0) {
        const char byte = 'x';
        [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    }
}

int ReceivedInterrupt()
{
    return int(g_signal);
}

int InterruptNotifyDescriptor()
{
    return g_pipe[0];
}

void InstallInterruptHandlers()
{
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_pipe[0] = g_pipe[1] = -1;
    struct sigaction action{};
    action.sa_handler = OnInterruptSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a question waiting for input returns at once. A second
    // signal gets the default action, so a stuck abort can still be ended.
    action.sa_flags = SA_RESETHAND;
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaction(signalNumber, &action, nullptr);
    // A closed output pipe raises SIGPIPE at every later write (the abort's
    // own log lines among them): it stays noted, never fatal, so the abort
    // can finish and remove the partial output.
    action.sa_flags = 0;
    sigaction(SIGPIPE, &action, nullptr);
}

std::unique_ptr<CliConsole> StandardConsole()
{
    return std::make_unique<StdConsole>();
}
