#pragma once

#include "base/AtomicFile.h"

struct OptionsRecord;

// The options record in the settings store, read and written key by key
// through the one table of keys (options/OptionsKeys.h: under "General",
// "Events" and "IDv Tags" of the product's key), which gives each key's
// field, value text and default. The options window shows and edits the
// record it loads and hands it back to be saved; quorvane-convert loads
// g_Options once at its start.
namespace OptionsStore {

// What a load found besides the values.
struct Loaded
{
    // No items lists folder is stored: the record holds the default one
    // (the application folder's "Main/"), which may not exist yet.
    bool defaultItemsListsFolder = false;
};

// Fills the record from the store; nothing else is touched. A flag is off
// for an empty text and on for a number other than 0; a text that is no
// number leaves the record's flag as it was. Colours and the main window's
// size are whole numbers (0 when not); the player mode is 1 only for a
// stored "1". An empty items lists folder, or a sound file without a file
// name, takes its default.
Loaded Load(OptionsRecord &record);

// Writes every option the options window edits (flags as "1" or "0"; not
// the main window's size) in one locked write, so a full disk or a locked
// file leaves the stored options as they were. The caller says what failed.
SaveResult Save(const OptionsRecord &record);

// Writes the main window's outer size (twips) under "General".
SaveResult SaveMainSize(long width, long height);

} // namespace OptionsStore
