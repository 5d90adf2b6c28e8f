#pragma once

#include <functional>

class QWidget;

// The countdown before the power-off, shown by the window side: runs the
// countdown modally and returns true when it ended or "Shutdown Now" was
// pressed (the power-off was then requested), false when cancelled.
class TurnOffCountdown
{
public:
    virtual ~TurnOffCountdown() = default;
    virtual bool run(int lNumOfSec, QWidget *owner) = 0;
};

// Installs the countdown (the window program installs its countdown
// window at start; not owned). Without one nothing can show the countdown,
// so nothing is turned off.
void SetTurnOffCountdown(TurnOffCountdown *countdown);

// Shows the turn-off countdown modally with the given number of seconds.
// When the countdown ends or "Shutdown Now" is pressed, the machine is asked
// to power off and then the main window is asked to unload (its exit
// question decides whether the program ends).
void StartTurnOffCountdown(int lNumOfSec, QWidget *owner = nullptr);

// Asks the login manager to power the machine off. Failures go to the power
// log, never to the user.
bool ShutdownSystem();

// The main window connects its own close here (which asks the exit
// question); the countdown calls it after requesting the power-off.
void SetMainWindowUnloader(std::function<void()> unload);
void UnloadMainWindow();
