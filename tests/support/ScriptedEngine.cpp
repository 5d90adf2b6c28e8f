/*
 * Stands in for the media engine: every call is appended to calls, StartConversion snapshots all
 * job properties into jobs, and the preset setters fill the rate fields from three tables built in
 * the constructor. A conversion stays running until finish, finishWithNameTaken or Shutdown clears
 * the flag; with autoRun set, StartConversion queues that end itself. The installer makes the
 * factory hand out these engines, recorded as guarded pointers in created(). JobFinisher ends
 * whatever they are running on a repeating timer, optionally doing a step on each engine first.
 */
#include "support/ScriptedEngine.h"

#include "support/ChoicePositions.h"

#include <QFile>
#include <QTimer>

#include <cmath>
#include <type_traits>

ScriptedEngine::ScriptedEngine(QObject *parent)
    : MediaEngine(parent)
{
    // A few presets with distinct numbers; "As Default" and "Same" fill -1.
    for (const long kbps : {300, 400, 700, 1500, 3000})
        videoRateTable[Choice::videoRate(QStringLiteral("%1k").arg(kbps))] = {kbps,     kbps / 2, kbps * 2,
                                                                              kbps * 4, 2,        31};
    for (const long kbps : {64, 96, 128, 160, 192, 240, 288, 336, 384, 432, 480, 528})
        audioRateTable[Choice::audioRate(QStringLiteral("%1k").arg(kbps))] = kbps;
    for (const long hz : {8000, 11025, 22050, 24000, 44100, 48000})
        audioSampleTable[Choice::sampleRate(QString::number(hz))] = hz;
}

long ScriptedEngine::OpenFile(const QString &path)
{
    calls << QStringLiteral("OpenFile ") + path;
    return openResult;
}

QString ScriptedEngine::CopyRefusal(const QStringList &sources, const QString &, bool)
{
    calls << QStringLiteral("CopyRefusal ") + sources.join(QLatin1Char('|'));
    return copyRefusal;
}

QList<double> ScriptedEngine::CopyCutPoints(const QString &path, const QList<double> &wanted)
{
    calls << QStringLiteral("CopyCutPoints ") + path;
    QList<double> cuts;
    for (const double t : wanted)
        cuts << (keyFrameSeconds > 0 ? std::floor(t / keyFrameSeconds) * keyFrameSeconds : t);
    return cuts;
}

void ScriptedEngine::PrepareConversion()
{
    calls << QStringLiteral("PrepareConversion");
}

void ScriptedEngine::StartConversion()
{
    calls << QStringLiteral("StartConversion");
    // Taken before anything runs, so each entry shows the properties exactly as the caller set
    // them for that job.
    jobs << properties();
    OutputNameWasTaken = false;
    m_converting = true;
    if (autoRun == AutoRun::None)
        return;
    const bool succeed = autoRun == AutoRun::Succeed;
    // A zero-delay timer fires only after control returns to the event loop; the m_converting
    // check makes it do nothing if the job was aborted, shut down or finished by the test
    // meanwhile.
    QTimer::singleShot(0, this, [this, succeed] {
        if (!m_converting)
            return;
        if (succeed) {
            emitProgress(50, 1, 25);
            emitProgress(100, 2, 25);
        }
        finish(succeed);
    });
}

void ScriptedEngine::AbortConversion()
{
    calls << QStringLiteral("AbortConversion");
    // Logged even when idle, but Finished follows only for a running job, and then queued as an
    // autoRun end is.
    if (m_converting)
        QTimer::singleShot(0, this, [this] { finish(false); });
}

void ScriptedEngine::Shutdown()
{
    calls << QStringLiteral("Shutdown");
    // Ends the job without emitting Finished; clearing the flag also disarms a queued autoRun end.
    m_converting = false;
}

void ScriptedEngine::setVideoRatePreset(long position)
{
    calls << QStringLiteral("VideoRatePreset %1").arg(position);
    VideoRatePreset = position;
    // A position absent from the table sets all six rate fields to -1.
    const std::array<long, 6> v = videoRateTable.value(position, {-1, -1, -1, -1, -1, -1});
    VideoBitrate = v[0];
    VideoMinRate = v[1];
    VideoMaxRate = v[2];
    VideoBufferSize = v[3];
    VideoQMin = v[4];
    VideoQMax = v[5];
}

void ScriptedEngine::setAudioRatePreset(long position)
{
    calls << QStringLiteral("AudioRatePreset %1").arg(position);
    AudioRatePreset = position;
    AudioBitrate = audioRateTable.value(position, -1);
}

void ScriptedEngine::setAudioSamplePreset(long position)
{
    calls << QStringLiteral("AudioSamplePreset %1").arg(position);
    AudioSamplePreset = position;
    AudioSampleRate = audioSampleTable.value(position, -1);
}

QVariantMap ScriptedEngine::properties() const
{
    QVariantMap p;
    visitFields([&p](const char *name, const auto &value) {
        // Integers of every width are stored as qlonglong, so a test can read each with toLongLong
        // alike.
        if constexpr (std::is_integral_v<std::decay_t<decltype(value)>>)
            p[QLatin1String(name)] = qlonglong(value);
        else
            p[QLatin1String(name)] = value;
    });
    p[QStringLiteral("InputFile")] = InputFile;
    p[QStringLiteral("OutputFile")] = OutputFile;
    p[QStringLiteral("ReplaceOutput")] = ReplaceOutput;
    p[QStringLiteral("RangeStart")] = qlonglong(RangeStart);
    p[QStringLiteral("RangeDuration")] = qlonglong(RangeDuration);
    p[QStringLiteral("SizeLimit")] = qlonglong(SizeLimit);
    p[QStringLiteral("TagsEnabled")] = TagsEnabled;
    p[QStringLiteral("TagTitle")] = TagTitle;
    p[QStringLiteral("TagAuthor")] = TagAuthor;
    p[QStringLiteral("TagComment")] = TagComment;
    QStringList pieces; // "path start end"
    for (const CopyPiece &piece : CopyPieces)
        pieces << QStringLiteral("%1 %2 %3").arg(piece.path).arg(piece.start).arg(piece.end);
    p[QStringLiteral("CopyPieces")] = pieces;
    return p;
}

void ScriptedEngine::fillNumbers(long value)
{
    // The generic lambda assigns the long to each field, doubles included: after fillNumbers(99)
    // VideoFPS reads 99.0.
    visitFields([value](const char *, auto &field) { field = value; });
}

void ScriptedEngine::emitProgress(long percent, long position, long fps)
{
    emit Progress(percent, position, fps);
}

void ScriptedEngine::finish(bool succeeded)
{
    m_converting = false;
    if (!succeeded)
        OutputFile.clear();
    emit Finished();
}

void ScriptedEngine::finishWithNameTaken()
{
    m_converting = false;
    OutputFile.clear();
    OutputNameWasTaken = true;
    emit Finished();
}

void ScriptedEngine::emitError(long code, const QString &text)
{
    emit ErrorReported(code, text);
}

QList<QPointer<ScriptedEngine>> &ScriptedEngine::created()
{
    // A function-local static shared by every test; QPointer turns the entry of a deleted engine
    // into null instead of leaving it dangling.
    static QList<QPointer<ScriptedEngine>> engines;
    return engines;
}

ScriptedEngine *ScriptedEngine::lastCreated()
{
    // Walks newest first and skips deleted engines, so the result is the latest live one, or null
    // when none is left.
    for (auto it = created().crbegin(); it != created().crend(); ++it)
        if (*it)
            return *it;
    return nullptr;
}

MediaEngine *ScriptedEngine::create(QObject *parent)
{
    auto *engine = new ScriptedEngine(parent);
    created() << engine;
    return engine;
}

ScriptedEngine::Installer::Installer()
{
    // Cleared so created() holds only engines made under this installer.
    created().clear();
    SetMediaEngineFactory(&ScriptedEngine::create);
}

ScriptedEngine::Installer::~Installer()
{
    SetMediaEngineFactory(nullptr);
}

JobFinisher::JobFinisher(Step step, bool succeeded, int intervalMs)
{
    QObject::connect(&m_timer, &QTimer::timeout, [step = std::move(step), succeeded] {
        // A copy: an engine's end may start a run that makes another engine.
        const QList<QPointer<ScriptedEngine>> engines = ScriptedEngine::created();
        for (const QPointer<ScriptedEngine> &engine : engines) {
            // Deleted and idle engines are skipped, so a tick with nothing running does nothing;
            // the timer keeps ticking as long as the finisher lives.
            if (!engine || !engine->IsConverting())
                continue;
            if (step)
                step(*engine);
            engine->finish(succeeded);
        }
    });
    m_timer.start(intervalMs);
}

JobFinisher::Step JobFinisher::writeOutput()
{
    return [](ScriptedEngine &engine) {
        QFile out(engine.OutputFile);
        // An output file that cannot be opened is skipped without any error.
        if (out.open(QIODevice::WriteOnly))
            out.write("converted");
    };
}
