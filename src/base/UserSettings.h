#pragma once

#include "base/AtomicFile.h"

#include <QString>

// The small per-user settings area, addressed by application section,
// section and key (an INI file; see AppPaths::userSettingsFile).
namespace UserSettings {

QString GetSetting(const QString &appName, const QString &section, const QString &key,
                   const QString &defaultValue = QString());
// Saves one value; a failure keeps the old file and is shown to the user.
SaveResult SaveSetting(const QString &appName, const QString &section, const QString &key, const QString &value);

// The add-files dialog's last folder ("Pellory"/"path"/"last_path"),
// defaulting to the user's home folder.
QString LastAddPath();
void SetLastAddPath(const QString &value);

// The camera's capture file, defaulting to capture.avi in the user's
// videos folder (home when there is none).
QString CaptureFile();
void SetCaptureFile(const QString &value);

} // namespace UserSettings
