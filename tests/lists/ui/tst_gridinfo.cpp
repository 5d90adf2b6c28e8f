/*
 * Tests the info panel model, which turns one grid item's cells into property/value pairs, and the
 * rules that decide when the panel refills from the grid's selected row. InfoRows builds the pairs
 * from a model and an item number. GetFileInfoToGridInfo reads the grid's selected row and fills,
 * skips or empties the panel depending on the row, the busy cursor and the force flag.
 */
#include "lists/ItemsGrid.h"
#include "lists/ui/GridInfoModel.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Sets a fixed value in each column the panel reports, so the expected pairs can be written out.
// The File cell comes from the argument so rows can share or differ in their display name.
ItemRow item(const QString &name)
{
    ItemRow r;
    r[ItemCol::File] = name;
    r[ItemCol::Time] = QStringLiteral("00:01:00");
    r[ItemCol::Size] = QStringLiteral("1.00 MB");
    r[ItemCol::VideoCodec] = QStringLiteral("h264");
    r[ItemCol::VideoResolution] = QStringLiteral("320x240");
    r[ItemCol::VideoFps] = QStringLiteral("25");
    r[ItemCol::VideoBitrate] = QStringLiteral("900");
    r[ItemCol::AudioCodec] = QStringLiteral("aac");
    r[ItemCol::AudioSample] = QStringLiteral("44100");
    r[ItemCol::AudioBitrate] = QStringLiteral("128");
    return r;
}

} // namespace

class TestGridInfo : public QObject
{
    Q_OBJECT

private slots:
    void rowsFromTheItemCells()
    {
        ItemsModel items;
        items.AddRow(item(QStringLiteral("a.mp4")));
        // The second argument is the item number, which comes back as the last of the eleven
        // pairs. Index 6 is labelled "Bitrate" but carries the video bitrate "900", not the audio
        // "128".
        const auto rows = GridInfoModel::InfoRows(items, 1);
        QCOMPARE(rows.size(), 11);
        QCOMPARE(rows[0], qMakePair(QStringLiteral("File Name"), QStringLiteral("a.mp4")));
        QCOMPARE(rows[4], qMakePair(QStringLiteral("Video Resolution"), QStringLiteral("320x240")));
        QCOMPARE(rows[6], qMakePair(QStringLiteral("Bitrate"), QStringLiteral("900")));
        QCOMPARE(rows[10], qMakePair(QStringLiteral("Item"), QStringLiteral("1")));
        GridInfoModel panel;
        QCOMPARE(panel.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Property"));
        QCOMPARE(panel.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
    }

    void refreshRules()
    {
        ItemsGrid grid;
        grid.model()->AddRow(item(QStringLiteral("same.mp4")));
        grid.model()->AddRow(item(QStringLiteral("same.mp4")));
        GridInfoModel panel;
        grid.SelectRow(1);
        panel.GetFileInfoToGridInfo(grid, false);
        // Value counts panel rows from 1, so row 11 is the "Item" pair, here holding the selected
        // grid row's number.
        QCOMPARE(panel.Value(11), QStringLiteral("1"));

        // The same item again: nothing is redone.
        QSignalSpy resets(&panel, &QAbstractItemModel::modelReset);
        // The spy is created after the first fill, so it only sees what this second call does with
        // the unchanged selection.
        panel.GetFileInfoToGridInfo(grid, false);
        QCOMPARE(resets.count(), 0);

        // Another row with the same display name is refreshed.
        grid.SelectRow(2);
        // Rows 1 and 2 have the same file name, so the refresh must come from the item number
        // changing from 1 to 2.
        panel.GetFileInfoToGridInfo(grid, false);
        QCOMPARE(panel.Value(11), QStringLiteral("2"));

        // While another operation shows the busy pointer only a forced refresh fills.
        grid.SelectRow(1);
        // The unforced call empties the panel instead of keeping the earlier rows, and the forced
        // call fills it even though the wait cursor is still set.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        panel.GetFileInfoToGridInfo(grid, false);
        QCOMPARE(panel.Rows(), 0);
        panel.GetFileInfoToGridInfo(grid, true);
        QCOMPARE(panel.Value(11), QStringLiteral("1"));
        QGuiApplication::restoreOverrideCursor();

        // Removing the last items leaves the panel empty.
        grid.model()->Clear();
        panel.GetFileInfoToGridInfo(grid, false);
        QCOMPARE(panel.Rows(), 0);
    }
};

QTEST_MAIN(TestGridInfo)
#include "tst_gridinfo.moc"
