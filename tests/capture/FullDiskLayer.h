#pragma once

#include "base/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>

// A disk that fills up: every file written through the file layer may grow
// to `room` bytes; a write that would grow it further writes what fits and
// fails with ENOSPC, as the system does. Rewriting bytes already in the file
// (a header at its start) still succeeds, since it needs no new space.
// Installed for its lifetime; safe to use from several threads.
class FullDiskLayer : public FileLayer
{
public:
    explicit FullDiskLayer(long long room)
        : m_room(room)
    {
        setFileLayer(this);
    }
    ~FullDiskLayer() override { setFileLayer(nullptr); }

    size_t write(FILE *file, const char *data, size_t size) override
    {
        std::lock_guard lock(m_lock);
        const long long at = ::ftello(file);
        const long long fits = at < 0 ? 0 : std::max(0LL, m_room - at);
        if (static_cast<long long>(size) <= fits)
            return FileLayer::write(file, data, size);
        ++failures;
        const size_t written = fits > 0 ? FileLayer::write(file, data, size_t(fits)) : 0;
        errno = ENOSPC;
        return written;
    }

    int failures = 0; // writes refused for want of room

private:
    std::mutex m_lock;
    long long m_room;
};
