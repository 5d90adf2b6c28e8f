#include "cli/FolderTree.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QString Canonical(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

bool IsInFolder(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString p = Canonical(path), f = Canonical(folder);
    return p == f || p.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'));
}

bool IsTemporaryFileName(const QString &fileName)
{
    if (fileName.startsWith(QLatin1Char('.')) || fileName.endsWith(QLatin1Char('~')))
        return true;
    for (const char *suffix : {".part", ".partial", ".tmp", ".crdownload"})
        if (fileName.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    return false;
}

FolderWalk WalkFolder(const QString &root, const QString &excluded, bool recursive)
{
    FolderWalk walk;
    const QString top = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    // Folders still to read, as paths relative to the top ("" or "a/b/").
    QStringList pending{QString()};
    while (!pending.isEmpty()) {
        const QString relative = pending.takeLast();
        const QDir dir(top + QLatin1Char('/') + relative);
        // System: pipes, devices and dangling links are listed too, so the
        // run can name them instead of passing over them in silence.
        const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (entry.fileName().startsWith(QLatin1Char('.')))
                continue;
            if (entry.isDir()) {
                if (entry.isSymLink())
                    walk.notFollowed << entry.absoluteFilePath();
                else if (recursive && !IsInFolder(entry.absoluteFilePath(), excluded))
                    pending << relative + entry.fileName() + QLatin1Char('/');
                continue;
            }
            walk.files << TreeFile{entry.absoluteFilePath(), relative};
        }
    }
    std::sort(walk.files.begin(), walk.files.end(), [](const TreeFile &a, const TreeFile &b) {
        return a.subfolder + QFileInfo(a.path).fileName() < b.subfolder + QFileInfo(b.path).fileName();
    });
    std::sort(walk.notFollowed.begin(), walk.notFollowed.end());
    return walk;
}
