#pragma once

#include <QMainWindow>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTableView;
class QToolBar;
class MediaEngine;
class RegistryRoutines;

// The program's main window. Controls carry their own names as member and
// object names, so tests and other windows find them.
class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // Start-up work of the window, in order; each step absorbs its failures.
    void Form_Load();

    // Applies the view options (title bands, link colours, grid lines and hot
    // tracking) from the options record.
    void ApplyOptionsView();
    // Applies the product profile's colours and pictures and the stored size.
    void SetAppView();
    // Lays the window out again.
    void Form_Resize();
    // The items lists folder changed in the options: rebuild the tree of
    // lists and open the first list of the new folder.
    void ItemsListsFolderChanged();

    // Opens the options window modally on the named page.
    void ShowOptions(const QString &page = QStringLiteral("General"));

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

public slots:
    // "Edit" and the "Scenario Properties" link open the scenario editor on
    // the scenario chosen in the box.
    void cmdEditScen_Click();
    void lblScenInfo_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildShell();
    // Asks the exit question; true when the user confirmed.
    bool Form_QueryUnload();
    void Form_Unload();

    RegistryRoutines *m_registry = nullptr;
    bool m_unloaded = false;
};

// The main window of the running program, or nullptr before it is loaded.
frmMain *MainWindow();
void SetMainWindow(frmMain *window);
