#include "base/NoReplaceMove.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

} // namespace

int MoveWithoutReplacing(const char *from, const char *to, NoReplaceWay first)
{
    int err = 0;
    if (first == NoReplaceWay::Rename) {
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
            return 0;
        err = errno;
        if (!unsupported(err))
            return err;
    }
    // A file system without the no-replace rename (some network and FUSE
    // ones): a hard link fails when the name exists.
    if (first != NoReplaceWay::Claim) {
        if (::link(from, to) == 0) {
            ::unlink(from);
            return 0;
        }
        err = errno;
        if (!unsupported(err) && err != EPERM && err != EMLINK)
            return err;
    }
    // No hard links either (FAT): claim the name with an exclusive create,
    // then rename onto the claimed (empty, own) file.
    const int fd = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    ::close(fd);
    if (::rename(from, to) == 0)
        return 0;
    err = errno;
    ::unlink(to);
    return err;
}
