#pragma once

#include "options/ui/frmOptions.h"

#include <QMainWindow>
#include <QPointer>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTableView;
class QProgressBar;
class QSlider;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTreeWidget;
class MediaEngine;
class RegistryRoutines;
class GridInfoModel;
class ItemsGrid;
class ListsTree;
class cMoviePlayer;
class PreviewPlayer;
class MainCommands;
class ProgressDelegate;
class frmNotes;
class gavs_frmMain;
struct MainLayout;
struct MainLayoutInput;

// The program's main window. Controls carry their own names as member and
// object names, so tests and other windows find them.
class frmMain : public QMainWindow, public OptionsViewTarget
{
    Q_OBJECT

public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // Start-up work of the window, in order; each step absorbs its failures.
    void Form_Load();

    // Applies the view options (title bands, link colours, grid lines and hot
    // tracking) from the options record.
    void ApplyOptionsView() override;
    // Applies the product profile's colours and pictures and the stored size.
    void SetAppView() override;
    // Lays the window out again.
    void Form_Resize() override;
    // The items lists folder changed in the options: rebuild the tree of
    // lists and open the first list of the new folder.
    void ItemsListsFolderChanged() override;
    // The title band's text colour.
    void SetTitleTextColor(const QColor &color) override;

    // Opens the options window modally on the named page.
    void ShowOptions(const QString &page = QStringLiteral("General"));

    // The open items list: the grid's model with its selection and file.
    // Other windows add rows, show progress (DrowProgress) and save the list
    // (SaveGridToFile) through it.
    ItemsGrid *itemsGrid() const { return m_items; }
    ListsTree *listsTree() const { return m_lists; }
    // Every user command of the window, by key.
    MainCommands *Commands() const { return m_commands; }
    GridInfoModel *gridInfoModel() const { return m_gridInfo; }
    // The items lists folder of the options ("<application folder>/Main/"
    // when none is set).
    static QString ItemsListsFolder();
    // Builds the lists tree from the folder and opens its first list.
    void LoadItemsLists();
    void GetFileInfoToGridInfo(bool bDoItAnyWay);
    void DisplayGridInfoStatusBar();
    void DrowProgress(long lRow, const QString &sText, bool bPercent);
    bool SaveGridToFile();
    // Status panels and the empty-list panel after a list command.
    void RefreshAfterListChange();
    void ShowNotes();
    // The effects script creator, owned by this window and not blocking it;
    // an open one comes to the front.
    gavs_frmMain *ShowEffects();
    // Button presses of the tool bars, by key.
    void tlbrTop_ButtonClick(const QString &key);
    void tlbrList_ButtonClick(const QString &key);
    void tlbrProjects_ButtonClick(const QString &key);
    // The preview player (frmMainPlayer.cpp).
    void PlayStart();
    void PlayPause();
    void PlayStop();
    void OpenMediaFile(const QString &sMediaFile);
    PreviewPlayer *previewPlayer() const { return m_player; }

    // Title strips and labels the options colour.
    QFrame *picTitle = nullptr;
    QLabel *lblTitle = nullptr;
    QFrame *picTitleProject = nullptr;
    QLabel *lblListName = nullptr;
    QLabel *lblOpenDestinationDestinationFolder = nullptr;
    QLabel *lblMoreFileInfo = nullptr;
    QLabel *lblScenInfo = nullptr;
    QFrame *Line2 = nullptr;
    QTableView *cGrid1 = nullptr;
    QComboBox *txtToPath = nullptr;
    QComboBox *cboScens = nullptr;
    QToolBar *tlbrTop = nullptr;
    QPushButton *cmdEditScen = nullptr;

    // Lists tree, splitter and the empty-list panel.
    QLabel *picToolBarJPGPicHolder = nullptr;
    QTreeWidget *cTreeView1 = nullptr;
    QFrame *froTreeControl = nullptr;
    QToolBar *tlbrProjects = nullptr;
    QFrame *picResizer = nullptr;
    QFrame *picEmptyMsg = nullptr;
    QLabel *lblEmptylist = nullptr;
    QLabel *lblAddorDrag = nullptr;
    // Preview panel right of the grid.
    QFrame *PicControl = nullptr;
    QLabel *picScreen = nullptr;
    QSlider *Slider1 = nullptr;
    QWidget *cToolbarHostPlayer = nullptr;
    QToolBar *tlbrPlayButtons = nullptr;
    QLabel *lblPos = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *lblTotal = nullptr;
    QLabel *lblClickOnThePreview = nullptr;
    cMoviePlayer *cMoviePlayer1 = nullptr;
    QTableView *cGridInfo = nullptr;
    // Bottom panel.
    QFrame *picButtom = nullptr;
    QFrame *rbrList = nullptr;
    QToolBar *tlbrList = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *imgOpenDestFolder = nullptr;
    QLabel *imgOpenProperties = nullptr;
    QPushButton *cmdSelectPath = nullptr;
    QPushButton *cmdConvert = nullptr;
    QPushButton *cmdAbort = nullptr;
    QPushButton *cmdWizard = nullptr;
    QPushButton *cmdSplitter = nullptr;
    QPushButton *cmdExit = nullptr;
    QToolButton *cmdToolsIcon[3] = {};
    QFrame *Line3 = nullptr;
    QFrame *lineTools = nullptr;
    // Status bar with its three panels and the list-loading progress bar.
    QStatusBar *cStatusBar1 = nullptr;
    QLabel *StatusPanel[3] = {};
    QProgressBar *prgStatus = nullptr;
    // Width of the lists tree (twips), moved by the splitter bar.
    long lTreeWidth = 2535;

public slots:
    // "Edit" and the "Scenario Properties" link open the scenario editor on
    // the scenario chosen in the box.
    void cmdEditScen_Click();
    void lblScenInfo_Click();
    void lblOpenDestinationDestinationFolder_Click();
    // Files dropped on the grid or the empty-list panel join the open list.
    void AddDroppedFiles(const QStringList &paths);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildShell();
    // Asks the exit question; true when the user confirmed.
    bool Form_QueryUnload();
    void Form_Unload();

    // Parts of the view (frmMainView.cpp).
    void buildView(QWidget *central);
    void buildTopToolbar();
    void buildTreePanel(QWidget *central);
    void buildPreviewPanel(QWidget *central);
    void buildBottomPanel(QWidget *central);
    void buildJobButtons();
    void buildStatusBar();
    void buildEmptyPanel(QWidget *central);
    void fitEmptyPanel();
    void connectLists();
    void connectCommands();
    void connectPlayer();
    void ShowPlayerPanel(bool visible);
    MainLayoutInput layoutInput() const;
    void placeIn(QWidget *widget, const QRect &windowTwips);
    void placeBottom(const MainLayout &layout);
    void placePlayer(const MainLayout &layout);
    void fitTimeLabels();
    bool picResizer_Drop(QEvent *event);

    RegistryRoutines *m_registry = nullptr;
    bool m_unloaded = false;
    ItemsGrid *m_items = nullptr;
    ListsTree *m_lists = nullptr;
    GridInfoModel *m_gridInfo = nullptr;
    ProgressDelegate *m_delegate = nullptr;
    QPointer<frmNotes> m_notes;
    MainCommands *m_commands = nullptr;
    PreviewPlayer *m_player = nullptr;
    MediaEngine *cVideo1 = nullptr;
};

// The main window of the running program, or nullptr before it is loaded.
frmMain *MainWindow();
void SetMainWindow(frmMain *window);
