#pragma once

#include <QString>

// Where the program keeps its files on this machine.
namespace AppPaths {

// The application folder: $QUORVANE_HOME, else $XDG_DATA_HOME/Quorvane
// (~/.local/share/Quorvane). Returned without a trailing separator.
QString applicationFolder();

// The application folder followed by "/" and the given relative path.
QString inApplicationFolder(const QString &relative);

// The machine-wide settings file: $QUORVANE_SETTINGS, else
// $XDG_CONFIG_HOME/Delvantic/Quorvane/settings.reg.
QString settingsFile();

// The per-user settings file: user.ini beside the settings file when
// $QUORVANE_SETTINGS is set, else $XDG_CONFIG_HOME/Quorvane/user.ini.
QString userSettingsFile();

// The folder of the data the program ships (stock scenarios in scens/,
// help pages in help/, the notification sound in sound/):
// $QUORVANE_DATA_DIR, else share/quorvane beside the folder of the running
// program (/usr/bin/quorvane reads /usr/share/quorvane). It is found from
// the program's own location, so an installed tree works wherever it is
// unpacked. Empty when neither is set up (a build tree).
QString dataFolder();

// A shipped data file or folder by its path below the data folder
// ("scens", "sound/notify.wav"): there when the data folder holds it, else
// the copy built into the program (":/scens"), so a program run from its
// build tree needs no installed data.
QString dataPath(const QString &relative);

// The user's home folder and videos folder (home when there is none).
QString homeFolder();
QString videosFolder();

// Adds a trailing "/" when the path lacks one.
QString withTrailingSeparator(const QString &path);

} // namespace AppPaths
