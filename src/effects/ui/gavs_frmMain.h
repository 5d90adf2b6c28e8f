#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableView;
class QTimer;
class QToolBar;
class EffectsCreator;
class ItemsGrid;
class gavs_frmFilters;
class MediaEngine;

// "Video Effects": collects video files and effects into an effects
// script, tests it in the separate player, saves it, or adds it to the
// main window's items list. The lists and the script text live in
// EffectsCreator; this window shows them and runs the commands.
class gavs_frmMain : public QWidget
{
    Q_OBJECT

public:
    // mainWindow owns the window; Add puts the script into mainGrid (files
    // probed with engine, or a fresh engine when none is given).
    gavs_frmMain(QWidget *mainWindow, ItemsGrid *mainGrid, MediaEngine *engine = nullptr);
    ~gavs_frmMain() override;

    EffectsCreator *creator() const { return m_creator; }

    // Runs before Add hands the script to the main list (the main window
    // makes sure a list is open).
    std::function<void()> beforeAddToMainList;

    QFrame *picTitle = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblTitleDesc = nullptr;
    QFrame *picMsg = nullptr;
    QLabel *imgMsg = nullptr;
    QLabel *l_lblMsg = nullptr;
    QWidget *tlbrTopHost = nullptr;
    QToolBar *tlbrTop = nullptr;
    QWidget *cToolbar1Host = nullptr;
    QToolBar *cToolbar1 = nullptr;
    QMenu *mnuEffects = nullptr;
    QTableView *cGrid1 = nullptr;
    QTableView *cGrid2 = nullptr;
    QLabel *picEmptyMsg = nullptr;
    QLabel *picEmptyMsgEffects = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdExit = nullptr;
    QStatusBar *cStatusBar1 = nullptr;
    QLabel *lblStatusPanel = nullptr; // the status bar's one panel
    QTimer *tmrMsg = nullptr;
    QTimer *tmrDisplayEffectsMenu = nullptr;

    // The script text of the two lists.
    QString CreateAVS() const;
    // Loads a script into the two lists; returns the file's text (each line
    // with CR LF), empty when it cannot be read (the user is told why and
    // the lists stay as they were).
    QString GetAVSFile(const QString &sFile);
    // True while the script-reader banner shows.
    bool BannerVisible() const;
    QString StatusText() const;

    // The tool bars' buttons by index (separators count).
    void tlbrTop_ButtonClick(int index);
    void cToolbar1_ButtonClick(int index);
    // An effects menu entry, by page key.
    void mnuEffects_Click(const QString &key);
    void cGrid2_DblClick(int row);
    void cmdAdd_Click();
    void cmdExit_Click();
    void tmrMsg_Timer();
    void cStatusBar1_PanelClick();
    // The effects window opened last (still open), or nullptr.
    gavs_frmFilters *Filters() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    QWidget *buildTitleAndBanner();
    QWidget *buildVideoPart();
    QWidget *buildEffectsPart();
    QWidget *toolbarHost(QToolBar *bar, int heightTwips, const char *name);
    QAction *addButton(QToolBar *bar, int index, const QString &caption, const QString &tip, int icon);
    void Form_Load();
    void setUpGrids();
    void showEffectsMenu();
    gavs_frmFilters *loadFilters();
    void addVideoFiles();
    void runScript();
    void saveAsAvs();
    // The save dialog and overwrite question of Save As and Add; empty when
    // the user cancelled or answered No.
    QString chooseScriptFile();
    bool writeScript(const QString &path);
    void openRequirementsHelp();
    void refreshOverlays();
    void info(const QString &text);

    EffectsCreator *m_creator = nullptr;
    QPointer<QWidget> m_mainWindow;
    QPointer<ItemsGrid> m_mainGrid;
    QPointer<MediaEngine> m_engine;
    QPointer<gavs_frmFilters> m_filters;
    QMenu *m_lastMenu = nullptr;
};

// Opens the creator owned by the main window without blocking it; an
// open creator is brought to the front instead. Deleted when closed.
gavs_frmMain *ShowEffectsCreator(QWidget *mainWindow, ItemsGrid *mainGrid, MediaEngine *engine = nullptr);
// The open creator, or nullptr.
gavs_frmMain *OpenEffectsCreator();
