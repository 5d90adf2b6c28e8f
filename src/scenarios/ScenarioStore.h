#pragma once

#include "base/AtomicFile.h"
#include "scenarios/ScenarioFile.h"

#include <QString>
#include <QStringList>

// The scenario folder and its files. A scenario's name is its file name
// without ".xml"; the set of scenarios is the set of "*.xml" files in the
// folder. Every operation refuses a name that could leave the folder.
namespace ScenarioStore {

// <application folder>/Scens
QString folder();

// False for a name that is empty or blank, is "." or "..", or holds a path
// separator or a NUL: such a name would not stay inside the folder.
bool isSafeName(const QString &name);

// The file of a scenario: folder + "/" + name + ".xml" (no safety check).
QString fileOf(const QString &name);

// The names of the "*.xml" files of the folder (each file name less its last
// four characters), ascending: case-insensitive first, then exact.
QStringList names();

// True when the folder holds a file named exactly name + ".xml" (letter
// case included).
bool exists(const QString &name);

// Writes the settings as the named scenario's file, atomically
// (AtomicFile: a failed write keeps the old file). A failure for an unsafe
// name or a failed write, with its reason.
SaveResult write(const QString &name, const ScenarioSettings &settings);

// Deletes the named scenario's file. False for an unsafe name or a failure.
bool erase(const QString &name);

// Reads the named scenario's file; an unsafe name reads like a missing file.
ScenarioDocument read(const QString &name);

// Creates the folder when it is missing; true when it exists afterwards.
bool ensureFolder();

} // namespace ScenarioStore

// Copies each stock scenario shipped with the program into scensFolder
// when no file of that name is there yet (an existing file is never
// replaced, not even one made by another process while this one writes).
// The folder is created when missing. The paths of the files written are
// appended to created, and "PATH: reason" of each folder or file that
// could not be made to failed. False when anything could not be made.
bool InstallStockScenarios(const QString &scensFolder, QStringList *created, QStringList *failed = nullptr);

// The names of the stock scenarios shipped with the program.
QStringList StockScenarioNames();
