#pragma once

#include "base/AtomicFile.h"

#include <QString>

// A file layer whose chosen step fails with the chosen errno (a full disk
// by default); every other step does the real work. Installed for its
// lifetime.
class FailingFileLayer : public FileLayer
{
public:
    enum class Step { None, Create, Write, Flush, Sync, Close, Rename, SyncFolder };

    explicit FailingFileLayer(Step step, int error = 28 /* ENOSPC */);
    ~FailingFileLayer() override;

    // Names for data-driven tests: "create", "write", "flush", ...
    static QString name(Step step);

    FILE *createNew(const QByteArray &path, mode_t mode) override;
    size_t write(FILE *file, const char *data, size_t size) override;
    int flush(FILE *file) override;
    int sync(FILE *file) override;
    int close(FILE *file) override;
    int rename(const QByteArray &from, const QByteArray &to) override;
    int renameNoReplace(const QByteArray &from, const QByteArray &to) override;
    int syncFolder(const QByteArray &folder) override;

    int failures = 0; // how often the step failed

private:
    bool fails(Step step);
    Step m_step;
    int m_error;
};
