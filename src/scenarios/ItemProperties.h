#pragma once

#include <QList>
#include <QString>
#include <QTime>

class ItemsModel;

// What part of an item a conversion takes, and the item's tag texts, as the
// item properties window reads them from and writes them into the item's
// grid cells (range text, range kind, start, length, size limit, tags).
// Stands without the window so that the rules are tested directly.
namespace ItemProperties {

// The largest size limit accepted, in MB (a dual-layer DVD).
constexpr int kMaxSizeLimitMB = 8616;

// The time pickers' display and the range column's time form.
QString TimeFormat(); // "HH:mm:ss"

enum class RangeKind { All, ByTime, BySize };

// The range and tags as the window's controls hold them.
struct Input
{
    RangeKind kind = RangeKind::All;
    QTime start = QTime(0, 0);  // "Start after:"
    QTime until = QTime(0, 0);  // "Until:"
    QString sizeText;           // "File size limit (MB):" as typed
    QString title, author, comment;
};

// Why a save was refused.
enum class Refusal { None, StartNotBeforeUntil, SizeEmpty, SizeTooLong };

// The message shown for a refusal (empty for None), blanks included.
QString RefusalMessage(Refusal refusal);
// The question of the previous and next buttons when changes are unsaved.
QString SaveChangesQuestion();

// Writes the input into the cells of `row`. First the item is reset (range
// kind "0", start, length and size empty, range text "All"); then the chosen
// range is checked and written, then the three tags. A refused range leaves
// the item reset and its tags untouched. A row outside the list changes
// nothing (and is not refused).
Refusal Save(ItemsModel &model, int row, const Input &input);

// The range stored in the cells of `row`, read in the window's order: a
// range kind "1" chooses the whole file, a start that is not empty chooses
// by time (start and start + length as times of day), a size that is not
// empty chooses by size. The last that applies wins; `chosen` is false when
// none applies (a reset item whose save was refused), and `input` keeps
// the kind it came with. The tags are copied too.
struct Stored
{
    Input input;
    bool chosen = false;
};
Stored Load(const ItemsModel &model, int row, const Input &base = Input());

// Whole seconds as a time of day, held within 00:00:00 and 23:59:59 (the
// pickers show a time of day; a longer item is shown at the day's end).
QTime TimeOfDay(qint64 seconds);
// A time of day as whole seconds since midnight (0 for an invalid time).
int SecondsOfDay(const QTime &time);
// The item's total play time (column "Time") as a time of day.
QTime TotalTime(const ItemsModel &model, int row);

// The size presets of the size list: entry text and the number it writes.
struct SizePreset
{
    QString entry;
    QString number;
};
const QList<SizePreset> &SizePresets();
// The number of a preset entry; empty for an unknown entry.
QString SizePresetNumber(const QString &entry);

// The file-name link's text: the display name cut to its first 40
// characters followed by "..." when longer.
QString ShortDisplayName(const QString &displayName);

} // namespace ItemProperties
