/*
 * Builds the main window and takes it through loading and closing. buildShell creates the tool
 * bar, the title strips, the grid and the bottom panel's widgets, each with an object name.
 * Form_Load then fills them from the options, the path history and the scenarios, and loads the
 * item lists. Stored sizes are in twips, kTwips per pixel, and are converted on load and on
 * unload. A close asks Form_QueryUnload first, then runs Form_Unload, and m_unloaded makes sure
 * both happen at most once.
 */
#include "core/ui/frmMain.h"

#include "base/AppPaths.h"
#include "base/Dialogs.h"
#include "base/PathHistory.h"
#include "base/ProductProfile.h"
#include "base/RegistryRoutines.h"
#include "base/ui/Colors.h"
#include "base/ui/FolderLink.h"
#include "core/ui/WindowPlacement.h"
#include "core/ui/g_frmSplash.h"
#include "engine/MediaEngine.h"
#include "lists/ui/ListsTree.h"
#include "lists/ui/ProgressDelegate.h"
#include "options/OptionsRecord.h"
#include "options/ui/WindowLook.h"
#include "options/ui/frmOptions.h"
#include "run/ui/g_frmVideoConverter.h"
#include "scenarios/ui/ScenarioBoxes.h"
#include "scenarios/ui/frmConvertProperites.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The QPointer turns null when the window is deleted, so MainWindow returns nullptr rather than a
// dangling pointer.
QPointer<frmMain> g_mainWindow;
// Twips per pixel: a stored width of 12000 gives 800 pixels.
constexpr int kTwips = 15;

QFrame *titleStrip(const char *name, QLabel *label)
{
    auto *strip = named(new QFrame, name);
    // Without auto-fill, the background colour set on the strip would not be painted.
    strip->setAutoFillBackground(true);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    label->setFont(font);
    SetTextColor(label, Qt::white);
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(label);
    return strip;
}

} // namespace

frmMain *MainWindow()
{
    return g_mainWindow;
}

void SetMainWindow(frmMain *window)
{
    g_mainWindow = window;
    // The registered main window is also the options view target. The destructor clears both only
    // while they still point at this window.
    SetOptionsViewTarget(window);
}

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    buildShell();
}

frmMain::~frmMain()
{
    // The converter writes its items' states into this window's items grid.
    // A run still going (or halted at a source that could not be opened)
    // when the program exits is ended here, while the grid still exists;
    // left to the deletion of the children it would end after the grid.
    if (g_frmVideoConverter *converter = LoadedConverter(); converter && converter->parent() == this)
        delete converter;
    // After Form_Unload, m_registry is nullptr, so deleting it here does nothing.
    delete m_registry;
    // Destroying some other frmMain leaves the registered window and the options target in place.
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
    if (OptionsView() == this)
        SetOptionsViewTarget(nullptr);
}

void frmMain::buildShell()
{
    tlbrTop = named(new QToolBar, "tlbrTop");
    tlbrTop->setMovable(false);
    addToolBar(tlbrTop);
    QAction *options = tlbrTop->addAction(QIcon::fromTheme(QStringLiteral("preferences-system")),
                                          QStringLiteral("Options"));
    options->setObjectName(QStringLiteral("Options"));
    connect(options, &QAction::triggered, this, [this] { ShowOptions(QStringLiteral("General")); });

    auto *central = new QWidget;
    lblListName = named(new QLabel, "lblListName");
    picTitleProject = titleStrip("picTitleProject", lblListName);
    lblTitle = named(new QLabel, "lblTitle");
    picTitle = titleStrip("picTitle", lblTitle);
    cGrid1 = named(new QTableView, "cGrid1");
    cGrid1->verticalHeader()->hide();

    txtToPath = named(new QComboBox, "txtToPath");
    txtToPath->setEditable(true);
    cboScens = named(new QComboBox, "cboScens");
    lblOpenDestinationDestinationFolder = named(MakeLinkLabel(QStringLiteral("Open destination folder")),
                                                "lblOpenDestinationDestinationFolder");
    lblScenInfo = named(MakeLinkLabel(QStringLiteral("Scenario Properties")), "lblScenInfo");
    lblMoreFileInfo = named(MakeLinkLabel(QStringLiteral("More information...")), "lblMoreFileInfo");
    lblMoreFileInfo->hide();
    Line2 = named(new QFrame, "Line2");
    Line2->setFrameShape(QFrame::HLine);
    cmdEditScen = named(new QPushButton(QStringLiteral("Edit")), "cmdEditScen");
    cmdEditScen->setToolTip(QStringLiteral("Converting scenario editor"));
    connect(cmdEditScen, &QPushButton::clicked, this, &frmMain::cmdEditScen_Click);
    lblScenInfo->setToolTip(QStringLiteral("Scenario properties"));
    // A left-button release on lblScenInfo reaches eventFilter, which handles it as a click on the
    // label.
    lblScenInfo->installEventFilter(this);
    setCentralWidget(central);
    buildView(central);
}

void frmMain::Form_Load()
{
    // The options are read before SetAppView, which takes its colours and size from g_Options.
    CheckScens();
    if (frmOptions *options = LoadOptionsWindow())
        options->GetOptions();
    SetWindowIconNamed(this);
    SetAppView();
    KeepWindowOnScreen(this);
    setWindowTitle(ApplicationTitle());
    lblTitle->setText(ApplicationTitle());
    FillCombInLast(txtToPath);
    // When the path history leaves the destination empty, the application folder with a trailing
    // slash is used.
    if (txtToPath->currentText().isEmpty())
        txtToPath->setEditText(AppPaths::applicationFolder() + QLatin1Char('/'));
    // Deleting first keeps a second Form_Load from leaking the previous registry object.
    delete m_registry;
    m_registry = new RegistryRoutines;
    SetSplashStatus(QStringLiteral("Loading GUI..."));
    SetSplashStatus(QStringLiteral("Loading bars..."));
    SetSplashStatus(QStringLiteral("Loading player..."));
    SetSplashStatus(QStringLiteral("Loading scenarios..."));
    FillMainScenarioBox(cboScens);
    SetSplashStatus(QStringLiteral("Loading properties..."));
    LoadScenarioEditor(this);
    cboScens->setMaxVisibleItems(50);
    // The project title strip is shown only when g_lListsTree is 1.
    if (g_lListsTree != 1)
        picTitleProject->hide();
    LoadItemsLists();
}

void frmMain::SetAppView()
{
    // With no readable stored background colour, neither the window nor the boxes change colour.
    if (const auto back = ColorFromText(g_sBackColor)) {
        SetBackground(this, *back);
        // The boxes take the application and font colours; while both are
        // the same (black on black with no colours stored) the text would be
        // unreadable, so the boxes keep their usual look.
        const bool readable = g_Options.lAppColor != g_Options.lFontColor;
        for (QComboBox *box : {txtToPath, cboScens}) {
            // Each box starts from the application's default palette, so colours from an earlier
            // call do not stay behind.
            QPalette palette = QApplication::palette(box);
            if (readable)
                SetBoxColors(palette, QColorFromColorRef(g_Options.lAppColor), QColorFromColorRef(g_Options.lFontColor));
            box->setPalette(palette);
        }
    }
    // The stored size is the size at load; once the window is shown (the
    // options window applies the view again) the user's size stays.
    if (isVisible())
        return;
    // A stored size of 0 or less falls back to the defaults. For example, 12000 x 9000 twips gives
    // an 800 x 600 window, which is then fitted to the screen.
    const long width = g_Options.lWidth > 0 ? g_Options.lWidth : kDefaultMainWidth;
    const long height = g_Options.lHeight > 0 ? g_Options.lHeight : kDefaultMainHeight;
    resize(int(width / kTwips), int(height / kTwips));
    FitWindowToScreen(this);
}

void frmMain::ApplyOptionsView()
{
    const QColor app = QColorFromColorRef(g_Options.lAppColor);
    SetBackground(picTitle, app);
    SetBackground(picTitleProject, app);
    for (QLabel *link : {lblOpenDestinationDestinationFolder, lblMoreFileInfo, lblScenInfo})
        SetLinkColor(link, app);
    QPalette linePalette = Line2->palette();
    linePalette.setColor(QPalette::WindowText, app);
    Line2->setPalette(linePalette);
    SetTextColor(lblTitle, TitleTextColor());
    cGrid1->setShowGrid(g_Options.bDisplayGridLines);
    cGrid1->setMouseTracking(g_Options.bDisplayGridHotTrack);
    // m_delegate may be null, and only then are the hot-track and bar-colour settings skipped.
    if (m_delegate) {
        m_delegate->setHotTrack(cGrid1, g_Options.bDisplayGridHotTrack);
        m_delegate->setBarColor(app);
        // The viewport is repainted so that the bars show the new colour at once.
        cGrid1->viewport()->update();
    }
}

void frmMain::SetTitleTextColor(const QColor &color)
{
    SetTextColor(lblTitle, color);
}

void frmMain::ItemsListsFolderChanged()
{
    m_lists->Rebuild(ItemsListsFolder());
    RefreshAfterListChange();
}

void frmMain::ShowOptions(const QString &page)
{
    QPointer<frmOptions> options = LoadOptionsWindow(this);
    // Passing the current flags along with the new parent keeps the options window a separate
    // dialog. setParent without flags would turn it into a child widget.
    if (options->parentWidget() != this)
        options->setParent(this, options->windowFlags());
    options->SelectPage(page);
    options->setModal(true);
    options->exec();
}

bool frmMain::Form_QueryUnload()
{
    const QString question = QStringLiteral("Are you sure you want to exit '") + ApplicationTitle() + QStringLiteral("' ?");
    // Any answer other than Yes cancels the exit and resets g_bExiting.
    if (dialogs().messageBox(this, question, MsgButtons::YesNo, MsgIcon::Information) != MsgAnswer::Yes) {
        g_bExiting = false;
        return false;
    }
    // g_bExiting is set before UnloadScenarioEditor runs.
    g_bExiting = true;
    UnloadScenarioEditor();
    return true;
}

void frmMain::cmdEditScen_Click()
{
    OpenScenarioEditor(this, cboScens->currentIndex());
}

void frmMain::lblScenInfo_Click()
{
    OpenScenarioEditor(this, cboScens->currentIndex());
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // A drop handled by picResizer_Drop is consumed and goes no further.
    if (watched == picResizer && picResizer_Drop(event))
        return true;
    // A left-button release acts as a click on the link labels. The event is still passed on to
    // QMainWindow.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == lblScenInfo)
            lblScenInfo_Click();
        else if (watched == lblOpenDestinationDestinationFolder)
            lblOpenDestinationDestinationFolder_Click();
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::Form_Unload()
{
    // The size is saved only in the normal state, so a minimized or maximized size is never
    // stored. Pixels become twips, for example 800 x 15 = 12000.
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        SaveWidthHeight(width() * kTwips, height() * kTwips);
    RegistryRoutines general;
    general.Subkey = QStringLiteral("General");
    general.SetRegistryValue(QStringLiteral("MainScen"), cboScens->currentText(), RegistryRoutines::REG_SZ);
    UnloadOptionsWindow();
    PlayStop();
    delete m_registry;
    m_registry = nullptr;
    // Every other top-level window is closed, except those whose object name matches this
    // window's.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != this && window->objectName() != objectName())
            window->close();
    for (MediaEngine *engine : findChildren<MediaEngine *>())
        engine->Shutdown();
    // The flag lets a later close event accept at once, without the question or a second unload.
    m_unloaded = true;
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (!m_unloaded) {
        if (!Form_QueryUnload()) {
            event->ignore();
            return;
        }
        Form_Unload();
    }
    event->accept();
}
