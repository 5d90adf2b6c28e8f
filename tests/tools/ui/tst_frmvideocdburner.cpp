/*
 * Tests the window that converts the grid's items to audio and burns them as an audio CD or a
 * CUE/BIN image. Before each test, init builds fresh scripted dialogs, shell, power and
 * environment objects, installs a scripted engine and a scripted burner offering three drives, and
 * resets the global options. Each test fills the grid, constructs the window over it, and drives
 * it through its buttons and combo boxes. The scripted burner and engine are stepped by hand with
 * progress, finish and fail calls. Assertions read the widgets, the grid's Progress cells, the
 * burner's call log, the shell's recorded opens and sounds, and the dialogs' recorded messages.
 */
#include "base/ProductProfile.h"
#include "burner/AudioBurner.h"
#include "lists/ItemsGrid.h"
#include "options/OptionsRecord.h"
#include "support/RecordingPower.h"
#include "support/RecordingShell.h"
#include "support/ScriptedBurner.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"
#include "support/ToneFiles.h"
#include "tools/ui/g_frmVideoCDBurner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <memory>

// Holds every fixture object in a unique_ptr so that init can rebuild them and cleanup can drop
// them around each test function, and no state carries from one test to the next.
class TestFrmVideoCDBurner : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<ScriptedDialogs> dlg;
    std::unique_ptr<RecordingShell> sh;
    std::unique_ptr<RecordingPower> pow;
    // While this installer lives, the window's engine() is a ScriptedEngine that tests can cast to
    // and step; imageDriveWithoutARealDrive resets it before building the window so the real
    // engine is used.
    std::unique_ptr<ScriptedEngine::Installer> engines;
    // Same as the engine installer, but for the burner, whose drive list is set in init.
    std::unique_ptr<ScriptedBurner::Installer> burners;
    std::unique_ptr<ItemsGrid> grid;
    std::unique_ptr<QWidget> mainWindow;

    // Builds a grid row whose Source lies under the environment's src/ folder; the file need not
    // exist unless a test writes it. Progress starts at "Ready.", so tests can tell untouched rows
    // by that text. The default length is three minutes.
    void addItem(const QString &name, const QString &time = QStringLiteral("00:03:00"))
    {
        ItemRow row;
        row[ItemCol::File] = name;
        row[ItemCol::Time] = time;
        row[ItemCol::Source] = env->path(QStringLiteral("src/") + name);
        row[ItemCol::RangeAll] = QStringLiteral("1");
        row[ItemCol::Progress] = QStringLiteral("Ready.");
        grid->model()->AddRow(row);
    }
    // qobject_cast yields null when the window holds a burner of another type, so this is only
    // useful while the scripted installer is alive.
    static ScriptedBurner *burnerOf(g_frmVideoCDBurner &w) { return qobject_cast<ScriptedBurner *>(&w.burner()); }
    // Collects the item texts in display order so a whole combo box can be compared with one
    // QCOMPARE.
    static QStringList entries(const QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // These are the drive-related controls that a burn disables and its end, or an error, enables
    // again.
    static QList<QWidget *> driveControls(g_frmVideoCDBurner &w)
    {
        return {w.cboDrv, w.cboSpeed, w.cmdOpenCD, w.cmdClose, w.lblOpenDestinationDestinationFolder};
    }

private slots:
    // QtTest calls this before every test function, so each test gets freshly scripted dialogs, an
    // empty grid and default options.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        dlg = std::make_unique<ScriptedDialogs>();
        sh = std::make_unique<RecordingShell>();
        pow = std::make_unique<RecordingPower>();
        engines = std::make_unique<ScriptedEngine::Installer>();
        // Three drives: a writer with two speeds, a mount point and the capacity shown as "80
        // Min"; a reader with no speeds, zero size and a status text, which shows as a red bold
        // error; and the image drive, the last entry, marked by the trailing flag.
        burners = std::make_unique<ScriptedBurner::Installer>(QList<ScriptedBurner::Drive>{
            {QStringLiteral("/dev/sr0 ACME Writer 52x"),
             {1411, 7056},
             702,
             qint64(360000) * 2048,
             QString(),
             QStringLiteral("/media/cdrom")},
            {QStringLiteral("/dev/sr1 Old Reader"), {}, 0, 0, QStringLiteral("Disc is not blank"), QString()},
            {QStringLiteral("Disc image (CUE/BIN)"), {}, 703, qint64(360000) * 2048, QString(), QString(), true}});
        grid = std::make_unique<ItemsGrid>();
        mainWindow = std::make_unique<QWidget>();
        // g_Options is global, so it is replaced here; otherwise a flag such as bOpenDestFolder
        // set by one test would leak into the next.
        g_Options = OptionsRecord();
        // A fixed sound path lets tests check exactly what the shell was asked to play at the end
        // of a run.
        g_Options.sSoundFile = QStringLiteral("/sounds/end.wav");
    }
    // Objects are released in the reverse order of init, so nothing outlives an object created
    // before it.
    void cleanup()
    {
        mainWindow.reset();
        grid.reset();
        burners.reset();
        engines.reset();
        pow.reset();
        sh.reset();
        dlg.reset();
        env.reset();
    }

    void loadShowsDrivesAndTheSelectedDisc()
    {
        addItem(QStringLiteral("One.avi"));
        addItem(QStringLiteral("Two.mp3"));
        g_Options.bOpenDestFolder = true;
        g_frmVideoCDBurner w(*grid, mainWindow.get());
        QCOMPARE(w.lblTitle->text(), QStringLiteral("Video To Audio CD Burner"));
        // The title carries the overall percentage before the application title, starting at 0.
        QCOMPARE(w.windowTitle(), QStringLiteral("(0 %) ") + ApplicationTitle());
        QCOMPARE(w.cmdStart->text(), QStringLiteral("Start"));
        QCOMPARE(entries(w.cboDrv),
                 QStringList({QStringLiteral("/dev/sr0 ACME Writer 52x"), QStringLiteral("/dev/sr1 Old Reader"),
                              QStringLiteral("Disc image (CUE/BIN)")}));
        // The multiplier in each label matches 176.4 KB/s per 1x for CD audio: 1411 gives 8x and
        // 7056 gives 40x. "Max." is appended after the drive's own speeds.
        QCOMPARE(entries(w.cboSpeed), QStringList({QStringLiteral("1411 KB/s (8x)"), QStringLiteral("7056 KB/s (40x)"),
                                                   QStringLiteral("Max.")}));
        QCOMPARE(w.cboSpeed->currentText(), QStringLiteral("Max."));
        // "Max." carries 65535 as its data, while each real speed carries its KB/s value.
        QCOMPARE(w.cboSpeed->currentData().toLongLong(), 65535);
        QCOMPARE(w.cboSpeed->itemData(0).toLongLong(), 1411);
        QCOMPARE(w.lblDiskSize->text(), QStringLiteral("702"));
        QCOMPARE(w.lblDiskCapacity->text(), QStringLiteral("80 Min"));
        QCOMPARE(w.lblState->text(), QStringLiteral("OK - Ready to be burn."));
        QCOMPARE(w.lblState->palette().color(QPalette::WindowText), QColor(0, 128, 0));
        QVERIFY(!w.lblState->font().bold());
        QCOMPARE(w.lblProgressTotal->text(), QStringLiteral("Total (0/2)"));
        QCOMPARE(w.lblDataSize->text(), QStringLiteral("Data Size:"));
        QCOMPARE(w.chkOpenDestinationFolder->text(), QStringLiteral("Open the CD door"));
        // The destination-folder checkbox is relabelled as the CD door option, hidden, and still
        // mirrors bOpenDestFolder set above.
        QVERIFY(w.chkOpenDestinationFolder->isHidden());
        QVERIFY(w.chkOpenDestinationFolder->isChecked());
        QVERIFY(w.txtToPath->isHidden());
        // The work folder is home plus "/tmpcd/", and constructing the window creates it.
        QCOMPARE(w.workFolder(), env->home() + QStringLiteral("/tmpcd/"));
        QVERIFY(QFileInfo(w.workFolder()).isDir());
        QVERIFY(w.txtLog->toPlainText().endsWith(QStringLiteral(":2 items to convert.\n")));

        // Choosing the second drive rebuilds the speed list; that drive has no speeds, so only
        // "Max." remains. Its status text appears in red bold, and its zero size shows as "0 Min".
        w.cboDrv->setCurrentIndex(1);
        QCOMPARE(entries(w.cboSpeed), QStringList({QStringLiteral("Max.")}));
        QCOMPARE(w.lblState->text(), QStringLiteral("Disc is not blank"));
        QCOMPARE(w.lblState->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(w.lblState->font().bold());
        QCOMPARE(w.lblDiskCapacity->text(), QStringLiteral("0 Min"));
        QVERIFY(w.cmdStart->isEnabled()); // a disc not ready does not block Start
    }

    // Each row feeds two items of the given length. Two rows of 00:39:48 make 79:36, that is 79.6
    // minutes: the bar shows 80 and the label shows 80 Min of 80 with no warning. Two rows of
    // 00:40:06 make 80:12, that is 80.2 minutes, which passes the 80-minute limit and switches to
    // the warning text.
    void dataSizeDisplay_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warning");
        QTest::newRow("79.6 minutes") << QStringLiteral("00:39:48") << 80
                                      << QStringLiteral("Data Size: 2 files, 80 Min / 80 Min.") << false;
        QTest::newRow("80.2 minutes") << QStringLiteral("00:40:06") << 80
                                      << QStringLiteral("Data is to big (more then 80 min). Please remove some tracks.")
                                      << true;
    }
    void dataSizeDisplay()
    {
        QFETCH(QString, time);
        QFETCH(bool, warning);
        addItem(QStringLiteral("One.avi"), time);
        addItem(QStringLiteral("Two.avi"), time);
        g_frmVideoCDBurner w(*grid, mainWindow.get());
        // ShowDataSize is called directly with the grid so the display is checked apart from
        // construction.
        w.ShowDataSize(*grid);
        QCOMPARE(w.prgSize->maximum(), 83);
        QTEST(w.prgSize->value(), "bar");
        QTEST(w.lblDataSize->text(), "text");
        QCOMPARE(w.lblDataSize->font().bold(), warning);
        // The bar's highlight turns red exactly when the warning is shown, and the label turns
        // bold with it.
        QCOMPARE(w.prgSize->palette().color(QPalette::Highlight) == QColor(255, 0, 0), warning);
    }

    void trayButtonsAndBrowseLink()
    {
        addItem(QStringLiteral("One.avi"));
        g_frmVideoCDBurner w(*grid, mainWindow.get());
        w.cmdOpenCD->click();
        w.cmdClose->click();
        // The burner logs each call with its drive argument, and the first combo entry appears as
        // drive 1.
        QCOMPARE(burnerOf(w)->calls, QStringList({QStringLiteral("OpenTray 1"), QStringLiteral("CloseTray 1")}));
        emit w.lblOpenDestinationDestinationFolder->linkActivated(QStringLiteral("#"));
        // The link opens the selected drive's mount point through the shell.
        QCOMPARE(sh->opened, QStringList({QStringLiteral("/media/cdrom")}));
        w.cboDrv->setCurrentIndex(1);
        // The second drive has an empty mount point, so nothing more is opened and a note goes to
        // the log instead.
        emit w.lblOpenDestinationDestinationFolder->linkActivated(QStringLiteral("#"));
        QCOMPARE(sh->opened.size(), 1);
        QVERIFY(w.txtLog->toPlainText().contains(QStringLiteral("no mounted disc")));
    }

    // Start converts, burns on the selected drive and speed, and the end
    // ejects the disc, then runs the end-of-job events with the CD door.
    void runBurnsAndEndsWithTheCdDoor()
    {
        addItem(QStringLiteral("One.avi"));
        addItem(QStringLiteral("Two.mp3"));
        g_Options.bOpenDestFolder = true;
        g_frmVideoCDBurner w(*grid, mainWindow.get());
        w.chkPlaySound->setChecked(true);
        // Index 0 is the 1411 KB/s speed, which shows up as the speed argument of BurnDisc below.
        w.cboSpeed->setCurrentIndex(0);
        ScriptedBurner *burner = burnerOf(w);
        burner->acceptAnyTrack = true;
        // With Succeed the engine completes each conversion on its own, so Start runs through
        // every item and reaches the burn without further test steps.
        qobject_cast<ScriptedEngine *>(&w.engine())->autoRun = ScriptedEngine::AutoRun::Succeed;
        w.cmdStart->click();
        // The conversions advance through the event loop, so the test waits until the burner
        // reports that it is burning.
        QTRY_VERIFY(burner->burning);
        QCOMPARE(burner->calls.last(), QStringLiteral("BurnDisc 1 1411 1"));
        // Progress cells are addressed here by row numbers 1 and 2 for the two items added above.
        QCOMPARE(grid->model()->CellText(1, ItemCol::Progress), QStringLiteral("Done."));
        QCOMPARE(grid->model()->CellText(2, ItemCol::Progress), QStringLiteral("Done."));
        QCOMPARE(w.lblProgressTotal->text(), QStringLiteral("Burning... please wait."));
        for (QWidget *c : driveControls(w))
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        QVERIFY(!w.cmdStart->isEnabled() && w.cmdAbort->isEnabled() && !w.cmdExit->isEnabled());
        // close() returns false, so the window refuses to close while the burn is active.
        QVERIFY(!w.close()); // refused while burning

        // Half done on the first file gives the bar value 50, its "50 %" format, and "Files: 1/2"
        // for the two items.
        burner->progress(50, 1);
        QCOMPARE(w.XP_ProgressBarCurrent->value(), 50);
        QCOMPARE(w.XP_ProgressBarCurrent->format(), QStringLiteral("50 %"));
        QCOMPARE(w.lblProgressCurrent->text(), QStringLiteral("Files: 1/2"));
        burner->finish();
        QCOMPARE(w.lblProgressCurrent->text(), QStringLiteral("Finished."));
        QCOMPARE(w.lblProgressTotal->text(), QStringLiteral("Ready."));
        QCOMPARE(w.XP_ProgressBar1->value(), w.XP_ProgressBar1->maximum());
        // The last two burner calls are both OpenTray: one from the end of the burn and one from
        // the CD door option set through bOpenDestFolder.
        QCOMPARE(burner->calls.mid(burner->calls.size() - 2),
                 QStringList({QStringLiteral("OpenTray 1"), QStringLiteral("OpenTray 1")})); // finish, then the door
        QCOMPARE(sh->played, QStringList({QStringLiteral("/sounds/end.wav")}));
        // With the door option in place of the destination-folder option, the shell opens no
        // folder.
        QVERIFY(sh->opened.isEmpty());
        for (QWidget *c : driveControls(w))
            QVERIFY(c->isEnabled());
        QVERIFY(w.cmdStart->isEnabled() && !w.cmdAbort->isEnabled() && w.cmdExit->isEnabled());
    }

    void burnErrorIsShownWithoutEndEvents()
    {
        addItem(QStringLiteral("One.avi"));
        g_frmVideoCDBurner w(*grid, mainWindow.get());
        w.chkPlaySound->setChecked(true);
        ScriptedBurner *burner = burnerOf(w);
        burner->acceptAnyTrack = true;
        qobject_cast<ScriptedEngine *>(&w.engine())->autoRun = ScriptedEngine::AutoRun::Succeed;
        w.cmdStart->click();
        QTRY_VERIFY(burner->burning);
        // A failure with code 2 is shown as the message followed by the code in parentheses, the
        // controls come back, and no end sound is played.
        burner->fail(2, QStringLiteral("Drive is gone"));
        QCOMPARE(w.lblProgressCurrent->text(), QStringLiteral("Error:Drive is gone(2)"));
        QCOMPARE(w.lblProgressTotal->text(), QStringLiteral("Ready."));
        QVERIFY(w.cmdStart->isEnabled() && w.cmdExit->isEnabled() && w.cboDrv->isEnabled());
        QVERIFY(sh->played.isEmpty());
    }

    // Closing is refused while a run goes; afterwards it empties the work
    // folder (the folder stays).
    void closingEmptiesTheWorkFolder()
    {
        addItem(QStringLiteral("One.avi"));
        // QPointer turns null once WA_DeleteOnClose deletes the window, which is how the test sees
        // that closing succeeded.
        QPointer<g_frmVideoCDBurner> w = new g_frmVideoCDBurner(*grid, mainWindow.get());
        w->setAttribute(Qt::WA_DeleteOnClose);
        const QString work = w->workFolder();
        // A leftover file in the work folder lets the test check when the folder gets emptied.
        QFile leftover(work + QStringLiteral("one.avi.wav"));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        w->show();
        w->cmdStart->click(); // the scripted engine holds the job
        // close() is refused while the engine holds the job, and the leftover file is still there
        // afterwards.
        QVERIFY(!w->close());
        QVERIFY(QFileInfo::exists(leftover.fileName()));
        // Answers are consumed in order by the next questions; this Yes confirms the abort.
        dlg->answers << MsgAnswer::Yes;
        w->cmdAbort->click();
        QTRY_VERIFY(w->cmdExit->isEnabled());
        // The abort waits for the engine's job, so the test releases it here before checking the
        // folder.
        qobject_cast<ScriptedEngine *>(&w->engine())->finish();
        QVERIFY(!QFileInfo::exists(leftover.fileName())); // an abort empties it too
        QFile again(work + QStringLiteral("later.wav"));
        QVERIFY(again.open(QIODevice::WriteOnly));
        again.close();
        w->cmdExit->click();
        QTRY_VERIFY(w.isNull());
        QVERIFY(QFileInfo(work).isDir());
        // After Exit the folder still exists, but no files are left in it, hidden ones included.
        QCOMPARE(QDir(work).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void commandNeedsItems()
    {
        // With an empty grid ShowBurner opens no window and shows the empty-list message, padded
        // with 48 spaces.
        QCOMPARE(ShowBurner(*grid, mainWindow.get(), {}), nullptr);
        QCOMPARE(dlg->messages(),
                 QStringList({QStringLiteral("The video files list is empty.") + QString(48, QLatin1Char(' '))}));
        addItem(QStringLiteral("One.avi"), QStringLiteral("00:10:30"));
        QPointer<g_frmVideoCDBurner> w = ShowBurner(*grid, mainWindow.get(), {});
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(!w->isModal());
        // One item of 10:30 is displayed as 10 minutes.
        QCOMPARE(w->lblDataSize->text(), QStringLiteral("Data Size: 1 files, 10 Min / 80 Min."));
        addItem(QStringLiteral("Two.avi"), QStringLiteral("00:05:00"));
        // A second call returns the window that is already open and refreshes it; 10:30 plus 5:00
        // is 15:30, displayed as 16 minutes. Any change to the rounding has to keep both of these
        // results.
        QCOMPARE(ShowBurner(*grid, mainWindow.get(), {}), w.data()); // the open one, refreshed
        QCOMPARE(w->lblDataSize->text(), QStringLiteral("Data Size: 2 files, 16 Min / 80 Min."));
        w->cmdExit->click();
        QTRY_VERIFY(w.isNull());
    }

    // "Abort operation?" during the burn, answered Yes after the burn
    // finished: nothing is aborted, Start and Exit work again and the
    // window closes.
    void lateYesToAbortLeavesTheWindowClosable()
    {
        addItem(QStringLiteral("One.avi"));
        QPointer<g_frmVideoCDBurner> w = new g_frmVideoCDBurner(*grid, mainWindow.get());
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        ScriptedBurner *burner = burnerOf(*w);
        burner->acceptAnyTrack = true;
        qobject_cast<ScriptedEngine *>(&w->engine())->autoRun = ScriptedEngine::AutoRun::Succeed;
        w->cmdStart->click();
        QTRY_VERIFY(burner->burning);
        QVERIFY(!w->close());
        // whileOpen runs while the abort question is showing, so the burn finishes before the Yes
        // is returned and there is nothing left to cancel.
        dlg->whileOpen = [burner] { burner->finish(); };
        dlg->answers << MsgAnswer::Yes;
        w->cmdAbort->click();
        // No CancelBurn reaches the burner, because the burn was already over when the answer
        // came.
        QVERIFY(!burner->calls.contains(QStringLiteral("CancelBurn")));
        QCOMPARE(w->lblProgressCurrent->text(), QStringLiteral("Finished."));
        QVERIFY(w->cmdStart->isEnabled() && !w->cmdAbort->isEnabled() && w->cmdExit->isEnabled());
        for (QWidget *c : driveControls(*w))
            QVERIFY(c->isEnabled());
        QVERIFY(w->close());
        QTRY_VERIFY(w.isNull());
    }

    // The image row shows where the image drive writes: the list's name in
    // the destination folder, as a cue sheet with its .bin beside it. The
    // row is there for the image drive only.
    void imagePathDefaultsToTheListName()
    {
        addItem(QStringLiteral("One.avi"));
        // The image's default name comes from the list file's base name, "Road Trip", placed in
        // the home folder.
        grid->sListFile = env->path(QStringLiteral("Lists/Road Trip.flst"));
        g_frmVideoCDBurner w(*grid, mainWindow.get());
        // With a real drive selected, the image row is hidden.
        QVERIFY(w.txtImagePath->isHidden() && w.cmdSelectImage->isHidden()); // a real drive is selected
        w.cboDrv->setCurrentIndex(2);
        QVERIFY(w.imageDriveSelected());
        QVERIFY(!w.txtImagePath->isHidden() && !w.cmdSelectImage->isHidden() && !w.lblImage->isHidden());
        QVERIFY(w.txtImagePath->isReadOnly());
        const QString base = env->home() + QStringLiteral("/Road Trip");
        // imagePath() has no extension; the text box shows the .cue name, and the burner receives
        // the same base path.
        QCOMPARE(w.imagePath(), base);
        QCOMPARE(w.txtImagePath->text(), base + QStringLiteral(".cue"));
        QCOMPARE(burnerOf(w)->ImagePath, base);
    }

    // "..." opens the save dialog at the image's path; a chosen name takes
    // its place (".cue" or ".bin" at its end belongs to the image). An
    // existing image is replaced only after Yes to the overwrite question;
    // a cancelled dialog or No keeps the path as it was.
    void imagePathChosenWithTheSaveDialog_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<MsgAnswer>("answer");
        // Row data: the chosen file name (empty means the dialog was cancelled), whether an image
        // already exists, the answer to the overwrite question, and the expected new path.
        QTest::addColumn<QString>("result"); // relative to the home folder; empty: unchanged
        QTest::newRow("a new name") << QStringLiteral("cds/Party.cue") << false << MsgAnswer::Yes
                                    << QStringLiteral("cds/Party");
        QTest::newRow("the .bin chosen") << QStringLiteral("cds/Party.bin") << false << MsgAnswer::Yes
                                         << QStringLiteral("cds/Party");
        QTest::newRow("no extension") << QStringLiteral("cds/Party") << false << MsgAnswer::Yes
                                      << QStringLiteral("cds/Party");
        QTest::newRow("existing, Yes") << QStringLiteral("cds/Party.cue") << true << MsgAnswer::Yes
                                       << QStringLiteral("cds/Party");
        QTest::newRow("existing, No") << QStringLiteral("cds/Party.cue") << true << MsgAnswer::No << QString();
        QTest::newRow("cancelled") << QString() << false << MsgAnswer::Yes << QString();
    }
    void imagePathChosenWithTheSaveDialog()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, exists);
        QFETCH(MsgAnswer, answer);
        QFETCH(QString, result);
        addItem(QStringLiteral("One.avi"));
        grid->sListFile = env->path(QStringLiteral("Lists/Road Trip.flst"));
        g_frmVideoCDBurner w(*grid, mainWindow.get());
        w.cboDrv->setCurrentIndex(2);
        const QString before = w.imagePath();
        QVERIFY(QDir().mkpath(env->path(QStringLiteral("cds"))));
        // Only the .bin is created, and the overwrite question then names that .bin, so an
        // existing .bin counts as an existing image.
        if (exists) {
            QFile old(env->path(QStringLiteral("cds/Party.bin")));
            QVERIFY(old.open(QIODevice::WriteOnly));
        }
        // An empty string makes the scripted save dialog report a cancel.
        dlg->saveAnswers << (chosen.isEmpty() ? QString() : env->path(chosen));
        // The answer is queued in every row, but it is used only when the overwrite question is
        // actually asked.
        dlg->answers << answer;
        w.cmdSelectImage->click();
        QCOMPARE(dlg->count(QStringLiteral("save")), 1);
        // The save dialog starts at the current image path with .cue added.
        QCOMPARE(dlg->asked.first().directory, before + QStringLiteral(".cue")); // the dialog starts at the image
        QCOMPARE(dlg->messages(),
                 exists ? QStringList{QStringLiteral("The file ") + env->path(QStringLiteral("cds/Party.bin"))
                                      + QStringLiteral(" is already exists, overwrite it?")}
                        : QStringList());
        const QString now = result.isEmpty() ? before : env->path(result);
        QCOMPARE(w.imagePath(), now);
        QCOMPARE(w.txtImagePath->text(), now + QStringLiteral(".cue"));
        QCOMPARE(burnerOf(w)->ImagePath, now);

        // Start asks no second time about an image the user chose to replace.
        qobject_cast<ScriptedEngine *>(&w.engine())->autoRun = ScriptedEngine::AutoRun::None;
        dlg->asked.clear();
        w.cmdStart->click();
        QVERIFY(w.run().isRunning());
        QVERIFY(dlg->messages().isEmpty());
        // Aborting and then finishing the pending job unsuccessfully ends the run before the
        // window is destroyed.
        w.run().AbortNow();
        qobject_cast<ScriptedEngine *>(&w.engine())->finish(false);
    }

    // Start with the image drive and an image already at the path: the
    // question comes before any conversion; No starts nothing.
    void startAsksBeforeReplacingAnImage_data()
    {
        QTest::addColumn<MsgAnswer>("answer");
        QTest::newRow("Yes") << MsgAnswer::Yes;
        QTest::newRow("No") << MsgAnswer::No;
    }
    void startAsksBeforeReplacingAnImage()
    {
        QFETCH(MsgAnswer, answer);
        addItem(QStringLiteral("One.avi"));
        grid->sListFile = env->path(QStringLiteral("Lists/Road Trip.flst"));
        g_frmVideoCDBurner w(*grid, mainWindow.get());
        auto *engine = qobject_cast<ScriptedEngine *>(&w.engine());
        engine->autoRun = ScriptedEngine::AutoRun::None;
        const QString cue = w.imagePath() + QStringLiteral(".cue");
        QFile old(cue);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        // Start with a real drive asks nothing, even though a .cue exists at the image path.
        w.cmdStart->click(); // a real drive: the image is no matter
        QVERIFY(dlg->messages().isEmpty());
        w.run().AbortNow();
        engine->finish(false);
        // The next Start needs the previous run to be fully over.
        QTRY_VERIFY(!w.run().isRunning());

        w.cboDrv->setCurrentIndex(2);
        // The job count from the first run is the baseline: Yes must add exactly one new
        // conversion job, and No must add none.
        const int jobs = int(engine->jobs.size());
        dlg->answers << answer;
        w.cmdStart->click();
        QCOMPARE(dlg->messages(),
                 QStringList{QStringLiteral("The file ") + cue + QStringLiteral(" is already exists, overwrite it?")});
        const bool yes = answer == MsgAnswer::Yes;
        QCOMPARE(w.run().isRunning(), yes);
        QCOMPARE(int(engine->jobs.size()), jobs + (yes ? 1 : 0));
        if (yes) {
            w.run().AbortNow();
            engine->finish(false);
        } else {
            // After No the log states that the existing image is kept.
            QVERIFY(w.txtLog->toPlainText().contains(QStringLiteral("The disc image ") + cue + QStringLiteral(" is kept")));
        }
    }

    // A list of 100 items is refused at Start with the reason, before any
    // conversion and before any question about the image.
    void hundredItemsAreRefusedAtStart()
    {
        // 100 items of 30 seconds make 50 minutes, well within 80, so the refusal comes from the
        // track count alone.
        for (int i = 1; i <= 100; ++i)
            addItem(QStringLiteral("Track%1.mp3").arg(i), QStringLiteral("00:00:30"));
        g_frmVideoCDBurner w(*grid, mainWindow.get());
        w.cboDrv->setCurrentIndex(2);
        QFile old(w.imagePath() + QStringLiteral(".cue"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        w.cmdStart->click();
        // The refusal arrives as the only message, so the question about the existing .cue is
        // never asked.
        QCOMPARE(dlg->messages(), QStringList{QStringLiteral("An audio CD holds at most 99 tracks, and the list has 100 "
                                                             "items. Remove 1 item from the list, or burn it on two "
                                                             "discs.")});
        QVERIFY(!w.run().isRunning());
        QVERIFY(qobject_cast<ScriptedEngine *>(&w.engine())->jobs.isEmpty());
        QVERIFY(w.cmdStart->isEnabled() && w.cmdExit->isEnabled());
        // The first row still reads "Ready.", which shows that no conversion touched it.
        QCOMPARE(grid->model()->CellText(1, ItemCol::Progress), QStringLiteral("Ready."));
    }

    // The image path follows the list the window is open for: another list
    // opened in the main window (or the command run again for it) gives
    // that list's default, also in place of a chosen path. During a run the
    // run keeps its list's items and image; the path follows after it.
    void imagePathFollowsTheList()
    {
        addItem(QStringLiteral("One.avi"));
        grid->sListFile = env->path(QStringLiteral("Lists/Road Trip.flst"));
        QPointer<g_frmVideoCDBurner> w = ShowBurner(*grid, mainWindow.get(), {});
        QVERIFY(w);
        w->cboDrv->setCurrentIndex(2);
        dlg->saveAnswers << env->path(QStringLiteral("Chosen.cue"));
        w->cmdSelectImage->click();
        // The chosen "Chosen.cue" is stored as the base path without its extension.
        QCOMPARE(w->imagePath(), env->path(QStringLiteral("Chosen")));

        // Another list opened in the main window.
        grid->model()->Clear();
        grid->sListFile = env->path(QStringLiteral("Lists/Party.flst"));
        addItem(QStringLiteral("A.mp3"));
        addItem(QStringLiteral("B.mp3"));
        QTRY_COMPARE(w->imagePath(), env->home() + QStringLiteral("/Party"));
        QCOMPARE(w->txtImagePath->text(), env->home() + QStringLiteral("/Party.cue"));
        // The total count follows the new list's two items.
        QCOMPARE(w->lblProgressTotal->text(), QStringLiteral("Total (0/2)"));

        // The command again, for a list whose name changed without a reload.
        grid->sListFile = env->path(QStringLiteral("Lists/Roadtrip 2.flst"));
        QCOMPARE(ShowBurner(*grid, mainWindow.get(), {}), w.data());
        QCOMPARE(w->imagePath(), env->home() + QStringLiteral("/Roadtrip 2"));

        // A run keeps its items and its image while the main window shows another list.
        ScriptedBurner *burner = burnerOf(*w);
        burner->acceptAnyTrack = true;
        auto *engine = qobject_cast<ScriptedEngine *>(&w->engine());
        engine->autoRun = ScriptedEngine::AutoRun::None;
        w->cmdStart->click();
        QVERIFY(w->run().isRunning());
        grid->model()->Clear();
        grid->sListFile = env->path(QStringLiteral("Lists/Other.flst"));
        addItem(QStringLiteral("X.mp3"));
        // qWait(0) processes pending events, so the unchanged image path shows that the running
        // job ignores the main window's new list.
        QTest::qWait(0);
        QCOMPARE(w->imagePath(), env->home() + QStringLiteral("/Roadtrip 2"));
        engine->finish(true);
        // The second job takes B.mp3 from the run's own list of two items, not X.mp3 from the grid
        // now on screen.
        QTRY_COMPARE(engine->jobs.size(), 2); // the run's second item, from its own list
        QCOMPARE(engine->jobs[1].value(QStringLiteral("InputFile")).toString(), env->path(QStringLiteral("src/B.mp3")));
        // Row 1 of the list now shown keeps "Ready.", so the run wrote nothing into it.
        QCOMPARE(grid->model()->CellText(1, ItemCol::Progress), QStringLiteral("Ready.")); // the other list untouched
        engine->finish(true);
        QTRY_VERIFY(burner->burning);
        QCOMPARE(burner->ImagePath, env->home() + QStringLiteral("/Roadtrip 2"));
        burner->finish();
        // Only after the burn ends does the image path move to the default of the list now shown.
        QTRY_COMPARE(w->imagePath(), env->home() + QStringLiteral("/Other"));
        w->cmdExit->click();
        QTRY_VERIFY(w.isNull());
    }

    // No drive here: the image drive with the real engine and burner writes
    // "<list name>.bin/.cue" into the destination.
    void imageDriveWithoutARealDrive()
    {
        // Without the installers the window builds the real engine and burner, and the image drive
        // is still offered.
        burners.reset();
        engines.reset();
        const QString src = env->path(QStringLiteral("src/"));
        QVERIFY(QDir().mkpath(src));
        // The source files are written as real WAV files, because the real engine converts them.
        QVERIFY(ToneFiles::writeWav(src + QStringLiteral("One.wav"), {1, 600, 44100, 2}));
        QVERIFY(ToneFiles::writeWav(src + QStringLiteral("Two.wav"), {1, 900, 32000, 1}));
        addItem(QStringLiteral("One.wav"));
        addItem(QStringLiteral("Two.wav"));
        grid->sListFile = env->path(QStringLiteral("Lists/Road Trip.flst"));
        g_frmVideoCDBurner w(*grid, mainWindow.get());
        const int image = w.cboDrv->findText(QStringLiteral("Disc image (CUE/BIN)"));
        // The image drive is always the last combo entry.
        QCOMPARE(image, w.cboDrv->count() - 1);
        w.cboDrv->setCurrentIndex(image);
        QCOMPARE(w.lblState->text(), QStringLiteral("OK - Ready to be burn."));
        QCOMPARE(w.lblDiskCapacity->text(), QStringLiteral("80 Min"));
        w.cmdStart->click();
        // Real conversion and image writing can take a while, so this wait allows up to 60
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(w.lblProgressTotal->text(), QStringLiteral("Ready."), 60000);
        QVERIFY2(w.lblProgressCurrent->text() == QLatin1String("Finished."), qPrintable(w.txtLog->toPlainText()));
        const QString base = env->home() + QStringLiteral("/Road Trip");
        // Two seconds of CD audio at 44100 samples per second and 4 bytes per sample is 352800
        // bytes; the 9/10 factor allows 10% less, which is 317520 bytes.
        QVERIFY(QFileInfo(base + QStringLiteral(".bin")).size() >= 2 * 44100 * 4 * 9 / 10); // two seconds of CD audio
        QVERIFY(QFileInfo::exists(base + QStringLiteral(".cue")));
        // The converted files are named after the lowercased source with ".wav" appended, and they
        // stay in the work folder until the window closes.
        QCOMPARE(QDir(w.workFolder()).entryList(QDir::Files),
                 QStringList({QStringLiteral("one.wav.wav"), QStringLiteral("two.wav.wav")})); // kept until closing
    }
};

QTEST_MAIN(TestFrmVideoCDBurner)
#include "tst_frmvideocdburner.moc"
