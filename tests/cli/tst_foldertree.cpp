/*
 * Checks how the converter takes folders as input: the tree walk, which names count as temporary,
 * how folder options are parsed, and full runs over trees. Pure functions such as WalkFolder,
 * IsTemporaryFileName and ParseConverterArguments are called directly. Runs happen either as a
 * child process through ConverterProcess, which converts real clips, or in this process through
 * runScripted, where a scripted engine stands in for real encoding. initTestCase must run first,
 * because it creates the shared TestEnvironment, installs the stock scenarios and makes the one
 * AVI clip that the real runs copy into their trees. A test that replaces the walk's global folder
 * opener has to put it back, or later tests would walk with it.
 */
#include "cli/CommandLineConverter.h"
#include "cli/ConverterInputs.h"
#include "cli/DropFolder.h"
#include "cli/FolderTree.h"
#include "engine/MediaEngine.h"
#include "scenarios/ScenarioStore.h"
#include "support/BufferConsole.h"
#include "support/ConverterProcess.h"
#include "support/MediaFixtures.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The walk's folder opener for a test run as root (who reads every
// folder): a folder named "locked" is refused as permissions would.
DIR *refuseLockedFolders(const char *path)
{
    // The match needs the trailing slash, so it fires only for folder paths handed over in that
    // form; any other path goes on to the real opendir.
    if (QByteArray(path).endsWith("/locked/")) {
        // errno is set the way a refused opendir sets it, so the walk reports the same
        // strerror(EACCES) reason that a permission failure gives.
        errno = EACCES;
        return nullptr;
    }
    return ::opendir(path);
}

// Scope guard that clears the opener on every exit, including the early return a failed QCOMPARE
// makes, so later tests never walk with refuseLockedFolders.
struct RestoreFolderOpener
{
    ~RestoreFolderOpener() { SetFolderOpener(nullptr); }
};

// Runs the converter in this process with the scripted engine: every job
// started succeeds a moment later.
int runScripted(BufferConsole &console, const CliOptions &options)
{
    CommandLineConverter converter(console);
    // The finisher is a local, so it lives for the whole synchronous run and ends when run
    // returns.
    JobFinisher finisher;
    return converter.run(options);
}

} // namespace

// Folder inputs of quorvane-convert: the tree walk, the options of
// --recursive and --watch, and a real run over a tree.
class TestFolderTree : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase and released in cleanupTestCase; every fresh folder and path comes
    // from it.
    std::unique_ptr<TestEnvironment> m_env;
    // The AVI made once in initTestCase; real runs copy it wherever a convertible source is
    // needed.
    QString m_clip;

    // A tree with nested folders, a hidden file, a staged output, a link
    // loop, a link to a file, a pipe and a folder "out" (a destination);
    // empty when a file of it could not be written.
    QString makeTree(const QString &name)
    {
        const QString root = m_env->freshFolder(name);
        bool written = true;
        // The write comes before && written, so each file is still attempted after an earlier one
        // fails, and one failure empties the result.
        for (const char *file : {"b.mp4", "a/x.mp4", "a/b/y.mp4", "a/b/c/z.mp4", "notes.txt", ".hidden.mp4",
                                 "a/.x.avi.1234-1.part", "out/old.avi", ".meta/m.mp4"})
            written = TestFiles::writeBytes(root + QLatin1Char('/') + QLatin1String(file), "x") && written;
        // Points a/loop back at the root, so a walk that followed folder links would never end.
        QFile::link(root, root + QStringLiteral("/a/loop"));
        // A link to a file, which the walk lists as a file of its own (a/b/link.mp4 in the
        // expected list).
        QFile::link(root + QStringLiteral("/b.mp4"), root + QStringLiteral("/a/b/link.mp4"));
        ::mkfifo(QFile::encodeName(root + QStringLiteral("/a/pipe")).constData(), 0600);
        return written ? root : QString();
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        QVERIFY(InstallStockScenarios(ScenarioStore::folder(), nullptr));
        m_clip = m_env->path(QStringLiteral("clip.avi"));
        QVERIFY(MediaFixtures::makeClip(m_clip, 1, 160, 120, true, true, QStringLiteral("avi")));
    }

    void cleanupTestCase() { m_env.reset(); }

    void walksATree_data()
    {
        // A relative path that is turned into an absolute one under the root; the walk leaves out
        // that folder and everything below it.
        QTest::addColumn<QString>("excluded"); // below the tree, or empty
        QTest::addColumn<bool>("recursive");
        QTest::addColumn<QStringList>("expected");
        // The order here is the order the walk must produce, since the comparison is on lists.
        // Hidden names, the staged .part output, .meta and the loop never appear.
        const QStringList all{"a/b/c/z.mp4", "a/b/link.mp4", "a/b/y.mp4", "a/pipe",
                              "a/x.mp4",     "b.mp4",        "notes.txt", "out/old.avi"};
        QTest::newRow("whole tree") << QString() << true << all;
        QStringList withoutOut = all;
        withoutOut.removeAll(QStringLiteral("out/old.avi"));
        QTest::newRow("destination inside left out") << "out" << true << withoutOut;
        // The excluded folder does not exist, so nothing is dropped and the result matches the
        // whole tree.
        QTest::newRow("destination not made yet") << "new/dest" << true << all;
        // Without recursion only top-level entries count, so a/... and out/old.avi are missing.
        QTest::newRow("top folder only") << QString() << false << QStringList{"b.mp4", "notes.txt"};
    }

    void walksATree()
    {
        QFETCH(QString, excluded);
        QFETCH(bool, recursive);
        QFETCH(QStringList, expected);
        const QString root = makeTree(QStringLiteral("walk"));
        QVERIFY(!root.isEmpty());
        const FolderWalk walk = WalkFolder(root, excluded.isEmpty() ? QString() : root + QLatin1Char('/') + excluded,
                                           recursive);
        QStringList found;
        for (const TreeFile &file : walk.files) {
            // subfolder is empty at the top and otherwise ends in '/': for y.mp4 it is "a/b/",
            // giving root + "/a/b/y.mp4".
            QCOMPARE(file.path, root + QLatin1Char('/') + file.subfolder + QFileInfo(file.path).fileName());
            found << file.subfolder + QFileInfo(file.path).fileName();
        }
        QCOMPARE(found, expected);
        // The loop is named, never entered (the walk ended at all).
        QCOMPARE(walk.notFollowed, recursive ? QStringList{root + QStringLiteral("/a/loop")} : QStringList{});
    }

    void temporaryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("temporary");
        QTest::newRow("media") << "clip.mp4" << false;
        QTest::newRow("no extension") << "clip" << false;
        // Any name starting with a dot counts as temporary, whatever its extension.
        QTest::newRow("hidden") << ".clip.mp4" << true;
        QTest::newRow("staged output") << ".clip.avi.4242-1.part" << true;
        QTest::newRow("browser download") << "clip.mp4.crdownload" << true;
        QTest::newRow("copy in progress") << "clip.mp4.PART" << true;
        QTest::newRow("editor backup") << "clip.mp4~" << true;
    }

    void temporaryNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, temporary);
        QCOMPARE(IsTemporaryFileName(name), temporary);
    }

    void parsesFolderOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        // On success this is the summary built in parsesFolderOptions; on failure it only has to
        // be a substring of the error.
        QTest::addColumn<QString>("expected"); // the options read, or part of the error
        QTest::newRow("recursive") << QStringList{"--recursive", "dir"} << "recursive files=dir ask";
        // Without --overwrite, --watch defaults the existing-file policy to skip, where a plain
        // run defaults to ask.
        QTest::newRow("watch keeps outputs") << QStringList{"--watch", "in"} << "watch=in skip";
        // --settle takes seconds and is stored in milliseconds: 0.5 becomes settleMs 500.
        QTest::newRow("watch, overwrite, settle") << QStringList{"--watch=in", "-r", "--overwrite", "--settle", "0.5"}
                                                  << "recursive watch=in settle=500 overwrite";
        QTest::newRow("watch and files") << QStringList{"--watch", "in", "a.avi"} << "give no --list or FILE";
        QTest::newRow("watch and list") << QStringList{"--watch", "in", "--list", "L"} << "give no --list or FILE";
        QTest::newRow("recursive list") << QStringList{"--recursive", "--list", "L"} << "a list holds files only";
        QTest::newRow("settle alone") << QStringList{"--settle", "2", "a.avi"} << "--settle belongs to --watch";
        QTest::newRow("settle not a number") << QStringList{"--watch", "in", "--settle", "soon"} << "from 0.05 to 3600";
        // Zero is outside the accepted range, which starts at 0.05 seconds.
        QTest::newRow("settle zero") << QStringList{"--watch", "in", "--settle", "0"} << "from 0.05 to 3600";
        QTest::newRow("watch a join") << QStringList{"--watch", "in", "--join"} << "not go with a join";
    }

    void parsesFolderOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        const CliParseResult r = ParseConverterArguments(args);
        if (!r.ok) {
            // The row's text only has to occur in the message, so the wording around it can
            // change.
            QVERIFY2(r.error.contains(expected), qPrintable(r.error));
            return;
        }
        const CliOptions &o = r.options;
        QStringList parts;
        if (o.recursive)
            parts << QStringLiteral("recursive");
        if (!o.watch.isEmpty())
            parts << QStringLiteral("watch=") + o.watch;
        // settleMs stays 0 when --settle is absent, so only rows that give it print a settle part.
        if (o.settleMs)
            parts << QStringLiteral("settle=%1").arg(o.settleMs);
        if (!o.files.isEmpty())
            parts << QStringLiteral("files=") + o.files.join(QLatin1Char(','));
        // Indexed by the enum's integer value, so this array must keep the declaration order of
        // CliOptions::Existing.
        const char *kinds[] = {"ask", "overwrite", "skip"};
        parts << QLatin1String(kinds[int(o.existing)]);
        QCOMPARE(parts.join(QLatin1Char(' ')), expected);
    }

    // A real run over a tree: the layout is kept below the destination,
    // the destination inside the tree is not read back, a link loop does
    // not hang the walk, and a file that is not media fails as a file
    // given alone does.
    void convertsATreeKeepingItsLayout_data()
    {
        QTest::addColumn<bool>("recursive");
        QTest::addColumn<QString>("dest"); // relative to the tree
        // 1 when some item failed, as notes.txt does in every recursive row; 2 when the run is
        // refused before converting.
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("outputs"); // below the destination
        QTest::newRow("destination inside the tree")
            << true << "out" << 1 << QStringList{"a/b/c/z.avi", "a/b/y.avi", "a/x.avi", "b.avi"};
        // With the destination outside the tree, out is just another folder, so out/old.avi is
        // converted too.
        QTest::newRow("destination outside")
            << true << "../tree-dest" << 1 << QStringList{"a/b/c/z.avi", "a/b/y.avi", "a/x.avi", "b.avi", "out/old.avi"};
        QTest::newRow("without --recursive a folder fails") << false << "../tree-flat" << 1 << QStringList{};
        // A destination equal to the tree being read is refused at once, and nothing is written.
        QTest::newRow("destination is the tree") << true << "." << 2 << QStringList{};
    }

    void convertsATreeKeepingItsLayout()
    {
        QFETCH(bool, recursive);
        QFETCH(QString, dest);
        QFETCH(int, status);
        QFETCH(QStringList, outputs);
        const QString root = m_env->freshFolder(QStringLiteral("tree"));
        // These destinations lie outside freshFolder("tree"), so leftovers from an earlier row are
        // removed by hand.
        QDir(m_env->path(QStringLiteral("tree-dest"))).removeRecursively();
        QDir(m_env->path(QStringLiteral("tree-flat"))).removeRecursively();
        for (const char *file : {"b.avi", "a/x.avi", "a/b/c/z.avi", "out/old.avi"}) {
            QDir().mkpath(QFileInfo(root + QLatin1Char('/') + QLatin1String(file)).absolutePath());
            QVERIFY(QFile::copy(m_clip, root + QLatin1Char('/') + QLatin1String(file)));
        }
        QVERIFY(MediaFixtures::makeClip(root + QStringLiteral("/a/b/y.mp4"), 1, 160, 120, true, false,
                                        QStringLiteral("mp4")));
        // The one source that is not media; it gives the single failed item in each recursive row.
        QVERIFY(TestFiles::writeBytes(root + QStringLiteral("/a/notes.txt"), "not media"));
        QVERIFY(QFile::link(root, root + QStringLiteral("/a/loop")));
        // cleanPath resolves the row's relative dest: "." gives the root itself, and
        // "../tree-dest" gives a sibling of the root.
        const QString destination = QDir::cleanPath(root + QLatin1Char('/') + dest);
        QStringList args{QStringLiteral("--scenario"),      QStringLiteral("Video AVI - Audio Video Interleave (DIVX)"),
                         QStringLiteral("--dest"),          destination,
                         QStringLiteral("--skip-existing"), root};
        if (recursive)
            args.prepend(QStringLiteral("--recursive"));
        const ConverterProcess::Result r = ConverterProcess::run(args);
        const QString err = r.errText();
        const QString out = r.outText();
        QVERIFY2(r.exitCode == status, qPrintable(out + err));
        // When status is 2 the destination is the tree, so listing it would list the sources; an
        // empty list is expected instead.
        const QStringList made = status != 2 ? TestFiles::filesBelow(destination) : QStringList();
        QStringList expected = outputs;
        // filesBelow(destination) lists paths relative to out, so the old file inside out shows up
        // as plain old.avi.
        if (dest == QLatin1String("out"))
            expected << QStringLiteral("old.avi"); // there before the run, never read as a source
        expected.sort();
        QCOMPARE(made, expected);
        for (const QString &output : outputs) {
            const QString file = destination + QLatin1Char('/') + output;
            QVERIFY2(MediaFixtures::decodeFacts(file).decodedVideoFrames > 0, qPrintable(file));
        }
        if (status == 2) {
            QVERIFY2(err.contains(QStringLiteral("is the folder being read")), qPrintable(err));
        } else if (recursive) {
            QVERIFY2(err.contains(QStringLiteral("Cannot add: ") + root + QStringLiteral("/a/notes.txt")), qPrintable(err));
            QVERIFY2(err.contains(QStringLiteral("Not followed: ") + root + QStringLiteral("/a/loop")), qPrintable(err));
            // Each expected output is done, and notes.txt is the one failure: four outputs give "4
            // done, 0 skipped, 1 failed".
            QVERIFY2(out.contains(QStringLiteral("%1 done, 0 skipped, 1 failed").arg(outputs.size())), qPrintable(out));
        } else {
            // Without --recursive a folder given as an input fails as a single item, with no walk.
            QVERIFY2(err.contains(QStringLiteral("is a folder, not a media file.")), qPrintable(err));
        }
    }

    // A folder of the tree that cannot be read is a failed item with the
    // system's reason, and the run exits 1: a tree converted in part is
    // not reported as converted. As root every folder can be read, so
    // there the walk's folder opener refuses it.
    void unreadableFolderFailsItsItem_data()
    {
        QTest::addColumn<bool>("byPermissions");
        QTest::newRow("folder without read permission") << true;
        QTest::newRow("folder the walk cannot open") << false;
    }

    void unreadableFolderFailsItsItem()
    {
        QFETCH(bool, byPermissions);
        // Only the permissions row needs an unprivileged user; walkAsAnUnprivilegedUser covers
        // that case when the suite runs as root.
        if (byPermissions && ::geteuid() == 0)
            QSKIP("root reads a folder without read permission; the other row refuses it through the walk");
        ScriptedEngine::Installer scripted;
        // Declared before SetFolderOpener is called, so the opener is cleared however the test
        // leaves.
        RestoreFolderOpener restore;
        const QString root = m_env->freshFolder(QStringLiteral("locked-tree"));
        QVERIFY(TestFiles::writeBytes(root + QStringLiteral("/a.avi"), "x"));
        QVERIFY(TestFiles::writeBytes(root + QStringLiteral("/locked/b.avi"), "x"));
        const QString locked = root + QStringLiteral("/locked");
        if (byPermissions)
            QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0), 0);
        else
            SetFolderOpener(refuseLockedFolders);
        BufferConsole console;
        CliOptions options;
        options.scenario = QStringLiteral("Audio WAV - CD Quality");
        options.destination = m_env->freshFolder(QStringLiteral("locked-dest"));
        options.files = QStringList{root};
        options.recursive = true;
        options.existing = CliOptions::Existing::Skip;
        const int status = runScripted(console, options);
        ::chmod(QFile::encodeName(locked).constData(), 0755);
        QCOMPARE(status, int(CliExit::Failed));
        // The reason is built from strerror at run time, so it matches the wording of the current
        // locale.
        const QString why = QStringLiteral("The folder cannot be read: ") + QString::fromLocal8Bit(std::strerror(EACCES));
        QVERIFY2(console.errText.contains(QStringLiteral("Cannot add: ") + locked + QStringLiteral(": ") + why),
                 qPrintable(console.errText));
        // a.avi is the one done item, and the locked folder is the one failed item.
        QVERIFY2(console.outText.contains(QStringLiteral("1 done, 0 skipped, 1 failed")), qPrintable(console.outText));
        QVERIFY2(console.outText.contains(QStringLiteral("Failed:\n  ") + locked), qPrintable(console.outText));
    }

    // The walk itself, run as a user without the right to read a folder:
    // as root, a forked child drops to "nobody" for the walk.
    void walkAsAnUnprivilegedUser()
    {
        if (::geteuid() != 0)
            QSKIP("not root: the permissions row of unreadableFolderFailsItsItem reads as an unprivileged user");
        const QString root = m_env->freshFolder(QStringLiteral("nobody-tree"));
        QVERIFY(TestFiles::writeBytes(root + QStringLiteral("/a.avi"), "x"));
        QVERIFY(TestFiles::writeBytes(root + QStringLiteral("/locked/b.avi"), "x"));
        const QString locked = root + QStringLiteral("/locked");
        // Owner-only access on a root-owned folder shuts out the unprivileged user.
        QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0700), 0);
        // The way down to the tree must be open to the other user.
        QStringList opened;
        // Climbs from the tree toward "/" (size 1) and stops before the root folder itself.
        for (QString folder = root; folder.size() > 1; folder = QFileInfo(folder).absolutePath()) {
            struct stat info{};
            // Only ancestors lacking search permission for others are widened and recorded, so the
            // restore loop touches nothing else.
            if (::stat(QFile::encodeName(folder).constData(), &info) == 0 && (info.st_mode & S_IXOTH) == 0) {
                ::chmod(QFile::encodeName(folder).constData(), (info.st_mode & 07777) | S_IXOTH | S_IROTH);
                opened << folder;
            }
        }
        const pid_t child = ::fork();
        if (child == 0) {
            // The group is set first, because once the user id is dropped the process can no
            // longer change its group.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            // Without an excluded folder, and with the walk's default for the recursive argument.
            const FolderWalk walk = WalkFolder(root, QString());
            bool refused = false, plain = false;
            for (const TreeFile &file : walk.files) {
                refused |= file.path == locked && file.problem.contains(QString::fromLocal8Bit(std::strerror(EACCES)));
                plain |= file.path == root + QStringLiteral("/a.avi") && file.problem.isEmpty();
            }
            ::_exit(refused && plain && walk.files.size() == 2 ? 0 : 1);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        for (const QString &folder : opened) {
            struct stat info{};
            ::stat(QFile::encodeName(folder).constData(), &info);
            ::chmod(QFile::encodeName(folder).constData(), (info.st_mode & 07777) & ~(S_IXOTH | S_IROTH));
        }
        // Mirrors the child's exit code 3: the account could not be taken here.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
            QSKIP("the user nobody (65534) cannot be taken here");
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0,
                 "the walk as nobody did not name the unreadable folder with its reason");
    }

    // A name whose bytes are not UTF-8 cannot be opened by the text the
    // program holds for it: it fails saying so (never "No such file."),
    // met in a walked tree or given by name, and such a destination is
    // refused before anything is made.
    void namesNotInUtf8FailWithTheirReason()
    {
        ScriptedEngine::Installer scripted;
        const QString root = m_env->freshFolder(QStringLiteral("latin1"));
        QVERIFY(TestFiles::writeBytes(root + QStringLiteral("/plain.avi"), "x"));
        // A lone byte 0xE9 followed by ASCII is not a valid UTF-8 sequence, so the name cannot be
        // turned into text and back.
        const QByteArray raw = QFile::encodeName(root) + "/caf\xe9.avi";
        // Written with raw bytes and O_EXCL, because Qt's file classes would re-encode the name.
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "x", 1), ssize_t(1));
        ::close(fd);
        // Qt cannot remove a name it cannot spell: the test does.
        const std::unique_ptr<const char, void (*)(const char *)> remove(raw.constData(),
                                                                         [](const char *name) { ::unlink(name); });
        const QString given = QFile::decodeName(raw);
        // The decoded text has lost the original byte, so opening by this name cannot reach the
        // file.
        QVERIFY(given.contains(QChar::ReplacementCharacter));

        BufferConsole console;
        CliOptions options;
        options.scenario = QStringLiteral("Audio WAV - CD Quality");
        options.destination = m_env->freshFolder(QStringLiteral("latin1-dest"));
        // The same file is met twice, once by the walk of root and once by name, which gives the
        // two failures next to plain.avi as the one done item.
        options.files = QStringList{root, given};
        options.recursive = true;
        options.existing = CliOptions::Existing::Skip;
        QCOMPARE(runScripted(console, options), int(CliExit::Failed));
        QVERIFY2(console.outText.contains(QStringLiteral("1 done, 0 skipped, 2 failed")), qPrintable(console.outText));
        QCOMPARE(console.errText.count(given + QStringLiteral(": The name is not valid UTF-8 text")), 2);
        QVERIFY2(!(console.outText + console.errText).contains(QStringLiteral("No such file")),
                 qPrintable(console.errText));

        BufferConsole refused;
        options.files = QStringList{root + QStringLiteral("/plain.avi")};
        options.recursive = false;
        // A destination whose name has the same invalid byte; it is checked before any input is
        // converted.
        options.destination = QFile::decodeName(QFile::encodeName(root) + "/d\xe9st");
        QCOMPARE(runScripted(refused, options), int(CliExit::Usage));
        QVERIFY2(refused.errText.contains(QStringLiteral("--dest: ") + options.destination
                                          + QStringLiteral(": The name is not valid UTF-8 text")),
                 qPrintable(refused.errText));
        // The refusal happens before the destination folder would be created.
        QVERIFY(!QFileInfo::exists(options.destination));
    }

    // With --shard the files given and the walked files are sorted by path
    // before the shard is chosen: the same files given in other orders
    // give each shard the same items, and the shards together take every
    // file once.
    void shardsDependOnlyOnTheSetOfFiles()
    {
        ScriptedEngine::Installer scripted;
        const QString root = m_env->freshFolder(QStringLiteral("shards"));
        QStringList given;
        // The names are mixed in case, contain a space and include a non-media file, so any sort
        // by path is exercised.
        for (const char *name : {"k.avi", "b.avi", "x y.avi", "a.mp4", "notes.txt", "Z.avi"}) {
            QVERIFY(TestFiles::writeBytes(root + QLatin1Char('/') + QLatin1String(name), "x"));
            given << root + QLatin1Char('/') + QLatin1String(name);
        }
        for (const char *name : {"tree/m.avi", "tree/c/d.avi", "tree/e.avi"})
            QVERIFY(TestFiles::writeBytes(root + QLatin1Char('/') + QLatin1String(name), "x"));
        // The tree adds three walked files, for nine files in all.
        given << root + QStringLiteral("/tree");
        QStringList reversed = given;
        std::reverse(reversed.begin(), reversed.end());
        // Moves the first three inputs to the end, giving a third order next to the original and
        // the reversed one.
        QStringList rotated = given.mid(3) + given.mid(0, 3);
        constexpr int kShards = 3;
        QList<QStringList> first; // the first order's shards
        // The first order fills first with its three shards; the later orders must reproduce each
        // of them exactly.
        for (const QStringList &order : {given, reversed, rotated}) {
            QStringList all;
            for (int shard = 1; shard <= kShards; ++shard) {
                BufferConsole console;
                CliOptions options;
                options.files = order;
                options.recursive = true;
                options.shardIndex = shard;
                options.shardCount = kShards;
                ConverterInputs inputs(console, options);
                MediaEngine *engine = CreateMediaEngine(&inputs);
                int status = 0;
                QVERIFY(inputs.load(*engine, m_env->freshFolder(QStringLiteral("shards-dest")), status));
                QStringList taken;
                // Rows are counted from 1.
                for (int row = 1; row <= inputs.items().itemCount(); ++row)
                    taken << inputs.items().runItem(row).sourcePath;
                // Files that were taken but never opened as items, such as notes.txt, still count
                // toward the shard.
                taken << inputs.unopened();
                taken.sort();
                if (first.size() < kShards)
                    first << taken;
                else
                    QCOMPARE(taken, first[shard - 1]);
                all << taken;
            }
            all.sort();
            // Nine entries that are also nine distinct paths mean that each file went to exactly
            // one shard.
            QCOMPARE(all.size(), 9);
            QCOMPARE(QSet<QString>(all.cbegin(), all.cend()).size(), 9);
        }
    }

    // Two folders with the same layout would write one output twice: the
    // second fails naming the first instead of replacing it.
    void twoTreesWithOneLayoutDoNotOverwrite()
    {
        const QString one = m_env->freshFolder(QStringLiteral("one")), two = m_env->freshFolder(QStringLiteral("two"));
        const QString dest = m_env->freshFolder(QStringLiteral("one-two-dest"));
        QVERIFY(QDir().mkpath(one + QStringLiteral("/s")) && QDir().mkpath(two + QStringLiteral("/s")));
        QVERIFY(QFile::copy(m_clip, one + QStringLiteral("/s/c.avi")));
        QVERIFY(QFile::copy(m_clip, two + QStringLiteral("/s/c.avi")));
        // Both trees map s/c.avi to the same dest/s/c.wav, so the second conflicts even though
        // --overwrite is given.
        const ConverterProcess::Result r = ConverterProcess::run(
            {QStringLiteral("-r"), QStringLiteral("--scenario"), QStringLiteral("Audio WAV - CD Quality"),
             QStringLiteral("--dest"), dest, QStringLiteral("--overwrite"), one, two});
        const QString out = r.outText();
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(out.contains(QStringLiteral("1 done, 0 skipped, 1 failed")), qPrintable(out));
        // The failure names the output path they share, rather than silently replacing the first
        // tree's result.
        QVERIFY(out.contains(QStringLiteral("would be written to ") + dest + QStringLiteral("/s/c.wav")));
    }
};

// Runs the suite with a core application only, with no GUI.
QTEST_GUILESS_MAIN(TestFolderTree)
#include "tst_foldertree.moc"
