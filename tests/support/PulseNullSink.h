#pragma once

#include <QString>
#include <QTemporaryDir>

// A private PulseAudio daemon with a null sink (and a sine source), so a
// test that needs a sound device has one and nothing reaches real
// speakers. Start it before the first use of Qt Multimedia in the process:
// it points the process at the daemon's socket. When it cannot start, the
// process is pointed at no server at all, so sound still goes nowhere.
class PulseNullSink
{
public:
    PulseNullSink();
    ~PulseNullSink();

    bool running() const { return m_running; }
    // Why the daemon did not start (for QSKIP).
    QString reason() const { return m_reason; }

private:
    QTemporaryDir m_runtime;
    bool m_running = false;
    QString m_reason;
};
