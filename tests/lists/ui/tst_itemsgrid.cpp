/*
 * Tests the items grid and its model: column lookups by number, header and key, cell access, the
 * four move commands, marking, removal of multi-row selections and the signals it sends, progress
 * cells, status texts, and the delegate that paints progress bars. Grid rows and model cell
 * numbers count from 1, while QModelIndex rows and columns count from 0. Most tests give the grid
 * a list file in a shared temporary folder so that the file each command writes can be read back
 * and checked.
 */
#include "lists/ItemsGrid.h"
#include "lists/ui/GridColumnWidths.h"
#include "lists/ui/ItemsGridView.h"
#include "lists/ui/ProgressDelegate.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An item whose every cell names its item, so moves can be checked field by
// field.
ItemRow makeItem(const QString &name, int kind = ItemIcon::Video, bool marked = true)
{
    // Each column from 1 to Count holds "name.column", so the text before the first dot tells
    // which item any cell came from after a move.
    ItemRow item;
    for (int column = 1; column <= ItemCol::Count; ++column)
        item[column] = name + QLatin1Char('.') + QString::number(column);
    // Inc and Type carry their state in incIcon and typeIcon, not in text. Every item gets the
    // same one-minute Time so that time totals are predictable.
    item[ItemCol::Inc].clear();
    item[ItemCol::Type].clear();
    item[ItemCol::Time] = QStringLiteral("00:01:00");
    item.incIcon = marked ? ItemIcon::Marked : ItemIcon::Unmarked;
    item.typeIcon = kind;
    return item;
}

// Reads the File cell of each row from 1 to Rows and keeps the part before the first dot, turning
// "b.3" into "b".
QStringList names(const ItemsGrid &grid)
{
    QStringList list;
    for (int row = 1; row <= grid.Rows(); ++row)
        list << grid.model()->CellText(row, ItemCol::File).section(QLatin1Char('.'), 0, 0);
    return list;
}

} // namespace

class TestItemsGrid : public QObject
{
    Q_OBJECT

private:
    // Created once for the test object, so every list file written by fill stays in it until all
    // tests have run.
    QTemporaryDir m_dir;

    // A grid of the given items saved to a fresh file.
    void fill(ItemsGrid &grid, const QStringList &items)
    {
        // Every item is added before sListFile is set.
        for (const QString &name : items)
            grid.model()->AddRow(makeItem(name));
        // The random number keeps grids filled in the same folder from sharing a list file.
        grid.sListFile = m_dir.filePath(QStringLiteral("list%1.flst").arg(QRandomGenerator::global()->generate()));
    }

private slots:
    void columnsByNumberAndKey()
    {
        // Both header names ("Inc", "Progress") and keys ("COL_SOURCE") map to 1-based column
        // numbers. "col_source" gives 0, so the key lookup is case-sensitive and 0 marks an
        // unknown name.
        QCOMPARE(ItemColumnNumber(QStringLiteral("Inc")), 1);
        QCOMPARE(ItemColumnNumber(QStringLiteral("Progress")), 7);
        QCOMPARE(ItemColumnNumber(QStringLiteral("COL_SOURCE")), 8);
        QCOMPARE(ItemColumnNumber(QStringLiteral("COL_FILEPROP_VIDEO_AUDIO_CHANNELS")), 24);
        QCOMPARE(ItemColumnNumber(QStringLiteral("COL_PERCENT")), 25);
        QCOMPARE(ItemColumnNumber(QStringLiteral("col_source")), 0);
        QCOMPARE(QString::fromLatin1(ItemColumn(3)->header), QStringLiteral("File Name"));
        QVERIFY(!ItemColumn(1)->shown);
        QVERIFY(ItemColumn(7)->shown && ItemColumn(7)->width == 120);
        QVERIFY(!ItemColumn(8)->shown);
        // Only numbers 1 to 25 give a column entry; 0 and 26 give null.
        QVERIFY(ItemColumn(0) == nullptr && ItemColumn(26) == nullptr);

        ItemsModel model;
        // Cell 14 is read both by cell number and as index column 13, which checks the 1-based to
        // 0-based offset.
        QCOMPARE(model.columnCount(), 25);
        model.AddRow(makeItem(QStringLiteral("a")));
        QVERIFY(model.SetCellText(1, QStringLiteral("COL_TAG_TITLE"), QStringLiteral("Title")));
        QCOMPARE(model.CellText(1, 14), QStringLiteral("Title"));
        QCOMPARE(model.data(model.index(0, 13)).toString(), QStringLiteral("Title"));
        // An unknown key fails, and so does row 2 when only one row exists. CellText returns an
        // empty string for that row instead of failing.
        QVERIFY(!model.SetCellText(1, QStringLiteral("NoSuchKey"), QStringLiteral("x")));
        QVERIFY(!model.SetCellText(2, 3, QStringLiteral("x")));
        QCOMPARE(model.CellText(2, 3), QString());
        QCOMPARE(model.CellIcon(1, ItemCol::Type), int(ItemIcon::Video));
        // Setting an icon on a text column such as File is refused.
        QVERIFY(!model.SetCellIcon(1, ItemCol::File, 2));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("File Name"));
    }

    // "selected" is a 1-based row, with 0 meaning no selection. "order" is the expected names
    // afterwards. The cases show that first and last exchange the selected row with the end row: c
    // from row 3 gives c,b,a,d,e, not c,a,b,d,e. Up and down exchange it with its neighbour. A
    // move at the edge or with no selection changes nothing.
    void moves_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("first to first") << "first" << 5 << 3 << "c,b,a,d,e" << 1;
        QTest::newRow("first of one") << "first" << 1 << 1 << "a" << 1;
        QTest::newRow("up from first stays") << "up" << 3 << 1 << "a,b,c" << 1;
        QTest::newRow("up") << "up" << 3 << 2 << "b,a,c" << 1;
        QTest::newRow("down") << "down" << 3 << 2 << "a,c,b" << 3;
        QTest::newRow("down from last stays") << "down" << 3 << 3 << "a,b,c" << 3;
        QTest::newRow("last") << "last" << 5 << 2 << "a,e,c,d,b" << 5;
        QTest::newRow("last from last stays") << "last" << 5 << 5 << "a,b,c,d,e" << 5;
        QTest::newRow("nothing selected") << "down" << 3 << 0 << "a,b,c" << 0;
    }

    void moves()
    {
        QFETCH(QString, command);
        QFETCH(int, rows);
        QFETCH(int, selected);
        QFETCH(QString, order);
        QFETCH(int, selectedAfter);
        ItemsGrid grid;
        // Takes the first "rows" names of a to e.
        const QStringList all = QString(QStringLiteral("a,b,c,d,e")).split(QLatin1Char(',')).mid(0, rows);
        fill(grid, all);
        grid.SelectRow(selected);
        if (command == QLatin1String("first"))
            grid.MoveToFirst();
        else if (command == QLatin1String("up"))
            grid.MoveUp();
        else if (command == QLatin1String("down"))
            grid.MoveDown();
        else
            grid.MoveToLast();
        QCOMPARE(names(grid).join(QLatin1Char(',')), order);
        QCOMPARE(grid.SelectedRow(), selectedAfter);
        // Every move command writes the list, also when nothing moved.
        QCOMPARE(TestFiles::readAll(grid.sListFile), ListFile::BuildListText(*grid.model()).toUtf8() + "\r\n");
    }

    void movedItemKeepsEveryField()
    {
        ItemsGrid grid;
        fill(grid, {QStringLiteral("a"), QStringLiteral("b")});
        ItemRow audio = makeItem(QStringLiteral("c"), ItemIcon::Audio, false);
        audio[ItemCol::FileInfo] = QStringLiteral("Video: \r\nAudio: mp3");
        grid.model()->AddRow(audio);
        // The progress is written before the row is read back, so the texts compared after the
        // move include the progress cells.
        grid.DrowProgress(3, QStringLiteral("50"), true);
        audio = grid.model()->Row(3);
        grid.SelectRow(3);
        // Row 3 and row 1 exchange places, so row 3 must end up holding the first item's video
        // type and marked state, while row 1 holds the audio item's icons.
        QVERIFY(grid.MoveToFirst());
        const ItemRow moved = grid.model()->Row(1);
        QCOMPARE(moved.text, audio.text);
        QCOMPARE(moved.incIcon, int(ItemIcon::Unmarked));
        QCOMPARE(moved.typeIcon, int(ItemIcon::Audio));
        QCOMPARE(grid.model()->Row(3).typeIcon, int(ItemIcon::Video));
        QCOMPARE(grid.model()->Row(3).incIcon, int(ItemIcon::Marked));
    }

    void movesOnEmptyListDoNothing()
    {
        ItemsGrid grid;
        grid.sListFile = m_dir.filePath(QStringLiteral("empty-moves.flst"));
        // On an empty grid, moves return false and no list file is written. ReplaceRow(1) returns
        // 0 as a long.
        QVERIFY(!grid.MoveUp());
        QVERIFY(!grid.MoveToFirst());
        QVERIFY(!QFile::exists(grid.sListFile));
        QCOMPARE(grid.ReplaceRow(1), 0L);
    }

    void marks()
    {
        ItemsGrid grid;
        fill(grid, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // Two of the three items are unmarked, so exactly one stays marked.
        grid.model()->SetCellIcon(1, ItemCol::Inc, ItemIcon::Unmarked);
        grid.model()->SetCellIcon(3, ItemCol::Inc, ItemIcon::Unmarked);
        QVERIFY(grid.AnyItemMarked());
        // MarkUnmarkAll unmarks every item when any is marked, marks every item when none is, and
        // writes the list file after each call.
        grid.MarkUnmarkAll(); // one marked: unmark all
        QVERIFY(!grid.AnyItemMarked());
        QVERIFY(TestFiles::readAll(grid.sListFile).contains("<Inc>0</Inc>"));
        QVERIFY(!TestFiles::readAll(grid.sListFile).contains("<Inc>1</Inc>"));
        grid.MarkUnmarkAll(); // none marked: mark all
        for (int row = 1; row <= 3; ++row)
            QCOMPARE(grid.model()->CellIcon(row, ItemCol::Inc), int(ItemIcon::Marked));
        QCOMPARE(TestFiles::readAll(grid.sListFile).count("<Inc>1</Inc>"), 3);
    }

    void removeMultiRowSelection()
    {
        ItemsGrid grid;
        fill(grid,
             {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")});
        QSignalSpy status(&grid, &ItemsGrid::statusText);
        QSignalSpy removing(&grid, &ItemsGrid::removingSource);
        grid.SelectRow(2);
        // Index rows 3 and 4 are grid rows 4 and 5, so with row 2 the selection is rows 2, 4 and
        // 5.
        grid.selectionModel()->select(grid.model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        grid.selectionModel()->select(grid.model()->index(4, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(grid.SelectedRows(), QList<int>({2, 4, 5}));
        grid.RemoveSelectedItems();
        QCOMPARE(names(grid), QStringList({QStringLiteral("a"), QStringLiteral("c")}));
        // The remaining items stay, the row where the first removed stood is selected.
        QCOMPARE(grid.SelectedRow(), 2);
        QCOMPARE(removing.count(), 1);
        // Sent once for three removed rows, carrying column 8 (the source column) of "b", the
        // first removed row.
        QCOMPARE(removing.first().at(0).toString(), QStringLiteral("b.8"));
        // The first status signal carries the count text as its second argument. The second
        // carries 3 as its first argument and "Ready." as its text.
        QCOMPARE(status.count(), 2);
        QCOMPARE(status.at(0).at(1).toString(), QStringLiteral("2 Items."));
        QCOMPARE(status.at(1).at(0).toInt(), 3);
        QCOMPARE(status.at(1).at(1).toString(), QStringLiteral("Ready."));
        QCOMPARE(TestFiles::readAll(grid.sListFile).count("<ITEM>"), 2);

        // A cell range over index rows 0 and 1 and columns 0 to 24, not a row selection, still
        // removes both remaining rows.
        grid.selectionModel()->select(QItemSelection(grid.model()->index(0, 0), grid.model()->index(1, 24)),
                                      QItemSelectionModel::Select);
        grid.RemoveSelectedItems();
        QCOMPARE(grid.Rows(), 0);
        QCOMPARE(grid.SelectedRow(), 0);
        // A list with no items is written as a lone CRLF.
        QCOMPARE(TestFiles::readAll(grid.sListFile), QByteArray("\r\n"));
    }

    void drowProgress()
    {
        ItemsGrid grid;
        fill(grid, {QStringLiteral("a")});
        // "50" gives "50%" in Progress and the fraction 0.5 in Percent. PercentRole on index
        // column 6, which is Progress column 7, returns that fraction as a number.
        grid.DrowProgress(1, QStringLiteral("50"), true);
        QCOMPARE(grid.model()->CellText(1, ItemCol::Progress), QStringLiteral("50%"));
        QCOMPARE(grid.model()->CellText(1, ItemCol::Percent), QStringLiteral("0.5"));
        QCOMPARE(grid.model()->data(grid.model()->index(0, 6), ItemsModel::PercentRole).toDouble(), 0.5);
        grid.DrowProgress(1, QStringLiteral("0"), true);
        // A zero percent leaves only the percent sign.
        QCOMPARE(grid.model()->CellText(1, ItemCol::Progress), QStringLiteral("%"));
        // With the flag false, the text is stored as given and Percent is reset to "0".
        grid.DrowProgress(1, QStringLiteral("Done."), false);
        QCOMPARE(grid.model()->CellText(1, ItemCol::Progress), QStringLiteral("Done."));
        QCOMPARE(grid.model()->CellText(1, ItemCol::Percent), QStringLiteral("0"));
        grid.DrowProgress(7, QStringLiteral("10"), true); // outside the list: nothing
        QCOMPARE(grid.Rows(), 1);
    }

    void statusTexts()
    {
        ItemsGrid grid;
        fill(grid, {QStringLiteral("a"), QStringLiteral("b")});
        grid.model()->SetCellText(1, ItemCol::Time, QStringLiteral("00:02:30"));
        grid.model()->SetCellText(2, ItemCol::Time, QStringLiteral("00:02:37"));
        // 00:02:30 plus 00:02:37 gives 00:05:07; the seconds carry into minutes.
        QCOMPARE(grid.ListTotalTime(), QStringLiteral("00:05:07"));
        QSignalSpy status(&grid, &ItemsGrid::statusText);
        // Sends two status signals in order: the item count, then the total time.
        grid.DisplayGridInfoStatusBar();
        QCOMPARE(status.at(0).at(1).toString(), QStringLiteral("2 Items."));
        QCOMPARE(status.at(1).at(1).toString(), QStringLiteral("Total Time Length: 00:05:07"));
        ItemsGrid empty;
        QCOMPARE(empty.TotalTimeText(), QStringLiteral("Total Time Length: 00:00:00"));
    }

    void progressCellDrawing()
    {
        const QRect cell(0, 0, 104, 28);
        // A 104×28 cell gives a frame starting at (2, 2), 100 wide and 25 high.
        QCOMPARE(ProgressDelegate::FrameRect(cell), QRect(2, 2, 100, 25));
        // The bar width is the fraction of the 100-pixel frame width, clamped to 0 and 1: 0.5
        // gives 50, 2.0 gives 100 and -1 gives 0.
        QCOMPARE(ProgressDelegate::BarRect(cell, 0.5).width(), 50);
        QCOMPARE(ProgressDelegate::BarRect(cell, 2.0).width(), 100);
        QCOMPARE(ProgressDelegate::BarRect(cell, -1).width(), 0);

        QImage image(cell.size(), QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter painter(&image);
        // The pixel checks below show the bar shading from near white at its left to the given
        // colour at its right end. Pixels right of the bar end, and outside the frame, keep the
        // gray fill.
        ProgressDelegate::DrawProgressCell(&painter, cell, 0.5, QString(), QColor(0, 0, 255), QFont(), Qt::black);
        painter.end();
        QCOMPARE(image.pixelColor(2, 10), QColor(Qt::black));             // frame
        QCOMPARE(image.pixelColor(101, 10), QColor(Qt::black));           // frame, right
        QVERIFY(image.pixelColor(3, 10).red() > 230);                     // white end of the bar
        QVERIFY(image.pixelColor(50, 10).blue() > image.pixelColor(50, 10).red() + 100); // blue end
        QCOMPARE(image.pixelColor(80, 10), QColor(Qt::gray));             // right of the bar: untouched
        QCOMPARE(image.pixelColor(1, 10), QColor(Qt::gray));              // outside the frame
    }

    void gridViewDrawsTheBar()
    {
        ItemsGrid grid;
        fill(grid, {QStringLiteral("a")});
        grid.DrowProgress(1, QStringLiteral("100"), true);
        QTableView view;
        // The returned delegate keeps the colour passed here. View columns 0 and 7 are cell
        // numbers 1 (Inc) and 8 (the source column), which this call hides.
        ProgressDelegate *delegate = SetUpItemsGridView(&view, &grid, QColor(255, 0, 0));
        QCOMPARE(delegate->barColor(), QColor(255, 0, 0));
        QVERIFY(view.isColumnHidden(0) && view.isColumnHidden(7) && !view.isColumnHidden(2));
        // The "File Name" column's design width, scaled to the view's font.
        QCOMPARE(view.columnWidth(2), ScaledColumnWidth(120, FontWidthRatio(view.font())));
        QCOMPARE(view.verticalHeader()->defaultSectionSize(), 28);
        view.resize(900, 200); // wide enough for every column at the scaled widths
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Progress is a 1-based cell number, so 1 is subtracted to get the view column.
        const QRect cell = view.visualRect(grid.model()->index(0, ItemCol::Progress - 1));
        const QImage image = view.viewport()->grab().toImage();
        const QColor nearRight = image.pixelColor(cell.right() - 5, cell.center().y());
        // A full bar ends in the delegate's colour, red here, so the pixel just inside the right
        // edge must be strongly red.
        QVERIFY2(nearRight.red() > 200 && nearRight.green() < 80, "the full bar ends in the application colour");
        QCOMPARE(image.pixelColor(cell.left() + 2, cell.center().y()), QColor(Qt::black)); // frame
    }
};

QTEST_MAIN(TestItemsGrid)
#include "tst_itemsgrid.moc"
