#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class ItemsGrid;
class g_frmDirProperties;

// The tree of items lists (cTreeView1) and its commands, on a tree widget
// and the items grid the main window owns: building the tree from the items
// lists folder, opening a list into the grid, new, remove, rename and the
// properties window. The selected list node's key is the open list's file
// (ItemsGrid::sListFile).
class ListsTree : public QObject
{
    Q_OBJECT

public:
    // Node data: the key (root "##MAINITEMS<folder>", list: file path).
    static constexpr int KeyRole = Qt::UserRole;

    ListsTree(QTreeWidget *tree, ItemsGrid *grid, QObject *parent = nullptr);

    // The items lists folder (the option txtToPath).
    QString sFolder;
    // Optional: the title strip label showing the open list's name, and the
    // status bar progress bar shown while a list loads.
    QLabel *lblListName = nullptr;
    QProgressBar *prgStatus = nullptr;

    // (Re)builds the tree from the folder and selects the first list without
    // opening it. A folder without lists gets a new empty list (opened).
    void setTree();
    // Rebuilds the tree from `folder` and opens its first list.
    void Rebuild(const QString &folder);
    // Opens a node: the root clears the grid; a list is read into the grid.
    void cTreeView1_NodeClick(QTreeWidgetItem *node);
    // Opens the selected node.
    void OpenSelected();
    // With the root selected, selects and opens the first list.
    void EnsureListSelected();

    // The list commands.
    void NewItemsList();
    void RemoveItemsList(QWidget *owner);
    // Shows the properties window of the selected list (modeless); nullptr
    // for the root.
    g_frmDirProperties *ItemsListProperties(QWidget *owner);

    QTreeWidgetItem *Root() const;
    // The text of the selected node (the open list's name); empty when none
    // is selected.
    QString SelectedNodeText() const;
    QTreeWidgetItem *ListNode(const QString &key) const;
    static QString NodeKey(const QTreeWidgetItem *node);

public slots:
    // A list file was renamed (properties window): the node follows.
    void RenameNode(const QString &oldPath, const QString &newPath, const QString &newName);

signals:
    // A list was opened with `rows` items. The empty-list panel shows when
    // `rows` is 0, with the hint text given.
    void listOpened(int rows);
    void emptyListPanel(bool show, const QString &hint);

private:
    QTreeWidgetItem *addListNode(const QString &key, const QString &text);
    void placeSorted(QTreeWidgetItem *node);
    void loadList(QTreeWidgetItem *node);
    void labelEdited(QTreeWidgetItem *node, int column);
    void setNodeText(QTreeWidgetItem *node, const QString &text);

    QTreeWidget *m_tree;
    ItemsGrid *m_grid;
    bool m_settingText = false;
};
