#pragma once

#include <QString>
#include <QTemporaryDir>

// A private PulseAudio daemon with a null sink (and a sine source), so a
// test that needs a sound device has one and nothing reaches real
// speakers. Start it before the first use of Qt Multimedia in the process:
// it points the process at the daemon's socket. When it cannot start, the
// process is pointed at no server at all, so sound still goes nowhere.
//
// The null sink comes in two kinds. Idle, the usual null sink renders two
// seconds of silence ahead and can take back only a little of it, so a new
// stream is first heard up to two seconds after it starts: a slow device.
// A prompt one renders 50 ms at a time and plays a new stream at once, as
// a sound card does.
class PulseNullSink
{
public:
    enum class Start { Slow, Prompt };
    explicit PulseNullSink(Start start = Start::Slow);
    ~PulseNullSink();

    bool running() const { return m_running; }
    // Why the daemon did not start (for QSKIP).
    QString reason() const { return m_reason; }

private:
    QTemporaryDir m_runtime;
    bool m_running = false;
    QString m_reason;
};
