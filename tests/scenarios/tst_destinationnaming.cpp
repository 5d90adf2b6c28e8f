/*
 * Checks free functions that split paths, build destination, tag and joined file names from
 * templates, create or check output folders, and ask about overwriting. The naming tests compare
 * outputs for fixed inputs. The folder tests work inside a QTemporaryDir. ScriptedDialogs supplies
 * queued answers and records each question, and RecordingShell records every folder opened;
 * neither is passed to the functions under test, yet both see their calls.
 */
#include "scenarios/DestinationNaming.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <cerrno>

class TestDestinationNaming : public QObject
{
    Q_OBJECT

private slots:
    void pathParts_data()
    {
        // FileBaseName keeps the folder but removes every dot: "my.clip.avi" gives "myclip".
        // Without a dot, the extension is the whole text. A trailing slash gives an empty file
        // name, while extension and base name are the whole text. A leading dot gives "hidden" as
        // the extension and an empty base name.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("baseName");
        QTest::newRow("plain") << "/v/clip.avi" << "clip.avi" << "avi" << "/v/clip";
        QTest::newRow("no folder") << "clip.avi" << "clip.avi" << "avi" << "clip";
        QTest::newRow("several dots") << "my.clip.avi" << "my.clip.avi" << "avi" << "myclip";
        QTest::newRow("no dot: all base name") << "README" << "README" << "README" << "README";
        QTest::newRow("trailing slash") << "/a/b/" << "" << "/a/b/" << "/a/b/";
        QTest::newRow("dot first") << ".hidden" << ".hidden" << "hidden" << "";
    }
    void pathParts()
    {
        QFETCH(QString, text);
        QFETCH(QString, fileName);
        QFETCH(QString, extension);
        QFETCH(QString, baseName);
        QCOMPARE(FileNameOfPath(text), fileName);
        QCOMPARE(FileExtension(text), extension);
        QCOMPARE(FileBaseName(text), baseName);
    }

    void destinationName_data()
    {
        QTest::addColumn<QString>("nameTemplate");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("convertTo");
        QTest::addColumn<QString>("expected");
        // The convert extension is the first word of this text, lowercased, so this gives "mp4".
        const QString mp4 = QStringLiteral("MP4 - MPEG4 Container");
        QTest::newRow("name.ext") << "[file_name].[convert_extension]" << "Clip.Avi" << mp4 << "clip.mp4";
        QTest::newRow("name.src.ext") << "[file_name].[source_extension].[convert_extension]" << "Clip.Avi" << mp4
                                      << "clip.avi.mp4";
        // [123] becomes the item number, which is 3 for every row here.
        QTest::newRow("name_n.ext") << "[file_name]_[123].[convert_extension]" << "Clip.Avi" << mp4 << "clip_3.mp4";
        QTest::newRow("name_n.src.ext") << "[file_name]_[123].[source_extension].[convert_extension]" << "Clip.Avi"
                                        << mp4 << "clip_3.avi.mp4";
        QTest::newRow("n.ext") << "[123].[convert_extension]" << "Clip.Avi" << mp4 << "3.mp4";
        QTest::newRow("n.src.ext") << "[123].[source_extension].[convert_extension]" << "Clip.Avi" << mp4 << "3.avi.mp4";
        QTest::newRow("dots in name") << "[file_name].[source_extension].[convert_extension]" << "My.Holiday.Clip.AVI"
                                      << "WMV - Windows Media Video" << "myholidayclip.avi.wmv";
        QTest::newRow("no dot: never a hidden name") << "[file_name].[convert_extension]" << "README"
                                                     << "AVI - Audio-Video Interleave" << "readme.avi";
        // The display name is inserted before the other placeholders are replaced, so
        // "a[convert_extension]" turns into "amp4".
        QTest::newRow("placeholder in name")
            << "[file_name].[convert_extension]" << "a[convert_extension].avi" << mp4 << "amp4.mp4";
        // Placeholders match only in lower case; the unmatched text is then lowercased like the
        // rest of the name.
        QTest::newRow("upper-case is text") << "[FILE_NAME].[convert_extension]" << "Clip.avi" << mp4 << "[file_name].mp4";
        QTest::newRow("every occurrence") << "[123]-[123].[convert_extension]" << "x.avi" << mp4 << "3-3.mp4";
        // Base-name dots go and slashes become '_': "../../etc/passwd" gives "//etc/passwd" and
        // then "__etc_passwd".
        QTest::newRow("slash in name") << "[file_name].[convert_extension]" << "../../etc/passwd.avi" << mp4
                                       << "__etc_passwd.mp4";
        // Slashes from the template are replaced too, while its dots stay.
        QTest::newRow("slash in template") << "../[file_name].[convert_extension]" << "a.avi" << mp4 << ".._a.mp4";
        // A name left with nothing but dots, or nothing at all, comes out empty.
        QTest::newRow("only dots") << "[file_name].." << ".avi" << mp4 << "";
        QTest::newRow("empty") << "[file_name]" << ".avi" << mp4 << "";
    }
    void destinationName()
    {
        QFETCH(QString, nameTemplate);
        QFETCH(QString, displayName);
        QFETCH(QString, convertTo);
        QFETCH(QString, expected);
        // The 3 fills [123] in every row.
        QCOMPARE(BuildDestinationName(nameTemplate, NamingItem{3, displayName, convertTo}), expected);
    }

    void tagTextKeepsCase()
    {
        const NamingItem item{7, QStringLiteral("My.Clip.AVI"), QStringLiteral("3GP2 - Mobile")};
        // Unlike destination names, the result keeps case for the base name and the convert word
        // ("MyClip", "3GP2"), while the source extension still appears lowercased as "avi".
        QCOMPARE(ExpandTagText(QStringLiteral(
                                   "Take [123] of [file_name] ([source_extension] to [convert_extension]) [FILE_NAME]"),
                               item),
                 QStringLiteral("Take 7 of MyClip (avi to 3GP2) [FILE_NAME]"));
    }

    void joinedName()
    {
        const QDateTime when(QDate(2026, 3, 4), QTime(14, 5, 9));
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        // With US English the date appears as 3-4-26 and the time as 14-05-09, and the whole name
        // is lowercased.
        QCOMPARE(BuildJoinedFileName(QStringLiteral("Joined_File-[date]-[time].[dest_extension]"),
                                     QStringLiteral("AVI - Audio-Video Interleave"), when, us),
                 QStringLiteral("joined_file-3-4-26-14-05-09.avi"));
        // [source_extension] takes the template's own final extension, "MKV" becoming "mkv"; the
        // convert text is not used because there is no [dest_extension].
        QCOMPARE(BuildJoinedFileName(QStringLiteral("X.[source_extension].MKV"), QStringLiteral("MP4 - x"), when, us),
                 QStringLiteral("x.mkv.mkv"));
    }

    void makeFolderPath()
    {
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("a"));
        QVERIFY(QDir().mkpath(existing));
        QFile marker(existing + QStringLiteral("/keep"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();

        // Returns 0 on success, creates every missing level and leaves existing contents alone; a
        // second call on an existing path also returns 0.
        QCOMPARE(MakeFolderPath(dir.filePath(QStringLiteral("a/b/c/"))), 0);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("a/b/c"))).isDir());
        QVERIFY(QFile::exists(existing + QStringLiteral("/keep")));
        QCOMPARE(MakeFolderPath(dir.filePath(QStringLiteral("a/b/c"))), 0);

        // A file in the way is the system's "not a folder" error.
        QCOMPARE(MakeFolderPath(existing + QStringLiteral("/keep/sub")), ENOTDIR);
    }

    void destinationCheck_data()
    {
        // "cannot create" queues only one answer though two dialogs appear, because the second is
        // a plain message.
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<int>("questions");
        QTest::newRow("exists") << true << int(MsgAnswer::Yes) << false << true << 0;
        QTest::newRow("created") << false << int(MsgAnswer::Yes) << false << true << 1;
        QTest::newRow("declined") << false << int(MsgAnswer::No) << false << false << 1;
        QTest::newRow("cannot create") << false << int(MsgAnswer::Yes) << true << false << 2;
    }
    void destinationCheck()
    {
        QFETCH(bool, exists);
        QFETCH(int, answer);
        QFETCH(bool, blocked);
        QFETCH(bool, goesOn);
        QFETCH(int, questions);
        QTemporaryDir dir;
        ScriptedDialogs dlg;
        dlg.answers << MsgAnswer(answer);
        QString folder = dir.filePath(QStringLiteral("out"));
        if (exists)
            QVERIFY(QDir().mkpath(folder));
        if (blocked) {
            QFile file(dir.filePath(QStringLiteral("file")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            folder = file.fileName() + QStringLiteral("/out");
        }
        const QString shown = folder + QLatin1Char('/');
        // The folder is passed by reference and gets a trailing '/' in every case, including
        // failures.
        QCOMPARE(CheckDestinationFolder(folder), goesOn);
        QCOMPARE(folder, shown);
        QCOMPARE(dlg.asked.size(), questions);
        if (!dlg.asked.isEmpty()) {
            QCOMPARE(dlg.asked[0].text, QStringLiteral("The folder ") + shown
                                            + QStringLiteral(" not exist.\nWould you like to create it?"));
            QCOMPARE(dlg.asked[0].buttons, MsgButtons::YesNo);
        }
        if (dlg.asked.size() == 2) {
            QCOMPARE(dlg.asked[1].text, QStringLiteral("The path: ") + shown + QStringLiteral(" cannot be created."));
            // The failure message has no icon, unlike the Yes/No question before it.
            QCOMPARE(dlg.asked[1].icon, MsgIcon::None);
        }
        // The folder exists afterwards only when the check lets the caller go on.
        QCOMPARE(QFileInfo(folder).isDir(), goesOn);
    }

    void openDestinationLink()
    {
        QTemporaryDir dir;
        ScriptedDialogs dlg;
        RecordingShell sh;
        QString folder = dir.filePath(QStringLiteral("new"));
        dlg.answers << MsgAnswer::No;
        QCOMPARE(OpenDestinationFolder(folder), FolderOpenResult::Declined);
        QVERIFY(sh.opened.isEmpty());
        // The text is padded with 44 spaces and a blank CRLF line, and both are compared exactly.
        QVERIFY(dlg.asked[0].text.startsWith(QStringLiteral("The folder ") + folder + QStringLiteral(" does not exist.")
                                             + QString(44, QLatin1Char(' ')) + QStringLiteral("\r\n\r\n")));

        // No second answer is queued, yet this call creates and opens the folder; once it exists,
        // the third call opens it without asking.
        QCOMPARE(OpenDestinationFolder(folder), FolderOpenResult::CreatedAndOpened);
        QCOMPARE(OpenDestinationFolder(folder), FolderOpenResult::Opened);
        QCOMPARE(sh.opened, QStringList({folder, folder}));
        QCOMPARE(dlg.asked.size(), 2);
    }

    void overwriteQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("expected");
        // Yes, No and Cancel map to Overwrite, Skip and Cancel, in that order.
        QTest::newRow("yes") << int(MsgAnswer::Yes) << int(OverwriteAnswer::Overwrite);
        QTest::newRow("no") << int(MsgAnswer::No) << int(OverwriteAnswer::Skip);
        QTest::newRow("cancel") << int(MsgAnswer::Cancel) << int(OverwriteAnswer::Cancel);
    }
    void overwriteQuestion()
    {
        QFETCH(int, answer);
        QFETCH(int, expected);
        ScriptedDialogs dlg;
        dlg.answers << MsgAnswer(answer);
        QCOMPARE(int(AskOverwrite(QStringLiteral("/o/a.mp4"))), expected);
        // The question text, its three buttons and its icon are all compared exactly.
        QCOMPARE(dlg.asked[0].text, QStringLiteral("The file: \n/o/a.mp4\nis already exists, overwrite it?"));
        QCOMPARE(dlg.asked[0].buttons, MsgButtons::YesNoCancel);
        QCOMPARE(dlg.asked[0].icon, MsgIcon::Information);
    }
};

QTEST_GUILESS_MAIN(TestDestinationNaming)
#include "tst_destinationnaming.moc"
