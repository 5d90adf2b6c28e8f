/*
 * Small file helpers for tests. Every writer makes the folders it needs. A read that fails yields
 * empty bytes, which cannot be told from an empty file.
 */
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace TestFiles {

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // True only when the file opened and every byte was written; zero bytes count as whole, which
    // is how touch works.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool touch(const QString &path)
{
    return writeBytes(path, QByteArray());
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString freshFolder(const QString &path)
{
    // Removing first means leftovers from an earlier test never survive; mkpath then recreates the
    // folder and any missing parents.
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

QStringList filesIn(const QString &folder, const QStringList &nameFilters)
{
    // Names only, not paths; QDir::System adds pipes, sockets and broken links to the regular
    // files.
    return QDir(folder).entryList(nameFilters, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

QMap<QString, QByteArray> folderContents(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    // Top level only: subfolders are not entered, and the map is keyed by bare file name.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        contents.insert(name, readAll(folder + QLatin1Char('/') + name));
    return contents;
}

} // namespace TestFiles
