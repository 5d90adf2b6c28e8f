#pragma once

#include "options/ui/CaptureLook.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ItemsGrid;
class cVidCam;
class MediaEngine;

// "Camera Capture": previews a capture device, captures it (with sound when
// asked) into an AVI file and adds the file to the main window's items list.
class g_frmCamera : public QWidget
{
    Q_OBJECT

public:
    g_frmCamera(QWidget *mainWindow, ItemsGrid *grid, MediaEngine *engine = nullptr);
    ~g_frmCamera() override;

    cVidCam *cVidCam1 = nullptr;
    TitleBand title;
    QComboBox *cboDrivers = nullptr;
    QLabel *lblConnect = nullptr;
    QLabel *lblDisconnect = nullptr;
    QLineEdit *txtFile = nullptr;
    QLabel *lblSelectFile = nullptr;
    QPushButton *cmdFormat = nullptr;
    QPushButton *cmdSource = nullptr;
    QPushButton *cmdCompression = nullptr;
    QPushButton *cmdAudioFormat = nullptr;
    QPushButton *cmdCapture = nullptr;
    QCheckBox *chkIncludeAudio = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdExit = nullptr;

    bool bLoading = false;
    bool bConnected = false;
    QString sLastCaptureFile;

    void ConectCam();
    void DisConectCam();
    void cboDrivers_Click();
    void lblSelectFile_Click();
    void cmdCapture_Click();
    void cmdAdd_Click();
    void cmdHelp_Click();
    void cmdExit_Click();
    void cVidCam1_CaptureError(qint32 code, const QString &text);
    void Form_Unload();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    QWidget *buildChoices();
    void connectControls();
    void Form_Load();
    // Reads the driver list again into cboDrivers.
    void FillDrivers();
    void info(const QString &text);

    QPointer<QWidget> m_mainWindow;
    ItemsGrid *m_grid = nullptr;
    MediaEngine *m_engine = nullptr;
    bool m_unloaded = false;
};

// Opens the camera window owned by the main window, not blocking it; the
// window is unloaded when closed.
g_frmCamera *ShowCamera(QWidget *mainWindow, ItemsGrid *grid, MediaEngine *engine = nullptr);
