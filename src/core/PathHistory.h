#pragma once

#include <QString>
#include <QStringList>

// The history of destination folders shared by every destination box:
// "PathHistory" in the application folder, most recent first, no exact
// duplicates, at most 16 lines.
namespace PathHistory {

constexpr int MaxEntries = 16;

QString filePath();

// The folders in file order, blank lines left out; creates the file empty
// when it does not exist.
QStringList read();

// Puts the folder first, drops its older copy and keeps 16 entries.
void record(const QString &folder);

} // namespace PathHistory
