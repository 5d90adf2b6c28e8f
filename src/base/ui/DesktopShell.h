#pragma once

#include "base/Shell.h"

class QSoundEffect;

// The desktop's services: documents and folders open through the desktop's
// default programs, WAV files play without waiting.
class DesktopShell : public ProcessShell
{
public:
    ~DesktopShell() override;
    bool openPath(const QString &path) override;
    bool playSound(const QString &wavFile) override;
    void stopSound() override;

private:
    QSoundEffect *m_sound = nullptr;
};
