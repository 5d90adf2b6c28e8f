#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

// The turn-off countdown: counts down once a second and asks the machine to
// power off at 0, unless "Cancel" is pressed first. Stays above other windows.
class frmTurnOff : public QDialog
{
    Q_OBJECT

public:
    explicit frmTurnOff(QWidget *parent = nullptr);

    // Stores the count, shows it and starts the countdown with one tick at once.
    void StartShutDown(int lNumOfSec);
    // Requests the power-off and closes the window.
    void ShutDown();
    bool shutDownCalled() const { return m_shutDownCalled; }

    qint32 lNumOfSecToShutDown = 0;

    QLabel *lblStatus = nullptr;
    QLabel *lblSecToShutDown = nullptr;
    QLabel *lblSeconds = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdTurnOffNow = nullptr;
    QLabel *lblApplInfo = nullptr;
    QLabel *Image1 = nullptr;
    QTimer *Timer1 = nullptr;

public slots:
    void Timer1_Timer();
    void cmdTurnOffNow_Click();
    void cmdCancel_Click();

private:
    void buildControls();
    bool m_shutDownCalled = false;
};

// Installs frmTurnOff as the countdown of the turn-off (once; later calls
// change nothing).
void InstallTurnOffCountdown();
