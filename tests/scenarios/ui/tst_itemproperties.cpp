/*
 * Tests the item properties window and the ItemProperties rules beneath it. Save and Load move a
 * range kind, start and until times, size text and tags between an Input and the range and tag
 * cells of an ItemsModel row, with rows counted from 1. Save returns a Refusal when it rejects the
 * input. The window tests open frmItemProperties on a selected grid row and drive it through its
 * controls. ScriptedDialogs records message boxes and supplies queued answers, and RecordingShell
 * records anything handed to the desktop. init builds a fresh environment, dialogs, shell, grid
 * and owner for each test, and cleanup deletes them.
 */
#include "lists/ItemsGrid.h"
#include "lists/ListFile.h"
#include "player/ui/ExternalPlayerWindow.h"
#include "run/ConversionRun.h"
#include "run/ItemsRunSource.h"
#include "scenarios/ItemProperties.h"
#include "scenarios/ui/frmItemProperties.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

using namespace ItemProperties;

// These declarations let QTest data columns and QFETCH hold the two enum types.
Q_DECLARE_METATYPE(ItemProperties::RangeKind)
Q_DECLARE_METATYPE(ItemProperties::Refusal)

namespace {

QTime T(const char *text)
{
    // Parses 24-hour HH:mm:ss text, for example "01:59:59".
    return QTime::fromString(QString::fromLatin1(text), QStringLiteral("HH:mm:ss"));
}

// The range cells of a row: range text, kind, start, length, size.
QStringList RangeCells(const ItemsModel &model, int row)
{
    // Columns in this order: range text, RangeAll flag, start in seconds, length in seconds, and
    // size in MB.
    QStringList out;
    for (int column : {int(ItemCol::Range), int(ItemCol::RangeAll), int(ItemCol::RangeStartTime),
                       int(ItemCol::RangeLengthTime), int(ItemCol::RangeMB)})
        out << model.CellText(row, column);
    return out;
}

QStringList Cells(const char *range, const char *all, const char *start, const char *length, const char *size)
{
    return {QString::fromUtf8(range), QString::fromUtf8(all), QString::fromUtf8(start), QString::fromUtf8(length),
            QString::fromUtf8(size)};
}

// The cells that every save writes first and that a refusal leaves behind: Range "All" with
// RangeAll 0 and nothing else. This differs from the whole-file cells "All" and "1".
const QStringList kReset = Cells("All", "0", "", "", "");

} // namespace

class TestItemProperties : public QObject
{
    Q_OBJECT

    TestEnvironment *env = nullptr;
    ScriptedDialogs *dlg = nullptr;
    RecordingShell *sh = nullptr;
    ItemsGrid *grid = nullptr;
    // owner is the parent widget given to each window; deleting it in cleanup removes any window
    // still parented to it.
    QWidget *owner = nullptr;

    // Items "Clip1.avi"... of 00:05:00 each, whole file, tags "Title n".
    void addItems(int count)
    {
        // Rows are numbered from 1, matching how the model and the window address items
        // throughout.
        for (int i = 1; i <= count; ++i) {
            ItemRow row;
            row[ItemCol::File] = QStringLiteral("Clip%1.avi").arg(i);
            row[ItemCol::Time] = QStringLiteral("00:05:00");
            row[ItemCol::Source] = env->path(QStringLiteral("src/Clip%1.avi").arg(i));
            row[ItemCol::Range] = QStringLiteral("All");
            row[ItemCol::RangeAll] = QStringLiteral("1");
            row[ItemCol::TagTitle] = QStringLiteral("Title %1").arg(i);
            grid->model()->AddRow(row);
        }
    }
    ItemsModel &model() { return *grid->model(); }
    void setRange(int row, const QStringList &cells)
    {
        // Same column order as RangeCells, so a list built by Cells can be written here and
        // compared there.
        const int columns[] = {ItemCol::Range, ItemCol::RangeAll, ItemCol::RangeStartTime, ItemCol::RangeLengthTime,
                               ItemCol::RangeMB};
        for (int i = 0; i < 5; ++i)
            model().SetCellText(row, columns[i], cells[i]);
    }
    // A window on `row`, shown like the modal window would be.
    std::unique_ptr<frmItemProperties> open(int row)
    {
        // The row is selected first so that the new window starts on that item.
        grid->SelectRow(row);
        auto w = std::make_unique<frmItemProperties>(grid, owner);
        // show rather than exec, so the test keeps control and can drive the window directly.
        w->show();
        return w;
    }
    // An edit the user makes on the Range tab: by time, 00:01:00 to 00:02:30.
    static void chooseTime(frmItemProperties &w, QTime start, QTime until)
    {
        // Clicking the radio button, rather than setting it, runs the same handler a user click
        // would.
        w.ptnConvertByTime->click();
        w.dtStartAfter->setTime(start);
        w.dtUntil->setTime(until);
    }

private slots:
    void init()
    {
        env = new TestEnvironment;
        dlg = new ScriptedDialogs;
        sh = new RecordingShell;
        grid = new ItemsGrid;
        owner = new QWidget;
    }
    void cleanup()
    {
        delete owner;
        delete grid;
        delete sh;
        delete dlg;
        delete env;
    }

    // --- the rules without the window -------------------------------------

    void saveWritesOrRefuses_data()
    {
        QTest::addColumn<RangeKind>("kind");
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("until");
        QTest::addColumn<QString>("size");
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<QStringList>("cells");

        const QTime zero(0, 0);
        QTest::newRow("whole file") << RangeKind::All << zero << zero << "" << Refusal::None
                                    << Cells("All", "1", "", "", "");
        // A time range stores the text range, the start in seconds and the length as until minus
        // start: 00:01:00 is 60, and 00:02:30 minus that is 90.
        QTest::newRow("by time") << RangeKind::ByTime << T("00:01:00") << T("00:02:30") << "" << Refusal::None
                                 << Cells("00:01:00 - 00:02:30", "0", "60", "90", "");
        // 01:59:59 is 7199 seconds, and one second later gives a length of 1.
        QTest::newRow("by time, one second") << RangeKind::ByTime << T("01:59:59") << T("02:00:00") << ""
                                             << Refusal::None << Cells("01:59:59 - 02:00:00", "0", "7199", "1", "");
        // Until must be strictly later than start; equal times are refused.
        QTest::newRow("start equals end")
            << RangeKind::ByTime << T("00:01:00") << T("00:01:00") << "" << Refusal::StartNotBeforeUntil << kReset;
        QTest::newRow("start after end") << RangeKind::ByTime << T("00:03:00") << T("00:01:00") << ""
                                         << Refusal::StartNotBeforeUntil << kReset;
        // A size range writes "N MB" into Range and N into RangeMB, leaving the time cells empty.
        QTest::newRow("by size") << RangeKind::BySize << zero << zero << "718" << Refusal::None
                                 << Cells("718 MB", "0", "", "", "718");
        // 8616 is the largest size accepted; 8617 and above are refused as too long.
        QTest::newRow("largest size") << RangeKind::BySize << zero << zero << "8616" << Refusal::None
                                      << Cells("8616 MB", "0", "", "", "8616");
        QTest::newRow("size one over") << RangeKind::BySize << zero << zero << "8617" << Refusal::SizeTooLong << kReset;
        QTest::newRow("size 9000") << RangeKind::BySize << zero << zero << "9000" << Refusal::SizeTooLong << kReset;
        // 8616.5 is refused as too long, even though its whole part alone would be accepted.
        QTest::newRow("leading number over")
            << RangeKind::BySize << zero << zero << "8616.5" << Refusal::SizeTooLong << kReset;
        // Empty text and text made only of blanks both count as an empty size.
        QTest::newRow("empty size") << RangeKind::BySize << zero << zero << "" << Refusal::SizeEmpty << kReset;
        QTest::newRow("blank size") << RangeKind::BySize << zero << zero << "   " << Refusal::SizeEmpty << kReset;
    }
    // Every save starts by resetting the item, so no earlier range survives a
    // change of kind or a refusal; tags are written only when accepted.
    void saveWritesOrRefuses()
    {
        QFETCH(RangeKind, kind);
        QFETCH(QTime, start);
        QFETCH(QTime, until);
        QFETCH(QString, size);
        QFETCH(Refusal, refusal);
        QFETCH(QStringList, cells);
        addItems(1);
        // Every range cell is filled beforehand, so any leftover from before the save would show
        // in the comparison.
        setRange(1, Cells("00:00:05 - 00:00:10", "0", "5", "5", "350"));
        Input in;
        in.kind = kind;
        in.start = start;
        in.until = until;
        in.sizeText = size;
        in.title = QStringLiteral("New title");
        in.author = QStringLiteral("Me");
        in.comment = QStringLiteral("c");
        QCOMPARE(Save(model(), 1, in), refusal);
        QCOMPARE(RangeCells(model(), 1), cells);
        const bool accepted = refusal == Refusal::None;
        // Tags change only when the save is accepted. A refused save keeps "Title 1" and leaves
        // the author empty.
        QCOMPARE(model().CellText(1, ItemCol::TagTitle), accepted ? in.title : QStringLiteral("Title 1"));
        QCOMPARE(model().CellText(1, ItemCol::TagAuth), accepted ? in.author : QString());
    }

    void loadReadsTheStoredRange_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<RangeKind>("kind");
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("until");
        QTest::addColumn<QString>("size");

        const QTime zero(0, 0);
        QTest::newRow("whole file") << Cells("All", "1", "", "", "") << true << RangeKind::All << zero << zero << "";
        QTest::newRow("by time") << Cells("x", "0", "60", "90", "") << true << RangeKind::ByTime << T("00:01:00")
                                 << T("00:02:30") << "";
        QTest::newRow("by size") << Cells("x", "0", "", "", "718") << true << RangeKind::BySize << zero << zero << "718";
        // Reset cells name no range kind, so chosen is false. The kind stays as base held it
        // (ByTime) and both times are zero.
        QTest::newRow("reset after a refusal") << kReset << false << RangeKind::ByTime << zero << zero << "";
        // 86000 seconds is 23:53:20. Adding 1000 runs past one day, so until is capped at
        // 23:59:59.
        QTest::newRow("past a day") << Cells("x", "0", "86000", "1000", "") << true << RangeKind::ByTime
                                    << T("23:53:20") << T("23:59:59") << "";
    }
    void loadReadsTheStoredRange()
    {
        QFETCH(QStringList, cells);
        addItems(1);
        setRange(1, cells);
        Input base;
        base.kind = RangeKind::ByTime; // what the controls held before
        const Stored stored = Load(model(), 1, base);
        // chosen tells whether the cells named a range kind at all.
        QTEST(stored.chosen, "chosen");
        QTEST(stored.input.kind, "kind");
        QTEST(stored.input.start, "start");
        QTEST(stored.input.until, "until");
        QTEST(stored.input.sizeText, "size");
        // Load also fills the tags from the row, not only the range.
        QCOMPARE(stored.input.title, QStringLiteral("Title 1"));
    }

    // What the window writes is what a conversion run reads.
    void runReadsWhatIsWritten()
    {
        addItems(2);
        Input in;
        in.kind = RangeKind::ByTime;
        in.start = T("00:01:00");
        in.until = T("00:02:30");
        in.title = QStringLiteral("[file_name]");
        QCOMPARE(Save(model(), 1, in), Refusal::None);
        // The same Input is reused with a new kind. Save resets row 2 first, so its run item
        // carries no time cells.
        in.kind = RangeKind::BySize;
        in.sizeText = QStringLiteral("718");
        QCOMPARE(Save(model(), 2, in), Refusal::None);

        // ItemsRunSource reads the same cells that Save wrote; start and length come back as whole
        // seconds.
        const ItemsRunSource source(model());
        const RunItem byTime = source.runItem(1);
        QCOMPARE(byTime.rangeAll, QStringLiteral("0"));
        QCOMPARE(LenientWholeNumber(byTime.rangeStart), 60);
        QCOMPARE(LenientWholeNumber(byTime.rangeLength), 90);
        QVERIFY(byTime.sizeLimit.isEmpty());
        QCOMPARE(byTime.tagTitle, QStringLiteral("[file_name]"));
        const RunItem bySize = source.runItem(2);
        QCOMPARE(bySize.rangeAll, QStringLiteral("0"));
        QVERIFY(bySize.rangeStart.isEmpty());
        QCOMPARE(LenientWholeNumber(bySize.sizeLimit), 718);
    }

    // --- the window --------------------------------------------------------

    void openingShowsTheItem()
    {
        addItems(2);
        model().SetCellText(2, ItemCol::File, QStringLiteral("A very long clip name that goes on and on and on.avi"));
        model().SetCellText(2, ItemCol::VideoCodec, QStringLiteral("MPEG4"));
        model().SetCellText(2, ItemCol::VideoBitrate, QStringLiteral("1200"));
        model().SetCellText(2, ItemCol::TagAuth, QStringLiteral("Author 2"));
        auto w = open(2);
        QCOMPARE(w->windowTitle(), QStringLiteral("A very long clip name that goes on and on and on.avi"));
        // The file name label is cut to 40 characters followed by "...", while the window title
        // keeps the full name.
        QCOMPARE(w->lblFileName->text(), QStringLiteral("A very long clip name that goes on and o..."));
        QCOMPARE(w->lblVideoCodec->text(), QStringLiteral("MPEG4"));
        QCOMPARE(w->lblBitrate->text(), QStringLiteral("1200"));
        QCOMPARE(w->lblTotalTime->text(), QStringLiteral("00:05:00"));
        QCOMPARE(w->txtIDvTitle->text(), QStringLiteral("Title 2"));
        QCOMPARE(w->txtIDvAuthor->text(), QStringLiteral("Author 2"));
        QCOMPARE(w->dtStartAfter->time(), QTime(0, 0));
        // Until starts at the item's total time and start at zero.
        QCOMPARE(w->dtUntil->time(), T("00:05:00"));
        QCOMPARE(w->dtUntil->displayFormat(), QStringLiteral("HH:mm:ss"));
        QVERIFY(w->ptnAllFile->isChecked());
        QVERIFY(!w->dtStartAfter->isEnabled() && !w->txtFileSizeLimit->isEnabled());
        // The window opens on the information tab, and Apply stays disabled until something is
        // edited.
        QCOMPARE(w->cTabControl1->currentWidget(), w->TabInfo);
        QVERIFY(!w->cmdApply->isEnabled());
        // The last row: ">>" off, "<<" on.
        QVERIFY(w->cmdBack->isEnabled());
        QVERIFY(!w->cmdNext->isEnabled());
        // ShowItem switches the window to another row and moves the grid selection to it.
        w->ShowItem(1);
        QVERIFY(!w->cmdBack->isEnabled());
        QVERIFY(w->cmdNext->isEnabled());
        QCOMPARE(grid->SelectedRow(), 1);
        QCOMPARE(w->windowTitle(), QStringLiteral("Clip1.avi"));
        // Rows outside the list are not shown.
        w->ShowItem(0);
        w->ShowItem(3);
        QCOMPARE(w->lItem, 1);
        QCOMPARE(w->l_lGridRowNum, 1);
    }

    void reopeningShowsTheSavedRange()
    {
        addItems(2);
        setRange(1, Cells("00:01:00 - 00:02:30", "0", "60", "90", ""));
        setRange(2, Cells("718 MB", "0", "", "", "718"));
        auto w = open(1);
        // Loading chooses the radio button for the stored kind and enables only that kind's
        // controls.
        QVERIFY(w->ptnConvertByTime->isChecked());
        QCOMPARE(w->dtStartAfter->time(), T("00:01:00"));
        QCOMPARE(w->dtUntil->time(), T("00:02:30"));
        QVERIFY(w->dtStartAfter->isEnabled() && w->cmdGoToEnd->isEnabled() && w->lblUntil->isEnabled());
        QVERIFY(!w->txtFileSizeLimit->isEnabled() && !w->cboFileSize->isEnabled());
        QVERIFY(!w->cmdApply->isEnabled());
        // Next loads row 2's size range and switches the enabled controls to match.
        w->cmdNext->click();
        QVERIFY(w->ptnConvertBySize->isChecked());
        QCOMPARE(w->txtFileSizeLimit->text(), QStringLiteral("718"));
        QVERIFY(w->txtFileSizeLimit->isEnabled() && w->cboFileSize->isEnabled() && w->lblFileSizeLimit->isEnabled());
        QVERIFY(!w->dtStartAfter->isEnabled() && !w->cmdGoTSoStart->isEnabled());
    }

    // An item left reset by a refused save names no range kind: it shows as
    // the whole file, not with the range of the item shown before it.
    void resetItemShowsNothingOfThePreviousItem()
    {
        addItems(2);
        setRange(1, Cells("718 MB", "0", "", "", "718"));
        setRange(2, kReset);
        auto w = open(1);
        w->cmdNext->click();
        // The window moved to row 2 and shows it as the whole file, with the size text of row 1
        // cleared.
        QCOMPARE(w->lItem, 2);
        QVERIFY(w->ptnAllFile->isChecked());
        QVERIFY(w->txtFileSizeLimit->text().isEmpty());
        w->cmdOK->click();
        // Pressing OK on the reset item saves it as the whole file, so the cells become "All" and
        // "1".
        QCOMPARE(RangeCells(model(), 2), Cells("All", "1", "", "", ""));
    }

    void refusedSaveShowsItsMessageAndStays_data()
    {
        QTest::addColumn<bool>("byTime");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("message");
        // The expected messages include trailing blanks exactly as the window shows them.
        QTest::newRow("start equals until")
            << true << "" << "'Start after' field is more or an equel to the 'Until' field.         ";
        QTest::newRow("empty size") << false << "" << "'File size limit (MB)' field is empty.         ";
        QTest::newRow("size 9000") << false << "9000" << "'File size limit (MB)' field is to long.         ";
    }
    void refusedSaveShowsItsMessageAndStays()
    {
        QFETCH(bool, byTime);
        QFETCH(QString, size);
        QFETCH(QString, message);
        addItems(1);
        // The row starts with a size range, so the reset caused by a refusal is visible. The
        // window therefore opens with the size radio button already chosen.
        setRange(1, Cells("350 MB", "0", "", "", "350"));
        auto w = open(1);
        if (byTime) {
            chooseTime(*w, T("00:01:00"), T("00:01:00"));
        } else {
            w->txtFileSizeLimit->setText(size);
        }
        // A tag is changed so the test can confirm that a refused save writes no tags.
        w->txtIDvTitle->setText(QStringLiteral("changed"));
        w->cmdOK->click();
        QCOMPARE(dlg->messages(), QStringList{message});
        // The refusal is shown as an information box with only an OK button.
        QCOMPARE(dlg->asked.last().icon, MsgIcon::Information);
        QCOMPARE(dlg->asked.last().buttons, MsgButtons::OK);
        QVERIFY(w->isVisible());
        // The window stays open and unaccepted, so the user can correct the entries.
        QCOMPARE(w->result(), int(QDialog::Rejected));
        // Reset first: the refused item's range is back to the whole file.
        QCOMPARE(RangeCells(model(), 1), kReset);
        QCOMPARE(model().CellText(1, ItemCol::TagTitle), QStringLiteral("Title 1"));
        // bSaved stays false after a refused save.
        QVERIFY(!w->bSaved);
    }

    void okSavesAndCloses()
    {
        addItems(1);
        auto w = open(1);
        chooseTime(*w, T("00:01:00"), T("00:02:30"));
        w->txtIDvComment->setText(QStringLiteral("a comment"));
        w->cmdOK->click();
        // An accepted save shows no message at all.
        QVERIFY(dlg->asked.isEmpty());
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(RangeCells(model(), 1), Cells("00:01:00 - 00:02:30", "0", "60", "90", ""));
        QCOMPARE(model().CellText(1, ItemCol::TagComment), QStringLiteral("a comment"));
    }

    void cancelWritesNothing()
    {
        addItems(1);
        auto w = open(1);
        chooseTime(*w, T("00:01:00"), T("00:02:30"));
        w->cmdCancel->click();
        QVERIFY(!w->isVisible());
        // Cancel leaves the original whole-file cells, even though the time controls were changed.
        QCOMPARE(RangeCells(model(), 1), Cells("All", "1", "", "", ""));
        QVERIFY(!w->bSaved);
    }

    // Apply writes the cells at once; the list file takes them with the next save.
    void applyWritesTheCellsAndTheFileFollowsOnSave()
    {
        addItems(2);
        grid->sListFile = env->path(QStringLiteral("list.flst"));
        // The grid is saved to a list file first, giving a baseline to compare against after
        // Apply.
        QVERIFY(grid->SaveGridToFile());
        const QString before = ListFile::ReadTextFile(grid->sListFile);
        auto w = open(1);
        w->ptnConvertBySize->click();
        QVERIFY(w->cmdApply->isEnabled());
        // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user
        // pick would, to run the preset handler; index 2 fills in 718.
        w->cboFileSize->setCurrentIndex(2);
        emit w->cboFileSize->activated(2);
        w->cmdApply->click();
        // After Apply the button is disabled again and the window stays open.
        QVERIFY(!w->cmdApply->isEnabled());
        QVERIFY(w->isVisible());
        QCOMPARE(RangeCells(model(), 1), Cells("718 MB", "0", "", "", "718"));
        // Apply changes only the model. The list file keeps its old text until SaveGridToFile
        // runs.
        QCOMPARE(ListFile::ReadTextFile(grid->sListFile), before);

        QVERIFY(grid->SaveGridToFile());
        const QString text = ListFile::ReadTextFile(grid->sListFile);
        // The saved list file writes each range cell as its own element.
        QVERIFY(text.contains(QStringLiteral("<Range>718 MB</Range><RangeAll>0</RangeAll>")));
        QVERIFY(text.contains(QStringLiteral("<RangeMB>718</RangeMB>")));
    }

    void sizePresetsFillTheBox_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("number");
        // Each preset fills in the number shown: 8.6 GB gives 8616, 4.3 GB gives 4308, 700 MB
        // gives 718, 650 MB gives 666 and 350 MB gives 350.
        QTest::newRow("DVD-9") << "8.6 GB DVD-9" << "8616";
        QTest::newRow("DVD-5") << "4.3 GB DVD-5" << "4308";
        QTest::newRow("700 CD") << "700 MB CD" << "718";
        QTest::newRow("650 CD") << "650 MB CD" << "666";
        QTest::newRow("350") << "350 MB" << "350";
    }
    void sizePresetsFillTheBox()
    {
        QFETCH(QString, entry);
        QFETCH(QString, number);
        addItems(1);
        auto w = open(1);
        w->ptnConvertBySize->click();
        const int index = w->cboFileSize->findText(entry);
        QVERIFY(index >= 0);
        w->cboFileSize->setCurrentIndex(index);
        // As with Apply, activated is emitted by hand so the preset actually fills the box.
        emit w->cboFileSize->activated(index);
        QCOMPARE(w->txtFileSizeLimit->text(), number);
        w->cmdOK->click();
        // OK stores the preset as a size range: "N MB", RangeAll 0 and N.
        QCOMPARE(RangeCells(model(), 1),
                 (QStringList{number + QStringLiteral(" MB"), QStringLiteral("0"), QString(), QString(), number}));
    }

    void pickersStayWithinTheTotalTime()
    {
        addItems(1);
        auto w = open(1);
        w->ptnConvertByTime->click();
        // Neither picker accepts a time past the total time of 00:05:00; larger values are clamped
        // to it.
        w->dtUntil->setTime(T("00:07:00"));
        QCOMPARE(w->dtUntil->time(), T("00:05:00"));
        w->dtStartAfter->setTime(T("00:06:00"));
        QCOMPARE(w->dtStartAfter->time(), T("00:05:00"));
        w->dtStartAfter->setTime(T("00:02:00"));
        w->dtUntil->setTime(T("00:03:00"));
        // The go-to buttons set start to zero and until to the total time.
        w->cmdGoTSoStart->click();
        w->cmdGoToEnd->click();
        QCOMPARE(w->dtStartAfter->time(), QTime(0, 0));
        QCOMPARE(w->dtUntil->time(), T("00:05:00"));
    }

    void previousAndNextAskToSave_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<MsgAnswer>("answer");
        QTest::addColumn<int>("rowAfter");
        QTest::addColumn<QStringList>("cellsOfRow2");
        const QStringList untouched = Cells("All", "1", "", "", "");
        const QStringList saved = Cells("00:01:00 - 00:02:30", "0", "60", "90", "");
        // Without an edit, moving to another row asks no question.
        QTest::newRow("no change, no question") << false << MsgAnswer::Yes << 3 << untouched;
        QTest::newRow("yes saves, then moves") << true << MsgAnswer::Yes << 3 << saved;
        QTest::newRow("no drops, then moves") << true << MsgAnswer::No << 3 << untouched;
        // Cancel keeps the window on row 2 with the edit still pending, so Apply stays enabled.
        QTest::newRow("cancel stays") << true << MsgAnswer::Cancel << 2 << untouched;
    }
    void previousAndNextAskToSave()
    {
        QFETCH(bool, edit);
        QFETCH(MsgAnswer, answer);
        QFETCH(int, rowAfter);
        QFETCH(QStringList, cellsOfRow2);
        addItems(3);
        auto w = open(2);
        if (edit)
            chooseTime(*w, T("00:01:00"), T("00:02:30"));
        dlg->answers << answer;
        w->cmdNext->click();
        QCOMPARE(dlg->count(QStringLiteral("message")), edit ? 1 : 0);
        if (edit) {
            // The question reads "Save changes?" padded with 27 blanks, shown as an information
            // box.
            QCOMPARE(dlg->asked[0].text, QStringLiteral("Save changes?") + QString(27, QLatin1Char(' ')));
            QCOMPARE(dlg->asked[0].icon, MsgIcon::Information);
        }
        QCOMPARE(w->lItem, rowAfter);
        QCOMPARE(grid->SelectedRow(), rowAfter);
        QCOMPARE(RangeCells(model(), 2), cellsOfRow2);
        // Apply is enabled only when the window did not move. A move either saved or dropped the
        // edit.
        QCOMPARE(w->cmdApply->isEnabled(), rowAfter == 2);
        if (rowAfter == 3) {
            QCOMPARE(w->txtIDvTitle->text(), QStringLiteral("Title 3"));
            w->cmdBack->click(); // nothing changed on row 3: no question
            QCOMPARE(w->lItem, 2);
            QCOMPARE(dlg->count(QStringLiteral("message")), edit ? 1 : 0);
        }
    }

    // Saying Yes to a range that is refused keeps the window on the item.
    void refusedSaveOnNextStays()
    {
        addItems(2);
        auto w = open(1);
        chooseTime(*w, T("00:02:00"), T("00:01:00"));
        // Answers are queued in order: Yes to the save question, then OK to the refusal message.
        dlg->answers << MsgAnswer::Yes << MsgAnswer::OK;
        w->cmdNext->click();
        QCOMPARE(dlg->messages().size(), 2);
        QVERIFY(dlg->messages()[1].startsWith(QStringLiteral("'Start after'")));
        // The window stays on row 1 and keeps the user's entries instead of reloading them from
        // the reset cells.
        QCOMPARE(w->lItem, 1);
        QVERIFY(w->ptnConvertByTime->isChecked());
        QCOMPARE(w->dtStartAfter->time(), T("00:02:00"));
    }

    void editsEnableApply()
    {
        addItems(1);
        auto w = open(1);
        QVERIFY(!w->cmdApply->isEnabled());
        // A mouse click on a tag box already counts as an edit and enables Apply, before any text
        // is typed.
        QTest::mouseClick(w->txtIDvAuthor, Qt::LeftButton);
        QVERIFY(w->cmdApply->isEnabled());
        w->cmdApply->click();
        QVERIFY(!w->cmdApply->isEnabled());
        QTest::keyClicks(w->txtIDvTitle, QStringLiteral("x"));
        QVERIFY(w->cmdApply->isEnabled());
    }

    // The link opens the source in the separate player window; nothing goes
    // to the desktop's default program.
    void fileNameLinkOpensTheSourceInTheExternalPlayer()
    {
        addItems(1);
        auto w = open(1);
        QTest::mouseClick(w->lblFileName, Qt::LeftButton);
        // The shell records nothing, so the click handed no file to the desktop.
        QVERIFY(sh->opened.isEmpty());
        ExternalPlayerWindow *player = nullptr;
        // Looks for a visible ExternalPlayerWindow among the top-level widgets.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *candidate = qobject_cast<ExternalPlayerWindow *>(top); candidate && candidate->isVisible())
                player = candidate;
        QVERIFY(player);
        QCOMPARE(player->FilePath(), env->path(QStringLiteral("src/Clip1.avi")));
        QCOMPARE(player->windowTitle(), QStringLiteral("Clip1.avi"));
        // The player is closed so it does not stay open into later tests.
        player->close();
    }

    void showItemPropertiesOpensModallyOnTheTab_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("shown");
        // An empty tab name opens the information tab; "Range" and "IDv Tags" open the other two.
        QTest::newRow("information") << "" << "TabInfo";
        QTest::newRow("range") << "Range" << "TabRange";
        QTest::newRow("tags") << "IDv Tags" << "TabIDvTags";
    }
    void showItemPropertiesOpensModallyOnTheTab()
    {
        QFETCH(QString, tab);
        QFETCH(QString, shown);
        addItems(3);
        QString seenTab;
        int seenItem = 0;
        // ShowItemProperties runs the window modally and blocks. A zero-delay timer therefore
        // makes the checks and clicks OK once the modal window is up.
        QTimer::singleShot(0, this, [&] {
            auto *w = qobject_cast<frmItemProperties *>(QApplication::activeModalWidget());
            QVERIFY(w);
            seenTab = w->cTabControl1->currentWidget()->objectName();
            seenItem = w->lItem;
            w->txtIDvTitle->setText(QStringLiteral("From the window"));
            w->cmdOK->click();
        });
        // It returns true after OK, and the title typed in the window has reached row 2.
        QVERIFY(ShowItemProperties(grid, 2, owner, tab));
        QCOMPARE(seenTab, shown);
        QCOMPARE(seenItem, 2);
        QCOMPARE(grid->SelectedRow(), 2);
        QCOMPARE(model().CellText(2, ItemCol::TagTitle), QStringLiteral("From the window"));
    }

    void showItemPropertiesRefusesRowsOutsideTheList()
    {
        addItems(1);
        // Row 0, a row past the end of a one-row list, and a null grid are each refused.
        QVERIFY(!ShowItemProperties(grid, 0, owner, QString()));
        QVERIFY(!ShowItemProperties(grid, 2, owner, QString()));
        QVERIFY(!ShowItemProperties(nullptr, 1, owner, QString()));
    }
};

QTEST_MAIN(TestItemProperties)
#include "tst_itemproperties.moc"
