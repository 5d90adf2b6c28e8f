/*
 * Runs the modal turn-off countdown and hands the main window's unload to a callback set by the
 * main window. With no callback set, UnloadMainWindow does nothing.
 */
#include "tools/mdlShutDown.h"

#include "platform/PowerManager.h"
#include "tools/frmTurnOff.h"

namespace {
std::function<void()> g_unloadMainWindow;
}

void StartTurnOffCountdown(int lNumOfSec, QWidget *owner)
{
    frmTurnOff countdown(owner);
    countdown.StartShutDown(lNumOfSec);
    if (!countdown.shutDownCalled())
        countdown.exec();
    // The countdown window is gone before the main window is asked to go.
    if (countdown.shutDownCalled())
        UnloadMainWindow();
}

bool ShutdownSystem()
{
    return power().powerOff();
}

void SetMainWindowUnloader(std::function<void()> unload)
{
    g_unloadMainWindow = std::move(unload);
}

void UnloadMainWindow()
{
    if (g_unloadMainWindow)
        g_unloadMainWindow();
}
