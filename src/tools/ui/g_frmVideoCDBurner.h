#pragma once

#include "run/ItemsRunSource.h"
#include "run/ui/RunWindow.h"
#include "tools/BurnerRun.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class ItemsGrid;
class AudioBurner;
class MediaEngine;

// The audio CD burner window: converts every item of the open list to a
// 44100 Hz stereo WAV in the work folder ("tmpcd/" in the destination) and
// burns them as audio tracks, in list order, on the chosen drive (or writes
// them as a disc image with the image drive). The layout and handlers every
// run window shares come from RunWindow; the run is a BurnerRun.
//
// The image drive shows where the image goes: "<list name>.cue" (and .bin)
// in the destination folder of the list the window is open for, or the path
// chosen with "..."; switching lists in the main window while no run goes
// moves the default to the new list. An existing image is replaced only
// after the overwrite question. A run takes the list's items at Start and
// keeps them, whatever list the main window shows meanwhile.
class g_frmVideoCDBurner : public RunWindow, private BurnerDriveControls
{
    Q_OBJECT

public:
    // grid: the open list; mainWindow: the owner, whose caption shows the
    // conversion's progress (may be null).
    explicit g_frmVideoCDBurner(ItemsGrid &grid, QWidget *mainWindow = nullptr);
    ~g_frmVideoCDBurner() override;

    // The data size display of the list (filled by the main window's command).
    void ShowDataSize(const ItemsGrid &grid);

    void cmdStart_Click();
    void cmdAbort_Click();
    void cboDrv_Click();
    void cmdOpenCD_Click();
    void cmdClose_Click();
    void lblOpenDestinationDestinationFolder_Click();
    // The save dialog of the image: its folder and name.
    void cmdSelectImage_Click();
    // Follows the list the main window has open: when it is another list
    // than the image path was made for, the path becomes that list's
    // default and the data size is shown again. Nothing while a run goes.
    void FollowList();

    BurnerRun &run() { return *m_run; }
    MediaEngine &engine() { return *m_engine; }
    AudioBurner &burner() { return *m_burner; }
    QString workFolder() const { return m_workFolder; }
    // The image drive's output, without extension: by default the
    // destination and the list's name.
    QString imagePath() const { return m_imagePath; }
    // Whether the selected drive writes an image (the image row is shown).
    bool imageDriveSelected() const;

    QComboBox *cboDrv = nullptr;
    QComboBox *cboSpeed = nullptr;
    QLabel *lblOpenDestinationDestinationFolder = nullptr;
    QPushButton *cmdOpenCD = nullptr;
    QPushButton *cmdClose = nullptr;
    QLabel *lblDiskSize = nullptr;
    QLabel *lblDiskCapacity = nullptr;
    QLabel *lblState = nullptr;
    QLabel *lblDataSize = nullptr;
    QProgressBar *prgSize = nullptr;
    QComboBox *txtToPath = nullptr;
    QLabel *lblImage = nullptr;
    QLineEdit *txtImagePath = nullptr;
    QPushButton *cmdSelectImage = nullptr;

protected:
    // Closing is refused while a run goes and allowed whenever none does;
    // it empties the work folder and gives the drives back.
    void done(int result) override;
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildPropertiesPage();
    void connectControls();
    void Form_Load();
    void CleanUp();
    QString DefaultImagePath() const;
    void ShowImagePath();
    // The overwrite question of an existing image; true when it may be written.
    bool MayWriteImage(const QString &basePath);

    void itemState(int row, const QString &text, bool percent) override;
    void driveControls(bool enabled) override;
    int selectedDrive() const override;
    long selectedSpeed() const override;
    // The burner's end-of-job events: the sound, the disc ejected, the turn-off.
    void endEventsRun(bool runError) override;

    ItemsGrid &m_grid;
    ItemsRunSource m_items;   // the open list, live
    RunItemList m_runItems;   // the items the run took at Start
    QString m_runList;        // the list file the run took them from
    MediaEngine *m_engine = nullptr;
    AudioBurner *m_burner = nullptr;
    BurnerRun *m_run = nullptr;
    QString m_workFolder;
    QString m_destination;
    QString m_imagePath;
    QString m_imageList;      // the list file the image path was made for
    QString m_confirmedImage; // an image path whose replacing the user confirmed
};

// "Audio CD Burner" of the main window: the empty-list check, then the
// burner window with the list's data size, shown without blocking the main
// window; an open burner window is brought to the front instead of a second
// one, following the list open now. Returns the window, or nullptr when the
// list stayed empty.
g_frmVideoCDBurner *ShowBurner(ItemsGrid &grid, QWidget *mainWindow, const std::function<void()> &addFiles);
