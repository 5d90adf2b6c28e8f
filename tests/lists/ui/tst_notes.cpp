/*
 * Tests the notes window against its notes file: the first opening creates an empty file, and
 * closing or destroying the window saves the text. The file is stored with CR LF breaks and one
 * final break, and files with bare LF breaks or code page bytes can still be read. When a save
 * fails, the window and the old file are both kept. Each test builds a TestEnvironment before it
 * touches the file. ScriptedDialogs records any message shown, and FailingFileLayer makes one
 * write step fail while it is alive.
 */
#include "lists/ui/frmNotes.h"
#include "support/FailingFileLayer.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QtTest>

// Needed so that FailingFileLayer::Step can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(FailingFileLayer::Step)

namespace {

} // namespace

class TestNotes : public QObject
{
    Q_OBJECT

private slots:
    void firstOpeningCreatesEmptyFile()
    {
        TestEnvironment env;
        // The file must be absent first, so that building the window is shown to be what creates
        // it.
        QVERIFY(!QFile::exists(env.path(QStringLiteral("home/Notes"))));
        // The window is built but never shown, so just constructing it loads the notes and, with
        // no file present, creates one.
        frmNotes window;
        QCOMPARE(window.findChild<QPlainTextEdit *>(QStringLiteral("Text1"))->toPlainText(), QString());
        QVERIFY(QFileInfo(env.path(QStringLiteral("home/Notes"))).isFile());
        // A file created this way is zero bytes, while saving emptied text stores "\r\n" (see the
        // "emptied" row).
        QCOMPARE(TestFiles::readAll(env.path(QStringLiteral("home/Notes"))), QByteArray());
        QCOMPARE(window.windowTitle(), QStringLiteral("Notes"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("stored");
        // Each "\n" is saved as "\r\n" and one "\r\n" is added at the end, so "one\n" becomes
        // "one\r\n\r\n". Reading drops that one added break, which is why roundTrip gets the typed
        // text back unchanged.
        QTest::newRow("no final line break") << "one\ntwo" << QByteArray("one\r\ntwo\r\n");
        QTest::newRow("final line break") << "one\n" << QByteArray("one\r\n\r\n");
        QTest::newRow("emptied") << "" << QByteArray("\r\n");
        QTest::newRow("one character") << "x" << QByteArray("x\r\n");
        QTest::newRow("blank lines") << "\n\na ü" << QByteArray("\r\n\r\na \xc3\xbc\r\n");
    }

    void roundTrip()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, stored);
        TestEnvironment env;
        {
            frmNotes window;
            window.show();
            window.Text1->setPlainText(QStringLiteral("previous"));
            window.close();
        }
        {
            // The second window must load what the first one saved, so the bytes checked below
            // come from replacing an existing file.
            frmNotes window;
            window.show();
            QCOMPARE(window.Text1->toPlainText(), QStringLiteral("previous"));
            window.Text1->setPlainText(typed);
            window.close();
        }
        QCOMPARE(TestFiles::readAll(NotesFile::Path()), stored);
        // A third window reads the file again, which shows that the stored form loads back as
        // exactly what was typed.
        frmNotes again;
        QCOMPARE(again.Text1->toPlainText(), typed);
    }

    void storedWhenDestroyedWithoutClosing()
    {
        TestEnvironment env;
        {
            frmNotes window;
            window.Text1->setPlainText(QStringLiteral("kept at exit"));
        }
        QCOMPARE(TestFiles::readAll(NotesFile::Path()), QByteArray("kept at exit\r\n"));
    }

    void readsLfFiles()
    {
        TestEnvironment env;
        QFile f(NotesFile::Path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a\nb\n");
        f.close();
        // Bare LF breaks come back as CR LF, and the final break is dropped: "a\nb\n" reads as
        // "a\r\nb".
        QCOMPARE(NotesFile::Read(), QStringLiteral("a\r\nb"));
    }

    void failedSaveKeepsTheWindowAndTheOldFile_data()
    {
        QTest::addColumn<FailingFileLayer::Step>("step");
        for (auto step : {FailingFileLayer::Step::Write, FailingFileLayer::Step::Sync, FailingFileLayer::Step::Rename})
            QTest::newRow(qPrintable(FailingFileLayer::name(step))) << step;
    }

    // A full disk when the window closes: the user is told, the typed text
    // stays in the open window and the old notes stay on disk.
    void failedSaveKeepsTheWindowAndTheOldFile()
    {
        QFETCH(FailingFileLayer::Step, step);
        TestEnvironment env;
        QVERIFY(NotesFile::Write(QStringLiteral("old notes")));
        ScriptedDialogs dialogs;
        frmNotes window;
        window.show();
        window.Text1->setPlainText(QStringLiteral("typed while the disk was full"));
        {
            // The failure lasts only for this block, so the first close meets the failing step and
            // the close at the end of the test does not.
            FailingFileLayer full(step);
            window.close();
        }
        // A failed save refuses the close, so the window stays visible and the text stays in it.
        QVERIFY(window.isVisible());
        QCOMPARE(window.Text1->toPlainText(), QStringLiteral("typed while the disk was full"));
        QCOMPARE(TestFiles::readAll(NotesFile::Path()), QByteArray("old notes\r\n"));
        // Exactly one message is shown for the failed close.
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY2(dialogs.messages().first().startsWith(QStringLiteral("Could not save the notes: no space left on device.")),
                 qPrintable(dialogs.messages().first()));
        window.close(); // room again
        QVERIFY(!window.isVisible());
        QCOMPARE(TestFiles::readAll(NotesFile::Path()), QByteArray("typed while the disk was full\r\n"));
    }

    // Notes in the Windows code page open with their characters.
    void readsCodePageFiles()
    {
        TestEnvironment env;
        QFile f(NotesFile::Path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // These bytes are written raw, without any text encoding, and the window must show them as
        // the characters expected below.
        f.write("caf\xe9 5\x80\r\n");
        f.close();
        frmNotes window;
        QCOMPARE(window.Text1->toPlainText(), QStringLiteral("caf\u00e9 5\u20ac"));
    }
};

QTEST_MAIN(TestNotes)
#include "tst_notes.moc"
