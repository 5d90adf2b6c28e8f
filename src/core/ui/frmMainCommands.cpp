// The main window's side of its commands: tool bars, grid mouse, drops and
// the bottom panel all end in the command dispatcher (MainCommands).

#include "base/ProductProfile.h"
#include "capture/ui/g_frmCamera.h"
#include "capture/ui/g_frmMicRecorder.h"
#include "core/ui/MainCommands.h"
#include "core/ui/MainShortcuts.h"
#include "core/ui/frmMain.h"
#include "effects/ui/gavs_frmMain.h"
#include "engine/MediaEngine.h"
#include "lists/ItemsGrid.h"
#include "lists/ui/ListsTree.h"
#include "lists/ui/frmStat.h"
#include "run/mdlShutDown.h"
#include "tools/ToolTable.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// The top tool bar's buttons whose arrow opens a popup sub-menu.
const struct
{
    // Object name of a top tool bar action as buildTopToolbar sets it; holder is the key
    // MainCommands::SubMenu takes, and that menu replaces the action's placeholder menu.
    const char *button;
    const char *holder;
} kTopMenus[] = {{"Add", "mnuAddMenu"},
                 {"Edit", "mnuItemEdit"},
                 {"Remove", "mnuRemoveAll"},
                 {"Tools", "mnuTools"},
                 {"Help", "mnuHelpTop"}};

} // namespace

// Runs last in buildView, after the grid, the tree and both panels exist. The media engine is made
// first because parts.engine and several commands use cVideo1. connectPlayer comes at the end
// because it registers "Play" on m_commands, which must already exist.
void frmMain::connectCommands()
{
    cVideo1 = CreateMediaEngine(this);
    MainWindowParts parts;
    parts.window = this;
    parts.grid = m_items;
    parts.gridView = cGrid1;
    parts.tree = m_lists;
    parts.txtToPath = txtToPath;
    parts.cboScens = cboScens;
    parts.picEmptyMsg = picEmptyMsg;
    parts.cmdConvert = cmdConvert;
    parts.engine = cVideo1;
    // addButton stays unset when the top tool bar has no "Add" action.
    if (QAction *add = tlbrTop->findChild<QAction *>(QStringLiteral("Add")))
        parts.addButton = tlbrTop->widgetForAction(add);
    m_commands = new MainCommands(parts, this);
    m_commands->registerCommand(QStringLiteral("Options"), [this] { ShowOptions(QStringLiteral("General")); });
    m_commands->registerCommand(QStringLiteral("Notes"), [this] { ShowNotes(); });
    m_commands->registerCommand(QStringLiteral("Audio Recorder"), [this] { ShowMicRecorder(this, m_items, cVideo1); });
    // The camera command is registered only when g_lCameraCapture is 1; otherwise the key has no
    // command here.
    if (g_lCameraCapture == 1)
        m_commands->registerCommand(QStringLiteral("Camera Capture"), [this] { ShowCamera(this, m_items, cVideo1); });
    if (g_lAvsCreator == 1) {
        m_commands->registerCommand(QStringLiteral("Video Effects (VOZ Uvoviza)"), [this] { ShowEffects(); });
        m_commands->registerCommand(QStringLiteral("Edit Effects"), [this] {
            // Rows reach MainCommands one-based (see the double-click below), so a row of 0 or
            // less opens no script.
            if (const int row = m_items->SelectedRow(); row > 0)
                ShowEffects()->GetAVSFile(m_items->model()->CellText(row, ItemCol::Source));
        });
    }
    m_commands->registerCommand(QStringLiteral("Rename Items List"), [this] {
        // The lists tree's root is not renamed: only a current node other than the root enters
        // edit mode.
        if (QTreeWidgetItem *node = cTreeView1->currentItem(); node && node != m_lists->Root())
            cTreeView1->editItem(node);
    });

    for (const auto &menu : kTopMenus)
        if (QAction *action = tlbrTop->findChild<QAction *>(QLatin1String(menu.button))) {
            // The placeholder menu that buildTopToolbar made as a child of the window is deleted
            // first, because setMenu does not take ownership and it would otherwise stay alive
            // unused.
            delete action->menu();
            action->setMenu(m_commands->SubMenu(QLatin1String(menu.holder)));
        }
    // The item menu of the arrow is offered only while the list has items.
    connect(m_commands->SubMenu(QStringLiteral("mnuItemEdit")), &QMenu::aboutToShow, this, [this] {
        // The close is queued so that it runs after the menu has finished opening, not while
        // aboutToShow is still being handled.
        if (m_items->Rows() == 0)
            QMetaObject::invokeMethod(m_commands->SubMenu(QStringLiteral("mnuItemEdit")), &QMenu::close,
                                      Qt::QueuedConnection);
    });

    cGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_commands->cGrid1_RightButtonUp(cGrid1->viewport()->mapToGlobal(at)); });
    connect(cGrid1, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { m_commands->cGrid1_DblClick(index.row() + 1, index.column() + 1); });

    // One filter watches all four widgets; the labels cover most of the empty-list panel, so drops
    // on them must be caught too.
    auto *drops = new FileDropFilter([this](const QStringList &paths) { AddDroppedFiles(paths); }, this);
    for (QWidget *target : {cGrid1->viewport(), static_cast<QWidget *>(picEmptyMsg),
                            static_cast<QWidget *>(lblEmptylist), static_cast<QWidget *>(lblAddorDrag)})
        drops->watch(target);

    // A tool's button in the bottom panel runs the tool's command.
    for (const ToolDescription &tool : ToolTable())
        if (auto *b = tool.button ? picButtom->findChild<QPushButton *>(QLatin1String(tool.button)) : nullptr)
            connect(b, &QPushButton::clicked, m_commands, [this, key = tool.key] { m_commands->m_cMenu_Click(key); });
    connect(cmdConvert, &QPushButton::clicked, m_commands, &MainCommands::cmdConvert_Click);
    connect(cmdAbort, &QPushButton::clicked, m_commands, &MainCommands::cmdAbort_Click);
    connect(cmdWizard, &QPushButton::clicked, m_commands, &MainCommands::cmdWizard_Click);
    connect(cmdSelectPath, &QPushButton::clicked, m_commands, &MainCommands::cmdSelectPath_Click);
    // The link's mouse events go to this window's eventFilter.
    lblOpenDestinationDestinationFolder->installEventFilter(this);
    // Shutdown code closes the main window through this, so it passes through closeEvent.
    SetMainWindowUnloader([this] { close(); });
    InstallMainShortcuts(this);
    connectPlayer();
}

gavs_frmMain *frmMain::ShowEffects()
{
    gavs_frmMain *creator = ShowEffectsCreator(this, m_items, cVideo1);
    // The script joins the list that is open, never the lists tree's root.
    creator->beforeAddToMainList = [this] { m_lists->EnsureListSelected(); };
    return creator;
}

void frmMain::tlbrTop_ButtonClick(const QString &key)
{
    QAction *action = tlbrTop->findChild<QAction *>(key);
    m_commands->tlbrTop_ButtonClick(key, action ? tlbrTop->widgetForAction(action) : nullptr);
    // The status panels and the empty-list panel are refreshed after every top button, since its
    // command may add or remove rows.
    RefreshAfterListChange();
}

void frmMain::tlbrList_ButtonClick(const QString &key)
{
    // Adding local files needs an open list, so one is selected before the command runs.
    if (key == QLatin1String("AddFromLocal"))
        m_lists->EnsureListSelected();
    m_commands->m_cMenu_Click(key);
    RefreshAfterListChange();
}

void frmMain::tlbrProjects_ButtonClick(const QString &key)
{
    // Unlike the other tool bars, the lists tree buttons do not refresh the status panels.
    m_commands->m_cMenu_Click(key);
}

void frmMain::lblOpenDestinationDestinationFolder_Click()
{
    m_commands->lblOpenDestinationDestinationFolder_Click();
}

void frmMain::AddDroppedFiles(const QStringList &paths)
{
    // An empty drop returns before any list is selected or opened.
    if (paths.isEmpty())
        return;
    m_lists->EnsureListSelected();
    AddVideoFilesToList(paths, m_items, this, cVideo1);
    RefreshAfterListChange();
}
