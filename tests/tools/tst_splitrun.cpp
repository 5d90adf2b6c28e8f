/*
 * PlanSplit is checked as plain arithmetic from data rows. SplitRun is then driven over a scripted
 * engine: each engine.finish ends the current part and lets the run take the next, while the
 * recording view collects totals, bar values, log lines, overwrite questions and endings, and the
 * scripted dialogs collect the messages shown. Refusals before a run, a halt that waits for
 * AbortNow, stream-copy cuts at key frames and overwrite answers are each covered. The last test
 * runs a real engine over a generated clip with a stored scenario and measures the parts it
 * writes.
 */
#include "base/ProductProfile.h"
#include "core/Installer.h"
#include "engine/MediaEngine.h"
#include "run/EndEvents.h"
#include "run/RunTexts.h"
#include "scenarios/ScenarioEngine.h"
#include "scenarios/ScenarioStore.h"
#include "support/MediaFixtures.h"
#include "support/RecordingRunView.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"
#include "tools/SplitRun.h"

#include <QtTest>

// The splitter's arithmetic, its run over a scripted engine, and real parts
// made by the engine.
class TestSplitRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetProductProfile(); }

    void plansParts_data()
    {
        QTest::addColumn<long>("duration");
        QTest::addColumn<bool>("byParts");
        QTest::addColumn<long>("number");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<long>("length");
        QTest::addColumn<long>("count");
        QTest::addColumn<QList<long>>("starts");

        // 100 / 6 = 16.7 gives parts of 17 s starting every 17 s.
        QTest::newRow("100 s in 6 parts")
            << 100L << true << 6L << true << 17L << 6L << QList<long>{0, 17, 34, 51, 68, 85};
        // 100 / 3 = 33.3 gives parts of 33 s; three of them leave 1 s, so a fourth start at 99
        // appears while the count stays 3.
        QTest::newRow("100 s in 3 parts: a fourth part of 1 s")
            << 100L << true << 3L << true << 33L << 3L << QList<long>{0, 33, 66, 99};
        // By length, the count takes the whole part of 150 / 60 = 2.5, yet the remaining 30 s
        // still gets its own start at 120.
        QTest::newRow("150 s every 60 s: 2.5 counts 2, three parts")
            << 150L << false << 60L << true << 60L << 2L << QList<long>{0, 60, 120};
        // A source that is no longer than one part is refused; length and count in refused rows
        // are not compared.
        QTest::newRow("60 s every 60 s is too small") << 60L << false << 60L << false << 60L << 0L << QList<long>{};
        // 2 s in 6 parts would make parts of a third of a second, so the plan is refused.
        QTest::newRow("parts shorter than a second") << 2L << true << 6L << false << 0L << 0L << QList<long>{};
        QTest::newRow("a part length of 0") << 100L << false << 0L << false << 0L << 0L << QList<long>{};
        QTest::newRow("a negative part length") << 100L << false << -5L << false << 0L << 0L << QList<long>{};
        QTest::newRow("no parts") << 100L << true << 0L << false << 0L << 0L << QList<long>{};
    }

    void plansParts()
    {
        QFETCH(long, duration);
        QFETCH(bool, byParts);
        QFETCH(long, number);
        QFETCH(bool, ok);
        QFETCH(long, length);
        QFETCH(long, count);
        QFETCH(QList<long>, starts);
        const SplitPlan plan = PlanSplit(duration, byParts, number);
        QCOMPARE(plan.ok, ok);
        // A refused plan is checked only for ok; its other fields are left unread.
        if (!ok)
            return;
        QCOMPARE(plan.partLength, length);
        QCOMPARE(plan.partsCount, count);
        QCOMPARE(plan.starts, starts);
    }

    // 100 s in 3 parts over a scripted engine: four jobs with their ranges and
    // names, the total label showing part 4 of 3, and the total bar.
    void runsEveryPartOverTheEngine()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        ScriptedEngine engine;
        // 100 s in 3 parts: three parts of 33 s and a fourth that starts at 99.
        engine.InfoDurationSeconds = 100;
        RecordingRunView view;
        SplitRun run(engine, view);
        SplitRun::Settings settings;
        settings.destinationFolder = env.path(QStringLiteral("out"));
        QDir().mkpath(settings.destinationFolder);
        // This item's fields make the TagTitle "Clip 1" checked below.
        settings.source = RunItem{QStringLiteral("Clip.avi"),
                                  env.path(QStringLiteral("Clip.avi")),
                                  QStringLiteral("1"),
                                  {},
                                  {},
                                  {},
                                  QStringLiteral("[file_name] [123]"),
                                  {},
                                  {}};
        settings.byParts = true;
        settings.number = 3;
        settings.destinationFormat = QStringLiteral("AVI - Audio-Video Interleave");
        QVERIFY(run.Start(settings));
        // Each pass finds the next part's job already queued with no waiting, so the run starts
        // the next part within engine.finish.
        for (int part = 1; part <= 4; ++part) {
            QCOMPARE(engine.jobs.size(), part);
            if (part == 2) {
                engine.emitProgress(50, 50, 25);
                // The total bar counts 100 for each finished part plus the running part's percent:
                // one part done and 50 gives 150.
                QCOMPARE(view.runValues.last(), 150);
                QCOMPARE(view.runTexts.last(), QStringLiteral("50 %")); // 150 / 3
            }
            // The fourth part is beyond the three planned, so the label reads 4 of 3.
            if (part == 4)
                QCOMPARE(view.totals.last(), QStringLiteral("Total (4/3)"));
            engine.finish(true);
        }
        QCOMPARE(view.endings(), 1);
        QCOMPARE(engine.jobs.size(), 4);
        for (int i = 0; i < 4; ++i) {
            // Each job's range starts at its part number times 33 and lasts 33 s, the fourth part
            // included.
            QCOMPARE(engine.jobs[i][QStringLiteral("RangeStart")].toLongLong(), qint64(i * 33));
            QCOMPARE(engine.jobs[i][QStringLiteral("RangeDuration")].toLongLong(), qint64(33));
            // Parts are named by number with the format's extension in upper case.
            QCOMPARE(engine.jobs[i][QStringLiteral("OutputFile")].toString(),
                     settings.destinationFolder + QStringLiteral("/%1.AVI").arg(i + 1));
            QCOMPARE(engine.jobs[i][QStringLiteral("TagTitle")].toString(), QStringLiteral("Clip 1"));
        }
        // One Success line is logged per finished part.
        QCOMPARE(view.log.count(QStringLiteral(" - Success.")), 4);
        QVERIFY(!view.lastEndAborted());
    }

    // A split by stream copy over a scripted engine that has key frames
    // every `keyFrames` seconds: one copy job a part, from its cut to the
    // next (the last to the end), the planned starts moved to the key frame
    // at or before them and those on one key frame made one part; no range,
    // no scenario. A source that cannot be copied halts the run before any
    // part, with the engine's reason.
    void streamCopyCutsAtKeyFrames_data()
    {
        QTest::addColumn<double>("keyFrames");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("pieces");
        // 100 s in 3 parts: planned starts 0, 33, 66 and 99 s.
        QTest::newRow("key frames every 10 s") << 10.0 << QString() << QStringList{"0 30", "30 60", "60 90", "90 -1"};
        QTest::newRow("key frames every 50 s: two starts fall within a part")
            << 50.0 << QString() << QStringList{"0 50", "50 -1"};
        // The engine refuses the copy with this text, so no part is written.
        QTest::newRow("refused") << 10.0 << "Cannot copy into 1.AVI." << QStringList{};
    }

    void streamCopyCutsAtKeyFrames()
    {
        QFETCH(double, keyFrames);
        QFETCH(QString, refusal);
        QFETCH(QStringList, pieces);
        TestEnvironment env;
        ScriptedDialogs dialogs;
        ScriptedEngine engine;
        engine.InfoDurationSeconds = 100;
        engine.keyFrameSeconds = keyFrames;
        engine.copyRefusal = refusal;
        RecordingRunView view;
        SplitRun run(engine, view);
        SplitRun::Settings settings;
        settings.destinationFolder = env.path(QStringLiteral("out"));
        QDir().mkpath(settings.destinationFolder);
        settings.source.sourcePath = env.path(QStringLiteral("Clip.avi"));
        settings.byParts = true;
        settings.number = 3;
        settings.destinationFormat = QStringLiteral("AVI");
        settings.streamCopy = true;
        bool scenarioApplied = false;
        // Stream copy must never apply a scenario, which is checked after Start.
        settings.applyScenario = [&](MediaEngine &) { scenarioApplied = true; };
        // Start reports success only when the engine does not refuse the copy.
        QCOMPARE(run.Start(settings), refusal.isEmpty());
        QVERIFY(!scenarioApplied);
        if (!refusal.isEmpty()) {
            // The refusal is the only message shown; the run stays halted with no job until
            // AbortNow, which produces its single ending.
            QCOMPARE(dialogs.messages(), QStringList{refusal});
            QVERIFY(run.isRunning() && run.isHalted());
            QVERIFY(engine.jobs.isEmpty());
            run.AbortNow();
            QCOMPARE(view.endings(), 1);
            return;
        }
        // The total counts the parts left after merging, for example Total (2) with key frames
        // every 50 s.
        QCOMPARE(view.totals.first(), QStringLiteral("Total (%1)").arg(pieces.size()));
        for (qsizetype part = 1; part <= pieces.size(); ++part) {
            // QTRY_COMPARE lets the event loop run until the next part's job appears.
            QTRY_COMPARE(engine.jobs.size(), part);
            engine.finish(true);
        }
        QCOMPARE(view.endings(), 1);
        QCOMPARE(engine.jobs.size(), pieces.size());
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const QVariantMap &job = engine.jobs[i];
            // Each job gets one piece: the source path, then its start and end seconds, with -1 as
            // the end of the source.
            QCOMPARE(job[QStringLiteral("CopyPieces")].toStringList(),
                     QStringList{settings.source.sourcePath + QLatin1Char(' ') + pieces[i]});
            // -1 means no range was set on the job.
            QCOMPARE(job[QStringLiteral("RangeStart")].toLongLong(), -1);
            QCOMPARE(job[QStringLiteral("OutputFile")].toString(),
                     settings.destinationFolder + QStringLiteral("/%1.AVI").arg(i + 1));
        }
        // The 30 to 60 s piece exists only with key frames every 10 s.
        QCOMPARE(view.log.count(RunTexts::copyingRange(30, 60)), keyFrames == 10 ? 1 : 0);
        QCOMPARE(view.log.count(RunTexts::startCopy()), pieces.size());
        QCOMPARE(run.copyCuts().size(), pieces.size());
    }

    // Part 2 of 4 at 50 percent: the total bar is 150 and reads 38 %.
    void totalPercentHalvesToEven()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        ScriptedEngine engine;
        engine.InfoDurationSeconds = 100;
        RecordingRunView view;
        SplitRun run(engine, view);
        SplitRun::Settings settings;
        settings.destinationFolder = env.root();
        settings.source.sourcePath = env.path(QStringLiteral("a.avi"));
        settings.number = 4;
        settings.destinationFormat = QStringLiteral("MP4 - MPEG4 Container");
        QVERIFY(run.Start(settings));
        engine.finish(true);
        // The first finish moves the run on to part 2.
        QCOMPARE(run.partNumber, 2L);
        engine.emitProgress(50, 37, 10);
        QCOMPARE(view.runValues.last(), 150);
        // 150 / 4 = 37.5, a tie rounded to the even neighbour 38.
        QCOMPARE(view.runTexts.last(), QStringLiteral("38 %"));
        run.AbortNow();
        // QTRY_COMPARE lets the event loop run until the aborted ending arrives.
        QTRY_COMPARE(view.endings(), 1);
        QVERIFY(view.lastEndAborted());
    }

    // No for part 2 keeps its old file and logs nothing for it; Cancel ends
    // the run as aborted; a part that gives no output is a failure.
    void overwriteAnswersAndFailedParts()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        ScriptedEngine engine;
        // 30 s every 10 s: three parts starting at 0, 10 and 20.
        engine.InfoDurationSeconds = 30;
        RecordingRunView view;
        SplitRun run(engine, view);
        SplitRun::Settings settings;
        settings.destinationFolder = env.root() + QLatin1Char('/');
        settings.source.sourcePath = env.path(QStringLiteral("a.avi"));
        settings.byParts = false;
        settings.number = 10;
        settings.destinationFormat = QStringLiteral("MP4 - MPEG4 Container");
        // Part 2's output already exists, with content that must survive the run.
        QFile old(settings.destinationFolder + QStringLiteral("2.MP4"));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        // One queued answer, Skip, for the one overwrite question.
        view.overwriteAnswers = {OverwriteAnswer::Skip};
        QVERIFY(run.Start(settings));
        engine.finish(true);  // part 1
        // Part 2 produced no job, so the second job is part 3, starting at 20 s.
        QCOMPARE(engine.jobs.size(), 2); // part 2 skipped, part 3 started
        QCOMPARE(engine.jobs[1][QStringLiteral("RangeStart")].toLongLong(), qint64(20));
        // The last part ends without output, so it fails and the run ends with an error, having
        // logged Success for part 1 only.
        engine.finish(false); // part 3 without output
        QCOMPARE(view.endings(), 1);
        QCOMPARE(view.log.count(QStringLiteral(" - Success.")), 1);
        QVERIFY(view.log.contains(RunTexts::cannotConvert()));
        QVERIFY(run.runError());
        // Only the existing file was asked about.
        QCOMPARE(view.overwriteAsked, QStringList{old.fileName()});
        QFile kept(old.fileName());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The skipped part's old bytes are untouched.
        QCOMPARE(kept.readAll(), QByteArray("old"));
    }

    // 60 s every 60 s is a plan PlanSplit refuses: Start returns false and shows the message, yet
    // the run stays running and halted with no job until AbortNow ends it as aborted.
    void tooShortSourceHaltsUntilAbort()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        ScriptedEngine engine;
        engine.InfoDurationSeconds = 60;
        RecordingRunView view;
        SplitRun run(engine, view);
        SplitRun::Settings settings;
        settings.destinationFolder = env.root();
        settings.source.sourcePath = env.path(QStringLiteral("a.avi"));
        settings.byParts = false;
        settings.number = 60;
        QVERIFY(!run.Start(settings));
        QCOMPARE(dialogs.messages(), QStringList{SplitRun::TooSmallText()});
        // The text is compared character for character, trailing spaces included.
        QCOMPARE(SplitRun::TooSmallText(), QStringLiteral("Source file length is to small.       "));
        QVERIFY(run.isRunning() && run.isHalted());
        QVERIFY(engine.jobs.isEmpty());
        run.AbortNow();
        QVERIFY(!run.isRunning());
        QCOMPARE(view.endings(), 1);
        QVERIFY(view.lastEndAborted());
    }

    // A count or length of 0 or less is refused with its own message before
    // the source is opened: nothing runs, nothing waits for Abort.
    void numberBelowOneIsRefused_data()
    {
        QTest::addColumn<bool>("byParts");
        QTest::addColumn<long>("number");
        QTest::newRow("no parts") << true << 0L;
        QTest::newRow("negative parts") << true << -2L;
        QTest::newRow("no seconds") << false << 0L;
        QTest::newRow("negative seconds") << false << -30L;
    }

    void numberBelowOneIsRefused()
    {
        QFETCH(bool, byParts);
        QFETCH(long, number);
        TestEnvironment env;
        ScriptedDialogs dialogs;
        ScriptedEngine engine;
        engine.InfoDurationSeconds = 60;
        RecordingRunView view;
        SplitRun run(engine, view);
        SplitRun::Settings settings;
        settings.destinationFolder = env.root();
        settings.source.sourcePath = env.path(QStringLiteral("a.avi"));
        settings.byParts = byParts;
        settings.number = number;
        QVERIFY(!run.Start(settings));
        // The message shown is exactly NumberRefusal for that mode and number.
        QCOMPARE(dialogs.messages(), QStringList{SplitRun::NumberRefusal(byParts, number)});
        QVERIFY(dialogs.messages().constFirst().contains(byParts ? QStringLiteral("parts") : QStringLiteral("second")));
        // Unlike the too-short source, the engine gets no call at all.
        QVERIFY(!run.isRunning() && engine.calls.isEmpty());
        // A run that never started fires no ending.
        QCOMPARE(view.endings(), 0);
        // An empty text means the number is accepted, as 1 is in either mode.
        QVERIFY(SplitRun::NumberRefusal(byParts, 1).isEmpty());
    }

    // A real engine splits a generated 7 s clip every 3 s: three parts of
    // 3, 3 and 1 s, each starting with the source's frame at its start.
    void realPartsStartAndLastWhereTheyShould()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        Installer::InstallApplicationFolder();
        const QString clip = env.path(QStringLiteral("clip.avi"));
        MediaFixtures::ClipSpec spec;
        spec.seconds = 7;
        spec.gop = 25;
        QVERIFY(MediaFixtures::makeClip(clip, spec));
        MediaEngine *engine = CreateMediaEngine();
        RecordingRunView view;
        SplitRun run(*engine, view);
        SplitRun::Settings settings;
        settings.destinationFolder = env.path(QStringLiteral("parts"));
        QDir().mkpath(settings.destinationFolder);
        settings.source.sourcePath = clip;
        settings.byParts = false;
        settings.number = 3;
        // The stored scenario's fields are copied into the settings; ConvertTo gives the format,
        // and the lambda holds its own copy of the settings to apply to the engine.
        const ScenarioDocument doc = ScenarioStore::read(QStringLiteral("Video AVI - Audio Video Interleave (DIVX)"));
        QVERIFY(doc.parsed);
        ScenarioSettings scenario;
        for (auto it = doc.fields.cbegin(); it != doc.fields.cend(); ++it)
            scenario.setValue(it.key(), it.value());
        settings.destinationFormat = scenario.value(QStringLiteral("ConvertTo"));
        settings.applyScenario = [scenario](MediaEngine &e) { ApplyScenarioToEngine(scenario, e); };
        QVERIFY(run.Start(settings));
        // The real engine gets up to 120 s to write all parts.
        QTRY_VERIFY_WITH_TIMEOUT(view.endings() == 1, 120000);
        QVERIFY2(!view.tally.runError, qPrintable(view.log.join(QLatin1Char('\n'))));
        // 7 s every 3 s: parts from 0, 3 and 6 s, the last one only 1 s long.
        const QList<double> lengths{3, 3, 1};
        for (int part = 1; part <= 3; ++part) {
            const QString path = settings.destinationFolder + QStringLiteral("/%1.AVI").arg(part);
            const MediaFixtures::FileFacts facts = MediaFixtures::decodeFacts(path);
            QVERIFY2(facts.opened, qPrintable(path));
            QVERIFY2(qAbs(facts.duration - lengths[part - 1]) < 0.3, qPrintable(QString::number(facts.duration)));
            // The first frame's brightness maps back to a frame number, which must be within two
            // frames of the part's start frame taken modulo 50.
            const int startFrame = (part - 1) * 3 * spec.fps;
            QVERIFY2(qAbs(MediaFixtures::frameOfBrightness(facts.firstFrameBrightness) - startFrame % 50) <= 2,
                     qPrintable(QString::number(facts.firstFrameBrightness)));
        }
        // A 7 s clip every 3 s must give no fourth part.
        QVERIFY(!QFile::exists(settings.destinationFolder + QStringLiteral("/4.AVI")));
        delete engine;
    }
};

QTEST_GUILESS_MAIN(TestSplitRun)
#include "tst_splitrun.moc"
