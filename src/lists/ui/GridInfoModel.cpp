/*
 * Keeps the file information panel's rows: name and value pairs taken from the selected item's
 * cells. GetFileInfoToGridInfo reads the grid's selected row, does nothing when that item is
 * already shown, and otherwise clears and refills through setRows, which resets the model around
 * the swap. PropertyNames also serves ApplyGridInfoColumnWidths in sizing the "Property" column.
 */
#include "lists/ui/GridInfoModel.h"

#include "lists/ItemsGrid.h"

#include <QCursor>
#include <QGuiApplication>

GridInfoModel::GridInfoModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int GridInfoModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Rows();
}

int GridInfoModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant GridInfoModel::data(const QModelIndex &index, int role) const
{
    // Display and tool tip roles give the same text, so a view can show a cut value in full; rows
    // here are 0-based.
    if (!index.isValid() || index.row() >= Rows() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const InfoRow &row = m_rows[index.row()];
    return index.column() == 0 ? row.first : row.second;
}

QVariant GridInfoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section == 0 ? QStringLiteral("Property") : QStringLiteral("Value");
    return QAbstractTableModel::headerData(section, orientation, role);
}

QStringList GridInfoModel::PropertyNames()
{
    return {QStringLiteral("File Name"),
            QStringLiteral("Total Time"),
            QStringLiteral("File Size"),
            QStringLiteral("Video Codec"),
            QStringLiteral("Video Resolution"),
            QStringLiteral("Video FPS"),
            QStringLiteral("Bitrate"),
            QStringLiteral("Audio Codec"),
            QStringLiteral("Audio Sample"),
            QStringLiteral("Audio Bitrate"),
            QStringLiteral("Item")};
}

QVector<GridInfoModel::InfoRow> GridInfoModel::InfoRows(const ItemsModel &items, int row)
{
    // columns[i] pairs with PropertyNames()[i], so the two orders must change together; the
    // eleventh name, "Item", takes the row number instead of a cell.
    static const int columns[] =
        {ItemCol::File,     ItemCol::Time,         ItemCol::Size,       ItemCol::VideoCodec,  ItemCol::VideoResolution,
         ItemCol::VideoFps, ItemCol::VideoBitrate, ItemCol::AudioCodec, ItemCol::AudioSample, ItemCol::AudioBitrate};
    const QStringList names = PropertyNames();
    QVector<InfoRow> rows;
    for (int i = 0; i < 10; ++i)
        rows.append({names[i], items.CellText(row, columns[i])});
    rows.append({names[10], QString::number(row)});
    return rows;
}

void GridInfoModel::GetFileInfoToGridInfo(const ItemsGrid &grid, bool bDoItAnyWay)
{
    const int s = grid.SelectedRow();
    const ItemsModel &items = *grid.model();
    // Checks the file name (row 1) and the item number (row 11), so another item with the same
    // name is still refreshed; Rows() >= 11 keeps Value inside the rows.
    if (Rows() >= 11 && s >= 1 && Value(1) == items.CellText(s, ItemCol::File) && Value(11) == QString::number(s))
        return; // the item is shown already
    // Cleared before the checks below, so an empty list, no selection or a busy pointer all leave
    // the panel empty.
    Clear();
    if (items.Rows() == 0 || s < 1)
        return;
    const QCursor *pointer = QGuiApplication::overrideCursor();
    const bool busy = pointer && pointer->shape() == Qt::WaitCursor;
    if (busy && !bDoItAnyWay)
        return;
    setRows(InfoRows(items, s));
}

void GridInfoModel::Clear()
{
    setRows({});
}

QString GridInfoModel::Value(int row) const
{
    // Example: Value(1) is m_rows[0].second; with eleven rows, Value(0) and Value(12) are empty.
    return row >= 1 && row <= Rows() ? m_rows[row - 1].second : QString();
}

void GridInfoModel::setRows(QVector<InfoRow> rows)
{
    if (rows.isEmpty() && m_rows.isEmpty())
        return;
    // A full reset makes attached views reload their rows and header together.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}
