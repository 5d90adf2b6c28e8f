/*
 * Reads and saves per-user string settings kept in an INI file through QSettings. Each call copies
 * the real file into a temporary folder with readStoredFile and lets QSettings read or edit only
 * that copy. A save does this while holding the file's StoredFileLock, then replaces the real file
 * with the edited copy's bytes through AtomicFile. A failed save is shown to the user and
 * returned.
 */
#include "base/UserSettings.h"

#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/Dialogs.h"
#include "base/ProductProfile.h"
#include "base/StoredFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace UserSettings {

namespace {
QString keyPath(const QString &appName, const QString &section, const QString &key)
{
    return appName + QLatin1Char('/') + section + QLatin1Char('/') + key;
}

// The per-user file is read like every stored file (a regular file only,
// never waited on) into a private copy that QSettings parses and edits;
// only the atomic writer replaces the real file.
struct PrivateCopy
{
    QTemporaryDir folder;
    QString path;
    StoredRead read;

    // Members are built in declaration order, so the temporary folder exists before path is
    // formed; it is removed with the copy. A missing file, or a copy that cannot be opened, leaves
    // the copy absent, so QSettings starts empty.
    explicit PrivateCopy(const QString &file)
        : path(folder.path() + QStringLiteral("/user.ini"))
        , read(readStoredFile(file))
    {
        QFile copy(path);
        if (read.read() && copy.open(QIODevice::WriteOnly))
            copy.write(read.bytes);
    }
};

void reportFailure(const SaveResult &result)
{
    dialogs().messageBox(nullptr, SaveFailureMessage(QStringLiteral("the per-user settings"), result), MsgButtons::OK,
                         MsgIcon::Exclamation);
}
} // namespace

QString GetSetting(const QString &appName, const QString &section, const QString &key, const QString &defaultValue)
{
    PrivateCopy copy(AppPaths::userSettingsFile());
    // A missing or refused file gives the default.
    if (!copy.read.read())
        return defaultValue;
    QSettings settings(copy.path, QSettings::IniFormat);
    return settings.value(keyPath(appName, section, key), defaultValue).toString();
}

SaveResult SaveSetting(const QString &appName, const QString &section, const QString &key, const QString &value)
{
    const QString file = AppPaths::userSettingsFile();
    // The folder is made first so that the lock file, and on a first save the file itself, can be
    // created.
    QDir().mkpath(QFileInfo(file).absolutePath());
    StoredFileLock lock(file);
    SaveResult result = lock.locked() ? SaveResult::success() : lock.failure();
    if (result) {
        PrivateCopy copy(file);
        // A missing file is not refused: the empty copy gets this one value, and the save creates
        // the file.
        if (copy.read.refused()) {
            // A file that cannot be read is never replaced by one that lost its values.
            result = SaveResult::failure(file, copy.read.reason);
        } else {
            QByteArray bytes;
            {
                // The QSettings object is synced and destroyed inside these braces, before the
                // copy is read back.
                QSettings settings(copy.path, QSettings::IniFormat);
                settings.setValue(keyPath(appName, section, key), value);
                settings.sync();
            }
            QFile edited(copy.path);
            if (edited.open(QIODevice::ReadOnly))
                bytes = edited.readAll();
            // After setValue the copy holds at least this entry, so empty bytes mean the copy
            // could not be written or read.
            result = bytes.isEmpty() ? SaveResult::failure(file, QStringLiteral("the new values could not be prepared"))
                                     : AtomicFile::write(file, bytes);
        }
    }
    if (!result)
        reportFailure(result);
    return result;
}

QString LastAddPath()
{
    return GetSetting(QStringLiteral("Pellory"), QStringLiteral("path"), QStringLiteral("last_path"),
                      AppPaths::withTrailingSeparator(AppPaths::homeFolder()));
}

void SetLastAddPath(const QString &value)
{
    // The result is dropped; SaveSetting has already shown any failure.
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
