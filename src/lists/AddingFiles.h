#pragma once

#include "lists/ItemsModel.h"

#include <QString>
#include <QStringList>

class ItemsGrid;
class MediaEngine;

// What adding a file to an items list needs without a window: the new row
// from the engine's information, the names and checks. The adding window
// (frmStat) and quorvane-convert both use them.

// A new marked row for the file the engine opened last: name, time, size,
// source, whole-file range, file information, the default tags of the
// options and the engine's stream details.
ItemRow NewItemRow(const QString &path, const MediaEngine &engine);

// The information summary of the file the engine opened last.
QString GetFileInfo(const MediaEngine &engine);

// The path with the first occurrence of each of : ? < > \ / * | removed.
QString getLegaName(const QString &sPath);

// True when a row's source path (column 8) equals sPath exactly.
bool IsAlreadyInList(const ItemsGrid &grid, const QString &sPath);

// Keeps the paths that name files longer than 0 bytes (folders are dropped).
QStringList ExistingNonEmptyFiles(const QStringList &paths);
