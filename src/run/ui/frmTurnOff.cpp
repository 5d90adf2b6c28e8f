/*
 * Shows a stay-on-top countdown dialog that calls ShutdownSystem and accepts when the count
 * reaches zero or "Shutdown Now" is pressed, while "Cancel" stops the timer and rejects.
 * StartShutDown stores the count and ticks once at once; after that a one-second QTimer drives
 * Timer1_Timer, which shows the count and then lowers it. ShutDown is guarded by m_shutDownCalled,
 * so the system call and accept() happen at most once per dialog. CountdownWindow adapts the
 * dialog to TurnOffCountdown, and InstallTurnOffCountdown registers one static instance of it.
 */
#include "run/ui/frmTurnOff.h"

#include "base/ProductProfile.h"
#include "run/mdlShutDown.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

frmTurnOff::frmTurnOff(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmTurnOff"));
    setWindowTitle(QStringLiteral("Turn Off Computer"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    buildControls();
    lblApplInfo->setText(ApplicationTitle());
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &frmTurnOff::Timer1_Timer);
    connect(cmdTurnOffNow, &QPushButton::clicked, this, &frmTurnOff::cmdTurnOffNow_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTurnOff::cmdCancel_Click);
    // Fixes the dialog at the size its layout asks for, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void frmTurnOff::buildControls()
{
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    Image1 = label("Image1", QString());
    // A dialog without its own window icon falls back to the style's standard warning icon at 32
    // pixels.
    Image1->setPixmap(windowIcon().isNull() ? style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32)
                                            : windowIcon().pixmap(32));
    lblStatus = label("lblStatus", QStringLiteral("Computer will shutdown in"));
    lblSecToShutDown = label("lblSecToShutDown", QStringLiteral("100"));
    QFont bold = lblSecToShutDown->font();
    bold.setBold(true);
    lblSecToShutDown->setFont(bold);
    lblSecToShutDown->setAlignment(Qt::AlignCenter);
    lblSeconds = label("lblSeconds", QStringLiteral("Seconds"));
    lblApplInfo = label("lblApplInfo", QString());
    lblApplInfo->setFont(QFont(QStringLiteral("Tahoma"), 6));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdTurnOffNow = new QPushButton(QStringLiteral("Shutdown Now"), this);
    cmdTurnOffNow->setObjectName(QStringLiteral("cmdTurnOffNow"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(Image1, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(lblStatus, 0, 1);
    grid->addWidget(lblSecToShutDown, 1, 1);
    grid->addWidget(lblSeconds, 2, 1, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdTurnOffNow);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->addWidget(lblApplInfo, 4, 0, 1, 2);
}

void frmTurnOff::StartShutDown(int lNumOfSec)
{
    lNumOfSecToShutDown = lNumOfSec;
    lblSecToShutDown->setText(QString::number(lNumOfSec));
    Timer1->start();
    // The immediate tick shows the count and lowers it. StartShutDown(3) shows 3 now, then 2, 1
    // and 0 at one-second ticks, and shuts down on the tick that shows 0, three seconds after the
    // start. A count of 0 or less shuts down at once, before any dialog is shown.
    Timer1_Timer();
}

void frmTurnOff::Timer1_Timer()
{
    // The label shows the value before the decrement, so the last tick shows 0 just before
    // ShutDown runs.
    lblSecToShutDown->setText(QString::number(lNumOfSecToShutDown));
    if (lNumOfSecToShutDown > 0) {
        --lNumOfSecToShutDown;
        return;
    }
    Timer1->stop();
    ShutDown();
}

void frmTurnOff::cmdTurnOffNow_Click()
{
    Timer1->stop();
    // Zeroes the count so that it agrees with the label set just below.
    lNumOfSecToShutDown = 0;
    lblSecToShutDown->setText(QStringLiteral("0"));
    ShutDown();
}

void frmTurnOff::cmdCancel_Click()
{
    Timer1->stop();
    reject();
}

void frmTurnOff::ShutDown()
{
    // Both a timer tick and the button can reach this method, and so can another caller; the flag
    // keeps the system call and accept() to one pass.
    if (m_shutDownCalled)
        return;
    m_shutDownCalled = true;
    ShutdownSystem(); // a refusal is only logged; the main window is asked to unload anyway
    accept();
}

namespace {

class CountdownWindow : public TurnOffCountdown
{
public:
    bool run(int lNumOfSec, QWidget *owner) override
    {
        frmTurnOff countdown(owner);
        countdown.StartShutDown(lNumOfSec);
        // When the first tick in StartShutDown has already shut down, exec is skipped, since
        // accept() was called on a dialog that was never shown.
        if (!countdown.shutDownCalled())
            countdown.exec();
        // True only when ShutDown ran; Cancel or closing the window returns false.
        return countdown.shutDownCalled();
    }
};

} // namespace

void InstallTurnOffCountdown()
{
    // The static instance lives to the end of the program, and every call registers the same
    // pointer again.
    static CountdownWindow window;
    SetTurnOffCountdown(&window);
}
