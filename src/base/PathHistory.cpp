/*
 * Keeps a history of folders in the application folder, one per line with the newest first. read()
 * creates a missing file, reports a refused read through `problem` and returns the non-empty
 * lines. recordIn() takes the file's lock, rereads the file, puts the folder first, drops repeats
 * and empty lines, stops at maxEntries and writes the list atomically.
 */
#include "base/PathHistory.h"

#include "base/AppPaths.h"
#include "base/StoredFile.h"
#include "base/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace PathHistory {

QString filePath()
{
    return AppPaths::inApplicationFolder(QStringLiteral("PathHistory"));
}

QStringList parse(const QByteArray &content)
{
    // Decodes the bytes, splits them into lines and drops empty lines, without touching the disk.
    QStringList lines = TextFiles::splitLines(TextFiles::decode(content).text);
    lines.removeAll(QString());
    return lines;
}

namespace {

// Reads the history; a missing file is created empty first.
StoredRead readOrCreate(const QString &path)
{
    StoredRead file = readStoredFile(path);
    if (file.missing()) {
        // The parent folder is made first, or the create below would fail.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Created only if still missing: another copy of the program may
        // have recorded a folder meanwhile.
        QFile(path).open(QIODevice::WriteOnly | QIODevice::NewOnly);
        // Read again so the result shows the file as it now is, whether this call or another copy
        // made it.
        file = readStoredFile(path);
    }
    return file;
}

QStringList linesOf(const QString &path, const StoredRead &file)
{
    if (!file.read())
        return {};
    // Through TextFiles so that an undecodable history is backed up before
    // its first rewrite.
    QStringList lines = TextFiles::splitLines(TextFiles::decodeFile(path, file.bytes));
    lines.removeAll(QString());
    return lines;
}

} // namespace

QStringList read(QString *problem)
{
    const QString path = filePath();
    const StoredRead file = readOrCreate(path);
    if (problem)
        *problem = file.refused() ? ReadFailureMessage(QStringLiteral("the path history"), file) : QString();
    return linesOf(path, file);
}

SaveResult record(const QString &folder)
{
    return recordIn(filePath(), folder, MaxEntries);
}

SaveResult recordIn(const QString &path, const QString &folder, int maxEntries)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The lock covers both the read and the write, so two copies recording at once cannot drop
    // each other's folder.
    const StoredFileLock lock(path);
    if (!lock.locked())
        return lock.failure();
    const StoredRead file = readStoredFile(path);
    if (file.refused())
        return SaveResult::failure(path, file.reason);
    // For example, history b, a, c with folder a and maxEntries 3 gives a, b, c; with maxEntries 2
    // it gives a, b.
    QStringList updated{folder};
    QSet<QString> seen{folder};
    for (const QString &line : linesOf(path, file)) {
        // The count is checked before each older line is added, so copying stops once maxEntries
        // lines are kept.
        if (updated.size() >= maxEntries)
            break;
        if (!seen.contains(line)) {
            seen.insert(line);
            updated << line;
        }
    }
    return TextFiles::writeLinesAtomic(path, updated);
}

} // namespace PathHistory
