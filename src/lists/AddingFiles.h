#pragma once

#include "lists/ItemsModel.h"

#include <QString>
#include <QStringList>

class ItemsGrid;
class MediaEngine;
struct OptionsRecord;

// What adding a file to an items list needs without a window: the new row
// from the engine's information, the names and checks. The adding window
// (frmStat) and quorvane-convert both use them.

// The tags a new item starts with, in a list or in a run of
// quorvane-convert: the options' default title, author and comment (their
// placeholders are expanded when the item's job is set up).
struct ItemTags
{
    QString title;
    QString author;
    QString comment;
};
ItemTags NewItemTags(const OptionsRecord &options);

// A new marked row for the file the engine opened last: name, time, size,
// source, whole-file range, file information, the given tags and the
// engine's stream details.
ItemRow NewItemRow(const QString &path, const MediaEngine &engine, const ItemTags &tags);

// The information summary of the file the engine opened last.
QString GetFileInfo(const MediaEngine &engine);

// The path with the first occurrence of each of : ? < > \ / * | removed.
QString getLegaName(const QString &sPath);

// True when a row's source path (column 8) equals sPath exactly.
bool IsAlreadyInList(const ItemsGrid &grid, const QString &sPath);

// Keeps the paths that name files longer than 0 bytes (folders are dropped).
QStringList ExistingNonEmptyFiles(const QStringList &paths);
