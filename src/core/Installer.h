#pragma once

#include <QStringList>

// Prepares a machine for the program: the settings file with the product
// key and its sub-keys "General", "Events" and "IDv Tags", the script
// reader's key (see ScriptReaderKey), and the
// application folder with its folders, the notification sound, the help
// pages and the stock scenarios. Creates only what is missing and never
// overwrites; returns what it created.
namespace Installer {

QStringList Install();

// The key whose default value tells the effects creator that a script
// reader is installed, and the value the install step gives it.
QString ScriptReaderKey();
QString ScriptReaderName();

// The parts, for callers and tests that need one alone.
QStringList InstallSettings();
QStringList InstallApplicationFolder();

} // namespace Installer
