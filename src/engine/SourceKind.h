#pragma once

#include <QString>

// Why a path given as a source is not a media file that can be read: a
// folder, a named pipe, a device, a socket or a symbolic link that leads
// nowhere. Empty for a regular file (directly or through a link) and for a
// path where nothing exists (the caller reports a missing file its own way).
// Opening a pipe or a device would block or read without end, so these are
// refused before the engine sees them.
QString NotAMediaFileReason(const QString &path);
