/*
 * Writes files so a failure never leaves a half-written target: write() and writeNew() create a
 * hidden temporary file beside the target through the replaceable FileLayer, write it in checked
 * chunks, flush and fsync it, close it, then rename it onto the name (replacing or not) and sync
 * the folder. TemporaryFile owns the FILE pointer and the temporary name, so every early return
 * closes and unlinks the temporary, and release() after the rename disarms that removal. Each
 * step's errno becomes a SaveResult whose reason comes from reasonOf(). fileLayer() prefers a
 * layer installed with setFileLayer() over the function-static real one.
 */
#include "base/AtomicFile.h"

#include "base/NoReplaceMove.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SaveResult SaveResult::failure(const QString &path, const QString &reason, int error)
{
    SaveResult r;
    r.ok = false;
    r.error = error;
    r.reason = reason;
    r.path = path;
    return r;
}

QString SaveResult::reasonOf(int error)
{
    // Error 0 is mapped to EIO so the phrase always describes a failure.
    QString text = QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
    // Only the first letter is lowered, and only when the second is lower-case: "No space left on
    // device" becomes "no space left on device", while a text whose second character is upper-case
    // is kept as it is.
    if (!text.isEmpty() && text.size() > 1 && text[1].isLower())
        text[0] = text[0].toLower();
    return text;
}

QString SaveFailureMessage(const QString &what, const SaveResult &result)
{
    // For example, what "the items list" with reason "no space left on device" gives "Could not
    // save the items list: no space left on device." followed by a blank line and the path.
    QString text = QStringLiteral("Could not save ") + what + QStringLiteral(": ") + result.reason + QLatin1Char('.');
    if (!result.path.isEmpty())
        text += QStringLiteral("\r\n\r\n") + result.path;
    return text;
}

FILE *FileLayer::createNew(const QByteArray &path, mode_t mode)
{
    // O_EXCL makes the call fail with EEXIST when the name exists, which TemporaryFile::create
    // relies on to pick another name; O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0)
        return nullptr;
    FILE *file = ::fdopen(fd, "wb");
    if (!file) {
        // errno is kept across close() so the caller sees why fdopen failed.
        const int saved = errno;
        ::close(fd);
        errno = saved;
    }
    return file;
}

size_t FileLayer::write(FILE *file, const char *data, size_t size)
{
    return std::fwrite(data, 1, size, file);
}

int FileLayer::flush(FILE *file)
{
    return std::fflush(file);
}

int FileLayer::sync(FILE *file)
{
    return ::fsync(::fileno(file));
}

int FileLayer::close(FILE *file)
{
    return std::fclose(file);
}

int FileLayer::rename(const QByteArray &from, const QByteArray &to)
{
    return ::rename(from.constData(), to.constData());
}

int FileLayer::renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    // MoveWithoutReplacing returns the error number rather than setting errno; it is turned into
    // the C library convention of -1 with errno set.
    const int err = MoveWithoutReplacing(from.constData(), to.constData());
    errno = err;
    return err == 0 ? 0 : -1;
}

int FileLayer::syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int rc = ::fsync(fd);
    // close() may overwrite errno, so the fsync error is saved and restored around it.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    // Some file systems cannot sync a folder; the rename is then as safe as
    // they make it.
    return rc != 0 && (errno == EINVAL || errno == ENOTSUP) ? 0 : rc;
}

int FileLayer::remove(const QByteArray &path)
{
    return ::unlink(path.constData());
}

namespace {

// A layer installed by a test; not owned, and null means the real layer.
FileLayer *g_installed = nullptr;

FileLayer &realLayer()
{
    // Built on first use and shared by every save that has no installed layer.
    static FileLayer layer;
    return layer;
}

// The file that is really replaced: the target of a symbolic link, else
// the path itself.
QString resolvedTarget(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        // An empty link target falls back to the link's own absolute path.
        if (!target.isEmpty())
            return target;
    }
    return info.absoluteFilePath();
}

class TemporaryFile
{
public:
    explicit TemporaryFile(FileLayer &layer)
        : m_layer(layer)
    {
    }
    // Any return before release() leaves m_name set, so a failed save removes its temporary file;
    // the results of close and remove are not checked here.
    ~TemporaryFile()
    {
        if (m_file)
            m_layer.close(m_file);
        if (!m_name.isEmpty())
            m_layer.remove(m_name);
    }

    // Creates ".<name>.<random>.tmp" in the target's folder.
    int create(const QString &target, mode_t mode)
    {
        const QFileInfo info(target);
        const QString stem = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.');
        // Up to 100 random names are tried: only EEXIST leads to another try, any other error
        // returns at once, and 100 taken names give EEXIST.
        for (int attempt = 0; attempt < 100; ++attempt) {
            // The random number is written in base 36, so the target notes.txt gets a name such as
            // ".notes.txt.1a2b3c.tmp".
            const QString suffix = QString::number(QRandomGenerator::global()->generate(), 36);
            const QByteArray name = QFile::encodeName(stem + suffix + QStringLiteral(".tmp"));
            // Cleared so a layer that fails without setting errno yields EIO instead of a stale
            // value.
            errno = 0;
            m_file = m_layer.createNew(name, mode);
            if (m_file) {
                m_name = name;
                return 0;
            }
            if (errno != EEXIST)
                return errno != 0 ? errno : EIO;
        }
        return EEXIST;
    }

    FILE *file() const { return m_file; }
    QByteArray name() const { return m_name; }

    // Closes the file; the caller has flushed it already.
    int close()
    {
        FILE *file = m_file;
        // m_file is cleared before fclose, so the destructor never closes the stream a second
        // time, even when fclose fails.
        m_file = nullptr;
        errno = 0;
        return m_layer.close(file) == 0 ? 0 : (errno != 0 ? errno : EIO);
    }
    // After a successful rename there is nothing left to remove.
    void release() { m_name.clear(); }

private:
    FileLayer &m_layer;
    FILE *m_file = nullptr;
    QByteArray m_name;
};

int writeAll(FileLayer &layer, FILE *file, const QByteArray &bytes)
{
    // Data goes out in chunks of 1 MiB (1 << 20) and each chunk's count is checked; 2.5 MiB is
    // written as 1 MiB, 1 MiB and 0.5 MiB.
    constexpr qsizetype kChunk = 1 << 20;
    for (qsizetype done = 0; done < bytes.size();) {
        const size_t chunk = size_t(std::min(kChunk, bytes.size() - done));
        errno = 0;
        const size_t written = layer.write(file, bytes.constData() + done, chunk);
        if (written != chunk)
            return errno != 0 ? errno : EIO;
        done += qsizetype(chunk);
    }
    errno = 0;
    // fflush hands the stdio buffer to the kernel first; without it fsync would put only part of
    // the content on disk.
    if (layer.flush(file) != 0)
        return errno != 0 ? errno : EIO;
    errno = 0;
    if (layer.sync(file) != 0)
        return errno != 0 ? errno : EIO;
    return 0;
}

} // namespace

FileLayer &fileLayer()
{
    // An installed layer wins over the real one.
    return g_installed ? *g_installed : realLayer();
}

void setFileLayer(FileLayer *layer)
{
    g_installed = layer;
}

namespace AtomicFile {

SaveResult write(const QString &path, const QByteArray &bytes)
{
    // An empty path is refused with ENOENT before anything on disk is touched.
    if (path.isEmpty())
        return SaveResult::failure(path, QStringLiteral("no file name was given"), ENOENT);
    const QString target = resolvedTarget(path);
    const QByteArray targetName = QFile::encodeName(target);
    // Used for a target that does not exist yet; open() in createNew applies the umask.
    mode_t mode = 0666; // narrowed by the umask
    struct stat old{};
    // stat follows links, so the resolved target is checked; when it fails, old stays zeroed and
    // mode stays 0666.
    if (::stat(targetName.constData(), &old) == 0) {
        if (!S_ISREG(old.st_mode))
            return SaveResult::failure(target, QStringLiteral("it is not a regular file"), EINVAL);
        // All permission bits are kept, including the setuid, setgid and sticky bits.
        mode = old.st_mode & 07777;
    }
    FileLayer &layer = fileLayer();
    TemporaryFile temp(layer);
    if (const int error = temp.create(target, mode))
        return SaveResult::failure(target, SaveResult::reasonOf(error), error);
    // old.st_mode is nonzero only when stat succeeded, so a brand-new file keeps its
    // umask-narrowed mode.
    if (old.st_mode != 0)
        ::fchmod(::fileno(temp.file()), mode); // umask must not narrow an existing file's rights
    if (const int error = writeAll(layer, temp.file(), bytes))
        return SaveResult::failure(target, SaveResult::reasonOf(error), error);
    if (const int error = temp.close())
        return SaveResult::failure(target, SaveResult::reasonOf(error), error);
    errno = 0;
    // Until this rename the old file is untouched; rename swaps the name in one step, so readers
    // see either the old or the new content.
    if (layer.rename(temp.name(), targetName) != 0) {
        const int error = errno != 0 ? errno : EIO;
        return SaveResult::failure(target, SaveResult::reasonOf(error), error);
    }
    // After the rename the temporary name no longer exists, so the destructor must not try to
    // remove it.
    temp.release();
    errno = 0;
    // Syncing the folder makes the rename itself durable; its failure is reported even though the
    // target already holds the new content.
    if (layer.syncFolder(QFile::encodeName(QFileInfo(target).absolutePath())) != 0) {
        const int error = errno != 0 ? errno : EIO;
        return SaveResult::failure(target,
                                   QStringLiteral("the file was replaced but its folder could not be synced to disk (")
                                       + SaveResult::reasonOf(error) + QLatin1Char(')'),
                                   error);
    }
    return SaveResult::success();
}

SaveResult writeNew(const QString &path, const QByteArray &bytes, mode_t mode)
{
    if (path.isEmpty())
        return SaveResult::failure(path, QStringLiteral("no file name was given"), ENOENT);
    // Unlike write(), a symbolic link is not resolved, so a link at the name counts as taken.
    const QString target = QFileInfo(path).absoluteFilePath();
    const QByteArray targetName = QFile::encodeName(target);
    struct stat old{};
    // lstat also sees a dangling link. This check only gives an early answer; renameNoReplace is
    // what guards against a name made after it.
    if (::lstat(targetName.constData(), &old) == 0)
        return SaveResult::failure(target, QStringLiteral("it exists already"), EEXIST);
    FileLayer &layer = fileLayer();
    TemporaryFile temp(layer);
    if (const int error = temp.create(target, mode))
        return SaveResult::failure(target, SaveResult::reasonOf(error), error);
    if (const int error = writeAll(layer, temp.file(), bytes))
        return SaveResult::failure(target, SaveResult::reasonOf(error), error);
    if (const int error = temp.close())
        return SaveResult::failure(target, SaveResult::reasonOf(error), error);
    errno = 0;
    if (layer.renameNoReplace(temp.name(), targetName) != 0) {
        const int error = errno != 0 ? errno : EIO;
        // EEXIST here means something took the name after the lstat check; the temporary file is
        // then removed and the other file kept.
        return SaveResult::failure(target,
                                   error == EEXIST ? QStringLiteral("it exists already") : SaveResult::reasonOf(error),
                                   error);
    }
    temp.release();
    errno = 0;
    if (layer.syncFolder(QFile::encodeName(QFileInfo(target).absolutePath())) != 0) {
        const int error = errno != 0 ? errno : EIO;
        return SaveResult::failure(target,
                                   QStringLiteral("the file was made but its folder could not be synced to disk (")
                                       + SaveResult::reasonOf(error) + QLatin1Char(')'),
                                   error);
    }
    return SaveResult::success();
}

} // namespace AtomicFile
