/*
 * Checks the one-line end-of-run message that RunEndNoticeBody builds from a RunTally of per-item
 * outcomes. The data rows list outcomes as ints, and body turns each one into an ItemResult before
 * tallying. The expected texts show the singular "item" for a count of one, and "aborted" in place
 * of "finished" when the run was stopped.
 */
#include "core/RunEndNotice.h"
#include "run/ConversionRun.h"

#include <QtTest>

class TestRunEndNotice : public QObject
{
    Q_OBJECT

private slots:
    // Converted counts the items done, failed the items that failed; items
    // skipped (an existing file kept) or not reached count as neither.
    void body_data()
    {
        using O = ConversionRun::Outcome;
        QTest::addColumn<QList<int>>("outcomes");
        QTest::addColumn<bool>("aborted");
        QTest::addColumn<QString>("body");
        QTest::newRow("all done") << QList<int>{int(O::Done), int(O::Done)} << false
                                  << "Conversion finished: 2 items converted, 0 failed.";
        QTest::newRow("one item") << QList<int>{int(O::Done)} << false
                                  << "Conversion finished: 1 item converted, 0 failed.";
        QTest::newRow("mixed") << QList<int>{int(O::Done), int(O::Failed), int(O::Skipped), int(O::Done)} << false
                               << "Conversion finished: 2 items converted, 1 failed.";
        QTest::newRow("all failed") << QList<int>{int(O::Failed), int(O::Failed)} << false
                                    << "Conversion finished: 0 items converted, 2 failed.";
        // Aborted and Pending items count as neither converted nor failed, so only the Done item
        // is tallied.
        QTest::newRow("aborted") << QList<int>{int(O::Done), int(O::Aborted), int(O::Pending)} << true
                                 << "Conversion aborted: 1 item converted, 0 failed.";
    }

    void body()
    {
        QFETCH(QList<int>, outcomes);
        QFETCH(bool, aborted);
        QFETCH(QString, body);
        QList<ConversionRun::ItemResult> results;
        for (int outcome : outcomes) {
            ConversionRun::ItemResult result;
            // Only the outcome is set; every other field of the ItemResult keeps its default.
            result.outcome = ConversionRun::Outcome(outcome);
            results.append(result);
        }
        QCOMPARE(RunEndNoticeBody(RunTally::of(results, aborted)), body);
    }
};

QTEST_GUILESS_MAIN(TestRunEndNotice)
#include "tst_runendnotice.moc"
