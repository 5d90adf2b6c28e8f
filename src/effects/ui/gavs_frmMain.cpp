/*
 * Builds and runs the window that assembles an AviSynth script from a video list (cGrid1) and an
 * effects list (cGrid2), whose models belong to the EffectsCreator made in the constructor. Tool
 * bar clicks carry their action's data index to a switch in tlbrTop_ButtonClick or
 * cToolbar1_ButtonClick. The Effects menu, the Edit button and a double-click on an effect open a
 * gavs_frmFilters dialog, replacing any earlier one, and that dialog writes its effect line back
 * into the creator. Save As AVS, Run and Add all write the script through writeScript; Add then
 * puts the saved file into the main window's grid and closes. A one-second timer polls for
 * AviSynth and shows a banner until it is found, and while the banner shows, video tool bar clicks
 * open the requirements help instead.
 */
#include "effects/ui/gavs_frmMain.h"

#include "base/AppPaths.h"
#include "base/Dialogs.h"
#include "base/ProductProfile.h"
#include "base/Shell.h"
#include "base/UserSettings.h"
#include "base/ui/Colors.h"
#include "effects/EffectLines.h"
#include "effects/EffectsCreator.h"
#include "effects/ScriptReaderCheck.h"
#include "effects/ui/EffectIcons.h"
#include "effects/ui/gavs_frmFilters.h"
#include "engine/FormatsTable.h"
#include "engine/MediaEngine.h"
#include "lists/ui/ItemsGridView.h"
#include "lists/ui/frmStat.h"
#include "options/OptionsRecord.h"
#include "options/ui/CaptureLook.h"
#include "options/ui/WindowLook.h"
#include "player/ui/PlaybackObject.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Divisor that turns the design sizes into pixels with integer division, e.g. 8265 / 15 = 551 wide
// and 8160 / 15 = 544 high for the window.
constexpr int kTwips = 15;
// cStatusBar1_PanelClick compares the panel's text with this, so any other text (the
// missing-AviSynth notice) makes a click on the panel open the requirements help.
const QString kReady = QStringLiteral("Ready.");
const QString kAboutHelp = QStringLiteral("About Video Effects");
const QString kRequirementsHelp = QStringLiteral("Video Effects REQ");

// The window ShowEffectsCreator opened; the guarded pointer turns null once the window deletes
// itself on close, so the next call builds a new one.
QPointer<gavs_frmMain> g_openCreator;

QVariant EffectIconData(int number)
{
    // A null icon becomes an empty QVariant, so the cell shows no picture rather than an empty
    // icon.
    const QIcon icon = EffectIcon(number);
    return icon.isNull() ? QVariant() : QVariant(icon);
}

// A white panel with a grey text over a grid's rows while it has none. The
// text wraps where the rows are narrower than it.
QLabel *EmptyOverlay(QTableView *grid, const char *name, const QString &text)
{
    auto *overlay = named(new QLabel(text, grid), name, grid);
    overlay->setAlignment(Qt::AlignCenter);
    overlay->setWordWrap(true);
    overlay->setAutoFillBackground(true);
    QPalette palette = overlay->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::gray);
    overlay->setPalette(palette);
    // Clicks and double-clicks pass through the overlay to the grid beneath it, so the grid still
    // reacts while the text covers it.
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    return overlay;
}

void BoldLabel(QLabel *label)
{
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

} // namespace

gavs_frmMain::gavs_frmMain(QWidget *mainWindow, ItemsGrid *mainGrid, MediaEngine *engine)
    : QWidget(mainWindow, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                              | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_creator(new EffectsCreator(this))
    , m_mainWindow(mainWindow)
    , m_mainGrid(mainGrid)
    , m_engine(engine)
{
    // The timers are made before buildControls because it connects them; Form_Load comes after it
    // because it colours the built widgets and starts tmrMsg.
    setObjectName(QStringLiteral("gavs_frmMain"));
    setWindowTitle(QStringLiteral("Video Effects"));
    tmrMsg = named(new QTimer(this), "tmrMsg");
    tmrMsg->setInterval(1000);
    tmrDisplayEffectsMenu = named(new QTimer(this), "tmrDisplayEffectsMenu");
    // Single-shot with a short delay: the effects menu pops up once control is back in the event
    // loop after the file dialog, not inside addVideoFiles.
    tmrDisplayEffectsMenu->setInterval(10);
    tmrDisplayEffectsMenu->setSingleShot(true);
    buildControls();
    Form_Load();
    setFixedSize(8265 / kTwips, 8160 / kTwips);
    CentreWindow(this, nullptr);
}

gavs_frmMain::~gavs_frmMain()
{
    // Stops the polling so no check runs on a window being torn down.
    tmrMsg->stop();
}

void gavs_frmMain::buildControls()
{
    cmdAdd = named(new QPushButton(QStringLiteral("Add")), "cmdAdd", this);
    MakeBold(cmdAdd);
    cmdExit = named(new QPushButton(QStringLiteral("Exit")), "cmdExit", this);
    cStatusBar1 = named(new QStatusBar(this), "cStatusBar1");
    cStatusBar1->setSizeGripEnabled(false);
    lblStatusPanel = named(new QLabel(kReady), "lblStatusPanel");
    // A mouse release on the status text reaches eventFilter, which hands it to
    // cStatusBar1_PanelClick.
    lblStatusPanel->installEventFilter(this);
    cStatusBar1->addWidget(lblStatusPanel, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(buildTitleAndBanner());
    layout->addWidget(buildVideoPart(), 1);
    layout->addWidget(buildEffectsPart(), 1);
    layout->addLayout(buttons);
    layout->addWidget(cStatusBar1);

    connect(cmdAdd, &QPushButton::clicked, this, &gavs_frmMain::cmdAdd_Click);
    connect(cmdExit, &QPushButton::clicked, this, &gavs_frmMain::cmdExit_Click);
    connect(tmrMsg, &QTimer::timeout, this, &gavs_frmMain::tmrMsg_Timer);
    connect(tmrDisplayEffectsMenu, &QTimer::timeout, this, &gavs_frmMain::showEffectsMenu);
    // The view's rows count from 0 while cGrid2_DblClick and the effects list count from 1, hence
    // the + 1; cGrid2 exists here because buildEffectsPart ran earlier in this method.
    connect(cGrid2, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { cGrid2_DblClick(index.row() + 1); });
}

QWidget *gavs_frmMain::buildTitleAndBanner()
{
    auto *part = new QWidget(this);
    picTitle = named(new QFrame(part), "picTitle", part);
    picTitle->setAutoFillBackground(true);
    lblTitle = named(new QLabel(QStringLiteral("Video Effects (AVS File Creator)")), "lblTitle", picTitle);
    BoldLabel(lblTitle);
    lblTitleDesc = named(new QLabel(QStringLiteral("Add many effects to your destination video files using this fast "
                                                   "AVS (AviSynth) File Creator.")),
                         "lblTitleDesc", picTitle);
    lblTitleDesc->setWordWrap(true);
    auto *title = new QVBoxLayout(picTitle);
    title->addWidget(lblTitle);
    title->addWidget(lblTitleDesc);

    picMsg = named(new QFrame(part), "picMsg", part);
    picMsg->setAutoFillBackground(true);
    picMsg->setBackgroundRole(QPalette::ToolTipBase);
    imgMsg = named(new QLabel(picMsg), "imgMsg", picMsg);
    imgMsg->setPixmap(ThemeIcon("dialog-warning", QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    l_lblMsg = named(new QLabel(QStringLiteral("AviSynth is not installed on this machine. Click here for more "
                                               "details...")),
                     "l_lblMsg", picMsg);
    l_lblMsg->setForegroundRole(QPalette::ToolTipText);
    const QString tip = QStringLiteral("This functionality of the software may not work correctly. Click here for "
                                       "more details...");
    // All three banner widgets get the same tip, hand cursor and filter, so a release on any part
    // of the banner opens the requirements help.
    for (QWidget *w : {static_cast<QWidget *>(picMsg), static_cast<QWidget *>(imgMsg), static_cast<QWidget *>(l_lblMsg)}) {
        w->setToolTip(tip);
        w->setCursor(Qt::PointingHandCursor);
        w->installEventFilter(this);
    }
    auto *banner = new QHBoxLayout(picMsg);
    banner->setContentsMargins(6, 2, 6, 2);
    banner->addWidget(imgMsg);
    banner->addWidget(l_lblMsg, 1);
    // Hidden until tmrMsg_Timer finds AviSynth missing; that first check comes one interval after
    // Form_Load starts the timer.
    picMsg->hide();

    auto *layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(picTitle);
    layout->addWidget(picMsg);
    return part;
}

QWidget *gavs_frmMain::toolbarHost(QToolBar *bar, int heightTwips, const char *name)
{
    auto *host = named(new QWidget(this), name);
    host->setAutoFillBackground(true);
    // At least the design height; more when the desktop's font needs it.
    host->setMinimumHeight(heightTwips / kTwips);
    auto *layout = new QHBoxLayout(host);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->addWidget(bar);
    return host;
}

QAction *gavs_frmMain::addButton(QToolBar *bar, int index, const QString &caption, const QString &tip, int icon)
{
    // The index kept in the action's data is what the click handlers switch on; the callers skip 2
    // and 5, the separators' places, so the numbers follow each item's position in the bar.
    QAction *action = bar->addAction(EffectIcon(icon), caption);
    action->setObjectName(caption);
    action->setToolTip(tip);
    action->setData(index);
    return action;
}

QWidget *gavs_frmMain::buildVideoPart()
{
    auto *part = new QWidget(this);
    tlbrTop = named(new QToolBar(part), "tlbrTop");
    tlbrTop->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addButton(tlbrTop, 0, QStringLiteral("Add Video File(s)"), QStringLiteral("Add Direct Show Video File(s)"), 2);
    addButton(tlbrTop, 1, QStringLiteral("Remove"), QStringLiteral("Remove Item"), 3);
    tlbrTop->addSeparator();
    addButton(tlbrTop, 3, QStringLiteral("Move Up"), QStringLiteral("Move Item Up"), 0);
    addButton(tlbrTop, 4, QStringLiteral("Move Down"), QStringLiteral("Move Item Down"), 1);
    tlbrTop->addSeparator();
    addButton(tlbrTop, 6, QStringLiteral("Help"), QStringLiteral("Help"), 12);
    connect(tlbrTop, &QToolBar::actionTriggered, this,
            [this](QAction *action) { tlbrTop_ButtonClick(action->data().toInt()); });
    // 600 / 15 gives a minimum height of 40 pixels for the video tool bar.
    tlbrTopHost = toolbarHost(tlbrTop, 600, "tlbrTopHost");

    auto *heading = new QLabel(QStringLiteral("Video List:"), part);
    BoldLabel(heading);
    cGrid1 = named(new QTableView(part), "cGrid1", part);
    picEmptyMsg = EmptyOverlay(cGrid1, "picEmptyMsg", QStringLiteral("Add video files to here."));
    cGrid1->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(part);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(heading);
    layout->addWidget(tlbrTopHost);
    layout->addWidget(cGrid1, 1);
    return part;
}

QWidget *gavs_frmMain::buildEffectsPart()
{
    auto *part = new QWidget(this);
    cToolbar1 = named(new QToolBar(part), "cToolbar1");
    cToolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QAction *effects = addButton(cToolbar1, 0, QStringLiteral("Effects"), QStringLiteral("Effects List"), 20);
    addButton(cToolbar1, 1, QStringLiteral("Edit"), QStringLiteral("Edit Effect"), 8);
    addButton(cToolbar1, 2, QStringLiteral("Remove"), QStringLiteral("Remove Effect"), 3);
    cToolbar1->addSeparator();
    addButton(cToolbar1, 4, QStringLiteral("Run"), QStringLiteral("Test"), 19);
    cToolbar1->addSeparator();
    addButton(cToolbar1, 6, QStringLiteral("Save As AVS"), QStringLiteral("Save As..."), 5);
    // The tool bar also reports the entries of the "Effects" button's menu;
    // those run through their own handler.
    connect(cToolbar1, &QToolBar::actionTriggered, this, [this](QAction *action) {
        // The menu's entries are not actions of the bar itself, so this check keeps them from
        // being taken as button index 0.
        if (cToolbar1->actions().contains(action))
            cToolbar1_ButtonClick(action->data().toInt());
    });

    mnuEffects = named(new QMenu(this), "mnuEffects");
    // One menu entry per effect page; the page key is its text, its object name and the value
    // handed to mnuEffects_Click, which selects that page in the dialog.
    for (const EffectPage &page : EffectPages()) {
        QAction *entry = mnuEffects->addAction(EffectIcon(page.icon), QLatin1String(page.key));
        entry->setObjectName(QLatin1String(page.key));
        connect(entry, &QAction::triggered, this, [this, key = QString::fromLatin1(page.key)] { mnuEffects_Click(key); });
    }
    // The drop-down arrow opens the same menu as the button.
    effects->setMenu(mnuEffects);
    // MenuButtonPopup splits the button: its face triggers the action (index 0, which pops the
    // menu up below it) and its arrow opens the same menu directly.
    if (auto *button = qobject_cast<QToolButton *>(cToolbar1->widgetForAction(effects)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    // 760 / 15 gives 50 pixels (integer division of 50.66) for the effects tool bar.
    cToolbar1Host = toolbarHost(cToolbar1, 760, "cToolbar1Host");

    auto *heading = new QLabel(QStringLiteral("Effects List:"), part);
    BoldLabel(heading);
    cGrid2 = named(new QTableView(part), "cGrid2", part);
    picEmptyMsgEffects = EmptyOverlay(cGrid2, "picEmptyMsgEffects", QStringLiteral("Add video effects to here."));
    cGrid2->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(part);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(heading);
    layout->addWidget(cToolbar1Host);
    layout->addWidget(cGrid2, 1);
    return part;
}

void gavs_frmMain::Form_Load()
{
    SetWindowIconNamed(this);
    QPalette title = picTitle->palette();
    // The title strip and its two labels share one palette built from the application colour, so
    // the label texts use the title text colour over it.
    title.setColor(QPalette::Window, QColorFromColorRef(g_Options.lAppColor));
    title.setColor(QPalette::WindowText, TitleTextColor());
    picTitle->setPalette(title);
    lblTitle->setPalette(title);
    lblTitleDesc->setPalette(title);
    ApplyProfileBackground(this);
    // Tool bar hosts: the profile's background colour, or the tool bar
    // picture of the application folder where the profile shows one.
    for (QWidget *host : {tlbrTopHost, cToolbar1Host}) {
        QPalette palette = host->palette();
        // ColorFromText yields no value for text it cannot read, and the host then keeps its
        // default background.
        if (const auto back = ColorFromText(g_sBackColor))
            palette.setColor(QPalette::Window, *back);
        // The picture is used only when the profile names one and the bitmap in the application
        // folder loads; its brush then replaces the colour set above.
        if (!g_sPicToolbar.isEmpty())
            if (const QPixmap picture(AppPaths::inApplicationFolder(QStringLiteral("tbbg.bmp"))); !picture.isNull())
                palette.setBrush(QPalette::Window, QBrush(picture));
        host->setPalette(palette);
    }
    setUpGrids();
    lblStatusPanel->setText(kReady);
    refreshOverlays();
    // Started last, once every widget it changes exists.
    tmrMsg->start();
}

void gavs_frmMain::setUpGrids()
{
    // The video list keeps the main grid's column positions: the add-files
    // routine writes its cells by position.
    SetUpItemsGridView(cGrid1, m_creator->videos(), QColorFromColorRef(g_Options.lAppColor));
    // Positions count from 1 as in the main grid; the loop below subtracts 1, e.g. {3, 180} shows
    // column 2 at 180 pixels wide.
    static const struct
    {
        int position;
        int width;
    } shown[] = {{1, 26}, {3, 180}, {4, 60}, {5, 80}, {6, 120}};
    // Design widths: they fill the fixed window; a cut cell shows its text
    // as tool tip.
    for (int column = 0; column < cGrid1->model()->columnCount(); ++column)
        cGrid1->setColumnHidden(column, true);
    for (const auto &column : shown) {
        cGrid1->setColumnHidden(column.position - 1, false);
        cGrid1->setColumnWidth(column.position - 1, column.width);
    }
    cGrid1->horizontalHeader()->setStretchLastSection(true);
    cGrid1->setGridStyle(Qt::SolidLine);

    // Set before the model is attached so the icon column can be drawn from the first paint on.
    EffectsList::SetIconProvider(&EffectIconData);
    cGrid2->setModel(m_creator->effects());
    // The view shares the creator's selection model, so SelectedRow, which the Edit button reads,
    // follows what the user selected in the grid.
    cGrid2->setSelectionModel(m_creator->effects()->selectionModel());
    cGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    cGrid2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cGrid2->verticalHeader()->hide();
    cGrid2->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    cGrid2->verticalHeader()->setDefaultSectionSize(24);
    cGrid2->setColumnWidth(0, 32);
    cGrid2->setColumnWidth(1, 400);
    cGrid2->horizontalHeader()->setStretchLastSection(true);

    // The overlays follow what the lists hold, whoever changed them.
    for (QAbstractItemModel *model : {cGrid1->model(), cGrid2->model()}) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &gavs_frmMain::refreshOverlays);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &gavs_frmMain::refreshOverlays);
        connect(model, &QAbstractItemModel::modelReset, this, &gavs_frmMain::refreshOverlays);
    }
}

void gavs_frmMain::refreshOverlays()
{
    // Each overlay shows only while its list has zero rows.
    picEmptyMsg->setVisible(m_creator->videos()->Rows() == 0);
    picEmptyMsgEffects->setVisible(m_creator->effects()->Rows() == 0);
}

QString gavs_frmMain::CreateAVS() const
{
    return m_creator->CreateAVS();
}

bool gavs_frmMain::BannerVisible() const
{
    // isHidden reports the banner's own hide state, so this is already true after tmrMsg_Timer
    // shows it even if the window itself is not yet on screen.
    return !picMsg->isHidden();
}

QString gavs_frmMain::StatusText() const
{
    return lblStatusPanel->text();
}

void gavs_frmMain::info(const QString &text)
{
    dialogs().messageBox(this, text, MsgButtons::OK, MsgIcon::Information);
}

void gavs_frmMain::openRequirementsHelp()
{
    shell().openHelp(kRequirementsHelp);
}

void gavs_frmMain::tmrMsg_Timer()
{
    // Once AviSynth is found the timer stops for good, so the banner does not come back in this
    // window; until then the check repeats every second.
    if (ScriptReaderCheck::Installed()) {
        picMsg->hide();
        lblStatusPanel->setText(kReady);
        tmrMsg->stop();
        return;
    }
    picMsg->show();
    lblStatusPanel->setText(QStringLiteral("* AviSynth is not installed on this machine. Click here for more details... *"));
}

void gavs_frmMain::cStatusBar1_PanelClick()
{
    if (lblStatusPanel->text() != kReady)
        openRequirementsHelp();
}

void gavs_frmMain::tlbrTop_ButtonClick(int index)
{
    // While the banner shows, every button of this bar, Help included, opens the requirements help
    // and the list stays as it is.
    if (BannerVisible()) {
        openRequirementsHelp();
        return;
    }
    switch (index) {
    case 0:
        addVideoFiles();
        break;
    case 1:
        m_creator->RemoveVideos();
        break;
    case 3:
        m_creator->MoveVideoUp();
        break;
    case 4:
        m_creator->MoveVideoDown();
        break;
    case 6:
        shell().openHelp(kAboutHelp);
        break;
    default:
        break;
    }
    // Refreshes after every button, including the ones that changed nothing.
    refreshOverlays();
}

void gavs_frmMain::addVideoFiles()
{
    const QStringList chosen = dialogs().openFiles(this, QStringLiteral("Add video files"), UserSettings::LastAddPath(),
                                                   SupportedFormatsFilter(), true);
    // Only the chosen paths that name existing, non-empty files go on; if none remain, nothing is
    // added.
    const QStringList taken = ExistingNonEmptyFiles(chosen);
    if (!taken.isEmpty())
        AddVideoFilesToList(taken, m_creator->videos(), this, m_engine);
    // With at least one video in the list the effects menu pops up shortly after; with none, a
    // pending pop-up is called off.
    if (m_creator->videos()->Rows() > 0)
        tmrDisplayEffectsMenu->start();
    else
        tmrDisplayEffectsMenu->stop();
}

void gavs_frmMain::cToolbar1_ButtonClick(int index)
{
    switch (index) {
    case 0:
        showEffectsMenu();
        break;
    case 1:
        // Edit does nothing on an empty list; otherwise the wait cursor covers building the dialog
        // and filling it from the selected row, and show() leaves it non-modal, unlike the open()
        // used by the menu and double-click paths.
        if (m_creator->effects()->Rows() > 0) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            gavs_frmFilters *filters = loadFilters();
            filters->g_bEdit = true;
            filters->SetFunction(m_creator->effects()->Line(m_creator->effects()->SelectedRow()));
            QApplication::restoreOverrideCursor();
            filters->show();
        }
        break;
    case 2:
        m_creator->RemoveEffects();
        break;
    case 4:
        runScript();
        break;
    case 6:
        saveAsAvs();
        break;
    default:
        break;
    }
    refreshOverlays();
}

void gavs_frmMain::showEffectsMenu()
{
    // Finds the Effects button's action by the object name addButton gave it (its caption) and
    // pops the menu up at the button's lower-left corner; without the button it opens at the mouse
    // pointer.
    QAction *effects = cToolbar1->findChild<QAction *>(QStringLiteral("Effects"));
    QWidget *button = effects ? cToolbar1->widgetForAction(effects) : nullptr;
    const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
    mnuEffects->popup(at);
}

gavs_frmFilters *gavs_frmMain::Filters() const
{
    return m_filters;
}

gavs_frmFilters *gavs_frmMain::loadFilters()
{
    // Closes any dialog still open so only the new one writes into the creator's effects list.
    if (m_filters)
        m_filters->close();
    m_filters = new gavs_frmFilters(m_creator, this);
    return m_filters;
}

void gavs_frmMain::mnuEffects_Click(const QString &key)
{
    gavs_frmFilters *filters = loadFilters();
    // False makes OK append a new effect row instead of overwriting the selected one.
    filters->g_bEdit = false;
    filters->cTreeView1_NodeClick(key);
    // open() shows the dialog window-modal over this window.
    filters->open();
}

void gavs_frmMain::cGrid2_DblClick(int row)
{
    // Rows count from 1; a click outside any row gives 0 (an invalid index's -1 plus 1) and is
    // ignored, as is anything past the last row.
    if (row < 1 || row > m_creator->effects()->Rows())
        return;
    gavs_frmFilters *filters = loadFilters();
    filters->g_bEdit = true;
    filters->SetFunction(m_creator->effects()->Line(row));
    filters->open();
}

bool gavs_frmMain::writeScript(const QString &path)
{
    const SaveResult saved = m_creator->SaveScript(path);
    // On a failed save the user sees why; the callers then stop, so nothing is played or added.
    if (!saved)
        info(SaveFailureMessage(QStringLiteral("the effects script"), saved));
    return bool(saved);
}

void gavs_frmMain::runScript()
{
    const QString path = AvsScript::TestScriptPath();
    if (!writeScript(path))
        return;
    PlaybackObject player;
    // The path is quoted so a path with spaces reaches the external player as one argument; the
    // player is released right after starting it.
    player.PlayExternal(QLatin1Char('"') + path + QLatin1Char('"'));
    player.ReleasePlayer();
}

QString gavs_frmMain::chooseScriptFile()
{
    QString path = dialogs().saveFile(this, QStringLiteral("Save as AVS file"), QString(),
                                      QStringLiteral("AviSynth File (*.avs)"));
    // A cancelled dialog gives an empty path, and every caller treats empty as "do nothing".
    if (path.isEmpty())
        return QString();
    // Adds .avs only when there is no suffix at all: "clip" becomes "clip.avs", while "clip.txt"
    // is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".avs");
    // An existing file is overwritten only on Yes; any other answer gives an empty path and
    // nothing is written.
    if (QFileInfo::exists(path)
        && dialogs().messageBox(this,
                                QStringLiteral("The file ") + path + QStringLiteral(" is already exists, overwrite it?"),
                                MsgButtons::YesNo, MsgIcon::Information)
               != MsgAnswer::Yes)
        return QString();
    return path;
}

void gavs_frmMain::saveAsAvs()
{
    const QString path = chooseScriptFile();
    if (!path.isEmpty())
        writeScript(path);
}

void gavs_frmMain::cmdAdd_Click()
{
    // OK in this warning opens the help and stops; Cancel goes on with Add despite the missing
    // AviSynth.
    if (BannerVisible()
        && dialogs().messageBox(this,
                                QStringLiteral("AviSynth is not installed on this machine. The AVS script file may not be "
                                               "converted by the program. \r\n\r\nClick OK for more details..."),
                                MsgButtons::OKCancel, MsgIcon::Information)
               == MsgAnswer::OK) {
        openRequirementsHelp();
        return;
    }
    if (m_creator->videos()->Rows() == 0) {
        info(QStringLiteral("Files list is empty."));
        return;
    }
    const QString path = chooseScriptFile();
    if (path.isEmpty() || !writeScript(path))
        return;
    // The optional callback runs after the script is saved and before it is added to the main
    // list.
    if (beforeAddToMainList)
        beforeAddToMainList();
    // Without a main grid the script is still saved and the window still closes.
    if (m_mainGrid)
        AddVideoFilesToList({path}, m_mainGrid, m_mainWindow, m_engine);
    close();
}

void gavs_frmMain::cmdExit_Click()
{
    close();
}

QString gavs_frmMain::GetAVSFile(const QString &sFile)
{
    AvsScript::Contents contents;
    QString error;
    // On a read failure the user gets the error text and both lists stay as they were.
    if (!AvsScript::ReadScriptFile(sFile, contents, error)) {
        info(error);
        return QString();
    }
    // The video list and its selection are cleared before the script's paths are added, so loading
    // replaces the list instead of extending it; SetEffects then replaces the effects the same
    // way.
    m_creator->videos()->model()->Clear();
    m_creator->videos()->selectionModel()->clear();
    if (!contents.videoPaths.isEmpty())
        AddVideoFilesToList(contents.videoPaths, m_creator->videos(), this, m_engine);
    m_creator->SetEffects(contents.effectLines);
    refreshOverlays();
    return contents.text;
}

bool gavs_frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // The overlays follow the rows' area: its own resize and move come after
    // the grid has placed it beside the headers (the grid's resize comes
    // before, with the area still at its earlier place and size).
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        // Only the two grids' viewports have overlays; other watched widgets pass on unchanged.
        QLabel *overlay = nullptr;
        if (cGrid1 && watched == cGrid1->viewport())
            overlay = picEmptyMsg;
        else if (cGrid2 && watched == cGrid2->viewport())
            overlay = picEmptyMsgEffects;
        if (overlay)
            overlay->setGeometry(static_cast<QWidget *>(watched)->geometry());
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == picMsg || watched == imgMsg || watched == l_lblMsg) {
            openRequirementsHelp();
            // Returning true consumes the release so the clicked label does nothing else with it.
            return true;
        }
        if (watched == lblStatusPanel) {
            cStatusBar1_PanelClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void gavs_frmMain::closeEvent(QCloseEvent *event)
{
    // Stopping both timers keeps a pending effects menu or AviSynth check from firing on a closing
    // window; the open dialog is closed with it.
    tmrMsg->stop();
    tmrDisplayEffectsMenu->stop();
    if (m_filters)
        m_filters->close();
    event->accept();
}

gavs_frmMain *ShowEffectsCreator(QWidget *mainWindow, ItemsGrid *mainGrid, MediaEngine *engine)
{
    // A window is built only when none exists; WA_DeleteOnClose deletes it on close, which clears
    // the guarded pointer.
    if (!g_openCreator) {
        g_openCreator = new gavs_frmMain(mainWindow, mainGrid, engine);
        g_openCreator->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Showing, raising and activating brings a window that is already open to the front instead of
    // building a second one.
    g_openCreator->show();
    g_openCreator->raise();
    g_openCreator->activateWindow();
    return g_openCreator;
}

gavs_frmMain *OpenEffectsCreator()
{
    // Null when no window from ShowEffectsCreator is open.
    return g_openCreator;
}
