/*
 * Starts the window program. start installs the desktop services and the product profile, then
 * checks that the settings file can be read and that the settings root exists. It shows the splash
 * while the options and the main window load, and returns 1 on a failed check or -1 to mean go on.
 * run passes through any status of 0 or more, and otherwise keeps the event loop going until the
 * main window is destroyed. The splash is registered with SetSplashWindow before loading and
 * cleared by closeSplash after Form_Load.
 */
#include "core/ui/Startup.h"

#include "base/AppPaths.h"
#include "base/Dialogs.h"
#include "base/ProductProfile.h"
#include "base/RegFile.h"
#include "base/RegistryRoutines.h"
#include "base/ui/DesktopShell.h"
#include "base/ui/QtDialogs.h"
#include "core/Installer.h"
#include "core/ui/frmMain.h"
#include "core/ui/g_frmSplash.h"
#include "options/OptionsRecord.h"
#include "options/ui/frmOptions.h"
#include "run/ui/frmTurnOff.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

namespace Startup {

QString ArgumentText(const QStringList &arguments)
{
    // mid(1) drops the program name. {"app", "-st"} gives "-st", {"app", "a", "b"} gives "a b",
    // and only the program name gives an empty text.
    return arguments.mid(1).join(QLatin1Char(' '));
}

namespace {

bool settingsRootExists()
{
    // The settings root is the "General" key under the product's key path.
    RegistryRoutines reg(ProductKeyPath(), QStringLiteral("General"));
    return reg.KeyExists();
}

void showSplash()
{
    auto *splash = new g_frmSplash;
    SetSplashWindow(splash);
    // With opacity 0 the first paint cannot be seen, so FadeIn starts from fully transparent.
    // repaint() paints at once, before loading keeps the event loop busy.
    splash->setWindowOpacity(0.0);
    splash->show();
    splash->repaint();
    splash->FadeIn();
}

void closeSplash()
{
    if (g_frmSplash *splash = SplashWindow()) {
        splash->hide();
        splash->close();
    }
    // The splash is unregistered even when none was found, so later lookups see no splash.
    SetSplashWindow(nullptr);
}

} // namespace

void InstallDesktopServices()
{
    // Function-local statics live until the program exits, so the pointers handed to
    // setDesktopDialogs and setDesktopShell stay valid. A second call installs the same objects
    // again.
    static QtDialogs desktopDialogs;
    static DesktopShell desktopShell;
    setDesktopDialogs(&desktopDialogs);
    setDesktopShell(&desktopShell);
    InstallTurnOffCountdown();
}

int start(const QString &argumentText)
{
    InstallDesktopServices();
    SetProductProfile();
    // The file problem is checked before anything reads the settings. A non-empty problem text
    // ends start-up with status 1 before any window opens.
    if (const QString problem = SettingsFile::problem(AppPaths::settingsFile()); !problem.isEmpty()) {
        dialogs().messageBox(nullptr,
                             QStringLiteral("Could not read the settings file: ") + problem
                                 + QStringLiteral(".\r\n\r\n") + AppPaths::settingsFile(),
                             MsgButtons::OK, MsgIcon::Critical, g_sAppName);
        return 1;
    }
    if (!settingsRootExists()) {
        dialogs().messageBox(nullptr,
                             QStringLiteral("This program cannot run, please reinstall the software or connect to "
                                            "the sofrware aurhor.\r\n\r\nThe main reistry key doesn't existed."),
                             MsgButtons::OK, MsgIcon::Information, g_sAppName);
        return 1;
    }
    g_Options.bDisplaySplash = true;
    showSplash();
    SetSplashStatus(QStringLiteral("Loading options..."));
    LoadOptionsWindow();
    SetSplashStatus(QStringLiteral("Loading audio properties..."));
    SetSplashStatus(QStringLiteral("Loading GUI..."));
    auto *main = new frmMain;
    // Closing the main window deletes it. Its destroyed signal is the quit signal that run
    // connects.
    main->setAttribute(Qt::WA_DeleteOnClose);
    SetMainWindow(main);
    main->Form_Load();
    closeSplash();
    main->show();
    // Only the exact text "-st" starts the program hidden; for example, "-st x" shows the window.
    if (argumentText == QLatin1String("-st")) {
        main->setWindowState(Qt::WindowMinimized);
        main->hide();
    }
    // -1 is never an exit status here, so run can tell "go on" from "stop with this status".
    return -1;
}

int install()
{
    return Installer::RunInstallCommand();
}

int run(QApplication &app)
{
    const int status = start(ArgumentText(QApplication::arguments()));
    // A status of 0 or more comes from a failed settings check (1), and it is returned without
    // starting the event loop.
    if (status >= 0)
        return status;
    // The program lives on in its windows; with "-st" no window is visible,
    // so it must not quit when the last visible window goes.
    app.setQuitOnLastWindowClosed(false);
    // Quitting is tied to the main window's deletion instead of to the last visible window.
    QObject::connect(MainWindow(), &QObject::destroyed, &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace Startup
