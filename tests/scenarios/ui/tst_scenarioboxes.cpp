/*
 * Checks the free functions that fill scenario combo boxes from the scenario folder and that save
 * a scenario under a new name. Each test builds its own TestEnvironment, and CheckScens makes its
 * Scens folder under the home path. FillScenarioList is tested for which folder entries it lists,
 * their order, the index it selects and how many selection signals it sends. SaveScenarioAs is
 * tested with names it must refuse. FillMainScenarioBox is tested for following the default stored
 * by WriteMainScen and falling back when that default's file is gone.
 */
#include "scenarios/ScenarioStore.h"
#include "scenarios/ui/ScenarioBoxes.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// A scenario document with the given inner lines.
QByteArray wrap(const QByteArray &inner)
{
    // Uses CRLF line ends and tab indents; with empty inner lines it is a valid document with no
    // fields, so the listing tests depend only on file names.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<XML_DIZ_INFO>\r\n\t<MASTER_PAD_VERSION_INFO>\r\n" + inner
           + "\t</MASTER_PAD_VERSION_INFO>\r\n</XML_DIZ_INFO>\r\n";
}

} // namespace

// The scenario boxes: filling a list from the scenario folder, the main
// window's box and its stored default, saving under a name.
class TestScenarioBoxes : public QObject
{
    Q_OBJECT

private slots:
    void listHoldsXmlFilesInNameOrder()
    {
        TestEnvironment env;
        CheckScens();
        const QString dir = env.home() + QStringLiteral("/Scens/");
        QVERIFY(QDir(dir).exists());
        // Only names ending in lower-case ".xml" are expected in the list, so notes.txt, c.xml.bak
        // and upper.XML are written only to prove they are left out.
        for (const char *name :
             {"b.xml", "A General.xml", "a second.xml", "Zulu.xml", "notes.txt", "c.xml.bak", "upper.XML"})
            QVERIFY(TestFiles::writeBytes(dir + QLatin1String(name), wrap("")));
        // A directory whose name ends in .xml must not be listed either.
        QDir().mkpath(dir + QStringLiteral("folder.xml"));
        QComboBox list;
        // The stale entry proves that filling clears what the box already held.
        list.addItem(QStringLiteral("stale"));
        FillScenarioList(&list, 0);
        QStringList shown;
        for (int i = 0; i < list.count(); ++i)
            shown << list.itemText(i);
        // Names lose their extension and sort without regard to case: "A General" comes before "a
        // second" because g < s, and "Zulu" comes last, where a case-sensitive sort would put it
        // second.
        QCOMPARE(shown, (QStringList{QStringLiteral("A General"), QStringLiteral("a second"), QStringLiteral("b"),
                                     QStringLiteral("Zulu")}));
        QCOMPARE(list.currentIndex(), 0);
        // The index picks the entry at that position in the sorted list, so 2 gives "b".
        FillScenarioList(&list, 2);
        QCOMPARE(list.currentText(), QStringLiteral("b"));
        // An index past the end falls back to the first entry.
        FillScenarioList(&list, 99);
        QCOMPARE(list.currentIndex(), 0);
    }

    void fillingChangesTheSelectionOnce()
    {
        TestEnvironment env;
        CheckScens();
        // Only these two files exist, so the filled list is exactly "one", "two".
        for (const char *name : {"one", "two"})
            QVERIFY(ScenarioStore::write(QLatin1String(name), ScenarioSettings()));
        QComboBox list;
        list.addItems({QStringLiteral("one"), QStringLiteral("x")});
        // The box starts on "one" at index 0, the same place it ends up after filling.
        QSignalSpy spy(&list, &QComboBox::currentIndexChanged);
        FillScenarioList(&list, 0);
        // Exactly one signal carrying 0 is required, so clearing and re-adding must not report
        // their own index changes to listeners.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toInt(), 0);
    }

    void saveAsRefusesUnsafeNames_data()
    {
        // Rows cover a parent reference, a separator, an absolute path, the two dot names, an
        // empty name and a name of blanks only.
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << QStringLiteral("../escaped");
        QTest::newRow("sub folder") << QStringLiteral("sub/name");
        QTest::newRow("absolute") << QStringLiteral("/tmp/quorvane-escaped");
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
    }

    void saveAsRefusesUnsafeNames()
    {
        QFETCH(QString, name);
        TestEnvironment env;
        CheckScens();
        QComboBox list;
        QVERIFY(!SaveScenarioAs(&list, name));
        // After a refusal nothing, not even a hidden file, may appear in Scens, and no file may
        // land beside the home folder or at the absolute path.
        QCOMPARE(QDir(env.home() + QStringLiteral("/Scens")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        QVERIFY(!QFile::exists(env.home() + QStringLiteral("/escaped.xml")));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/quorvane-escaped.xml")));
    }

    void mainBoxSelectsTheStoredDefaultOrTheFirst()
    {
        TestEnvironment env;
        // Installs the stock scenarios; with no default stored yet, the first name in order is
        // expected.
        QVERIFY(InstallStockScenarios(ScenarioStore::folder(), nullptr));
        QComboBox box;
        FillMainScenarioBox(&box);
        QCOMPARE(box.currentText(), QStringLiteral("A General"));
        // Filling the main box also registers it as the box that MainScenarioList returns.
        QCOMPARE(MainScenarioList(), &box);
        QVERIFY(WriteMainScen(QStringLiteral("Audio OGG - Vorbis")));
        FillMainScenarioBox(&box);
        QCOMPARE(box.currentText(), QStringLiteral("Audio OGG - Vorbis"));
        // Once the stored default's file is gone, refilling falls back to index 0.
        QVERIFY(QFile::remove(ScenarioStore::fileOf(QStringLiteral("Audio OGG - Vorbis"))));
        FillMainScenarioBox(&box);
        QCOMPARE(box.currentIndex(), 0);
    }
};

QTEST_MAIN(TestScenarioBoxes)
#include "tst_scenarioboxes.moc"
