#pragma once

#include "tools/ToolTable.h"

#include <QHash>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QTableView;
class QWidget;
class ItemsGrid;
class ListsTree;
class MediaEngine;

// The parts of the main window the commands act on.
struct MainWindowParts
{
    QWidget *window = nullptr;
    ItemsGrid *grid = nullptr;
    QTableView *gridView = nullptr;
    ListsTree *tree = nullptr;
    QComboBox *txtToPath = nullptr;
    QComboBox *cboScens = nullptr;
    QWidget *picEmptyMsg = nullptr;
    QPushButton *cmdConvert = nullptr;
    QWidget *addButton = nullptr;  // the top tool bar's "Add" button
    MediaEngine *engine = nullptr; // the engine that probes added files
};

// Every user command of the main window: the popup menus (built once, keyed
// entries), the dispatcher m_cMenu_Click, the top tool bar's buttons and
// arrows, the grid's mouse commands and the bottom panel's buttons.
// The commands of the tool table's tools (joiner, splitter, burner) open
// their windows. Windows built later register their commands with
// registerCommand.
class MainCommands : public QObject
{
    Q_OBJECT

public:
    explicit MainCommands(const MainWindowParts &parts, QObject *parent = nullptr);
    ~MainCommands() override;

    // The popup sub-menu of a holder key ("mnuAddMenu", "mnuItemEdit",
    // "mnuRemoveAll", "mnuTools", "mnuHelpTop", "mnuFilesList",
    // "mnuProjects"); nullptr for an unknown key.
    QMenu *SubMenu(const QString &holderKey) const;
    // The entry of a key, or nullptr.
    QAction *Entry(const QString &key) const;

    // Runs the command of the key; any other key does nothing.
    void m_cMenu_Click(const QString &key);
    // Adds or replaces the action of a key.
    void registerCommand(const QString &key, std::function<void()> action);

    // Top tool bar: a button pressed (by key) or its arrow (by index).
    void tlbrTop_ButtonClick(const QString &key, QWidget *button = nullptr);
    void tlbrTop_ButtonDropDown(int index, QWidget *button = nullptr);
    // Grid mouse: right button released at a screen position; double-click
    // on a row (1-based) and column.
    void cGrid1_RightButtonUp(const QPoint &globalPos);
    void cGrid1_DblClick(int row, int column);

    // Bottom panel.
    void cmdConvert_Click();
    void cmdAbort_Click();
    void cmdWizard_Click();
    void cmdSelectPath_Click();
    void lblOpenDestinationDestinationFolder_Click();

    // The start of the converter, joiner and splitter: the destination
    // recorded in the path history and the empty-list check with the add
    // offer. True when the tool may open.
    bool ToolStart();
    // Shows the empty-list panel when the list is empty and refreshes the
    // status bar's count and total time.
    void RefreshListState();

    // The menu shown last (tests look at it).
    QMenu *lastPopup() const { return m_lastPopup; }

private:
    void buildMenus();
    void buildDispatchTable();
    QMenu *addHolder(const QString &key);
    QAction *addEntry(QMenu *holder, const QString &caption, const QString &key, int icon);
    // The entries of the tool table's tools of one place in the Tools menu
    // that the product profile offers, and the separator after them.
    void addToolEntries(QMenu *tools, ToolMenuPlace place);
    // A tool's command: nothing where the profile does not offer the tool,
    // else its window opened (OpenToolWindow).
    void openTool(ToolKind kind);
    void popup(const QString &holderKey, QWidget *under, const QPoint &at = QPoint());
    // The "Add" button of a command that goes on with the files chosen
    // (Convert, the tool start): the add menu, when the option opens it,
    // waits for the user's choice under the "Add" button.
    void addBeforeRun();
    void showItemProperties(const QString &tab);
    void removeAll();
    void addButton(QWidget *button);
    void editButton(QWidget *button);
    void openNotes();
    bool listHasItems() const;

    MainWindowParts m_parts;
    QMenu *m_cMenu = nullptr;
    QHash<QString, QMenu *> m_holders;
    QHash<QString, QAction *> m_entries;
    QHash<QString, std::function<void()>> m_commands;
    QPointer<QMenu> m_lastPopup;
};
