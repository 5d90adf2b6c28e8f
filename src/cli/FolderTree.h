#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Walking folder trees for quorvane-convert --recursive and --watch.

// One file found below a walked folder.
struct TreeFile
{
    QString path;      // absolute path of the file
    QString subfolder; // its folder relative to the walked folder: "" or "a/b/"
};

struct FolderWalk
{
    QList<TreeFile> files;     // sorted by their path relative to the walked folder
    QStringList notFollowed;   // symbolic links to folders met on the way (never entered)
};

// Every file below `root` except hidden entries (a leading dot: the
// program's own staged outputs ".NAME.@HOST.PID-N.part", desktop metadata) and
// anything below `excluded` (the destination when it lies inside the tree;
// may be empty). Links to folders are listed in notFollowed and not
// entered, so a link loop cannot make the walk endless; links to files,
// pipes and devices are returned as files (the run says what they are).
// `recursive` false: the files directly in root only.
FolderWalk WalkFolder(const QString &root, const QString &excluded, bool recursive = true);

// True when `path` is `folder` or lies below it, both taken with their
// links resolved. A path that does not exist is compared as written.
bool IsInFolder(const QString &path, const QString &folder);

// A file a drop folder leaves alone: hidden (leading dot, which covers the
// staged outputs) or a temporary name of a copy in progress (".part",
// ".partial", ".tmp", ".crdownload", a trailing "~").
bool IsTemporaryFileName(const QString &fileName);
