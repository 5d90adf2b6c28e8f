#pragma once

#include "capture/WaveFile.h"
#include "options/ui/CaptureLook.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QStatusBar;
class QTimer;
class ItemsGrid;
class cWave;
class MediaEngine;

// "Audio Recorder": records a sound input into a PCM wave file, plays it
// back and adds it to the main window's items list.
class g_frmMicRecorder : public QWidget
{
    Q_OBJECT

public:
    // mainWindow owns the window and receives the added file in grid
    // (probed with engine, or a fresh engine when none is given).
    g_frmMicRecorder(QWidget *mainWindow, ItemsGrid *grid, MediaEngine *engine = nullptr);
    ~g_frmMicRecorder() override;

    cWave *cWave1 = nullptr;
    TitleBand title;
    QComboBox *cboDevices = nullptr;
    QLineEdit *txtAudioFile = nullptr;
    QPushButton *cmdPath = nullptr;
    QComboBox *cboBitPerSample = nullptr;
    QComboBox *cboSamplesPerSec = nullptr;
    QComboBox *cboChannels = nullptr;
    QPushButton *cmdRecord = nullptr;
    QPushButton *cmdStopRec = nullptr;
    QPushButton *cmdPauseIn = nullptr;
    QPushButton *cmdUnPauseIn = nullptr;
    QProgressBar *prgMeter = nullptr;
    QPushButton *cmdPlay = nullptr;
    QPushButton *cmdStop = nullptr;
    QPushButton *cmdPauseOut = nullptr;
    QPushButton *cmdUnPauseOut = nullptr;
    QSlider *cSlider1 = nullptr;
    QLabel *lblCurrentPositionSec = nullptr;
    QLabel *lbTotalLengthSec = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdExit = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QTimer *tmSlider = nullptr;

    // The format record the three lists stand for.
    WAVEFORMATEX RecordingFormat() const;

    void cmdRecord_Click();
    void cmdStopRec_Click();
    void cmdPauseIn_Click();
    void cmdUnPauseIn_Click();
    void cmdPlay_Click();
    void cmdStop_Click();
    void cmdPauseOut_Click();
    void cmdUnPauseOut_Click();
    void cmdPath_Click();
    void cmdAdd_Click();
    void cmdHelp_Click();
    void cmdExit_Click();
    void tmSlider_Timer();
    void Form_Unload();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    QWidget *buildRecorderPart();
    QWidget *buildPlayerPart();
    void connectControls();
    void Form_Load();
    void FillDevices();
    void cWave1_LevelReport(short level);
    // The meter at rest and the status saying how the recording ended.
    void showRecordingEnded();
    void cWave1_DoneRecord();
    void cWave1_RecordError(const QString &text);
    void info(const QString &text);

    QPointer<QWidget> m_mainWindow;
    ItemsGrid *m_grid = nullptr;
    MediaEngine *m_engine = nullptr;
    bool m_unloaded = false;
};

// Opens the recorder owned by the main window, not blocking it; the window
// is unloaded when closed.
g_frmMicRecorder *ShowMicRecorder(QWidget *mainWindow, ItemsGrid *grid, MediaEngine *engine = nullptr);
