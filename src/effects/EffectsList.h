#pragma once

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QString>
#include <QVector>

// The creator's effects list: one row per effect, applied in row order.
// Column 1 ("Icon") holds the effect icon number, column 2 ("File") the
// effect line. Rows are 1-based in the functions below, as in the items
// grid; the Qt model interface is 0-based.
class EffectsList : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role { IconNumberRole = Qt::UserRole + 1 };

    explicit EffectsList(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QItemSelectionModel *selectionModel() { return &m_selection; }

    int Rows() const { return int(m_rows.size()); }
    QString Line(int row) const;
    int Icon(int row) const;
    QStringList Lines() const;

    // Appends a row and returns its number.
    int AddRow(const QString &line, int icon);
    // Replaces a row's line and icon; false outside the list.
    bool SetRow(int row, const QString &line, int icon);
    void Clear();

    // The selected row (the current one), 0 when none; every selected row.
    int SelectedRow() const;
    QList<int> SelectedRows() const;
    void SelectRow(int row);

    // Removes every selected row, then selects the row now standing where
    // the first removed one was (the last row when that is beyond the
    // list), or row 1 when none was selected and rows remain.
    void RemoveSelected();

    // What the view shows for an icon number; the window side installs it.
    using IconProvider = QVariant (*)(int number);
    static void SetIconProvider(IconProvider provider);

private:
    struct Row
    {
        int icon = 0;
        QString line;
    };
    QVector<Row> m_rows;
    QItemSelectionModel m_selection;
};

// The row a list selects after its selected rows were removed: the first
// removed row's number, or the last row when that is beyond the list; row
// 1 when nothing was selected; 0 when the list is empty.
int RowAfterRemoval(int firstRemoved, int rowsLeft);
