/*
 * Holds effect rows as icon-and-line pairs and presents them as a two-column Qt table. Column 0
 * answers the icon number role and, once a provider is installed, a decoration; column 1 answers
 * display and tool tip with the line. The 1-based functions translate to 0-based model rows and
 * wrap each change in the model's insert, change, reset or remove notifications. The list keeps
 * its own selection model.
 */
#include "effects/EffectsList.h"

#include <algorithm>

namespace {
// Shared by every list; it is null until SetIconProvider installs one, and while null no
// decoration is returned.
EffectsList::IconProvider g_iconProvider = nullptr;
}

EffectsList::EffectsList(QObject *parent)
    : QAbstractTableModel(parent)
    , m_selection(this)
{
}

int EffectsList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Rows();
}

int EffectsList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant EffectsList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Rows())
        return {};
    const Row &row = m_rows[index.row()];
    if (index.column() == 0) {
        if (role == IconNumberRole)
            return row.icon;
        if (role == Qt::DecorationRole && g_iconProvider)
            return g_iconProvider(row.icon);
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return row.line;
    return {};
}

QVariant EffectsList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral(" ") : QStringLiteral("Effect");
}

QString EffectsList::Line(int row) const
{
    return row >= 1 && row <= Rows() ? m_rows[row - 1].line : QString();
}

int EffectsList::Icon(int row) const
{
    return row >= 1 && row <= Rows() ? m_rows[row - 1].icon : 0;
}

QStringList EffectsList::Lines() const
{
    QStringList lines;
    for (const Row &row : m_rows)
        lines << row.line;
    return lines;
}

int EffectsList::AddRow(const QString &line, int icon)
{
    // Announces one row at index Rows() before appending, so views learn of it at the end of the
    // list.
    beginInsertRows(QModelIndex(), Rows(), Rows());
    m_rows.append(Row{icon, line});
    endInsertRows();
    return Rows();
}

bool EffectsList::SetRow(int row, const QString &line, int icon)
{
    if (row < 1 || row > Rows())
        return false;
    m_rows[row - 1] = Row{icon, line};
    emit dataChanged(index(row - 1, 0), index(row - 1, 1));
    return true;
}

void EffectsList::Clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
    m_selection.clear();
}

int EffectsList::SelectedRow() const
{
    const QModelIndex current = m_selection.currentIndex();
    // The current row wins when it is selected; otherwise the lowest selected row is taken from
    // the sorted list.
    if (current.isValid() && m_selection.isRowSelected(current.row()))
        return current.row() + 1;
    const QList<int> rows = SelectedRows();
    return rows.isEmpty() ? 0 : rows.first();
}

QList<int> EffectsList::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_selection.selectedRows())
        rows << index.row() + 1;
    std::sort(rows.begin(), rows.end());
    return rows;
}

void EffectsList::SelectRow(int row)
{
    if (row < 1 || row > Rows()) {
        m_selection.clear();
        return;
    }
    m_selection.setCurrentIndex(index(row - 1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void EffectsList::RemoveSelected()
{
    const QList<int> rows = SelectedRows();
    // Removes from the highest row down so earlier removals do not shift rows still to go: rows 2
    // and 4 go as 4, then 2.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        beginRemoveRows(QModelIndex(), rows[i] - 1, rows[i] - 1);
        m_rows.remove(rows[i] - 1);
        endRemoveRows();
    }
    SelectRow(RowAfterRemoval(rows.isEmpty() ? 0 : rows.first(), Rows()));
}

void EffectsList::SetIconProvider(IconProvider provider)
{
    g_iconProvider = provider;
}

int RowAfterRemoval(int firstRemoved, int rowsLeft)
{
    // For example (0, 0) gives 0, (0, 3) gives 1, (2, 3) gives 2 and (5, 3) gives 3.
    if (rowsLeft <= 0)
        return 0;
    if (firstRemoved <= 0)
        return 1;
    return std::min(firstRemoved, rowsLeft);
}
