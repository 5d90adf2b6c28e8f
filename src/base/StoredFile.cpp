/*
 * Reads a stored file whole within a size limit, and serialises writers of a stored file through a
 * lock file beside it. readStoredFile opens without blocking, checks on the open descriptor that
 * the file is regular and within the limit, and then reads to the end. Each failure becomes a
 * Refused result with a reason for ReadFailureMessage. StoredFileLock polls QLockFile until a
 * deadline, and failure() turns a lock that was not taken into a SaveResult carrying the system's
 * reason where one can be found.
 */
#include "base/StoredFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

StoredRead refused(const QString &path, const QString &reason)
{
    StoredRead r;
    r.status = StoredRead::Status::Refused;
    r.reason = reason;
    r.path = path;
    return r;
}

// The default limit shows as "64 MB"; a size that is not whole megabytes shows in bytes, for
// example "1000 bytes".
QString sizeText(qint64 bytes)
{
    return bytes % (1024 * 1024) == 0 ? QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MB")
                                      : QString::number(bytes) + QStringLiteral(" bytes");
}

FileIdentity identityOf(const struct stat &info)
{
    FileIdentity id;
    id.device = quint64(info.st_dev);
    id.inode = quint64(info.st_ino);
    id.size = qint64(info.st_size);
    // Whole seconds times 10^9 plus the nanosecond part, so two changes within one second still
    // differ when their nanoseconds do.
    id.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    id.changed = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return id;
}

// Closes its descriptor when it goes out of scope, so every early return in readStoredFile
// releases the file.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::optional<FileIdentity> FileIdentity::of(const QString &path)
{
    struct stat info{};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

StoredRead readStoredFile(const QString &path, qint64 maxSize)
{
    StoredRead result;
    result.path = path;
    if (path.isEmpty())
        return result;
    // O_NONBLOCK: opening a FIFO without a writer must not wait.
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.fd() < 0) {
        // A missing file, or a path through something that is not a folder, reads as Missing, the
        // default status, with no reason.
        if (errno == ENOENT || errno == ENOTDIR)
            return result;
        return refused(path, SaveResult::reasonOf(errno));
    }
    struct stat info{};
    // Checked on the open descriptor, so the file inspected is the one that is read, even if the
    // path is replaced in between.
    if (::fstat(file.fd(), &info) != 0)
        return refused(path, SaveResult::reasonOf(errno));
    if (!S_ISREG(info.st_mode))
        return refused(path, QStringLiteral("it is not a regular file"));
    if (info.st_size > maxSize)
        return refused(path, QStringLiteral("it is larger than ") + sizeText(maxSize));
    ::fcntl(file.fd(), F_SETFL, ::fcntl(file.fd(), F_GETFL) & ~O_NONBLOCK);
    QByteArray bytes;
    // Reserved from the size at fstat; the buffer still grows if the file grows within the limit.
    bytes.reserve(qsizetype(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd(), buffer, sizeof buffer);
        // A read interrupted by a signal is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refused(path, SaveResult::reasonOf(errno));
        if (n == 0)
            break;
        if (bytes.size() + n > maxSize) // the file grew while it was read
            return refused(path, QStringLiteral("it is larger than ") + sizeText(maxSize));
        bytes.append(buffer, n);
    }
    result.status = StoredRead::Status::Read;
    // The identity comes from the fstat taken before reading, not from the file after it.
    result.identity = identityOf(info);
    result.bytes = std::move(bytes);
    return result;
}

QString ReadFailureMessage(const QString &what, const StoredRead &result)
{
    return QStringLiteral("Could not read ") + what + QStringLiteral(": ") + result.reason + QStringLiteral(".\r\n\r\n")
           + result.path;
}

StoredFileLock::StoredFileLock(const QString &file, int timeoutMs, int staleMs)
    : m_file(file)
    , m_lock(file + QStringLiteral(".lock"))
{
    m_lock.setStaleLockTime(staleMs);
    // Polled often rather than with QLockFile's own growing waits, so a
    // writer gets its turn soon after the holder lets go.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Each try is non-blocking. Between tries the wait is 2 to 9 ms at random, so several
        // copies waiting on one lock do not retry in step.
        if (m_lock.tryLock(0)) {
            m_locked = true;
            return;
        }
        // Gives up at once, unlocked, on any error other than the lock being held, and after
        // timeoutMs of waiting; a timeoutMs of 0 gives a single try.
        if (m_lock.error() != QLockFile::LockFailedError || waited.elapsed() >= timeoutMs)
            return;
        QThread::msleep(2 + QRandomGenerator::global()->bounded(8));
    }
}

namespace {

// QLockFile says only that its file could not be made. The system's reason
// (a full disk, no permission, a read-only file system, a missing folder)
// is found by making a file beside it the same way: created new, a line
// written, then removed. 0 when that works.
int lockFileError(const QString &lockFile)
{
    // The process id in the name keeps probes of different copies apart; O_EXCL makes the file
    // new, as a lock file is made.
    const QByteArray probe = QFile::encodeName(lockFile + QStringLiteral(".%1.probe").arg(::getpid()));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0)
        return errno;
    static const char line[] = "00000000\nquorvane\nhost.example\n";
    const ssize_t written = ::write(fd, line, sizeof line - 1);
    // A write shorter than the line counts as ENOSPC, and an error from close is kept when the
    // write itself succeeded.
    int error = written < 0 ? errno : (written != ssize_t(sizeof line - 1) ? ENOSPC : 0);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    ::unlink(probe.constData());
    return error;
}

} // namespace

SaveResult StoredFileLock::failure() const
{
    const QString lockFile = m_file + QStringLiteral(".lock");
    // The lock was held by someone else until the timeout: reported as EBUSY.
    if (m_lock.error() == QLockFile::LockFailedError)
        return SaveResult::failure(m_file,
                                   QStringLiteral("another program kept the file locked for too long (") + lockFile
                                       + QLatin1Char(')'),
                                   EBUSY);
    int error = lockFileError(lockFile);
    // When the probe works, QLockFile's own error decides: EACCES for a permission error, EIO for
    // anything else.
    if (error == 0)
        error = m_lock.error() == QLockFile::PermissionError ? EACCES : EIO;
    return SaveResult::failure(m_file,
                               SaveResult::reasonOf(error) + QStringLiteral(" (its lock file ") + lockFile
                                   + QStringLiteral(" cannot be made)"),
                               error);
}
