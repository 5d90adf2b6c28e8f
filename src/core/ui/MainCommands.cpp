/*
 * Turns the main window's menus and tool bar into commands. One parentless root menu holds named
 * holder submenus; each entry carries its key as object name and data, and triggering it calls
 * m_cMenu_Click, which looks the key up in the table that buildDispatchTable fills with callbacks
 * over the shared window parts. Tool bar clicks either pop a holder up under the button or run a
 * command by key, then end in RefreshListState, which keeps the empty-list panel and status text
 * in step with the grid's rows. Keys with no registered command do nothing.
 */
#include "core/ui/MainCommands.h"

#include "base/AppPaths.h"
#include "base/Dialogs.h"
#include "base/PathHistory.h"
#include "base/ProductProfile.h"
#include "base/Shell.h"
#include "base/ui/FolderLink.h"
#include "core/ui/AboutWindow.h"
#include "lists/ItemsGrid.h"
#include "lists/ui/ListsTree.h"
#include "lists/ui/frmNotes.h"
#include "lists/ui/frmStat.h"
#include "options/OptionsRecord.h"
#include "options/ui/WindowLook.h"
#include "run/ui/g_frmVideoConverter.h"
#include "scenarios/ui/frmItemProperties.h"
#include "tools/ui/ToolWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

namespace {

// The hourglass pointer for the length of a command.
class BusyCursor
{
public:
    // The override cursor is set for the object's lifetime and restored in the destructor, so
    // every way out of the scope restores it; copying is deleted so each set is undone exactly
    // once.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace

MainCommands::MainCommands(const MainWindowParts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
{
    // Menus are built before commands are registered, but entries look their command up only when
    // clicked.
    buildMenus();
    buildDispatchTable();
}

MainCommands::~MainCommands()
{
    // The root menu has no parent, so it is deleted here; Qt makes it the owner of the holders
    // addMenu creates and of their actions.
    delete m_cMenu;
}

QMenu *MainCommands::addHolder(const QString &key)
{
    // The key is the holder's title, object name and map key alike; a second holder with the same
    // key replaces the first in the map.
    QMenu *holder = m_cMenu->addMenu(key);
    holder->setObjectName(key);
    m_holders.insert(key, holder);
    return holder;
}

QAction *MainCommands::addEntry(QMenu *holder, const QString &caption, const QString &key, int icon)
{
    QAction *entry = holder->addAction(MenuIcon(icon), caption);
    entry->setObjectName(key);
    entry->setData(key);
    m_entries.insert(key, entry);
    // The key is captured by value, so each entry dispatches its own key whenever it is triggered.
    connect(entry, &QAction::triggered, this, [this, key] { m_cMenu_Click(key); });
    return entry;
}

void MainCommands::addToolEntries(QMenu *tools, ToolMenuPlace place)
{
    // A separator follows the place's tools when any tool of that place has its flag at 1, offered
    // or not, and SeparatorAfterTools allows one for that place.
    bool flagAtOne = false;
    for (const ToolDescription &tool : ToolTable()) {
        if (tool.place != place)
            continue;
        if (ToolOffered(tool))
            addEntry(tools, tool.caption, tool.key, tool.icon);
        flagAtOne = flagAtOne || *tool.flag == 1;
    }
    if (flagAtOne && SeparatorAfterTools(place))
        tools->addSeparator();
}

void MainCommands::buildMenus()
{
    m_cMenu = new QMenu;
    QMenu *add = addHolder(QStringLiteral("mnuAddMenu"));
    addEntry(add, QStringLiteral("Add from Local..."), QStringLiteral("AddFromLocal"), 4);
    add->addSeparator();
    if (g_lCameraCapture == 1)
        addEntry(add, QStringLiteral("Add from Camera"), QStringLiteral("AddFromCamera"), 21);
    if (g_lAudioRecorder == 1)
        addEntry(add, QStringLiteral("Add from Microphone"), QStringLiteral("AddFromMic"), 20);
    if (g_lAvsCreator == 1) {
        add->addSeparator();
        addEntry(add, QStringLiteral("Add with Effects"), QStringLiteral("AddWithEffects"), 19);
    }

    QMenu *edit = addHolder(QStringLiteral("mnuItemEdit"));
    addEntry(edit, QStringLiteral("Information"), QStringLiteral("Information"), 24);
    edit->addSeparator();
    addEntry(edit, QStringLiteral("Range To Convert"), QStringLiteral("Range To Convert"), 23);
    addEntry(edit, QStringLiteral("IDv Tags"), QStringLiteral("IDv Tags"), 14);
    if (g_lAvsCreator == 1) {
        // The effects separator is kept in the entry map like an action so editButton can show or
        // hide it with its entry; both start hidden.
        QAction *line = edit->addSeparator();
        line->setObjectName(QStringLiteral("Edit Effects Line"));
        m_entries.insert(QStringLiteral("Edit Effects Line"), line);
        line->setVisible(false);
        addEntry(edit, QStringLiteral("Edit Effects"), QStringLiteral("Edit Effects"), 19)->setVisible(false);
    }

    addEntry(addHolder(QStringLiteral("mnuRemoveAll")), QStringLiteral("Remove All"), QStringLiteral("Remove All"), 27);

    QMenu *tools = addHolder(QStringLiteral("mnuTools"));
    if (g_lConverter == 1) {
        addEntry(tools, QStringLiteral("Converter"), QStringLiteral("Converter"), 7);
        tools->addSeparator();
    }
    addToolEntries(tools, ToolMenuPlace::VideoTools);
    if (g_lCameraCapture == 1)
        addEntry(tools, QStringLiteral("Camera Capture"), QStringLiteral("Camera Capture"), 21);
    if (g_lAudioRecorder == 1)
        addEntry(tools, QStringLiteral("Audio Recorder"), QStringLiteral("Audio Recorder"), 20);
    addToolEntries(tools, ToolMenuPlace::Recorders);
    if (g_lAvsCreator == 1) {
        tools->addSeparator();
        addEntry(tools, QStringLiteral("Video Effects (VOZ Uvoviza)"), QStringLiteral("Video Effects (VOZ Uvoviza)"), 19);
    }
    tools->addSeparator();
    if (g_lNotes == 1)
        addEntry(tools, QStringLiteral("Notes"), QStringLiteral("Notes"), 8);

    QMenu *help = addHolder(QStringLiteral("mnuHelpTop"));
    addEntry(help, QStringLiteral("Help Topics     "), QStringLiteral("HelpTopic"), 12);
    addEntry(help, QStringLiteral("Support"), QStringLiteral("Support"), -1);
    help->addSeparator();
    addEntry(help, QStringLiteral("&About"), QStringLiteral("About"), 22);

    QMenu *files = addHolder(QStringLiteral("mnuFilesList"));
    addEntry(files, QStringLiteral("Play"), QStringLiteral("Play"), 38);
    files->addSeparator();
    addEntry(files, QStringLiteral("Mark/Unmark All"), QStringLiteral("MarkUnmark All"), 74);
    files->addSeparator();
    addEntry(files, QStringLiteral("Move Up"), QStringLiteral("Move Up"), 0);
    addEntry(files, QStringLiteral("Move Down"), QStringLiteral("Move Down"), 1);
    files->addSeparator();
    addEntry(files, QStringLiteral("Move To First"), QStringLiteral("Move To First"), 80);
    addEntry(files, QStringLiteral("Move To Last"), QStringLiteral("Move To Last"), 81);
    files->addSeparator();
    // The Edit caption runs the Rename Item command, which opens the selected item's properties.
    addEntry(files, QStringLiteral("Edit"), QStringLiteral("Rename Item"), 32);

    QMenu *projects = addHolder(QStringLiteral("mnuProjects"));
    addEntry(projects, QStringLiteral("New Items List"), QStringLiteral("New Items List"), 48);
    addEntry(projects, QStringLiteral("Rename Items List"), QStringLiteral("Rename Items List"), 49);
    addEntry(projects, QStringLiteral("Remove Items List"), QStringLiteral("Remove Items List"), 50);
    projects->addSeparator();
    addEntry(projects, QStringLiteral("Items List Properties"), QStringLiteral("Items List Properties"), 51);
}

void MainCommands::buildDispatchTable()
{
    // grid and window are taken from the parts once, at construction, and copied into the lambdas
    // that use them.
    ItemsGrid *grid = m_parts.grid;
    QWidget *window = m_parts.window;
    registerCommand(QStringLiteral("Information"), [this] { showItemProperties(QString()); });
    registerCommand(QStringLiteral("Range To Convert"), [this] { showItemProperties(QStringLiteral("Range")); });
    registerCommand(QStringLiteral("IDv Tags"), [this] { showItemProperties(QStringLiteral("IDv Tags")); });
    registerCommand(QStringLiteral("Remove All"), [this] { removeAll(); });
    registerCommand(QStringLiteral("AddFromLocal"),
                    [this] { AddFromLocalFiles(m_parts.grid, m_parts.window, m_parts.engine); });
    // These forward to the Tools menu's keys, so the Add menu and the Tools menu run the same
    // commands.
    registerCommand(QStringLiteral("AddFromCamera"), [this] { m_cMenu_Click(QStringLiteral("Camera Capture")); });
    registerCommand(QStringLiteral("AddFromMic"), [this] { m_cMenu_Click(QStringLiteral("Audio Recorder")); });
    registerCommand(QStringLiteral("AddWithEffects"),
                    [this] { m_cMenu_Click(QStringLiteral("Video Effects (VOZ Uvoviza)")); });
    registerCommand(QStringLiteral("Converter"), [this, grid, window] {
        // ToolStart first settles the destination box and makes sure the list has items; the
        // converter is loaded and its run end watched only when that succeeds.
        if (ToolStart()) {
            NotifyWhenConverterRunEnds(LoadConverter(*grid, window));
            ShowConverterModal(*grid, window);
        }
    });
    for (const ToolDescription &tool : ToolTable())
        registerCommand(tool.key, [this, kind = tool.kind] { openTool(kind); });
    registerCommand(QStringLiteral("Notes"), [this] { openNotes(); });
    registerCommand(QStringLiteral("HelpTopic"), [] { shell().openHelp(QString()); });
    registerCommand(QStringLiteral("Support"), [] { shell().openHelp(QString()); });
    registerCommand(QStringLiteral("About"), [window] {
        // The dialog lives on the stack and is destroyed as soon as exec returns.
        AboutWindow about(window);
        about.exec();
    });
    registerCommand(QStringLiteral("MarkUnmark All"), [grid] { grid->MarkUnmarkAll(); });
    registerCommand(QStringLiteral("Move Up"), [grid] { grid->MoveUp(); });
    registerCommand(QStringLiteral("Move Down"), [grid] { grid->MoveDown(); });
    registerCommand(QStringLiteral("Move To First"), [grid] { grid->MoveToFirst(); });
    registerCommand(QStringLiteral("Move To Last"), [grid] { grid->MoveToLast(); });
    registerCommand(QStringLiteral("Rename Item"), [this] {
        if (!listHasItems())
            return;
        // The view's current column is taken one-based, so view column 5 becomes 6 and opens the
        // Range tab in cGrid1_DblClick; with no view the column is 0.
        const int column = m_parts.gridView ? m_parts.gridView->currentIndex().column() + 1 : 0;
        cGrid1_DblClick(m_parts.grid->SelectedRow(), column);
    });
    // The list commands exist only with a tree; without one their keys find no command and do
    // nothing.
    if (ListsTree *tree = m_parts.tree) {
        registerCommand(QStringLiteral("New Items List"), [tree] { tree->NewItemsList(); });
        registerCommand(QStringLiteral("Remove Items List"), [tree, window] { tree->RemoveItemsList(window); });
        registerCommand(QStringLiteral("Items List Properties"), [tree, window] { tree->ItemsListProperties(window); });
    }
}

QMenu *MainCommands::SubMenu(const QString &holderKey) const
{
    return m_holders.value(holderKey, nullptr);
}

QAction *MainCommands::Entry(const QString &key) const
{
    return m_entries.value(key, nullptr);
}

void MainCommands::registerCommand(const QString &key, std::function<void()> action)
{
    // A later registration of the same key replaces the earlier one.
    m_commands.insert(key, std::move(action));
}

void MainCommands::m_cMenu_Click(const QString &key)
{
    const auto command = m_commands.constFind(key);
    // An unknown key or an empty function is ignored.
    if (command != m_commands.constEnd() && *command)
        (*command)();
}

bool MainCommands::listHasItems() const
{
    return m_parts.grid && m_parts.grid->Rows() > 0;
}

// With a widget given, the menu opens at its bottom-left corner in global coordinates and at is
// ignored; popup returns at once without waiting for a choice.
void MainCommands::popup(const QString &holderKey, QWidget *under, const QPoint &at)
{
    QMenu *menu = SubMenu(holderKey);
    if (!menu)
        return;
    m_lastPopup = menu;
    QPoint position = at;
    if (under)
        position = under->mapToGlobal(QPoint(0, under->height()));
    menu->popup(position);
}

void MainCommands::addBeforeRun()
{
    // With the Add menu option off this behaves like the Add button, which then adds local files
    // directly.
    if (!g_Options.bOpenAddMenu) {
        tlbrTop_ButtonClick(QStringLiteral("Add"), m_parts.addButton);
        return;
    }
    if (m_parts.tree)
        m_parts.tree->EnsureListSelected();
    QMenu *menu = SubMenu(QStringLiteral("mnuAddMenu"));
    // Without the Add button the menu opens at the window's top-left corner instead of below the
    // button.
    QWidget *under = m_parts.addButton ? m_parts.addButton : m_parts.window;
    if (!menu || !under)
        return;
    m_lastPopup = menu;
    // exec blocks until the menu closes, so the list state is refreshed after any items were
    // added.
    menu->exec(under->mapToGlobal(QPoint(0, m_parts.addButton ? under->height() : 0)));
    RefreshListState();
}

void MainCommands::showItemProperties(const QString &tab)
{
    if (!listHasItems())
        return;
    // A range or tags the user confirmed are written to the list file at
    // once, so closing the program cannot lose them.
    if (ShowItemProperties(m_parts.grid, m_parts.grid->SelectedRow(), m_parts.window, tab))
        m_parts.grid->SaveGridToFile();
}

void MainCommands::removeAll()
{
    if (!listHasItems())
        return;
    // The answer must be Yes; any other answer leaves the list untouched.
    const QString question = QStringLiteral("Remove all the items from the list?") + QString(43, QLatin1Char(' '));
    if (dialogs().messageBox(m_parts.window, question, MsgButtons::YesNo, MsgIcon::Information) != MsgAnswer::Yes)
        return;
    m_parts.grid->RemoveAll();
    // The empty-list panel is shown right away instead of waiting for the next refresh.
    if (m_parts.picEmptyMsg)
        m_parts.picEmptyMsg->show();
}

void MainCommands::openNotes()
{
    // Each call opens a new non-modal window of its own, deleted when it closes.
    auto *notes = new frmNotes(m_parts.window);
    notes->setWindowFlag(Qt::Window);
    notes->setAttribute(Qt::WA_DeleteOnClose);
    notes->show();
}

void MainCommands::addButton(QWidget *button)
{
    // A list is selected before anything is added, so new items have a list to go to.
    if (m_parts.tree)
        m_parts.tree->EnsureListSelected();
    if (g_Options.bOpenAddMenu)
        popup(QStringLiteral("mnuAddMenu"), button);
    else
        m_cMenu_Click(QStringLiteral("AddFromLocal"));
}

void MainCommands::editButton(QWidget *button)
{
    if (!listHasItems())
        return;
    const int row = m_parts.grid->SelectedRow();
    // The effect entries show only when the effects flag is 1, a row is selected and its column 3
    // text ends in .avs; they are set again on each press, so they follow the row selected at that
    // moment.
    const bool script = g_lAvsCreator == 1 && row > 0
                        && m_parts.grid->model()->CellText(row, 3).endsWith(QStringLiteral(".avs"));
    for (const char *key : {"Edit Effects Line", "Edit Effects"})
        if (QAction *entry = Entry(QLatin1String(key)))
            entry->setVisible(script);
    popup(QStringLiteral("mnuItemEdit"), button);
}

void MainCommands::tlbrTop_ButtonClick(const QString &key, QWidget *button)
{
    // Each key either pops up a holder or runs a command; an unknown key does nothing, yet the
    // list state is still refreshed.
    if (key == QLatin1String("Add")) {
        addButton(button);
    } else if (key == QLatin1String("Edit")) {
        editButton(button);
    } else if (key == QLatin1String("Remove")) {
        if (m_parts.grid)
            m_parts.grid->RemoveSelectedItems();
    } else if (key == QLatin1String("Tools")) {
        popup(QStringLiteral("mnuTools"), button);
    } else if (key == QLatin1String("Options")) {
        m_cMenu_Click(QStringLiteral("Options"));
    } else if (key == QLatin1String("Notes")) {
        m_cMenu_Click(QStringLiteral("Notes"));
    } else if (key == QLatin1String("Help")) {
        popup(QStringLiteral("mnuHelpTop"), button);
    }
    RefreshListState();
}

void MainCommands::tlbrTop_ButtonDropDown(int index, QWidget *button)
{
    // The index picks the holder: 0 Add, 1 Edit (only when the list has items), 2 Remove All, 4
    // Tools, 10 Help; any other index does nothing.
    switch (index) {
    case 0:
        popup(QStringLiteral("mnuAddMenu"), button);
        break;
    case 1:
        if (listHasItems())
            popup(QStringLiteral("mnuItemEdit"), button);
        break;
    case 2:
        popup(QStringLiteral("mnuRemoveAll"), button);
        break;
    case 4:
        popup(QStringLiteral("mnuTools"), button);
        break;
    case 10:
        popup(QStringLiteral("mnuHelpTop"), button);
        break;
    default:
        break;
    }
}

void MainCommands::RefreshListState()
{
    if (!m_parts.grid)
        return;
    if (m_parts.picEmptyMsg)
        m_parts.picEmptyMsg->setVisible(m_parts.grid->Rows() == 0);
    m_parts.grid->DisplayGridInfoStatusBar();
}

void MainCommands::cGrid1_RightButtonUp(const QPoint &globalPos)
{
    // The file list's context menu opens only on a list that has items, at the pointer's global
    // position.
    if (listHasItems())
        popup(QStringLiteral("mnuFilesList"), nullptr, globalPos);
}

void MainCommands::cGrid1_DblClick(int row, int column)
{
    // Rows are one-based: only 1 to Rows() pass.
    if (!m_parts.grid || row < 1 || row > m_parts.grid->Rows())
        return;
    bool saved = false;
    {
        // The busy cursor lasts only while the properties dialog runs; it is restored before the
        // save starts.
        BusyCursor busy;
        // Column 6 opens the Range tab; any other column opens the first tab.
        saved = ShowItemProperties(m_parts.grid, row, m_parts.window, column == 6 ? QStringLiteral("Range") : QString());
    }
    if (saved)
        m_parts.grid->SaveGridToFile();
}

void MainCommands::openTool(ToolKind kind)
{
    // A tool that is not offered does nothing, even when called through its key.
    if (!ToolOffered(ToolOf(kind)))
        return;
    ToolOpening opening;
    opening.grid = m_parts.grid;
    opening.mainWindow = m_parts.window;
    opening.listName = m_parts.tree ? m_parts.tree->SelectedNodeText() : QString();
    // The tool window gets callbacks instead of this object: its start check reuses ToolStart, and
    // its add request takes the Add button's path.
    opening.toolStart = [this] { return ToolStart(); };
    opening.addFiles = [this] { tlbrTop_ButtonClick(QStringLiteral("Add"), m_parts.addButton); };
    OpenToolWindow(kind, opening);
}

bool MainCommands::ToolStart()
{
    if (m_parts.txtToPath) {
        // The destination text gets a trailing separator before it is stored back into the box.
        m_parts.txtToPath->setEditText(AppPaths::withTrailingSeparator(m_parts.txtToPath->currentText()));
        RangeComboLast(m_parts.txtToPath);
        FillCombInLast(m_parts.txtToPath);
    }
    // The grid is dereferenced without a check, so this needs a grid; when the list is empty,
    // addBeforeRun is offered as the way to fill it.
    return ListHasItemsOrAdd(*m_parts.grid, m_parts.window, [this] { addBeforeRun(); });
}

void MainCommands::cmdConvert_Click()
{
    // A missing box gives an empty scenario or destination.
    const QString scenario = m_parts.cboScens ? m_parts.cboScens->currentText() : QString();
    const QString destination = m_parts.txtToPath ? m_parts.txtToPath->currentText() : QString();
    // "Convert" follows the converter's Start from the run's first moment
    // (connected before Start), so "Abort" below finds the run going.
    ConvertCommand(*m_parts.grid, m_parts.window, scenario, destination, [this] { addBeforeRun(); },
                   [this](g_frmVideoConverter &converter) {
        if (m_parts.cmdConvert)
            connect(&converter, &g_frmVideoConverter::convertEnabledChanged, m_parts.cmdConvert,
                    &QPushButton::setEnabled, Qt::UniqueConnection);
        NotifyWhenConverterRunEnds(converter);
    });
}

void MainCommands::cmdAbort_Click()
{
    const g_frmVideoConverter *converter = LoadedConverter();
    // Abort goes ahead when the Convert button is disabled or the loaded converter reports a run
    // in progress.
    if ((m_parts.cmdConvert && !m_parts.cmdConvert->isEnabled()) || (converter && converter->isRunning()))
        AbortCommand();
}

void MainCommands::cmdWizard_Click()
{
    // The wizard button runs the same Converter command as its menu entry.
    m_cMenu_Click(QStringLiteral("Converter"));
}

void MainCommands::cmdSelectPath_Click()
{
    // The folder choice is written into the destination box passed here.
    ChooseDestinationFolder(m_parts.window, m_parts.txtToPath);
}

void MainCommands::lblOpenDestinationDestinationFolder_Click()
{
    // The folder opened is read from the destination box.
    OpenDestinationFolderLink(m_parts.window, m_parts.txtToPath);
}
