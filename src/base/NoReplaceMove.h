#pragma once

// Moving a file onto a name only while nothing has that name, on any file
// system: the one way every save that keeps what is there takes.

enum class NoReplaceWay { Rename, Link, Claim };

// Moves `from` onto `to` only while `to` does not exist: 0, EEXIST when it
// exists (nothing moved), or another system error number. The ways, each
// taken when the file system does not support the one before: renameat2
// with RENAME_NOREPLACE; link and unlink; an exclusive create of `to` and a
// rename onto it (file systems without hard links). `first` skips the
// earlier ones (for tests).
int MoveWithoutReplacing(const char *from, const char *to, NoReplaceWay first = NoReplaceWay::Rename);
