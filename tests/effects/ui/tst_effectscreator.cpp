// The effects script creator: its lists and their commands, the script
// reader banner, Run, Save As AVS, Add, reading a script back, and the
// main window's commands that open it.

#include "base/ProductProfile.h"
#include "core/ui/MainCommands.h"
#include "core/ui/Startup.h"
#include "core/ui/frmMain.h"
#include "effects/EffectsCreator.h"
#include "effects/ui/gavs_frmFilters.h"
#include "effects/ui/gavs_frmMain.h"
#include "lists/ItemsGrid.h"
#include "options/ui/frmOptions.h"
#include "player/ui/ExternalPlayerWindow.h"
#include "support/PulseNullSink.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// Settings text that the creator reads as the script reader being installed. Fixture(false) writes
// settings without it, and bannerFollowsTheReaderKey writes it back partway through to make the
// banner go.
const QString kReaderKey = QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\AviSynth]\r\n@=\"built-in\"\r\n\r\n");

// A creator over a main grid of its own, with a scripted engine and the
// script reader installed.
struct Fixture
{
    // Members are built in this order before the constructor body runs, so the settings, dialogs,
    // shell, engine and main grid all exist before the creator is made from them.
    TestEnvironment env;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    ScriptedEngine engine;
    ItemsGrid mainGrid;
    // A QPointer because the creator is deleted on close, for example after Add. The pointer then
    // reads null, which the tests wait for and the destructor checks.
    QPointer<gavs_frmMain> creator;

    explicit Fixture(bool readerInstalled = true)
    {
        // Written before the creator is constructed, so the creator's first look at the reader key
        // already sees this state.
        env.writeSettings(readerInstalled ? kReaderKey : QString());
        // The main grid's sListFile is pointed into the test environment's folder rather than left
        // unset.
        mainGrid.sListFile = env.path(QStringLiteral("list.flst"));
        // Built with no parent, over this fixture's own main grid and scripted engine. Shown at
        // once so that isVisible checks on its labels and menus can hold.
        creator = new gavs_frmMain(nullptr, &mainGrid, &engine);
        creator->setAttribute(Qt::WA_DeleteOnClose);
        creator->show();
    }
    // The destructor body runs before the members are destroyed, so the creator goes while the
    // main grid and engine it was given still exist.
    ~Fixture()
    {
        if (creator)
            delete creator;
    }

    // Small files standing for videos (the scripted engine opens anything).
    QStringList clips(const QStringList &names)
    {
        // Writes a small file named "clip" for each name, in the order given, and returns their
        // full paths. A write failure is reported as a test failure that names the path.
        QStringList paths;
        for (const QString &name : names) {
            paths << env.path(name);
            if (!TestFiles::writeBytes(paths.last(), "clip"))
                QTest::qFail(qPrintable(QStringLiteral("cannot write ") + paths.last()), __FILE__, __LINE__);
        }
        return paths;
    }
    QStringList addVideos(const QStringList &names)
    {
        // Queues the paths as the answer to the next open dialog, then presses toolbar button 0
        // (Add Video File(s)), so the files arrive through the same path a user's choice takes.
        const QStringList paths = clips(names);
        dialogs.openAnswers << paths;
        creator->tlbrTop_ButtonClick(0);
        return paths;
    }
    // The logic object behind the window. videoPaths reads its video list's paths in row order.
    EffectsCreator &logic() { return *creator->creator(); }
    QStringList videoPaths() { return logic().VideoPaths(); }
};

} // namespace

// Most slots build their own Fixture, so no window, settings or dialog answers carry from one slot
// to the next. Only the sound sink is shared by all of them.
class TestEffectsCreator : public QObject
{
    Q_OBJECT

    std::unique_ptr<PulseNullSink> m_sound;

private slots:
    // Created once before the first slot and kept in m_sound for the whole run.
    void initTestCase() { m_sound = std::make_unique<PulseNullSink>(); }

    void windowStartsEmpty()
    {
        Fixture f;
        QCOMPARE(f.creator->windowTitle(), QStringLiteral("Video Effects"));
        QVERIFY(f.creator->picEmptyMsg->isVisible());
        QVERIFY(f.creator->picEmptyMsgEffects->isVisible());
        QCOMPARE(f.creator->picEmptyMsg->text(), QStringLiteral("Add video files to here."));
        QCOMPARE(f.creator->StatusText(), QStringLiteral("Ready."));
        QVERIFY(!f.creator->BannerVisible());
        // The message timer is running from the start even with the reader installed.
        // bannerFollowsTheReaderKey shows that it stops once the banner has gone.
        QVERIFY(f.creator->tmrMsg->isActive());
        QStringList menu;
        for (QAction *entry : f.creator->mnuEffects->actions())
            menu << entry->text();
        // The exact entries of the effects menu, in order: eleven of them.
        QCOMPARE(menu, (QStringList{"Rotates", "SubTitle", "Reverse", "Flip", "Borders", "Crop", "Letterbox", "Blur",
                                    "Sharpen", "Fade", "AudioDub"}));
        // The video list shows the main grid's positions 1, 3, 4, 5 and 6.
        QStringList shown;
        // Column indexes are printed 1-based. For example, column 0 is listed as "1", and column
        // 1, which is hidden, leaves "2" out of the list.
        for (int c = 0; c < f.creator->cGrid1->model()->columnCount(); ++c)
            if (!f.creator->cGrid1->isColumnHidden(c))
                shown << QString::number(c + 1);
        QCOMPARE(shown, (QStringList{"1", "3", "4", "5", "6"}));
    }

    // The banner follows the script reader's key: it shows within a second
    // of the key going missing, then every video list button only opens the
    // requirements page; it goes within a second of the key's return.
    void bannerFollowsTheReaderKey()
    {
        // No reader key is written. The banner is polled for up to 1.5 s, a margin over the one
        // second the comment above allows.
        Fixture f(false);
        QTRY_VERIFY_WITH_TIMEOUT(f.creator->BannerVisible(), 1500);
        QCOMPARE(f.creator->StatusText(),
                 QStringLiteral("* AviSynth is not installed on this machine. Click here for more details... *"));
        QCOMPARE(f.creator->l_lblMsg->text(),
                 QStringLiteral("AviSynth is not installed on this machine. Click here for more details..."));
        // Two blank rows are added so that a row 2 exists. With row 2 selected, the test can see
        // that Move Up did nothing, because the selection is still 2 afterwards.
        f.logic().videos()->model()->AddRow();
        f.logic().videos()->model()->AddRow();
        f.logic().videos()->SelectRow(2);
        f.creator->tlbrTop_ButtonClick(3); // Move Up
        f.creator->tlbrTop_ButtonClick(0); // Add Video File(s)
        // Each of the two presses opens the requirements help page, and no open dialog is asked.
        QCOMPARE(f.shell.help, (QStringList{"Video Effects REQ", "Video Effects REQ"}));
        QCOMPARE(f.logic().videos()->SelectedRow(), 2);
        QCOMPARE(f.dialogs.count(QStringLiteral("open")), 0);
        // Clicking either the banner label or the status panel also opens help, bringing the count
        // to 4.
        QTest::mouseClick(f.creator->l_lblMsg, Qt::LeftButton);
        QTest::mouseClick(f.creator->lblStatusPanel, Qt::LeftButton);
        QCOMPARE(f.shell.help.size(), 4);
        // The effects list's buttons still work.
        f.creator->cToolbar1_ButtonClick(2);

        // The key is rewritten while the window is open, so the creator has to notice the change
        // by itself.
        f.env.writeSettings(kReaderKey);
        QTRY_VERIFY_WITH_TIMEOUT(!f.creator->BannerVisible(), 1500);
        QCOMPARE(f.creator->StatusText(), QStringLiteral("Ready."));
        QVERIFY(!f.creator->tmrMsg->isActive());
        QTest::mouseClick(f.creator->lblStatusPanel, Qt::LeftButton);
        // With the status back at "Ready.", a click on the panel adds no help page.
        QCOMPARE(f.shell.help.size(), 4); // "Ready." opens nothing
    }

    void addVideoFilesFillsTheListAndOffersEffects()
    {
        Fixture f;
        // A zero-byte file, and a path never written (none.avi), are offered alongside the two
        // real clips. Only the two clips end up in the list.
        QVERIFY(TestFiles::writeBytes(f.env.path(QStringLiteral("empty.avi")), QByteArray()));
        const QStringList paths = f.clips({QStringLiteral("a.avi"), QStringLiteral("b c.mkv")});
        f.dialogs.openAnswers
            << (paths + QStringList{f.env.path(QStringLiteral("empty.avi")), f.env.path(QStringLiteral("none.avi"))});
        f.creator->tlbrTop_ButtonClick(0);
        QCOMPARE(f.dialogs.asked.first().text, QStringLiteral("Add video files"));
        QCOMPARE(f.videoPaths(), paths);
        // Row 2, column 3 holds just the file name, and the space in "b c.mkv" is kept.
        QCOMPARE(f.logic().videos()->model()->CellText(2, 3), QStringLiteral("b c.mkv"));
        QVERIFY(f.creator->picEmptyMsg->isHidden());
        // Polled rather than checked at once, because the menu opens after the add.
        QTRY_VERIFY(f.creator->mnuEffects->isVisible()); // the effects menu follows
        f.creator->mnuEffects->close();
        // Every file becomes FileN = Directshowsource(path), and the files are joined with ++ into
        // videoclip. The empty effects section leaves a blank line, and the text has no line break
        // after "return videoclip".
        QCOMPARE(f.creator->CreateAVS(),
                 QStringLiteral("#The files:\r\nFile1 = Directshowsource(\"%1\")\r\nFile2 = Directshowsource(\"%2\")\r\n"
                                "videoclip = File1 ++ File2\r\n\r\n#The effects:\r\n\r\n#Return the results:\r\n"
                                "return videoclip")
                     .arg(paths[0], paths[1]));
        // Cancelled: nothing added, no menu.
        f.creator->tlbrTop_ButtonClick(0);
        QCOMPARE(f.videoPaths().size(), 2);
        // Button 6 of the video toolbar opens the About help page.
        f.creator->tlbrTop_ButtonClick(6);
        QCOMPARE(f.shell.help, QStringList{QStringLiteral("About Video Effects")});
    }

    // Rows are numbered from 1, and 0 means no row is selected. For example, "up from 2" selects
    // b, presses button 3, and gets the order bac with the selection following b to row 1.
    // Removing the last row moves the selection to the new last row, 2.
    void moveAndRemoveRules_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("up from 2") << 2 << 3 << "bac" << 1;
        QTest::newRow("up on row 1") << 1 << 3 << "abc" << 1;
        QTest::newRow("down from 2") << 2 << 4 << "acb" << 3;
        QTest::newRow("down on the last row") << 3 << 4 << "abc" << 3;
        QTest::newRow("remove the middle") << 2 << 1 << "ac" << 2;
        QTest::newRow("remove the last") << 3 << 1 << "ab" << 2;
        QTest::newRow("remove with none selected") << 0 << 1 << "abc" << 1;
    }
    void moveAndRemoveRules()
    {
        QFETCH(int, selected);
        QFETCH(int, button);
        QFETCH(QString, order);
        QFETCH(int, selectedAfter);
        Fixture f;
        const QStringList paths = f.addVideos({QStringLiteral("a.avi"), QStringLiteral("b.avi"), QStringLiteral("c.avi")});
        // The effects menu opens after the add and is closed so that it stays out of the way of
        // the button presses.
        QTRY_VERIFY(f.creator->mnuEffects->isVisible());
        f.creator->mnuEffects->close();
        f.logic().videos()->SelectRow(selected);
        f.creator->tlbrTop_ButtonClick(button);
        QString now;
        // Joins the base names in list order, so a.avi, c.avi gives "ac".
        for (const QString &path : f.videoPaths())
            now += QFileInfo(path).baseName();
        QCOMPARE(now, order);
        QCOMPARE(f.logic().videos()->SelectedRow(), selectedAfter);
    }

    // The empty lists' hints are whole at the default size and font: each
    // is shown inside what is visible of its grid, and its text, wrapped as
    // the label wraps it, fits the label's contents rectangle.
    void emptyListHintsFit()
    {
        Fixture f;
        // Waits until the window is shown on screen, so that geometry and visibleRegion report
        // laid-out values.
        QVERIFY(QTest::qWaitForWindowExposed(f.creator));
        for (QLabel *hint : {f.creator->picEmptyMsg, f.creator->picEmptyMsgEffects}) {
            const QString name = hint->objectName();
            QVERIFY2(hint->isVisible(), qPrintable(name));
            const QRect contents = hint->contentsRect();
            // Rebuilds the flags QLabel lays its text out with: its alignment, plus word wrap when
            // it is on.
            const int flags = int(hint->alignment()) | (hint->wordWrap() ? int(Qt::TextWordWrap) : 0);
            // The rectangle the wrapped text takes inside the contents rectangle. Text that does
            // not fit reaches outside it, which fails the containment check below.
            const QRect text = hint->fontMetrics().boundingRect(contents, flags, hint->text());
            // The part of the label not clipped by its parent or siblings, in the label's own
            // coordinates, the same ones contentsRect and the text rectangle use.
            const QRect visible = hint->visibleRegion().boundingRect();
            // Builds a message with the text, contents and visible sizes, so that a failing check
            // shows the numbers.
            const auto where = [&] {
                return QStringLiteral("%1: text %2,%3 %4x%5; contents %6,%7 %8x%9; visible %10x%11")
                    .arg(name)
                    .arg(text.x())
                    .arg(text.y())
                    .arg(text.width())
                    .arg(text.height())
                    .arg(contents.x())
                    .arg(contents.y())
                    .arg(contents.width())
                    .arg(contents.height())
                    .arg(visible.width())
                    .arg(visible.height())
                    .toLocal8Bit();
            };
            QVERIFY2(!text.isEmpty(), where().constData());
            QVERIFY2(contents.contains(text), where().constData());
            QVERIFY2(visible.contains(text), where().constData());
            // Shown over the grid's rows, not beside or under them.
            auto *grid = qobject_cast<QTableView *>(hint->parentWidget());
            QVERIFY2(grid, qPrintable(name));
            QVERIFY2(grid->viewport()->geometry().contains(hint->geometry()), where().constData());
        }
    }

    void removingTheLastRowsShowsTheOverlays()
    {
        Fixture f;
        f.addVideos({QStringLiteral("a.avi")});
        // An effect is stored directly, without the effects window, so the effects overlay hides.
        f.logic().StoreEffect(QStringLiteral("Reverse (videoclip)"), 23, false);
        QVERIFY(f.creator->picEmptyMsgEffects->isHidden());
        // Selecting and removing the only video empties the list, which brings back its overlay.
        f.logic().videos()->SelectRow(1);
        f.creator->tlbrTop_ButtonClick(1);
        QVERIFY(f.creator->picEmptyMsg->isVisible());
        // Button 2 removes the stored effect. With 0 rows left, the effects overlay shows again.
        f.creator->cToolbar1_ButtonClick(2);
        QCOMPARE(f.logic().effects()->Rows(), 0);
        QVERIFY(f.creator->picEmptyMsgEffects->isVisible());
    }

    // The effects menu opens the effects window modally on its page; Edit
    // opens it without blocking; a double-click edits that row.
    void effectsMenuEditAndDoubleClick()
    {
        Fixture f;
        // An entry chosen from the button's menu opens its page, not the menu again.
        QAction *crop = f.creator->mnuEffects->findChild<QAction *>(QStringLiteral("Crop"));
        auto *effectsButton = qobject_cast<QToolButton *>(
            f.creator->cToolbar1->widgetForAction(f.creator->cToolbar1->findChild<QAction *>(QStringLiteral("Effects"))));
        QVERIFY(effectsButton);
        // The action is triggered, and the button's triggered signal is emitted, as choosing the
        // entry from the button's menu would do. The test then checks that the menu does not come
        // back.
        crop->trigger();
        emit effectsButton->triggered(crop);
        QVERIFY(!f.creator->mnuEffects->isVisible());
        QPointer<gavs_frmFilters> filters = f.creator->Filters();
        QVERIFY(filters && filters->isVisible() && filters->isModal());
        // g_bEdit is false, because this is a new effect rather than an edit.
        QVERIFY(!filters->g_bEdit);
        QCOMPARE(filters->VisiblePage(), QStringLiteral("Crop"));
        filters->cmdOK->click();
        // OK with the page's defaults gives four zeros. The effect becomes row 1 with icon 26.
        QCOMPARE(f.logic().effects()->Line(1), QStringLiteral("Crop (videoclip, 0, 0, 0, 0)"));
        QCOMPARE(f.logic().effects()->Icon(1), 26);
        QVERIFY(f.creator->picEmptyMsgEffects->isHidden());

        // Stored as row 2, the selected row that Edit then opens.
        f.logic().StoreEffect(QStringLiteral("FadeOut (videoclip, 5, color=0, fps=25)"), 30, false);
        f.creator->cToolbar1_ButtonClick(1); // Edit: the selected row 2
        filters = f.creator->Filters();
        QVERIFY(filters && filters->isVisible() && !filters->isModal() && filters->g_bEdit);
        QCOMPARE(filters->VisiblePage(), QStringLiteral("Fade"));
        // The Edit page is filled from the stored line: fps=25 reads back as "25".
        QCOMPARE(filters->box(QStringLiteral("txtFadeFps"))->text(), QStringLiteral("25"));
        // Changing the frames to 9 rewrites row 2 in place. No third row is appended.
        filters->box(QStringLiteral("txtFadeFrames"))->setText(QStringLiteral("9"));
        filters->cmdOK->click();
        QCOMPARE(f.logic().effects()->Line(2), QStringLiteral("FadeOut (videoclip, 9, color=0, fps=25)"));

        // Model row 0 is list row 1, the Crop line. It is clicked first, to select it, and then
        // double-clicked.
        const QModelIndex first = f.creator->cGrid2->model()->index(0, 1);
        QTest::mouseClick(f.creator->cGrid2->viewport(), Qt::LeftButton, {}, f.creator->cGrid2->visualRect(first).center());
        QTest::mouseDClick(f.creator->cGrid2->viewport(), Qt::LeftButton, {},
                           f.creator->cGrid2->visualRect(first).center());
        filters = f.creator->Filters();
        QVERIFY(filters && filters->isModal() && filters->g_bEdit);
        QCOMPARE(filters->VisiblePage(), QStringLiteral("Crop"));
        // Cancel leaves both rows as they were.
        filters->cmdCancel->click();
        QCOMPARE(f.logic().effects()->Rows(), 2);
    }

    // Run writes the test script and hands its path to the separate player
    // window; no check of the lists is made.
    void runWritesTheTestScriptAndOpensThePlayer()
    {
        Fixture f;
        // An effect is stored but no video, so the script's videoclip line has nothing after the
        // "=", as the check below shows.
        f.logic().StoreEffect(QStringLiteral("Reverse (videoclip)"), 23, false);
        f.creator->cToolbar1_ButtonClick(4);
        const QString script = f.env.home() + QStringLiteral("/effects.avs");
        // The file holds the script text plus a final CRLF.
        QCOMPARE(TestFiles::readAll(script), (f.creator->CreateAVS() + QStringLiteral("\r\n")).toUtf8());
        QVERIFY(f.creator->CreateAVS().contains(QStringLiteral("videoclip = \r\n")));
        ExternalPlayerWindow *player = nullptr;
        // The separate player is looked up among all top-level widgets. The last visible one found
        // is the one kept.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *candidate = qobject_cast<ExternalPlayerWindow *>(top); candidate && candidate->isVisible())
                player = candidate;
        QVERIFY(player);
        QCOMPARE(player->FilePath(), script);
        player->close();
    }

    void saveAsAvs_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("answer"); // to the overwrite question
        QTest::addColumn<bool>("written");
        // For a new file, the Yes answer is queued but never used: no overwrite question is asked.
        QTest::newRow("new file") << false << int(MsgAnswer::Yes) << true;
        QTest::newRow("overwrite yes") << true << int(MsgAnswer::Yes) << true;
        QTest::newRow("overwrite no") << true << int(MsgAnswer::No) << false;
    }
    void saveAsAvs()
    {
        QFETCH(bool, exists);
        QFETCH(int, answer);
        QFETCH(bool, written);
        Fixture f;
        f.addVideos({QStringLiteral("a.avi")});
        const QString path = f.env.path(QStringLiteral("out.avs"));
        if (exists)
            QVERIFY(TestFiles::writeBytes(path, "old"));
        // The save dialog answers "out" with no extension, and the file written is out.avs, the
        // path checked throughout.
        f.dialogs.saveAnswers << f.env.path(QStringLiteral("out"));
        f.dialogs.answers << MsgAnswer(answer);
        f.creator->cToolbar1_ButtonClick(6);
        // Finds the first save question among all the questions asked.
        const auto save = std::find_if(f.dialogs.asked.cbegin(), f.dialogs.asked.cend(),
                                       [](const ScriptedDialogs::Question &q) { return q.kind == QLatin1String("save"); });
        QVERIFY(save != f.dialogs.asked.cend());
        QCOMPARE(save->text, QStringLiteral("Save as AVS file"));
        QCOMPARE(save->filter, QStringLiteral("AviSynth File (*.avs)"));
        // The overwrite question appears only when the file already exists.
        QCOMPARE(f.dialogs.messages().contains(QStringLiteral("The file ") + path
                                               + QStringLiteral(" is already exists, overwrite it?")),
                 exists);
        // Answering No leaves the old bytes; otherwise the file holds the script plus a final
        // CRLF.
        QCOMPARE(TestFiles::readAll(path),
                 written ? (f.creator->CreateAVS() + QStringLiteral("\r\n")).toUtf8() : QByteArray("old"));
    }

    void saveFailureIsShown()
    {
        Fixture f;
        // The folder does not exist, so the write fails. No videos are needed to reach the save.
        f.dialogs.saveAnswers << f.env.path(QStringLiteral("no/such/folder/x.avs"));
        f.creator->cToolbar1_ButtonClick(6);
        QVERIFY(f.dialogs.messages().last().startsWith(QStringLiteral("Could not save the effects script:")));
    }

    // Add writes the script, puts it into the main list and closes.
    void addPutsTheScriptIntoTheMainList()
    {
        Fixture f;
        f.addVideos({QStringLiteral("a.avi")});
        f.logic().StoreEffect(QStringLiteral("Turn180 (videoclip)"), 21, false);
        const QString path = f.env.path(QStringLiteral("made.avs"));
        f.dialogs.saveAnswers << path;
        // The text is taken before the click, because Add closes the window and the window is then
        // deleted.
        const QString text = f.creator->CreateAVS();
        QTest::mouseClick(f.creator->cmdAdd, Qt::LeftButton);
        QCOMPARE(TestFiles::readAll(path), (text + QStringLiteral("\r\n")).toUtf8());
        QCOMPARE(f.mainGrid.Rows(), 1);
        // The new main-list row keeps the saved script's path in column 8.
        QCOMPARE(f.mainGrid.model()->CellText(1, 8), path);
        QTRY_VERIFY(f.creator.isNull());
    }

    // "no reader, OK" stops at the question and opens help even though a video is present. "Cancel
    // goes on" passes the question and is then refused by the empty-list check, and no help opens.
    void addRefusals_data()
    {
        QTest::addColumn<bool>("reader");
        QTest::addColumn<bool>("videos");
        QTest::addColumn<int>("answer"); // to the reader question
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("helpPages");
        const QString question = QStringLiteral("AviSynth is not installed on this machine. The AVS script file may not "
                                                "be converted by the program. \r\n\r\nClick OK for more details...");
        QTest::newRow("empty video list")
            << true << false << int(MsgAnswer::OK) << QStringList{"Files list is empty."} << 0;
        QTest::newRow("no reader, OK") << false << true << int(MsgAnswer::OK) << QStringList{question} << 1;
        QTest::newRow("no reader, Cancel goes on")
            << false << false << int(MsgAnswer::Cancel) << QStringList{question, "Files list is empty."} << 0;
    }
    void addRefusals()
    {
        QFETCH(bool, reader);
        QFETCH(bool, videos);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(int, helpPages);
        Fixture f(reader);
        // Waits for the banner, so that the creator has seen the missing key before Add is
        // pressed.
        if (!reader)
            QTRY_VERIFY_WITH_TIMEOUT(f.creator->BannerVisible(), 1500);
        if (videos) {
            // A video row is filled directly, with its path in column 8, without going through the
            // open dialog.
            f.logic().videos()->model()->AddRow();
            f.logic().videos()->model()->SetCellText(1, 8, QStringLiteral("/a.avi"));
        }
        f.dialogs.answers << MsgAnswer(answer);
        f.creator->cmdAdd->click();
        QCOMPARE(f.dialogs.messages(), messages);
        QCOMPARE(f.shell.help.size(), helpPages);
        // In every row, no save dialog is asked, the main grid stays empty, and the creator stays
        // open.
        QCOMPARE(f.dialogs.count(QStringLiteral("save")), 0);
        QCOMPARE(f.mainGrid.Rows(), 0);
        QVERIFY(!f.creator.isNull());
    }

    // A script read back fills both lists; one that cannot be read is
    // reported and changes nothing.
    void getAvsFile()
    {
        Fixture f;
        const QStringList paths = f.clips({QStringLiteral("one.avi"), QStringLiteral("two.avi")});
        const QString script = f.env.path(QStringLiteral("read.avs"));
        const QString text = AvsScript::CreateAVS(paths,
                                                  {QStringLiteral("Subtitle (videoclip, \"Blur\")"),
                                                   QStringLiteral("WavSource (\"/m.wav\")"),
                                                   QStringLiteral("Crop (videoclip, 1, 2, 3, 4)")},
                                                  true);
        // The script is written the way the creator writes one, so reading it back goes through
        // the creator's own format.
        QVERIFY(AvsScript::WriteScriptFile(script, text));
        // Returns the file's text, including the final CRLF that the writer adds.
        QCOMPARE(f.creator->GetAVSFile(script), text + QStringLiteral("\r\n"));
        QCOMPARE(f.videoPaths(), paths);
        // The WavSource line is not read back as an effect. The other two keep their order, with
        // icons 28 and 26.
        QCOMPARE(f.logic().effects()->Lines(),
                 (QStringList{"Subtitle (videoclip, \"Blur\")", "Crop (videoclip, 1, 2, 3, 4)"}));
        QCOMPARE(f.logic().effects()->Icon(1), 28);
        QCOMPARE(f.logic().effects()->Icon(2), 26);
        QVERIFY(f.creator->picEmptyMsg->isHidden());
        QVERIFY(f.creator->picEmptyMsgEffects->isHidden());

        // A missing file returns a null string and a message naming the file, and both lists stay
        // as they were.
        QCOMPARE(f.creator->GetAVSFile(f.env.path(QStringLiteral("gone.avs"))), QString());
        QVERIFY(f.dialogs.messages().last().contains(QStringLiteral("gone.avs")));
        QCOMPARE(f.videoPaths(), paths);
        QCOMPARE(f.logic().effects()->Rows(), 2);
    }

    // The main window's commands open one creator, owned by the main window
    // and not blocking it; "Edit Effects" opens the selected script in it.
    void mainWindowCommands()
    {
        TestEnvironment env;
        env.writeSettings(kReaderKey);
        ScriptedEngine::Installer engines;
        // Starts the whole program. The check expects -1 from the start call.
        QCOMPARE(Startup::start(QString()), -1);
        frmMain *main = MainWindow();
        QVERIFY(main);
        QCOMPARE(g_lAvsCreator, 1);
        QVERIFY(main->Commands()
                    ->SubMenu(QStringLiteral("mnuTools"))
                    ->actions()
                    .contains(main->Commands()->Entry(QStringLiteral("Video Effects (VOZ Uvoviza)"))));
        // Both commands open the creator. Each pass closes it, so the next command starts with no
        // creator open.
        for (const char *key : {"Video Effects (VOZ Uvoviza)", "AddWithEffects"}) {
            main->Commands()->m_cMenu_Click(QLatin1String(key));
            QPointer<gavs_frmMain> creator = OpenEffectsCreator();
            QVERIFY2(creator && creator->isVisible(), key);
            // The creator's parent widget is the main window.
            QCOMPARE(creator->parentWidget(), static_cast<QWidget *>(main));
            QVERIFY(!creator->isModal());
            // A second click hands back the same window; no second creator is made.
            main->Commands()->m_cMenu_Click(QLatin1String(key)); // the same window again
            QCOMPARE(OpenEffectsCreator(), creator.data());
            creator->close();
            QTRY_VERIFY(creator.isNull());
        }

        {
            // Scoped to this block, so its answers serve only the edit steps below.
            ScriptedDialogs dialogs;
            const QString clip = env.path(QStringLiteral("v.avi"));
            QVERIFY(TestFiles::writeBytes(clip, "clip"));
            const QString script = env.path(QStringLiteral("s.avs"));
            QVERIFY(AvsScript::WriteScriptFile(script, AvsScript::CreateAVS({clip}, {QStringLiteral("Reverse (videoclip)")},
                                                                            false)));
            // Dropping the script on the main window adds it as the single row, which is then
            // selected.
            main->AddDroppedFiles({script});
            QCOMPARE(main->itemsGrid()->Rows(), 1);
            main->itemsGrid()->SelectRow(1);
            // Edit pops up a menu that shows "Edit Effects". The popup is closed before that
            // command is invoked directly.
            main->Commands()->tlbrTop_ButtonClick(QStringLiteral("Edit"));
            QVERIFY(main->Commands()->Entry(QStringLiteral("Edit Effects"))->isVisible());
            main->Commands()->lastPopup()->close();
            main->Commands()->m_cMenu_Click(QStringLiteral("Edit Effects"));
            QPointer<gavs_frmMain> creator = OpenEffectsCreator();
            QVERIFY(creator && creator->isVisible());
            // The creator opens on the selected script, with both lists filled from it.
            QCOMPARE(creator->creator()->VideoPaths(), QStringList{clip});
            QCOMPARE(creator->creator()->effects()->Lines(), QStringList{QStringLiteral("Reverse (videoclip)")});
            creator->close();
            QTRY_VERIFY(creator.isNull());
        }

        // In place while the main window closes, so any question raised by closing goes to it.
        ScriptedDialogs yes;
        main->close();
        // Deletes the windows that were queued for deletion, before the options window is
        // unloaded.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UnloadOptionsWindow();
        // Put back to false, so that a later start sees the same global state.
        g_bExiting = false;
    }
};

QTEST_MAIN(TestEffectsCreator)
#include "tst_effectscreator.moc"
