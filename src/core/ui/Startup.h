#pragma once

#include <QString>

class QApplication;

namespace Startup {

// Starts the program and runs its event loop. Returns the exit status.
int run(QApplication &app);

// Prepares the settings file and the application folder, printing what it
// created. Returns the exit status.
int install();

// The window program's services: Qt's dialogs, the desktop's shell and
// sound, the turn-off countdown window. The core falls back to services that
// need no display until these are installed.
void InstallDesktopServices();

// Start-up without the event loop: installs the desktop services, fixes
// the product profile, refuses to go on without the settings root (exit
// status 1), shows the splash, loads the options and the main window, and
// shows the main window unless the argument text is exactly "-st". Returns
// -1 when the program goes on.
int start(const QString &argumentText);

// The whole argument text after the program name.
QString ArgumentText(const QStringList &arguments);

} // namespace Startup
