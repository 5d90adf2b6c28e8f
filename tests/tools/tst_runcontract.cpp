/*
 * Each of the three run kinds, converter, joiner and splitter, goes through five fates of its
 * first job over a scripted engine, and the test checks what the run announced. Harness builds one
 * run with two source items and an output folder, records every runEvent, and knows how each kind
 * starts and where its first output lands. Each row prepares its fate (an existing output answered
 * with Skip, or an engine open error), starts the run, acts on the first job, then ends every
 * later job until the run stops. CheckSequence then checks order and tallies, and the per-fate
 * checks read the Halted event, the first ItemEnded and RunEnded.
 */
#include "base/ProductProfile.h"
#include "run/ConversionRun.h"
#include "support/RecordingPower.h"
#include "support/RecordingRunView.h"
#include "support/RunItems.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"
#include "tools/JoinRun.h"
#include "tools/SplitRun.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

// Every run of engine jobs keeps one contract with whoever follows its
// events: the converter's, the joiner's and the splitter's runs are driven
// through the same table of first-job fates over a scripted engine, and the
// events they announce (on their signal and to their view alike) must say
// the same things in the same order.

namespace {

// Selects the run Harness builds; it travels through the int data columns and is cast back in
// firstJobFates.
enum class Kind { Converter, Joiner, Splitter };
// What the row does after Start: Halted comes from an engine open failure and Skipped from an
// existing output answered with Skip; the others act on the running job.
enum class Fate { Done, Failed, Skipped, Halted, Aborted };

// Holds a CR LF break, so comparing the failed job's reason with it checks that the engine's error
// text reaches the result with its line break kept.
const QString kError = QStringLiteral("Cannot write the output: read-only file system.\r\nChoose another folder.");
// Set as the engine's OpenError in halted rows; it must come back as the Halted event's reason
// and, where a job was taken, as that job's failure reason.
const QString kOpenError = QStringLiteral("The source cannot be opened: no such file.");

// One run of a kind over its own scripted engine and view, with every event
// its signal carried.
struct Harness
{
    // dest ends with a slash, so firstOutput can append file names to it directly; the splitter
    // gets no item list here, since its source is set in start.
    Harness(Kind kind, TestEnvironment &env)
        : kind(kind)
        , dest(env.path(QStringLiteral("out/")))
    {
        // The output folder must exist before any job writes into it.
        QDir().mkpath(dest);
        for (const char *name : {"a.avi", "b.avi"})
            items.items << WholeFileItem(env.path(QLatin1String(name)));
        // The splitter plans its parts from this reported duration: 20 s in 2 parts gives the two
        // jobs that firstJobFates counts for it.
        engine.InfoDurationSeconds = 20;
        switch (kind) {
        case Kind::Converter:
            run = std::make_unique<ConversionRun>(engine, items, view);
            break;
        case Kind::Joiner:
            run = std::make_unique<JoinRun>(engine, items, view);
            break;
        case Kind::Splitter:
            run = std::make_unique<SplitRun>(engine, view);
            break;
        }
        // The run itself is the connection's context, so the lambda is disconnected when the run
        // is destroyed.
        QObject::connect(run.get(), &EngineJobDriver::runEvent, run.get(), [this](const RunEvent &e) { signalled << e; });
    }

    // The output the run's first job writes.
    QString firstOutput() const
    {
        // The converter's template [file_name].[convert_extension] turns a.avi into a.mp4; the
        // joiner's first job writes a bridged piece into dest/tmp; the splitter's part 1 path
        // comes from PartFile.
        switch (kind) {
        case Kind::Converter:
            return dest + QStringLiteral("a.mp4");
        case Kind::Joiner:
            return dest + QStringLiteral("tmp/") + JoinRun::BridgedName(1, items.items[0].displayName);
        case Kind::Splitter:
            return SplitRun::PartFile(dest, QStringLiteral("MP4 - MPEG4 Container"), 1);
        }
        // Only reached for a value outside the three kinds; it gives the function a return on
        // every path.
        return QString();
    }

    // Only the joiner's Start result is passed on; the converter and splitter report true whatever
    // happened, so the halted splitter, which must still be aborted and followed to its end, is
    // not stopped at the QVERIFY in firstJobFates.
    bool start()
    {
        switch (kind) {
        case Kind::Converter:
            static_cast<ConversionRun &>(*run).Start(
                {dest, QStringLiteral("[file_name].[convert_extension]"), QStringLiteral("MP4 - MPEG4 Container"), {}});
            return true;
        case Kind::Joiner: {
            JoinRun::Settings settings;
            settings.destinationFolder = dest;
            settings.nameTemplate = QStringLiteral("joined.[dest_extension]");
            settings.destinationFormat = QStringLiteral("MP4 - MPEG4 Container");
            return static_cast<JoinRun &>(*run).Start(settings);
        }
        case Kind::Splitter: {
            SplitRun::Settings settings;
            settings.destinationFolder = dest;
            settings.source = items.items[0];
            // Two parts by count, which the 20 s source turns into the two jobs expected for the
            // splitter.
            settings.byParts = true;
            settings.number = 2;
            settings.destinationFormat = QStringLiteral("MP4 - MPEG4 Container");
            static_cast<SplitRun &>(*run).Start(settings);
            return true;
        }
        }
        return false;
    }

    // The running job ends well; a bridging job leaves its piece, which the
    // raw join reads.
    void finishWell()
    {
        // Gives the job a progress event before it ends; CheckSequence requires it to fall on the
        // open row with a percent above 0 and at most 100.
        engine.emitProgress(50, 10, 25);
        // The && short-circuits, so only the joiner tries to open the piece; closing a QFile that
        // was never opened does nothing.
        QFile piece(engine.OutputFile);
        if (kind == Kind::Joiner && piece.open(QIODevice::WriteOnly))
            piece.write("piece");
        piece.close();
        // Ending the job well is what lets the run take its next one.
        engine.finish(true);
    }

    // Every further job ends well, until the run ends.
    bool finishTheRest()
    {
        // qWaitFor runs the event loop and polls for up to 10 s; each poll ends whatever job is
        // converting, and a false result means the run was still going at the timeout.
        return QTest::qWaitFor([this] {
            if (engine.IsConverting())
                finishWell();
            return !run->isRunning();
        }, 10000);
    }

    Kind kind;
    QString dest;
    ScriptedEngine engine;
    RecordingRunView view;
    RunItemList items;
    // engine, view and items are declared before run, so they are built before it and destroyed
    // after it, as the references handed to each run need.
    std::unique_ptr<EngineJobDriver> run;
    // Every event the run signalled, in order; the view's own record is compared with it.
    QList<RunEvent> signalled;
};

// One line per event with its kind, row and outcome as integers, used in failure messages.
QString Describe(const QList<RunEvent> &events)
{
    QStringList lines;
    for (const RunEvent &e : events)
        lines << QStringLiteral("kind %1 row %2 outcome %3").arg(int(e.kind)).arg(e.row).arg(int(e.result.outcome));
    return lines.join(QLatin1Char('\n'));
}

// What every run promises, whatever became of its jobs: a job's events
// come between its ItemStarted and its one ItemEnded, in the row's order;
// a halt is the job's taken last (or none); RunEnded comes once, last, and
// its counts are those of the ended jobs (and the jobs never taken).
void CheckSequence(const QList<RunEvent> &events, int jobs)
{
    // An empty list would fail here, before events.last() below is read.
    QVERIFY(!events.isEmpty());
    int open = 0; // the row between its start and its end
    int lastRow = 0;
    RunTally counted;
    // Every event but the last is walked here; the last must be RunEnded, so Waiting or RunEnded
    // before it fails the check.
    for (qsizetype i = 0; i + 1 < events.size(); ++i) {
        const RunEvent &e = events[i];
        switch (e.kind) {
        case RunEvent::Kind::ItemStarted:
            QCOMPARE(open, 0);
            // Rows start at 1 and must rise strictly, so no row starts twice and none comes out of
            // order.
            QVERIFY(e.row > lastRow);
            open = lastRow = e.row;
            break;
        case RunEvent::Kind::ItemProgress:
            QCOMPARE(e.row, open);
            QVERIFY(e.percent > 0 && e.percent <= 100);
            break;
        case RunEvent::Kind::Halted:
            QCOMPARE(e.row, open);
            QVERIFY(!e.reason.isEmpty());
            break;
        case RunEvent::Kind::ItemEnded:
            QCOMPARE(e.row, open);
            // Pending is not an ending, so an ItemEnded must carry a settled outcome.
            QVERIFY(e.result.outcome != RunOutcome::Pending);
            // The outcomes counted from ItemEnded events are what the RunEnded tally is compared
            // with.
            counted.add(e.result);
            open = 0;
            break;
        case RunEvent::Kind::Waiting:
        case RunEvent::Kind::RunEnded:
            QFAIL(qPrintable(QStringLiteral("unexpected event %1 at %2").arg(int(e.kind)).arg(i)));
        }
    }
    // No job may still be open when RunEnded arrives.
    QCOMPARE(open, 0);
    const RunEvent &end = events.last();
    QCOMPARE(end.kind, RunEvent::Kind::RunEnded);
    const RunTally &t = end.tally;
    // Done and warned are compared as a sum, so a job counted as either passes.
    QCOMPARE(t.done + t.warned, counted.done + counted.warned);
    QCOMPARE(t.skipped, counted.skipped);
    QCOMPARE(t.failed, counted.failed);
    QCOMPARE(t.aborted, counted.aborted);
    // Every planned job must be counted, notStarted included, or more if rows beyond the plan ran:
    // the aborted converter gives aborted 1 + notStarted 1 = 2, and the halted split plans 0 and
    // starts none, so every count must be 0.
    QCOMPARE(t.done + t.warned + t.skipped + t.failed + t.aborted + t.notStarted, qMax(jobs, lastRow));
}

// The pointer points into events and stays valid only while that list is left unchanged; null
// means no event of that kind.
const RunEvent *FirstOf(const QList<RunEvent> &events, RunEvent::Kind kind)
{
    for (const RunEvent &e : events)
        if (e.kind == kind)
            return &e;
    return nullptr;
}

} // namespace

class TestRunContract : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any row.
    void initTestCase() { SetProductProfile(); }

    void firstJobFates_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("fate");
        const std::pair<const char *, Kind> kinds[] = {{"converter", Kind::Converter},
                                                       {"joiner", Kind::Joiner},
                                                       {"splitter", Kind::Splitter}};
        const std::pair<const char *, Fate> fates[] = {{"done", Fate::Done},
                                                       {"failed", Fate::Failed},
                                                       {"skipped", Fate::Skipped},
                                                       {"halted", Fate::Halted},
                                                       {"aborted", Fate::Aborted}};
        for (const auto &[kindName, kind] : kinds)
            for (const auto &[fateName, fate] : fates)
                QTest::addRow("%s, %s", kindName, fateName) << int(kind) << int(fate);
    }
    void firstJobFates()
    {
        QFETCH(int, kind);
        QFETCH(int, fate);
        TestEnvironment env;
        ScriptedDialogs dialogs;
        RecordingPower power;
        Harness h(Kind(kind), env);
        // A split whose source cannot be opened plans no part at all.
        const bool unplanned = Kind(kind) == Kind::Splitter && Fate(fate) == Fate::Halted;
        // The joiner's three jobs are a bridging job for each of the two items and the join that
        // reads their pieces; the halted split plans none.
        const int jobs = unplanned ? 0 : Kind(kind) == Kind::Joiner ? 3 : 2;
        // The first job's output already exists and the view answers Skip, so the first job is
        // skipped without running and the rest go on.
        if (Fate(fate) == Fate::Skipped) {
            QVERIFY(QDir().mkpath(QFileInfo(h.firstOutput()).absolutePath()));
            QFile existing(h.firstOutput());
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("kept");
            existing.close();
            h.view.overwrite = OverwriteAnswer::Skip;
        }
        // The engine fails to open the source with kOpenError, which halts the run.
        if (Fate(fate) == Fate::Halted) {
            h.engine.openResult = 1;
            h.engine.OpenError = kOpenError;
        }
        QVERIFY(h.start());

        switch (Fate(fate)) {
        case Fate::Done:
            h.finishWell();
            break;
        case Fate::Failed:
            // Error code 5 with kError, then an end without success, makes the first job fail with
            // that reason.
            h.engine.emitError(5, kError);
            h.engine.finish(false);
            break;
        case Fate::Skipped:
            break;
        case Fate::Halted:
            // A halted run waits; only AbortNow ends it.
            QVERIFY(h.run->isHalted());
            h.engine.openResult = 0;
            h.run->AbortNow();
            break;
        case Fate::Aborted:
            // The abort must land while row 1 is converting, so that job ends aborted and the
            // others are never taken.
            QVERIFY(h.engine.IsConverting());
            h.run->AbortNow();
            break;
        }
        // On a timeout the failure message lists every event received so far.
        QVERIFY2(h.finishTheRest(), qPrintable(Describe(h.signalled)));

        // The view is fed the very events of the signal.
        QCOMPARE(h.view.events.size(), h.signalled.size());
        // Only the kind and row of each event are compared.
        for (qsizetype i = 0; i < h.signalled.size(); ++i) {
            QCOMPARE(h.view.events[i].kind, h.signalled[i].kind);
            QCOMPARE(h.view.events[i].row, h.signalled[i].row);
        }
        CheckSequence(h.signalled, jobs);
        // A failing QCOMPARE inside CheckSequence returns only from that helper, so the test
        // carries on and dumps the events here.
        if (QTest::currentTestFailed())
            qWarning().noquote() << Describe(h.signalled);

        const RunEvent *halted = FirstOf(h.signalled, RunEvent::Kind::Halted);
        const RunEvent *first = FirstOf(h.signalled, RunEvent::Kind::ItemEnded);
        const RunEvent &end = h.signalled.last();
        // A Halted event appears exactly when the row's fate is Halted.
        QCOMPARE(halted != nullptr, Fate(fate) == Fate::Halted);
        QCOMPARE(end.tally.runAborted, Fate(fate) == Fate::Halted || Fate(fate) == Fate::Aborted);
        // An aborted run, halted or not, must not fire its end events.
        if (end.tally.runAborted)
            QVERIFY(!end.endEvents);
        switch (Fate(fate)) {
        case Fate::Done:
            // first is dereferenced only in fates that must end a job; the halted split is checked
            // for a null first instead.
            QCOMPARE(first->result.outcome, RunOutcome::Done);
            QCOMPARE(first->result.outputPath, h.firstOutput());
            QVERIFY(end.endEvents && !end.tally.runError);
            QCOMPARE(end.tally.done, jobs);
            break;
        case Fate::Failed:
            QCOMPARE(first->result.outcome, RunOutcome::Failed);
            QCOMPARE(first->result.reason, kError);
            QVERIFY(end.tally.runError);
            break;
        case Fate::Skipped:
            QCOMPARE(first->result.outcome, RunOutcome::Skipped);
            QCOMPARE(first->result.outputPath, h.firstOutput());
            QVERIFY(end.endEvents && !end.tally.runError);
            // Only the first job meets an existing file, so exactly one job is skipped.
            QCOMPARE(end.tally.skipped, 1);
            break;
        case Fate::Halted:
            QCOMPARE(halted->reason, kOpenError);
            // A job taken when the run halted ends failed with that reason;
            // a split halts before its first part.
            if (halted->row > 0) {
                QCOMPARE(first->row, halted->row);
                QCOMPARE(first->result.outcome, RunOutcome::Failed);
                QCOMPARE(first->result.reason, kOpenError);
            } else {
                QCOMPARE(Kind(kind), Kind::Splitter);
                QCOMPARE(first, nullptr);
            }
            break;
        case Fate::Aborted:
            QCOMPARE(first->result.outcome, RunOutcome::Aborted);
            // Converter and splitter leave 1 job untaken and the joiner 2, out of jobs minus the
            // aborted one.
            QCOMPARE(end.tally.aborted, 1);
            QCOMPARE(end.tally.notStarted, jobs - 1);
            break;
        }
    }
};

QTEST_GUILESS_MAIN(TestRunContract)
#include "tst_runcontract.moc"
