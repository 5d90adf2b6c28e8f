#include "base/AppPaths.h"
#include "base/ProductProfile.h"
#include "core/Installer.h"
#include "scenarios/ScenarioStore.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The install step copies the shipped data from the data folder
// (QUORVANE_DATA_DIR, or share/quorvane beside the program) and takes the
// copies built into the program for what the folder lacks.
class TestDataFolder : public QObject
{
    Q_OBJECT

private:
private slots:
    void initTestCase() { SetProductProfile(); }
    void cleanup() { qunsetenv("QUORVANE_DATA_DIR"); }

    void withoutDataFolderTheBuiltInCopiesAreUsed()
    {
        // A test program has no share/quorvane beside it.
        QVERIFY(AppPaths::dataFolder().isEmpty());
        QCOMPARE(AppPaths::dataPath(QStringLiteral("scens")), QStringLiteral(":/scens"));
        QVERIFY(StockScenarioNames().contains(QStringLiteral("A General")));
    }

    void installCopiesTheDataFolder()
    {
        TestEnvironment env(false);
        const QString data = env.path(QStringLiteral("share/quorvane"));
        // The folder's own scenarios replace the built-in set; its sound is
        // taken; it has no help pages, so the built-in ones are.
        const QByteArray scenario = TestFiles::readAll(QStringLiteral(":/scens/A General.xml"));
        QVERIFY(!scenario.isEmpty());
        QVERIFY(TestFiles::writeBytes(data + QStringLiteral("/scens/Only In The Data Folder.xml"), scenario));
        QVERIFY(TestFiles::writeBytes(data + QStringLiteral("/sound/notify.wav"),
                                      QByteArrayLiteral("RIFF-from-the-data-folder")));
        qputenv("QUORVANE_DATA_DIR", data.toLocal8Bit());

        QCOMPARE(AppPaths::dataFolder(), data);
        QCOMPARE(AppPaths::dataPath(QStringLiteral("help")), QStringLiteral(":/help"));
        QCOMPARE(StockScenarioNames(), QStringList{QStringLiteral("Only In The Data Folder")});

        const Installer::Result installed = Installer::Install();
        QVERIFY2(installed.ok(), qPrintable(installed.failed.join(QLatin1Char('\n'))));
        const QStringList &created = installed.created;
        QVERIFY2(created.contains(env.home() + QStringLiteral("/Scens/Only In The Data Folder.xml")),
                 qPrintable(created.join(QLatin1Char('\n'))));
        QVERIFY(!QFileInfo::exists(env.home() + QStringLiteral("/Scens/A General.xml")));
        QCOMPARE(TestFiles::readAll(env.home() + QStringLiteral("/Scens/Only In The Data Folder.xml")), scenario);
        QCOMPARE(TestFiles::readAll(env.home() + QStringLiteral("/sound/notify.wav")),
                 QByteArrayLiteral("RIFF-from-the-data-folder"));
        QCOMPARE(TestFiles::readAll(env.home() + QStringLiteral("/help/index.html")),
                 TestFiles::readAll(QStringLiteral(":/help/index.html")));
    }
};

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
