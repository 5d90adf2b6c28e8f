/*
 * Runs OverwritePrompt against a BufferConsole and checks the answer each ask returns, using the
 * console's queued typed lines and its interactive flag. A data-driven table covers the Ask,
 * Overwrite and Skip settings. A separate slot notes an interrupt before asking, then asks once
 * more. Questions go only to the error buffer and are counted by their choice suffix. The output
 * buffer stays empty except for the sequence that clears the ProgressLine.
 */
#include "cli/OverwritePrompt.h"
#include "cli/ProgressLine.h"
#include "support/BufferConsole.h"

#include <QtTest>

#include <csignal>

// The one question before an existing output is replaced, as conversions,
// joins and splits ask it.
class TestOverwritePrompt : public QObject
{
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("unanswered");
        // The setting and the expected answer go into the table as ints and are cast back in
        // answers().
        const int ask = int(CliOptions::Existing::Ask);
        const int overwrite = int(OverwriteAnswer::Overwrite), skip = int(OverwriteAnswer::Skip),
                  cancel = int(OverwriteAnswer::Cancel);
        QTest::newRow("y") << ask << true << QStringList{"y"} << overwrite << 1 << false << false;
        QTest::newRow("YES with blanks") << ask << true << QStringList{" YES "} << overwrite << 1 << false << false;
        QTest::newRow("no") << ask << true << QStringList{"no"} << skip << 1 << false << false;
        // "maybe" and the blank line are not accepted, so the question is repeated each time:
        // three questions before "n" settles it as Skip.
        QTest::newRow("unclear, then n") << ask << true << QStringList{"maybe", "", "n"} << skip << 3 << false << false;
        QTest::newRow("cancel") << ask << true << QStringList{"cancel"} << cancel << 1 << true << false;
        // Running out of typed lines returns Cancel but sets unanswered rather than cancelled,
        // which keeps a user's cancel apart from input that ended.
        QTest::newRow("end of input") << ask << true << QStringList{} << cancel << 1 << false << true;
        // A console that is not interactive gets no question and the item is skipped, even though
        // a "y" is queued.
        QTest::newRow("nobody to ask") << ask << false << QStringList{"y"} << skip << 0 << false << false;
        // With the option given, the choice is made without asking, and the queued answer is
        // ignored.
        QTest::newRow("--overwrite") << int(CliOptions::Existing::Overwrite) << true << QStringList{"n"} << overwrite
                                     << 0 << false << false;
        QTest::newRow("--skip-existing") << int(CliOptions::Existing::Skip) << true << QStringList{"y"} << skip << 0
                                         << false << false;
    }
    void answers()
    {
        QFETCH(int, existing);
        QFETCH(bool, interactive);
        QFETCH(QStringList, typed);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(bool, cancelled);
        QFETCH(bool, unanswered);
        BufferConsole console;
        console.interactive = interactive;
        console.answers = typed;
        ProgressLine line(console);
        OverwritePrompt prompt(console, CliOptions::Existing(existing), line);
        QCOMPARE(int(prompt.ask(QStringLiteral("/out/clip.avi"))), answer);
        // Each asking writes the choice suffix once, so its count equals the number of questions
        // put.
        QCOMPARE(console.errText.count(QStringLiteral("[y]es / [n]o / [c]ancel: ")), questions);
        if (questions > 0)
            QVERIFY(console.errText.startsWith(OverwriteQuestionText(QStringLiteral("/out/clip.avi"))));
        QCOMPARE(prompt.cancelled(), cancelled);
        QCOMPARE(prompt.unanswered(), unanswered);
        QVERIFY(console.outText.isEmpty());
    }

    // A signal noted while the question waits breaks it off unanswered; the
    // progress line is cleared before the question is written.
    void signalBreaksOffTheQuestion()
    {
        BufferConsole console;
        console.interactive = true;
        console.answers = QStringList{QStringLiteral("y")};
        ProgressLine line(console);
        line.show(QStringLiteral("Total (1/2) 10 %"));
        OverwritePrompt prompt(console, CliOptions::Existing::Ask, line);
        // Records SIGINT as if it had arrived; NoteInterrupt(0) after the ask clears it, so the
        // second ask and later tests see no pending signal.
        NoteInterrupt(SIGINT);
        const OverwriteAnswer answer = prompt.ask(QStringLiteral("/out/clip.avi"));
        NoteInterrupt(0);
        QCOMPARE(answer, OverwriteAnswer::Cancel);
        QVERIFY(prompt.unanswered());
        QVERIFY(!prompt.cancelled());
        QVERIFY(!line.shown());
        // Carriage return plus the ANSI erase-to-end-of-line sequence is what wiped the shown
        // progress line.
        QVERIFY(console.outText.endsWith(QStringLiteral("\r\x1b[K")));
        // The next question is asked afresh.
        console.answers = QStringList{QStringLiteral("n")};
        // The earlier break-off does not stick: this ask reads "n" normally and unanswered is
        // reset.
        QCOMPARE(prompt.ask(QStringLiteral("/out/other.avi")), OverwriteAnswer::Skip);
        QVERIFY(!prompt.unanswered());
    }
};

// Builds main around a QCoreApplication; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestOverwritePrompt)
#include "tst_overwriteprompt.moc"
