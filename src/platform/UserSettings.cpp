/*
 * Reads and writes string settings in one INI file named by AppPaths, under keys built as
 * appName/section/key. Each call opens its own QSettings, and SaveSetting syncs at once so the
 * value is in the file before it returns. The named getters and setters fix the app, section and
 * key for the last added path and the capture file, with defaults taken from the home and videos
 * folders.
 */
#include "platform/UserSettings.h"

#include "core/ProductProfile.h"
#include "platform/AppPaths.h"

#include <QSettings>

namespace UserSettings {

namespace {
QString keyPath(const QString &appName, const QString &section, const QString &key)
{
    // For example "A", "path", "last_path" gives "A/path/last_path".
    return appName + QLatin1Char('/') + section + QLatin1Char('/') + key;
}
} // namespace

QString GetSetting(const QString &appName, const QString &section, const QString &key, const QString &defaultValue)
{
    QSettings settings(AppPaths::userSettingsFile(), QSettings::IniFormat);
    return settings.value(keyPath(appName, section, key), defaultValue).toString();
}

void SaveSetting(const QString &appName, const QString &section, const QString &key, const QString &value)
{
    QSettings settings(AppPaths::userSettingsFile(), QSettings::IniFormat);
    settings.setValue(keyPath(appName, section, key), value);
    settings.sync();
}

QString LastAddPath()
{
    return GetSetting(QStringLiteral("Pellory"), QStringLiteral("path"), QStringLiteral("last_path"),
                      AppPaths::withTrailingSeparator(AppPaths::homeFolder()));
}

void SetLastAddPath(const QString &value)
{
    SaveSetting(QStringLiteral("Pellory"), QStringLiteral("path"), QStringLiteral("last_path"), value);
}

QString CaptureFile()
{
    return GetSetting(g_sAppName, QStringLiteral("Camera"), QStringLiteral("CaptureFile"),
                      AppPaths::videosFolder() + QStringLiteral("/capture.avi"));
}

void SetCaptureFile(const QString &value)
{
    SaveSetting(g_sAppName, QStringLiteral("Camera"), QStringLiteral("CaptureFile"), value);
}

} // namespace UserSettings
