/*
 * Holds two process-wide hooks, the countdown and the main-window unloader, both set by the window
 * program. StartTurnOffCountdown calls the unloader only when the countdown returns true.
 * ShutdownSystem goes through the power manager.
 */
#include "run/mdlShutDown.h"

#include "base/PowerManager.h"

namespace {
std::function<void()> g_unloadMainWindow;
TurnOffCountdown *g_countdown = nullptr;
}

void SetTurnOffCountdown(TurnOffCountdown *countdown)
{
    g_countdown = countdown;
}

void StartTurnOffCountdown(int lNumOfSec, QWidget *owner)
{
    if (!g_countdown)
        return;
    // The countdown window is gone before the main window is asked to go.
    if (g_countdown->run(lNumOfSec, owner))
        UnloadMainWindow();
}

bool ShutdownSystem()
{
    return power().powerOff();
}

void SetMainWindowUnloader(std::function<void()> unload)
{
    // A later call replaces the earlier unloader; an empty function makes UnloadMainWindow do
    // nothing.
    g_unloadMainWindow = std::move(unload);
}

void UnloadMainWindow()
{
    if (g_unloadMainWindow)
        g_unloadMainWindow();
}
