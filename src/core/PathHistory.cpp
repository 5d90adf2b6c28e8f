/*
 * Keeps the destination folder history in one text file: read and record both go through
 * readOrCreate, and record rewrites the whole file with the given folder first.
 */
#include "core/PathHistory.h"

#include "platform/AppPaths.h"
#include "platform/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PathHistory {

QString filePath()
{
    return AppPaths::inApplicationFolder(QStringLiteral("PathHistory"));
}

namespace {

QStringList readOrCreate()
{
    const QString path = filePath();
    if (!QFileInfo::exists(path)) {
        // The folder is made first so the empty file can be written into it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        TextFiles::writeAtomic(path, QByteArray());
    }
    QStringList lines = TextFiles::readLines(path).value_or(QStringList());
    lines.removeAll(QString());
    return lines;
}

} // namespace

QStringList read()
{
    return readOrCreate();
}

void record(const QString &folder)
{
    QStringList lines = readOrCreate();
    // Example: file lines B, A, C, A and folder A give A, B, C; the first copy of A is skipped and
    // the later one fails the contains test.
    QStringList updated{folder};
    bool skipped = false;
    for (const QString &line : lines) {
        if (!skipped && line == folder) {
            skipped = true;
            continue;
        }
        if (!updated.contains(line))
            updated << line;
    }
    // Entries past MaxEntries are cut from the end, so the oldest folders go first.
    while (updated.size() > MaxEntries)
        updated.removeLast();
    TextFiles::writeLinesAtomic(filePath(), updated);
}

} // namespace PathHistory
