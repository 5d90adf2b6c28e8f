#pragma once

#include <QDialog>

class QCheckBox;
class QColor;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
struct OptionsRecord;

// What the options window changes in the main window. The main window
// registers itself (SetMainWindow); the options window never includes it.
class OptionsViewTarget
{
public:
    virtual ~OptionsViewTarget() = default;
    // The view options (title bands, link colours, grid lines, hot tracking).
    virtual void ApplyOptionsView() = 0;
    // Colours, pictures and stored size of the product profile.
    virtual void SetAppView() = 0;
    virtual void Form_Resize() = 0;
    // The items lists folder changed.
    virtual void ItemsListsFolderChanged() = 0;
    // The title band's text colour chosen in the options.
    virtual void SetTitleTextColor(const QColor &color) = 0;
};

// The registered main window, or nullptr.
OptionsViewTarget *OptionsView();
void SetOptionsViewTarget(OptionsViewTarget *target);

// The options window: shows and stores the user's options, and reads them
// into the options record (GetOptions). Loaded hidden at start-up; OK,
// Cancel and closing unload it.
class frmOptions : public QDialog
{
    Q_OBJECT

public:
    explicit frmOptions(QWidget *parent = nullptr);
    ~frmOptions() override;

    // Reads every stored option into the controls and the options record and
    // applies the view options to the main window.
    void GetOptions();
    // Shows the named page ("General", "Events", "View", "IDv Tags").
    void SelectPage(const QString &page);

    // Title band
    QFrame *picTitle = nullptr;
    QLabel *lblTitle = nullptr;
    QTreeWidget *cTreeView1 = nullptr;
    QFrame *froGeneral = nullptr;
    QFrame *froEvents = nullptr;
    QFrame *froView = nullptr;
    QFrame *froIDvTags = nullptr;
    // General
    QComboBox *txtToPath = nullptr;
    QPushButton *cmdSelectPath = nullptr;
    QLabel *lblOpenDestinationDestinationFolder = nullptr;
    QCheckBox *chkOpenAddMenu = nullptr;
    QCheckBox *chkDisplaySplash = nullptr;
    QCheckBox *chkCloseAddWindowAfterAddingFiles = nullptr;
    QRadioButton *ptnDirectShow = nullptr;
    QRadioButton *ptnFFMPEG = nullptr;
    // Events
    QCheckBox *chkPlaySound = nullptr;
    QLineEdit *txtPlayAtEnd = nullptr;
    QPushButton *cmdAddSound = nullptr;
    QPushButton *cmdTestSound = nullptr;
    QCheckBox *chkNoticeApp = nullptr;
    QPlainTextEdit *txtAppNotice = nullptr;
    QPushButton *cmdTestApp = nullptr;
    QCheckBox *chkOpenDestFolder = nullptr;
    QCheckBox *chkTurnOffComputer = nullptr;
    // View
    QCheckBox *chkDisplayTitle = nullptr;
    QCheckBox *chkDisplayPlayer = nullptr;
    QCheckBox *chkDisplayGridHotTrack = nullptr;
    QCheckBox *chkDisplayGridLine = nullptr;
    QLabel *picColor = nullptr;
    QLabel *picTextColor = nullptr;
    // IDv Tags
    QLineEdit *txtIDvTitle = nullptr;
    QLineEdit *txtIDvAuthor = nullptr;
    QLineEdit *txtIDvComment = nullptr;
    QLabel *lblTagsExplanation = nullptr;
    // Buttons
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdSelectPath_Click();
    void lblOpenDestinationDestinationFolder_Click();
    void chkPlaySound_Click();
    void cmdAddSound_Click();
    void cmdTestSound_Click();
    void cmdTestApp_Click();
    void picColor_Click();
    void picTextColor_Click();
    void cTreeView1_NodeClick(QTreeWidgetItem *node);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildGeneralPage();
    void buildEventsPage();
    void buildViewPage();
    void buildIDvTagsPage();
    void buildTreeAndButtons();
    OptionsRecord shownOptions() const;
    void showOptions(const OptionsRecord &options);
    void writeOptions();
    void setSoundFile(const QString &fullPath);
    void setColorBox(QLabel *box, qint64 value);
    void applyTitleColors();
    void Form_Unload();

    bool m_soundStarted = false;
};

// Writes the main window's outer size (twips) under "General".
void SaveWidthHeight(long l_Width, long l_Height);

// The loaded options window, loading it (hidden) when it is not loaded.
frmOptions *LoadOptionsWindow(QWidget *owner = nullptr);
// The loaded options window or nullptr.
frmOptions *LoadedOptionsWindow();
// Unloads the options window when it is loaded.
void UnloadOptionsWindow();
