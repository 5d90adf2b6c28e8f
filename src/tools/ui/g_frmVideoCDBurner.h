#pragma once

#include "run/ItemsRunSource.h"
#include "run/ui/RunWindow.h"
#include "tools/BurnerRun.h"

class QComboBox;
class QLabel;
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

    BurnerRun &run() { return *m_run; }
    MediaEngine &engine() { return *m_engine; }
    AudioBurner &burner() { return *m_burner; }
    QString workFolder() const { return m_workFolder; }
    // The image drive's output, without extension: destination and list name.
    QString imagePath() const { return m_imagePath; }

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

protected:
    // Closing empties the work folder and gives the drives back.
    void done(int result) override;

private:
    QWidget *buildPropertiesPage();
    void connectControls();
    void Form_Load();
    void CleanUp();

    void itemState(int row, const QString &text, bool percent) override;
    void driveControls(bool enabled) override;
    int selectedDrive() const override;
    long selectedSpeed() const override;
    void runEnded(bool aborted) override;

    ItemsGrid &m_grid;
    ItemsRunSource m_items;
    MediaEngine *m_engine = nullptr;
    AudioBurner *m_burner = nullptr;
    BurnerRun *m_run = nullptr;
    QString m_workFolder;
    QString m_imagePath;
};

// "Audio CD Burner" of the main window: the empty-list check, then the
// burner window with the list's data size, shown without blocking the main
// window; an open burner window is brought to the front instead of a second
// one. Returns the window, or nullptr when the list stayed empty.
g_frmVideoCDBurner *ShowBurner(ItemsGrid &grid, QWidget *mainWindow, const std::function<void()> &addFiles);
