#pragma once

#include <QEventLoop>
#include <QObject>

#include <functional>

class QSocketNotifier;

// The event loop a command-line run waits in. A signal noted by the
// interrupt handlers (cli/CliConsole.h) calls `onSignal` with its number
// (SIGINT when none is known), so Ctrl-C, SIGTERM and the others abort the
// run from the loop. While it exists the power service's failures (no
// system bus on a server) are not logged.
class InterruptibleLoop : public QObject
{
public:
    explicit InterruptibleLoop(std::function<void(int signalNumber)> onSignal, QObject *parent = nullptr);
    ~InterruptibleLoop() override;

    // Runs the events until quit().
    void exec();
    void quit();

private:
    void onNotified();

    std::function<void(int)> m_onSignal;
    QSocketNotifier *m_notifier = nullptr;
    QEventLoop m_loop;
};
