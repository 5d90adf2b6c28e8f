#pragma once

#include "base/AtomicFile.h"

#include <QByteArray>
#include <QLockFile>
#include <QString>

#include <optional>

// Reading the files the user keeps (settings, lists, path history, notes,
// scenarios), and the lock under which every read-modify-write happens.

// No stored file of this program comes near this size; a larger file is
// refused rather than read into memory.
constexpr qint64 kMaxStoredFileSize = 64 * 1024 * 1024;

// What tells one state of a file from another without reading it: a
// rewrite through AtomicFile always gives another inode, and any change in
// place changes the times.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modified = 0; // nanoseconds
    qint64 changed = 0;  // nanoseconds

    bool operator==(const FileIdentity &) const = default;
    // The identity of the file at path now; nothing when it cannot be seen.
    static std::optional<FileIdentity> of(const QString &path);
};

struct StoredRead
{
    enum class Status { Read, Missing, Refused };
    Status status = Status::Missing;
    QByteArray bytes;
    QString reason; // why the file was refused, lower case, no full stop
    QString path;
    FileIdentity identity; // of the file that was read

    bool read() const { return status == Status::Read; }
    bool missing() const { return status == Status::Missing; }
    bool refused() const { return status == Status::Refused; }
};

// Reads a whole stored file. Only a regular file is read: a FIFO, a device
// or a folder in its place is refused at once, never waited on. A file
// larger than maxSize, or one that cannot be read, is refused with the
// reason. A path that names nothing reads as missing.
StoredRead readStoredFile(const QString &path, qint64 maxSize = kMaxStoredFileSize);

// "Could not read the items list: it is not a regular file." and the path
// on its own line.
QString ReadFailureMessage(const QString &what, const StoredRead &result);

// The lock of a stored file: "<file>.lock" beside it, shared by every copy
// of the program. A lock older than staleMs (its holder died) is taken
// over.
class StoredFileLock
{
public:
    explicit StoredFileLock(const QString &file, int timeoutMs = 5000, int staleMs = 10000);

    bool locked() const { return m_locked; }
    // Why the lock could not be taken, as a save failure of the file.
    SaveResult failure() const;

private:
    QString m_file;
    QLockFile m_lock;
    bool m_locked = false;
};
