/*
 * Tests the options window against the product's stored settings, using fake dialogs and a fake
 * shell. Every test first creates a TestEnvironment, then builds frmOptions, which reads the store
 * when it is made. OK writes the values under the General, Events and IDv Tags subkeys and
 * refreshes the g_Options record. Cancel writes nothing. ScriptedDialogs feeds queued answers to
 * colour, file, folder and message dialogs, and RecordingShell records what the window opened,
 * played, started or stopped.
 */
#include "base/AppPaths.h"
#include "base/PathHistory.h"
#include "base/ProductProfile.h"
#include "base/RegistryRoutines.h"
#include "core/ui/frmMain.h"
#include "options/OptionsRecord.h"
#include "options/ui/frmOptions.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

class TestOptions : public QObject
{
    Q_OBJECT

private:
    // Reads a value from the given subkey of the product key as text; a value never written comes
    // back as an empty QString, which the Cancel test relies on.
    static QString stored(const char *subkey, const char *name)
    {
        RegistryRoutines reg(ProductKeyPath(), QLatin1String(subkey));
        return reg.GetText(QLatin1String(name));
    }
    // Writes the value as REG_SZ text so a window built afterwards reads it as stored input.
    static void store(const char *subkey, const char *name, const QString &value)
    {
        RegistryRoutines reg(ProductKeyPath(), QLatin1String(subkey));
        QVERIFY(reg.SetRegistryValue(QLatin1String(name), value, RegistryRoutines::REG_SZ));
    }
    static void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }

private slots:
    // Runs once before every test function, so each helper opens the store under the profile's
    // product key.
    void initTestCase() { SetProductProfile(); }

    // With nothing stored, every check box is unchecked, both colours are 0, FFMPEG is the player,
    // and the list folder is "Main/" under the application folder, which building the window also
    // creates and puts first in the path history.
    void emptyStoreShowsDefaults()
    {
        TestEnvironment env;
        frmOptions w;
        for (QCheckBox *box : w.findChildren<QCheckBox *>())
            QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        QCOMPARE(w.picColor->property("colorValue").toLongLong(), 0);
        QCOMPARE(w.picTextColor->property("colorValue").toLongLong(), 0);
        QVERIFY(w.ptnFFMPEG->isChecked());
        const QString mainFolder = AppPaths::applicationFolder() + QStringLiteral("/Main/");
        QCOMPARE(w.txtToPath->currentText(), mainFolder);
        QVERIFY(QDir(mainFolder).exists());
        QCOMPARE(PathHistory::read().value(0), mainFolder);
        QCOMPARE(w.txtPlayAtEnd->text(), QStringLiteral("notify.wav"));
        // The field shows only the file name, while the tooltip holds the full path; the g_Options
        // sound file matches the tooltip, not the shown text.
        QCOMPARE(w.txtPlayAtEnd->toolTip(), AppPaths::inApplicationFolder(QStringLiteral("sound/notify.wav")));
        QCOMPARE(g_Options.sSoundFile, w.txtPlayAtEnd->toolTip());
        QCOMPARE(g_Options.sItemsListsFolder, mainFolder);
        // The sound controls follow "Play sound".
        QVERIFY(!w.cmdTestSound->isEnabled());
        QCOMPARE(w.lblTitle->text(), QStringLiteral("General"));
        QVERIFY(!w.froGeneral->isHidden());
        QVERIFY(w.froEvents->isHidden());
    }

    void okStoresEveryValue()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        RecordingShell shell;
        // Colour answers are used in order: 255 by picColor_Click and 65280 by picTextColor_Click;
        // the single open answer is used by the file dialog behind cmdAddSound.
        dialogs.colorAnswers << 255 << 65280;
        dialogs.openAnswers << QStringList{QStringLiteral("/sounds/ding.wav")};
        auto *w = new frmOptions;
        for (QCheckBox *box : w->findChildren<QCheckBox *>())
            box->setChecked(true);
        // setChecked emits no clicked signal, so the handler is called directly to bring the sound
        // controls in line with the now-checked box.
        w->chkPlaySound_Click();
        w->ptnDirectShow->setChecked(true);
        w->txtToPath->setEditText(env.path(QStringLiteral("lists/")));
        w->picColor_Click();
        w->picTextColor_Click();
        click(w->cmdAddSound);
        w->txtAppNotice->setPlainText(QStringLiteral("notify-send done"));
        w->txtIDvTitle->setText(QStringLiteral("[file_name]"));
        w->txtIDvAuthor->setText(QStringLiteral("Me"));
        w->txtIDvComment->setText(QStringLiteral("item [123]"));
        // The QPointer turns null once the window is deleted; posting the pending DeferredDelete
        // events runs any deleteLater, so the null check shows OK unloaded the window.
        QPointer<frmOptions> guard(w);
        click(w->cmdOK);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull()); // OK unloads the window

        for (const char *name :
             {"chkDisplayPlayer", "chkDisplayGridHotTrack", "chkDisplayTitle", "chkDisplayGridLine",
              "chkCloseAddWindowAfterAddingFiles", "chkDisplaySplash", "chkOpenAddMenu", "VideoPlayerMode"})
            QCOMPARE(stored("General", name), QStringLiteral("1"));
        QCOMPARE(stored("General", "picColor"), QStringLiteral("255"));
        QCOMPARE(stored("General", "picTextColor"), QStringLiteral("65280"));
        QCOMPARE(stored("General", "txtToPath"), env.path(QStringLiteral("lists/")));
        for (const char *name : {"chkOpenDestFolder", "chkTurnOffComputer", "chkPlaySound", "chkNoticeApp"})
            QCOMPARE(stored("Events", name), QStringLiteral("1"));
        QCOMPARE(stored("Events", "txtPlayAtEnd"), QStringLiteral("/sounds/ding.wav"));
        QCOMPARE(stored("Events", "txtAppNotice"), QStringLiteral("notify-send done"));
        QCOMPARE(stored("IDv Tags", "txtIDvTitle"), QStringLiteral("[file_name]"));
        QCOMPARE(stored("IDv Tags", "txtIDvAuthor"), QStringLiteral("Me"));
        QCOMPARE(stored("IDv Tags", "txtIDvComment"), QStringLiteral("item [123]"));

        // The record holds what the store gave back.
        QVERIFY(g_Options.bOpenAddMenu && g_Options.bTurnOffComputer && g_Options.bDisplayGridLines);
        // Player mode 1 stands for ptnDirectShow, as the storedTextsAreRead rows also show.
        QCOMPARE(g_Options.lPlayerMode, 1L);
        QCOMPARE(g_Options.lAppColor, 255);
        QCOMPARE(g_Options.sSoundFile, QStringLiteral("/sounds/ding.wav"));
        QCOMPARE(g_Options.sTagComment, QStringLiteral("item [123]"));

        // A fresh window shows the stored values.
        frmOptions again;
        QVERIFY(again.chkTurnOffComputer->isChecked());
        QVERIFY(again.ptnDirectShow->isChecked());
        // The reopened window shows only the file name of the stored "/sounds/ding.wav".
        QCOMPARE(again.txtPlayAtEnd->text(), QStringLiteral("ding.wav"));
        QCOMPARE(again.txtToPath->currentText(), env.path(QStringLiteral("lists/")));
    }

    void cancelStoresNothing()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        frmMain main;
        // With a main window set, picking the text colour recolours main's lblTitle at once; it is
        // cleared at the end so later tests do not reach this destroyed frmMain.
        SetMainWindow(&main);
        store("General", "picTextColor", QStringLiteral("0"));
        dialogs.colorAnswers << 255; // pure red in the system colour form
        auto *w = new frmOptions;
        w->chkDisplayTitle->setChecked(true);
        w->txtIDvTitle->setText(QStringLiteral("changed"));
        w->picTextColor_Click();
        QCOMPARE(main.lblTitle->palette().color(QPalette::WindowText), QColor(Qt::red));
        click(w->cmdCancel);
        // Empty results show the changed box and tag were never written, and picTextColor keeps
        // the "0" stored before the window opened.
        QCOMPARE(stored("General", "chkDisplayTitle"), QString());
        QCOMPARE(stored("IDv Tags", "txtIDvTitle"), QString());
        QCOMPARE(stored("General", "picTextColor"), QStringLiteral("0"));
        // The main window keeps the picked colour until options are read again.
        QCOMPARE(main.lblTitle->palette().color(QPalette::WindowText), QColor(Qt::red));
        SetMainWindow(nullptr);
    }

    // Only "1" selects ptnDirectShow; "0", "2" and "yes" all give FFMPEG and mode 0. For the check
    // box, "1" and "-1" check it, "0" unchecks it, and "yes" leaves it unchecked.
    void storedTextsAreRead_data()
    {
        QTest::addColumn<QString>("playerMode");
        QTest::addColumn<QString>("checkText");
        QTest::addColumn<bool>("systemPlayer");
        QTest::addColumn<bool>("checked");
        QTest::newRow("one") << "1" << "1" << true << true;
        QTest::newRow("zero") << "0" << "0" << false << false;
        QTest::newRow("other number") << "2" << "-1" << false << true;
        QTest::newRow("text") << "yes" << "yes" << false << false;
    }

    void storedTextsAreRead()
    {
        QFETCH(QString, playerMode);
        QFETCH(QString, checkText);
        QFETCH(bool, systemPlayer);
        QFETCH(bool, checked);
        TestEnvironment env;
        store("General", "VideoPlayerMode", playerMode);
        store("General", "chkOpenAddMenu", checkText);
        frmOptions w;
        QCOMPARE(w.ptnDirectShow->isChecked(), systemPlayer);
        QCOMPARE(w.ptnFFMPEG->isChecked(), !systemPlayer);
        QCOMPARE(g_Options.lPlayerMode, systemPlayer ? 1L : 0L);
        // A text that is no number leaves the box as it was (unchecked).
        QCOMPARE(w.chkOpenAddMenu->isChecked(), checked);
        QCOMPARE(g_Options.bOpenAddMenu, checked);
    }

    // The prompt is "The folder " + path + "/ does not exist." followed by 44 spaces and two
    // CRLFs. Answering No creates and opens nothing. Answering Yes creates the folder, opens it
    // with a trailing slash and puts it first in the path history.
    void openFolderLink()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        RecordingShell shell;
        frmOptions w;
        const QString folder = env.path(QStringLiteral("new/lists"));
        w.txtToPath->setEditText(folder);
        dialogs.answers << MsgAnswer::No;
        w.lblOpenDestinationDestinationFolder_Click();
        QCOMPARE(dialogs.messages().value(0), QStringLiteral("The folder ") + folder
                                                  + QStringLiteral("/ does not exist.") + QString(44, QLatin1Char(' '))
                                                  + QStringLiteral("\r\n\r\nWould you like to create it?"));
        QCOMPARE(dialogs.asked.value(0).icon, MsgIcon::Information);
        QVERIFY(shell.opened.isEmpty());
        QVERIFY(!QDir(folder).exists());

        dialogs.answers << MsgAnswer::Yes;
        w.lblOpenDestinationDestinationFolder_Click();
        QVERIFY(QDir(folder).exists());
        QCOMPARE(shell.opened, QStringList{folder + QLatin1Char('/')});
        QCOMPARE(PathHistory::read().value(0), folder + QLatin1Char('/'));
    }

    void selectFolderButton()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        frmOptions w;
        const QString before = w.txtToPath->currentText();
        // No folder answer is queued, so the folder dialog acts as cancelled: the path stays, and
        // only the prompt text is checked.
        click(w.cmdSelectPath); // cancelled: nothing changes
        QCOMPARE(w.txtToPath->currentText(), before);
        QCOMPARE(dialogs.asked.value(0).text, QStringLiteral("Select a new directory"));
        dialogs.folderAnswers << env.path(QStringLiteral("chosen"));
        click(w.cmdSelectPath);
        // The chosen folder gets a trailing "/" both in the combo box and in the path history.
        QCOMPARE(w.txtToPath->currentText(), env.path(QStringLiteral("chosen/")));
        QCOMPARE(PathHistory::read().value(0), env.path(QStringLiteral("chosen/")));
    }

    void soundAndNoticeButtons()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        RecordingShell shell;
        // A stored "1" for chkPlaySound enables cmdTestSound as soon as the window opens; the test
        // sound is the default notify.wav under the application folder.
        store("Events", "chkPlaySound", QStringLiteral("1"));
        {
            frmOptions w;
            QVERIFY(w.cmdTestSound->isEnabled());
            click(w.cmdTestSound);
            QCOMPARE(shell.played, QStringList{AppPaths::inApplicationFolder(QStringLiteral("sound/notify.wav"))});
            // click() emits clicked, so unchecking through it disables the sound buttons such as
            // cmdAddSound.
            w.chkPlaySound->click();
            QVERIFY(!w.cmdAddSound->isEnabled());
            w.txtAppNotice->setPlainText(QStringLiteral("notify-send \"Job done\""));
            click(w.cmdTestApp);
            QCOMPARE(shell.started, QStringList{QStringLiteral("notify-send \"Job done\"")});
            // Cancel stops the sound the window started.
            click(w.cmdCancel);
            // The shell counts stop requests; Cancel sends exactly one for the sound cmdTestSound
            // started.
            QCOMPARE(shell.stops, 1);
        }
    }

    void saveWidthHeight()
    {
        TestEnvironment env;
        // The width and height are stored as decimal text under General, as l_Width and l_Height.
        SaveWidthHeight(12000, 9000);
        QCOMPARE(stored("General", "l_Width"), QStringLiteral("12000"));
        QCOMPARE(stored("General", "l_Height"), QStringLiteral("9000"));
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"
