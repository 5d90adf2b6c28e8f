/*
 * Converts a generated two-second 320x240 clip with each stock scenario through the real media
 * engine, then checks the output against that scenario's settings. initTestCase makes the clip
 * once inside a TestEnvironment shared by all rows. Each data row loads one stock scenario from
 * the resource, applies it to a fresh engine, runs the conversion and probes the output file for
 * duration, streams, sample rate, channels and frame size.
 */
#include "engine/DestinationFormats.h"
#include "engine/MediaEngine.h"
#include "scenarios/ScenarioEngine.h"
#include "scenarios/ScenarioFile.h"
#include "scenarios/ScenarioStore.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Every stock scenario converts a generated clip with the real engine.
class TestStockScenarios : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    QString m_clip;

    // Any tag the stock document lacks keeps its initial value, so the result is always a complete
    // ScenarioSettings.
    static ScenarioSettings stockSettings(const QString &name)
    {
        QFile file(QStringLiteral(":/scens/") + name + QStringLiteral(".xml"));
        file.open(QIODevice::ReadOnly);
        const ScenarioDocument doc = ParseScenarioFile(file.readAll());
        ScenarioSettings s;
        for (const ScenarioFieldInfo &f : ScenarioFields())
            if (doc.has(f.tag))
                s.setValue(f.tag, doc.field(f.tag));
        return s;
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        // The clip lives in the environment folder, which is removed when cleanupTestCase resets
        // m_env.
        m_clip = m_env->path(QStringLiteral("source.avi"));
        MediaFixtures::ClipSpec spec;
        spec.seconds = 2;
        spec.width = 320;
        spec.height = 240;
        QVERIFY(MediaFixtures::makeClip(m_clip, spec));
    }

    void cleanupTestCase() { m_env.reset(); }

    void convertsTheClip_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : StockScenarioNames())
            QTest::newRow(qPrintable(name)) << name;
    }

    void convertsTheClip()
    {
        QFETCH(QString, name);
        const ScenarioSettings s = stockSettings(name);
        // The output file's extension comes from the token of the ConvertTo description, in lower
        // case.
        const QString extension = FormatExtensionToken(s.value(QStringLiteral("ConvertTo"))).toLower();
        const QString output = m_env->path(QStringLiteral("out ") + name + QLatin1Char('.') + extension);
        std::unique_ptr<MediaEngine> engine(CreateMediaEngine(nullptr));
        QSignalSpy finished(engine.get(), &MediaEngine::Finished);
        QSignalSpy errors(engine.get(), &MediaEngine::ErrorReported);
        ApplyScenarioToEngine(s, *engine);
        engine->OutputFile = output;
        // The clip must open with a result of 0 before the conversion is prepared and started.
        QCOMPARE(engine->OpenFile(m_clip), 0L);
        engine->InputFile = m_clip;
        engine->TagsEnabled = true;
        engine->TagTitle = name;
        engine->PrepareConversion();
        engine->StartConversion();
        QElapsedTimer timer;
        timer.start();
        // Waits up to 120 seconds, polling the Finished spy in 100 ms slices so that events keep
        // being delivered.
        while (finished.isEmpty() && timer.elapsed() < 120000)
            finished.wait(100);
        QVERIFY(!finished.isEmpty());
        QString errorTexts;
        // The second argument of ErrorReported carries the error text; all texts are joined into
        // the failure message.
        for (const auto &args : errors)
            errorTexts += args.at(1).toString() + QLatin1Char(' ');
        QVERIFY2(errors.isEmpty(), qPrintable(errorTexts));
        QCOMPARE(engine->OutputFile, output);

        const MediaFixtures::FileFacts facts = MediaFixtures::probeFile(output);
        QVERIFY(facts.opened);
        // The duration must stay close to the 2-second source, between 1.5 and 2.6 seconds.
        QVERIFY(facts.duration > 1.5 && facts.duration < 2.6);
        QCOMPARE(facts.audioStreams, 1);
        // A VideoCodec of Empty means audio only, so no video stream is expected.
        const bool audioOnly = s.value(QStringLiteral("VideoCodec")) == QLatin1String("Empty");
        QCOMPARE(facts.videoStreams, audioOnly ? 0 : 1);
        // A txtAudioSample of -1 means no fixed rate. Any other value must equal the output sample
        // rate.
        if (s.value(QStringLiteral("txtAudioSample")) != QLatin1String("-1"))
            QCOMPARE(facts.sampleRate, s.value(QStringLiteral("txtAudioSample")).toInt());
        if (s.value(QStringLiteral("AudioChannels")) == QLatin1String("Stereo"))
            QCOMPARE(facts.channels, 2);
        // The first blank-separated word of VideoResolution gives the size: "720x480  - WideScreen
        // 16:9 (DVD)" yields 720 by 480. Without an x, as in As Default, video keeps the source
        // size of 320x240.
        const QString size = s.value(QStringLiteral("VideoResolution")).section(QLatin1Char(' '), 0, 0);
        if (size.contains(QLatin1Char('x'))) {
            QCOMPARE(facts.width, size.section(QLatin1Char('x'), 0, 0).toInt());
            QCOMPARE(facts.height, size.section(QLatin1Char('x'), 1, 1).toInt());
        } else if (!audioOnly) {
            QCOMPARE(facts.width, 320);
            QCOMPARE(facts.height, 240);
        }
    }
};

QTEST_MAIN(TestStockScenarios)
#include "tst_stockscenarios.moc"
