#pragma once

#include <QString>
#include <QVector>

// The items lists folder: one ".flst" file per list. This is the data side
// of the lists tree of the main window (its nodes, the new, remove and
// rename rules); the tree widget only shows what these functions return.
namespace ItemsLists {

// Key of the tree's root node: "##MAINITEMS" followed by the folder path.
QString RootKey(const QString &folder);
// True when a node key is the root's (begins with "##MAIN").
bool IsMainNode(const QString &sStr);

// A list's node text: every dot-separated part of the file name but the last,
// joined without separator ("my.old.list.flst" gives "myoldlist"); empty for
// a name without ".".
QString FileBaseName(const QString &name);

// The first free name "New Items List <n>.flst" (n = 1, 2, ...) in sDir.
QString NewListFileName(const QString &sDir);

// One list node: key = full path of the list file, text = FileBaseName.
struct ListEntry
{
    QString key;
    QString text;
};

// Order of the list nodes: by text, regardless of case.
bool ListEntryLess(const ListEntry &a, const ListEntry &b);

// The lists of a folder, sorted by text. When the folder holds no file at
// all (or does not exist) it is created with its missing parents and an
// empty list "New Items List 1.flst" is put in it first. Every (non-hidden)
// file whose name ends in ".flst" (any case) is a list; a backup such as
// "0.flst.bak" is not. An empty result means the
// folder could not be made or held only other files: the caller then makes a
// new list (CreateNewList).
QVector<ListEntry> ScanListsFolder(const QString &folder);

// Creates the next "New Items List <n>.flst" empty (0 bytes) in the folder.
// The entry's key is empty when the file cannot be created.
ListEntry CreateNewList(const QString &folder);

// True when the list file holds at least one record.
bool ListHasRecords(const QString &path);
// The question asked before a list with items is removed.
QString RemoveListQuestion(const QString &path);
// Deletes a list's file; a file that is already gone counts as deleted.
bool RemoveListFile(const QString &path);

// Outcome of renaming a list.
enum class RenameResult { Renamed, Unchanged, Empty, Illegal, Exists, Failed };

// The characters a list name may not contain: ? * : > < | \ / and ".
bool HasIllegalNameCharacter(const QString &name);

// Renames the list file `oldPath`, shown as `currentText`, to the typed name:
// blanks are trimmed from both ends (`name` receives the trimmed text); an
// empty name, an illegal character, or an existing file or folder of the new
// path refuse; the same name changes nothing. On Renamed, `newPath` is the
// old file's folder, the name and ".flst".
RenameResult RenameList(const QString &oldPath, const QString &currentText, QString &name, QString *newPath);

// The message shown for a refused rename (empty for Renamed, Unchanged).
QString RenameMessage(RenameResult result);

} // namespace ItemsLists
