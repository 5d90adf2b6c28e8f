#pragma once

#include <QString>

#include <memory>
#include <optional>

// Where the converter writes and reads: standard output for the log,
// progress and summary, standard error for messages and questions, standard
// input for answers.
class CliConsole
{
public:
    virtual ~CliConsole() = default;
    virtual void out(const QString &text) = 0;
    virtual void err(const QString &text) = 0;
    // One line typed by the user, without its line end; nothing at the end of
    // input or when a signal interrupted the read.
    virtual std::optional<QString> readLine() = 0;
    // True when standard output is a terminal (progress bar instead of lines).
    virtual bool outIsTerminal() const = 0;
    // True when a user can be asked (standard input and error are terminals).
    virtual bool canAsk() const = 0;
    // Width of the terminal in characters.
    virtual int columns() const { return 80; }
};

// The process's own standard streams.
std::unique_ptr<CliConsole> StandardConsole();

// Ctrl-C (SIGINT), SIGTERM, SIGHUP (the terminal closed), SIGQUIT and
// SIGPIPE (the reader of the output went away, as "| head" does): installs
// handlers that only note the signal; the converter aborts its job when it
// sees it (see InterruptibleLoop).
void InstallInterruptHandlers();
// The signal number noted so far (0 when none).
int ReceivedInterrupt();
// For tests and the handlers: notes a signal as if it had arrived.
void NoteInterrupt(int signalNumber);
// A file descriptor that becomes readable when a signal was noted (-1 when
// the handlers are not installed).
int InterruptNotifyDescriptor();
