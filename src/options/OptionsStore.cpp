#include "options/OptionsStore.h"

#include "base/ProductProfile.h"
#include "base/RegistryRoutines.h"
#include "options/OptionsKeys.h"
#include "options/OptionsRecord.h"

#include <variant>

namespace {

using OptionsStore::OptionKey;
using Kind = OptionKey::Kind;

// A stored flag: empty is off, a number is on when not 0, anything else
// keeps `current`.
bool StoredFlag(const QString &stored, bool current)
{
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return false;
    bool ok = false;
    const double n = text.toDouble(&ok);
    return ok ? n != 0 : current;
}

QString FlagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString FileNamePart(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Reading a key's stored text into its field, by the field's type; a path
// answers true when it took its default.
bool ReadInto(const OptionKey &, const QString &stored, bool &field)
{
    field = StoredFlag(stored, field);
    return false;
}

bool ReadInto(const OptionKey &key, const QString &stored, long &field)
{
    if (key.kind == Kind::PlayerMode)
        field = stored == QLatin1String("1") ? 1 : 0;
    else
        field = stored.trimmed().toLong();
    return false;
}

bool ReadInto(const OptionKey &, const QString &stored, qint64 &field)
{
    field = stored.trimmed().toLongLong();
    return false;
}

bool ReadInto(const OptionKey &key, const QString &stored, QString &field)
{
    const bool unusable = (key.kind == Kind::Folder && stored.isEmpty())
                          || (key.kind == Kind::File && FileNamePart(stored).isEmpty());
    field = unusable ? key.defaultValue() : stored;
    return unusable;
}

// The text a field is stored as, by the field's type.
QString StoredText(const OptionKey &, bool on)
{
    return FlagText(on);
}

QString StoredText(const OptionKey &key, long value)
{
    return key.kind == Kind::PlayerMode ? FlagText(value == 1) : QString::number(value);
}

QString StoredText(const OptionKey &, qint64 value)
{
    return QString::number(value);
}

QString StoredText(const OptionKey &, const QString &text)
{
    return text;
}

// Writes the keys of the main window's size, or all the others, in one
// locked write.
SaveResult WriteKeys(const OptionsRecord &o, bool windowSize)
{
    QVector<RegistryRoutines::Write> writes;
    for (const OptionKey &key : OptionsStore::Keys()) {
        if ((key.kind == Kind::WindowSize) != windowSize)
            continue;
        const QString text = std::visit([&](auto member) { return StoredText(key, o.*member); }, key.member);
        writes.append({QLatin1String(key.section), QLatin1String(key.name), text, RegistryRoutines::REG_SZ});
    }
    return RegistryRoutines().SetRegistryValues(writes);
}

} // namespace

OptionsStore::Loaded OptionsStore::Load(OptionsRecord &record)
{
    Loaded loaded;
    for (const OptionKey &key : Keys()) {
        const RegistryRoutines reg(ProductKeyPath(), QLatin1String(key.section));
        const QString stored = reg.GetText(QLatin1String(key.name));
        const bool tookDefault = std::visit([&](auto member) { return ReadInto(key, stored, record.*member); }, key.member);
        if (tookDefault && key.kind == Kind::Folder)
            loaded.defaultItemsListsFolder = true;
    }
    return loaded;
}

SaveResult OptionsStore::Save(const OptionsRecord &record)
{
    return WriteKeys(record, false);
}

SaveResult OptionsStore::SaveMainSize(long width, long height)
{
    OptionsRecord size;
    size.lWidth = width;
    size.lHeight = height;
    return WriteKeys(size, true);
}
