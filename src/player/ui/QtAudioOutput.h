#pragma once

// The desktop's sound device for the built-in player: a QAudioSink on the
// default output, written in push mode by the player's periodic work.

#include "player/AudioOutput.h"

#include <QAudioFormat>
#include <QPointer>

class QAudioSink;
class QIODevice;

class QtAudioOutput : public player::AudioOutput
{
public:
    QtAudioOutput() = default;
    ~QtAudioOutput() override;

    bool start(int sampleRate, int channels) override;
    int64_t bytesFree() const override;
    int64_t write(const char *data, int64_t size) override;
    int64_t bytesQueued() const override;
    void suspend() override;
    void resume() override;
    void stop() override;
    bool failed() const override;
    void setVolume(double volume) override;

private:
    bool open();

    QAudioFormat m_format;
    QAudioSink *m_sink = nullptr;
    QPointer<QIODevice> m_device;
    double m_volume = 1;
};
