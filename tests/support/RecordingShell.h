#pragma once

#include "base/Shell.h"

#include <QStringList>

// A shell for tests: records what would have been opened, started or
// played, and never reaches the desktop or the speakers.
class RecordingShell : public Shell
{
public:
    RecordingShell();  // installs itself
    ~RecordingShell() override;

    QStringList opened;
    QStringList started;
    QStringList played;
    QStringList help;
    int stops = 0;
    bool startResult = true;

    bool openPath(const QString &path) override
    {
        opened << path;
        return true;
    }
    bool startCommand(const QString &commandLine, const QString &) override
    {
        started << commandLine;
        return startResult;
    }
    bool playSound(const QString &wavFile) override
    {
        played << wavFile;
        return true;
    }
    void stopSound() override { ++stops; }
    bool openHelp(const QString &page) override
    {
        help << page;
        return true;
    }
};
