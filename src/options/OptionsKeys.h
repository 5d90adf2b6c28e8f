#pragma once

#include "options/OptionsRecord.h"

#include <QString>

#include <span>
#include <variant>

namespace OptionsStore {

// One stored option: its sub-key ("General", "Events", "IDv Tags") and value
// name in the settings store, the field of the options record that holds
// it, how its text is read and written, and for a path the value an
// unusable stored one gives.
struct OptionKey
{
    enum class Kind {
        Flag,       // bool; written "1"/"0". Read: empty is off, a number is
                    // on unless 0, any other text keeps the field as it was
        Number,     // whole number (a colour); written as decimal text, read
                    // as 0 when the text is no whole number
        WindowSize, // a Number written only with the main window's size,
                    // never with the options the window edits
        PlayerMode, // long; 1 only for a stored "1", else 0; written "1"/"0"
        Text,       // as stored
        Folder,     // a path as stored; an empty one gives the default
        File,       // a path as stored; one without a file name gives the default
    };
    using Member = std::variant<bool OptionsRecord::*, long OptionsRecord::*, qint64 OptionsRecord::*, QString OptionsRecord::*>;

    const char *section;
    const char *name;
    Member member;
    Kind kind;
    QString (*defaultValue)() = nullptr; // Folder and File only
};

// Every stored option, section by section, in the order they are written.
std::span<const OptionKey> Keys();

// The key of a field of the options record; every field has one.
const OptionKey *KeyOf(OptionKey::Member member);

// The items lists folder when none is stored: the application folder's
// "Main/".
QString DefaultItemsListsFolder();
// The end-of-job sound when none is stored: the application folder's
// sound/notify.wav.
QString DefaultSoundFile();

} // namespace OptionsStore
