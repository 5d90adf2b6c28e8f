#pragma once

#include "base/AtomicFile.h"
#include "lists/ItemsModel.h"

#include <QPair>
#include <QString>
#include <QStringView>
#include <QVector>

#include <functional>

// The items list file (".flst"): the whole list is one line of records with
// nothing between them, followed by CR LF; an empty list is a lone CR LF.
// Each record is "<ITEM>" + 25 fields + "</ITEM>", each field "<Tag>" value
// "</Tag>" with no escaping (a value may contain CR LF: the file-information
// summary continues on the next physical line). Written as UTF-8; a file in
// the Windows code page reads as such (see TextFiles).
namespace ListFile {

// The field tags in file order and the grid column each field holds.
struct Field
{
    const char *tag;
    int column;
};
const QVector<Field> &Fields();

// The whole content of a text file read line by line, each line followed by
// CR LF, without the final CR LF when the text is at least 3 characters long.
// Empty when the file does not exist or cannot be read; for a file that
// exists but is refused (not a regular file, larger than the stored-file
// limit, unreadable) `problem` receives the message that says so.
QString ReadTextFile(const QString &path, QString *problem = nullptr);

// The same for the bytes of a file already read.
QString TextFileContent(const QString &text);

// The value between the first "<sTag>" of the record and the next "</sTag>"
// after it (case-sensitive). Empty for records of 4 characters or less and
// when the opening or the closing tag is missing.
QString TagValue(const QString &sTag, QStringView sRecord);

// One record and the whole list text (without the final CR LF).
QString BuildRecord(const ItemRow &item);
QString BuildListText(const ItemsModel &model);

// Writes the list to its file: the records followed by CR LF, atomically
// (AtomicFile). A failure, writing nothing, when the path is not an
// absolute file path (the tree's root key, an empty text) or the file
// cannot be written; the old file is then kept as it was.
SaveResult SaveGridToFile(const ItemsModel &model, const QString &path);

// Called while a list is read: the number of rows read so far and the number
// of records in the file. The caller may let pending window events run.
using Progress = std::function<void(int value, int maximum)>;

// The items of a list text. Records whose source is no longer an existing
// file are dropped; "Inc" "1" marks the item; a "Type" that is not a number
// leaves it without kind icon; every item starts with an empty bar (column
// 25 "0") and keeps its stored progress text.
QVector<ItemRow> ParseListText(const QString &text, const Progress &progress = {});

// Reads the list file at `path` (a missing file is an empty list) and
// appends its items to the model with one notification. Returns the number
// of rows added. The file is only read, never rewritten. A refused file
// adds nothing and `problem` receives the message.
int LoadListFile(ItemsModel &model, const QString &path, const Progress &progress = {}, QString *problem = nullptr);

// The records of the list file at `path` that loading leaves out because
// their source is not an existing file: the record's number (from 1) and
// its source path, so a caller can say what was left out.
QVector<QPair<int, QString>> LeftOutSources(const QString &path);

} // namespace ListFile
