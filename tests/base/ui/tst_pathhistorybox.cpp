/*
 * Tests how the editable destination combo box loads and records its path history, which is kept
 * in the file at PathHistory::filePath(). RangeComboLast records the box's edit text in that file,
 * and FillCombInLast reloads the box from it, so each step below calls them in that order. The
 * first test checks that a missing file is created, that the history holds at most 16 entries,
 * that a repeated entry moves to the top, and that the oldest entry is dropped. The second test
 * checks that an over-long file with blank lines is cut down the next time an entry is recorded.
 */
#include "base/PathHistory.h"
#include "base/ProductProfile.h"
#include "base/TextFiles.h"
#include "base/ui/FolderLink.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QComboBox>
#include <QFile>
#include <QtTest>

// The path history as the destination boxes show and record it.
class TestPathHistoryBox : public QObject
{
    Q_OBJECT

private:
private slots:
    void initTestCase() { SetProductProfile(); }

    void pathHistory()
    {
        TestEnvironment env;
        QComboBox box;
        box.setEditable(true);
        // A missing file is created empty.
        FillCombInLast(&box);
        QCOMPARE(box.count(), 0);
        QVERIFY(QFile::exists(PathHistory::filePath()));

        // Sixteen distinct folders fill the history exactly. f16 is recorded last, so it ends up
        // first.
        for (int i = 1; i <= 16; ++i) {
            box.setEditText(QStringLiteral("/data/f%1/").arg(i));
            RangeComboLast(&box);
            FillCombInLast(&box);
        }
        QCOMPARE(box.count(), 16);
        QCOMPARE(box.currentText(), QStringLiteral("/data/f16/"));
        // The third moves to the top without duplicating.
        box.setEditText(QStringLiteral("/data/f14/"));
        RangeComboLast(&box);
        FillCombInLast(&box);
        QCOMPARE(box.count(), 16);
        QCOMPARE(box.itemText(0), QStringLiteral("/data/f14/"));
        QCOMPARE(box.itemText(1), QStringLiteral("/data/f16/"));
        QCOMPARE(box.itemText(2), QStringLiteral("/data/f15/"));
        // A seventeenth distinct folder drops the oldest.
        box.setEditText(QStringLiteral("/data/F14/"));
        RangeComboLast(&box);
        FillCombInLast(&box);
        QCOMPARE(box.count(), 16);
        // "/data/F14/" differs from "/data/f14/" only in case, and both are kept, so entries are
        // compared case-sensitively. f1 was recorded first, so it is the one dropped.
        QCOMPARE(box.itemText(0), QStringLiteral("/data/F14/"));
        QCOMPARE(box.itemText(1), QStringLiteral("/data/f14/"));
        QCOMPARE(box.findText(QStringLiteral("/data/f1/")), -1);
        // The file lists entries newest first, one per line, with CRLF line ends.
        QVERIFY(TestFiles::readAll(PathHistory::filePath()).startsWith("/data/F14/\r\n/data/f14/\r\n"));
    }

    void pathHistoryNormalisedOnWrite()
    {
        TestEnvironment env;
        QStringList lines;
        // Twenty paths, each followed by an empty string, give a 40-line file of which half the
        // lines are blank. Loading skips the blanks (the count is 20) but keeps all 20 entries,
        // even though that is more than the 16 the history allows.
        for (int i = 0; i < 20; ++i)
            lines << QStringLiteral("/p%1").arg(i) << QString();
        QVERIFY(TextFiles::writeTextAtomic(PathHistory::filePath(), lines.join(QLatin1Char('\n'))));
        QComboBox box;
        FillCombInLast(&box);
        QCOMPARE(box.count(), 20);
        QCOMPARE(box.currentText(), QStringLiteral("/p0"));
        box.setEditable(true);
        box.setEditText(QStringLiteral("/new"));
        RangeComboLast(&box);
        // A single recorded entry rewrites the whole file: 16 lines, the new entry first, and no
        // blank lines.
        const QStringList stored = TextFiles::readLines(PathHistory::filePath()).value();
        QCOMPARE(stored.size(), 16);
        QCOMPARE(stored.first(), QStringLiteral("/new"));
        QVERIFY(!stored.contains(QString()));
    }
};

QTEST_MAIN(TestPathHistoryBox)
#include "tst_pathhistorybox.moc"
