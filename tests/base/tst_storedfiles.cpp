/*
 * Tests the shared save and read path of the program's stored files. Each kind of stored file is
 * saved while FailingFileLayer makes one step of the write fail, then the old content, the absence
 * of temporary files and the user's message are checked, and a second save must succeed.
 * storedFile turns a kind name into the file's path plus a save lambda that returns the message
 * the user would see. Further slots cover AtomicFile through symbolic links and after a failed
 * folder sync, readStoredFile refusing FIFOs, folders and oversized files, TextFiles decoding and
 * the single backup of undecodable text, and lock failures.
 */
#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/PathHistory.h"
#include "base/RegistryRoutines.h"
#include "base/StoredFile.h"
#include "base/TextFiles.h"
#include "base/UserSettings.h"
#include "lists/ItemsGrid.h"
#include "lists/ListFile.h"
#include "scenarios/ScenarioStore.h"
#include "support/FailingFileLayer.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>

using Step = FailingFileLayer::Step;
// Registers Step with the meta-type system so it can be a QTest data column and a QFETCH target.
Q_DECLARE_METATYPE(Step)

namespace {

// Temporary files the writer may have left beside the targets.
QStringList leftovers(const QString &folder)
{
    // Matches hidden names ending in .tmp, the form the test expects the writer's temporary files
    // to take.
    return TestFiles::filesIn(folder, {QStringLiteral(".*.tmp")});
}

// Builds one ITEM record holding an element for each field ListFile declares: Source gets the
// given path, Inc gets 0, and every other field gets v.
QString listRecord(const QString &source)
{
    QString r = QStringLiteral("<ITEM>");
    for (const ListFile::Field &f : ListFile::Fields()) {
        const QString tag = QLatin1String(f.tag);
        const QString value = tag == QLatin1String("Source") ? source
                              : tag == QLatin1String("Inc")  ? QStringLiteral("0")
                                                             : QStringLiteral("v");
        r += QLatin1Char('<') + tag + QLatin1Char('>') + value + QStringLiteral("</") + tag + QLatin1Char('>');
    }
    return r + QStringLiteral("</ITEM>");
}

// One stored file of the program: where it is, and the program's own way
// of saving it, which returns the message the user gets.
struct StoredFileCase
{
    QString path;
    // Runs one save and returns the message the user would see; an empty string means the save
    // went through.
    std::function<QString()> save;
};

// Each kind leaves an old file in place first, either the environment's settings file or one
// written here, and returns a lambda that makes a change. The lambdas keep dialogs and grid by
// reference, so both must outlive the returned case; any kind not named here falls through to the
// scenario case.
StoredFileCase storedFile(const QString &kind, TestEnvironment &env, ScriptedDialogs &dialogs, ItemsGrid &grid)
{
    if (kind == QLatin1String("settings"))
        return {env.settingsFile(), [&dialogs] {
            // Cleared so that messages() holds only what this save produced.
            dialogs.asked.clear();
            RegistryRoutines reg;
            reg.Subkey = QStringLiteral("General");
            const bool saved = reg.SetRegistryValue(QStringLiteral("MainScen"), QStringLiteral("new"), 1);
            // A failure that showed no dialog still returns "?", so it can never pass for the
            // empty string of a success.
            return saved ? dialogs.messages().value(0, QString()) : dialogs.messages().value(0, QStringLiteral("?"));
        }};
    if (kind == QLatin1String("options"))
        return {env.settingsFile(), [] {
            RegistryRoutines reg;
            // Two values in two keys go through one call and one SaveResult, and the message is
            // built from that result rather than taken from a dialog.
            const SaveResult r = reg.SetRegistryValues(
                {{QStringLiteral("General"), QStringLiteral("picColor"), QStringLiteral("255")},
                 {QStringLiteral("Events"), QStringLiteral("chkPlaySound"), QStringLiteral("1")}});
            return r ? QString() : SaveFailureMessage(QStringLiteral("the options"), r);
        }};
    if (kind == QLatin1String("items list")) {
        const QString source = env.path(QStringLiteral("clip.mp4"));
        const QString list = env.path(QStringLiteral("Main/My List.flst"));
        // The source file is created so that the list's single item names a real file.
        if (!TestFiles::writeBytes(source, "x")
            || !TestFiles::writeBytes(list, (listRecord(source) + QStringLiteral("\r\n")).toUtf8()))
            QTest::qFail(qPrintable(QStringLiteral("cannot write ") + list), __FILE__, __LINE__);
        grid.LoadListFile(list);
        return {list, [&dialogs, &grid] {
            dialogs.asked.clear();
            // Marking every item serves as the list's save; its failure message is read from the
            // dialogs.
            grid.MarkAllItems(true);
            return dialogs.messages().value(0);
        }};
    }
    if (kind == QLatin1String("path history")) {
        // Records a first path so the history file exists, with content, before the failing save.
        PathHistory::record(QStringLiteral("/old/"));
        return {PathHistory::filePath(), [] {
            const SaveResult r = PathHistory::record(QStringLiteral("/new/"));
            return r ? QString() : SaveFailureMessage(QStringLiteral("the path history"), r);
        }};
    }
    if (kind == QLatin1String("per-user settings")) {
        UserSettings::SetLastAddPath(QStringLiteral("/old/"));
        return {AppPaths::userSettingsFile(), [&dialogs] {
            dialogs.asked.clear();
            UserSettings::SetLastAddPath(QStringLiteral("/new/"));
            return dialogs.messages().value(0);
        }};
    }
    // Default scenario settings are written first, so the later write, with value 0 changed,
    // differs from the stored file.
    ScenarioStore::ensureFolder();
    ScenarioStore::write(QStringLiteral("Mine"), ScenarioSettings());
    return {ScenarioStore::fileOf(QStringLiteral("Mine")), [] {
        ScenarioSettings changed;
        changed.setValue(0, QStringLiteral("changed"));
        const SaveResult r = ScenarioStore::write(QStringLiteral("Mine"), changed);
        return r ? QString() : SaveFailureMessage(QStringLiteral("the scenario"), r);
    }};
}

} // namespace

class TestStoredFiles : public QObject
{
    Q_OBJECT

private slots:
    void failedStepKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Step>("step");
        // Six kinds times six steps, so every stored file is failed once at each step of a save.
        for (const char *kind : {"settings", "options", "items list", "path history", "scenario", "per-user settings"})
            for (Step step : {Step::Create, Step::Write, Step::Flush, Step::Sync, Step::Close, Step::Rename})
                QTest::addRow("%s, %s", kind, qPrintable(FailingFileLayer::name(step)))
                    << QString::fromLatin1(kind) << step;
    }

    // A full disk at any step of a save: the old file is intact, no
    // temporary file is left, and the user is told why.
    void failedStepKeepsTheOldFile()
    {
        QFETCH(QString, kind);
        QFETCH(Step, step);
        TestEnvironment env;
        ScriptedDialogs dialogs;
        ItemsGrid grid;
        const StoredFileCase file = storedFile(kind, env, dialogs, grid);
        const QByteArray before = TestFiles::readAll(file.path);
        QVERIFY(!before.isEmpty());
        QString message;
        {
            // The failing layer lives only for the first save, which must meet exactly one
            // failure; leaving the block restores normal writes for the retry below.
            FailingFileLayer full(step);
            message = file.save();
            QCOMPARE(full.failures, 1);
        }
        QCOMPARE(TestFiles::readAll(file.path), before);
        QCOMPARE(leftovers(QFileInfo(file.path).absolutePath()), QStringList());
        QVERIFY2(message.startsWith(QStringLiteral("Could not save the ")), qPrintable(message));
        // The test expects the injected failure to reach the user as a full disk, and the file
        // name in the message tells which file could not be saved.
        QVERIFY2(message.contains(QStringLiteral(": no space left on device.")), qPrintable(message));
        QVERIFY2(message.contains(QFileInfo(file.path).fileName()), qPrintable(message));
        // And once the disk has room again, the same save goes through.
        QCOMPARE(file.save(), QString());
        // The retry must actually change the file, not only report success.
        QVERIFY(TestFiles::readAll(file.path) != before);
    }

    // The per-user file read and written like the other stored files: a FIFO
    // in its place gives the default at once and is never replaced.
    void perUserSettingsNeverWaitOnAFifo()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        const QString file = AppPaths::userSettingsFile();
        QDir().mkpath(QFileInfo(file).absolutePath());
        QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        // With a FIFO where the file belongs, the last add path reads as the default, the home
        // folder with a trailing separator, without blocking.
        QCOMPARE(UserSettings::LastAddPath(), AppPaths::withTrailingSeparator(AppPaths::homeFolder()));
        UserSettings::SetLastAddPath(QStringLiteral("/new/"));
        // The save must leave the FIFO in place and tell the user it is not a regular file.
        QVERIFY(QFileInfo(file).exists() && !QFileInfo(file).isFile());
        QVERIFY2(dialogs.messages().value(0).contains(QStringLiteral("not a regular file")),
                 qPrintable(dialogs.messages().value(0)));
        // Once the FIFO is gone the same save creates the file and the value reads back.
        QFile::remove(file);
        UserSettings::SetLastAddPath(QStringLiteral("/new/"));
        QCOMPARE(UserSettings::LastAddPath(), QStringLiteral("/new/"));
    }

    // The folder sync after the rename fails with EIO: the new content is already in place, yet
    // the result must still be a failure carrying EIO and a reason that names the folder sync.
    void folderSyncFailureIsNotSuccess()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f"));
        QVERIFY(TestFiles::writeBytes(path, "old"));
        FailingFileLayer broken(Step::SyncFolder, EIO);
        const SaveResult r = AtomicFile::write(path, "new");
        QVERIFY(!r);
        QCOMPARE(r.error, EIO);
        QCOMPARE(TestFiles::readAll(path), QByteArray("new"));
        QVERIFY(r.reason.contains(QStringLiteral("folder could not be synced")));
    }

    // Writing through a symbolic link must replace the target, keep the link a link, and give the
    // new target the old permission bits, here owner read and write plus group read, without group
    // write or other read.
    void replacementKeepsRightsAndLinks()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("target"));
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(TestFiles::writeBytes(target, "old"));
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(QFile::link(target, link));
        QVERIFY(AtomicFile::write(link, "new content"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(TestFiles::readAll(target), QByteArray("new content"));
        QCOMPARE(QFileInfo(target).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther),
                 QFile::Permissions(QFile::ReadGroup));
        QCOMPARE(leftovers(dir.path()), QStringList());
    }

    // Two refusal reasons: anything that is not a regular file, and a file over
    // kMaxStoredFileSize, which the reason names as 64 MB.
    void onlyRegularFilesAreReadOrReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << "fifo" << "it is not a regular file";
        QTest::newRow("folder") << "folder" << "it is not a regular file";
        QTest::newRow("larger than the limit") << "huge" << "it is larger than 64 MB";
    }

    // Never blocks on a FIFO, never reads a huge file into memory, never
    // replaces what is not a file.
    void onlyRegularFilesAreReadOrReplaced()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("stored"));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One byte over kMaxStoredFileSize, so the size check alone has to refuse it.
            QVERIFY(f.resize(kMaxStoredFileSize + 1)); // sparse: no disk used
        }
        QElapsedTimer timer;
        timer.start();
        const StoredRead read = readStoredFile(path);
        QVERIFY(read.refused());
        QCOMPARE(read.reason, reason);
        QVERIFY(ReadFailureMessage(QStringLiteral("the items list"), read)
                    .startsWith(QStringLiteral("Could not read the items list: ") + reason + QLatin1Char('.')));
        // Replacing is checked only for the FIFO and the folder, whose reason is the same for
        // reads and writes.
        if (kind != QLatin1String("huge")) {
            const SaveResult written = AtomicFile::write(path, "x");
            QVERIFY(!written);
            QCOMPARE(written.reason, reason);
        }
        // Five seconds bounds the whole check, which a blocking open of the FIFO would exceed.
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(leftovers(dir.path()), QStringList());
    }

    void missingFileIsNotAnError()
    {
        QTemporaryDir dir;
        const StoredRead read = readStoredFile(dir.filePath(QStringLiteral("none")));
        // A missing file is a state of its own with an empty reason, so callers can fall back to
        // defaults without reporting an error.
        QVERIFY(read.missing());
        QVERIFY(read.reason.isEmpty());
    }

    // Rows cover UTF-8 with and without a byte order mark, a second mark kept as U+FEFF text
    // because only the first is dropped, code-page text, a byte the code page leaves undefined and
    // a NUL; the last two still decode but set undecodable.
    void codePageTextIsDecoded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("undecodable");
        const QString chars = QStringLiteral("caf\u00e9 \u00fcber 5\u20ac");
        QTest::newRow("UTF-8") << chars.toUtf8() << chars << false;
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + chars.toUtf8() << chars << false;
        QTest::newRow("mark character after the mark")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF/a/") << QStringLiteral("\uFEFF/a/") << false;
        QTest::newRow("Windows-1252") << QByteArray("caf\xe9 \xfc"
                                                    "ber 5\x80")
                                      << chars << false;
        QTest::newRow("undefined code page byte") << QByteArray("a\x81"
                                                                "b\xe9")
                                                  << QStringLiteral("a\u0081b\u00e9") << true;
        QTest::newRow("NUL byte") << QByteArray("a\0b", 3) << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << true;
    }

    void codePageTextIsDecoded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, undecodable);
        const TextFiles::Decoded decoded = TextFiles::decode(bytes);
        QCOMPARE(decoded.text, text);
        QCOMPARE(decoded.undecodable, undecodable);
    }

    // A file that is neither UTF-8 nor code page text is copied aside before
    // its first rewrite, once, however often it is written afterwards.
    void undecodableFileIsBackedUpOnce()
    {
        // Two writes, a read and a third write must leave one backup holding the original bytes;
        // the read between the writes must not bring about a second backup either.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("PathHistory"));
        const QByteArray damaged("/a\x81/\r\n/b/\r\n");
        QVERIFY(TestFiles::writeBytes(path, damaged));
        // The undecodable file is still read, giving both of its lines.
        QCOMPARE(TextFiles::readLines(path)->size(), 2);
        QVERIFY(TextFiles::writeLinesAtomic(path, {QStringLiteral("/c/")}));
        QVERIFY(TextFiles::writeLinesAtomic(path, {QStringLiteral("/d/")}));
        TextFiles::readLines(path);
        QVERIFY(TextFiles::writeLinesAtomic(path, {QStringLiteral("/e/")}));
        const QStringList backups = QDir(dir.path()).entryList({QStringLiteral("PathHistory.damaged-*")}, QDir::Files);
        QCOMPARE(backups.size(), 1);
        QCOMPARE(TestFiles::readAll(dir.filePath(backups.first())), damaged);
    }

    void lockHeldTooLongFailsLoudly()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        // tryLock(0) takes the settings lock without waiting, and this QLockFile holds it until
        // the test ends.
        QLockFile other(env.settingsFile() + QStringLiteral(".lock"));
        QVERIFY(other.tryLock(0));
        const QByteArray before = TestFiles::readAll(env.settingsFile());
        RegistryRoutines reg;
        reg.Subkey = QStringLiteral("General");
        // The save must fail with one dialog naming the held lock and leave the file unchanged.
        QVERIFY(!reg.SetRegistryValue(QStringLiteral("MainScen"), QStringLiteral("x"), 1));
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY2(dialogs.messages().first().startsWith(
                     QStringLiteral("Could not save the settings: another program kept the file locked for too long")),
                 qPrintable(dialogs.messages().first()));
        QCOMPARE(TestFiles::readAll(env.settingsFile()), before);
        // recordIn on the same path meets the same lock and must report EBUSY.
        const SaveResult history = PathHistory::recordIn(env.settingsFile(), QStringLiteral("/x/"));
        QVERIFY(!history);
        QCOMPARE(history.error, EBUSY);
    }

    // A lock file that cannot be made gives the system's reason, not only
    // that the lock file could not be made. (A full disk is proved by the
    // install test on a full tmpfs; a folder that is a file, or gone, here.)
    void lockFileFailureSaysTheSystemsReason_data()
    {
        QTest::addColumn<QString>("folder"); // below the temporary folder
        QTest::addColumn<int>("error");
        // plain is written as a file below, so plain/sub lies under a file and gives ENOTDIR; gone
        // never exists and gives ENOENT.
        QTest::newRow("folder is a file") << "plain/sub" << int(ENOTDIR);
        QTest::newRow("folder is gone") << "gone/sub" << int(ENOENT);
    }

    void lockFileFailureSaysTheSystemsReason()
    {
        QFETCH(QString, folder);
        QFETCH(int, error);
        QTemporaryDir dir;
        QVERIFY(TestFiles::writeBytes(dir.filePath(QStringLiteral("plain")), "x"));
        // The lock file would go in the unusable folder, so making it fails; 100 is passed as the
        // lock's second argument.
        const StoredFileLock lock(dir.filePath(folder) + QStringLiteral("/file"), 100);
        QVERIFY(!lock.locked());
        const SaveResult failure = lock.failure();
        QCOMPARE(failure.error, error);
        // The reason starts with the system's text for the error, then names the lock file in
        // parentheses.
        QVERIFY2(failure.reason.startsWith(SaveResult::reasonOf(error) + QStringLiteral(" (its lock file ")),
                 qPrintable(failure.reason));
    }
};

// Runs the slots under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(TestStoredFiles)
#include "tst_storedfiles.moc"
