/*
 * Opens existing paths with the desktop's default program and plays WAV files through one
 * QSoundEffect that is created on first use and deleted with the shell.
 */
#include "base/ui/DesktopShell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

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

bool DesktopShell::playSound(const QString &wavFile)
{
    if (!QFileInfo(wavFile).isFile())
        return false;
    if (!m_sound)
        m_sound = new QSoundEffect;
    // Stopping first ends any sound still playing before the new source replaces it.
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
