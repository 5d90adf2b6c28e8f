#pragma once

#include "engine/MediaEngine.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <array>
#include <functional>

// A media engine for tests. It records every operation it is asked for
// (calls), takes a snapshot of all job properties at each StartConversion
// (jobs), fills preset numbers from small tables the test may change, and
// emits Progress, Finished and ErrorReported when the test asks (or by
// itself after StartConversion when autoRun says so).
class ScriptedEngine : public MediaEngine
{
    Q_OBJECT

public:
    enum class AutoRun { None, Succeed, Fail };

    explicit ScriptedEngine(QObject *parent = nullptr);

    // Log of operations: "OpenFile <path>", "PrepareConversion",
    // "CopyRefusal <sources joined by |>", "CopyCutPoints <path>",
    // "StartConversion", "AbortConversion", "Shutdown",
    // "VideoRatePreset <n>", "AudioRatePreset <n>", "AudioSamplePreset <n>".
    QStringList calls;
    // All job properties at each StartConversion, by property name: the
    // whole EngineSettings value and the per-job members.
    QList<QVariantMap> jobs;

    // What OpenFile returns; Info fields are left as the test set them.
    long openResult = 0;
    // What happens after StartConversion (queued, so the caller returns
    // first): nothing, Progress 50 and 100 then Finished, or Finished with
    // OutputFile cleared.
    AutoRun autoRun = AutoRun::None;

    // Preset tables: position -> numbers. Positions not listed fill -1.
    // Video: bitrate, min rate, max rate, buffer size, qmin, qmax.
    QMap<long, std::array<long, 6>> videoRateTable;
    QMap<long, long> audioRateTable;   // AudioBitrate
    QMap<long, long> audioSampleTable; // AudioSampleRate

    // What CopyRefusal returns; CopyCutPoints cuts at multiples of
    // keyFrameSeconds (the key frame at or before each wanted time).
    QString copyRefusal;
    double keyFrameSeconds = 2;

    long OpenFile(const QString &path) override;
    QString CopyRefusal(const QStringList &sources, const QString &output, bool cutInside) override;
    QList<double> CopyCutPoints(const QString &path, const QList<double> &wanted) override;
    void PrepareConversion() override;
    void StartConversion() override;
    void AbortConversion() override;
    void Shutdown() override;
    bool IsConverting() const override { return m_converting; }

    void setVideoRatePreset(long position) override;
    void setAudioRatePreset(long position) override;
    void setAudioSamplePreset(long position) override;

    // Every job property by name (the names of the settings' fields and of
    // MediaEngine's members).
    QVariantMap properties() const;
    // Sets every field of the settings (numbers, list and preset positions)
    // to the given value, so a test can see which ones a routine assigned.
    void fillNumbers(long value);

    // Emitted on demand. finish(false) clears OutputFile first.
    void emitProgress(long percent, long position, long fps);
    void finish(bool succeeded = true);
    // Ends the job as the real engine does when a file appeared at the
    // output's name meanwhile and the job could not replace it.
    void finishWithNameTaken();
    void emitError(long code, const QString &text);

    // Installs a factory handing out ScriptedEngines (recorded in created())
    // while the installer lives; the real factory is restored after.
    class Installer
    {
    public:
        Installer();
        ~Installer();
        Installer(const Installer &) = delete;
        Installer &operator=(const Installer &) = delete;
    };
    // The engines the installed factory made, oldest first.
    static QList<QPointer<ScriptedEngine>> &created();
    static ScriptedEngine *lastCreated();

private:
    static MediaEngine *create(QObject *parent);
    bool m_converting = false;
};

// While it lives, every job a scripted engine is running ends a moment
// later (checked each intervalMs): `step` runs on the engine first (a
// warning, an output file, progress, an error), then finish(succeeded).
class JobFinisher
{
public:
    using Step = std::function<void(ScriptedEngine &)>;
    explicit JobFinisher(Step step = {}, bool succeeded = true, int intervalMs = 20);
    JobFinisher(const JobFinisher &) = delete;
    JobFinisher &operator=(const JobFinisher &) = delete;

    // A step writing a small file at the job's output name.
    static Step writeOutput();

private:
    QTimer m_timer;
};
