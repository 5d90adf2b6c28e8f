#pragma once

#include <QString>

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

// The service in use: the one a test installed, else the desktop's the
// window program installed at start, else ProcessShell.
Shell &shell();
void setShell(Shell *service); // nullptr restores the one in use before; not owned
// The window program's desktop service (DesktopShell), installed once at start.
void setDesktopShell(Shell *service);

// The help page file of a page name: <application folder>/help/<page>.html,
// "index.html" for an empty name.
QString HelpPagePath(const QString &page);

// The service without desktop libraries: commands start through QProcess,
// folders and documents open through xdg-open; sound is not played.
class ProcessShell : public Shell
{
public:
    bool openPath(const QString &path) override;
    bool startCommand(const QString &commandLine, const QString &workingFolder) override;
    bool playSound(const QString &wavFile) override;
    void stopSound() override;
    bool openHelp(const QString &page) override;
};
