/*
 * Gives the program one replaceable desktop service: shell() returns the service installed through
 * setShell, or else a function-local DesktopShell built on first use. DesktopShell passes paths to
 * Qt's desktop services and starts programs detached, with no shell between. It keeps one sound
 * effect object, created on the first valid file and then reused.
 */
#include "platform/Shell.h"

#include "platform/AppPaths.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QSoundEffect>
#include <QUrl>

namespace {
Shell *g_installed = nullptr;
}

Shell &shell()
{
    static DesktopShell real;
    return g_installed ? *g_installed : real;
}

void setShell(Shell *service)
{
    g_installed = service;
}

QString HelpPagePath(const QString &page)
{
    const QString name = page.isEmpty() ? QStringLiteral("index") : page;
    return AppPaths::inApplicationFolder(QStringLiteral("help/") + name + QStringLiteral(".html"));
}

DesktopShell::~DesktopShell()
{
    delete m_sound;
}

bool DesktopShell::openPath(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopShell::startCommand(const QString &commandLine, const QString &workingFolder)
{
    QStringList args = QProcess::splitCommand(commandLine);
    if (args.isEmpty())
        return false;
    // The first word of the split command line is the program and the rest are its arguments, so
    // "viewer a.txt" starts viewer with one argument.
    const QString program = args.takeFirst();
    return QProcess::startDetached(program, args, workingFolder);
}

bool DesktopShell::playSound(const QString &wavFile)
{
    if (!QFileInfo(wavFile).isFile())
        return false;
    if (!m_sound)
        m_sound = new QSoundEffect;
    // Stopping first ends the current sound before its source changes.
    m_sound->stop();
    m_sound->setSource(QUrl::fromLocalFile(wavFile));
    m_sound->play();
    return true;
}

void DesktopShell::stopSound()
{
    if (m_sound)
        m_sound->stop();
}

bool DesktopShell::openHelp(const QString &page)
{
    return openPath(HelpPagePath(page));
}
