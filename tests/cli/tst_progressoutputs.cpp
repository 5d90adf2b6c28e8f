/*
 * Drives the command-line progress outputs with run events and checks the text they leave in a
 * BufferConsole's standard output and standard error buffers. Each test builds its own Fixture,
 * whose RunRows maps run positions 1 and 2 to list indexes 3 and 5. That is why "[3]", "[5]" and
 * the JSON "index" values prove that outputs report list indexes and not run positions. Events go
 * in run order: itemStarted, itemProgress, itemEnded, then runEnded. Console and option flags are
 * set before the progress object is built.
 */
#include "cli/CliOptions.h"
#include "cli/JsonRunEvents.h"
#include "cli/OneJobProgress.h"
#include "cli/RunRows.h"
#include "cli/SeveralJobsProgress.h"
#include "support/BufferConsole.h"
#include "support/ConverterProcess.h"

#include <QJsonArray>
#include <QtTest>

namespace {

using Outcome = RunOutcome;

// Two items of a list, its records 3 and 5.
struct Fixture
{
    Fixture()
    {
        for (const char *name : {"a.avi", "b.avi"}) {
            RunItem item;
            item.sourcePath = QStringLiteral("/src/") + QLatin1String(name);
            items.items << item;
        }
    }
    RunItemList items;
    // List indexes of the two items: run position 1 is shown as [3], position 2 as [5].
    QList<long> indexes{3, 5};
    // Built during member initialisation, before the constructor body appends the two items, so
    // items and indexes must stay declared above it.
    RunRows rows{items, indexes};
    CliOptions options;
    BufferConsole console;
};

// The reason defaults to a null QString, which lets the JSON test send a failure that has no
// reason.
RunItemResult result(Outcome outcome, const QString &output, const QString &reason = QString())
{
    RunItemResult r;
    r.outcome = outcome;
    r.outputPath = output;
    r.reason = reason;
    return r;
}

} // namespace

// The progress outputs of quorvane-convert fed with run events alone:
// no label text of a run is needed to draw the lines or write the events.
class TestProgressOutputs : public QObject
{
    Q_OBJECT

private slots:
    // One job on a terminal: the line is redrawn in place with the run's
    // share (rounded as the run's bar: halves to even), and a log line is
    // printed on a cleared line with the progress drawn again below it.
    void oneJobLineOnATerminal()
    {
        Fixture f;
        f.console.terminal = true;
        OneJobProgress progress(f.console, f.options, f.rows);
        // Logged before any item has started, so there is no progress line to clear or redraw.
        progress.logLine(QStringLiteral("before the run"));
        QVERIFY(!f.console.outText.contains(QLatin1Char('\r'))); // nothing to draw yet
        // With no progress reported yet, the line shows 0 % and "Preparing...", and ends with the
        // erase-to-end-of-line sequence.
        progress.on(RunEvent::itemStarted(1, QStringLiteral("/out/a.mp4")));
        QVERIFY2(f.console.outText.endsWith(
                     QStringLiteral("\rTotal (1/2) 0 % [--------------------] 0 %      Preparing...\x1b[K")),
                 qPrintable(f.console.outText));
        // Item 1 at 25 % of a two-item run is 12.5 %, shown as 12 %. The 20-cell bar holds 5 "#".
        // FPS 30 and 42 seconds left appear as "FPS:30" and "0:00:42".
        progress.on(RunEvent::itemProgress(1, 25, 30, 42));
        // Cut to the terminal's width (80 columns) less one.
        const QString full = QStringLiteral(
            "Total (1/2) 12 % [#####---------------] 25 %  Time Left: 0:00:42  FPS:30  Converting - a.avi");
        QVERIFY2(f.console.outText.contains(QLatin1Char('\r') + full.left(79) + QStringLiteral("\x1b[K")),
                 qPrintable(f.console.outText));
        // Cleared so the next checks see only what the log line writes.
        f.console.outText.clear();
        progress.logLine(QStringLiteral(" - Success."));
        // The progress line is cleared first, so the log text does not mix with it.
        QVERIFY(f.console.outText.startsWith(QStringLiteral("\r\x1b[K")));
        QVERIFY(f.console.outText.contains(QStringLiteral(": - Success.\n\rTotal (1/2) 12 %")));
        // Item 1 counts as done, so item 2 at 50 % gives (1 + 0.5) / 2 = 75 % for the run, with 10
        // of 20 cells filled.
        progress.on(RunEvent::itemEnded(1, result(Outcome::Done, QStringLiteral("/out/a.mp4"))));
        progress.on(RunEvent::itemStarted(2, QStringLiteral("/out/b.mp4")));
        progress.on(RunEvent::itemProgress(2, 50, 30, 0));
        QVERIFY(f.console.outText.contains(QStringLiteral("\rTotal (2/2) 75 % [##########----------] 50 %")));
        f.console.outText.clear();
        // The end of the run only clears the line and draws nothing new.
        progress.on(RunEvent::runEnded(RunTally(), true));
        QCOMPARE(f.console.outText, QStringLiteral("\r\x1b[K"));
        progress.logLine(QStringLiteral(" - Done."));
        // After the run has ended, a log line no longer brings the progress line back.
        QVERIFY(!f.console.outText.contains(QStringLiteral("Total (")));
    }

    // No terminal: a plain line at each new tenth of the item.
    void oneJobPlainLines()
    {
        // The Fixture's console is left as not a terminal, so the output takes the plain-line
        // form.
        Fixture f;
        OneJobProgress progress(f.console, f.options, f.rows);
        progress.on(RunEvent::itemStarted(2, QStringLiteral("/out/b.mp4")));
        // 8 and 19 fall in tenths already printed (by 5 and 10), so only 5, 10, 20 and 100 print.
        // Item 2's run share is (1 + p/100) / 2: at 5 % that is 52.5, rounded to 52.
        for (const int percent : {5, 8, 10, 19, 20, 100})
            progress.on(RunEvent::itemProgress(2, percent, 25, 0));
        const QStringList lines = f.console.outText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines[0].startsWith(QStringLiteral("Total (2/2) b.avi: 5 % (run 52 %) Time Left: ")),
                 qPrintable(lines[0]));
        QVERIFY(lines[1].startsWith(QStringLiteral("Total (2/2) b.avi: 10 % (run 55 %)")));
        QVERIFY(lines[2].startsWith(QStringLiteral("Total (2/2) b.avi: 20 % (run 60 %)")));
        // The last progress event passed 0 seconds left, shown as 0:00:00.
        QVERIFY(lines[3].startsWith(QStringLiteral("Total (2/2) b.avi: 100 % (run 100 %) Time Left: 0:00:00")));
        QVERIFY(!f.console.outText.contains(QLatin1Char('\r')));
    }

    // --quiet and --progress json draw no progress; the log goes to standard
    // error beside the JSON events, and --quiet drops it.
    void quietAndJsonShowNoProgress_data()
    {
        // Each mode that hides progress is tried both on a terminal and with plain lines.
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<bool>("json");
        QTest::addColumn<bool>("terminal");
        QTest::newRow("quiet, terminal") << true << false << true;
        QTest::newRow("quiet, lines") << true << false << false;
        QTest::newRow("json, terminal") << false << true << true;
        QTest::newRow("json, lines") << false << true << false;
    }
    void quietAndJsonShowNoProgress()
    {
        QFETCH(bool, quiet);
        QFETCH(bool, json);
        QFETCH(bool, terminal);
        Fixture f;
        f.options.quiet = quiet;
        f.options.jsonProgress = json;
        f.console.terminal = terminal;
        // Both progress kinds write into the same console, so their standard-error output adds up
        // in the count below.
        OneJobProgress one(f.console, f.options, f.rows);
        SeveralJobsProgress several(f.console, f.options, f.rows);
        // Both are driven through the TerminalProgress base, so on() and logLine() are reached
        // through it.
        for (TerminalProgress *progress :
             {static_cast<TerminalProgress *>(&one), static_cast<TerminalProgress *>(&several)}) {
            progress->on(RunEvent::itemStarted(1, QStringLiteral("/out/a.mp4")));
            progress->on(RunEvent::itemProgress(1, 50, 25, 0));
            progress->logLine(QStringLiteral(" - Success."));
            progress->on(RunEvent::itemEnded(1, result(Outcome::Done, QStringLiteral("/out/a.mp4"))));
        }
        // Neither kind writes anything to standard output in these modes.
        QCOMPARE(f.console.outText, QString());
        // Each of the two outputs logs its line once to standard error, 2 in all, and none under
        // --quiet.
        QCOMPARE(f.console.errText.count(QStringLiteral(": - Success.\n")), quiet ? 0 : 2);
    }

    // Several jobs: the items ended, the run's share and each running item
    // by its index in the list.
    void severalJobsLine()
    {
        Fixture f;
        f.console.terminal = true;
        SeveralJobsProgress progress(f.console, f.options, f.rows);
        progress.on(RunEvent::itemStarted(1, QStringLiteral("/out/a.mp4")));
        progress.on(RunEvent::itemStarted(2, QStringLiteral("/out/b.mp4")));
        // With both items running and none ended, the line shows 0/2 done and each item by its
        // list index.
        QVERIFY(f.console.outText.endsWith(QStringLiteral("\rTotal 0/2 done 0 % | [3] a.avi 0 % | [5] b.avi 0 %\x1b[K")));
        progress.on(RunEvent::itemEnded(1, result(Outcome::Done, QStringLiteral("/out/a.mp4"))));
        // Item 1 has ended, so it leaves the line and the run stands at 1 of 2 items, 50 %.
        QVERIFY2(f.console.outText.endsWith(QStringLiteral("\rTotal 1/2 done 50 % | [5] b.avi 0 %\x1b[K")),
                 qPrintable(f.console.outText));

        // A second fixture with the default non-terminal console, so its output is plain lines.
        Fixture plain;
        SeveralJobsProgress lines(plain.console, plain.options, plain.rows);
        lines.on(RunEvent::itemStarted(2, QStringLiteral("/out/b.mp4")));
        lines.on(RunEvent::itemProgress(2, 40, 25, 0));
        lines.on(RunEvent::itemProgress(2, 45, 25, 0));
        // 45 % adds no line after 40 %. Item 2 at 40 % is 0.4 / 2 = 20 % of the run.
        QCOMPARE(plain.console.outText, QStringLiteral("[5] b.avi: 40 % (Total 0/2 done 20 %)\n"));
    }

    // The JSON events of a run: by index, each end by its outcome, a failure
    // without a reason as "Failed.".
    void jsonEventsByOutcome()
    {
        Fixture f;
        // Built without options: this output takes only the console and the rows.
        JsonRunEvents events(f.console, f.rows);
        events.on(RunEvent::itemStarted(1, QStringLiteral("/out/a.mp4")));
        // Only the started event and the 100 % progress event are written before the ends, which
        // gives six lines in all with the four ends.
        events.on(RunEvent::itemProgress(1, 0, 25, 0)); // nothing done yet: no event
        events.on(RunEvent::itemProgress(1, 100, 25, 0));
        RunItemResult done = result(Outcome::Done, QStringLiteral("/out/a.mp4"));
        done.warnings = QStringList{QStringLiteral("damaged data skipped")};
        events.on(RunEvent::itemEnded(1, done));
        // Ends are sent for item 2 without a start, and each end still writes its own event.
        events.on(RunEvent::itemEnded(2, result(Outcome::Skipped, QStringLiteral("/out/b.mp4"))));
        events.on(RunEvent::itemEnded(2, result(Outcome::Failed, QString())));
        events.on(RunEvent::itemEnded(2, result(Outcome::Aborted, QString(),
                                                QStringLiteral("Aborted: the run was interrupted."))));
        QString problem;
        // Parses the output as JSON lines; a problem is reported if the text is not whole JSON
        // lines.
        const QList<QJsonObject> lines = ConverterProcess::jsonEvents(f.console.outText.toUtf8(), &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0].value(QStringLiteral("event")).toString(), QStringLiteral("item"));
        // The event carries the list index 3, not run position 1.
        QCOMPARE(lines[0].value(QStringLiteral("index")).toInt(), 3);
        QCOMPARE(lines[0].value(QStringLiteral("source")).toString(), QStringLiteral("/src/a.avi"));
        QCOMPARE(lines[1].value(QStringLiteral("percent")).toInt(), 100);
        QCOMPARE(lines[2].value(QStringLiteral("event")).toString(), QStringLiteral("done"));
        QCOMPARE(lines[2].value(QStringLiteral("warnings")).toArray().size(), 1);
        QCOMPARE(lines[3].value(QStringLiteral("event")).toString(), QStringLiteral("skipped"));
        QCOMPARE(lines[3].value(QStringLiteral("index")).toInt(), 5);
        // A failure with an empty reason is written as "Failed.", with the source path taken from
        // the rows.
        QCOMPARE(lines[4].value(QStringLiteral("reason")).toString(), QStringLiteral("Failed."));
        QCOMPARE(lines[4].value(QStringLiteral("source")).toString(), QStringLiteral("/src/b.avi"));
        // The Aborted outcome is written as a "failed" event that keeps its own reason.
        QCOMPARE(lines[5].value(QStringLiteral("event")).toString(), QStringLiteral("failed"));
        QCOMPARE(lines[5].value(QStringLiteral("reason")).toString(), QStringLiteral("Aborted: the run was interrupted."));
    }
};

QTEST_GUILESS_MAIN(TestProgressOutputs)
#include "tst_progressoutputs.moc"
