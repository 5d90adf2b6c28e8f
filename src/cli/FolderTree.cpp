/*
 * Walks folder trees for the converter's --recursive and --watch inputs. WalkFolder reads each
 * folder as raw byte names through readFolder, which uses opendir or a test's opener set by
 * SetFolderOpener. A name that does not survive decoding, and a folder that cannot be read, become
 * entries with a problem rather than being dropped. The result is sorted by relative path.
 * IsInFolder compares resolved paths so the destination can be excluded, while IsTemporaryFileName
 * and NameEncodingProblem judge single names.
 */
#include "cli/FolderTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

FolderOpener g_opener = nullptr;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString encodingSentence()
{
    return QStringLiteral("The name is not valid UTF-8 text (its bytes are in another encoding), so the file "
                          "cannot be opened by it; rename it to UTF-8 to convert it.");
}

struct FolderEntries
{
    QList<QByteArray> names; // raw, without "." and ".."
    int error = 0;           // why the folder could not be read
};

FolderEntries readFolder(const QString &folder)
{
    FolderEntries entries;
    const QByteArray native = QFile::encodeName(folder);
    errno = 0;
    DIR *dir = g_opener ? g_opener(native.constData()) : ::opendir(native.constData());
    if (!dir) {
        // An opener that fails without setting errno still gives a nonzero error (EIO), so the
        // caller always sees the failure.
        entries.error = errno != 0 ? errno : EIO;
        return entries;
    }
    for (;;) {
        // End of folder and a read error both return null from readdir; only errno tells them
        // apart, and 0 means the listing ended normally while names read before an error are kept.
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            entries.error = errno;
            break;
        }
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            entries.names << name;
    }
    ::closedir(dir);
    return entries;
}

QString Canonical(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // A path that does not exist has no canonical path (empty), so it is compared cleaned and
    // absolute, as written.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

bool IsInFolder(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString p = Canonical(path), f = Canonical(folder);
    // Adding the '/' keeps a sibling such as /data/out2 from counting as inside /data/out; a
    // folder already ending in '/' (the root) is used as is.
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

void SetFolderOpener(FolderOpener opener)
{
    g_opener = opener;
}

QString NameEncodingProblem(const QString &path)
{
    if (!path.contains(QChar::ReplacementCharacter))
        return QString();
    struct stat info{};
    // lstat, so a dangling link whose name really holds U+FFFD still counts as existing.
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
        return QString(); // a name that really holds U+FFFD
    return encodingSentence();
}

FolderWalk WalkFolder(const QString &root, const QString &excluded, bool recursive)
{
    FolderWalk walk;
    const QString top = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    // Folders still to read, as paths relative to the top ("" or "a/b/").
    QStringList pending{QString()};
    while (!pending.isEmpty()) {
        // takeLast reads depth first; the order does not matter because the files are sorted at
        // the end.
        const QString relative = pending.takeLast();
        const QString folder = top + QLatin1Char('/') + relative;
        const FolderEntries entries = readFolder(folder);
        if (entries.error != 0) {
            // Said as a failed item: a tree read in part is not a tree converted.
            const QString parent = relative.isEmpty() ? QString()
                                                      : relative.left(relative.lastIndexOf(QLatin1Char('/'), -2) + 1);
            // The parent of "a/b/" is found from the '/' before the last character: index 1, so
            // "a/"; for "a/" none is found and the parent is "".
            walk.files << TreeFile{QDir::cleanPath(folder), parent,
                                   QStringLiteral("The folder cannot be read: ") + systemReason(entries.error)
                                       + QLatin1Char('.')};
            // Names read before the error are still walked, so a folder can appear both as a
            // problem and through some of its files.
            if (entries.names.isEmpty())
                continue;
        }
        for (const QByteArray &raw : entries.names) {
            if (raw.startsWith('.'))
                continue;
            const QString name = QFile::decodeName(raw);
            const QString path = folder + name;
            // Bytes that do not round-trip through the file-name encoding could not be opened by
            // this QString path.
            if (QFile::encodeName(name) != raw) {
                walk.files << TreeFile{path, relative, encodingSentence()};
                continue;
            }
            // Pipes, devices and dangling links are listed too, so the run
            // can name them instead of passing over them in silence.
            const QFileInfo entry(path);
            if (entry.isDir()) {
                if (entry.isSymLink())
                    walk.notFollowed << entry.absoluteFilePath();
                else if (recursive && !IsInFolder(entry.absoluteFilePath(), excluded))
                    pending << relative + name + QLatin1Char('/');
                continue;
            }
            walk.files << TreeFile{entry.absoluteFilePath(), relative};
        }
    }
    std::sort(walk.files.begin(), walk.files.end(), [](const TreeFile &a, const TreeFile &b) {
        // The key is subfolder plus name, compared as QString code units: "a/x.mkv" sorts before
        // "b.mkv", and a problem entry for folder "a/b" sorts just before the files under "a/b/".
        return a.subfolder + QFileInfo(a.path).fileName() < b.subfolder + QFileInfo(b.path).fileName();
    });
    std::sort(walk.notFollowed.begin(), walk.notFollowed.end());
    return walk;
}
