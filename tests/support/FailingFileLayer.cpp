/*
 * Wraps FileLayer so that one chosen file step fails with a chosen errno while every other step
 * runs normally. Building it installs it as the file layer, and destroying it clears that setting
 * again. Each failing call raises the failures count.
 */
#include "support/FailingFileLayer.h"

#include <cerrno>

FailingFileLayer::FailingFileLayer(Step step, int error)
    : m_step(step)
    , m_error(error)
{
    // The layer is active only while this object lives, so it must outlive the code under test.
    setFileLayer(this);
}

FailingFileLayer::~FailingFileLayer()
{
    setFileLayer(nullptr);
}

QString FailingFileLayer::name(Step step)
{
    switch (step) {
    case Step::None:
        return QStringLiteral("none");
    case Step::Create:
        return QStringLiteral("create");
    case Step::Write:
        return QStringLiteral("write");
    case Step::Flush:
        return QStringLiteral("flush");
    case Step::Sync:
        return QStringLiteral("fsync");
    case Step::Close:
        return QStringLiteral("close");
    case Step::Rename:
        return QStringLiteral("rename");
    case Step::SyncFolder:
        return QStringLiteral("fsync folder");
    }
    return QString();
}

bool FailingFileLayer::fails(Step step)
{
    if (step != m_step)
        return false;
    // Every matching call fails, not only the first, and each one is counted.
    ++failures;
    errno = m_error;
    return true;
}

FILE *FailingFileLayer::createNew(const QByteArray &path, mode_t mode)
{
    return fails(Step::Create) ? nullptr : FileLayer::createNew(path, mode);
}

size_t FailingFileLayer::write(FILE *file, const char *data, size_t size)
{
    if (fails(Step::Write)) {
        // Half the data reaches the file, as on a disk that fills up.
        FileLayer::write(file, data, size / 2);
        // errno is set again because the real write, which still runs here, may have changed it.
        errno = m_error;
        return size / 2;
    }
    return FileLayer::write(file, data, size);
}

int FailingFileLayer::flush(FILE *file)
{
    return fails(Step::Flush) ? EOF : FileLayer::flush(file);
}

int FailingFileLayer::sync(FILE *file)
{
    return fails(Step::Sync) ? -1 : FileLayer::sync(file);
}

int FailingFileLayer::close(FILE *file)
{
    if (m_step == Step::Close) {
        // The real stream is closed before the failure is reported, so a failed close does not
        // leave the file open.
        FileLayer::close(file); // the stream is gone either way, as with fclose
        return fails(Step::Close) ? EOF : 0;
    }
    return FileLayer::close(file);
}

int FailingFileLayer::rename(const QByteArray &from, const QByteArray &to)
{
    // Both rename calls fail under the same Rename step.
    return fails(Step::Rename) ? -1 : FileLayer::rename(from, to);
}

int FailingFileLayer::renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    return fails(Step::Rename) ? -1 : FileLayer::renameNoReplace(from, to);
}

int FailingFileLayer::syncFolder(const QByteArray &folder)
{
    return fails(Step::SyncFolder) ? -1 : FileLayer::syncFolder(folder);
}
