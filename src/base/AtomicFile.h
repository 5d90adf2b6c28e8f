#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <sys/types.h>

// The outcome of saving a stored file. A failure carries the reason in
// words ("no space left on device") and the file it concerns.
struct SaveResult
{
    bool ok = true;
    int error = 0;   // errno of the failing step, 0 when none applies
    QString reason;  // lower-case reason, without a final full stop
    QString path;    // the file that could not be saved

    explicit operator bool() const { return ok; }

    static SaveResult success() { return {}; }
    static SaveResult failure(const QString &path, const QString &reason, int error = 0);
    // The reason of an errno value, as a lower-case phrase.
    static QString reasonOf(int error);
};

// The message shown for a failed save of `what` ("the items list"):
// "Could not save the items list: no space left on device." followed by the
// file's path on its own line.
QString SaveFailureMessage(const QString &what, const SaveResult &result);

// The file operations the atomic writer uses. The real layer calls the C
// library; tests install a layer that fails one step to prove that a
// failure never damages the old file. Every function reports failure as
// the C library does (nullptr, a short count, -1 or EOF) with errno set.
class FileLayer
{
public:
    virtual ~FileLayer() = default;

    // Creates a new file that must not exist yet (O_EXCL), opened for writing.
    virtual FILE *createNew(const QByteArray &path, mode_t mode);
    virtual size_t write(FILE *file, const char *data, size_t size);
    virtual int flush(FILE *file);
    virtual int sync(FILE *file);
    virtual int close(FILE *file);
    virtual int rename(const QByteArray &from, const QByteArray &to);
    // Renames without replacing: fails with EEXIST when `to` exists (a
    // dangling link counts). Where the file system cannot rename so, the
    // file is linked onto the name and the old name removed.
    virtual int renameNoReplace(const QByteArray &from, const QByteArray &to);
    virtual int syncFolder(const QByteArray &folder);
    virtual int remove(const QByteArray &path);
};

// The layer in use: the one a test installed, else the real one.
FileLayer &fileLayer();
// Installs a layer (nullptr restores the real one). Not owned.
void setFileLayer(FileLayer *layer);

namespace AtomicFile {

// Replaces the content of `path` with `bytes`: writes a temporary file
// beside it, checks every write, flushes, syncs the file to disk, renames
// it over the target and syncs the folder. On any failure the old file is
// left as it was, the temporary file is removed and the reason returned.
// A symbolic link is followed (its target is replaced); a target that
// exists but is not a regular file (a folder, a FIFO, a device) is refused.
// The new file keeps the old one's permissions.
SaveResult write(const QString &path, const QByteArray &bytes);

// Creates `path` with `bytes` only when nothing is there: the content is
// written and synced as by write(), then put onto the name without
// replacing (FileLayer::renameNoReplace). A name that exists, even as a
// dangling link, is left as it is and gives the failure EEXIST, so a file
// another process made meanwhile is never replaced. `mode` is narrowed by
// the umask.
SaveResult writeNew(const QString &path, const QByteArray &bytes, mode_t mode = 0666);

} // namespace AtomicFile
