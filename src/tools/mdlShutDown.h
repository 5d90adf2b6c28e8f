#pragma once

#include <functional>

class QWidget;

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
