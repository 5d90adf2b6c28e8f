/*
 * Installs in two independent steps, each collecting created and failed paths in a Result.
 * InstallSettings adds the missing keys inside one SettingsFile::updateOrCreate callback, and
 * InstallApplicationFolder makes missing folders and copies bundled files with create-only writes.
 * Install joins the two, and RunInstallCommand prints both lists and turns any failure into exit
 * status 1. A failure in one step does not stop the other, so each miss is reported.
 */
#include "core/Installer.h"

#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/DestinationFolder.h"
#include "base/ProductProfile.h"
#include "base/RegFile.h"
#include "options/OptionsKeys.h"
#include "scenarios/ScenarioStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace Installer {

namespace {

QStringList productKeys()
{
    // The root and three sub-keys under the product key, plus the script reader's key, which lies
    // outside the product root.
    const QString root = QStringLiteral("HKEY_LOCAL_MACHINE\\") + ProductKeyPath();
    return {root, root + QStringLiteral("\\General"), root + QStringLiteral("\\Events"),
            root + QStringLiteral("\\IDv Tags"), ScriptReaderKey()};
}

QString failureLine(const SaveResult &result)
{
    // Gives the "PATH: reason" form that Result::failed holds.
    return result.path + QStringLiteral(": ") + result.reason;
}

// Copies a bundled resource to the target unless something is there.
void copyResource(const QString &resource, const QString &target, Result &result)
{
    QFile source(resource);
    if (!source.open(QIODevice::ReadOnly)) {
        result.failed << target + QStringLiteral(": the bundled file ") + resource + QStringLiteral(" cannot be read");
        return;
    }
    // writeNew makes the file only when the name is free, with mode 0644.
    const SaveResult saved = AtomicFile::writeNew(target, source.readAll(), 0644);
    // An existing target fails with EEXIST and goes into neither list: it is kept and not
    // reported.
    if (saved)
        result.created << target;
    else if (saved.error != EEXIST)
        result.failed << failureLine(saved);
}

void copyResourceFolder(const QString &folder, const QString &target, Result &result)
{
    // Only the folder's own files are copied; sub-folders are not walked.
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        it.next();
        copyResource(it.filePath(), target + QLatin1Char('/') + it.fileName(), result);
    }
}

// A new "General" key starts with the preview panel shown: its option has
// no check box in the options window, so only the install step can set it.
void addGeneralDefaults(RegKey &key)
{
    const OptionsStore::OptionKey *player = OptionsStore::KeyOf(&OptionsRecord::bDisplayPlayer);
    const QString name = QLatin1String(player->name);
    // Only a key whose path ends in the option's section gets the value, and only when it has no
    // value of that name yet.
    if (key.path().endsWith(QLatin1Char('\\') + QLatin1String(player->section)) && !key.find(name))
        key.set(RegValue{name, RegType::Sz, regStringBytes(QStringLiteral("1"))});
}

// The script reader's key: the engine reads effects scripts itself, so the
// key the effects creator checks names the built-in reader.
void addScriptReaderDefault(RegKey &key)
{
    // The empty name is the key's default value.
    if (key.path() == ScriptReaderKey() && !key.find(QString()))
        key.set(RegValue{QString(), RegType::Sz, regStringBytes(ScriptReaderName())});
}

void addDefaults(RegKey &key)
{
    // Both helpers run on every newly added key, and each checks the key's path, so only the
    // matching key gets a value.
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

Result &Result::operator+=(const Result &other)
{
    created += other.created;
    failed += other.failed;
    return *this;
}

Result InstallSettings()
{
    Result result;
    const QString file = AppPaths::settingsFile();
    const QStringList keys = productKeys();
    QStringList added;
    bool madeFile = false;
    const SaveResult saved = SettingsFile::updateOrCreate(file, [&](RegDocument &doc, bool existed) {
        // Cleared at each call of the callback, so the list holds only the keys of the last call.
        added.clear();
        madeFile = !existed;
        for (const QString &key : keys) {
            if (!doc.findKey(key)) {
                addDefaults(doc.addKey(key));
                added << file + QStringLiteral(" [") + key + QLatin1Char(']');
            }
        }
        // Returns true only when the file is new or a key was added.
        return madeFile || !added.isEmpty();
    });
    // A new file is reported as the file alone; otherwise each added key is reported as "FILE
    // [KEY]". If the document changed nothing, nothing is listed.
    if (!saved)
        result.failed << failureLine(saved);
    else if (madeFile)
        result.created << file;
    else
        result.created << added;
    return result;
}

Result InstallApplicationFolder()
{
    Result result;
    const QString home = AppPaths::applicationFolder();
    // The empty entry is the application folder itself, made before its sub-folders are checked.
    for (const char *sub : {"", "Main", "Scens", "View", "help", "sound"}) {
        const QString path = sub[0] ? home + QLatin1Char('/') + QLatin1String(sub) : home;
        // A folder already there is skipped and not reported.
        if (QFileInfo(path).isDir())
            continue;
        // A nonzero error code is a failure with its reason; the trailing slash marks a folder in
        // both lists.
        if (const int error = MakeFolderPath(path))
            result.failed << path + QStringLiteral("/: ") + SaveResult::reasonOf(error);
        else
            result.created << path + QLatin1Char('/');
    }
    copyResource(AppPaths::dataPath(QStringLiteral("sound/notify.wav")), home + QStringLiteral("/sound/notify.wav"),
                 result);
    copyResourceFolder(AppPaths::dataPath(QStringLiteral("help")), home + QStringLiteral("/help"), result);
    // The stock scenarios report straight into this result's lists.
    InstallStockScenarios(home + QStringLiteral("/Scens"), &result.created, &result.failed);
    return result;
}

Result Install()
{
    Result result = InstallSettings();
    result += InstallApplicationFolder();
    return result;
}

int RunInstallCommand()
{
    SetProductProfile();
    const Result result = Install();
    for (const QString &line : result.created)
        std::printf("created %s\n", QFile::encodeName(line).constData());
    // Standard output is flushed before the failures go to standard error, so the created lines
    // come first when both streams share one destination.
    std::fflush(stdout);
    for (const QString &line : result.failed)
        std::fprintf(stderr, "could not make %s\n", QFile::encodeName(line).constData());
    if (!result.ok()) {
        // For example, 2 failures print "2 of its files or folders could not be made" and give
        // exit status 1.
        std::fprintf(stderr, "the install is not complete: %d of its files or folders could not be made\n",
                     int(result.failed.size()));
        return 1;
    }
    // With no failures and nothing created, everything was already in place, and the status is 0.
    if (result.created.isEmpty())
        std::printf("nothing to create: settings and application folder are in place\n");
    return 0;
}

} // namespace Installer
