#include "lists/ui/frmNotes.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestNotes : public QObject
{
    Q_OBJECT

private slots:
    void firstOpeningCreatesEmptyFile()
    {
        TestEnvironment env;
        QVERIFY(!QFile::exists(env.path(QStringLiteral("home/Notes"))));
        frmNotes window;
        QCOMPARE(window.findChild<QPlainTextEdit *>(QStringLiteral("Text1"))->toPlainText(), QString());
        QCOMPARE(fileBytes(env.path(QStringLiteral("home/Notes"))), QByteArray());
        QCOMPARE(window.windowTitle(), QStringLiteral("Notes"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("stored");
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
            frmNotes window;
            window.show();
            QCOMPARE(window.Text1->toPlainText(), QStringLiteral("previous"));
            window.Text1->setPlainText(typed);
            window.close();
        }
        QCOMPARE(fileBytes(NotesFile::Path()), stored);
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
        QCOMPARE(fileBytes(NotesFile::Path()), QByteArray("kept at exit\r\n"));
    }

    void readsLfFiles()
    {
        TestEnvironment env;
        QFile f(NotesFile::Path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a\nb\n");
        f.close();
        QCOMPARE(NotesFile::Read(), QStringLiteral("a\r\nb"));
    }
};

QTEST_MAIN(TestNotes)
#include "tst_notes.moc"
