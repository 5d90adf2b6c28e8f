/*
 * Runs a QEventLoop that also watches the interrupt handlers' notify descriptor, so a noted signal
 * reaches onSignal while the run waits.
 */
#include "cli/InterruptibleLoop.h"

#include "base/PowerManager.h"
#include "cli/CliConsole.h"

#include <QSocketNotifier>

#include <csignal>
#include <unistd.h>

InterruptibleLoop::InterruptibleLoop(std::function<void(int)> onSignal, QObject *parent)
    : QObject(parent)
    , m_onSignal(std::move(onSignal))
{
    // An empty log function silences the power service while this loop exists; the destructor
    // clears it again.
    setPowerLog([](const QString &) {});
    if (InterruptNotifyDescriptor() < 0)
        return;
    m_notifier = new QSocketNotifier(InterruptNotifyDescriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InterruptibleLoop::onNotified);
}

InterruptibleLoop::~InterruptibleLoop()
{
    setPowerLog({});
}

void InterruptibleLoop::exec()
{
    m_loop.exec();
}

void InterruptibleLoop::quit()
{
    m_loop.quit();
}

void InterruptibleLoop::onNotified()
{
    char buffer[16];
    // Reads until nothing is left, so several signals noted between wakeups give one onSignal
    // call.
    while (::read(InterruptNotifyDescriptor(), buffer, sizeof buffer) > 0) {
    }
    m_onSignal(ReceivedInterrupt() > 0 ? ReceivedInterrupt() : SIGINT);
}
