/*
 * Qt Test cases that start the real main window through Startup::start and drive it as a user
 * would, checking the effect both on the widgets and on the list file written to disk. start()
 * treats a return of -1 from Startup::start as a successful start and then takes the window from
 * MainWindow(). cleanup() runs closeAll() after every test, so each test begins with no window, no
 * options window and a cleared g_bExiting. Each test builds its own TestEnvironment and, where
 * needed, scripted engines, burners and dialogs, which must be in scope before start() so the
 * window picks them up.
 */
#include "base/AppPaths.h"
#include "base/ProductProfile.h"
#include "base/RegFile.h"
#include "core/ui/MainCommands.h"
#include "core/ui/Startup.h"
#include "core/ui/frmMain.h"
#include "lists/ItemsGrid.h"
#include "lists/ui/GridColumnWidths.h"
#include "lists/ui/GridInfoModel.h"
#include "lists/ui/frmNotes.h"
#include "options/OptionsRecord.h"
#include "options/ui/frmOptions.h"
#include "run/ui/RunWindow.h"
#include "run/ui/g_frmVideoConverter.h"
#include "scenarios/ScenarioStore.h"
#include "support/MediaFixtures.h"
#include "support/RecordingPower.h"
#include "support/RecordingShell.h"
#include "support/ScriptedBurner.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "tools/ToolTable.h"
#include "tools/ui/g_frmVideoCDBurner.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

namespace {

// Finds a tool bar action by object name with a linear scan; returns the first match, or nullptr
// when no action carries that key.
QAction *action(QToolBar *bar, const char *key)
{
    for (QAction *a : bar->actions())
        if (a->objectName() == QLatin1String(key))
            return a;
    return nullptr;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Any return other than -1 counts as a failed start and yields nullptr, so the caller's
    // QVERIFY(main) stops the test.
    static frmMain *start()
    {
        if (Startup::start(QString()) != -1)
            return nullptr;
        return MainWindow();
    }
    // Tears down everything a test may have left open, in an order the next start depends on.
    static void closeAll()
    {
        // A ScriptedDialogs object stays alive while the window closes, so any question asked on
        // close is routed to it.
        ScriptedDialogs yes;
        if (frmMain *main = MainWindow())
            main->close();
        // Runs the deleteLater requests posted while closing, so the old windows are really
        // destroyed before the next test creates new ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UnloadOptionsWindow();
        // Cleared so the next start-up does not begin with the exit flag in whatever state the
        // close left it.
        g_bExiting = false;
    }
    // The window position of a child, in twips.
    static QPoint twipsPos(QWidget *window, QWidget *child) { return child->mapTo(window, QPoint(0, 0)) * 15; }

private slots:
    // Qt Test calls this after every test function, whether it passed or failed.
    void cleanup() { closeAll(); }

    // Checks that the top tool bar's arrow menus, drops on the grid, "Remove All" and Abort all
    // reach the list and its menus.
    void commandsReachTheListAndMenus()
    {
        TestEnvironment env;
        ScriptedEngine::Installer engines;
        ScriptedDialogs dialogs;
        frmMain *main = start();
        QVERIFY(main);
        // The arrows of the top tool bar open the keyed popup menus.
        QCOMPARE(action(main->tlbrTop, "Tools")->menu(), main->Commands()->SubMenu(QStringLiteral("mnuTools")));
        QCOMPARE(action(main->tlbrTop, "Add")->menu(), main->Commands()->SubMenu(QStringLiteral("mnuAddMenu")));

        // Files dropped on the grid join the open list, folders do not.
        QFile clip(env.path(QStringLiteral("clip.avi")));
        // Any existing file will do for a drop, so four bytes of data are enough.
        QVERIFY(clip.open(QIODevice::WriteOnly));
        clip.write("data");
        clip.close();
        QMimeData data;
        // One file and one folder (the environment root) are dropped together; only the file is
        // expected to become a row.
        data.setUrls({QUrl::fromLocalFile(clip.fileName()), QUrl::fromLocalFile(env.root())});
        QWidget *viewport = main->cGrid1->viewport();
        // The enter event is delivered before the drop, in the order a real drag delivers them.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        // One row: the folder in the same drop added nothing.
        QCOMPARE(main->itemsGrid()->Rows(), 1);
        // The drop reaches the list file on disk at once, not only the grid.
        QVERIFY(TestFiles::readAll(main->itemsGrid()->sListFile).contains(clip.fileName().toUtf8()));
        // The first status panel shows the row count in the form "N Items.".
        QCOMPARE(main->StatusPanel[0]->text(), QStringLiteral("1 Items."));

        // "Remove All" from the Remove arrow's menu, answered Yes.
        dialogs.answers << MsgAnswer::Yes;
        // The Yes queued just above is taken by the confirmation this command asks.
        main->Commands()->Entry(QStringLiteral("Remove All"))->trigger();
        QCOMPARE(main->itemsGrid()->Rows(), 0);
        // An emptied list still writes its file, holding only the line end.
        QCOMPARE(TestFiles::readAll(main->itemsGrid()->sListFile), QByteArray("\r\n"));

        // "Abort" with no run going asks nothing.
        const int asked = int(dialogs.asked.size());
        QTest::mouseClick(main->cmdAbort, Qt::LeftButton);
        QCOMPARE(int(dialogs.asked.size()), asked);
    }

    // "Audio CD Burner" opens the burner, beside the main window, only
    // where the product profile offers it and only for a list with items.
    void audioBurnerFollowsTheProfile()
    {
        // The scripted burner must be installed before start() for the burner window to use it.
        TestEnvironment env;
        ScriptedEngine::Installer engines;
        ScriptedBurner::Installer burners;
        ScriptedDialogs dialogs;
        frmMain *main = start();
        QVERIFY(main);
        // Returns the first visible burner top-level window, or nullptr; the cast on the last
        // return gives both returns the same type.
        auto burnerWindow = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *b = qobject_cast<g_frmVideoCDBurner *>(w); b && b->isVisible())
                    return b;
            return static_cast<g_frmVideoCDBurner *>(nullptr);
        };
        QFile clip(env.path(QStringLiteral("song.avi")));
        QVERIFY(clip.open(QIODevice::WriteOnly));
        clip.write("data");
        clip.close();
        // The burner is offered only for a list with items, so one row is added first.
        main->AddDroppedFiles({clip.fileName()});
        QCOMPARE(main->itemsGrid()->Rows(), 1);
        // The profile flag is saved and restored before any check runs, because a failing QVERIFY
        // returns from the test and would leave the flag changed for later tests.
        const qint32 offered = g_lAudioBurner;
        g_lAudioBurner = 0;
        // With the flag at 0 the command must open no burner window.
        main->Commands()->m_cMenu_Click(QStringLiteral("Audio Burner"));
        QVERIFY(!burnerWindow());
        g_lAudioBurner = 1;
        main->Commands()->m_cMenu_Click(QStringLiteral("Audio Burner"));
        g_lAudioBurner = offered;
        g_frmVideoCDBurner *burner = burnerWindow();
        QVERIFY(burner);
        // The burner is a non-modal window parented to the main window, so the main window stays
        // usable beside it.
        QVERIFY(!burner->isModal());
        QCOMPARE(burner->parentWidget(), main);
        // The data size label counts the one file of the list.
        QVERIFY(burner->lblDataSize->text().startsWith(QStringLiteral("Data Size: 1 files")));
        burner->cmdExit->click();
        // Closing may finish on a later pass of the event loop, so the check retries until the
        // window is gone.
        QTRY_VERIFY(!burnerWindow());
    }

    // A tool's button in the bottom panel (the splitter's cmdSplitter) is
    // never shown; it carries the tool's caption and runs the tool's command.
    void toolButtonsRunTheirCommands()
    {
        TestEnvironment env;
        ScriptedEngine::Installer engines;
        ScriptedDialogs dialogs;
        frmMain *main = start();
        QVERIFY(main);
        QFile clip(env.path(QStringLiteral("clip.avi")));
        QVERIFY(clip.open(QIODevice::WriteOnly));
        clip.write("data");
        clip.close();
        // One item in the list, so tools that need items can run.
        main->AddDroppedFiles({clip.fileName()});
        // The member pointer and the child found by name must be the same button.
        QCOMPARE(main->cmdSplitter, main->picButtom->findChild<QPushButton *>(QStringLiteral("cmdSplitter")));
        // Each ToolTable entry with a button is checked; entries with no button name are skipped.
        for (const ToolDescription &tool : ToolTable()) {
            if (!tool.button)
                continue;
            auto *button = main->picButtom->findChild<QPushButton *>(QLatin1String(tool.button));
            QVERIFY2(button, tool.button);
            QVERIFY(button->isHidden());
            QCOMPARE(button->text(), tool.caption);
            // The tool's profile flag is saved and forced to 1 so the tool is offered, and is
            // restored before the QVERIFY2 that may return early.
            const qint32 offered = *tool.flag;
            *tool.flag = 1;
            QString opened;
            // Records the object name of any visible RunWindow and closes it.
            const auto takeRunWindow = [&] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (qobject_cast<RunWindow *>(w) && w->isVisible()) {
                        opened = w->objectName();
                        w->close();
                    }
            };
            // If the click opens a modal window it blocks in that window's event loop; this zero
            // timer runs inside that loop and closes it. The direct call after the click catches a
            // window opened without blocking.
            QTimer::singleShot(0, this, takeRunWindow);
            button->click();
            takeRunWindow();
            *tool.flag = offered;
            // Every tool's run window is expected to carry a "g_frm" object name; the message
            // names the tool and what opened.
            QVERIFY2(opened.startsWith(QStringLiteral("g_frm")), qPrintable(tool.key + QStringLiteral(": ") + opened));
        }
    }

    // A real clip dropped on the list and converted with a stock scenario by
    // the Convert button, through the real engine.
    void dropAndConvertEndToEnd()
    {
        // No scripted engine is installed here, so the conversion runs through the real engine.
        TestEnvironment env;
        ScriptedDialogs dialogs;
        RecordingShell shell;
        RecordingPower power;
        // Installs the stock scenarios from the application's "Scens" folder so the combo box can
        // offer "Audio MP3 - 192 kbps".
        QVERIFY(InstallStockScenarios(AppPaths::inApplicationFolder(QStringLiteral("Scens")), nullptr));
        const QString clip = env.path(QStringLiteral("Holiday Clip.avi"));
        // A two second clip, which is why the Time cell below must read 00:00:02.
        QVERIFY(MediaFixtures::makeClip(clip, 2, 160, 120, true, true));
        frmMain *main = start();
        QVERIFY(main);
        main->AddDroppedFiles({clip});
        QCOMPARE(main->itemsGrid()->Rows(), 1);
        QCOMPARE(main->itemsGrid()->model()->CellText(1, ItemCol::Time), QStringLiteral("00:00:02"));

        // This folder does not exist yet; Convert has to create it.
        const QString out = env.path(QStringLiteral("out/"));
        main->txtToPath->setEditText(out);
        main->cboScens->setCurrentIndex(main->cboScens->findText(QStringLiteral("Audio MP3 - 192 kbps")));
        QVERIFY(main->cboScens->currentIndex() >= 0);
        QTest::mouseClick(main->cmdConvert, Qt::LeftButton); // the missing folder is created on Yes
        QVERIFY(LoadedConverter());
        // A real conversion can take time, so the check retries for up to 30000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(!LoadedConverter()->isRunning(), 30000);
        // CellText rows are 1-based: row 1 is the only item.
        QCOMPARE(main->itemsGrid()->model()->CellText(1, ItemCol::Progress), QStringLiteral("Done."));
        // Exactly one output file, with the .mp3 extension and non-empty.
        const QStringList outputs = QDir(out).entryList(QDir::Files);
        QCOMPARE(outputs.size(), 1);
        QVERIFY(outputs.first().endsWith(QStringLiteral(".mp3")));
        QVERIFY(QFileInfo(out + outputs.first()).size() > 0);
    }

    // The first Convert after the program starts: the main window's Abort
    // reaches the run at once (its "Convert" follows the run from its start).
    void firstConvertCanBeAborted()
    {
        TestEnvironment env;
        // A scripted engine lets the test see the abort call and decide when the conversion ends.
        ScriptedEngine::Installer engines;
        ScriptedDialogs dialogs;
        RecordingPower power;
        QVERIFY(InstallStockScenarios(AppPaths::inApplicationFolder(QStringLiteral("Scens")), nullptr));
        const QString clip = env.path(QStringLiteral("clip.avi"));
        QFile file(clip);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("data");
        file.close();
        frmMain *main = start();
        QVERIFY(main);
        // No converter exists before the first Convert, so this case covers the converter being
        // created by the click itself.
        QVERIFY(!LoadedConverter());
        main->AddDroppedFiles({clip});
        QCOMPARE(main->itemsGrid()->Rows(), 1);
        // The output folder is created beforehand so Convert asks no folder question.
        QVERIFY(QDir().mkpath(env.path(QStringLiteral("out"))));
        main->txtToPath->setEditText(env.path(QStringLiteral("out/")));
        QTest::mouseClick(main->cmdConvert, Qt::LeftButton);
        // The run must be going as soon as the click returns, with Convert disabled until it ends.
        QVERIFY(LoadedConverter() && LoadedConverter()->isRunning());
        QVERIFY(!main->cmdConvert->isEnabled());
        ScriptedEngine *engine = qobject_cast<ScriptedEngine *>(&LoadedConverter()->engine());
        QVERIFY(engine && engine->IsConverting());

        // The Yes answers the abort question.
        dialogs.answers << MsgAnswer::Yes;
        QTest::mouseClick(main->cmdAbort, Qt::LeftButton);
        // The question text ends in 33 spaces, and the comparison needs them exactly.
        QCOMPARE(dialogs.messages().last(), QStringLiteral("Abort operation?") + QString(33, QLatin1Char(' ')));
        QVERIFY(engine->calls.contains(QStringLiteral("AbortConversion")));
        // Ends the scripted conversion as unsuccessful, which is when the window is expected to
        // leave the running state.
        engine->finish(false);
        QVERIFY(!LoadedConverter()->isRunning());
        QVERIFY(main->cmdConvert->isEnabled());
        // The aborted item's progress cell reads "Aborted.".
        QCOMPARE(main->itemsGrid()->model()->CellText(1, ItemCol::Progress), QStringLiteral("Aborted."));
    }

    void opensOnFirstListWithItsParts()
    {
        TestEnvironment env;
        frmMain *main = start();
        QVERIFY(main);
        // With an empty home, start-up creates and opens this first list file.
        const QString list = env.home() + QStringLiteral("/Main/New Items List 1.flst");
        QVERIFY(QFile::exists(list));
        QCOMPARE(main->itemsGrid()->sListFile, list);
        // The grid view shows the items grid's own model.
        QCOMPARE(main->cGrid1->model(), main->itemsGrid()->model());
        // Each named part of the window must exist as a child widget; the failure message names
        // the one that is missing.
        for (const char *name :
             {"cTreeView1",   "picResizer",      "picTitle",    "picEmptyMsg",   "PicControl", "picScreen",
              "cGridInfo",    "picButtom",       "txtToPath",   "cmdSelectPath", "cboScens",   "cmdEditScen",
              "cmdConvert",   "cmdAbort",        "cmdWizard",   "cStatusBar1",   "prgStatus",  "tlbrList",
              "tlbrProjects", "tlbrPlayButtons", "lblAddorDrag"})
            QVERIFY2(main->findChild<QWidget *>(QLatin1String(name)), name);
        // At start the progress bar is hidden and the empty-list message is shown.
        QVERIFY(main->findChild<QProgressBar *>(QStringLiteral("prgStatus"))->isHidden());
        QVERIFY(!main->findChild<QWidget *>(QStringLiteral("picEmptyMsg"))->isHidden());
        QCOMPARE(main->findChild<QLabel *>(QStringLiteral("lblAddorDrag"))->text(),
                 QStringLiteral("Add or Drag and Drop audio items to here."));
        // Only the shown columns of the grid are visible.
        QVERIFY(main->cGrid1->isColumnHidden(0));
        QVERIFY(!main->cGrid1->isColumnHidden(6));
        QVERIFY(main->cGrid1->isColumnHidden(7));
        // Column 5's width is 120 scaled by the grid font's width ratio, so the expected value
        // follows the test machine's font.
        QCOMPARE(main->cGrid1->columnWidth(5), ScaledColumnWidth(120, FontWidthRatio(main->cGrid1->font())));
    }

    // Start-up reads dozens of settings; they share one parse of the file.
    void startUpParsesTheSettingsFileAHandfulOfTimes()
    {
        TestEnvironment env;
        // Parses are counted as a difference from here, so parses made before this test do not
        // count.
        const quint64 before = SettingsFile::parseCount();
        frmMain *main = start();
        QVERIFY(main);
        const quint64 parses = SettingsFile::parseCount() - before;
        // One to three parses are allowed; the failure message gives the actual count.
        QVERIFY2(parses >= 1 && parses <= 3, qPrintable(QString::number(parses)));
    }

    void topToolbarButtons()
    {
        TestEnvironment env;
        frmMain *main = start();
        QStringList keys;
        // Separators are recorded as "|" so the order of groups is checked as well.
        for (QAction *a : main->tlbrTop->actions())
            keys << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        QCOMPARE(keys.join(QLatin1Char(',')), QStringLiteral("Add,Edit,Remove,|,Tools,|,Notes,|,Options,|,Help"));
        // The action text gets three more spaces of padding unless the small tool bar is in use.
        const QString extra = g_lSmallToolbar == 1 ? QString() : QStringLiteral("   ");
        QCOMPARE(action(main->tlbrTop, "Add")->text(), QStringLiteral("   Add") + extra);
        QCOMPARE(action(main->tlbrTop, "Add")->toolTip(), QStringLiteral("Add Files"));
        QCOMPARE(action(main->tlbrTop, "Tools")->toolTip(), QStringLiteral("Additional Tools"));
        QCOMPARE(action(main->tlbrTop, "Notes")->toolTip(), QStringLiteral("General Notes"));
        // Help has a drop-down menu and Notes has none.
        QVERIFY(action(main->tlbrTop, "Help")->menu());
        QVERIFY(!action(main->tlbrTop, "Notes")->menu());

        action(main->tlbrTop, "Notes")->trigger();
        auto *notes = qobject_cast<frmNotes *>(QApplication::activeWindow());
        // The notes window is found among the top-level windows; the last frmNotes in the list is
        // kept.
        frmNotes *found = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *n = qobject_cast<frmNotes *>(w))
                found = n;
        Q_UNUSED(notes);
        QVERIFY(found && found->isVisible());
        found->Text1->setPlainText(QStringLiteral("typed"));
        // Closing the program unloads the notes window, which writes its text to the "Notes" file
        // checked below.
        closeAll(); // the exit unloads the notes, which store their text
        QCOMPARE(TestFiles::readAll(env.home() + QStringLiteral("/Notes")), QByteArray("typed\r\n"));
    }

    void listToolbarMovesWriteTheFile()
    {
        TestEnvironment env;
        const QString folder = env.home() + QStringLiteral("/Main/");
        QDir().mkpath(folder);
        QByteArray bytes;
        // Three one-byte source files, a, b and c, each listed with a one-minute time and Inc 1.
        for (const char *name : {"a", "b", "c"}) {
            const QString source = env.path(QLatin1String(name) + QStringLiteral(".avi"));
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            bytes += "<ITEM><Inc>1</Inc><Type>2</Type><Item Name>" + QByteArray(name)
                     + "</Item Name><Time>00:01:00"
                       "</Time><Source>"
                     + source.toUtf8() + "</Source></ITEM>";
        }
        QFile list(folder + QStringLiteral("Main.flst"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // The list file ends in a line end after the last record.
        list.write(bytes + "\r\n");
        list.close();
        frmMain *main = start();
        QCOMPARE(main->itemsGrid()->Rows(), 3);
        QVERIFY(main->findChild<QWidget *>(QStringLiteral("picEmptyMsg"))->isHidden());
        QCOMPARE(main->StatusPanel[0]->text(), QStringLiteral("3 Items."));
        // The three one-minute items add up to 00:03:00.
        QCOMPARE(main->StatusPanel[1]->text(), QStringLiteral("Total Time Length: 00:03:00"));
        // The first row is selected at start, so the panel shows item a.
        QCOMPARE(main->gridInfoModel()->Value(1), QStringLiteral("a"));
        // Moves the selected a from row 1 to row 2; the order becomes b, a, c, and the file is
        // rewritten at once.
        action(main->tlbrList, "Move Down")->trigger();
        QCOMPARE(main->itemsGrid()->model()->CellText(2, 3), QStringLiteral("a"));
        QVERIFY(TestFiles::readAll(folder + QStringLiteral("Main.flst"))
                    .startsWith("<ITEM><Inc>1</Inc><Type>2</Type><Item Name>b"));
        // Property 11 of the panel follows the selected item's position, now 2.
        QCOMPARE(main->gridInfoModel()->Value(11), QStringLiteral("2"));
        // With every item marked, this command unmarks them all, and all three records in the file
        // change to Inc 0.
        action(main->tlbrList, "MarkUnmark All")->trigger();
        QVERIFY(!main->itemsGrid()->AnyItemMarked());
        QCOMPARE(TestFiles::readAll(folder + QStringLiteral("Main.flst")).count("<Inc>0</Inc>"), 3);

        // "Remove" takes the selected rows out of the grid and the file.
        main->cGrid1->selectRow(0);
        main->cGrid1->selectionModel()->select(main->itemsGrid()->model()->index(2, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        action(main->tlbrTop, "Remove")->trigger();
        QCOMPARE(main->itemsGrid()->Rows(), 1);
        QCOMPARE(main->itemsGrid()->model()->CellText(1, 3), QStringLiteral("a"));
        QCOMPARE(TestFiles::readAll(folder + QStringLiteral("Main.flst")).count("<ITEM>"), 1);
        QCOMPARE(main->StatusPanel[0]->text(), QStringLiteral("1 Items."));
        QCOMPARE(main->StatusPanel[1]->text(), QStringLiteral("Total Time Length: 00:01:00"));
        QCOMPARE(main->gridInfoModel()->Value(1), QStringLiteral("a"));
    }

    void layoutFollowsTheWindow()
    {
        TestEnvironment env;
        frmMain *main = start();
        // Positions are only final once the window has been shown on screen.
        QVERIFY(QTest::qWaitForWindowExposed(main));
        main->resize(900, 600);
        QApplication::processEvents();
        // Without the lists tree the grid starts 20 twips from the left edge.
        QCOMPARE(twipsPos(main, main->cGrid1).x(), 15); // 20 twips is one pixel
        QVERIFY(main->findChild<QWidget *>(QStringLiteral("cTreeView1"))->isHidden());
        QWidget *empty = main->findChild<QWidget *>(QStringLiteral("picEmptyMsg"));
        // 380 pixels is 5700 twips; below the 6000 twips limit the empty-list message is hidden.
        main->resize(900, 380); // below 6000 twips
        QApplication::processEvents();
        QVERIFY(empty->isHidden());
        main->resize(900, 600);
        QApplication::processEvents();
        // At 600 pixels (9000 twips) the message comes back, because the list is still empty.
        QVERIFY(!empty->isHidden()); // the list is empty
        // The destination box runs almost the whole width: its "..." button
        // ends 120 twips (8 pixels) before the bottom panel's right edge.
        const int gap = main->picButtom->width() - (main->cmdSelectPath->geometry().right() + 1);
        QVERIFY2(gap >= 7 && gap <= 9, qPrintable(QString::number(gap)));
        QCOMPARE(main->txtToPath->x(), 8);
    }
};

// Provides main(), which creates the QApplication and runs every private slot of the class as a
// test.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
