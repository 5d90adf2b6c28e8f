#pragma once

#include "engine/MediaEngine.h"
#include "engine/ffmpeg/ConversionJob.h"
#include "engine/ffmpeg/StreamCopy.h"

#include <atomic>
#include <thread>

// The media engine on the FFmpeg libraries. OpenFile probes on the calling
// thread; a job runs on its own worker threads (see this folder) and its
// events reach this object's thread as queued signals. What each list
// position selects is the engine's columns of the row there
// (EngineChoices.h, shown in docs/engine-choices.md), the error codes are in
// EngineErrors.h.
class FfmpegEngine : public MediaEngine
{
    Q_OBJECT

public:
    explicit FfmpegEngine(QObject *parent = nullptr);
    ~FfmpegEngine() override;

    long OpenFile(const QString &path) override;
    void PrepareConversion() override;
    void StartConversion() override;
    void AbortConversion() override;
    void Shutdown() override;
    bool IsConverting() const override;
    QString CopyRefusal(const QStringList &sources, const QString &output, bool cutInside) override;
    QList<double> CopyCutPoints(const QString &path, const QList<double> &wanted) override;

    void setVideoRatePreset(long position) override;
    void setAudioRatePreset(long position) override;
    void setAudioSamplePreset(long position) override;

private:
    void clearInfo();
    ffmpeg::JobSettings jobSettings() const;
    ffmpeg::CopySettings copySettings() const;
    QString sameFileRefusal(const QString &input) const;
    ffmpeg::JobCallbacks queuedCallbacks(quint64 generation);
    void refuse(long code, const QString &text);
    void jobDone(quint64 generation, bool ok, bool nameTaken = false);
    void stopWorker();

    std::thread m_worker;
    std::atomic<bool> m_abort{false};
    bool m_converting = false;
    quint64 m_generation = 0; // events of older jobs are dropped
    QString m_openedFile;
};
