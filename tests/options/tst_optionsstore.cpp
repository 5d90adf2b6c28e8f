#include "base/AppPaths.h"
#include "base/ProductProfile.h"
#include "base/RegistryRoutines.h"
#include "options/OptionsRecord.h"
#include "options/OptionsStore.h"
#include "support/FailingFileLayer.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QtTest>

using Step = FailingFileLayer::Step;
Q_DECLARE_METATYPE(Step)

namespace {

void store(const char *subkey, const char *name, const QString &value)
{
    RegistryRoutines reg(ProductKeyPath(), QLatin1String(subkey));
    QVERIFY(reg.SetRegistryValue(QLatin1String(name), value, RegistryRoutines::REG_SZ));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A record with every field set, none to its default.
OptionsRecord distinctRecord(const QString &folder)
{
    OptionsRecord o;
    o.bCloseAddWindow = o.bDisplaySplash = o.bOpenAddMenu = o.bDisplayPlayer = true;
    o.bDisplayGridLines = o.bDisplayGridHotTrack = o.bDisplayTitle = true;
    o.bOpenDestFolder = o.bTurnOffComputer = o.bPlaySound = o.bNoticeApp = true;
    o.lPlayerMode = 1;
    o.sItemsListsFolder = folder;
    o.lAppColor = 255;
    o.lFontColor = 16777215;
    o.sSoundFile = QStringLiteral("/sounds/ding.wav");
    o.sNoticeApp = QStringLiteral("notify-send \"Job done\"");
    o.sTagTitle = QStringLiteral("[file_name]");
    o.sTagAuthor = QStringLiteral("Me, \u00e9 and \"you\"");
    o.sTagComment = QStringLiteral("item [123]");
    return o;
}

// Every field, named, for comparing two records.
QStringList fields(const OptionsRecord &o)
{
    QStringList list;
    for (const auto &[name, on] : {std::pair{"bCloseAddWindow", o.bCloseAddWindow},
                                   {"bDisplaySplash", o.bDisplaySplash},
                                   {"bOpenAddMenu", o.bOpenAddMenu},
                                   {"bDisplayPlayer", o.bDisplayPlayer},
                                   {"bDisplayGridLines", o.bDisplayGridLines},
                                   {"bDisplayGridHotTrack", o.bDisplayGridHotTrack},
                                   {"bDisplayTitle", o.bDisplayTitle},
                                   {"bOpenDestFolder", o.bOpenDestFolder},
                                   {"bTurnOffComputer", o.bTurnOffComputer},
                                   {"bPlaySound", o.bPlaySound},
                                   {"bNoticeApp", o.bNoticeApp}})
        list << QLatin1String(name) + QLatin1Char('=') + (on ? QLatin1Char('1') : QLatin1Char('0'));
    list << QStringLiteral("lPlayerMode=%1").arg(o.lPlayerMode) << QStringLiteral("lAppColor=%1").arg(o.lAppColor)
         << QStringLiteral("lFontColor=%1").arg(o.lFontColor) << QStringLiteral("lWidth=%1").arg(o.lWidth)
         << QStringLiteral("lHeight=%1").arg(o.lHeight) << QStringLiteral("sItemsListsFolder=") + o.sItemsListsFolder
         << QStringLiteral("sSoundFile=") + o.sSoundFile << QStringLiteral("sNoticeApp=") + o.sNoticeApp
         << QStringLiteral("sTagTitle=") + o.sTagTitle << QStringLiteral("sTagAuthor=") + o.sTagAuthor
         << QStringLiteral("sTagComment=") + o.sTagComment;
    return list;
}

} // namespace

// The options record read from and written to the settings store without
// any window.
class TestOptionsStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetProductProfile(); }

    // Nothing stored: every option takes its default, whatever the record
    // held before.
    void missingKeysTakeTheirDefaults()
    {
        TestEnvironment env;
        OptionsRecord record = distinctRecord(QStringLiteral("/old/"));
        record.lWidth = record.lHeight = 9;
        const OptionsStore::Loaded loaded = OptionsStore::Load(record);
        QVERIFY(loaded.defaultItemsListsFolder);
        OptionsRecord expected;
        expected.sItemsListsFolder = AppPaths::applicationFolder() + QStringLiteral("/Main/");
        expected.sSoundFile = AppPaths::inApplicationFolder(QStringLiteral("sound/notify.wav"));
        QCOMPARE(fields(record), fields(expected));
        // Loading only reads: the default folder is not made.
        QVERIFY(!QFileInfo::exists(expected.sItemsListsFolder));
    }

    // A flag's stored text: empty is off, a number is on unless 0, any other
    // text keeps what the record held. The player mode is 1 only for "1".
    void storedTextsAreRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<long>("playerMode");
        QTest::newRow("one") << "1" << false << true << 1L;
        QTest::newRow("zero") << "0" << true << false << 0L;
        QTest::newRow("other number") << "-1" << false << true << 0L;
        QTest::newRow("number with blanks") << " 2 " << false << true << 0L;
        QTest::newRow("empty") << "" << true << false << 0L;
        QTest::newRow("text keeps on") << "yes" << true << true << 0L;
        QTest::newRow("text keeps off") << "yes" << false << false << 0L;
    }
    void storedTextsAreRead()
    {
        QFETCH(QString, text);
        QFETCH(bool, before);
        QFETCH(bool, flag);
        QFETCH(long, playerMode);
        TestEnvironment env;
        store("General", "chkOpenAddMenu", text);
        store("Events", "chkTurnOffComputer", text);
        store("General", "VideoPlayerMode", text);
        OptionsRecord record;
        record.bOpenAddMenu = record.bTurnOffComputer = before;
        OptionsStore::Load(record);
        QCOMPARE(record.bOpenAddMenu, flag);
        QCOMPARE(record.bTurnOffComputer, flag);
        QCOMPARE(record.lPlayerMode, playerMode);
    }

    // A sound file without a file name is the default sound; a folder is
    // kept as stored.
    void soundFileAndFolderDefaults()
    {
        TestEnvironment env;
        store("Events", "txtPlayAtEnd", QStringLiteral("/sounds/"));
        store("General", "txtToPath", env.path(QStringLiteral("lists")));
        OptionsRecord record;
        QVERIFY(!OptionsStore::Load(record).defaultItemsListsFolder);
        QCOMPARE(record.sSoundFile, AppPaths::inApplicationFolder(QStringLiteral("sound/notify.wav")));
        QCOMPARE(record.sItemsListsFolder, env.path(QStringLiteral("lists")));
    }

    // What is saved reads back as it was; the main window's size is saved on
    // its own and kept by a save of the options.
    void savedRecordReadsBackEqual()
    {
        TestEnvironment env;
        QVERIFY(OptionsStore::SaveMainSize(12000, 9000));
        OptionsRecord saved = distinctRecord(env.path(QStringLiteral("lists/")));
        QVERIFY(OptionsStore::Save(saved));
        OptionsRecord read;
        QVERIFY(!OptionsStore::Load(read).defaultItemsListsFolder);
        saved.lWidth = 12000;
        saved.lHeight = 9000;
        QCOMPARE(fields(read), fields(saved));

        // Switched off again, the flags are stored as "0" and read back off.
        OptionsRecord off = saved;
        off.bDisplayTitle = off.bPlaySound = false;
        off.lPlayerMode = 0;
        QVERIFY(OptionsStore::Save(off));
        RegistryRoutines general(ProductKeyPath(), QStringLiteral("General"));
        QCOMPARE(general.GetText(QStringLiteral("chkDisplayTitle")), QStringLiteral("0"));
        QCOMPARE(general.GetText(QStringLiteral("VideoPlayerMode")), QStringLiteral("0"));
        OptionsRecord again = distinctRecord(QString());
        OptionsStore::Load(again);
        QCOMPARE(fields(again), fields(off));
    }

    // A save that fails at any step of the write is reported, names what
    // went wrong, and leaves the settings file as it was.
    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<Step>("step");
        for (const Step step : {Step::Create, Step::Write, Step::Sync, Step::Rename})
            QTest::newRow(qPrintable(FailingFileLayer::name(step))) << step;
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(Step, step);
        TestEnvironment env;
        QVERIFY(OptionsStore::Save(distinctRecord(env.path(QStringLiteral("old/")))));
        const QByteArray before = fileBytes(env.settingsFile());
        SaveResult result;
        {
            FailingFileLayer failing(step);
            result = OptionsStore::Save(distinctRecord(env.path(QStringLiteral("new/"))));
            QVERIFY(failing.failures > 0);
        }
        QVERIFY(!result);
        QVERIFY2(SaveFailureMessage(QStringLiteral("the options"), result).contains(QStringLiteral("no space")),
                 qPrintable(SaveFailureMessage(QStringLiteral("the options"), result)));
        QCOMPARE(fileBytes(env.settingsFile()), before);
        OptionsRecord read;
        OptionsStore::Load(read);
        QCOMPARE(read.sItemsListsFolder, env.path(QStringLiteral("old/")));
    }
};

QTEST_GUILESS_MAIN(TestOptionsStore)
#include "tst_optionsstore.moc"
