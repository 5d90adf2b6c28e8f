/*
 * Reads and writes an item's range and tag cells in ItemsModel for the item properties window, and
 * converts the stored seconds to and from QTime. Save resets the range cells, validates and writes
 * the chosen range, and writes the tags only when the range was accepted, returning a Refusal
 * otherwise. Load reads the cells back with later kinds overriding earlier ones, starting from a
 * caller-given base. The message texts, size presets and display-name shortening are kept here
 * with those rules.
 */
#include "scenarios/ItemProperties.h"

#include "lists/ItemFormats.h"
#include "lists/ItemsModel.h"
#include "scenarios/ScenarioEngine.h"

#include <algorithm>
#include <cmath>

namespace ItemProperties {

namespace {

// 86399, the second of 23:59:59.
constexpr int kLastSecondOfDay = 24 * 3600 - 1;

QString WithBlanks(const char *text, int blanks)
{
    // Appends the given number of blanks after the message text.
    return QString::fromUtf8(text) + QString(blanks, QLatin1Char(' '));
}

// A cell holding whole seconds, read leniently ("60", " 60", "60.4").
qint64 CellSeconds(const QString &text)
{
    // The leading number is rounded to the nearest whole second: "60.4" gives 60 and "60.5" gives
    // 61, since llround rounds halves away from zero.
    return qint64(std::llround(ScenarioNumbers::LeadingNumber(text)));
}

void ResetRange(ItemsModel &model, int row)
{
    // A reset item stores kind "0"; Save overwrites it with "1" only for the whole-file range.
    model.SetCellText(row, ItemCol::RangeAll, QStringLiteral("0"));
    model.SetCellText(row, ItemCol::RangeStartTime, QString());
    model.SetCellText(row, ItemCol::RangeLengthTime, QString());
    model.SetCellText(row, ItemCol::RangeMB, QString());
    model.SetCellText(row, ItemCol::Range, QStringLiteral("All"));
}

Refusal SaveByTime(ItemsModel &model, int row, const Input &input)
{
    const int start = SecondsOfDay(input.start);
    const int end = SecondsOfDay(input.until);
    // Equal times are refused too. Start 01:00:00 with until 01:30:00 stores start 3600 and length
    // 1800.
    if (start >= end)
        return Refusal::StartNotBeforeUntil;
    model.SetCellText(row, ItemCol::RangeStartTime, QString::number(start));
    model.SetCellText(row, ItemCol::RangeLengthTime, QString::number(end - start));
    model.SetCellText(row, ItemCol::Range,
                      input.start.toString(TimeFormat()) + QStringLiteral(" - ") + input.until.toString(TimeFormat()));
    return Refusal::None;
}

Refusal SaveBySize(ItemsModel &model, int row, const Input &input)
{
    // A box holding only blanks looks empty to the user.
    if (input.sizeText.trimmed().isEmpty())
        return Refusal::SizeEmpty;
    // Only the leading number is compared: "8616" passes and "8617" is refused. The text is stored
    // exactly as typed.
    if (ScenarioNumbers::LeadingNumber(input.sizeText) > kMaxSizeLimitMB)
        return Refusal::SizeTooLong;
    model.SetCellText(row, ItemCol::RangeMB, input.sizeText);
    model.SetCellText(row, ItemCol::Range, input.sizeText + QStringLiteral(" MB"));
    return Refusal::None;
}

} // namespace

QString TimeFormat()
{
    return QStringLiteral("HH:mm:ss");
}

QString RefusalMessage(Refusal refusal)
{
    switch (refusal) {
    case Refusal::StartNotBeforeUntil:
        return WithBlanks("'Start after' field is more or an equel to the 'Until' field.", 9);
    case Refusal::SizeEmpty:
        return WithBlanks("'File size limit (MB)' field is empty.", 9);
    case Refusal::SizeTooLong:
        return WithBlanks("'File size limit (MB)' field is to long.", 9);
    case Refusal::None:
        break;
    }
    return QString();
}

QString SaveChangesQuestion()
{
    return WithBlanks("Save changes?", 27);
}

Refusal Save(ItemsModel &model, int row, const Input &input)
{
    // Rows count from 1, so row 0 or a row past Rows() returns None and writes nothing.
    if (row < 1 || row > model.Rows())
        return Refusal::None;
    // Resetting before validation is what leaves a refused item reset.
    ResetRange(model, row);
    Refusal refusal = Refusal::None;
    switch (input.kind) {
    case RangeKind::All:
        model.SetCellText(row, ItemCol::RangeAll, QStringLiteral("1"));
        break;
    case RangeKind::ByTime:
        refusal = SaveByTime(model, row, input);
        break;
    case RangeKind::BySize:
        refusal = SaveBySize(model, row, input);
        break;
    }
    if (refusal != Refusal::None)
        return refusal;
    model.SetCellText(row, ItemCol::TagTitle, input.title);
    model.SetCellText(row, ItemCol::TagAuth, input.author);
    model.SetCellText(row, ItemCol::TagComment, input.comment);
    return Refusal::None;
}

Stored Load(const ItemsModel &model, int row, const Input &base)
{
    // Starting from base means fields with no stored value keep the caller's values.
    Stored stored{base, false};
    Input &in = stored.input;
    if (model.CellText(row, ItemCol::RangeAll) == QLatin1String("1")) {
        in.kind = RangeKind::All;
        stored.chosen = true;
    }
    const QString start = model.CellText(row, ItemCol::RangeStartTime);
    if (!start.isEmpty()) {
        const qint64 from = CellSeconds(start);
        in.kind = RangeKind::ByTime;
        in.start = TimeOfDay(from);
        // The end is clamped to the day: start 82800 plus length 7200 gives 90000, which is shown
        // as 23:59:59.
        in.until = TimeOfDay(from + CellSeconds(model.CellText(row, ItemCol::RangeLengthTime)));
        stored.chosen = true;
    }
    const QString size = model.CellText(row, ItemCol::RangeMB);
    if (!size.isEmpty()) {
        in.kind = RangeKind::BySize;
        in.sizeText = size;
        stored.chosen = true;
    }
    in.title = model.CellText(row, ItemCol::TagTitle);
    in.author = model.CellText(row, ItemCol::TagAuth);
    in.comment = model.CellText(row, ItemCol::TagComment);
    return stored;
}

QTime TimeOfDay(qint64 seconds)
{
    // Clamping before the int cast keeps the value in range; a negative count gives 00:00:00.
    return QTime(0, 0).addSecs(int(std::clamp<qint64>(seconds, 0, kLastSecondOfDay)));
}

int SecondsOfDay(const QTime &time)
{
    // Integer division drops the milliseconds, so 00:00:01.999 gives 1.
    return time.isValid() ? time.msecsSinceStartOfDay() / 1000 : 0;
}

QTime TotalTime(const ItemsModel &model, int row)
{
    return TimeOfDay(TimeTextToSeconds(model.CellText(row, ItemCol::Time)));
}

const QList<SizePreset> &SizePresets()
{
    // The list is built once, on the first call.
    static const QList<SizePreset> presets{
        {QStringLiteral("8.6 GB DVD-9"), QStringLiteral("8616")},
        {QStringLiteral("4.3 GB DVD-5"), QStringLiteral("4308")},
        {QStringLiteral("700 MB CD"), QStringLiteral("718")},
        {QStringLiteral("650 MB CD"), QStringLiteral("666")},
        {QStringLiteral("350 MB"), QStringLiteral("350")},
    };
    return presets;
}

QString SizePresetNumber(const QString &entry)
{
    // Only an exact, case-sensitive match of the entry text gives a number.
    for (const SizePreset &preset : SizePresets())
        if (preset.entry == entry)
            return preset.number;
    return QString();
}

QString ShortDisplayName(const QString &displayName)
{
    constexpr int kMaxShown = 40;
    // A 41-character name gives its first 40 characters plus "...", 43 in all.
    if (displayName.size() > kMaxShown)
        return displayName.left(kMaxShown) + QStringLiteral("...");
    return displayName;
}

} // namespace ItemProperties
