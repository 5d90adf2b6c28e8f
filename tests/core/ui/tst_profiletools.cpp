#include "base/ProductProfile.h"
#include "core/ui/MainCommands.h"

#include <QAction>
#include <QtTest>

// The product profile decides which tools the menus offer: the default one
// leaves out the joiner, splitter, camera and disc burner; QUORVANE_PROFILE
// set to "full" offers all of them.
class TestProfileTools : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        qunsetenv("QUORVANE_PROFILE");
        SetProductProfile();
    }

    void menusFollowTheProfile_data()
    {
        QTest::addColumn<QString>("profile"); // empty: unset
        QTest::addColumn<bool>("allTools");
        QTest::newRow("unset") << QString() << false;
        QTest::newRow("full") << QStringLiteral("full") << true;
        QTest::newRow("other letter case") << QStringLiteral("Full") << false;
        QTest::newRow("anything else") << QStringLiteral("all") << false;
    }

    void menusFollowTheProfile()
    {
        QFETCH(QString, profile);
        QFETCH(bool, allTools);
        if (profile.isEmpty())
            qunsetenv("QUORVANE_PROFILE");
        else
            qputenv("QUORVANE_PROFILE", profile.toUtf8());
        SetProductProfile();
        MainCommands commands(MainWindowParts{});
        for (const char *key : {"Joiner", "Splitter", "Camera Capture", "Audio Burner", "AddFromCamera"})
            QVERIFY2((commands.Entry(QLatin1String(key)) != nullptr) == allTools, key);
        for (const char *key : {"Converter", "Audio Recorder", "Video Effects (VOZ Uvoviza)", "Notes"})
            QVERIFY2(commands.Entry(QLatin1String(key)), key);
        QCOMPARE(g_lListsTree == 1, allTools);
        QCOMPARE(g_sAppName, QStringLiteral("Quorvane"));
    }
};

QTEST_MAIN(TestProfileTools)
#include "tst_profiletools.moc"
