/*
 * Drives the one-job ConversionRun and the several-at-once ParallelConversionRun over scripted
 * engines, and checks the typed RunEvent stream each one emits. EventLog turns every event into
 * one text line and replaces the destination folder with DEST/, so the expected lines do not
 * depend on the temporary path. ETA values vary with timing, so EventLog keeps them apart from the
 * lines. ParallelView collects the parallel run's per-row log lines and messages, so the test can
 * check what the halted slot did not pass on. init creates fresh environment, dialog and power
 * doubles for each test, and cleanup releases them in reverse order.
 */
#include "run/ConversionRun.h"
#include "run/DefaultRunView.h"
#include "run/ParallelConversionRun.h"
#include "support/RecordingPower.h"
#include "support/RunItems.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

namespace {

// Output name template: with the source a.avi and the MP4 format below, it gives the a.mp4 seen in
// the expected lines.
const QString kTemplate = QStringLiteral("[file_name].[convert_extension]");
// Target format passed to Start; every output expected below ends in .mp4 because of it.
const QString kMp4 = QStringLiteral("MP4 - MPEG4 Container");

// Maps each outcome to the lowercase word used in the ended lines. The empty return after the
// switch is reached only for a value outside the enum, which would print as an empty field.
QString OutcomeName(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Pending:
        return QStringLiteral("pending");
    case RunOutcome::Done:
        return QStringLiteral("done");
    case RunOutcome::Skipped:
        return QStringLiteral("skipped");
    case RunOutcome::Failed:
        return QStringLiteral("failed");
    case RunOutcome::Aborted:
        return QStringLiteral("aborted");
    }
    return QString();
}

// One line per event, with everything it carries; the folder shows as DEST.
class EventLog
{
public:
    // Wherever the folder text occurs in a line, it is replaced by DEST/. Since dest() ends in a
    // slash, .../out/a.mp4 becomes DEST/a.mp4.
    explicit EventLog(QString folder)
        : m_folder(std::move(folder))
    {
    }

    // Every event's line, in arrival order. The tests compare the whole list, so both the order
    // and the count matter.
    QStringList lines;
    // ETA seconds from progress events, one entry per event. The tests check only how many there
    // are and that they are not negative.
    QList<long> etas;

    // Dispatches on the event kind, and each branch reads only the fields that kind carries. A
    // kind with no case here would log nothing.
    void on(const RunEvent &e)
    {
        switch (e.kind) {
        case RunEvent::Kind::ItemStarted:
            started(e.row, e.outputPath);
            break;
        case RunEvent::Kind::ItemProgress:
            progress(e.row, e.percent, e.fps, e.etaSeconds);
            break;
        case RunEvent::Kind::Halted:
            halted(e.row, e.reason);
            break;
        case RunEvent::Kind::ItemEnded:
            ended(e.row, e.result);
            break;
        case RunEvent::Kind::Waiting:
            add(QStringLiteral("waiting"));
            break;
        case RunEvent::Kind::RunEnded:
            run(e.tally);
            break;
        }
    }

    void started(int row, const QString &output) { add(QStringLiteral("started %1 %2").arg(row).arg(output)); }
    void progress(int row, int percent, long fps, long eta)
    {
        // emitProgress(40, 4, 25) shows up as "progress 1 40 % 25 fps"; the ETA goes to etas
        // instead of the line.
        add(QStringLiteral("progress %1 %2 % %3 fps").arg(row).arg(percent).arg(fps));
        etas << eta;
    }
    void halted(int row, const QString &reason) { add(QStringLiteral("halted %1 %2").arg(row).arg(reason)); }
    void ended(int row, const RunItemResult &r)
    {
        // Fields are the outcome word, the output path, the reason in brackets and the warnings
        // joined by | in brackets. Empty brackets mean no reason or no warnings.
        add(QStringLiteral("ended %1 %2 %3 [%4] [%5]")
                .arg(row)
                .arg(OutcomeName(r.outcome), r.outputPath, r.reason, r.warnings.join(QLatin1Char('|'))));
    }
    void run(const RunTally &t)
    {
        // The counts come in a fixed order. ", aborted" is appended only when the run as a whole
        // was aborted, as after AbortNow in the one-job test.
        add(QStringLiteral("run done %1 warned %2 skipped %3 failed %4 aborted %5 not started %6%7")
                .arg(t.done)
                .arg(t.warned)
                .arg(t.skipped)
                .arg(t.failed)
                .arg(t.aborted)
                .arg(t.notStarted)
                .arg(t.runAborted ? QStringLiteral(", aborted") : QString()));
    }

private:
    // The replace works on the by-value copy before it is appended.
    void add(QString line) { lines << line.replace(m_folder, QStringLiteral("DEST/")); }
    QString m_folder;
};

// The several-at-once run's log lines and messages by row.
class ParallelView : public ParallelConversionRun::View
{
public:
    QStringList logs;
    QStringList messages;

    // Each log line is stored as row:text, so the test can search for "3:Error opening the source
    // file.".
    void onItemLog(int row, const QString &text) override { logs << QStringLiteral("%1:%2").arg(row).arg(text); }
    void onItemError(int, long, const QString &) override {}
    // Messages are kept without their row. The parallel test expects this list to stay empty.
    void onItemMessage(int, const QString &text) override { messages << text; }
};

} // namespace

// The typed run events carry what a listener needs (rows, output paths,
// percent, frames per second, outcomes, reasons, warnings, counts) with no
// display text read: the one-job run's signals and the several-at-once
// run's view, over scripted engines.
class TestRunEvents : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<ScriptedDialogs> dlg;
    std::unique_ptr<RecordingPower> pow;

    // Destination folder with a trailing slash, inside the test environment; EventLog shows it as
    // DEST/.
    QString dest() const { return env->path(QStringLiteral("out/")); }
private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        dlg = std::make_unique<ScriptedDialogs>();
        pow = std::make_unique<RecordingPower>();
        // dest() reads env, so the environment must exist before the folder is made.
        QVERIFY(QDir().mkpath(dest()));
    }
    void cleanup()
    {
        // Released in the reverse order of creation.
        pow.reset();
        dlg.reset();
        env.reset();
    }

    // Five items: converted with a warning, kept (the output exists and the
    // question is answered No), failed by an engine error, a source that
    // cannot be opened (halted until Abort), and one never reached.
    void conversionRunEvents()
    {
        // One engine serves every item, and the test steps it by hand. No wait is used, so each
        // call's events arrive before that call returns.
        ScriptedEngine engine;
        RunItemList items;
        for (const char *name : {"a", "b", "c", "d", "e"})
            items.items << WholeFileItem(env->path(QStringLiteral("src/%1.avi").arg(QLatin1String(name))));
        // With b.mp4 already present and the single No answer queued, item 2 ends as "skipped ...
        // [The output file exists.]".
        QVERIFY(TestFiles::touch(dest() + QStringLiteral("b.mp4")));
        dlg->answers << MsgAnswer::No;
        DefaultRunView view; // shows nothing
        ConversionRun run(engine, items, view);
        EventLog log(dest());
        // Events are logged from the signal rather than the view, so the test sees exactly what a
        // listener receives.
        connect(&run, &ConversionRun::runEvent, this, [&log](const RunEvent &event) { log.on(event); });

        // Start begins item 1 before it returns, giving "started 1 DEST/a.mp4".
        run.Start({dest(), kTemplate, kMp4, {}});
        engine.emitProgress(40, 4, 25);
        // Warnings set before finish attach to the item being finished. That fills the warnings
        // field of "ended 1" and makes the warned count 1.
        engine.JobWarnings = {QStringLiteral("a.avi: damaged data skipped at 0:00:03.")};
        engine.finish(true); // a done; b kept; c starts
        // The CRLF and the second line are kept; the expected failed line carries this whole text
        // as its reason.
        const QString error = QStringLiteral("Cannot write c.mp4: read-only file system.\r\nChoose another folder.");
        engine.emitError(5, error);
        // A nonzero openResult with OpenError makes the next open fail. Item d halts with this
        // text, then ends as failed with the same reason.
        engine.openResult = 1;
        engine.OpenError = QStringLiteral("d.avi cannot be opened.");
        engine.finish(false); // c failed; d halts
        // The halted run waits for a decision. AbortNow ends d and marks the whole run as aborted.
        QVERIFY(run.isHalted());
        run.AbortNow();

        // Tally: a counts as warned rather than done, b is skipped, c and d fail, e is not
        // started, and the run is aborted.
        QCOMPARE(log.lines, QStringList({
                                QStringLiteral("started 1 DEST/a.mp4"),
                                QStringLiteral("progress 1 40 % 25 fps"),
                                QStringLiteral("ended 1 done DEST/a.mp4 [] [a.avi: damaged data skipped at 0:00:03.]"),
                                QStringLiteral("started 2 DEST/b.mp4"),
                                QStringLiteral("ended 2 skipped DEST/b.mp4 [The output file exists.] []"),
                                QStringLiteral("started 3 DEST/c.mp4"),
                                QStringLiteral("ended 3 failed DEST/c.mp4 [") + error + QStringLiteral("] []"),
                                QStringLiteral("started 4 DEST/d.mp4"),
                                QStringLiteral("halted 4 d.avi cannot be opened."),
                                QStringLiteral("ended 4 failed DEST/d.mp4 [d.avi cannot be opened.] []"),
                                QStringLiteral("run done 0 warned 1 skipped 1 failed 2 aborted 0 not started 1, aborted"),
                            }));
        // One progress event produced one ETA.
        QCOMPARE(log.etas.size(), 1);
        QVERIFY(log.etas[0] >= 0);
        // The results say the same as the events.
        QCOMPARE(run.results()[3].outcome, RunOutcome::Failed);
        // results() is zero-based: index 3 is row 4 (d, failed) and index 4 is row 5 (e, never
        // started, still Pending).
        QCOMPARE(run.results()[4].outcome, RunOutcome::Pending);
    }

    // Two jobs at once: item 1 converts with progress and a warning, item 2
    // is kept by the overwrite rule, item 3's source cannot be opened in
    // the second slot (it fails and nothing starts after it), item 4 is
    // never reached. The halted run's own lines and box are not passed on.
    void parallelRunEvents()
    {
        // While it lives, each engine the run creates is a ScriptedEngine, and created() lists
        // them in creation order.
        ScriptedEngine::Installer engines;
        RunItemList items;
        for (const char *name : {"a", "b", "c", "d"})
            items.items << WholeFileItem(env->path(QStringLiteral("src/%1.avi").arg(QLatin1String(name))));
        QVERIFY(TestFiles::touch(dest() + QStringLiteral("b.mp4")));
        ParallelView view;
        // Two slots, so Start creates two engines.
        ParallelConversionRun run(items, 2, view);
        EventLog log(dest());
        // This run's events can arrive after the calls that cause them, so the test waits on this
        // flag for RunEnded.
        bool ended = false;
        connect(&run, &ParallelConversionRun::runEvent, this, [&](const RunEvent &event) {
            log.on(event);
            ended = ended || event.kind == RunEvent::Kind::RunEnded;
        });
        // Every overwrite question is answered Skip by this callback, so b.mp4 is kept without a
        // dialog.
        run.Start({dest(), kTemplate, kMp4, {}}, [](int, const QString &) { return OverwriteAnswer::Skip; });
        QCOMPARE(ScriptedEngine::created().size(), 2);
        ScriptedEngine *first = ScriptedEngine::created()[0];
        ScriptedEngine *second = ScriptedEngine::created()[1];
        // This is set after Start, so it hits the second engine's next open, which is item 3 (item
        // 2 was skipped), not item 2.
        second->openResult = 1;
        second->OpenError = QStringLiteral("c.avi cannot be opened.");
        // Waits until "ended 3 failed" is logged. On a timeout, the message lists the lines logged
        // so far.
        QTRY_VERIFY2(log.lines.size() >= 5, qPrintable(log.lines.join(QLatin1Char('\n')))); // item 3 ended
        // Item 1 is still converting, so the run has not ended even though nothing started after
        // item 3.
        QVERIFY(run.isRunning());
        // Progress for item 1 comes after item 3's lines because it is emitted only now.
        first->emitProgress(50, 5, 30);
        first->JobWarnings = {QStringLiteral("a.avi: the source ended at 0:00:08 of 0:00:10.")};
        first->finish(true);
        QTRY_VERIFY(ended);

        // Tally: a is warned, b is skipped, c failed and d was not started. There is no ",
        // aborted" suffix, because the slot's halt did not abort the run.
        QCOMPARE(log.lines,
                 QStringList({
                     QStringLiteral("started 1 DEST/a.mp4"),
                     QStringLiteral("started 2 DEST/b.mp4"),
                     QStringLiteral("ended 2 skipped DEST/b.mp4 [The output file exists.] []"),
                     QStringLiteral("started 3 DEST/c.mp4"),
                     QStringLiteral("ended 3 failed DEST/c.mp4 [c.avi cannot be opened.] []"),
                     QStringLiteral("progress 1 50 % 30 fps"),
                     QStringLiteral("ended 1 done DEST/a.mp4 [] [a.avi: the source ended at 0:00:08 of 0:00:10.]"),
                     QStringLiteral("run done 0 warned 1 skipped 1 failed 1 aborted 0 not started 1"),
                 }));
        // Row 3 is still reported as halted after the run has ended.
        QVERIFY(run.halted(3));
        QVERIFY(view.messages.isEmpty());
        // The slot's own log line about the open error is passed on under row 3.
        QVERIFY2(view.logs.contains(QStringLiteral("3:Error opening the source file.")),
                 qPrintable(view.logs.join(QLatin1Char('\n'))));
        // None of the halted run's own ending texts (":Aborted" or ": - Done.") may appear in the
        // view's log.
        for (const QString &line : std::as_const(view.logs))
            QVERIFY2(!line.endsWith(QStringLiteral(":Aborted")) && !line.endsWith(QStringLiteral(": - Done.")),
                     qPrintable(line));
    }
};

// No application window is shown here, so a GUI-less test main is enough.
QTEST_GUILESS_MAIN(TestRunEvents)
#include "tst_runevents.moc"
