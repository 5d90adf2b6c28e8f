/*
 * Picks the desktop service in use and supplies a plain one for when none is installed. shell()
 * prefers the service given to setShell, then the one given to setDesktopShell, then a static
 * ProcessShell. Neither installed pointer is owned or deleted here.
 */
#include "base/Shell.h"

#include "base/AppPaths.h"

#include <QFileInfo>
#include <QProcess>

namespace {
Shell *g_installed = nullptr;
Shell *g_desktop = nullptr;
}

Shell &shell()
{
    static ProcessShell plain;
    // Clearing the installed service with nullptr falls back to the desktop one, then to the plain
    // one.
    if (g_installed)
        return *g_installed;
    return g_desktop ? *g_desktop : plain;
}

void setShell(Shell *service)
{
    g_installed = service;
}

void setDesktopShell(Shell *service)
{
    g_desktop = service;
}

QString HelpPagePath(const QString &page)
{
    const QString name = page.isEmpty() ? QStringLiteral("index") : page;
    return AppPaths::inApplicationFolder(QStringLiteral("help/") + name + QStringLiteral(".html"));
}

bool ProcessShell::openPath(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    // The result tells only whether xdg-open started, not whether the document opened.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}

bool ProcessShell::startCommand(const QString &commandLine, const QString &workingFolder)
{
    QStringList args = QProcess::splitCommand(commandLine);
    if (args.isEmpty())
        return false;
    const QString program = args.takeFirst();
    return QProcess::startDetached(program, args, workingFolder);
}

bool ProcessShell::playSound(const QString &)
{
    return false;
}

void ProcessShell::stopSound()
{
}

bool ProcessShell::openHelp(const QString &page)
{
    return openPath(HelpPagePath(page));
}
