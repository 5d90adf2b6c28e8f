#include "core/Installer.h"

#include "base/AppPaths.h"
#include "base/ProductProfile.h"
#include "base/RegFile.h"
#include "scenarios/ScenarioStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace Installer {

namespace {

QStringList productKeys()
{
    const QString root = QStringLiteral("HKEY_LOCAL_MACHINE\\") + ProductKeyPath();
    return {root, root + QStringLiteral("\\General"), root + QStringLiteral("\\Events"),
            root + QStringLiteral("\\IDv Tags"), ScriptReaderKey()};
}

// Copies a shipped data file (AppPaths::dataPath) to the target unless the target exists.
void copyResource(const QString &resource, const QString &target, QStringList &created)
{
    if (QFileInfo::exists(target))
        return;
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (QFile::copy(resource, target)) {
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        created << target;
    }
}

void copyResourceFolder(const QString &folder, const QString &target, QStringList &created)
{
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        it.next();
        copyResource(it.filePath(), target + QLatin1Char('/') + it.fileName(), created);
    }
}

// A new "General" key starts with the preview panel shown: its option has
// no check box in the options window, so only the install step can set it.
void addGeneralDefaults(RegKey &key)
{
    if (key.path().endsWith(QStringLiteral("\\General")) && !key.find(QStringLiteral("chkDisplayPlayer")))
        key.set(RegValue{QStringLiteral("chkDisplayPlayer"), RegType::Sz, regStringBytes(QStringLiteral("1"))});
}

// The script reader's key: the engine reads effects scripts itself, so the
// key the effects creator checks names the built-in reader.
void addScriptReaderDefault(RegKey &key)
{
    if (key.path() == ScriptReaderKey() && !key.find(QString()))
        key.set(RegValue{QString(), RegType::Sz, regStringBytes(ScriptReaderName())});
}

void addDefaults(RegKey &key)
{
    addGeneralDefaults(key);
    addScriptReaderDefault(key);
}

} // namespace

QString ScriptReaderKey()
{
    return QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\AviSynth");
}

QString ScriptReaderName()
{
    return g_sAppName + QStringLiteral(" built-in script reader");
}

QStringList InstallSettings()
{
    QStringList created;
    const QString file = AppPaths::settingsFile();
    const QStringList keys = productKeys();
    if (!QFileInfo::exists(file)) {
        RegDocument doc;
        for (const QString &key : keys)
            addDefaults(doc.addKey(key));
        if (SettingsFile::create(file, doc))
            created << file;
        return created;
    }
    SettingsFile::update(file, [&](RegDocument &doc) {
        for (const QString &key : keys) {
            if (!doc.findKey(key)) {
                addDefaults(doc.addKey(key));
                created << file + QStringLiteral(" [") + key + QLatin1Char(']');
            }
        }
        return !created.isEmpty();
    });
    return created;
}

QStringList InstallApplicationFolder()
{
    QStringList created;
    const QString home = AppPaths::applicationFolder();
    for (const char *sub : {"", "Main", "Scens", "View", "help", "sound"}) {
        const QString path = sub[0] ? home + QLatin1Char('/') + QLatin1String(sub) : home;
        if (!QFileInfo(path).isDir() && QDir().mkpath(path))
            created << path + QLatin1Char('/');
    }
    copyResource(AppPaths::dataPath(QStringLiteral("sound/notify.wav")), home + QStringLiteral("/sound/notify.wav"),
                 created);
    copyResourceFolder(AppPaths::dataPath(QStringLiteral("help")), home + QStringLiteral("/help"), created);
    InstallStockScenarios(home + QStringLiteral("/Scens"), &created);
    return created;
}

QStringList Install()
{
    return InstallSettings() + InstallApplicationFolder();
}

} // namespace Installer
