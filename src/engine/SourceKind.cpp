/*
 * Decides whether a path may be opened as a media file. lstat tells whether anything is there at
 * all, and stat follows links to the final target, whose mode picks the refusal text. A regular
 * target or an empty path gives an empty string.
 */
#include "engine/SourceKind.h"

#include <QFile>

#include <sys/stat.h>

namespace {

QString Refused(const QString &path, const QString &what)
{
    return path + QStringLiteral(" is ") + what + QStringLiteral(", not a media file.");
}

} // namespace

QString NotAMediaFileReason(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat link{};
    if (::lstat(native.constData(), &link) != 0)
        return QString(); // nothing there
    struct stat target{};
    // stat failing where lstat succeeded means a link whose target is missing, which gets a
    // reason. Any other failure is left to the caller as empty.
    if (::stat(native.constData(), &target) != 0) {
        if (S_ISLNK(link.st_mode))
            return Refused(path, QStringLiteral("a symbolic link to ") + QFile::symLinkTarget(path)
                                     + QStringLiteral(", which does not exist"));
        return QString();
    }
    const mode_t mode = target.st_mode;
    if (S_ISREG(mode))
        return QString();
    if (S_ISDIR(mode))
        return Refused(path, QStringLiteral("a folder"));
    if (S_ISFIFO(mode))
        return Refused(path, QStringLiteral("a named pipe (FIFO)"));
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Refused(path, QStringLiteral("a device"));
    if (S_ISSOCK(mode))
        return Refused(path, QStringLiteral("a socket"));
    return Refused(path, QStringLiteral("not a regular file"));
}
