#pragma once

#include <QString>

class QSoundEffect;

// The desktop services windows use: open a folder or document with the
// desktop's default program, start a program from a command line (no shell
// between), play a WAV file without waiting, open a help page.
class Shell
{
public:
    virtual ~Shell() = default;
    virtual bool openPath(const QString &path) = 0;
    virtual bool startCommand(const QString &commandLine, const QString &workingFolder = QString()) = 0;
    virtual bool playSound(const QString &wavFile) = 0;
    virtual void stopSound() = 0;
    // Page name as the windows know it ("Audio Recorder"); empty = index.
    virtual bool openHelp(const QString &page) = 0;
};

Shell &shell();
void setShell(Shell *service); // nullptr restores the real one; not owned

// The help page file of a page name: <application folder>/help/<page>.html,
// "index.html" for an empty name.
QString HelpPagePath(const QString &page);

class DesktopShell : public Shell
{
public:
    ~DesktopShell() override;
    bool openPath(const QString &path) override;
    bool startCommand(const QString &commandLine, const QString &workingFolder) override;
    bool playSound(const QString &wavFile) override;
    void stopSound() override;
    bool openHelp(const QString &page) override;

private:
    QSoundEffect *m_sound = nullptr;
};
