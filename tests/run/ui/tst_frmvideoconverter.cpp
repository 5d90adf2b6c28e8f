/*
 * Drives the converter window g_frmVideoConverter over an ItemsGrid, a scripted engine and
 * recording shell, power and dialog doubles. The tests check what it shows, what jobs it hands the
 * engine and what it does when a run ends. init creates every fixture fresh, resets g_Options and
 * stores two scenarios, A General with an MP4 target and B Other with defaults; cleanup deletes
 * them all. A watcher started once in initTestCase keeps cancelling and counting any visible
 * countdown, so end events can be checked without a test blocking. The last tests follow the main
 * window's path through ConvertCommand and AbortCommand to a converter kept between calls.
 */
#include "base/ProductProfile.h"
#include "base/TextFiles.h"
#include "lists/ItemsGrid.h"
#include "options/OptionsRecord.h"
#include "run/EndEvents.h"
#include "run/ui/frmTurnOff.h"
#include "run/ui/g_frmVideoConverter.h"
#include "scenarios/ScenarioSettings.h"
#include "scenarios/ScenarioStore.h"
#include "scenarios/ui/ScenarioBoxes.h"
#include "scenarios/ui/frmConvertProperites.h"
#include "support/RecordingPower.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// Texts of the log without their time stamps.
QStringList LogTexts(const QPlainTextEdit *log)
{
    QStringList out;
    for (const QString &line : log->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out << line.mid(LogLineText(QDateTime::currentDateTime(), QString()).size());
    return out;
}

} // namespace

class TestFrmVideoConverter : public QObject
{
    Q_OBJECT

    TestEnvironment *env = nullptr;
    ScriptedDialogs *dlg = nullptr;
    RecordingShell *sh = nullptr;
    RecordingPower *pow = nullptr;
    ScriptedEngine::Installer *engines = nullptr;
    ItemsGrid *grid = nullptr;
    QWidget *mainWindow = nullptr;
    int countdowns = 0;

    void addItems(int count)
    {
        // Rows are numbered from 1, matching the row numbers the tests read back with CellText.
        for (int i = 1; i <= count; ++i) {
            ItemRow row;
            row[ItemCol::File] = QStringLiteral("Clip%1.AVI").arg(i);
            row[ItemCol::Source] = env->path(QStringLiteral("src/Clip%1.AVI").arg(i));
            row[ItemCol::RangeAll] = QStringLiteral("1");
            // Each row starts as "Ready."; tests where no run starts expect it unchanged.
            row[ItemCol::Progress] = QStringLiteral("Ready.");
            grid->model()->AddRow(row);
        }
    }
    // Returns null when the window's engine is not a ScriptedEngine.
    ScriptedEngine *engineOf(g_frmVideoConverter &w) { return qobject_cast<ScriptedEngine *>(&w.engine()); }
    // Any countdown that shows is cancelled and counted, so no test can hang on it.
    void watchCountdowns()
    {
        // Reschedules itself every 20 ms for as long as the test program runs; each visible
        // countdown is counted and then cancelled.
        QTimer::singleShot(20, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *f = qobject_cast<frmTurnOff *>(w); f && f->isVisible()) {
                    ++countdowns;
                    f->cmdCancel->click();
                }
            watchCountdowns();
        });
    }

private slots:
    void initTestCase()
    {
        InstallTurnOffCountdown();
        watchCountdowns();
    }

    void init()
    {
        // Every fixture, the engine installer included, exists before any converter is built in a
        // test.
        env = new TestEnvironment;
        dlg = new ScriptedDialogs;
        sh = new RecordingShell;
        pow = new RecordingPower;
        engines = new ScriptedEngine::Installer;
        grid = new ItemsGrid;
        mainWindow = new QWidget;
        g_Options = OptionsRecord();
        g_Options.sSoundFile = QStringLiteral("/sounds/end.wav");
        countdowns = 0;
        ScenarioSettings settings;
        // A General targets MP4, which gives the clip1.mp4 outputs. B Other has default settings,
        // and its output keeps .avi in convertCommand.
        settings.setValue(QStringLiteral("ConvertTo"), QStringLiteral("MP4 - MPEG4 Container"));
        QVERIFY(ScenarioStore::ensureFolder());
        QVERIFY(ScenarioStore::write(QStringLiteral("A General"), settings));
        QVERIFY(ScenarioStore::write(QStringLiteral("B Other"), ScenarioSettings()));
    }
    void cleanup()
    {
        // The scenario editor is unloaded first, then the fixtures are deleted in the reverse
        // order of creation.
        UnloadScenarioEditor();
        delete mainWindow;
        delete grid;
        delete engines;
        delete pow;
        delete sh;
        delete dlg;
        delete env;
    }

    void loadShowsTheListAndTheDefaults()
    {
        addItems(3);
        g_Options.bPlaySound = true;
        g_Options.bTurnOffComputer = true;
        // The main scenario is written as B Other, so the box selects it rather than the first
        // entry.
        QVERIFY(WriteMainScen(QStringLiteral("B Other")));
        g_frmVideoConverter w(*grid, mainWindow);
        // Loading logs three lines, the last counting the rows added.
        QCOMPARE(LogTexts(w.txtLog), QStringList({QStringLiteral("Loading properties..."), QStringLiteral("Ready."),
                                                  QStringLiteral("3 items to convert.")}));
        QCOMPARE(w.lblProgressTotal->text(), QStringLiteral("Total (0/3)"));
        QCOMPARE(w.windowTitle(), QStringLiteral("(0 %) ") + ApplicationTitle());
        // The default destination is the environment's home with a trailing slash.
        QCOMPARE(w.txtToPath->currentText(), env->home() + QStringLiteral("/"));
        QCOMPARE(w.cboScens->currentText(), QStringLiteral("B Other"));
        QVERIFY(w.chkPlaySound->isChecked());
        // Open-destination was not set in the options, so it stays unchecked.
        QVERIFY(!w.chkOpenDestinationFolder->isChecked());
        QVERIFY(w.chkTurnOffComputer->isChecked());
        QVERIFY(w.cmdStart->isEnabled() && !w.cmdAbort->isEnabled() && w.cmdExit->isEnabled());
        QVERIFY(w.lblError->isHidden());
        QCOMPARE(w.lblProgressCurrent->text(), QStringLiteral("Ready"));
    }

    void titleStripFollowsTheOptions()
    {
        g_Options.lAppColor = 0x0000FF;  // red in the low byte
        g_Options.lFontColor = 0xFFFFFF;
        g_frmVideoConverter w(*grid, mainWindow);
        QCOMPARE(w.lblTitle->text(), QStringLiteral("Video Converter"));
        // 0x0000FF becomes (255, 0, 0), so the low byte is read as red.
        QCOMPARE(w.picTitle->palette().color(QPalette::Window), QColor(255, 0, 0));
        QCOMPARE(w.lblTitle->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    }

    void runConvertsAndEndsWithEvents()
    {
        addItems(2);
        g_Options.bPlaySound = true;
        g_Options.bOpenDestFolder = true;
        g_frmVideoConverter w(*grid, mainWindow);
        QSignalSpy convert(&w, &g_frmVideoConverter::convertEnabledChanged);
        const QString dest = env->path(QStringLiteral("out"));
        // Given without a trailing slash; ConvertList adds one.
        w.txtToPath->setEditText(dest);
        w.ConvertList(QStringLiteral("A General"));

        QCOMPARE(w.txtToPath->currentText(), dest + QStringLiteral("/"));
        QCOMPARE(dlg->asked.size(), 1); // create the folder? Yes
        // ConvertList saves the chosen scenario as the main one.
        QCOMPARE(ReadMainScen(), QStringLiteral("A General"));
        ScriptedEngine *engine = engineOf(w);
        QVERIFY(engine);
        // Only item 1's job exists at first; item 2's follows when item 1 finishes.
        QCOMPARE(engine->jobs.size(), 1);
        // Clip1.AVI gives the lowercase output name clip1.mp4.
        QCOMPARE(engine->jobs[0].value(QStringLiteral("OutputFile")).toString(), dest + QStringLiteral("/clip1.mp4"));
        // The first signal turns Convert off for the run, and the last one turns it back on.
        QCOMPARE(convert.takeFirst().at(0).toBool(), false);
        QVERIFY(!w.cmdStart->isEnabled() && w.cmdAbort->isEnabled() && !w.cmdExit->isEnabled());
        // One power inhibit is held while the run is on; it must drop to zero at the end.
        QCOMPARE(pow->inhibitsHeld, 1);

        engine->emitProgress(50, 5, 30);
        QCOMPARE(grid->model()->CellText(1, ItemCol::Progress), QStringLiteral("50%"));
        // Item 1 at 50% of two items gives 25 % overall, in both the bar and the main window
        // title.
        QCOMPARE(w.XP_ProgressBar1->format(), QStringLiteral("25 %"));
        QCOMPARE(mainWindow->windowTitle(), QStringLiteral("(25 %) ") + ApplicationTitle());
        QCOMPARE(w.lblFPS->text(), QStringLiteral("FPS:30"));
        // Neither close nor Escape gets rid of the window while a run is on.
        QVERIFY(!w.close()); // refused while running
        w.show();
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        w.hide();
        // The first finish ends item 1 and starts item 2; the second ends the run.
        engine->finish();
        engine->finish();

        QCOMPARE(grid->model()->CellText(1, ItemCol::Progress), QStringLiteral("Done."));
        QCOMPARE(grid->model()->CellText(2, ItemCol::Progress), QStringLiteral("Done."));
        QCOMPARE(LogTexts(w.txtLog).last(), QStringLiteral(" - Done."));
        QCOMPARE(mainWindow->windowTitle(), ApplicationTitle());
        QVERIFY(w.cmdStart->isEnabled() && !w.cmdAbort->isEnabled() && w.cmdExit->isEnabled());
        QCOMPARE(convert.takeLast().at(0).toBool(), true);
        QCOMPARE(sh->played, QStringList{QStringLiteral("/sounds/end.wav")});
        QCOMPARE(sh->opened, QStringList{dest + QStringLiteral("/")});
        QCOMPARE(pow->inhibitsHeld, 0);
        // Turn-off was not ticked, so no countdown appeared.
        QCOMPARE(countdowns, 0);
    }

    void declinedDestinationStartsNothing()
    {
        addItems(1);
        g_frmVideoConverter w(*grid, mainWindow);
        w.txtToPath->setEditText(env->path(QStringLiteral("missing")));
        // The destination is missing and the question about creating it is answered No. So no job,
        // Start stays enabled and the row stays "Ready.".
        dlg->answers << MsgAnswer::No;
        w.cmdStart->click();
        QVERIFY(engineOf(w)->jobs.isEmpty());
        QVERIFY(w.cmdStart->isEnabled());
        QCOMPARE(grid->model()->CellText(1, ItemCol::Progress), QStringLiteral("Ready."));
    }

    void abortRunsNoEndEvents()
    {
        addItems(2);
        g_frmVideoConverter w(*grid, mainWindow);
        w.chkPlaySound->setChecked(true);
        w.chkTurnOffComputer->setChecked(true);
        w.txtToPath->setEditText(env->home());
        w.cmdStart->click();
        // Yes answers the abort confirmation.
        dlg->answers << MsgAnswer::Yes;
        w.cmdAbort->click();
        QVERIFY(w.cmdExit->isEnabled());
        // Start is re-enabled only after the run has wound down, hence the wait.
        QTRY_VERIFY(w.cmdStart->isEnabled());
        QCOMPARE(w.lblProgressCurrent->text(), QStringLiteral("Aborted"));
        QCOMPARE(grid->model()->CellText(1, ItemCol::Progress), QStringLiteral("Aborted."));
        // An aborted run plays no sound and offers no countdown, even with both ticked.
        QVERIFY(sh->played.isEmpty());
        QCOMPARE(countdowns, 0);
        QVERIFY(LogTexts(w.txtLog).contains(QStringLiteral("Aborted")));
    }

    void errorPlaysSoundButNeverTurnsOff()
    {
        addItems(1);
        g_frmVideoConverter w(*grid, mainWindow);
        w.chkPlaySound->setChecked(true);
        w.chkTurnOffComputer->setChecked(true);
        w.txtToPath->setEditText(env->home());
        w.cmdStart->click();
        ScriptedEngine *engine = engineOf(w);
        // The code 4 shows in the row as "Conversion Error (4)".
        engine->emitError(4, QStringLiteral("Error: no encoder\r\nfor this size"));
        engine->finish(false);
        QVERIFY(w.run().runError());
        QVERIFY(!w.lblError->isHidden());
        QCOMPARE(grid->model()->CellText(1, ItemCol::Progress), QStringLiteral("Conversion Error (4)"));
        // The sound still plays after an error, but there is no countdown and no power-off.
        QCOMPARE(sh->played.size(), 1);
        QCOMPARE(countdowns, 0);
        QCOMPARE(pow->powerOffs, 0);
        // One message box reports the error.
        QCOMPARE(dlg->count(QStringLiteral("message")), 1);

        // Clicking the error label writes the full engine text, CRLF kept, to last_error.txt in
        // the home folder and opens that file.
        w.lblError_Click();
        QCOMPARE(sh->opened.last(), env->home() + QStringLiteral("/last_error.txt"));
        QCOMPARE(*TextFiles::readText(sh->opened.last()), QStringLiteral("Error: no encoder\r\nfor this size"));
    }

    // The engine's reason, not a generic text, on the label, in the log and
    // in the message box.
    void errorShowsTheReason()
    {
        addItems(2);
        g_frmVideoConverter w(*grid, mainWindow);
        w.txtToPath->setEditText(env->home());
        w.cmdStart->click();
        ScriptedEngine *engine = engineOf(w);
        const QString reason = QStringLiteral("Cannot write /srv/out/clip1.mp4: read-only file system.");
        engine->emitError(5, reason + QStringLiteral("\r\nChoose a destination folder you can write to."));
        // Only the first line of the engine text becomes the reason, followed by the code in
        // parentheses.
        QCOMPARE(w.lblProgressCurrent->text(), reason + QStringLiteral(" (5)"));
        QVERIFY(w.txtLog->toPlainText().contains(QStringLiteral(":") + reason));
        QVERIFY(dlg->messages().value(0).startsWith(QStringLiteral("Erorr:") + reason));
        engine->finish(false);
        const QStringList log = LogTexts(w.txtLog);
        // The generic format message is not logged in place of the reason.
        QVERIFY(!log.contains(QStringLiteral("Cannot convert to selected format. Change the codec/rate/resolution etc..")));
        QCOMPARE(grid->model()->CellText(1, ItemCol::Progress), QStringLiteral("Conversion Error (5)"));
        // Item 2 finishing ends the run.
        engine->finish(true);
        QVERIFY(!w.isRunning());
    }

    void cleanRunOffersTheCountdown()
    {
        addItems(1);
        g_frmVideoConverter w(*grid, mainWindow);
        w.chkTurnOffComputer->setChecked(true);
        w.txtToPath->setEditText(env->home());
        w.cmdStart->click();
        // A clean finish with turn-off ticked shows the countdown. The watcher cancels it, so
        // there is no power-off.
        engineOf(w)->finish();
        QCOMPARE(countdowns, 1); // cancelled by the watcher
        QCOMPARE(pow->powerOffs, 0);
        QVERIFY(w.cmdExit->isEnabled());
    }

    void setAsDefault()
    {
        QComboBox mainList;
        // mainList is unhooked with SetMainScenarioList(nullptr) before it goes out of scope.
        FillMainScenarioBox(&mainList);
        g_frmVideoConverter w(*grid, mainWindow);
        QCOMPARE(w.cboScens->currentText(), QStringLiteral("A General"));
        // The set-as-default label is enabled only while the box shows a scenario other than the
        // main one.
        QVERIFY(!w.lblSetAsDefaultFormat->isEnabled());
        w.cboScens->setCurrentIndex(w.cboScens->findText(QStringLiteral("B Other")));
        QVERIFY(w.lblSetAsDefaultFormat->isEnabled());
        w.lblSetAsDefaultFormat_Click();
        // Setting the default writes it as the main scenario and moves the main list to it.
        QCOMPARE(ReadMainScen(), QStringLiteral("B Other"));
        QCOMPARE(mainList.currentText(), QStringLiteral("B Other"));
        QVERIFY(!w.lblSetAsDefaultFormat->isEnabled());
        SetMainScenarioList(nullptr);
    }

    void convertCommand()
    {
        const QString dest = env->path(QStringLiteral("first/"));
        QDir().mkpath(dest);
        int adds = 0;
        // Empty list: the message, then the add offer; nothing starts when it adds nothing.
        QVERIFY(!ConvertCommand(*grid, mainWindow, QStringLiteral("B Other"), dest, [&adds] { ++adds; }));
        QCOMPARE(adds, 1);
        QCOMPARE(dlg->messages(),
                 QStringList{QStringLiteral("The video files list is empty.") + QString(48, QLatin1Char(' '))});
        QVERIFY(!LoadedConverter());

        // Files added there start the run at once, in a hidden converter.
        g_frmVideoConverter *w = ConvertCommand(*grid, mainWindow, QStringLiteral("B Other"), dest,
                                                [this] { addItems(1); });
        QVERIFY(w);
        QVERIFY(!w->isVisible());
        QVERIFY(w->isRunning());
        QCOMPARE(w->cboScens->currentText(), QStringLiteral("B Other"));
        // B Other sets no format, so the output keeps the source extension, lowercased: clip1.avi.
        QCOMPARE(engineOf(*w)->jobs[0].value(QStringLiteral("OutputFile")).toString(), dest + QStringLiteral("clip1.avi"));

        // The main window's Abort reaches the run.
        dlg->answers << MsgAnswer::Yes;
        AbortCommand();
        QTRY_VERIFY(!w->isRunning());

        // The kept converter takes the destination of the next Convert.
        const QString second = env->path(QStringLiteral("second/"));
        QDir().mkpath(second);
        // The same converter object is returned, and its new job writes to second/ with A
        // General's .mp4.
        QCOMPARE(ConvertCommand(*grid, mainWindow, QStringLiteral("A General"), second, {}), w);
        QCOMPARE(engineOf(*w)->jobs.last().value(QStringLiteral("OutputFile")).toString(),
                 second + QStringLiteral("clip1.mp4"));
        engineOf(*w)->finish();
        QVERIFY(!w->isRunning());
        // The test deletes the converter returned by ConvertCommand.
        delete w;
    }

    void editRefillsTheListAndSetsTheDefault()
    {
        QComboBox mainList;
        FillMainScenarioBox(&mainList);
        // The main list shows B Other before the converter opens, so the converter selects it.
        mainList.setCurrentIndex(mainList.findText(QStringLiteral("B Other")));
        g_frmVideoConverter w(*grid, mainWindow);
        QVERIFY(ScenarioStore::write(QStringLiteral("C New"), ScenarioSettings()));
        // Hides the editor opened by cmdEditScen; after that the box holds three scenarios, C New
        // included, and B Other stays selected.
        QTimer::singleShot(50, [] { ScenarioEditor().hide(); });
        w.cmdEditScen->click();
        QCOMPARE(w.cboScens->count(), 3);
        QCOMPARE(w.cboScens->currentText(), QStringLiteral("B Other"));
        QCOMPARE(ReadMainScen(), QStringLiteral("B Other"));
        SetMainScenarioList(nullptr);
    }

    void selectPath()
    {
        g_frmVideoConverter w(*grid, mainWindow);
        // One folder answer is queued; the second click gets none and counts as cancelled.
        dlg->folderAnswers << env->path(QStringLiteral("chosen"));
        w.cmdSelectPath->click();
        QCOMPARE(w.txtToPath->currentText(), env->path(QStringLiteral("chosen/")));
        // The chosen path, with a slash added, becomes the first entry in the box's list.
        QCOMPARE(w.txtToPath->itemText(0), env->path(QStringLiteral("chosen/")));
        w.cmdSelectPath->click(); // cancelled: nothing changes
        QCOMPARE(w.txtToPath->currentText(), env->path(QStringLiteral("chosen/")));
    }
};

QTEST_MAIN(TestFrmVideoConverter)
#include "tst_frmvideoconverter.moc"
