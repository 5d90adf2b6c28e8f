#pragma once

#include "lists/ItemsModel.h"
#include "lists/ListFile.h"

#include <QItemSelectionModel>
#include <QObject>
#include <QString>

// The items grid without its view: the open list's model, the selection the
// view shows, the file the list is saved to, and the row operations of the
// main window (progress, moves, marks, removal, saving and loading).
// The main window's QTableView shows model() with selectionModel(); other
// windows (adding files, runs, item properties) reach the list through the
// main window's grid object.
//
// Rows and columns are 1-based as in ItemsModel. Every operation below
// that changes the list's order, marks or content saves the list file at
// once (SaveGridToFile); edits made through model() directly (ranges, tags,
// progress) reach the file with the next save.
class ItemsGrid : public QObject
{
    Q_OBJECT

public:
    explicit ItemsGrid(QObject *parent = nullptr);

    ItemsModel *model() { return &m_model; }
    const ItemsModel *model() const { return &m_model; }
    QItemSelectionModel *selectionModel() { return &m_selection; }
    int Rows() const { return m_model.Rows(); }

    // The open list's file: the key of the selected node of the lists tree
    // (empty, or the root's key, while no list is open: saving then writes
    // nothing).
    QString sListFile;

    // The selected row (the current item), 0 when none.
    int SelectedRow() const;
    // Every selected row in ascending order.
    QList<int> SelectedRows() const;
    // Makes `row` the only selected row and the current item; 0 clears.
    void SelectRow(int row, int column = ItemCol::Type);

    // Shows the state of a row. bPercent true: sText is a percentage; column
    // 25 := sText / 100 and column 7 := the whole percentage and "%" ("%"
    // alone for 0). bPercent false: column 25 := "0", column 7 := sText
    // ("Ready.", "Done."). The view repaints the cell.
    void DrowProgress(long lRow, const QString &sText, bool bPercent);

    // Exchanges the selected row s with row s + lMove (texts of columns 2 to
    // 25, icons of columns 1 and 2) and selects row s + lMove. Returns that
    // row, or 0 when either row is outside the list (nothing changes). Does
    // not save: the move commands below do.
    long ReplaceRow(long lMove);

    // The move commands. On an empty list they do nothing; otherwise each
    // moves when its condition holds and saves the list, also when nothing
    // moved. Return true when the item moved.
    bool MoveUp();      // s >= 2: one up
    bool MoveDown();    // s < rows: one down
    bool MoveToFirst(); // rows >= 2: exchanges the selected and the first item
    bool MoveToLast();  // rows > 1 and s < rows: exchanges with the last item

    // True when any row's "Inc" icon is 1.
    bool AnyItemMarked() const;
    // Sets every row's "Inc" icon to 1 (true) or 0, then saves the list.
    void MarkAllItems(bool bMark);
    // Unmarks all when any item is marked, else marks all.
    void MarkUnmarkAll();

    // Removes every selected row, then selects the row now standing where
    // the first removed one was (or the last row); status panel 1 := the
    // count, panel 3 := "Ready."; asks for an information panel refresh and
    // saves the list.
    void RemoveSelectedItems();
    // Removes every row and writes an empty list file.
    void RemoveAll();

    // The list's total play time ("00:05:07").
    QString ListTotalTime() const;
    // Status bar texts: "5 Items." and "Total Time Length: 00:05:07".
    QString ItemsCountText() const;
    QString TotalTimeText() const;
    // Sends panel 1 and panel 2 texts through statusText.
    void DisplayGridInfoStatusBar();

    // Writes the list to sListFile; false (nothing written) when that is not
    // a file path (silently) or cannot be written (the user is told why
    // through the dialogs service; the old file stays as it was).
    bool SaveGridToFile();
    // Clears the grid, sets sListFile and reads the list file into the grid;
    // selects row 1 when it has items. Returns the number of items. A file
    // that is refused (not a regular file, too large) is reported to the
    // user and gives an empty grid.
    int LoadListFile(const QString &path, const ListFile::Progress &progress = {});

signals:
    // A status bar panel (1 to 3) should show this text.
    void statusText(int panel, const QString &text);
    // The item whose source is `source` is about to be removed: a preview
    // playing that file stops.
    void removingSource(const QString &source);
    // The information panel should show the selected item again.
    void infoPanelRefresh(bool bDoItAnyWay);

private:
    bool moveBy(bool condition, long lMove);

    ItemsModel m_model;
    QItemSelectionModel m_selection;
    QString m_unreadList; // the list file last refused by LoadListFile
};
