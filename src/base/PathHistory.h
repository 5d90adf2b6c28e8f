#pragma once

#include "base/AtomicFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The history of destination folders shared by every destination box:
// "PathHistory" in the application folder, most recent first, no exact
// duplicates, at most 16 lines. Every change happens under the file's
// lock, so two running copies of the program lose no entry.
namespace PathHistory {

constexpr int MaxEntries = 16;

QString filePath();

// The folders of the file's content in file order, blank lines left out
// (UTF-8, or the Windows code page for older files).
QStringList parse(const QByteArray &content);

// The folders in file order, blank lines left out; creates the file empty
// when it does not exist. A file that cannot be read (not a regular file,
// too large) gives no folders; `problem` then receives the reason.
QStringList read(QString *problem = nullptr);

// Puts the folder first, drops its older copy and keeps maxEntries
// entries; the failure of the write (or of taking the lock) is returned.
SaveResult record(const QString &folder);
SaveResult recordIn(const QString &file, const QString &folder, int maxEntries = MaxEntries);

} // namespace PathHistory
