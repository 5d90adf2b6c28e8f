#include "base/AppPaths.h"
#include "base/ProductProfile.h"
#include "base/RegistryRoutines.h"
#include "options/OptionsKeys.h"
#include "options/OptionsRecord.h"
#include "options/OptionsStore.h"
#include "support/FailingFileLayer.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QSet>
#include <QtTest>

using Step = FailingFileLayer::Step;
Q_DECLARE_METATYPE(Step)

namespace {

void store(const char *subkey, const char *name, const QString &value)
{
    RegistryRoutines reg(ProductKeyPath(), QLatin1String(subkey));
    QVERIFY(reg.SetRegistryValue(QLatin1String(name), value, RegistryRoutines::REG_SZ));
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

// Every stored option as the settings file holds it, spelt here on its own:
// its sub-key, its value name, a stored text that is none of the defaults,
// and what that text gives the record.
struct StoredOption
{
    const char *section;
    const char *name;
    QString text;
    void (*give)(OptionsRecord &);
};

const QList<StoredOption> &StoredOptions()
{
    using R = OptionsRecord;
    static const QList<StoredOption> options = {
        {"General", "chkCloseAddWindowAfterAddingFiles", "1", [](R &o) { o.bCloseAddWindow = true; }},
        {"General", "chkDisplayPlayer", "1", [](R &o) { o.bDisplayPlayer = true; }},
        {"General", "chkDisplayGridHotTrack", "1", [](R &o) { o.bDisplayGridHotTrack = true; }},
        {"General", "chkDisplayTitle", "1", [](R &o) { o.bDisplayTitle = true; }},
        {"General", "chkDisplayGridLine", "1", [](R &o) { o.bDisplayGridLines = true; }},
        {"General", "picColor", "255", [](R &o) { o.lAppColor = 255; }},
        {"General", "picTextColor", "16777215", [](R &o) { o.lFontColor = 16777215; }},
        {"General", "VideoPlayerMode", "1", [](R &o) { o.lPlayerMode = 1; }},
        {"General", "txtToPath", "/lists/", [](R &o) { o.sItemsListsFolder = QStringLiteral("/lists/"); }},
        {"General", "l_Width", "12000", [](R &o) { o.lWidth = 12000; }},
        {"General", "l_Height", "9000", [](R &o) { o.lHeight = 9000; }},
        {"General", "chkDisplaySplash", "1", [](R &o) { o.bDisplaySplash = true; }},
        {"General", "chkOpenAddMenu", "1", [](R &o) { o.bOpenAddMenu = true; }},
        {"Events", "chkOpenDestFolder", "1", [](R &o) { o.bOpenDestFolder = true; }},
        {"Events", "chkTurnOffComputer", "1", [](R &o) { o.bTurnOffComputer = true; }},
        {"Events", "chkPlaySound", "1", [](R &o) { o.bPlaySound = true; }},
        {"Events", "txtPlayAtEnd", "/sounds/ding.wav", [](R &o) { o.sSoundFile = QStringLiteral("/sounds/ding.wav"); }},
        {"Events", "chkNoticeApp", "1", [](R &o) { o.bNoticeApp = true; }},
        {"Events", "txtAppNotice", "notify-send \"Job done\"",
         [](R &o) { o.sNoticeApp = QStringLiteral("notify-send \"Job done\""); }},
        {"IDv Tags", "txtIDvTitle", "[file_name]", [](R &o) { o.sTagTitle = QStringLiteral("[file_name]"); }},
        {"IDv Tags", "txtIDvAuthor", "Me, \u00e9 and \"you\"",
         [](R &o) { o.sTagAuthor = QStringLiteral("Me, \u00e9 and \"you\""); }},
        {"IDv Tags", "txtIDvComment", "item [123]", [](R &o) { o.sTagComment = QStringLiteral("item [123]"); }},
    };
    return options;
}

bool IsWindowSize(const StoredOption &option)
{
    return QLatin1String(option.name).startsWith(QLatin1String("l_"));
}

// What an empty store gives.
OptionsRecord LoadedFromNothing()
{
    OptionsRecord o;
    OptionsStore::Load(o);
    return o;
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

    // Each key alone: its text under its sub-key and name reaches its field
    // and no other.
    void eachKeyReadsIntoItsField_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < StoredOptions().size(); ++i)
            QTest::newRow(StoredOptions()[i].name) << i;
    }
    void eachKeyReadsIntoItsField()
    {
        QFETCH(int, index);
        const StoredOption &option = StoredOptions()[index];
        TestEnvironment env;
        OptionsRecord expected = LoadedFromNothing();
        option.give(expected);
        store(option.section, option.name, option.text);
        QCOMPARE(fields(LoadedFromNothing()), fields(expected));
    }

    // Every key at once: saving writes each one's text as it is read (the
    // main window's size only by its own save), and the record reads back
    // equal. The table holds exactly these keys, and they cover every field.
    void everyKeyRoundTrips()
    {
        TestEnvironment env;
        const OptionsRecord defaults = LoadedFromNothing();
        OptionsRecord all = defaults;
        for (const StoredOption &option : StoredOptions())
            option.give(all);
        const QStringList before = fields(defaults), after = fields(all);
        for (int i = 0; i < before.size(); ++i)
            QVERIFY2(before[i] != after[i], qPrintable(after[i]));

        QVERIFY(OptionsStore::Save(all));
        const auto storedText = [](const StoredOption &option) {
            return RegistryRoutines(ProductKeyPath(), QLatin1String(option.section)).GetText(QLatin1String(option.name));
        };
        for (const StoredOption &option : StoredOptions())
            QCOMPARE(storedText(option), IsWindowSize(option) ? QString() : option.text);
        QVERIFY(OptionsStore::SaveMainSize(all.lWidth, all.lHeight));
        for (const StoredOption &option : StoredOptions())
            QCOMPARE(storedText(option), option.text);
        QCOMPARE(fields(LoadedFromNothing()), after);

        QSet<QString> listed, inTable;
        for (const StoredOption &option : StoredOptions())
            listed << QLatin1String(option.section) + QLatin1Char('/') + QLatin1String(option.name);
        for (const OptionsStore::OptionKey &key : OptionsStore::Keys())
            inTable << QLatin1String(key.section) + QLatin1Char('/') + QLatin1String(key.name);
        QCOMPARE(inTable, listed);
        QCOMPARE(qsizetype(OptionsStore::Keys().size()), listed.size()); // no key twice
    }

    // Colours and the main window's size are whole numbers, 0 when the
    // stored text is none.
    void numbersAreWholeOrZero_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<long>("value");
        QTest::newRow("number") << "255" << 255L;
        QTest::newRow("blanks around") << " 7 " << 7L;
        QTest::newRow("negative") << "-16" << -16L;
        QTest::newRow("fraction") << "12.5" << 0L;
        QTest::newRow("text") << "red" << 0L;
        QTest::newRow("empty") << "" << 0L;
    }
    void numbersAreWholeOrZero()
    {
        QFETCH(QString, text);
        QFETCH(long, value);
        TestEnvironment env;
        store("General", "picTextColor", text);
        store("General", "l_Width", text);
        OptionsRecord record;
        record.lFontColor = record.lWidth = 99;
        OptionsStore::Load(record);
        QCOMPARE(record.lFontColor, qint64(value));
        QCOMPARE(record.lWidth, value);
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
        const QByteArray before = TestFiles::readAll(env.settingsFile());
        SaveResult result;
        {
            FailingFileLayer failing(step);
            result = OptionsStore::Save(distinctRecord(env.path(QStringLiteral("new/"))));
            QVERIFY(failing.failures > 0);
        }
        QVERIFY(!result);
        QVERIFY2(SaveFailureMessage(QStringLiteral("the options"), result).contains(QStringLiteral("no space")),
                 qPrintable(SaveFailureMessage(QStringLiteral("the options"), result)));
        QCOMPARE(TestFiles::readAll(env.settingsFile()), before);
        OptionsRecord read;
        OptionsStore::Load(read);
        QCOMPARE(read.sItemsListsFolder, env.path(QStringLiteral("old/")));
    }
};

QTEST_GUILESS_MAIN(TestOptionsStore)
#include "tst_optionsstore.moc"
