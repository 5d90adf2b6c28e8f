#pragma once

#include <QAbstractTableModel>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class ItemsGrid;
class ItemsModel;

// The file information panel's data: name and value pairs of the selected
// item, all taken from the item's cells (nothing is asked of the media
// engine). Shown by the main window's `cGridInfo` view; columns "Property"
// (key "Name") and "Value" (key "Value"), 100 pixels each.
class GridInfoModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using InfoRow = QPair<QString, QString>;

    explicit GridInfoModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The eleven rows for item `row` (1-based) of the list: "File Name",
    // "Total Time", "File Size", "Video Codec", "Video Resolution",
    // "Video FPS", "Bitrate", "Audio Codec", "Audio Sample",
    // "Audio Bitrate", and "Item" with the row number.
    static QVector<InfoRow> InfoRows(const ItemsModel &items, int row);
    // The eleven property names, in row order.
    static QStringList PropertyNames();

    // Refreshes the panel for the grid's selected item. Nothing happens when
    // the panel already shows it (same display name and same row number).
    // Otherwise the panel is cleared and, unless the list is empty, no item
    // is selected, or another operation shows the busy pointer while
    // bDoItAnyWay is false, filled again.
    void GetFileInfoToGridInfo(const ItemsGrid &grid, bool bDoItAnyWay);

    void Clear();
    // Value of panel row `row` (1-based); empty outside.
    QString Value(int row) const;
    int Rows() const { return int(m_rows.size()); }

private:
    void setRows(QVector<InfoRow> rows);

    QVector<InfoRow> m_rows;
};
