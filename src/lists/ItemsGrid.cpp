/*
 * Keeps an items model and a selection model over it, and offers selection, reordering, marking
 * and removal in 1-based row numbers, converting to Qt's 0-based indexes where it touches them.
 * Reordering, marking and removal end in SaveGridToFile. That call writes the model to sListFile
 * unless the path is the one LoadListFile last failed to read. Removals emit removingSource with
 * source paths while those rows still exist, and status text and info-panel refreshes go out as
 * signals.
 */
#include "lists/ItemsGrid.h"

#include "base/Dialogs.h"
#include "lists/ItemFormats.h"

#include <QDir>

#include <algorithm>

ItemsGrid::ItemsGrid(QObject *parent)
    : QObject(parent)
    , m_selection(&m_model)
{
}

// The current row counts when it is selected; otherwise the lowest selected row is used, and 0
// when nothing is selected.
int ItemsGrid::SelectedRow() const
{
    const QModelIndex current = m_selection.currentIndex();
    if (current.isValid() && m_selection.isRowSelected(current.row(), QModelIndex()))
        return current.row() + 1;
    const QList<int> rows = SelectedRows();
    return rows.isEmpty() ? 0 : rows.first();
}

// Selection ranges may overlap or come in any order, so rows are sorted and duplicates dropped.
QList<int> ItemsGrid::SelectedRows() const
{
    QList<int> rows;
    for (const QItemSelectionRange &range : m_selection.selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row + 1);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void ItemsGrid::SelectRow(int row, int column)
{
    if (row < 1 || row > Rows()) {
        m_selection.clear();
        return;
    }
    // Columns are 1-based and clamped, so 0 selects the first column. The whole row is selected,
    // replacing any earlier selection.
    const int qtColumn = std::clamp(column, 1, int(ItemCol::Count)) - 1;
    m_selection.setCurrentIndex(m_model.index(row - 1, qtColumn),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ItemsGrid::DrowProgress(long lRow, const QString &sText, bool bPercent)
{
    if (lRow < 1 || lRow > Rows())
        return;
    const int row = int(lRow);
    if (bPercent) {
        // Example: "45" stores 0.45 in the Percent cell and "45%" in Progress. Plain text resets
        // Percent to "0" and shows the text unchanged.
        const double fraction = DecimalValue(sText) / 100.0;
        m_model.SetCellText(row, ItemCol::Percent, QString::number(fraction, 'g', 15));
        m_model.SetCellText(row, ItemCol::Progress, PercentText(sText));
    } else {
        m_model.SetCellText(row, ItemCol::Percent, QStringLiteral("0"));
        m_model.SetCellText(row, ItemCol::Progress, sText);
    }
}

long ItemsGrid::ReplaceRow(long lMove)
{
    const int s = SelectedRow();
    const long t = s + lMove;
    // Example: with row 3 selected, lMove -1 swaps rows 3 and 2, selects row 2 and returns 2. A
    // target outside 1..Rows() returns 0 and changes nothing.
    if (s < 1 || t < 1 || t > Rows())
        return 0;
    m_model.ExchangeRows(s, int(t));
    SelectRow(int(t));
    return t;
}

bool ItemsGrid::moveBy(bool condition, long lMove)
{
    if (Rows() == 0)
        return false;
    // The list is saved whenever it has rows, even when the condition fails or nothing moved.
    const bool moved = condition && ReplaceRow(lMove) != 0;
    SaveGridToFile();
    return moved;
}

bool ItemsGrid::MoveUp()
{
    const int s = SelectedRow();
    return moveBy(s >= 2, -1);
}

bool ItemsGrid::MoveDown()
{
    const int s = SelectedRow();
    return moveBy(s >= 1 && s < Rows(), 1);
}

bool ItemsGrid::MoveToFirst()
{
    const int s = SelectedRow();
    // 1 - s is the offset to row 1, for example -3 from row 4.
    return moveBy(Rows() >= 2 && s >= 1, 1 - s);
}

bool ItemsGrid::MoveToLast()
{
    const int s = SelectedRow();
    // Rows() - s is the offset to the last row, for example +3 from row 2 of 5.
    return moveBy(Rows() > 1 && s >= 1 && s < Rows(), Rows() - s);
}

bool ItemsGrid::AnyItemMarked() const
{
    for (int row = 1; row <= Rows(); ++row)
        if (m_model.CellIcon(row, ItemCol::Inc) == ItemIcon::Marked)
            return true;
    return false;
}

void ItemsGrid::MarkAllItems(bool bMark)
{
    for (int row = 1; row <= Rows(); ++row)
        m_model.SetCellIcon(row, ItemCol::Inc, bMark ? ItemIcon::Marked : ItemIcon::Unmarked);
    SaveGridToFile();
}

void ItemsGrid::MarkUnmarkAll()
{
    // Unmarks everything when any row is marked; otherwise marks every row.
    MarkAllItems(!AnyItemMarked());
}

void ItemsGrid::RemoveSelectedItems()
{
    const int current = SelectedRow();
    // Only the current row's source is announced, and before removal, while its cell can still be
    // read.
    if (current >= 1)
        emit removingSource(m_model.CellText(current, ItemCol::Source));
    const QList<int> rows = SelectedRows();
    // Runs of adjacent rows go at once, the last run first.
    for (qsizetype end = rows.size(); end > 0;) {
        // Example: rows 2, 3 and 5 remove row 5 first, then rows 2 and 3 together. Going
        // last-first keeps the lower row numbers valid.
        qsizetype start = end - 1;
        while (start > 0 && rows[start - 1] == rows[start] - 1)
            --start;
        m_model.RemoveRows(rows[start], int(end - start));
        end = start;
    }
    if (Rows() == 0)
        m_model.Clear();
    else if (!rows.isEmpty())
        SelectRow(std::min(rows.first(), Rows()));
    emit statusText(1, ItemsCountText());
    emit statusText(3, QStringLiteral("Ready."));
    emit infoPanelRefresh(false);
    SaveGridToFile();
}

void ItemsGrid::RemoveAll()
{
    for (int row = 1; row <= Rows(); ++row)
        emit removingSource(m_model.CellText(row, ItemCol::Source));
    m_model.Clear();
    m_selection.clear();
    SaveGridToFile();
}

QString ItemsGrid::ListTotalTime() const
{
    qint64 seconds = 0;
    for (int row = 1; row <= Rows(); ++row)
        seconds += TimeTextToSeconds(m_model.CellText(row, ItemCol::Time));
    return ::TotalTimeText(seconds);
}

QString ItemsGrid::ItemsCountText() const
{
    return QString::number(Rows()) + QStringLiteral(" Items.");
}

QString ItemsGrid::TotalTimeText() const
{
    return QStringLiteral("Total Time Length: ") + ListTotalTime();
}

void ItemsGrid::DisplayGridInfoStatusBar()
{
    emit statusText(1, ItemsCountText());
    emit statusText(2, TotalTimeText());
}

bool ItemsGrid::SaveGridToFile()
{
    // With the tree's root selected there is no list file: nothing to save.
    if (sListFile.isEmpty() || !QDir::isAbsolutePath(sListFile))
        return false;
    // A list that could not be read is never overwritten with what the grid
    // holds instead: its items would be lost.
    const SaveResult saved = m_unreadList == sListFile
                                 ? SaveResult::failure(sListFile, QStringLiteral("the list file could not be read, so "
                                                                                 "it is kept as it is"))
                                 : ListFile::SaveGridToFile(m_model, sListFile);
    if (!saved)
        dialogs().messageBox(nullptr, SaveFailureMessage(QStringLiteral("the items list"), saved), MsgButtons::OK,
                             MsgIcon::Exclamation);
    return saved.ok;
}

int ItemsGrid::LoadListFile(const QString &path, const ListFile::Progress &progress)
{
    m_selection.clear();
    m_model.Clear();
    sListFile = path;
    QString problem;
    const int added = ListFile::LoadListFile(m_model, path, progress, &problem);
    // Remembering the failed path makes every later save to it refuse until LoadListFile runs
    // again without a problem.
    m_unreadList = problem.isEmpty() ? QString() : path;
    if (!problem.isEmpty())
        dialogs().messageBox(nullptr, problem, MsgButtons::OK, MsgIcon::Exclamation);
    // The first row is selected only when anything was added.
    if (added > 0)
        SelectRow(1);
    return added;
}
