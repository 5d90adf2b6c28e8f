/*
 * Scale test for the items grid: ten thousand rows are saved, loaded into a second grid, saved
 * again, and then removed through the selection, with a time limit on each stage. The second file
 * must match the first byte for byte. The load must add its rows in one rowsInserted signal while
 * calling the progress callback repeatedly.
 */
#include "lists/ItemsGrid.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// A list of ten thousand items reads and writes in one pass: one insert
// notification, the same bytes back, and no quadratic work.
class TestListScale : public QObject
{
    Q_OBJECT

private slots:
    void tenThousandItems()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("clip.avi"));
        QFile media(source);
        QVERIFY(media.open(QIODevice::WriteOnly));
        media.write("x");
        media.close();

        ItemsGrid grid;
        QVector<ItemRow> rows;
        for (int i = 0; i < 10000; ++i) {
            ItemRow item;
            // Columns 3 to Count get i-column text. Source points at a real file so that no row is
            // dropped on loading, and the icons alternate so that both values of Inc and Type are
            // checked after the round trip.
            for (int column = 3; column <= ItemCol::Count; ++column)
                item[column] = QStringLiteral("%1-%2").arg(i).arg(column);
            item[ItemCol::Source] = source;
            item[ItemCol::Percent] = QStringLiteral("0");
            item[ItemCol::FileInfo] = QStringLiteral("Video: a\r\nAudio: b");
            item.incIcon = i % 2;
            item.typeIcon = 2 + i % 2;
            rows.append(item);
        }
        grid.model()->AppendRows(rows);
        grid.sListFile = dir.filePath(QStringLiteral("big.flst"));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(grid.SaveGridToFile());
        const qint64 saveMs = timer.restart();

        ItemsGrid other;
        QSignalSpy inserted(other.model(), &QAbstractItemModel::rowsInserted);
        int progressCalls = 0;
        QCOMPARE(other.LoadListFile(grid.sListFile, [&](int, int) { ++progressCalls; }), 10000);
        const qint64 loadMs = timer.elapsed();
        QCOMPARE(inserted.count(), 1);
        QVERIFY(progressCalls > 10);
        QCOMPARE(other.model()->Row(10000).text, grid.model()->Row(10000).text);
        // Row 2 holds item 1, whose typeIcon is 2 + 1 % 2 = 3.
        QCOMPARE(other.model()->CellIcon(2, ItemCol::Type), 3);
        other.sListFile = dir.filePath(QStringLiteral("again.flst"));
        QVERIFY(other.SaveGridToFile());
        QFile a(grid.sListFile), b(other.sListFile);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());
        qInfo("10000 items: save %lld ms, load %lld ms", saveMs, loadMs);
        QVERIFY2(saveMs + loadMs < 60000, "reading or writing a large list took too long");

        // Removing every other item, then all the rest.
        timer.restart();
        QItemSelection alternate;
        // Model indexes count from 0, so selecting rows 0, 2, 4 and so on removes the even items
        // and leaves the odd ones. CellText counts from 1, so its row 1 is item 1, whose File cell
        // reads 1-3.
        for (int row = 0; row < 10000; row += 2)
            alternate.select(other.model()->index(row, 0), other.model()->index(row, ItemCol::Count - 1));
        other.selectionModel()->select(alternate, QItemSelectionModel::ClearAndSelect);
        other.RemoveSelectedItems();
        QCOMPARE(other.Rows(), 5000);
        QCOMPARE(other.model()->CellText(1, ItemCol::File), QStringLiteral("1-3"));
        // The remaining 5000 rows are selected as one range and removed in one call.
        other.selectionModel()->select(QItemSelection(other.model()->index(0, 0), other.model()->index(4999, 24)),
                                       QItemSelectionModel::ClearAndSelect);
        other.RemoveSelectedItems();
        QCOMPARE(other.Rows(), 0);
        QVERIFY2(timer.elapsed() < 30000, "removing from a large list took too long");
    }
};

QTEST_GUILESS_MAIN(TestListScale)
#include "tst_listscale.moc"
