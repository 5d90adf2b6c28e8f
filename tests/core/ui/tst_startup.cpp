/*
 * Tests how the program starts and shuts down: what Startup::start returns (1 when it refuses, -1
 * when the main window is left running), which message boxes it raises, whether the main window is
 * shown, and what closing the window writes to the General settings key. Tests that start the
 * program first build a TestEnvironment and wrap message boxes in ScriptedDialogs, which records
 * each question and supplies scripted answers. The main window, options window, g_Options and
 * g_bExiting are process-wide, so cleanup tears the windows down after every test and each test
 * that closes the main window resets g_bExiting itself.
 */
#include "base/AppPaths.h"
#include "base/ProductProfile.h"
#include "base/RegistryRoutines.h"
#include "core/ui/Startup.h"
#include "core/ui/frmMain.h"
#include "core/ui/g_frmSplash.h"
#include "options/OptionsRecord.h"
#include "options/ui/frmOptions.h"
#include "scenarios/ScenarioStore.h"
#include "scenarios/ui/frmConvertProperites.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <sys/stat.h>

class TestStartup : public QObject
{
    Q_OBJECT

private:
    // Reads one General value as text; an absent value comes back as an empty string, which the
    // size checks below rely on.
    static QString stored(const char *name)
    {
        return RegistryRoutines(ProductKeyPath(), QStringLiteral("General")).GetText(QLatin1String(name));
    }
    // The exit question is answered Yes so the close goes through, then deferred deletes are
    // flushed so the main window is actually destroyed before the options window is unloaded.
    static void closeAll()
    {
        ScriptedDialogs yes; // answers Yes to the exit question
        if (frmMain *main = MainWindow())
            main->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UnloadOptionsWindow();
    }

private slots:
    // Qt Test calls this after every test function and after each data row, so no window survives
    // into the next case.
    void cleanup() { closeAll(); }

    // With the settings file removed the main key is missing: start must return 1 after exactly
    // one information box, show no window, and must not create the file.
    void refusesWithoutSettingsRoot()
    {
        TestEnvironment env;
        QFile::remove(env.settingsFile());
        ScriptedDialogs dialogs;
        QCOMPARE(Startup::start(QString()), 1);
        QCOMPARE(dialogs.asked.size(), 1);
        // Compared exactly, CRLF breaks included, so any change to the wording fails here.
        QCOMPARE(dialogs.asked[0].text,
                 QStringLiteral("This program cannot run, please reinstall the software or connect to the sofrware "
                                "aurhor.\r\n\r\nThe main reistry key doesn't existed."));
        QCOMPARE(dialogs.asked[0].icon, MsgIcon::Information);
        QCOMPARE(dialogs.asked[0].buttons, MsgButtons::OK);
        QCOMPARE(dialogs.asked[0].title, QStringLiteral("Quorvane"));
        QVERIFY(!MainWindow());
        QVERIFY(!LoadedOptionsWindow());
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        QVERIFY(!QFile::exists(env.settingsFile()));
    }

    void settingsFileThatIsNoFileIsReported()
    {
        TestEnvironment env;
        QFile::remove(env.settingsFile());
        // A FIFO stands where the settings file should be, so the path exists but is not a regular
        // file; the message ends with that path after a blank line.
        QCOMPARE(::mkfifo(QFile::encodeName(env.settingsFile()).constData(), 0600), 0);
        ScriptedDialogs dialogs;
        QCOMPARE(Startup::start(QString()), 1);
        QCOMPARE(dialogs.asked.size(), 1);
        QCOMPARE(dialogs.asked[0].text, QStringLiteral("Could not read the settings file: it is not a regular file.\r\n\r\n")
                                            + env.settingsFile());
        QVERIFY(!MainWindow());
    }

    // Only the exact lower-case text "-st" hides the main window; a different letter case or any
    // further argument leaves it visible.
    void hiddenStart_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<bool>("visible");
        QTest::newRow("-st") << "-st" << false;
        QTest::newRow("upper case") << "-ST" << true;
        QTest::newRow("further argument") << "-st x" << true;
        QTest::newRow("none") << "" << true;
    }

    void hiddenStart()
    {
        QFETCH(QString, arguments);
        QFETCH(bool, visible);
        TestEnvironment env;
        ScriptedDialogs dialogs;
        QCOMPARE(Startup::start(arguments), -1);
        QVERIFY(MainWindow());
        QCOMPARE(MainWindow()->isVisible(), visible);
        QCOMPARE(MainWindow()->windowTitle(), QStringLiteral("Quorvane 1.0"));
        QVERIFY(!SplashWindow());
        QVERIFY(LoadedOptionsWindow()); // loaded hidden for the whole run
        QVERIFY(dialogs.asked.isEmpty());
    }

    // The first element, the program name, is dropped and the rest are joined with single spaces,
    // which gives the "-st x" text used above.
    void argumentText()
    {
        QCOMPARE(Startup::ArgumentText({QStringLiteral("quorvane"), QStringLiteral("-st")}), QStringLiteral("-st"));
        QCOMPARE(Startup::ArgumentText({QStringLiteral("quorvane"), QStringLiteral("-st"), QStringLiteral("x")}),
                 QStringLiteral("-st x"));
    }

    // Answering No keeps the window open and stores nothing. Answering Yes sets g_bExiting,
    // destroys the window once deferred deletes run, and stores the size times 15: 900 px gives
    // 13500 and 500 px gives 7500.
    void exitQuestion()
    {
        TestEnvironment env;
        QCOMPARE(Startup::start(QString()), -1);
        QPointer<frmMain> main = MainWindow();
        main->resize(900, 500);
        main->cboScens->addItem(QStringLiteral("My Scenario"));
        {
            ScriptedDialogs dialogs;
            dialogs.answers << MsgAnswer::No;
            QVERIFY(!main->close());
            QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("Are you sure you want to exit 'Quorvane 1.0' ?")});
            QCOMPARE(dialogs.asked[0].icon, MsgIcon::Information);
            QCOMPARE(dialogs.asked[0].buttons, MsgButtons::YesNo);
        }
        QVERIFY(main);
        QVERIFY(main->isVisible());
        QVERIFY(!g_bExiting);
        QCOMPARE(stored("l_Width"), QString());
        {
            ScriptedDialogs dialogs;
            dialogs.answers << MsgAnswer::Yes;
            QVERIFY(main->close());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(g_bExiting);
        QVERIFY(!main);
        QCOMPARE(stored("l_Width"), QString::number(900 * 15));
        QCOMPARE(stored("l_Height"), QString::number(500 * 15));
        QCOMPARE(stored("MainScen"), QStringLiteral("My Scenario"));
        QVERIFY(!LoadedOptionsWindow());
        // g_bExiting is global and closeAll does not clear it, so every test that closes the
        // window resets it.
        g_bExiting = false;
    }

    // A stored width of 10500 becomes 10500 / 15 = 700 px at startup; closing while maximised must
    // leave that value alone and still write no height.
    void maximisedCloseKeepsStoredSize()
    {
        TestEnvironment env;
        RegistryRoutines(ProductKeyPath(), QStringLiteral("General"))
            .SetRegistryValue(QStringLiteral("l_Width"), QStringLiteral("10500"), 1);
        QCOMPARE(Startup::start(QString()), -1);
        QCOMPARE(MainWindow()->width(), 700); // the stored width in pixels (it fits the screen)
        MainWindow()->setWindowState(Qt::WindowMaximized);
        {
            ScriptedDialogs dialogs;
            // No answers are scripted; the close still succeeds, as in closeAll.
            QVERIFY(MainWindow()->close());
        }
        QCOMPARE(stored("l_Width"), QStringLiteral("10500"));
        QCOMPARE(stored("l_Height"), QString());
        g_bExiting = false;
    }

    // After the stock scenarios are installed and MainScen is preset, the box selects that
    // scenario. The editor is loaded hidden at startup, the edit button shows it on the same
    // scenario, and closing the main window unloads it.
    void scenarioBoxAndEditor()
    {
        TestEnvironment env;
        QVERIFY(InstallStockScenarios(AppPaths::inApplicationFolder(QStringLiteral("Scens")), nullptr));
        RegistryRoutines(ProductKeyPath(), QStringLiteral("General"))
            .SetRegistryValue(QStringLiteral("MainScen"), QStringLiteral("Audio MP3 - 192 kbps"), 1);
        QCOMPARE(Startup::start(QString()), -1);
        frmMain *main = MainWindow();
        QCOMPARE(main->cboScens->currentText(), QStringLiteral("Audio MP3 - 192 kbps"));
        QCOMPARE(main->cboScens->itemText(0), QStringLiteral("A General"));
        QVERIFY(ScenarioEditorLoaded());
        QVERIFY(!ScenarioEditor().isVisible());
        QTest::mouseClick(main->cmdEditScen, Qt::LeftButton);
        QVERIFY(ScenarioEditor().isVisible());
        QCOMPARE(ScenarioEditor().cboScens->currentText(), QStringLiteral("Audio MP3 - 192 kbps"));
        ScenarioEditor().hide();
        {
            ScriptedDialogs dialogs;
            QVERIFY(main->close());
        }
        QVERIFY(!ScenarioEditorLoaded());
        g_bExiting = false;
    }

    void destinationBoxStaysReadable()
    {
        TestEnvironment env;
        QCOMPARE(Startup::start(QString()), -1);
        frmMain *main = MainWindow();
        // No colours stored: both read as black, and the box keeps its look.
        QVERIFY(main->txtToPath->palette().color(QPalette::Base) != main->txtToPath->palette().color(QPalette::Text));
        // Colours are plain integers with red in the low byte, so 255 is red, 65280 (0x00FF00)
        // green and 16777215 white.
        g_Options.lAppColor = 255;       // red
        g_Options.lFontColor = 16777215; // white
        main->SetAppView();
        QCOMPARE(main->txtToPath->palette().color(QPalette::Base), QColor(Qt::red));
        QCOMPARE(main->txtToPath->palette().color(QPalette::Text), QColor(Qt::white));
        // Title text stays readable when both colours are the same.
        g_Options.lAppColor = 0;
        g_Options.lFontColor = 0;
        // Background and font both 0, so the title would vanish; it falls back to white instead.
        main->ApplyOptionsView();
        QCOMPARE(main->lblTitle->palette().color(QPalette::WindowText), QColor(Qt::white));
        g_Options.lFontColor = 65280; // green
        main->ApplyOptionsView();
        QCOMPARE(main->lblTitle->palette().color(QPalette::WindowText), QColor(Qt::green));
        // g_Options is global; resetting it to a default record keeps these colours out of later
        // tests.
        g_Options = OptionsRecord();
    }

    // The status label changes only while bDisplaySplash is set, so the second call is ignored.
    void splashStatusFollowsOption()
    {
        // Sets the default profile, which provides the name shown in the title label.
        SetProductProfile();
        g_frmSplash splash;
        SetSplashWindow(&splash);
        g_Options.bDisplaySplash = true;
        SetSplashStatus(QStringLiteral("Loading options..."));
        g_Options.bDisplaySplash = false;
        SetSplashStatus(QStringLiteral("Loading GUI..."));
        QCOMPARE(splash.lblStat->text(), QStringLiteral("Loading options..."));
        QCOMPARE(splash.lblVersion->text(), QStringLiteral("Version 1.0.4"));
        QCOMPARE(splash.lblAppTitle->text(), QStringLiteral("Quorvane 1.0"));
        // The splash lives on the stack, so the global pointer is cleared before it is destroyed.
        SetSplashWindow(nullptr);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
