/*
 * Holds one compile-time table of stored options. Each entry pairs a settings sub-key and value
 * name with a member pointer into OptionsRecord, a read/write kind and, for paths, a function that
 * gives the default. Keys() hands out the table in write order, and KeyOf finds an entry by its
 * member pointer. A static_assert stops the build on any entry whose kind does not suit its
 * field's type, or that has a default where none belongs.
 */
#include "options/OptionsKeys.h"

#include "base/AppPaths.h"

#include <algorithm>

namespace OptionsStore {

QString DefaultItemsListsFolder()
{
    // The path is joined with a slash, so it ends in "/Main/"; nothing here creates the folder.
    return AppPaths::applicationFolder() + QStringLiteral("/Main/");
}

QString DefaultSoundFile()
{
    return AppPaths::inApplicationFolder(QStringLiteral("sound/notify.wav"));
}

namespace {

using Kind = OptionKey::Kind;
using R = OptionsRecord;

// The order is that of the writes: the options window's keys of "General",
// the main window's size, then "Events" and "IDv Tags".
constexpr OptionKey kKeys[] = {
    {"General", "chkDisplayPlayer", &R::bDisplayPlayer, Kind::Flag},
    {"General", "chkDisplayGridHotTrack", &R::bDisplayGridHotTrack, Kind::Flag},
    {"General", "chkDisplayTitle", &R::bDisplayTitle, Kind::Flag},
    {"General", "chkDisplayGridLine", &R::bDisplayGridLines, Kind::Flag},
    {"General", "picColor", &R::lAppColor, Kind::Number},
    {"General", "picTextColor", &R::lFontColor, Kind::Number},
    {"General", "chkCloseAddWindowAfterAddingFiles", &R::bCloseAddWindow, Kind::Flag},
    {"General", "chkDisplaySplash", &R::bDisplaySplash, Kind::Flag},
    {"General", "chkOpenAddMenu", &R::bOpenAddMenu, Kind::Flag},
    {"General", "VideoPlayerMode", &R::lPlayerMode, Kind::PlayerMode},
    {"General", "txtToPath", &R::sItemsListsFolder, Kind::Folder, &DefaultItemsListsFolder},
    {"General", "l_Width", &R::lWidth, Kind::WindowSize},
    {"General", "l_Height", &R::lHeight, Kind::WindowSize},
    {"Events", "chkOpenDestFolder", &R::bOpenDestFolder, Kind::Flag},
    {"Events", "chkTurnOffComputer", &R::bTurnOffComputer, Kind::Flag},
    {"Events", "chkPlaySound", &R::bPlaySound, Kind::Flag},
    {"Events", "txtPlayAtEnd", &R::sSoundFile, Kind::File, &DefaultSoundFile},
    {"Events", "chkNoticeApp", &R::bNoticeApp, Kind::Flag},
    {"Events", "txtAppNotice", &R::sNoticeApp, Kind::Text},
    {"IDv Tags", "txtIDvTitle", &R::sTagTitle, Kind::Text},
    {"IDv Tags", "txtIDvAuthor", &R::sTagAuthor, Kind::Text},
    {"IDv Tags", "txtIDvComment", &R::sTagComment, Kind::Text},
};

template <typename T>
constexpr bool Holds(const OptionKey &key)
{
    // True when the variant holds a pointer to a member of type T, so each kind can be checked
    // against the type of its field.
    return std::holds_alternative<T R::*>(key.member);
}

// A key's kind must suit its field's type, and only paths have a default.
constexpr bool KindFitsField(const OptionKey &key)
{
    switch (key.kind) {
    case Kind::Flag:
        return Holds<bool>(key) && !key.defaultValue;
    case Kind::Number:
    case Kind::WindowSize:
        // Colours are qint64 and window sizes are long in the record, so both field types pass
        // this check.
        return (Holds<long>(key) || Holds<qint64>(key)) && !key.defaultValue;
    case Kind::PlayerMode:
        return Holds<long>(key) && !key.defaultValue;
    case Kind::Text:
        return Holds<QString>(key) && !key.defaultValue;
    case Kind::Folder:
    case Kind::File:
        return Holds<QString>(key) && key.defaultValue;
    }
    return false;
}
// Every entry is checked at compile time, so a mismatched entry fails the build rather than
// misreading a value at run time.
static_assert(std::ranges::all_of(kKeys, KindFitsField));

} // namespace

std::span<const OptionKey> Keys()
{
    return kKeys;
}

const OptionKey *KeyOf(OptionKey::Member member)
{
    // Compares each entry's variant with member; a match needs the same alternative holding the
    // same member pointer. When nothing matches, the result is nullptr.
    const auto *found = std::ranges::find(kKeys, member, &OptionKey::member);
    return found == std::end(kKeys) ? nullptr : found;
}

} // namespace OptionsStore
