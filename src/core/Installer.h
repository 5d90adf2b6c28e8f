#pragma once

#include <QStringList>

// Prepares a machine for the program: the settings file with the product
// key and its sub-keys "General", "Events" and "IDv Tags", the script
// reader's key (see ScriptReaderKey), and the
// application folder with its folders, the notification sound, the help
// pages and the stock scenarios. Creates only what is missing and never
// overwrites: every "missing" is decided at the moment of making the thing
// (under the settings file's lock, or by a create that fails when the name
// exists), so installs running at once and a program saving its settings
// meanwhile lose nothing. Every write is checked.
namespace Installer {

struct Result
{
    QStringList created; // what was made
    QStringList failed;  // what could not be made, each "PATH: reason"

    bool ok() const { return failed.isEmpty(); }
    Result &operator+=(const Result &other);
};

Result Install();

// The install step of both programs' "--install": installs, prints what was
// made on standard output and what could not be made on standard error, and
// returns the exit status (0 when everything is in place, 1 otherwise).
int RunInstallCommand();

// The key whose default value tells the effects creator that a script
// reader is installed, and the value the install step gives it.
QString ScriptReaderKey();
QString ScriptReaderName();

// The parts, for callers and tests that need one alone.
Result InstallSettings();
Result InstallApplicationFolder();

} // namespace Installer
