/*
 * Resolves where the program's files live: each function reads the environment afresh on every
 * call, so there is no cached state. A program-specific variable wins first, then the XDG
 * variable, then a folder below home. Shipped data comes from an override folder or share/quorvane
 * beside the running program, and falls back file by file to the resources built into the program.
 */
#include "base/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Empty or relative values are ignored. With XDG_DATA_HOME unset and home /home/u, this gives
// "/home/u/.local/share". cleanPath drops any trailing "/" and resolves "..".
QString xdgDir(const char *variable, const QString &fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + fallbackBelowHome);
}

} // namespace

namespace AppPaths {

QString applicationFolder()
{
    const QString home = qEnvironmentVariable("QUORVANE_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    return xdgDir("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/Quorvane");
}

QString inApplicationFolder(const QString &relative)
{
    return applicationFolder() + QLatin1Char('/') + relative;
}

QString settingsFile()
{
    const QString file = qEnvironmentVariable("QUORVANE_SETTINGS");
    if (!file.isEmpty())
        return QFileInfo(file).absoluteFilePath();
    return xdgDir("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/Delvantic/Quorvane/settings.reg");
}

QString userSettingsFile()
{
    // With the override set, user.ini sits in the settings file's own folder. Without it, the path
    // has no Delvantic segment, unlike settingsFile.
    if (!qEnvironmentVariable("QUORVANE_SETTINGS").isEmpty())
        return QFileInfo(settingsFile()).absolutePath() + QStringLiteral("/user.ini");
    return xdgDir("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/Quorvane/user.ini");
}

QString dataFolder()
{
    const QString dir = qEnvironmentVariable("QUORVANE_DATA_DIR");
    if (!dir.isEmpty())
        return QDir::cleanPath(QDir(dir).absolutePath());
    // Without an application object, applicationDirPath cannot be read, so no installed folder is
    // looked for.
    if (!QCoreApplication::instance())
        return QString();
    // For a program in /usr/bin this is /usr/share/quorvane, and it is returned only when that
    // folder exists.
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath()
                                              + QStringLiteral("/../share/quorvane"));
    return QFileInfo(installed).isDir() ? installed : QString();
}

QString dataPath(const QString &relative)
{
    const QString folder = dataFolder();
    if (!folder.isEmpty()) {
        const QString path = folder + QLatin1Char('/') + relative;
        // Existence is checked per file, so a data folder lacking a file still yields the built-in
        // ":/" copy.
        if (QFileInfo::exists(path))
            return path;
    }
    return QStringLiteral(":/") + relative;
}

QString homeFolder()
{
    return QDir::homePath();
}

QString videosFolder()
{
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // An empty or nonexistent Movies location falls back to home.
    if (!videos.isEmpty() && QFileInfo(videos).isDir())
        return videos;
    return homeFolder();
}

QString withTrailingSeparator(const QString &path)
{
    if (path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

} // namespace AppPaths
