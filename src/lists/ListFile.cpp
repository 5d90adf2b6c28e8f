/*
 * Reads and writes the items list text: each item becomes "<ITEM>", then its 25 "<Tag>value</Tag>"
 * fields in the order of Fields(), then "</ITEM>". Saving builds the whole text from the model and
 * hands it to an atomic write. Loading reads the file, splits it at every "<ITEM>", drops records
 * whose source is no longer a file, and parses the rest into ItemRow values that the model
 * receives in one append. Tag strings are built once and reused for every record, and a progress
 * callback reports every 250 parsed items and once at the end.
 */
#include "lists/ListFile.h"

#include "base/TextFiles.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace ListFile {

namespace {

const QString kItemOpen = QStringLiteral("<ITEM>");
const QString kItemClose = QStringLiteral("</ITEM>");
const QString kLineEnd = QStringLiteral("\r\n");
// Parsed items between two progress calls.
constexpr int kProgressStep = 250;

// The value between "<tag>" and the next "</tag>"; see TagValue.
QString valueBetween(QStringView record, const QString &open, const QString &close)
{
    // Only the first opening tag counts, and the closing tag is searched after it;
    // "<Time>00:05:07</Time>" gives "00:05:07".
    const qsizetype start = record.indexOf(open);
    if (start < 0)
        return QString();
    const qsizetype valueStart = start + open.size();
    const qsizetype end = record.indexOf(close, valueStart);
    if (end < 0)
        return QString();
    return record.mid(valueStart, end - valueStart).toString();
}

struct TagPair
{
    QString open;
    QString close;
    int column;
};

const QVector<TagPair> &tagPairs()
{
    // Built on first use and kept, so parsing a large list does not rebuild the 50 tag strings for
    // each record.
    static const QVector<TagPair> pairs = [] {
        QVector<TagPair> list;
        for (const Field &field : Fields()) {
            const QString tag = QLatin1String(field.tag);
            list.append({QLatin1Char('<') + tag + QLatin1Char('>'), QStringLiteral("</") + tag + QLatin1Char('>'),
                         field.column});
        }
        return list;
    }();
    return pairs;
}

ItemRow parseRecord(QStringView piece)
{
    ItemRow item;
    for (const TagPair &field : tagPairs()) {
        const QString value = valueBetween(piece, field.open, field.close);
        // Anything but exactly "1", including an empty or missing field, reads as unmarked.
        if (field.column == ItemCol::Inc)
            item.incIcon = value == QLatin1String("1") ? ItemIcon::Marked : ItemIcon::Unmarked;
        else if (field.column == ItemCol::Type) {
            bool ok = false;
            // A saved "-1" reads back as ItemIcon::None; text that is not a number also becomes
            // None.
            const int icon = value.trimmed().toInt(&ok);
            item.typeIcon = ok ? icon : ItemIcon::None;
        } else
            item[field.column] = value;
    }
    // Set after the loop, so it replaces the COL_PERCENT value read from the record.
    item[ItemCol::Percent] = QStringLiteral("0"); // every loaded item starts with an empty bar
    return item;
}

} // namespace

const QVector<Field> &Fields()
{
    static const QVector<Field> fields = {
        {"Inc", ItemCol::Inc},
        {"Type", ItemCol::Type},
        {"Item Name", ItemCol::File},
        {"Time", ItemCol::Time},
        {"Size", ItemCol::Size},
        {"Progress", ItemCol::Progress},
        {"Source", ItemCol::Source},
        {"Range", ItemCol::Range},
        {"RangeAll", ItemCol::RangeAll},
        {"RangeStart", ItemCol::RangeStartTime},
        {"RangeLen", ItemCol::RangeLengthTime},
        {"RangeMB", ItemCol::RangeMB},
        {"Info", ItemCol::FileInfo},
        {"TagTitle", ItemCol::TagTitle},
        {"TagAuth", ItemCol::TagAuth},
        {"TagComment", ItemCol::TagComment},
        {"VidCodec", ItemCol::VideoCodec},
        {"VidResolution", ItemCol::VideoResolution},
        {"VidFPS", ItemCol::VideoFps},
        {"VidBitrate", ItemCol::VideoBitrate},
        {"AudCodec", ItemCol::AudioCodec},
        {"AudSamples", ItemCol::AudioSample},
        {"AudBitrate", ItemCol::AudioBitrate},
        {"AudChannels", ItemCol::AudioChannels},
        {"COL_PERCENT", ItemCol::Percent},
    };
    return fields;
}

QString TextFileContent(const QString &content)
{
    const QStringList lines = TextFiles::splitLines(content);
    QString text;
    qsizetype total = 0;
    for (const QString &line : lines)
        total += line.size() + 2;
    text.reserve(total);
    for (const QString &line : lines) {
        text += line;
        text += kLineEnd;
    }
    // Removes the last CR LF: the single line "ab" gives "ab\r\n" (4 characters) and then "ab". A
    // lone empty line stays "\r\n".
    if (text.size() >= 3)
        text.chop(2);
    return text;
}

QString ReadTextFile(const QString &path, QString *problem)
{
    const TextFiles::TextRead read = TextFiles::readTextFile(path);
    if (problem)
        *problem = read.file.refused() ? ReadFailureMessage(QStringLiteral("the items list"), read.file) : QString();
    return read.file.read() ? TextFileContent(read.text) : QString();
}

QString TagValue(const QString &sTag, QStringView sRecord)
{
    if (sRecord.size() <= 4)
        return QString();
    const QString open = QLatin1Char('<') + sTag + QLatin1Char('>');
    return valueBetween(sRecord, open, QStringLiteral("</") + sTag + QLatin1Char('>'));
}

namespace {

void appendRecord(QString &out, const ItemRow &item)
{
    out += kItemOpen;
    for (const Field &field : Fields()) {
        const QLatin1String tag(field.tag);
        out += QLatin1Char('<');
        out += tag;
        out += QLatin1Char('>');
        // Icon columns are written as numbers, such as "<Inc>1</Inc>" or "<Type>-1</Type>" for an
        // item without a kind.
        if (field.column == ItemCol::Inc)
            out += QString::number(item.incIcon);
        else if (field.column == ItemCol::Type)
            out += QString::number(item.typeIcon);
        else
            out += item[field.column];
        out += QLatin1String("</");
        out += tag;
        out += QLatin1Char('>');
    }
    out += kItemClose;
}

} // namespace

QString BuildRecord(const ItemRow &item)
{
    QString record;
    appendRecord(record, item);
    return record;
}

QString BuildListText(const ItemsModel &model)
{
    QString text;
    // An estimate of 512 characters per record, so appending seldom reallocates.
    text.reserve(qsizetype(model.Rows()) * 512);
    for (int row = 1; row <= model.Rows(); ++row)
        appendRecord(text, model.RowRef(row));
    return text;
}

SaveResult SaveGridToFile(const ItemsModel &model, const QString &path)
{
    // An empty or relative path, such as the tree's root key, fails with EINVAL before anything is
    // written.
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return SaveResult::failure(path, QStringLiteral("no list file is selected"), EINVAL);
    // The final CR LF follows the records; for an empty model the file holds only CR LF.
    return TextFiles::writeTextAtomic(path, BuildListText(model) + kLineEnd);
}

QVector<ItemRow> ParseListText(const QString &text, const Progress &progress)
{
    QVector<QStringView> pieces;
    for (QStringView piece : QStringView(text).split(kItemOpen))
        pieces.append(piece);
    // The first piece is whatever precedes the first "<ITEM>", so there is one record fewer than
    // there are pieces.
    const int maximum = pieces.isEmpty() ? 0 : int(pieces.size() - 1);
    QVector<ItemRow> items;
    for (int i = 1; i < pieces.size(); ++i) {
        const QStringView piece = pieces[i];
        // Pieces of 4 characters or fewer are skipped; TagValue would give nothing for them
        // anyway.
        if (piece.size() <= 4)
            continue;
        const QString source = TagValue(QStringLiteral("Source"), piece);
        if (source.isEmpty() || !QFileInfo(source).isFile())
            continue; // the source is gone: the item is dropped
        items.append(parseRecord(piece));
        // With 600 kept items the callback runs at 250 and 500, then once more with 600 after the
        // loop; maximum also counts the dropped records.
        if (progress && items.size() % kProgressStep == 0)
            progress(int(items.size()), maximum);
    }
    if (progress)
        progress(int(items.size()), maximum);
    return items;
}

QVector<QPair<int, QString>> LeftOutSources(const QString &path)
{
    const QString text = ReadTextFile(path);
    QVector<QPair<int, QString>> leftOut;
    int record = 0;
    // mid(1) skips the text before the first record. Only pieces longer than 4 characters are
    // numbered, so record n matches the n-th record ParseListText examines.
    for (QStringView piece : QStringView(text).split(kItemOpen).mid(1)) {
        if (piece.size() <= 4)
            continue;
        ++record;
        const QString source = TagValue(QStringLiteral("Source"), piece);
        if (source.isEmpty() || !QFileInfo(source).isFile())
            leftOut.append({record, source});
    }
    return leftOut;
}

int LoadListFile(ItemsModel &model, const QString &path, const Progress &progress, QString *problem)
{
    QVector<ItemRow> items = ParseListText(ReadTextFile(path, problem), progress);
    const int added = int(items.size());
    // The model announces all new rows in a single insertion.
    model.AppendRows(std::move(items));
    return added;
}

} // namespace ListFile
