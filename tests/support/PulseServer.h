#pragma once

#include <QString>
#include <QTemporaryDir>

// A private PulseAudio sound server for tests: a null sink as the default
// output (nothing reaches real speakers) and a sine source as the default
// input. It lives in its own runtime folder, so it never meets the user's
// server; start() points XDG_RUNTIME_DIR and PULSE_SERVER at it. Create it
// before the QGuiApplication so Qt's sound devices see it.
class PulseServer
{
public:
    explicit PulseServer(int sineFrequency = 440);
    ~PulseServer(); // stops the server

    // False with the reason when no server could be started (pulseaudio
    // missing, no permission...).
    bool start();
    bool running() const { return m_running; }
    QString error() const { return m_error; }
    int frequency() const { return m_frequency; }
    // Removes the sine source (as if a microphone were unplugged) and puts
    // it back as the default input.
    bool unloadSource();
    bool loadSource();

private:
    QTemporaryDir m_dir;
    int m_frequency;
    bool m_running = false;
    QString m_error;
};
