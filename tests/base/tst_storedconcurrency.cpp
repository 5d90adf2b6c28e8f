/*
 * Checks that two processes saving the same stored file at once lose no update, once for the path
 * history and once for the settings file. main serves two roles: given the writer arguments it
 * runs runWriter and exits with its result, otherwise it runs the QtTest slots. The test starts
 * two writer processes with the tags a and b, waits for both to succeed, then checks that all two
 * hundred names they saved are present.
 */
#include "base/PathHistory.h"
#include "base/ProductProfile.h"
#include "base/RegistryRoutines.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <cstring>

// Two running copies of the program change the same stored files at once:
// every change of both must be there afterwards. The second copy is this
// test program started again with "--writer <kind> <tag> <count>".
namespace {

int runWriter(const QString &kind, const QString &tag, int count)
{
    // The writer process starts without the test's setup, so it sets the product profile itself
    // while the app name is still empty.
    if (g_sAppName.isEmpty())
        SetProductProfile();
    // Each pass saves one name, the tag followed by the counter, and any failed save ends the
    // writer with exit code 1.
    for (int i = 0; i < count; ++i) {
        const QString name = tag + QString::number(i);
        if (kind == QLatin1String("history")) {
            // Room for every entry, so a lost update shows as a missing line.
            if (!PathHistory::recordIn(PathHistory::filePath(), QStringLiteral("/dest/") + name + QLatin1Char('/'), 1000))
                return 1;
        } else {
            RegistryRoutines reg;
            reg.Subkey = QStringLiteral("General");
            if (!reg.SetRegistryValue(name, QString::number(i), RegistryRoutines::REG_SZ))
                return 1;
        }
        QThread::msleep(10); // a program does other work between two saves
    }
    return 0;
}

} // namespace

class TestStoredConcurrency : public QObject
{
    Q_OBJECT

private:
    static QProcess *startWriter(const QString &kind, const QString &tag)
    {
        // The caller owns the returned process; it is given a count of 100, and forwarded channels
        // put a writer's output into the test log.
        auto *p = new QProcess;
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setArguments({QStringLiteral("--writer"), kind, tag, QStringLiteral("100")});
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start();
        return p;
    }

private slots:
    void twoProgramsLoseNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("path history") << QStringLiteral("history");
        QTest::newRow("settings") << QStringLiteral("settings");
    }

    void twoProgramsLoseNothing()
    {
        QFETCH(QString, kind);
        // Created before the writers start, so its environment is the one they inherit.
        TestEnvironment env; // the writers inherit its environment
        std::unique_ptr<QProcess> a(startWriter(kind, QStringLiteral("a")));
        std::unique_ptr<QProcess> b(startWriter(kind, QStringLiteral("b")));
        // A generous limit of four minutes each; a hundred saves with ten-millisecond pauses take
        // only seconds when nothing waits.
        QVERIFY(a->waitForFinished(240000));
        QVERIFY(b->waitForFinished(240000));
        QCOMPARE(a->exitCode(), 0);
        QCOMPARE(b->exitCode(), 0);
        QSet<QString> expected;
        for (const char *tag : {"a", "b"})
            for (int i = 0; i < 100; ++i)
                expected << QLatin1String(tag) + QString::number(i);
        if (kind == QLatin1String("history")) {
            const QStringList lines = PathHistory::read();
            QCOMPARE(lines.size(), 200);
            QSet<QString> found;
            for (const QString &line : lines)
                found << line.mid(6).chopped(1);
            QCOMPARE(found, expected);
        } else {
            RegistryRoutines reg;
            reg.Subkey = QStringLiteral("General");
            for (const QString &name : expected)
                QCOMPARE(reg.GetText(name), name.mid(1));
        }
    }
};

int main(int argc, char **argv)
{
    // Writer mode needs exactly the flag, a kind, a tag and a count; anything else runs the tests.
    if (argc == 5 && std::strcmp(argv[1], "--writer") == 0) {
        QCoreApplication app(argc, argv);
        return runWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    }
    QCoreApplication app(argc, argv);
    TestStoredConcurrency test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storedconcurrency.moc"
