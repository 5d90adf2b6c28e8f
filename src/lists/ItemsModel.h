#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

#include <array>

// The items of the open list. The program keeps no item objects apart from
// this table: one row per item, 25 columns, every field a text cell; the
// columns "Inc" and "Type" hold an icon number instead of text.
//
// Row and column numbers in the public functions below are 1-based, as the
// rest of the program counts them (row 1 is the first item, column 8 the
// source path). The Qt model interface (index(), data()) is 0-based as usual:
// Qt column c is column number c + 1.

// Column numbers.
namespace ItemCol {
enum : int {
    Inc = 1,             // marked flag as icon number: 1 marked, 0 not
    Type = 2,            // kind as icon number: 2 video, 3 audio only
    File = 3,            // display name
    Time = 4,            // play time "HH:mm:ss"
    Size = 5,            // size text
    Range = 6,           // "All", "HH:mm:ss - HH:mm:ss" or "<n> MB"
    Progress = 7,        // state text or "<n>%"
    Source = 8,          // full path of the source file
    RangeAll = 9,        // "1" whole file, "0" a range
    RangeStartTime = 10, // seconds or empty
    RangeLengthTime = 11,
    RangeMB = 12,
    FileInfo = 13,       // "Video: ...\r\nAudio: ..."
    TagTitle = 14,
    TagAuth = 15,
    TagComment = 16,
    VideoCodec = 17,
    VideoResolution = 18,
    VideoFps = 19,
    VideoBitrate = 20,   // overall bitrate
    AudioCodec = 21,
    AudioSample = 22,
    AudioBitrate = 23,
    AudioChannels = 24,
    Percent = 25,        // progress as a fraction of 1 ("0", "0.5")
    Count = 25
};
}

// Icon numbers of the "Inc" and "Type" columns.
namespace ItemIcon {
enum : int { None = -1, Unmarked = 0, Marked = 1, Video = 2, Audio = 3 };
}

struct ItemColumnDef
{
    const char *key;
    const char *header;
    int width;   // pixels; 0 = the view's default
    bool shown;
};

// The definition of column `number` (1..25); nullptr outside.
const ItemColumnDef *ItemColumn(int number);
// The number of the column with that key (exact, case-sensitive); 0 when none.
int ItemColumnNumber(const QString &key);

// One item: the 25 cell texts (index 0 = column 1) and the two icon numbers.
struct ItemRow
{
    std::array<QString, ItemCol::Count> text;
    int incIcon = ItemIcon::Unmarked;
    int typeIcon = ItemIcon::None;

    QString &operator[](int column) { return text[size_t(column - 1)]; }
    const QString &operator[](int column) const { return text[size_t(column - 1)]; }
};

class ItemsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Extra data roles: the icon number of columns 1 and 2, and the progress
    // fraction (column 25 as a number, 0..1) on every cell of the row.
    enum Role { IconNumberRole = Qt::UserRole + 1, PercentRole };

    explicit ItemsModel(QObject *parent = nullptr);

    // Qt model interface (0-based).
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Number of items.
    int Rows() const { return int(m_rows.size()); }

    // Cell text; empty for a row or column outside the list.
    QString CellText(int row, int column) const;
    QString CellText(int row, const QString &key) const;
    // Sets a cell's text; false outside the list or for an unknown key.
    bool SetCellText(int row, int column, const QString &text);
    bool SetCellText(int row, const QString &key, const QString &text);

    // Icon number of column 1 or 2 (ItemIcon); None for other cells.
    int CellIcon(int row, int column) const;
    bool SetCellIcon(int row, int column, int icon);

    // The whole row (1-based); an empty row outside the list.
    ItemRow Row(int row) const;
    // The row itself, without a copy; row must be within the list.
    const ItemRow &RowRef(int row) const { return m_rows[row - 1]; }

    // Appends one item and returns its row number.
    int AddRow(const ItemRow &item = ItemRow());
    // Appends many items with a single notification to the views (loading).
    void AppendRows(QVector<ItemRow> items);
    bool RemoveRow(int row);
    // Removes `count` rows from `row` on with one notification.
    bool RemoveRows(int row, int count);
    void Clear();

    // Exchanges two rows the way the move commands do: the texts of columns
    // 2 to 25 and the icon numbers of columns 1 and 2.
    bool ExchangeRows(int a, int b);

    // What the views show for an icon number (the decoration of the "Type"
    // cell). The window side installs its icons; without them the cell has
    // no decoration.
    using IconProvider = QVariant (*)(int number);
    static void SetIconProvider(IconProvider provider);

private:
    bool validRow(int row) const { return row >= 1 && row <= Rows(); }
    void rowChanged(int row);

    QVector<ItemRow> m_rows;
};
