/*
 * Tests the ItemsLists functions that manage a folder of .flst list files, and the properties
 * window that renames one list. Covered are display names taken from file names, the main-node
 * key, picking a free name for a new list, scanning a folder (which creates a first list only when
 * the folder is missing), removal, the checks on a typed new name, and the messages, signal and
 * shell call of the properties window. Each test uses its own temporary folder or test
 * environment.
 */
#include "base/AppPaths.h"
#include "lists/ListsFolder.h"
#include "lists/ui/g_frmDirProperties.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace ItemsLists;

namespace {

// Keeps only the display texts, in scan order.
QStringList texts(const QVector<ListEntry> &entries)
{
    QStringList list;
    for (const ListEntry &e : entries)
        list << e.text;
    return list;
}

} // namespace

class TestListsFolder : public QObject
{
    Q_OBJECT

private slots:
    // The cases show FileBaseName dropping everything from the last dot and then removing the
    // remaining dots. "a.flst.bak" gives "aflst", and a name without a dot gives an empty string.
    void fileBaseName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Main.flst" << "Main";
        QTest::newRow("other dots removed") << "my.old.list.flst" << "myoldlist";
        QTest::newRow("backup name") << "a.flst.bak" << "aflst";
        QTest::newRow("no dot") << "list" << "";
        QTest::newRow("blanks kept") << "New Items List 1.flst" << "New Items List 1";
    }

    void fileBaseName()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QCOMPARE(FileBaseName(name), text);
    }

    void mainNode()
    {
        // RootKey puts "##MAINITEMS" in front of the path and adds a trailing slash. IsMainNode
        // accepts that form but neither a path that merely contains "##MAIN" nor "#MAIN".
        QVERIFY(IsMainNode(RootKey(QStringLiteral("/x/Main"))));
        QCOMPARE(RootKey(QStringLiteral("/x/Main")), QStringLiteral("##MAINITEMS/x/Main/"));
        QVERIFY(!IsMainNode(QStringLiteral("/x/Main/##MAIN.flst")));
        QVERIFY(!IsMainNode(QStringLiteral("#MAIN")));
    }

    void newListFileNameTakesFirstFree()
    {
        QTemporaryDir dir;
        // Numbering starts at 1 and takes the first number not used by a file or folder. A
        // trailing separator on the folder path gives the same result.
        QCOMPARE(NewListFileName(dir.path()), QStringLiteral("New Items List 1.flst"));
        QVERIFY(TestFiles::touch(dir.filePath(QStringLiteral("New Items List 1.flst"))));
        QVERIFY(TestFiles::touch(dir.filePath(QStringLiteral("New Items List 2.flst"))));
        QCOMPARE(NewListFileName(dir.path() + QLatin1Char('/')), QStringLiteral("New Items List 3.flst"));
        QDir(dir.path()).mkdir(QStringLiteral("New Items List 3.flst")); // a folder takes the name too
        QCOMPARE(NewListFileName(dir.path()), QStringLiteral("New Items List 4.flst"));
        // Uses the next free name, creates an empty file there, and keeps the full path as the key
        // and the name without extension as the text.
        const ListEntry created = CreateNewList(dir.path());
        QCOMPARE(created.text, QStringLiteral("New Items List 4"));
        QCOMPARE(QFileInfo(created.key).size(), 0);
    }

    void missingFolderGetsFirstList()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("a/b/Main/"));
        // The folder chain a/b/Main does not exist yet, and the scan creates a first list inside
        // it.
        const QVector<ListEntry> entries = ScanListsFolder(folder);
        QCOMPARE(texts(entries), QStringList{QStringLiteral("New Items List 1")});
        QCOMPARE(entries.first().key, folder + QStringLiteral("New Items List 1.flst"));
        QVERIFY(QFileInfo(entries.first().key).isFile());
        // A second scan finds the same list and creates nothing more.
        QCOMPARE(ScanListsFolder(folder).size(), 1);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    }

    void scanListsSortedFiles()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::touch(dir.filePath(QStringLiteral("zeta.flst"))));
        QVERIFY(TestFiles::touch(dir.filePath(QStringLiteral("Alpha.flst"))));
        QVERIFY(TestFiles::touch(dir.filePath(QStringLiteral("my.old.list.flst"))));
        QVERIFY(TestFiles::touch(dir.filePath(QStringLiteral("notes.txt"))));
        QVERIFY(TestFiles::touch(dir.filePath(QStringLiteral("upper.FLST"))));
        QDir(dir.path()).mkdir(QStringLiteral("folder.flst"));
        // Only regular files whose extension is .flst in any letter case are kept, in sorted
        // order. The text file and the folder named "folder.flst" are left out.
        QCOMPARE(texts(ScanListsFolder(dir.path())), QStringList({QStringLiteral("Alpha"), QStringLiteral("myoldlist"),
                                                                  QStringLiteral("upper"), QStringLiteral("zeta")}));
    }

    // Names that merely contain ".flst" are backups or other files, never
    // the list: a backup sorting first must not become the open list.
    void decoyNamesAreNotLists_data()
    {
        QTest::addColumn<QString>("decoy");
        QTest::newRow("backup sorting first") << "0.flst.bak";
        QTest::newRow("editor copy") << "Main.flst~";
        QTest::newRow("inside the name") << "a.flst.old.txt";
        QTest::newRow("no dot") << "flst";
        QTest::newRow("other extension") << "Main.flstx";
    }

    void decoyNamesAreNotLists()
    {
        QFETCH(QString, decoy);
        QTemporaryDir dir;
        // The decoy holds a real record, so picking it up would give a non-empty list.
        QVERIFY(TestFiles::writeBytes(dir.filePath(decoy), "<ITEM><Inc>1</Inc></ITEM>\r\n"));
        QVERIFY(TestFiles::touch(dir.filePath(QStringLiteral("Main.flst"))));
        const QVector<ListEntry> lists = ScanListsFolder(dir.path());
        QCOMPARE(texts(lists), QStringList{QStringLiteral("Main")});
        // The key joins the folder path, with a trailing separator added, and the file name.
        QCOMPARE(lists.first().key, AppPaths::withTrailingSeparator(dir.path()) + QStringLiteral("Main.flst"));
    }

    void folderWithOtherFilesOnlyGivesNoList()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::touch(dir.filePath(QStringLiteral("readme.txt"))));
        // Unlike a missing folder, an existing folder without lists scans as empty and gets no
        // list. CreateNewList then starts at number 1.
        QVERIFY(ScanListsFolder(dir.path()).isEmpty());
        QCOMPARE(CreateNewList(dir.path()).text, QStringLiteral("New Items List 1"));
    }

    void removeRules()
    {
        QTemporaryDir dir;
        const QString empty = dir.filePath(QStringLiteral("empty.flst"));
        const QString full = dir.filePath(QStringLiteral("full.flst"));
        QVERIFY(TestFiles::writeBytes(empty, "\r\n"));
        QVERIFY(TestFiles::writeBytes(full, "<ITEM><Source>/x</Source></ITEM>\r\n"));
        // A file holding only CRLF has no records, and a missing file counts the same.
        QVERIFY(!ListHasRecords(empty));
        QVERIFY(ListHasRecords(full));
        QVERIFY(!ListHasRecords(dir.filePath(QStringLiteral("missing.flst"))));
        QCOMPARE(RemoveListQuestion(full), QStringLiteral("This operation will erase the 'full.flst', are you sure?"));
        // Removing a file that is already gone still returns true.
        QVERIFY(RemoveListFile(full));
        QVERIFY(!QFile::exists(full));
        QVERIFY(RemoveListFile(full));
    }

    void rename_data()
    {
        // The typed name is trimmed in place before it is checked. Empty or blank input gives
        // Empty. Slash, backslash, quote and star give Illegal. A name equal to the old one after
        // trimming gives Unchanged, and the name of another list gives Exists.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("renamed") << "  Holiday  " << int(RenameResult::Renamed) << "Holiday";
        QTest::newRow("empty") << "" << int(RenameResult::Empty) << "";
        QTest::newRow("blanks only") << "   " << int(RenameResult::Empty) << "";
        QTest::newRow("slash") << "a/b" << int(RenameResult::Illegal) << "a/b";
        QTest::newRow("backslash") << "a\\b" << int(RenameResult::Illegal) << "a\\b";
        QTest::newRow("quote") << "a\"b" << int(RenameResult::Illegal) << "a\"b";
        QTest::newRow("star") << "a*" << int(RenameResult::Illegal) << "a*";
        QTest::newRow("same name") << "Old " << int(RenameResult::Unchanged) << "Old";
        QTest::newRow("taken") << "Other" << int(RenameResult::Exists) << "Other";
    }

    void rename()
    {
        QFETCH(QString, typed);
        QFETCH(int, result);
        QFETCH(QString, trimmed);
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("Old.flst"));
        QVERIFY(TestFiles::writeBytes(old, "content"));
        QVERIFY(TestFiles::touch(dir.filePath(QStringLiteral("Other.flst"))));
        QString name = typed;
        QString newPath;
        // Arguments are the old path, the old display name, the typed name (updated in place) and
        // an out parameter for the new path.
        QCOMPARE(int(RenameList(old, QStringLiteral("Old"), name, &newPath)), result);
        QCOMPARE(name, trimmed);
        if (result == int(RenameResult::Renamed)) {
            QCOMPARE(newPath, dir.filePath(QStringLiteral("Holiday.flst")));
            QVERIFY(!QFile::exists(old));
            QFile f(newPath);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("content"));
        } else {
            QVERIFY(QFile::exists(old));
            // After any failure, both Old.flst and Other.flst are still there.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
        }
    }

    void propertiesWindowValidates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // Both messages are padded with 42 blanks; the Exists message is not.
        QTest::newRow("empty") << "" << QStringLiteral("Empty Item Name.") + QString(42, QLatin1Char(' '));
        QTest::newRow("illegal") << "a:b" << QStringLiteral("Illegal Item Name.") + QString(42, QLatin1Char(' '));
        QTest::newRow("exists") << "Other"
                                << "Folder name already exists, please select a different name.";
    }

    void propertiesWindowValidates()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TestEnvironment env;
        ScriptedDialogs dialogs;
        const QString old = env.path(QStringLiteral("Old.flst"));
        QVERIFY(TestFiles::touch(old));
        QVERIFY(TestFiles::touch(env.path(QStringLiteral("Other.flst"))));
        g_frmDirProperties window;
        window.LoadList(old, QStringLiteral("Old"));
        window.show();
        auto *name = window.findChild<QLineEdit *>(QStringLiteral("txtFolderName"));
        name->setText(typed);
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdOk")), Qt::LeftButton);
        // Exactly one Information message is shown, the window stays open and the list keeps its
        // old name.
        QCOMPARE(dialogs.messages(), QStringList{message});
        QCOMPARE(dialogs.asked.first().icon, MsgIcon::Information);
        QVERIFY(window.isVisible());
        QVERIFY(QFile::exists(old));
    }

    void propertiesWindowRenames()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        RecordingShell shell;
        const QString old = env.path(QStringLiteral("Old.flst"));
        const QString source = env.path(QStringLiteral("clip.avi"));
        QVERIFY(TestFiles::touch(source));
        // Two records, one with a source that exists and one with a source that does not; the
        // window reports "1 Items." for them.
        QVERIFY(TestFiles::writeBytes(old, "<ITEM><Source>" + source.toUtf8()
                                               + "</Source></ITEM><ITEM><Source>/gone</Source></ITEM>\r\n"));
        g_frmDirProperties window;
        window.LoadList(old, QStringLiteral("Old"));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblContain"))->text(), QStringLiteral("1 Items."));
        QCOMPARE(window.findChild<QPlainTextEdit *>(QStringLiteral("txtPath"))->toPlainText(), old);
        window.show();
        QSignalSpy renamed(&window, &g_frmDirProperties::listRenamed);
        window.findChild<QLineEdit *>(QStringLiteral("txtFolderName"))->setText(QStringLiteral(" New name "));
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdOk")), Qt::LeftButton);
        QVERIFY(dialogs.asked.isEmpty());
        QCOMPARE(renamed.count(), 1);
        // Arguments 1 and 2 of the signal are the new path and the trimmed name. A valid rename
        // closes the window without any message.
        QCOMPARE(renamed.first().at(1).toString(), env.path(QStringLiteral("New name.flst")));
        QCOMPARE(renamed.first().at(2).toString(), QStringLiteral("New name"));
        QVERIFY(QFile::exists(env.path(QStringLiteral("New name.flst"))));
        QVERIFY(!window.isVisible());

        // The shell is asked to open the folder that holds the list.
        window.lblOpenDestinationFolder_Click();
        QCOMPARE(shell.opened, QStringList{env.root()});
    }

    // With no list loaded, OK closes the window without asking anything.
    void okWithoutEditingJustCloses()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        g_frmDirProperties window;
        window.show();
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdOk")), Qt::LeftButton);
        QVERIFY(!window.isVisible());
        QVERIFY(dialogs.asked.isEmpty());
    }
};

QTEST_MAIN(TestListsFolder)
#include "tst_listsfolder.moc"
