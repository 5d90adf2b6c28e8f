/*
 * Tests the burner run in three groups. Pure helpers come first: the data size text, speed
 * entries, disc minutes and track file names. Whole runs then use a scripted engine and burner,
 * with the test firing the burn's events by hand. Two last runs use the real engine and image
 * drive and check the files produced. A run converts each item into a WAV in the work folder, one
 * engine job at a time, then adds every WAV to the burner and burns. The view records states,
 * logs, button states and ended codes.
 */
#include "burner/AudioBurner.h"
#include "burner/CdAudio.h"
#include "engine/MediaEngine.h"
#include "options/OptionsRecord.h"
#include "support/ChoicePositions.h"
#include "support/MediaFixtures.h"
#include "support/RecordingPower.h"
#include "support/RecordingRunView.h"
#include "support/RecordingShell.h"
#include "support/ScriptedBurner.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"
#include "support/ToneFiles.h"
#include "tools/BurnerRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The recorded run view with the burner window's drive controls.
class RecordingView : public RecordingRunView, public BurnerDriveControls
{
public:
    // Drive controls start enabled; a run disables them while it burns and enables them again when
    // it ends.
    bool drives = true;
    // Drive 2 and the maximum speed unless a test chooses others; BurnDisc receives exactly these.
    int drive = 2;
    long speed = AudioBurner::kMaxSpeed;
    // Answers "Abort operation?" in place of the dialogs service when set.
    std::function<bool()> onConfirmAbort;

    // Lets a test act while the question is open and answer Yes without going through the dialogs
    // service, which then records no message.
    bool confirmAbort() override { return onConfirmAbort ? onConfirmAbort() : RecordingRunView::confirmAbort(); }
    void driveControls(bool enabled) override { drives = enabled; }
    int selectedDrive() const override { return drive; }
    long selectedSpeed() const override { return speed; }
};

RunItem Item(const QString &name, const QString &source)
{
    RunItem i;
    i.displayName = name;
    i.sourcePath = source;
    i.rangeAll = QStringLiteral("1");
    return i;
}

// The cue sheet's track start times, in sectors.
QList<qint64> CueStarts(const QString &cue)
{
    QList<qint64> starts;
    // Each INDEX 01 time is MM:SS:FF at 75 frames a second; 00:04:00 reads as (0 × 60 + 4) × 75 +
    // 0 = 300 sectors.
    static const QRegularExpression index(QStringLiteral("INDEX 01 (\\d\\d):(\\d\\d):(\\d\\d)"));
    for (auto m = index.globalMatch(cue); m.hasNext();) {
        const auto hit = m.next();
        starts << (hit.captured(1).toLongLong() * 60 + hit.captured(2).toLongLong()) * 75 + hit.captured(3).toLongLong();
    }
    return starts;
}

} // namespace

class TestBurnerRun : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<ScriptedDialogs> dlg;
    std::unique_ptr<RecordingPower> pow;
    std::unique_ptr<RecordingShell> sh;
    QString work;

    // A run on the scripted engine and burner over n items.
    struct Scripted
    {
        RunItemList items;
        RecordingView view;
        ScriptedEngine engine;
        ScriptedBurner burner;
        // Members are built in declaration order, so run is made last from the others and
        // destroyed first, before the engine, burner and view it refers to.
        BurnerRun run{engine, burner, items, view, view};
    };
    std::unique_ptr<Scripted> ScriptedRun(int n)
    {
        auto s = std::make_unique<Scripted>();
        // The source files need not exist: the scripted engine never reads them.
        for (int i = 1; i <= n; ++i)
            s->items.items << Item(QStringLiteral("Song%1.MP3").arg(i), env->path(QStringLiteral("Song%1.MP3").arg(i)));
        // With both set the run moves on by itself: each conversion ends after being started, and
        // every WAV is accepted, so the burn stage is reached.
        s->engine.autoRun = ScriptedEngine::AutoRun::Succeed;
        s->burner.acceptAnyTrack = true;
        return s;
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        dlg = std::make_unique<ScriptedDialogs>();
        pow = std::make_unique<RecordingPower>();
        sh = std::make_unique<RecordingShell>();
        // The trailing slash matters: tests build expected paths by appending file names to work.
        work = env->path(QStringLiteral("dest/tmpcd/"));
        QVERIFY(QDir().mkpath(work));
    }
    void cleanup()
    {
        // Torn down in reverse order of init, so the scripted services go before the temporary
        // folders they may point into.
        sh.reset();
        pow.reset();
        dlg.reset();
        env.reset();
    }

    void dataSizeDisplay_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("bar");
        QTest::addColumn<bool>("tooBig");
        QTest::addColumn<QString>("text");
        const QString warning = QStringLiteral("Data is to big (more then 80 min). Please remove some tracks.");
        // 79.6 minutes rounds to 80 on both text and bar yet stays within the limit; only time
        // above 4800 seconds warns, as the 80.2-minute row shows.
        QTest::newRow("79.6 minutes reads 80, no warning")
            << 79.6 * 60 << 12 << 80 << false << QStringLiteral("Data Size: 12 files, 80 Min / 80 Min.");
        QTest::newRow("exactly 80 minutes")
            << 4800.0 << 3 << 80 << false << QStringLiteral("Data Size: 3 files, 80 Min / 80 Min.");
        QTest::newRow("80.2 minutes warns, bar at 80") << 80.2 * 60 << 14 << 80 << true << warning;
        QTest::newRow("empty list") << 0.0 << 0 << 0 << false << QStringLiteral("Data Size: 0 files, 0 Min / 80 Min.");
        // The bar is not capped: 95 minutes shows 95, next to the warning.
        QTest::newRow("beyond the bar") << 95.0 * 60 << 20 << 95 << true << warning;
    }
    void dataSizeDisplay()
    {
        QFETCH(double, seconds);
        QFETCH(int, items);
        const BurnerDataSize d = DataSizeDisplay(seconds, items);
        QTEST(d.barValue, "bar");
        QTEST(d.tooBig, "tooBig");
        QTEST(d.text, "text");
    }

    void driveFigures_data()
    {
        QTest::addColumn<long>("speed");
        QTest::addColumn<QString>("entry");
        // The factor is the KB/s divided by 176 and rounded down: 1411 gives 8, 7056 gives 40.09
        // so 40, and 150 gives 0.
        QTest::newRow("8x") << 1411L << QStringLiteral("1411 KB/s (8x)");
        QTest::newRow("40x") << 7056L << QStringLiteral("7056 KB/s (40x)");
        QTest::newRow("1x") << 176L << QStringLiteral("176 KB/s (1x)");
        QTest::newRow("below 1x") << 150L << QStringLiteral("150 KB/s (0x)");
    }
    void driveFigures()
    {
        QFETCH(long, speed);
        QTEST(SpeedEntryText(speed), "entry");
    }

    void capacityMinutes_data()
    {
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<long>("minutes");
        // One minute counts 153535 × 60 bytes: 360000 × 2048 = 737280000 bytes is 80.03 minutes,
        // read as 80.
        QTest::newRow("80-minute disc: 360000 sectors") << qint64(360000) * 2048 << 80L;
        QTest::newRow("74-minute disc: 333000 sectors") << qint64(333000) * 2048 << 74L;
        // With whole-number division a divisor of 153600 would make this 9.996, so 9, and the row
        // tells the two divisors apart.
        QTest::newRow("divisor 153535, not 153600") << qint64(153535) * 60 * 10 << 10L;
        QTest::newRow("no disc") << qint64(0) << 0L;
    }
    void capacityMinutes()
    {
        QFETCH(qint64, capacity);
        QTEST(CapacityMinutes(capacity), "minutes");
    }

    void trackFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // The display name is lower-cased and kept with its own extension before .wav is added,
        // and slashes turn into underscores.
        QTest::newRow("lower case, name kept whole") << QStringLiteral("Clip1.AVI") << QStringLiteral("clip1.avi.wav");
        QTest::newRow("no extension") << QStringLiteral("Intro") << QStringLiteral("intro.wav");
        QTest::newRow("a slash stays in the folder") << QStringLiteral("../A/B") << QStringLiteral(".._a_b.wav");
    }
    void trackFileNames()
    {
        QFETCH(QString, name);
        QTEST(TrackFileName(name), "file");
    }

    // The conversion stage with its fixed settings, then every track added
    // in list order and the burn on the selected drive and speed.
    void convertsThenBurnsInListOrder()
    {
        auto s = ScriptedRun(3);
        s->view.speed = 7056;
        // 99 marks every field, so any field the run does not assign still reads 99 in the job
        // snapshots.
        s->engine.fillNumbers(99);
        QVERIFY(s->run.Start(work, env->path(QStringLiteral("dest/List"))));
        // QTRY polls while running the event loop, which lets the queued autoRun ends carry the
        // run through all three conversions.
        QTRY_COMPARE(s->run.stage(), BurnerRun::Stage::Burning);
        QCOMPARE(s->engine.jobs.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QVariantMap &job = s->engine.jobs[i];
            QCOMPARE(job.value(QStringLiteral("OutputFile")).toString(),
                     work + QStringLiteral("song%1.mp3.wav").arg(i + 1));
            QCOMPARE(job.value(QStringLiteral("OutputFormat")).toLongLong(), Choice::format("WAV"));
            QCOMPARE(job.value(QStringLiteral("VideoCodec")).toLongLong(), Choice::videoCodec("empty"));
            QCOMPARE(job.value(QStringLiteral("AudioCodec")).toLongLong(), Choice::audioCodec("default"));
            // The rate is set directly while AudioSamplePreset stays 99, so the 44100 does not
            // come from a preset.
            QCOMPARE(job.value(QStringLiteral("AudioSampleRate")).toLongLong(), 44100);
            QCOMPARE(job.value(QStringLiteral("AudioChannels")).toLongLong(), Choice::channels("stereo"));
            QCOMPARE(job.value(QStringLiteral("VideoResolution")).toLongLong(), Choice::resolution("default"));
            QCOMPARE(job.value(QStringLiteral("VideoFPSPreset")).toLongLong(), Choice::frameRate("default"));
            QCOMPARE(job.value(QStringLiteral("VideoRatePreset")).toLongLong(), Choice::videoRate("default"));
            QCOMPARE(job.value(QStringLiteral("AudioRatePreset")).toLongLong(), Choice::audioRate("default"));
            // No scenario: nothing else is set.
            QCOMPARE(job.value(QStringLiteral("AudioSamplePreset")).toLongLong(), 99);
            QCOMPARE(job.value(QStringLiteral("VideoFPS")).toDouble(), 99.0);
        }
        QCOMPARE(s->burner.calls, QStringList({QStringLiteral("AddTrack ") + work + QStringLiteral("song1.mp3.wav"),
                                               QStringLiteral("AddTrack ") + work + QStringLiteral("song2.mp3.wav"),
                                               QStringLiteral("AddTrack ") + work + QStringLiteral("song3.mp3.wav"),
                                               QStringLiteral("BurnDisc 2 7056 1")}));
        // The list path is handed to the burner as ImagePath even though this drive burns a disc.
        QCOMPARE(s->burner.ImagePath, env->path(QStringLiteral("dest/List")));
        // While burning only the middle button, Abort, is enabled, and one power inhibit is held
        // until the burn ends.
        QCOMPARE(s->view.buttonsState, QList<bool>({false, true, false}));
        QVERIFY(!s->view.drives);
        QCOMPARE(s->view.totals.last(), QStringLiteral("Burning... please wait."));
        QVERIFY(s->view.log.contains(QStringLiteral(" - Done.")));
        QCOMPARE(pow->inhibitsHeld, 1);

        // Two progress events on track 1 yield a single "Files: 1/3": the label changes with the
        // track number, not with the percent.
        s->burner.progress(10, 1);
        s->burner.progress(60, 1);
        emit s->burner.WritingTrack();
        s->burner.progress(5, 2);
        emit s->burner.ClosingTrack(2);
        emit s->burner.ClosingSession();
        QCOMPARE(s->view.currents.mid(s->view.currents.indexOf(QStringLiteral("Ready."))),
                 QStringList({QStringLiteral("Ready."), QStringLiteral("Files: 1/3"),
                              QStringLiteral("Writing track..."), QStringLiteral("Files: 2/3"),
                              QStringLiteral("Closing track..."), QStringLiteral("Closing session...")}));
        // Nothing ends before the burner's own end event arrives.
        QVERIFY(s->view.ended.isEmpty());
        s->burner.finish();
        QCOMPARE(s->view.log.mid(s->view.log.size() - 4),
                 QStringList({QStringLiteral("Writing track..."), QStringLiteral("Closing track..."),
                              QStringLiteral("Closing session..."), QStringLiteral("Finished.")}));
        QCOMPARE(s->view.currents.last(), QStringLiteral("Finished."));
        // On success the tray of the burn drive is opened as the last burner call.
        QCOMPARE(s->burner.calls.last(), QStringLiteral("OpenTray 2"));
        QCOMPARE(s->view.buttonsState, QList<bool>({true, false, true}));
        QVERIFY(s->view.drives);
        QCOMPARE(s->view.totals.last(), QStringLiteral("Ready."));
        // The end code 0 is reported once, and the power inhibit is released.
        QCOMPARE(s->view.ended, QList<int>({0}));
        QCOMPARE(pow->inhibitsHeld, 0);
    }

    // The track label starts again from the first track in a second burn.
    void trackLabelAcrossASecondBurn()
    {
        auto s = ScriptedRun(2);
        for (int burn = 1; burn <= 2; ++burn) {
            QVERIFY(s->run.Start(work, env->path(QStringLiteral("dest/List"))));
            QTRY_COMPARE(s->run.stage(), BurnerRun::Stage::Burning);
            // Cleared so the comparison sees this burn's labels only.
            s->view.currents.clear();
            s->burner.progress(1, 1);
            s->burner.progress(1, 2);
            s->burner.finish();
            QCOMPARE(s->view.currents.mid(0, 2), QStringList({QStringLiteral("Files: 1/2"), QStringLiteral("Files: 2/2")}));
            // lastTrackSeen holds the track number of the last progress event.
            QCOMPARE(s->run.lastTrackSeen, short(2));
        }
        QCOMPARE(s->view.ended, QList<int>({0, 0}));
    }

    void burnErrorEndsWithoutEndEvents()
    {
        auto s = ScriptedRun(1);
        QVERIFY(s->run.Start(work, env->path(QStringLiteral("dest/List"))));
        QTRY_COMPARE(s->run.stage(), BurnerRun::Stage::Burning);
        s->burner.progress(40, 1);
        // A burn failure shows "Error:<text>(<code>)" both on the current line and in the log, and
        // ends the run with runError set but without an ended code.
        s->burner.fail(-3, QStringLiteral("Drive tray was opened during the burn"));
        QCOMPARE(s->view.currents.last(), QStringLiteral("Error:Drive tray was opened during the burn(-3)"));
        QCOMPARE(s->view.log.last(), QStringLiteral("Error:Drive tray was opened during the burn(-3)"));
        QCOMPARE(s->view.totals.last(), QStringLiteral("Ready."));
        QCOMPARE(s->view.buttonsState, QList<bool>({true, false, true}));
        QVERIFY(s->view.drives);
        QVERIFY(s->view.ended.isEmpty());
        QVERIFY(!s->run.isRunning());
        QVERIFY(s->run.runError());
        s->burner.finish(); // a stray late event changes nothing
        QVERIFY(s->view.ended.isEmpty());
    }

    void abortDuringTheBurnCancelsIt()
    {
        auto s = ScriptedRun(2);
        QVERIFY(s->run.Start(work, env->path(QStringLiteral("dest/List"))));
        QTRY_COMPARE(s->run.stage(), BurnerRun::Stage::Burning);
        // The first question is answered No: Abort returns false and the burn goes on uncancelled.
        dlg->answers << MsgAnswer::No;
        QVERIFY(!s->run.Abort());
        QVERIFY(!s->burner.calls.contains(QStringLiteral("CancelBurn")));
        QVERIFY(s->run.Abort()); // nothing queued: Yes
        // The question text carries 33 trailing spaces, and the tests compare it with them.
        QCOMPARE(dlg->messages().last(), QStringLiteral("Abort operation?") + QString(33, QLatin1Char(' ')));
        QCOMPARE(s->burner.calls.last(), QStringLiteral("CancelBurn"));
        // After a cancel, the burner's failure event reads "Aborted" instead of an error, and no
        // ended code is given.
        s->burner.fail(125, QStringLiteral("Burning was cancelled."));
        QCOMPARE(s->view.currents.last(), QStringLiteral("Aborted"));
        QCOMPARE(s->view.buttonsState, QList<bool>({true, false, true}));
        QVERIFY(s->view.ended.isEmpty());
    }

    // "Abort operation?" asked during the burn and answered Yes after the
    // burn ended: whether the end closed the question or the Yes came in
    // the same moment, nothing is aborted and the window is left as the
    // finished burn leaves it: Start and Exit enabled, Abort disabled.
    void lateYesAfterTheBurnEnded_data()
    {
        QTest::addColumn<bool>("questionClosed");
        QTest::newRow("the end closes the question") << true;
        QTest::newRow("Yes pressed as the burn ended") << false;
    }
    void lateYesAfterTheBurnEnded()
    {
        QFETCH(bool, questionClosed);
        auto s = ScriptedRun(2);
        QSignalSpy ended(&s->run, &BurnerRun::ended);
        QVERIFY(s->run.Start(work, env->path(QStringLiteral("dest/List"))));
        QTRY_COMPARE(s->run.stage(), BurnerRun::Stage::Burning);
        if (questionClosed) {
            // The end arrives while the box is open, so the run closes the question and the
            // scripted box returns its Escape answer.
            dlg->whileOpen = [&s] { s->burner.finish(); };
            dlg->answers << MsgAnswer::Yes; // never used: the question was closed
        } else {
            // Here the Yes comes after the end, with no message box at all, so the dialogs service
            // records nothing.
            s->view.onConfirmAbort = [&s] {
                s->burner.finish();
                return true;
            };
        }
        QVERIFY(!s->run.Abort());
        QCOMPARE(s->view.questionsClosed, 1); // the end closes it, whether or not Yes came first
        QVERIFY(!s->burner.calls.contains(QStringLiteral("CancelBurn")));
        // bAborted stays false: a Yes that comes after the end does not count as an abort.
        QVERIFY(!s->run.bAborted);
        QVERIFY(!s->run.isRunning());
        QCOMPARE(s->view.buttonsState, QList<bool>({true, false, true}));
        QVERIFY(s->view.drives);
        QVERIFY(!s->view.log.contains(QStringLiteral("Aborted")));
        QCOMPARE(s->view.currents.last(), QStringLiteral("Finished."));
        QCOMPARE(s->view.ended, QList<int>({0}));
        QCOMPARE(ended.size(), 1);
        QVERIFY(ended.first().at(0).value<BurnerRun::End>().how == BurnerRun::End::How::Burnt);
        QVERIFY(!s->run.Abort()); // nothing runs: no question
        // One recorded question in the first row, none in the second, which answered through
        // onConfirmAbort.
        QCOMPARE(dlg->count(QStringLiteral("message")), questionClosed ? 1 : 0);
    }

    // An audio CD has 99 tracks at most: a list of 100 items is refused at
    // Start, before any conversion, with the reason; 99 items go.
    void moreItemsThanACdHasTracks_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("starts");
        QTest::newRow("99 items") << 99 << true;
        QTest::newRow("100 items") << 100 << false;
        QTest::newRow("120 items") << 120 << false;
    }
    void moreItemsThanACdHasTracks()
    {
        QFETCH(int, items);
        QFETCH(bool, starts);
        auto s = ScriptedRun(items);
        // Without autoRun the first job stays running, so a started run holds exactly one job
        // here.
        s->engine.autoRun = ScriptedEngine::AutoRun::None;
        QCOMPARE(s->run.Start(work, env->path(QStringLiteral("dest/List"))), starts);
        QCOMPARE(s->run.isRunning(), starts);
        QCOMPARE(s->engine.jobs.size(), starts ? 1 : 0);
        if (starts) {
            QVERIFY(dlg->messages().isEmpty());
            s->run.AbortNow();
            return;
        }
        const QString refusal = QStringLiteral("An audio CD holds at most 99 tracks, and the list has %1 items. "
                                               "Remove %2 from the list, or burn it on two discs.")
                                    .arg(items)
                                    .arg(items == 100 ? QStringLiteral("1 item") : QStringLiteral("21 items"));
        QCOMPARE(BurnerRun::TooManyTracksText(items), refusal);
        QCOMPARE(dlg->messages(), QStringList{refusal});
        QCOMPARE(s->view.log, QStringList{refusal});
        QVERIFY(s->burner.calls.isEmpty());
        QCOMPARE(s->view.buttonsState, QList<bool>({true, false, true})); // as before Start
        // No item state was set: the refusal comes before any item is touched.
        QVERIFY(s->view.states.isEmpty());
        QCOMPARE(BurnerRun::TooManyTracksText(100),
                 QStringLiteral("An audio CD holds at most 99 tracks, and the list has 100 items. Remove 1 item "
                                "from the list, or burn it on two discs."));
    }

    // `ended` says how every started run ended, for the desktop notice.
    void endedSaysHowTheRunEnded_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("tracks");
        QTest::newRow("burnt") << QStringLiteral("finish") << int(BurnerRun::End::How::Burnt) << 2;
        QTest::newRow("burn failed") << QStringLiteral("fail") << int(BurnerRun::End::How::Failed) << 2;
        QTest::newRow("burn aborted") << QStringLiteral("abort burn") << int(BurnerRun::End::How::Aborted) << 2;
        QTest::newRow("conversion aborted")
            << QStringLiteral("abort conversion") << int(BurnerRun::End::How::Aborted) << 0;
        QTest::newRow("nothing to burn") << QStringLiteral("no tracks") << int(BurnerRun::End::How::NothingToBurn) << 0;
    }
    void endedSaysHowTheRunEnded()
    {
        QFETCH(QString, end);
        QFETCH(int, tracks);
        auto s = ScriptedRun(2);
        QSignalSpy ended(&s->run, &BurnerRun::ended);
        if (end == QLatin1String("abort conversion"))
            s->engine.autoRun = ScriptedEngine::AutoRun::None;
        if (end == QLatin1String("no tracks"))
            s->burner.acceptAnyTrack = false;
        QVERIFY(s->run.Start(work, env->path(QStringLiteral("dest/List"))));
        if (end == QLatin1String("abort conversion")) {
            QVERIFY(s->run.Abort());
            // The job ends failed, as an aborted conversion does, and the run ends with no tracks
            // added.
            s->engine.finish(false);
        } else if (end != QLatin1String("no tracks")) {
            QTRY_COMPARE(s->run.stage(), BurnerRun::Stage::Burning);
            if (end == QLatin1String("finish"))
                s->burner.finish();
            else if (end == QLatin1String("fail"))
                s->burner.fail(5, QStringLiteral("The disc is full."));
            else {
                QVERIFY(s->run.Abort());
                s->burner.fail(125, QStringLiteral("Burning was cancelled."));
            }
        }
        // Waits, since in the no-tracks row the end follows the queued conversion ends.
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(!s->run.isRunning());
        const auto e = ended.first().at(0).value<BurnerRun::End>();
        QTEST(int(e.how), "how");
        // tracks counts the tracks added to the burner: 2 once the burn has started, 0 when the
        // run stops before it.
        QCOMPARE(e.tracks, tracks);
        QCOMPARE(e.reason, end == QLatin1String("fail") ? QStringLiteral("The disc is full.") : QString());
        QCOMPARE(e.imagePath, QString()); // the scripted drives write discs
    }

    // The conversion stage reports through a view that forwards every
    // call: an engine error reaches the burner view's item error, and a
    // conversion that ends while "Abort operation?" is open closes it
    // there; the burn follows.
    void conversionStageForwardsEveryViewCall()
    {
        auto s = ScriptedRun(1);
        s->engine.autoRun = ScriptedEngine::AutoRun::None;
        QVERIFY(s->run.Start(work, env->path(QStringLiteral("dest/List"))));
        QCOMPARE(s->engine.jobs.size(), 1);
        const QString error = QStringLiteral("Cannot write song1.mp3.wav: disk full.\r\nFree some space.");
        s->engine.emitError(5, error);
        // Engine errors reach the view as "row:code:text", here row 1 with code 5.
        QCOMPARE(s->view.errors, QStringList({QStringLiteral("1:5:") + error}));
        QCOMPARE(s->view.lastState(1), QStringLiteral("Conversion Error (5)"));
        // The conversion ends while "Abort operation?" is open: the run closes the question, Abort
        // returns false and the run goes on to burn despite the reported error.
        dlg->whileOpen = [&s] { s->engine.finish(true); };
        dlg->answers << MsgAnswer::Yes; // never used: the question was closed
        QVERIFY(!s->run.Abort());
        QCOMPARE(s->view.questionsClosed, 1);
        QCOMPARE(dlg->closed, QStringList({QStringLiteral("Abort operation?") + QString(33, QLatin1Char(' '))}));
        QCOMPARE(s->run.stage(), BurnerRun::Stage::Burning);
    }

    // No track could be added (the scripted engine writes no files).
    void nothingToBurn()
    {
        auto s = ScriptedRun(2);
        s->burner.acceptAnyTrack = false;
        QVERIFY(s->run.Start(work, env->path(QStringLiteral("dest/List"))));
        QTRY_VERIFY(dlg->messages().contains(QStringLiteral("Nothing to burn.")));
        // Each failed AddTrack is logged with its WAV path; the run then ends with Start enabled
        // and no ended code.
        QVERIFY(s->view.log.contains(QStringLiteral("Cannot add ") + work + QStringLiteral("song1.mp3.wav")));
        QVERIFY(s->view.log.contains(QStringLiteral("Cannot add ") + work + QStringLiteral("song2.mp3.wav")));
        QVERIFY(!s->burner.calls.join(QLatin1Char(',')).contains(QStringLiteral("BurnDisc")));
        QVERIFY(!s->run.isRunning());
        QVERIFY(s->view.buttonsState[0]);
        QVERIFY(s->view.ended.isEmpty());
    }

    void endEventsEjectInPlaceOfTheFolder_data()
    {
        QTest::addColumn<bool>("sound");
        QTest::addColumn<bool>("door");
        QTest::newRow("sound and door") << true << true;
        QTest::newRow("neither") << false << false;
    }
    void endEventsEjectInPlaceOfTheFolder()
    {
        QFETCH(bool, sound);
        QFETCH(bool, door);
        ScriptedBurner burner;
        // The sound goes through the shell service and the door check ejects drive 3; no folder is
        // opened in either row.
        BurnerEndEvents(EndEventChecks{sound, door, false}, OptionsRecord(), burner, 3, false, nullptr);
        QCOMPARE(sh->played.size(), sound ? 1 : 0);
        QCOMPARE(burner.calls, door ? QStringList({QStringLiteral("OpenTray 3")}) : QStringList());
        QVERIFY(sh->opened.isEmpty());
    }

    // The real engine and the image drive: every item becomes a CD WAV in
    // the work folder, and the image holds their sound in list order. Each
    // is shorter than 4 seconds (the 3-second one too): its track is padded
    // with silence to 4 seconds, and the log says so.
    void imageOfGeneratedItemsPlaysInOrder()
    {
        const QString src = env->path(QStringLiteral("src/"));
        QVERIFY(QDir().mkpath(src));
        // A 1.5 s mono 1000 Hz tone at 22050 Hz, and below a 3 s stereo one at 48000 Hz: the
        // conversion must change the rate for both, and the channels for the first, to reach CD
        // format.
        QVERIFY(ToneFiles::writeWav(src + QStringLiteral("low.wav"), {1.5, 1000, 22050, 1}));
        MediaFixtures::ClipSpec clip;
        clip.seconds = 2;
        QVERIFY(MediaFixtures::makeClip(src + QStringLiteral("Clip.avi"), clip)); // a 440 Hz tone with video
        QVERIFY(ToneFiles::writeWav(src + QStringLiteral("high.wav"), {3, 2500, 48000, 2}));
        RunItemList items;
        items.items << Item(QStringLiteral("low.wav"), src + QStringLiteral("low.wav"))
                    << Item(QStringLiteral("Clip.avi"), src + QStringLiteral("Clip.avi"))
                    << Item(QStringLiteral("high.wav"), src + QStringLiteral("high.wav"));
        const double expected[] = {1000, 440, 2500};
        RecordingView view;
        MediaEngine *engine = CreateMediaEngine(this);
        cAudioBurner burner;
        view.drive = burner.DriveCount(); // the image drive comes last
        BurnerRun run(*engine, burner, items, view, view);
        const QString image = env->path(QStringLiteral("dest/My List"));
        QVERIFY(run.Start(work, image));
        // The real engine converts three files, hence the long timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!run.isRunning(), 60000);
        // The run's log is printed if it did not end with code 0.
        QVERIFY2(view.ended == QList<int>({0}), qPrintable(view.log.join(QLatin1Char('\n'))));

        QList<qint64> sound; // sectors of each track's sound
        for (const RunItem &item : items.items) {
            // Each WAV is named by TrackFileName from the item's display name.
            const QString wav = work + TrackFileName(item.displayName);
            const MediaFixtures::FileFacts facts = MediaFixtures::probeFile(wav);
            QCOMPARE(facts.audioCodec, QStringLiteral("pcm_s16le"));
            QCOMPARE(facts.sampleRate, 44100);
            QCOMPARE(facts.channels, 2);
            const auto track = CdAudio::ReadWavTrack(wav);
            QVERIFY(track);
            QVERIFY(CdAudio::IsShortTrack(track->dataBytes));
            sound << CdAudio::PaddedSectors(track->dataBytes);
            QVERIFY2(view.log.contains(BurnerRun::PaddedTrackText(wav, track->dataBytes)),
                     qPrintable(view.log.join(QLatin1Char('\n'))));
        }
        QVERIFY(view.log.contains(QStringLiteral(" - ") + work
                                  + QStringLiteral("high.wav.wav lasts 3.0 seconds: padded with silence to 4 "
                                                   "seconds, the shortest track of a CD.")));
        QFile cue(image + QStringLiteral(".cue"));
        QVERIFY(cue.open(QIODevice::ReadOnly));
        const QString sheet = QString::fromUtf8(cue.readAll());
        // The sheet names the bin by the image's file name, quoted because of the space.
        QVERIFY(sheet.startsWith(QStringLiteral("FILE \"My List.bin\" BINARY\r\n")));
        const qint64 four = CdAudio::kMinTrackSectors;
        // Each track is padded to four seconds, so the tracks start at 0, four and twice four
        // sectors.
        QCOMPARE(CueStarts(sheet), QList<qint64>({0, four, 2 * four}));
        QFile bin(image + QStringLiteral(".bin"));
        QVERIFY(bin.open(QIODevice::ReadOnly));
        // Three padded tracks fill the bin exactly, with no bytes before, between or after them.
        QCOMPARE(bin.size(), 3 * four * CdAudio::kSectorBytes);
        const QByteArray raw = bin.readAll();
        for (int t = 0; t < 3; ++t) {
            const qint64 start = t * four;
            // The middle of the sound, clear of fades and padding.
            const qint64 from = (start + sound[t] / 4) * CdAudio::kSectorBytes;
            const QByteArray middle = raw.mid(from, sound[t] / 2 * CdAudio::kSectorBytes);
            const double f = ToneFiles::frequencyOf(middle, 2, 44100);
            // Within 2%: the 1000 Hz track must read between 980 and 1020 Hz.
            QVERIFY2(qAbs(f - expected[t]) < expected[t] * 0.02,
                     qPrintable(QStringLiteral("track %1: %2 Hz").arg(t + 1).arg(f)));
            // Silence from the end of the sound to 4 seconds.
            const qint64 silence = (four - sound[t]) * CdAudio::kSectorBytes;
            QCOMPARE(raw.mid((start + sound[t]) * CdAudio::kSectorBytes, silence), QByteArray(silence, '\0'));
        }
    }

    // Abort while item 2 converts: item 1's WAV goes with the rest of the
    // work folder and nothing is burnt.
    void abortInTheConversionStageBurnsNothing()
    {
        const QString src = env->path(QStringLiteral("src/"));
        QVERIFY(QDir().mkpath(src));
        QVERIFY(ToneFiles::writeWav(src + QStringLiteral("a.wav"), {1, 1000}));
        // b.wav lasts 30 seconds, so its conversion is still going when the abort arrives.
        QVERIFY(ToneFiles::writeWav(src + QStringLiteral("b.wav"), {30, 1000}));
        RunItemList items;
        items.items << Item(QStringLiteral("a.wav"), src + QStringLiteral("a.wav"))
                    << Item(QStringLiteral("b.wav"), src + QStringLiteral("b.wav"));
        RecordingView view;
        MediaEngine *engine = CreateMediaEngine(this);
        cAudioBurner burner;
        view.drive = burner.DriveCount();
        BurnerRun run(*engine, burner, items, view, view);
        bool sawFirstWav = false;
        view.onItemState = [&](int row, const QString &text) {
            if (row == 2 && text == QLatin1String("Preparing...")) {
                sawFirstWav = QFileInfo::exists(work + QStringLiteral("a.wav.wav"));
                // Queued, so Abort runs after the view callback returns instead of inside the
                // state change; with no answer queued the question gets Yes.
                QTimer::singleShot(0, &run, [&run] { run.Abort(); });
            }
        };
        run.Start(work, env->path(QStringLiteral("dest/List")));
        QTRY_VERIFY_WITH_TIMEOUT(!run.isRunning(), 30000);
        QVERIFY(sawFirstWav);
        QVERIFY(run.bAborted);
        // The whole work folder is emptied, item 1's WAV included, and no image is written.
        QCOMPARE(QDir(work).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(!QFileInfo::exists(env->path(QStringLiteral("dest/List.bin"))));
        QVERIFY(view.ended.isEmpty());
        QCOMPARE(view.currents.last(), QStringLiteral("Aborted"));
        QVERIFY(view.states.contains(QStringLiteral("2:Aborted.")));
    }
};

// A core application supplies the event loop that the timers and QTRY waits need; no widgets are
// made.
QTEST_GUILESS_MAIN(TestBurnerRun)
#include "tst_burnerrun.moc"
