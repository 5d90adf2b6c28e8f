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

// The user's home folder and videos folder (home when there is none).
QString homeFolder();
QString videosFolder();

// Adds a trailing "/" when the path lacks one.
QString withTrailingSeparator(const QString &path);

} // namespace AppPaths
