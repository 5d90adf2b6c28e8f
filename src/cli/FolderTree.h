#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <dirent.h>

// Walking folder trees for quorvane-convert --recursive and --watch.

// One file found below a walked folder, or an entry the walk could not
// take (a folder it cannot read, a name it cannot open): then `problem`
// says why, and the run counts it as failed.
struct TreeFile
{
    QString path;      // absolute path of the file
    QString subfolder; // its folder relative to the walked folder: "" or "a/b/"
    QString problem = {}; // a whole sentence, e.g. "The folder cannot be read: Permission denied."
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
// `recursive` false: the files directly in root only. A folder that cannot
// be read (root among them), and an entry whose name is not valid UTF-8
// (it could not be opened by its name), are among the files with their
// problem.
FolderWalk WalkFolder(const QString &root, const QString &excluded, bool recursive = true);

// How the walk opens a folder: opendir unless a test installs another
// (root reads every folder, so a test refuses one this way). nullptr
// restores opendir.
using FolderOpener = DIR *(*)(const char *path);
void SetFolderOpener(FolderOpener opener);

// Why a path cannot be opened because of its name's encoding, or nothing.
// File names are bytes; one whose bytes are not UTF-8 reaches the program
// with U+FFFD in their place and names nothing. So a path holding U+FFFD
// under which nothing exists is such a name.
QString NameEncodingProblem(const QString &path);

// True when `path` is `folder` or lies below it, both taken with their
// links resolved. A path that does not exist is compared as written.
bool IsInFolder(const QString &path, const QString &folder);

// A file a drop folder leaves alone: hidden (leading dot, which covers the
// staged outputs) or a temporary name of a copy in progress (".part",
// ".partial", ".tmp", ".crdownload", a trailing "~").
bool IsTemporaryFileName(const QString &fileName);
