#pragma once

#include "base/DestinationFolder.h"
#include "engine/DestinationFormats.h" // FormatExtensionToken

#include <QDateTime>
#include <QLocale>
#include <QString>

// File names of converted and joined outputs. Paths use "/" as their
// separator. The destination folder checks are in base/DestinationFolder.h,
// the extension token of a format text in engine/DestinationFormats.h.

// The text after the last "/" (the whole text when there is none).
QString FileNameOfPath(const QString &path);
// The text after the last "." (the whole name when there is no ".").
QString FileExtension(const QString &name);
// Every dot-separated part of the name but the last, joined without a
// separator: "my.clip.avi" gives "myclip". A name without "." is all base
// name ("README" gives "README"), so its output is never a hidden ".avi".
QString FileBaseName(const QString &name);

// What the converter's placeholders stand for, for one item.
struct NamingItem
{
    long number = 1;     // the item's row in the list, from 1
    QString displayName; // the item's name column
    QString convertTo;   // the scenario's destination format text
};

// "[123]", "[file_name]", "[source_extension]", "[convert_extension]"
// replaced in that order, letter case kept.
QString ExpandTagText(const QString &text, const NamingItem &item);

// The converter's output file name (no folder) from the scenario's template:
// the placeholders expanded, then the whole name in lower case. A name never
// reaches outside the destination folder: "/" and NUL become "_", and a name
// made only of dots gives an empty name, which callers refuse.
QString BuildDestinationName(const QString &nameTemplate, const NamingItem &item);

// The joiner's output file name: "[source_extension]" (the template's own
// extension), "[dest_extension]", "[time]" (HH-mm-ss) and "[date]" (the
// locale's short date with "/" as "-") replaced, then lower case. Folder
// separators are made harmless as in BuildDestinationName.
QString BuildJoinedFileName(const QString &nameTemplate, const QString &convertTo,
                            const QDateTime &now = QDateTime::currentDateTime(),
                            const QLocale &locale = QLocale::system());
