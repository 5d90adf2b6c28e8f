#pragma once

class QWidget;

// Keeps a window inside the available area of its screen: a stored size
// larger than the screen shrinks to it, and a window outside the area moves
// into it, so its status bar and borders stay reachable.
void FitWindowToScreen(QWidget *window);

// Fits the window again each time it is shown, once its frame is known.
void KeepWindowOnScreen(QWidget *window);
