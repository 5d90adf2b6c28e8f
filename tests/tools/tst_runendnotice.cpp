/*
 * The texts shown when a run ends are checked against fixed strings. body builds item results from
 * outcome codes, turns them into a tally with RunTally::of and reads RunEndNoticeBody; toolBodies
 * reads the joiner's, splitter's and burner's texts from hand-set tallies and end records. Each
 * case is a data row, and the test functions only fetch and compare.
 */
#include "run/ConversionRun.h"
#include "tools/RunEndNotice.h"

#include <QtTest>

class TestRunEndNotice : public QObject
{
    Q_OBJECT

private slots:
    // Converted counts the items done, failed the items that failed; items
    // skipped (an existing file kept) or not reached count as neither.
    void body_data()
    {
        using O = RunOutcome;
        // Outcomes are stored as ints, a column type Qt already knows; body casts them back to
        // RunOutcome.
        QTest::addColumn<QList<int>>("outcomes");
        QTest::addColumn<bool>("aborted");
        QTest::addColumn<QString>("body");
        QTest::newRow("all done") << QList<int>{int(O::Done), int(O::Done)} << false
                                  << "Conversion finished: 2 items converted, 0 failed.";
        // A single item switches the text to "item".
        QTest::newRow("one item") << QList<int>{int(O::Done)} << false
                                  << "Conversion finished: 1 item converted, 0 failed.";
        // Two done, one failed and one skipped give 2 converted and 1 failed; the skipped item is
        // counted in neither.
        QTest::newRow("mixed") << QList<int>{int(O::Done), int(O::Failed), int(O::Skipped), int(O::Done)} << false
                               << "Conversion finished: 2 items converted, 1 failed.";
        QTest::newRow("all failed") << QList<int>{int(O::Failed), int(O::Failed)} << false
                                    << "Conversion finished: 0 items converted, 2 failed.";
        // With the aborted flag the text opens with "aborted"; the Aborted and Pending items count
        // as neither converted nor failed.
        QTest::newRow("aborted") << QList<int>{int(O::Done), int(O::Aborted), int(O::Pending)} << true
                                 << "Conversion aborted: 1 item converted, 0 failed.";
    }

    void body()
    {
        QFETCH(QList<int>, outcomes);
        QFETCH(bool, aborted);
        QFETCH(QString, body);
        QList<RunItemResult> results;
        for (int outcome : outcomes) {
            // Only the outcome is set; every other field of the result keeps its default.
            RunItemResult result;
            result.outcome = RunOutcome(outcome);
            results.append(result);
        }
        QCOMPARE(RunEndNoticeBody(RunTally::of(results, aborted)), body);
    }

    // The joiner's notice names the joined file; the splitter's counts the
    // parts; the burner's says what became of the disc or the image.
    void toolBodies_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        RunTally joined;
        joined.done = 3;
        // The text names only the file part of the joined path.
        QTest::newRow("join made") << JoinEndNoticeBody(joined, QStringLiteral("/out/Joined_File-1.mp4"))
                                   << "Join finished: Joined_File-1.mp4.";
        RunTally joinAborted;
        joinAborted.runAborted = true;
        QTest::newRow("join aborted") << JoinEndNoticeBody(joinAborted, QString()) << "Join aborted.";
        RunTally kept;
        kept.done = 2;
        kept.skipped = 1;
        // A skipped job in a join reads as the joined file having existed and been kept.
        QTest::newRow("joined file kept")
            << JoinEndNoticeBody(kept, QString()) << "Join ended: the joined file existed and was kept.";
        RunTally joinFailed;
        joinFailed.done = 1;
        joinFailed.failed = 1;
        joinFailed.notStarted = 1;
        // A single failed job is enough for the join to report that no joined file was made.
        QTest::newRow("join failed") << JoinEndNoticeBody(joinFailed, QString()) << "Join failed: no joined file was made.";
        RunTally parts;
        parts.done = 2;
        parts.warned = 1;
        // Warned parts count as written: 2 done + 1 warned = 3 parts.
        QTest::newRow("split") << SplitEndNoticeBody(parts) << "Split finished: 3 parts written, 0 failed.";
        RunTally onePart;
        onePart.done = 1;
        onePart.aborted = 1;
        onePart.runAborted = true;
        // The run's aborted flag chooses the aborted text; the one aborted part is not counted as
        // failed, and the one written part reads in the singular.
        QTest::newRow("split aborted") << SplitEndNoticeBody(onePart) << "Split aborted: 1 part written, 0 failed.";
        using How = BurnerRun::End::How;
        // The end record holds how the burn ended, a track count, a reason and an image path; with
        // no image path the text speaks of the disc.
        QTest::newRow("disc burnt") << BurnEndNoticeBody({How::Burnt, 12, QString(), QString()})
                                    << "Audio CD burnt: 12 tracks.";
        // With an image path the text speaks of an image and names the path's last part with .cue
        // added.
        QTest::newRow("image written") << BurnEndNoticeBody({How::Burnt, 1, QString(), QStringLiteral("/out/Road Trip")})
                                       << "Disc image written: 1 track in Road Trip.cue.";
        // A failed burn shows its reason and no track count.
        QTest::newRow("burn failed") << BurnEndNoticeBody({How::Failed, 3, QStringLiteral("The disc is full."), QString()})
                                     << "Burn failed: The disc is full.";
        QTest::newRow("burn aborted") << BurnEndNoticeBody({How::Aborted, 0, QString(), QString()}) << "Burn aborted.";
        QTest::newRow("nothing burnt") << BurnEndNoticeBody({How::NothingToBurn, 0, QString(), QString()})
                                       << "Nothing was burnt: no track could be made.";
    }
    void toolBodies()
    {
        QFETCH(QString, body);
        // QTEST compares body with the current row's "expected" column.
        QTEST(body, "expected");
    }
};

QTEST_GUILESS_MAIN(TestRunEndNotice)
#include "tst_runendnotice.moc"
