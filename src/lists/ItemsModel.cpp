/*
 * Backs the items grid with a vector of ItemRow values and maps the program's 1-based row and
 * column numbers onto Qt's 0-based model indexes. Every setter checks the range, changes the row,
 * then emits dataChanged for the cells it touched. Inserts, removals and clears go through Qt's
 * begin/end notifications so attached views stay in step. Column definitions come from one fixed
 * table in column order, and the icon provider is a single function pointer shared by every model.
 */
#include "lists/ItemsModel.h"

#include "lists/ItemFormats.h"

namespace {
// Null until SetIconProvider installs one; data() then gives the "Type" cell no decoration.
ItemsModel::IconProvider g_iconProvider = nullptr;
}

namespace {

// Entry i describes column number i + 1, so the order must follow ItemCol; each entry is key,
// header, width and shown. Only columns 2 to 7 are shown.
const ItemColumnDef kColumns[ItemCol::Count] = {
    {"Inc", "Inc", 26, false},
    {"Type", "Type", 40, true},
    {"File", "File Name", 120, true},
    {"Time", "Time", 60, true},
    {"Size", "Size", 60, true},
    {"Range", "Range", 120, true},
    {"Progress", "Progress", 120, true},
    {"COL_SOURCE", "COL_SOURCE", 0, false},
    {"COL_RANGE_ALL", "COL_RANGE_ALL", 0, false},
    {"COL_RANGE_START_TIME", "COL_RANGE_START_TIME", 0, false},
    {"COL_RANGE_LENGTH_TIME", "COL_RANGE_LENGTH_TIME", 0, false},
    {"COL_RANGE_MB", "COL_RANGE_MB", 0, false},
    {"COL_FILE_INFO", "COL_FILE_INFO", 0, false},
    {"COL_TAG_TITLE", "COL_TAG_TITLE", 0, false},
    {"COL_TAG_AUTH", "COL_TAG_AUTH", 0, false},
    {"COL_TAG_COMMENT", "COL_TAG_COMMENT", 0, false},
    {"COL_FILEPROP_VIDEO_CODEC", "COL_FILEPROP_VIDEO_CODEC", 0, false},
    {"COL_FILEPROP_VIDEO_RESOLUTION", "COL_FILEPROP_VIDEO_RESOLUTION", 0, false},
    {"COL_FILEPROP_VIDEO_FPS", "COL_FILEPROP_VIDEO_FPS", 0, false},
    {"COL_FILEPROP_VIDEO_BITRATE", "COL_FILEPROP_VIDEO_BITRATE", 0, false},
    {"COL_FILEPROP_VIDEO_AUDIO_CODEC", "COL_FILEPROP_VIDEO_AUDIO_CODEC", 0, false},
    {"COL_FILEPROP_VIDEO_AUDIO_SAMPLE", "COL_FILEPROP_VIDEO_AUDIO_SAMPLE", 0, false},
    {"COL_FILEPROP_VIDEO_AUDIO_BITRATE", "COL_FILEPROP_VIDEO_AUDIO_BITRATE", 0, false},
    {"COL_FILEPROP_VIDEO_AUDIO_CHANNELS", "COL_FILEPROP_VIDEO_AUDIO_CHANNELS", 0, false},
    {"COL_PERCENT", "COL_PERCENT", 0, false},
};

} // namespace

const ItemColumnDef *ItemColumn(int number)
{
    if (number < 1 || number > ItemCol::Count)
        return nullptr;
    return &kColumns[number - 1];
}

// Linear search over the 25 keys; 0 for an unknown key, which the key overloads of CellText and
// SetCellText then reject as out of range.
int ItemColumnNumber(const QString &key)
{
    for (int i = 0; i < ItemCol::Count; ++i)
        if (key == QLatin1String(kColumns[i].key))
            return i + 1;
    return 0;
}

ItemsModel::ItemsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int ItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Rows();
}

int ItemsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ItemCol::Count;
}

QVariant ItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Rows() || index.column() >= ItemCol::Count)
        return {};
    const ItemRow &item = m_rows[index.row()];
    // Qt column 0 is column number 1; Qt column 7, for example, is the source path (column 8).
    const int column = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return item[column];
    case Qt::DecorationRole:
        if (column == ItemCol::Type)
            return g_iconProvider ? g_iconProvider(item.typeIcon) : QVariant();
        return {};
    case Qt::TextAlignmentRole:
        if (column == ItemCol::Progress)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case IconNumberRole:
        // CellIcon takes a 1-based row, so index.row() is shifted as well.
        return CellIcon(index.row() + 1, column);
    case PercentRole:
        // Every cell of the row answers with column 25 converted to a number, not only the
        // progress cell.
        return DecimalValue(item[ItemCol::Percent]);
    default:
        return {};
    }
}

QVariant ItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and roles other than display fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const ItemColumnDef *def = ItemColumn(section + 1);
    return def ? QString::fromLatin1(def->header) : QVariant();
}

Qt::ItemFlags ItemsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // No ItemIsEditable: cells change only through the setters of this class.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QString ItemsModel::CellText(int row, int column) const
{
    if (!validRow(row) || column < 1 || column > ItemCol::Count)
        return QString();
    return m_rows[row - 1][column];
}

QString ItemsModel::CellText(int row, const QString &key) const
{
    return CellText(row, ItemColumnNumber(key));
}

bool ItemsModel::SetCellText(int row, int column, const QString &text)
{
    if (!validRow(row) || column < 1 || column > ItemCol::Count)
        return false;
    m_rows[row - 1][column] = text;
    const QModelIndex changed = index(row - 1, column - 1);
    emit dataChanged(changed, changed);
    if (column == ItemCol::Percent) { // the progress cell draws from it
        const QModelIndex bar = index(row - 1, ItemCol::Progress - 1);
        emit dataChanged(bar, bar);
    }
    return true;
}

bool ItemsModel::SetCellText(int row, const QString &key, const QString &text)
{
    return SetCellText(row, ItemColumnNumber(key), text);
}

int ItemsModel::CellIcon(int row, int column) const
{
    if (!validRow(row))
        return ItemIcon::None;
    if (column == ItemCol::Inc)
        return m_rows[row - 1].incIcon;
    if (column == ItemCol::Type)
        return m_rows[row - 1].typeIcon;
    return ItemIcon::None;
}

bool ItemsModel::SetCellIcon(int row, int column, int icon)
{
    if (!validRow(row) || (column != ItemCol::Inc && column != ItemCol::Type))
        return false;
    ItemRow &item = m_rows[row - 1];
    (column == ItemCol::Inc ? item.incIcon : item.typeIcon) = icon;
    const QModelIndex changed = index(row - 1, column - 1);
    emit dataChanged(changed, changed);
    return true;
}

ItemRow ItemsModel::Row(int row) const
{
    return validRow(row) ? m_rows[row - 1] : ItemRow();
}

int ItemsModel::AddRow(const ItemRow &item)
{
    // Inserting at position Rows() appends; first and last are equal for one row, and the new
    // 1-based row number equals the new count.
    beginInsertRows(QModelIndex(), Rows(), Rows());
    m_rows.append(item);
    endInsertRows();
    return Rows();
}

void ItemsModel::AppendRows(QVector<ItemRow> items)
{
    if (items.isEmpty())
        return;
    // With 3 existing rows and 2 new ones, Qt rows 3 to 4 are announced.
    beginInsertRows(QModelIndex(), Rows(), Rows() + int(items.size()) - 1);
    m_rows.append(std::move(items));
    endInsertRows();
}

bool ItemsModel::RemoveRow(int row)
{
    return RemoveRows(row, 1);
}

bool ItemsModel::RemoveRows(int row, int count)
{
    // Both the first and the last removed row must lie in the list; row 3 with count 2 on a 4-row
    // list removes Qt rows 2 and 3.
    if (count < 1 || !validRow(row) || !validRow(row + count - 1))
        return false;
    beginRemoveRows(QModelIndex(), row - 1, row + count - 2);
    m_rows.remove(row - 1, count);
    endRemoveRows();
    return true;
}

void ItemsModel::Clear()
{
    // An empty model skips the reset, so views get no notification.
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

bool ItemsModel::ExchangeRows(int a, int b)
{
    if (!validRow(a) || !validRow(b))
        return false;
    // The same row twice: nothing to swap and no signal, yet it counts as success.
    if (a == b)
        return true;
    ItemRow &x = m_rows[a - 1];
    ItemRow &y = m_rows[b - 1];
    // Column 1's text stays with its position; the marked state travels through incIcon instead.
    for (int column = 2; column <= ItemCol::Count; ++column)
        std::swap(x[column], y[column]);
    std::swap(x.incIcon, y.incIcon);
    std::swap(x.typeIcon, y.typeIcon);
    rowChanged(a);
    rowChanged(b);
    return true;
}

void ItemsModel::rowChanged(int row)
{
    // Qt columns 0 to 24, the whole row.
    emit dataChanged(index(row - 1, 0), index(row - 1, ItemCol::Count - 1));
}

void ItemsModel::SetIconProvider(IconProvider provider)
{
    // Static, so it applies to every ItemsModel at once.
    g_iconProvider = provider;
}
