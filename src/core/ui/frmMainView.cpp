// The main window's parts beyond the shell: tool bars, lists tree, items
// grid on the list model, preview panel with the information grid, bottom
// panel, status bar, and the layout that places them.
#include "base/AppPaths.h"
#include "base/ProductProfile.h"
#include "base/ui/Colors.h"
#include "core/MainLayout.h"
#include "core/ui/frmMain.h"
#include "lists/ItemsGrid.h"
#include "lists/ui/GridInfoModel.h"
#include "lists/ui/ItemsGridView.h"
#include "lists/ui/ListsTree.h"
#include "lists/ui/ProgressDelegate.h"
#include "lists/ui/frmNotes.h"
#include "lists/ui/frmStat.h"
#include "options/OptionsKeys.h"
#include "options/OptionsRecord.h"
#include "options/ui/WindowLook.h"
#include "tools/ToolTable.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace {

// Designed positions and sizes are in twips, at 15 twips per pixel; for example the default tree
// width of 2535 twips is 169 px.
constexpr int kTwips = 15;

int px(int twips)
{
    // Integer division truncates: 120 twips give 8 px, and anything under 15 gives 0.
    return twips / kTwips;
}

QRect pxRect(const QRect &twips)
{
    // Each edge and size is converted on its own, so rounding never grows the rectangle.
    return QRect(px(twips.left()), px(twips.top()), px(twips.width()), px(twips.height()));
}

QLabel *label(const char *name, const QString &text, QWidget *parent, bool bold = false)
{
    // Bold is applied to a copy of the label's font, so other font settings are kept.
    auto *l = named(new QLabel(text), name, parent);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QPushButton *button(const char *name, const QString &text, QWidget *parent, const QString &tip = QString())
{
    auto *b = named(new QPushButton(text), name, parent);
    b->setToolTip(tip);
    return b;
}

void setWhite(QWidget *w)
{
    // Without auto fill, the palette's Window colour would not be painted behind the widget.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
}

// A theme icon, or the style's standard icon when the theme has none.

struct TopButton
{
    // Becomes both the action's object name and the key that tlbrTop_ButtonClick receives; a null
    // key marks a separator.
    const char *key;
    // Shown text, which starts with three spaces; a wide tool bar adds three more after it.
    const char *caption;
    const char *icon;
    // True gives the action a placeholder menu, which connectCommands later replaces.
    bool dropDown;
    const char *tip;
    // Style icon used when the theme has no icon named by icon.
    QStyle::StandardPixmap fallback;
};

struct ListButton
{
    // A null key marks a separator, so separator entries leave the fallback at its default.
    const char *key;
    const char *icon;
    const char *tip;
    QStyle::StandardPixmap fallback = QStyle::SP_FileIcon;
};

// A tool bar of image buttons; a press reports the button's key.
QToolBar *iconToolbar(const char *name, QWidget *parent, const ListButton *buttons, int count,
                      const std::function<void(const QString &)> &pressed)
{
    // count must equal the array's length (5 for the lists tree buttons, 13 for the list buttons),
    // since the loop indexes buttons directly.
    auto *bar = named(new QToolBar, name, parent);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (int i = 0; i < count; ++i) {
        if (!buttons[i].key) {
            bar->addSeparator();
            continue;
        }
        QAction *action = bar->addAction(ThemeIcon(buttons[i].icon, buttons[i].fallback), QString());
        action->setObjectName(QLatin1String(buttons[i].key));
        action->setToolTip(QLatin1String(buttons[i].tip));
        QObject::connect(action, &QAction::triggered, bar,
                         [pressed, key = QString::fromLatin1(buttons[i].key)] { pressed(key); });
    }
    return bar;
}

} // namespace

QString frmMain::ItemsListsFolder()
{
    // A folder set in the options gets a trailing separator, so file names can be appended to it
    // directly.
    if (!g_Options.sItemsListsFolder.isEmpty())
        return AppPaths::withTrailingSeparator(g_Options.sItemsListsFolder);
    return OptionsStore::DefaultItemsListsFolder();
}

void frmMain::buildTopToolbar()
{
    // The small tool bar setting chooses 16 px icons and a 600-twip height; otherwise it is 24 px
    // icons, a 900-twip height and wider captions.
    const bool small = g_lSmallToolbar == 1;
    const QString extra = small ? QString() : QStringLiteral("   ");
    tlbrTop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tlbrTop->setIconSize(small ? QSize(16, 16) : QSize(24, 24));
    // 120 + 600 = 720 twips is 48 px; 120 + 900 = 1020 twips is 68 px.
    tlbrTop->setFixedHeight(px(120 + (small ? 600 : 900)));
    tlbrTop->setContentsMargins(px(240), px(120), 0, 0);
    // The new buttons and separators go in before the existing Options action; if it is missing,
    // Qt appends them at the end instead.
    QAction *options = tlbrTop->findChild<QAction *>(QStringLiteral("Options"));
    static const TopButton before[] = {
        {"Add", "   Add", "list-add", true, "Add Files", QStyle::SP_FileDialogNewFolder},
        {"Edit", "   Edit", "document-properties", true, "Edit", QStyle::SP_FileDialogDetailedView},
        {"Remove", "   Remove", "list-remove", true, "Remove", QStyle::SP_TrashIcon},
        {nullptr, nullptr, nullptr, false, nullptr, QStyle::SP_FileIcon},
        {"Tools", "   Tools", "applications-utilities", true, "Additional Tools", QStyle::SP_ComputerIcon},
        {nullptr, nullptr, nullptr, false, nullptr, QStyle::SP_FileIcon},
        {"Notes", "   Notes", "accessories-text-editor", false, "General Notes", QStyle::SP_FileDialogContentsView},
        {nullptr, nullptr, nullptr, false, nullptr, QStyle::SP_FileIcon},
    };
    for (const TopButton &b : before) {
        if (!b.key) {
            // This gives the order Add, Edit, Remove, separator, Tools, separator, Notes,
            // separator, then Options.
            tlbrTop->insertSeparator(options);
            continue;
        }
        auto *action = new QAction(ThemeIcon(b.icon, b.fallback), QLatin1String(b.caption) + extra, tlbrTop);
        action->setObjectName(QLatin1String(b.key));
        action->setToolTip(QLatin1String(b.tip));
        if (b.dropDown)
            action->setMenu(new QMenu(this));
        tlbrTop->insertAction(options, action);
        connect(action, &QAction::triggered, this, [this, key = QString::fromLatin1(b.key)] { tlbrTop_ButtonClick(key); });
    }
    if (options) {
        // An icon already on the Options action is kept; the theme icon only fills in a missing
        // one.
        if (options->icon().isNull())
            options->setIcon(ThemeIcon("preferences-system", QStyle::SP_FileDialogListView));
        options->setText(QStringLiteral("   Options") + extra);
        options->setToolTip(QStringLiteral("Options"));
    }
    // Help goes after Options, behind its own separator, and gets a placeholder menu like the
    // other drop-down buttons.
    tlbrTop->addSeparator();
    auto *help = tlbrTop->addAction(ThemeIcon("help-browser", QStyle::SP_DialogHelpButton),
                                    QStringLiteral("   Help") + extra);
    help->setObjectName(QStringLiteral("Help"));
    help->setToolTip(QStringLiteral("Help"));
    help->setMenu(new QMenu(this));
    connect(help, &QAction::triggered, this, [this] { tlbrTop_ButtonClick(QStringLiteral("Help")); });
    // Each action with a menu gets a split button: the face triggers the command and the arrow
    // opens the menu.
    for (QAction *action : tlbrTop->actions())
        if (action->menu())
            if (auto *tb = qobject_cast<QToolButton *>(tlbrTop->widgetForAction(action)))
                tb->setPopupMode(QToolButton::MenuButtonPopup);
}

void frmMain::buildTreePanel(QWidget *central)
{
    cTreeView1 = named(new QTreeWidget, "cTreeView1", central);
    froTreeControl = named(new QFrame, "froTreeControl", central);
    static const ListButton projects[] = {
        {"New Items List", "document-new", "New Items List", QStyle::SP_FileDialogNewFolder},
        {"Rename Items List", "edit-rename", "Rename Items List", QStyle::SP_FileLinkIcon},
        {"Remove Items List", "edit-delete", "Remove Items List", QStyle::SP_TrashIcon},
        {nullptr, nullptr, nullptr},
        {"Items List Properties", "document-properties", "Items List Properties", QStyle::SP_FileDialogInfoView},
    };
    // The buttons report their keys to tlbrProjects_ButtonClick, which passes them straight to the
    // command dispatcher.
    tlbrProjects = iconToolbar("tlbrProjects", froTreeControl, projects, 5,
                               [this](const QString &key) { tlbrProjects_ButtonClick(key); });
    tlbrProjects->move(0, 0);
    froTreeControl->setFixedHeight(28);
    picResizer = named(new QFrame, "picResizer", central);
    picResizer->setCursor(Qt::SizeHorCursor);
    // Mouse events on the splitter bar reach this window's eventFilter; picResizer_Drop handles
    // the release.
    picResizer->installEventFilter(this);
}

void frmMain::buildPreviewPanel(QWidget *central)
{
    PicControl = named(new QFrame, "PicControl", central);
    setWhite(PicControl);
    picScreen = named(new QLabel, "picScreen", PicControl);
    picScreen->setAutoFillBackground(true);
    QPalette black = picScreen->palette();
    black.setColor(QPalette::Window, Qt::black);
    picScreen->setPalette(black);
    Slider1 = named(new QSlider(Qt::Horizontal), "Slider1", PicControl);
    cToolbarHostPlayer = named(new QWidget, "cToolbarHostPlayer", PicControl);
    tlbrPlayButtons = named(new QToolBar, "tlbrPlayButtons", cToolbarHostPlayer);
    tlbrPlayButtons->setIconSize(QSize(24, 24));
    // These actions are not connected here; connectPlayer gives tlbrPlayButtons to PreviewPlayer.
    static const ListButton play[] = {{"Play", "media-playback-start", "Play", QStyle::SP_MediaPlay},
                                      {"Pause", "media-playback-pause", "Pause", QStyle::SP_MediaPause},
                                      {"Stop", "media-playback-stop", "Stop", QStyle::SP_MediaStop},
                                      {nullptr, nullptr, nullptr},
                                      {"External Player", "video-display", "External Player", QStyle::SP_DesktopIcon}};
    for (const ListButton &b : play) {
        if (!b.key) {
            tlbrPlayButtons->addSeparator();
            continue;
        }
        QAction *a = tlbrPlayButtons->addAction(ThemeIcon(b.icon, b.fallback), QString());
        a->setObjectName(QLatin1String(b.key));
        a->setToolTip(QLatin1String(b.tip));
    }
    // The time sits right of the slider (Form_Resize places it), so the
    // buttons' row is theirs alone.
    lblPos = label("lblPos", QStringLiteral("0:00:00"), PicControl);
    // The separator label sits between the position and the total; fitTimeLabels later sets all
    // three widths.
    Label1 = label("Label1", QStringLiteral("/"), PicControl);
    lblTotal = label("lblTotal", QStringLiteral("0:00:00"), PicControl);
    lblPos->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setAlignment(Qt::AlignCenter);
    lblClickOnThePreview = label("lblClickOnThePreview", QString(), PicControl);
    lblClickOnThePreview->hide();
    // lblMoreFileInfo already exists; it is moved into the preview panel and starts hidden.
    lblMoreFileInfo->setParent(PicControl);
    lblMoreFileInfo->hide();
    cGridInfo = named(new QTableView, "cGridInfo", PicControl);
    // The information model is owned by the window and shown in cGridInfo.
    m_gridInfo = new GridInfoModel(this);
    SetUpGridInfoView(cGridInfo, m_gridInfo);
}

void frmMain::buildBottomPanel(QWidget *central)
{
    picButtom = named(new QFrame, "picButtom", central);
    static const ListButton list[] = {
        {"AddFromLocal", "list-add", "Add File(s)", QStyle::SP_FileDialogNewFolder},
        {nullptr, nullptr, nullptr},
        {"MarkUnmark All", "checkbox", "Mark/Unmark All", QStyle::SP_DialogApplyButton},
        {nullptr, nullptr, nullptr},
        {"Move Up", "go-up", "Move Item Up", QStyle::SP_ArrowUp},
        {"Move Down", "go-down", "Move Item Down", QStyle::SP_ArrowDown},
        {nullptr, nullptr, nullptr},
        {"Move To First", "go-top", "Move Item To First", QStyle::SP_MediaSkipBackward},
        {"Move To Last", "go-bottom", "Move Item To Last", QStyle::SP_MediaSkipForward},
        {nullptr, nullptr, nullptr},
        {"Rename Item", "document-edit", "Edit Item", QStyle::SP_FileDialogDetailedView},
        {nullptr, nullptr, nullptr},
        {"Play", "media-playback-start", "Play Item", QStyle::SP_MediaPlay},
    };
    rbrList = named(new QFrame, "rbrList", picButtom);
    // The list buttons report their keys to tlbrList_ButtonClick, which refreshes the status
    // panels after each command.
    tlbrList = iconToolbar("tlbrList", rbrList, list, 13, [this](const QString &key) { tlbrList_ButtonClick(key); });
    // 4000 px is only a start value; placeBottom later sets the band to picButtom's width.
    rbrList->setGeometry(0, 0, 4000, 28);
    Label2 = label("Label2", QStringLiteral("Destination:"), picButtom, true);
    // 120 and 555 twips are 8 and 37 px inside the bottom panel.
    Label2->move(px(120), px(555));
    // The destination box, the scenario box, the Edit button, both links and Line2 already exist;
    // here they are moved into the bottom panel.
    txtToPath->setParent(picButtom);
    cmdSelectPath = button("cmdSelectPath", QStringLiteral("..."), picButtom, QStringLiteral("Select a new directory"));
    lblOpenDestinationDestinationFolder->setParent(picButtom);
    lblOpenDestinationDestinationFolder->setToolTip(QStringLiteral("Open destination folder"));
    imgOpenDestFolder = label("imgOpenDestFolder", QString(), picButtom);
    imgOpenDestFolder->setPixmap(ThemeIcon("folder-open", QStyle::SP_DirOpenIcon).pixmap(16, 16));
    Label3 = label("Label3", QStringLiteral("Converting Scenario:"), picButtom, true);
    Label3->move(px(120), px(1200));
    cboScens->setParent(picButtom);
    QFont bold = cboScens->font();
    bold.setBold(true);
    cboScens->setFont(bold);
    cmdEditScen->setParent(picButtom);
    lblScenInfo->setParent(picButtom);
    lblScenInfo->setToolTip(QStringLiteral("Scenario properties"));
    imgOpenProperties = label("imgOpenProperties", QString(), picButtom);
    imgOpenProperties->setPixmap(ThemeIcon("document-properties", QStyle::SP_FileDialogInfoView).pixmap(16, 16));
    Line2->setParent(picButtom);
    Line3 = named(new QFrame, "Line3", picButtom);
    Line3->setFrameShape(QFrame::HLine);
    buildJobButtons();
}

void frmMain::buildJobButtons()
{
    cmdConvert = button("cmdConvert", QStringLiteral("Convert"), picButtom,
                        QStringLiteral("Convert the video list to selected scenario"));
    QFont bold = cmdConvert->font();
    bold.setBold(true);
    cmdConvert->setFont(bold);
    cmdAbort = button("cmdAbort", QStringLiteral("Abort"), picButtom);
    cmdWizard = button("cmdWizard", QStringLiteral("Wizard"), picButtom);
    using namespace MainLayoutDesign;
    // Left edges in twips. Each icon button sits 480 twips left of its job button and is 435 wide;
    // Convert at 600 puts its icon at 120 twips, which is 8 px, with a width of 29 px.
    const int lefts[] = {600, 2880, 5280};
    QPushButton *buttons[] = {cmdConvert, cmdAbort, cmdWizard};
    const char *icons[] = {"media-playback-start", "process-stop", "tools-wizard"};
    const QStyle::StandardPixmap fallbacks[] = {QStyle::SP_MediaPlay, QStyle::SP_BrowserStop,
                                                QStyle::SP_FileDialogDetailedView};
    for (int i = 0; i < 3; ++i) {
        buttons[i]->setGeometry(px(lefts[i]), px(kJobButtonsTop), px(1695), px(kJobButtonsHeight));
        cmdToolsIcon[i] = named(new QToolButton, "cmdToolsIcon", picButtom);
        // Index runs from 1 to 3, matching the order Convert, Abort, Wizard.
        cmdToolsIcon[i]->setProperty("Index", i + 1);
        cmdToolsIcon[i]->setIcon(ThemeIcon(icons[i], fallbacks[i]));
        cmdToolsIcon[i]->setEnabled(false);
        cmdToolsIcon[i]->setGeometry(px(lefts[i] - 480), px(kJobButtonsTop), px(435), px(kJobButtonsHeight));
        setWhite(cmdToolsIcon[i]);
    }
    lineTools = named(new QFrame, "lineTools", picButtom);
    lineTools->setFrameShape(QFrame::VLine);
    lineTools->setFrameShadow(QFrame::Sunken);
    // 4680 twips (312 px) falls between Abort's right edge at 4575 and the Wizard icon's left edge
    // at 4800.
    lineTools->setGeometry(px(4680), px(kJobButtonsTop), 2, px(kJobButtonsHeight));
    // The tools' buttons (the splitter's cmdSplitter) and cmdExit exist but
    // are never shown.
    for (const ToolDescription &tool : ToolTable()) {
        if (!tool.button)
            continue;
        QPushButton *toolButton = button(tool.button, tool.caption, picButtom);
        toolButton->hide();
        // cmdSplitter stays null when the tool table has no splitter tool with a button.
        if (tool.kind == ToolKind::Splitter)
            cmdSplitter = toolButton;
    }
    cmdExit = button("cmdExit", QStringLiteral("Exit"), picButtom);
    cmdExit->hide();
}

void frmMain::buildStatusBar()
{
    cStatusBar1 = statusBar();
    cStatusBar1->setObjectName(QStringLiteral("cStatusBar1"));
    cStatusBar1->setFixedHeight(px(375));
    cStatusBar1->setSizeGripEnabled(true);
    // Minimum widths in pixels; the third panel has none and takes the spare width through its
    // stretch of 1.
    const int minimum[] = {150, 300, 0};
    const char *names[] = {"Panel1", "Panel2", "Panel3"};
    for (int i = 0; i < 3; ++i) {
        StatusPanel[i] = named(new QLabel, names[i], cStatusBar1);
        StatusPanel[i]->setMinimumWidth(minimum[i]);
        cStatusBar1->addWidget(StatusPanel[i], i == 2 ? 1 : 0);
    }
    StatusPanel[0]->setText(QStringLiteral("0 Items."));
    StatusPanel[1]->setText(QStringLiteral("Total Time Length: 00:00:00"));
    StatusPanel[2]->setText(QStringLiteral("Ready."));
    prgStatus = named(new QProgressBar, "prgStatus", cStatusBar1);
    // The progress bar is placed directly over the status bar, 152 px from the left and 249 px
    // wide, and stays hidden until shown.
    prgStatus->setGeometry(px(2280), 0, px(3735), px(375));
    prgStatus->setTextVisible(false);
    prgStatus->hide();
}

void frmMain::buildEmptyPanel(QWidget *central)
{
    picEmptyMsg = named(new QFrame, "picEmptyMsg", central);
    setWhite(picEmptyMsg);
    // 3615 × 735 twips is 241 × 49 px, the designed size; fitEmptyPanel may widen it.
    picEmptyMsg->resize(px(3615), px(735));
    lblEmptylist = label("lblEmptylist", QStringLiteral("Empty list."), picEmptyMsg, true);
    lblAddorDrag = label("lblAddorDrag", QStringLiteral("Add or Drag and Drop files to here."), picEmptyMsg);
    QPalette grey = lblAddorDrag->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    lblAddorDrag->setPalette(grey);
    fitEmptyPanel();
}

void frmMain::fitEmptyPanel()
{
    // The panel keeps its designed size unless the hint needs more room.
    const int width = std::max(px(3615), lblAddorDrag->sizeHint().width() + px(240));
    picEmptyMsg->resize(width, px(735));
    // Both labels keep an 8 px margin on each side of the panel's width.
    lblEmptylist->setGeometry(px(120), px(90), width - px(240), px(280));
    lblAddorDrag->setGeometry(px(120), px(390), width - px(240), px(280));
}

void frmMain::buildView(QWidget *central)
{
    // The order matters: cTreeView1 must exist before ListsTree, m_items before the grid view and
    // the tree, and the status bar before prgStatus is handed to the tree. The connect steps come
    // last because they use every part.
    buildTopToolbar();
    picToolBarJPGPicHolder = named(new QLabel, "picToolBarJPGPicHolder", central);
    picToolBarJPGPicHolder->hide();
    buildTreePanel(central);
    picTitleProject->setParent(central);
    picTitle->setParent(central);
    cGrid1->setParent(central);
    m_items = new ItemsGrid(this);
    // The grid view is set up on the items model with the options' application colour; the
    // returned delegate is kept.
    m_delegate = SetUpItemsGridView(cGrid1, m_items, QColorFromColorRef(g_Options.lAppColor));
    m_lists = new ListsTree(cTreeView1, m_items, this);
    m_lists->lblListName = lblListName;
    buildEmptyPanel(central);
    buildPreviewPanel(central);
    buildBottomPanel(central);
    buildStatusBar();
    // prgStatus exists only after buildStatusBar, so it is handed to the tree here and not when
    // the tree is made.
    m_lists->prgStatus = prgStatus;
    connectLists();
    connectCommands();
}

void frmMain::connectLists()
{
    connect(m_items, &ItemsGrid::statusText, this, [this](int panel, const QString &text) {
        // Panel numbers are one-based; numbers outside 1 to 3 are ignored.
        if (panel >= 1 && panel <= 3)
            StatusPanel[panel - 1]->setText(text);
    });
    connect(m_items, &ItemsGrid::infoPanelRefresh, this, &frmMain::GetFileInfoToGridInfo);
    connect(m_items->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { GetFileInfoToGridInfo(false); });
    // A mouse click moves the current row before it selects it: the panel
    // follows the selection as well, so it shows the row just clicked.
    connect(m_items->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { GetFileInfoToGridInfo(false); });
    connect(m_lists, &ListsTree::emptyListPanel, this, [this](bool show, const QString &hint) {
        lblAddorDrag->setText(hint);
        fitEmptyPanel();
        // The panel is shown only when the tree asks for it and EmptyMsgFits accepts the window
        // height in twips.
        picEmptyMsg->setVisible(show && EmptyMsgFits(height() * kTwips));
    });
}

void frmMain::LoadItemsLists()
{
    // The folder is set before setTree, which builds the tree from it.
    m_lists->sFolder = ItemsListsFolder();
    m_lists->setTree();
    m_lists->OpenSelected();
    // The layout runs after the list opens, because it depends on whether the grid has rows.
    Form_Resize();
}

void frmMain::GetFileInfoToGridInfo(bool bDoItAnyWay)
{
    m_gridInfo->GetFileInfoToGridInfo(*m_items, bDoItAnyWay);
}

void frmMain::DisplayGridInfoStatusBar()
{
    m_items->DisplayGridInfoStatusBar();
}

void frmMain::DrowProgress(long lRow, const QString &sText, bool bPercent)
{
    m_items->DrowProgress(lRow, sText, bPercent);
}

bool frmMain::SaveGridToFile()
{
    return m_items->SaveGridToFile();
}

void frmMain::RefreshAfterListChange()
{
    DisplayGridInfoStatusBar();
    // When the panel does not fit the height, its visibility is left as it was.
    if (EmptyMsgFits(height() * kTwips))
        picEmptyMsg->setVisible(m_items->Rows() == 0);
}

void frmMain::ShowNotes()
{
    // QPointer becomes null once the notes window is deleted on close, so the next call makes a
    // new one; with no parent it is a separate top-level window.
    if (!m_notes) {
        m_notes = new frmNotes(nullptr);
        m_notes->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_notes->show();
    m_notes->raise();
    m_notes->activateWindow();
}

MainLayoutInput frmMain::layoutInput() const
{
    using namespace MainLayoutDesign;
    MainLayoutInput in;
    // Window pixels are turned into twips, the unit ComputeMainLayout works in.
    in.width = width() * kTwips;
    in.height = height() * kTwips;
    in.listsTree = g_lListsTree == 1;
    in.displayTitle = g_Options.bDisplayTitle;
    in.displayPlayer = g_Options.bDisplayPlayer;
    in.gridHasRows = m_items->Rows() > 0;
    in.emptyMsgVisible = !picEmptyMsg->isHidden();
    in.treeWidth = lTreeWidth;
    // These heights match the 600 and 900 twips that buildTopToolbar adds to its 120-twip margin.
    in.toolbarHeight = g_lSmallToolbar == 1 ? 600 : 900;
    in.statusHeight = cStatusBar1->height() * kTwips;
    // The bottom panel reaches 60 twips below the job buttons' bottom edge.
    in.bottomHeight = kJobButtonsTop + kJobButtonsHeight + 60;
    in.editScenWidth = cmdEditScen->width() * kTwips;
    in.selectPathWidth = cmdSelectPath->width() * kTwips;
    in.linkWidth = lblOpenDestinationDestinationFolder->sizeHint().width() * kTwips;
    in.emptyMsgWidth = picEmptyMsg->width() * kTwips;
    const QSize buttons = tlbrPlayButtons->sizeHint();
    in.playerToolbarWidth = buttons.width() * kTwips;
    in.playerToolbarHeight = buttons.height() * kTwips;
    in.timeWidth = (lblPos->width() + Label1->width() + lblTotal->width()) * kTwips;
    in.infoHeaderHeight = cGridInfo->horizontalHeader()->sizeHint().height() * kTwips;
    in.infoRowHeight = cGridInfo->verticalHeader()->defaultSectionSize() * kTwips;
    // Columns wider than the panel (a large font) bring a scroll bar that
    // takes a row's room.
    const int room = px(in.picControlWidth) - 2 * cGridInfo->frameWidth()
                     - cGridInfo->verticalScrollBar()->sizeHint().width();
    // The scroll bar's height is passed on only when the columns' total width exceeds the room
    // left after the frame and the vertical scroll bar.
    if (cGridInfo->horizontalHeader()->length() > room)
        in.infoScrollBarHeight = cGridInfo->horizontalScrollBar()->sizeHint().height() * kTwips;
    return in;
}

void frmMain::placeIn(QWidget *widget, const QRect &windowTwips)
{
    const QRect r = pxRect(windowTwips);
    // Layout rectangles are in window coordinates; mapFrom converts them to the widget's parent,
    // such as the central widget, so the widget must already have a parent.
    const QPoint topLeft = widget->parentWidget()->mapFrom(this, r.topLeft());
    widget->setGeometry(QRect(topLeft, r.size()));
}

void frmMain::fitTimeLabels()
{
    // Each label is as wide as its usual longest text in the current font.
    const QFontMetrics metrics(lblPos->font());
    // Adds 2 px of slack to the clock text and 6 px to the separator.
    const int clock = metrics.horizontalAdvance(QStringLiteral("0:00:00")) + 2;
    lblPos->resize(clock, lblPos->height());
    Label1->resize(metrics.horizontalAdvance(QStringLiteral("/")) + 6, Label1->height());
    lblTotal->resize(clock, lblTotal->height());
}

void frmMain::Form_Resize()
{
    // Resize events can come before buildView has created the items model; until then there is
    // nothing to lay out.
    if (!m_items)
        return;
    // This must come before layoutInput, which reads the three time labels' widths.
    fitTimeLabels();
    const MainLayout l = ComputeMainLayout(layoutInput());
    for (QWidget *w :
         {static_cast<QWidget *>(cTreeView1), static_cast<QWidget *>(picResizer), static_cast<QWidget *>(froTreeControl)})
        w->setVisible(l.treeVisible);
    picTitle->setVisible(l.titleVisible);
    picTitleProject->setVisible(l.picTitleProjectVisible);
    for (QWidget *w :
         {static_cast<QWidget *>(picScreen), static_cast<QWidget *>(cToolbarHostPlayer), static_cast<QWidget *>(lblPos),
          static_cast<QWidget *>(lblTotal), static_cast<QWidget *>(Label1), static_cast<QWidget *>(Slider1)})
        w->setVisible(l.playerVisible);
    placeIn(cTreeView1, l.tree);
    placeIn(picResizer, l.resizer);
    // The tree's button strip keeps its own fixed height (28 px, 420 twips); only its position and
    // width come from the layout.
    placeIn(froTreeControl,
            QRect(l.treeControl.left(), l.treeControl.top(), l.treeControl.width(), froTreeControl->height() * kTwips));
    placeIn(picTitleProject, l.picTitleProject);
    placeIn(picTitle, l.picTitle);
    placeIn(cGrid1, l.grid);
    placeIn(picButtom, l.picButtom);
    placeIn(PicControl, l.picControl);
    placePlayer(l);
    // The player is told to show or hide only after its widgets have been placed.
    ShowPlayerPanel(l.playerVisible);
    // l.gridInfo is applied directly, in PicControl's own coordinates, without mapping from the
    // window.
    cGridInfo->setGeometry(pxRect(l.gridInfo));
    placeIn(picEmptyMsg, l.emptyMsg);
    picEmptyMsg->setVisible(l.emptyMsgVisible);
    // Raised so the empty-list panel sits above the grid it overlaps.
    picEmptyMsg->raise();
    placeBottom(l);
}

void frmMain::placePlayer(const MainLayout &l)
{
    // A hidden player keeps its old geometry.
    if (!l.playerVisible)
        return;
    picScreen->setGeometry(pxRect(l.picScreen));
    Slider1->setGeometry(pxRect(l.slider));
    const QRect time = pxRect(l.timeText);
    // The three labels keep the widths from fitTimeLabels and sit side by side, each starting one
    // pixel past the previous one's right edge.
    lblPos->setGeometry(time.left(), time.top(), lblPos->width(), time.height());
    Label1->setGeometry(lblPos->geometry().right() + 1, time.top(), Label1->width(), time.height());
    lblTotal->setGeometry(Label1->geometry().right() + 1, time.top(), lblTotal->width(), time.height());
    cToolbarHostPlayer->setGeometry(pxRect(l.playerToolbar));
    // The play tool bar fills its host widget.
    tlbrPlayButtons->setGeometry(QRect(QPoint(0, 0), cToolbarHostPlayer->size()));
}

void frmMain::placeBottom(const MainLayout &l)
{
    using namespace MainLayoutDesign;
    // The boxes use fixed design tops and a height of 320 twips (21 px); only their left edges and
    // widths come from the layout.
    txtToPath->setGeometry(px(l.txtToPath.left()), px(kDestinationTop), px(l.txtToPath.width()), px(320));
    cboScens->setGeometry(px(l.cboScens.left()), px(kScenarioTop), px(l.cboScens.width()), px(320));
    cmdSelectPath->setGeometry(px(l.cmdSelectPathLeft), px(kDestinationTop), px(975), px(320));
    cmdEditScen->setGeometry(px(l.cmdEditScenLeft), px(kScenarioTop), px(975), px(320));
    lblOpenDestinationDestinationFolder->setGeometry(pxRect(l.destinationLink));
    imgOpenDestFolder->setGeometry(pxRect(l.destinationIcon));
    lblScenInfo->setGeometry(pxRect(l.scenarioLink));
    imgOpenProperties->setGeometry(pxRect(l.scenarioIcon));
    // The width is clamped at 0: if lineRight is 100, px(-20) gives -1, which becomes 0.
    Line2->setGeometry(px(120), px(480), std::max(0, px(l.lineRight - 120)), 2);
    Line3->setGeometry(px(120), px(1860), std::max(0, px(l.lineRight - 120)), 2);
    // The list button band is stretched to the bottom panel's current width.
    rbrList->setGeometry(0, 0, picButtom->width(), 28);
}

bool frmMain::picResizer_Drop(QEvent *event)
{
    // Only the button release moves the splitter; other events return false and carry on normally.
    if (event->type() == QEvent::MouseButtonRelease) {
        const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        SplitterDropTarget target = SplitterDropTarget::Other;
        int x = 0;
        const std::pair<QWidget *, SplitterDropTarget> targets[] = {{cGrid1, SplitterDropTarget::Grid},
                                                                    {picButtom, SplitterDropTarget::Bottom},
                                                                    {cTreeView1, SplitterDropTarget::Tree}};
        // The first widget containing the drop point wins, checked in the order grid, bottom
        // panel, tree; if none contains it, the target is Other with x at 0.
        for (const auto &[widget, kind] : targets) {
            const QPoint local = widget->mapFromGlobal(global);
            if (widget->rect().contains(local)) {
                target = kind;
                // x is measured from the target widget's left edge and converted to twips.
                x = local.x() * kTwips;
                break;
            }
        }
        // The new width comes from the target, the drop position, the tree's left edge in twips
        // and the old width; the whole layout is then redone.
        lTreeWidth = SplitterTreeWidth(target, x, cTreeView1->x() * kTwips, lTreeWidth);
        Form_Resize();
        // Returning true consumes the release so the splitter bar does not handle it too.
        return true;
    }
    return false;
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    // The base class handles the event first; then the window is laid out for its new size.
    QMainWindow::resizeEvent(event);
    Form_Resize();
}
