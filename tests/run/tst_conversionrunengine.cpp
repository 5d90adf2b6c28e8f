#include "engine/MediaEngine.h"
#include "run/ConversionRun.h"
#include "scenarios/ScenarioEngine.h"
#include "scenarios/ScenarioSettings.h"
#include "support/MediaFixtures.h"
#include "support/RecordingPower.h"
#include "support/RecordingRunView.h"
#include "support/RunItems.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The run with the real engine on clips made for the test.
class TestConversionRunEngine : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    QString shortClip, longClip;

    static ConversionRun::Settings settings(const QString &dest)
    {
        ScenarioSettings s;
        s.setValue(QStringLiteral("ConvertTo"), QStringLiteral("MP4 - MPEG4 Container"));
        return {dest, QStringLiteral("[file_name]_[123].[convert_extension]"), s.value(QStringLiteral("ConvertTo")),
                [s](MediaEngine &e) { ApplyScenarioToEngine(s, e); }};
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnvironment>();
        shortClip = env->path(QStringLiteral("short.avi"));
        longClip = env->path(QStringLiteral("long.avi"));
        QVERIFY(MediaFixtures::makeClip(shortClip, 3, 160, 120, true, true));
        QVERIFY(MediaFixtures::makeClip(longClip, 20, 320, 240, true, true));
    }
    void cleanupTestCase() { env.reset(); }

    void convertsRangesAndTags()
    {
        RecordingPower pow;
        ScriptedDialogs dlg;
        std::unique_ptr<MediaEngine> engine(CreateMediaEngine(nullptr));
        RunItemList items;
        items.items << WholeFileItem(shortClip) << WholeFileItem(shortClip);
        items.items[1].rangeAll = QStringLiteral("0");
        items.items[1].rangeStart = QStringLiteral("1");
        items.items[1].rangeLength = QStringLiteral("1");
        items.items[1].tagTitle = QStringLiteral("Part [123] of [file_name]");
        RecordingRunView view;
        ConversionRun run(*engine, items, view);
        const QString dest = env->path(QStringLiteral("out/"));
        QVERIFY(QDir().mkpath(dest));
        run.Start(settings(dest));
        QTRY_VERIFY_WITH_TIMEOUT(!run.isRunning(), 120000);

        QCOMPARE(view.ended, QList<int>({0}));
        QVERIFY2(view.log.contains(QStringLiteral(" - Done.")), qPrintable(view.log.join(QLatin1Char('|'))));
        QVERIFY(dlg.asked.isEmpty());
        const auto whole = MediaFixtures::probeFile(dest + QStringLiteral("short_1.mp4"));
        const auto part = MediaFixtures::probeFile(dest + QStringLiteral("short_2.mp4"));
        QVERIFY(whole.opened && part.opened);
        QVERIFY2(qAbs(whole.duration - 3) < 0.5, qPrintable(QString::number(whole.duration)));
        QVERIFY2(qAbs(part.duration - 1) < 0.5, qPrintable(QString::number(part.duration)));
        QCOMPARE(part.tags.value(QStringLiteral("title")), QStringLiteral("Part 2 of short"));
        QCOMPARE(pow.inhibitsTaken, 1);
        QCOMPARE(pow.inhibitsHeld, 0);
    }

    void abortLeavesNoPartialFile()
    {
        RecordingPower pow;
        ScriptedDialogs dlg;
        std::unique_ptr<MediaEngine> engine(CreateMediaEngine(nullptr));
        RunItemList items;
        items.items << WholeFileItem(longClip) << WholeFileItem(shortClip);
        RecordingRunView view;
        ConversionRun run(*engine, items, view);
        QSignalSpy progress(engine.get(), &MediaEngine::Progress);
        const QString dest = env->path(QStringLiteral("aborted/"));
        QVERIFY(QDir().mkpath(dest));
        run.Start(settings(dest));
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty(), 60000);
        dlg.answers << MsgAnswer::Yes;
        QVERIFY(run.Abort());
        QTRY_VERIFY_WITH_TIMEOUT(!run.isRunning(), 10000);
        QCOMPARE(view.ended, QList<int>({1}));
        QCOMPARE(run.results()[0].outcome, RunOutcome::Aborted);
        QCOMPARE(run.results()[1].outcome, RunOutcome::Pending);
        QCOMPARE(QDir(dest).entryList(QDir::Files), QStringList());
    }

    // A file the user makes at the output's name while the item converts
    // survives byte for byte; the item is skipped, the next one converts.
    void fileMadeAtTheOutputNameDuringTheRunIsKept()
    {
        RecordingPower pow;
        ScriptedDialogs dlg;
        std::unique_ptr<MediaEngine> engine(CreateMediaEngine(nullptr));
        RunItemList items;
        items.items << WholeFileItem(longClip) << WholeFileItem(shortClip);
        RecordingRunView view;
        ConversionRun run(*engine, items, view);
        QSignalSpy progress(engine.get(), &MediaEngine::Progress);
        const QString dest = env->path(QStringLiteral("taken/"));
        QVERIFY(QDir().mkpath(dest));
        run.Start(settings(dest));
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty(), 60000);
        const QString taken = dest + QStringLiteral("long_1.mp4");
        const QByteArray mine = "made by the user while the run went on";
        {
            QFile file(taken);
            QVERIFY(file.open(QIODevice::NewOnly));
            file.write(mine);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!run.isRunning(), 120000);

        QFile file(taken);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), mine);
        QCOMPARE(run.results()[0].outcome, RunOutcome::Skipped);
        QCOMPARE(run.results()[0].outputPath, taken);
        QCOMPARE(run.results()[0].reason, QStringLiteral("The output file exists."));
        QCOMPARE(run.results()[1].outcome, RunOutcome::Done);
        const QList<RunEvent> ended = view.eventsOf(RunEvent::Kind::ItemEnded);
        QCOMPARE(ended.size(), 2);
        QCOMPARE(ended[0].result.outcome, RunOutcome::Skipped);
        QVERIFY(view.errors.isEmpty());
        QVERIFY(!run.runError());
        QCOMPARE(view.ended, QList<int>({0}));
        QCOMPARE(view.log.count(QStringLiteral(" - Success.")), 1);
        QVERIFY(dlg.asked.isEmpty());
        QCOMPARE(QDir(dest).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("long_1.mp4"), QStringLiteral("short_2.mp4")}));
    }

    void missingSourceHaltsUntilAbort()
    {
        RecordingPower pow;
        ScriptedDialogs dlg;
        std::unique_ptr<MediaEngine> engine(CreateMediaEngine(nullptr));
        RunItemList items;
        items.items << WholeFileItem(env->path(QStringLiteral("gone.avi")));
        RecordingRunView view;
        ConversionRun run(*engine, items, view);
        QVERIFY(QDir().mkpath(env->path(QStringLiteral("halt")))); // checked before a run starts
        run.Start(settings(env->path(QStringLiteral("halt/"))));
        QCOMPARE(dlg.messages(), QStringList{QStringLiteral("Error opening the source file.")});
        QVERIFY(run.isRunning());
        run.AbortNow();
        QVERIFY(!run.isRunning());
        QCOMPARE(view.ended, QList<int>({1}));
    }
};

QTEST_GUILESS_MAIN(TestConversionRunEngine)
#include "tst_conversionrunengine.moc"
