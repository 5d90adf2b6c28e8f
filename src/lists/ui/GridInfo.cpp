/*
 * A table model for the file information panel that holds name and value rows copied from the
 * selected item's cells of the items model. GetFileInfoToGridInfo reads the grid's selected row,
 * skips the work when that item is already shown, and otherwise rebuilds the rows through setRows,
 * which resets the model so attached views reload.
 */
#include "lists/ui/GridInfo.h"

#include "lists/ItemsGrid.h"

#include <QCursor>
#include <QGuiApplication>

cGridInfoModel::cGridInfoModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int cGridInfoModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Rows();
}

int cGridInfoModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant cGridInfoModel::data(const QModelIndex &index, int role) const
{
    // Both the display and tool tip roles return the cell's text; rows here are 0-based, unlike
    // Value.
    if (!index.isValid() || index.row() >= Rows() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const InfoRow &row = m_rows[index.row()];
    return index.column() == 0 ? row.first : row.second;
}

QVariant cGridInfoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section == 0 ? QStringLiteral("Property") : QStringLiteral("Value");
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVector<cGridInfoModel::InfoRow> cGridInfoModel::InfoRows(const cItemsModel &items, int row)
{
    // `row` is the 1-based item number, which is also written into the last "Item" row.
    const auto cell = [&](int column) { return items.CellText(row, column); };
    return {
        {QStringLiteral("File Name"), cell(ItemCol::File)},
        {QStringLiteral("Total Time"), cell(ItemCol::Time)},
        {QStringLiteral("File Size"), cell(ItemCol::Size)},
        {QStringLiteral("Video Codec"), cell(ItemCol::VideoCodec)},
        {QStringLiteral("Video Resolution"), cell(ItemCol::VideoResolution)},
        {QStringLiteral("Video FPS"), cell(ItemCol::VideoFps)},
        {QStringLiteral("Bitrate"), cell(ItemCol::VideoBitrate)},
        {QStringLiteral("Audio Codec"), cell(ItemCol::AudioCodec)},
        {QStringLiteral("Audio Sample"), cell(ItemCol::AudioSample)},
        {QStringLiteral("Audio Bitrate"), cell(ItemCol::AudioBitrate)},
        {QStringLiteral("Item"), QString::number(row)},
    };
}

void cGridInfoModel::GetFileInfoToGridInfo(const cItemsGrid &grid, bool bDoItAnyWay)
{
    const int s = grid.SelectedRow();
    const cItemsModel &items = *grid.model();
    // Value(1) is the file name row and Value(11) the "Item" row; comparing both recognises the
    // shown item even when two items share a name. The count check keeps those lookups inside the
    // rows.
    if (Rows() >= 11 && s >= 1 && Value(1) == items.CellText(s, ItemCol::File) && Value(11) == QString::number(s))
        return; // the item is shown already
    Clear();
    if (items.Rows() == 0 || s < 1)
        return;
    // The wait cursor is up while a list loads, so the panel stays empty during that time unless
    // bDoItAnyWay forces it to be filled.
    const QCursor *pointer = QGuiApplication::overrideCursor();
    const bool busy = pointer && pointer->shape() == Qt::WaitCursor;
    if (busy && !bDoItAnyWay)
        return;
    setRows(InfoRows(items, s));
}

void cGridInfoModel::Clear()
{
    setRows({});
}

QString cGridInfoModel::Value(int row) const
{
    return row >= 1 && row <= Rows() ? m_rows[row - 1].second : QString();
}

void cGridInfoModel::setRows(QVector<InfoRow> rows)
{
    // Clearing an already empty panel sends no reset to the views.
    if (rows.isEmpty() && m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}
