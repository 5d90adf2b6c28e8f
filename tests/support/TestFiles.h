#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Files and folders a test makes and reads back, in its own temporary folders.
namespace TestFiles {

// Writes the bytes as the whole file, making its folder first; false when
// the file could not be written whole.
bool writeBytes(const QString &path, const QByteArray &bytes);
// An empty file (emptied when it exists).
bool touch(const QString &path);
// The file's bytes; empty when it cannot be read.
QByteArray readAll(const QString &path);

// The folder, emptied of everything or made.
QString freshFolder(const QString &path);
// The names of a folder's files (hidden files, pipes and links included),
// sorted; with name filters (".*.part") only the names they match.
QStringList filesIn(const QString &folder, const QStringList &nameFilters = {});
// Every file below a folder (hidden ones included) by its path relative to
// it, sorted.
QStringList filesBelow(const QString &folder);
// The files of a folder (hidden ones included) with their bytes.
QMap<QString, QByteArray> folderContents(const QString &folder);

} // namespace TestFiles
