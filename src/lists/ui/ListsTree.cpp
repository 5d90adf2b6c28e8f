/*
 * Drives the lists tree widget from the items lists folder: setTree builds a root node and one
 * sorted child per list file, cTreeView1_NodeClick opens a node into the items grid, and the new,
 * remove and rename commands change files through ItemsLists before updating nodes. Each node
 * stores its key (the root key or a list path), and list nodes also store the last accepted name,
 * which labelEdited compares with the typed text. m_settingText is raised around programmatic text
 * and position changes so the itemChanged they cause is not taken for a user rename.
 */
#include "lists/ui/ListsTree.h"

#include "base/Dialogs.h"
#include "base/ui/Colors.h"
#include "lists/ItemsGrid.h"
#include "lists/ListsFolder.h"
#include "lists/ui/g_frmDirProperties.h"
#include "options/OptionsRecord.h"
#include "options/ui/WindowLook.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>

namespace {

// The last accepted name of a list node; an edit is compared with it and reverted to it when
// refused.
constexpr int kCommittedTextRole = Qt::UserRole + 1;
const QString kRootText = QStringLiteral("Items Lists");

QIcon themeIcon(const char *name)
{
    return QIcon::fromTheme(QLatin1String(name));
}

} // namespace

ListsTree::ListsTree(QTreeWidget *tree, ItemsGrid *grid, QObject *parent)
    : QObject(parent)
    , m_tree(tree)
    , m_grid(grid)
{
    m_tree->setHeaderHidden(true);
    m_tree->setIndentation(8);
    // Editing stays off until NewItemsList turns it on.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_tree, &QTreeWidget::itemChanged, this, &ListsTree::labelEdited);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { cTreeView1_NodeClick(node); });
}

QString ListsTree::NodeKey(const QTreeWidgetItem *node)
{
    return node ? node->data(0, KeyRole).toString() : QString();
}

QTreeWidgetItem *ListsTree::Root() const
{
    return m_tree->topLevelItemCount() > 0 ? m_tree->topLevelItem(0) : nullptr;
}

QString ListsTree::SelectedNodeText() const
{
    const QTreeWidgetItem *node = m_tree->currentItem();
    return node ? node->text(0) : QString();
}

QTreeWidgetItem *ListsTree::ListNode(const QString &key) const
{
    QTreeWidgetItem *root = Root();
    for (int i = 0; root && i < root->childCount(); ++i)
        if (NodeKey(root->child(i)) == key)
            return root->child(i);
    return nullptr;
}

void ListsTree::setTree()
{
    m_tree->clear();
    const QVector<ItemsLists::ListEntry> entries = ItemsLists::ScanListsFolder(sFolder);
    auto *root = new QTreeWidgetItem(QStringList{kRootText});
    root->setData(0, KeyRole, ItemsLists::RootKey(sFolder));
    root->setIcon(0, themeIcon("folder"));
    m_tree->addTopLevelItem(root);
    for (const ItemsLists::ListEntry &entry : entries)
        addListNode(entry.key, entry.text);
    // An empty folder gives a root without children; NewItemsList then makes, selects and opens a
    // first list.
    if (root->childCount() == 0) {
        NewItemsList();
        return;
    }
    root->setExpanded(true);
    m_tree->setCurrentItem(root->child(0));
}

void ListsTree::Rebuild(const QString &folder)
{
    sFolder = folder;
    setTree();
    OpenSelected();
}

QTreeWidgetItem *ListsTree::addListNode(const QString &key, const QString &text)
{
    auto *node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, KeyRole, key);
    node->setData(0, kCommittedTextRole, text);
    node->setIcon(0, themeIcon("text-x-generic"));
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    // Adding the child and setting its data can emit itemChanged; the guard stops labelEdited from
    // treating that as a rename.
    m_settingText = true;
    Root()->addChild(node);
    placeSorted(node);
    m_settingText = false;
    return node;
}

void ListsTree::placeSorted(QTreeWidgetItem *node)
{
    QTreeWidgetItem *root = Root();
    // removeChild can move the current item away, so the current item is restored after
    // reinsertion.
    const bool wasCurrent = m_tree->currentItem() == node;
    root->removeChild(node);
    const ItemsLists::ListEntry entry{NodeKey(node), node->text(0)};
    int position = 0;
    // Stops at the first sibling that sorts after the node, so equal texts keep insertion order.
    // Example: with siblings "a" and "c", node "B" is not less than "a" but is less than "c", so
    // it goes to position 1.
    while (position < root->childCount()
           && !ItemsLists::ListEntryLess(entry, {NodeKey(root->child(position)), root->child(position)->text(0)}))
        ++position;
    root->insertChild(position, node);
    if (wasCurrent)
        m_tree->setCurrentItem(node);
}

void ListsTree::OpenSelected()
{
    cTreeView1_NodeClick(m_tree->currentItem());
}

void ListsTree::EnsureListSelected()
{
    QTreeWidgetItem *current = m_tree->currentItem();
    // Nothing to do when a list node is current and the grid's open file is not the root's key.
    if (current && !ItemsLists::IsMainNode(NodeKey(current)) && !ItemsLists::IsMainNode(m_grid->sListFile))
        return;
    QTreeWidgetItem *root = Root();
    if (root && root->childCount() > 0)
        cTreeView1_NodeClick(root->child(0));
}

void ListsTree::cTreeView1_NodeClick(QTreeWidgetItem *node)
{
    // Opening the root empties the grid and sets sListFile to the root key, which IsMainNode then
    // recognises as no list open.
    if (node && ItemsLists::IsMainNode(NodeKey(node))) {
        m_tree->setCurrentItem(node);
        m_grid->selectionModel()->clear();
        m_grid->model()->Clear();
        m_grid->sListFile = NodeKey(node);
        return;
    }
    if (!node)
        return;
    m_tree->setCurrentItem(node);
    if (lblListName)
        lblListName->setText(node->text(0));
    // The wait cursor during loading also makes GetFileInfoToGridInfo skip filling the panel
    // unless it is forced.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    loadList(node);
    QGuiApplication::restoreOverrideCursor();
}

void ListsTree::loadList(QTreeWidgetItem *node)
{
    if (prgStatus) {
        prgStatus->setValue(0);
        prgStatus->show();
    }
    const auto progress = [this](int value, int maximum) {
        if (!prgStatus)
            return;
        // A maximum of at least 1 keeps the bar in a determinate range; example: value 5 with
        // maximum 0 shows 1 of 1.
        prgStatus->setMaximum(std::max(1, maximum));
        prgStatus->setValue(std::min(value, std::max(1, maximum)));
        // Repaints the bar during loading while keeping clicks and keys out, so the tree cannot
        // start another load midway.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const int rows = m_grid->LoadListFile(NodeKey(node), progress);
    if (rows > 0)
        emit emptyListPanel(false, QStringLiteral("Add or Drag and Drop files to here."));
    else
        emit emptyListPanel(true, QStringLiteral("Add or Drag and Drop audio items to here."));
    m_grid->DisplayGridInfoStatusBar();
    if (rows > 0)
        emit m_grid->infoPanelRefresh(true);
    if (prgStatus)
        prgStatus->hide();
    emit listOpened(rows);
}

void ListsTree::NewItemsList()
{
    if (!Root())
        return;
    const ItemsLists::ListEntry entry = ItemsLists::CreateNewList(sFolder);
    // No file could be created; the tree stays as it is.
    if (entry.key.isEmpty())
        return;
    QTreeWidgetItem *node = addListNode(entry.key, entry.text);
    Root()->setExpanded(true);
    m_tree->setCurrentItem(node);
    cTreeView1_NodeClick(node);
    // From the first new list on, a selected list node can be renamed by key or click; the editor
    // opens at once only when the tree is shown.
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    if (m_tree->isVisible())
        m_tree->editItem(node);
}

void ListsTree::RemoveItemsList(QWidget *owner)
{
    QTreeWidgetItem *root = Root();
    QTreeWidgetItem *node = m_tree->currentItem();
    // At least two lists must exist, so removing never leaves the folder without a list; the root
    // is never removed.
    if (!root || root->childCount() < 2 || !node || ItemsLists::IsMainNode(NodeKey(node)))
        return;
    const QString path = NodeKey(node);
    if (ItemsLists::ListHasRecords(path)
        && dialogs().messageBox(owner, ItemsLists::RemoveListQuestion(path), MsgButtons::YesNo, MsgIcon::Information)
               != MsgAnswer::Yes)
        return;
    // A failed delete keeps the node in the tree.
    if (!ItemsLists::RemoveListFile(path))
        return;
    delete node;
    // Opens the last remaining list node.
    cTreeView1_NodeClick(root->child(root->childCount() - 1));
}

g_frmDirProperties *ListsTree::ItemsListProperties(QWidget *owner)
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node || ItemsLists::IsMainNode(NodeKey(node)) || node->text(0) == kRootText)
        return nullptr;
    auto *window = new g_frmDirProperties(owner);
    // The window deletes itself when closed, so the returned pointer is valid only until then.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->SetTitleColors(QColorFromColorRef(g_Options.lAppColor), TitleTextColor());
    // Passes the committed name, not the node text, which may hold an unfinished edit.
    window->LoadList(NodeKey(node), node->data(0, kCommittedTextRole).toString());
    connect(window, &g_frmDirProperties::listRenamed, this, &ListsTree::RenameNode);
    window->show();
    return window;
}

void ListsTree::RenameNode(const QString &oldPath, const QString &newPath, const QString &newName)
{
    QTreeWidgetItem *node = ListNode(oldPath);
    if (!node)
        return;
    m_settingText = true;
    node->setData(0, KeyRole, newPath);
    node->setData(0, kCommittedTextRole, newName);
    node->setText(0, newName);
    placeSorted(node);
    m_settingText = false;
    // When the renamed list is the open one, the grid keeps pointing at its file under the new
    // path.
    if (m_grid->sListFile == oldPath)
        m_grid->sListFile = newPath;
    if (lblListName && m_tree->currentItem() == node)
        lblListName->setText(newName);
}

void ListsTree::setNodeText(QTreeWidgetItem *node, const QString &text)
{
    m_settingText = true;
    node->setText(0, text);
    m_settingText = false;
}

void ListsTree::labelEdited(QTreeWidgetItem *node, int column)
{
    if (m_settingText || column != 0 || !node || ItemsLists::IsMainNode(NodeKey(node)))
        return;
    const QString committed = node->data(0, kCommittedTextRole).toString();
    QString name = node->text(0);
    // Also returns for an itemChanged emitted without a name change, such as an editor closed
    // untouched.
    if (name == committed)
        return;
    const QString oldPath = NodeKey(node);
    QString newPath;
    // RenameList trims `name`, so on success the node takes the trimmed text.
    const auto result = ItemsLists::RenameList(oldPath, committed, name, &newPath);
    if (result == ItemsLists::RenameResult::Renamed) {
        RenameNode(oldPath, newPath, name);
        return;
    }
    // Every refusal, Unchanged included, puts the committed text back; Unchanged (a name that
    // trims to the current one) shows no message.
    setNodeText(node, committed);
    const QString message = ItemsLists::RenameMessage(result);
    if (!message.isEmpty())
        dialogs().messageBox(m_tree, message, MsgButtons::OK, MsgIcon::Information);
}
