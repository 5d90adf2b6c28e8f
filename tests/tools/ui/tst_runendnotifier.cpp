/*
 * Tests that each run window (converter, joiner, splitter and burner) sends an end-of-run desktop
 * notice through the notifications double only when the user is not watching the run. The `start`
 * helper builds a window over rows in the shared grid, hooks it up with NotifyWhenConverterRunEnds
 * or NotifyWhenToolRunEnds, and clicks Start. It then returns a `finish` callback that drives the
 * scripted engine or burner to the run's end. Each test activates either the run window or the
 * main window before calling `finish`, then inspects the recorded notices. The recording and
 * scripted doubles are built fresh in `init` and destroyed in reverse order in `cleanup`.
 */
#include "base/ProductProfile.h"
#include "lists/ItemsGrid.h"
#include "options/OptionsRecord.h"
#include "run/ui/RunEndNotifier.h"
#include "run/ui/g_frmVideoConverter.h"
#include "scenarios/ScenarioSettings.h"
#include "scenarios/ScenarioStore.h"
#include "scenarios/ui/frmConvertProperites.h"
#include "support/RecordingNotifications.h"
#include "support/RecordingPower.h"
#include "support/RecordingShell.h"
#include "support/ScriptedBurner.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"
#include "tools/ui/ToolWindows.h"
#include "tools/ui/g_frmVideoCDBurner.h"
#include "tools/ui/g_frmVideoJoiner.h"
#include "tools/ui/g_frmVideoSplitter.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>
#include <memory>

// Every run window sends the end-of-run desktop notice when the user does
// not watch it: converter, joiner, splitter and burner, each through the
// notifications double.
class TestRunEndNotifier : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Each double below is created in init and reset in cleanup, so every test row starts with no
    // recorded messages, notices or shell calls.
    std::unique_ptr<ScriptedDialogs> dlg;
    std::unique_ptr<RecordingShell> sh;
    std::unique_ptr<RecordingPower> pow;
    std::unique_ptr<RecordingNotifications> notices;
    // While alive, the installers make the windows' engine() and burner() return the scripted
    // doubles, which engineOf and the burner casts rely on.
    std::unique_ptr<ScriptedEngine::Installer> engines;
    std::unique_ptr<ScriptedBurner::Installer> burners;
    std::unique_ptr<ItemsGrid> grid;
    // Parent of every run window, and the window activated to put a run "in the background".
    std::unique_ptr<QWidget> mainWindow;

    // Appends rows named Clip1.avi..ClipN.avi with sources under the test root and their whole
    // range selected; rows accumulate in the grid for the rest of the test.
    void addItems(int count)
    {
        for (int i = 1; i <= count; ++i) {
            ItemRow row;
            row[ItemCol::File] = QStringLiteral("Clip%1.avi").arg(i);
            row[ItemCol::Time] = QStringLiteral("00:01:40");
            row[ItemCol::Source] = env->path(QStringLiteral("Clip%1.avi").arg(i));
            row[ItemCol::RangeAll] = QStringLiteral("1");
            grid->model()->AddRow(row);
        }
    }
    // qobject_cast yields null for any engine that is not the scripted double, so this depends on
    // the engine installer being alive.
    static ScriptedEngine *engineOf(MediaEngine &engine) { return qobject_cast<ScriptedEngine *>(&engine); }
    // The running job ends well, with an output file, as a real engine's would.
    static void finishWithFile(ScriptedEngine *engine)
    {
        // The output file is written before finish(true), so the window sees a real file when the
        // job reports success.
        QFile file(engine->OutputFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("media");
        file.close();
        engine->finish(true);
    }
    // Makes the window the active one. (Waiting for a dialog's activation
    // is no proof here: a dialog counts as active while its owner is.)
    static bool activate(QWidget *window)
    {
        window->show();
        QApplication::setActiveWindow(window);
        // True only if the window manager accepted the activation; callers QVERIFY this so a
        // failed activation does not look like a notice bug.
        return QApplication::activeWindow() == window;
    }

    // A run window of the tool with its run started and watched for its
    // end: `finish` takes the run to its end.
    struct Started
    {
        // Owns the run window; it is destroyed when the Started value goes out of scope at the end
        // of the test.
        std::unique_ptr<QWidget> window;
        std::function<void()> finish;
    };
    // Any tool name other than converter, joiner or splitter builds the burner; "burner image"
    // additionally picks the disc-image drive.
    Started start(const QString &tool, const QString &dest)
    {
        Started s;
        if (tool == QLatin1String("converter")) {
            // Two items, hence the two finishWithFile calls in the converter's finish, one per
            // conversion job.
            addItems(2);
            auto w = std::make_unique<g_frmVideoConverter>(*grid, mainWindow.get());
            NotifyWhenConverterRunEnds(*w);
            w->txtToPath->setEditText(dest);
            // The engine is captured before Start so the finish lambda can drive each job in turn.
            ScriptedEngine *engine = engineOf(w->engine());
            w->show();
            w->cmdStart->click();
            s.finish = [engine] {
                finishWithFile(engine);
                finishWithFile(engine);
            };
            s.window = std::move(w);
        } else if (tool == QLatin1String("joiner")) {
            addItems(2);
            auto w = std::make_unique<g_frmVideoJoiner>(*grid, QStringLiteral("Main"), mainWindow.get());
            NotifyWhenToolRunEnds(ToolKind::Joiner, *w);
            w->txtToPath->setEditText(dest);
            // With the "A General" scenario converting to MP4, "[dest_extension]" becomes "mp4",
            // which gives the "Join finished: all.mp4." body expected below.
            w->txtJoinedFileName->setText(QStringLiteral("all.[dest_extension]"));
            ScriptedEngine *engine = engineOf(w->engine());
            w->show();
            w->cmdStart->click();
            s.finish = [engine] {
                finishWithFile(engine);
                finishWithFile(engine);
                // The first two jobs convert the items. After the raw join the engine is busy
                // again with the final conversion; waiting for that keeps the third finish from
                // landing on an idle engine.
                QTRY_VERIFY(engine->IsConverting()); // the raw join, then the final conversion
                finishWithFile(engine);
            };
            s.window = std::move(w);
        } else if (tool == QLatin1String("splitter")) {
            addItems(1);
            auto w = std::make_unique<g_frmVideoSplitter>(*grid, mainWindow.get());
            NotifyWhenToolRunEnds(ToolKind::Splitter, *w);
            w->txtToPath->setEditText(dest);
            w->ptnSplitBySecs->setChecked(true);
            w->txtSplitSecs->setText(QStringLiteral("50"));
            ScriptedEngine *engine = engineOf(w->engine());
            // A 100 s source cut into 50 s parts gives two parts, so finish ends two jobs,
            // matching "2 parts written".
            engine->InfoDurationSeconds = 100;
            w->show();
            w->cmdStart->click();
            s.finish = [engine] {
                finishWithFile(engine);
                finishWithFile(engine);
            };
            s.window = std::move(w);
        } else {
            addItems(2);
            // The list file's name gives the image name, "Road Trip.cue" in the expected body.
            grid->sListFile = env->path(QStringLiteral("Lists/Road Trip.flst"));
            auto w = std::make_unique<g_frmVideoCDBurner>(*grid, mainWindow.get());
            NotifyWhenToolRunEnds(ToolKind::Burner, *w);
            // The second hookup must not add a second notice: the test expects exactly one.
            NotifyWhenToolRunEnds(ToolKind::Burner, *w); // watched once
            if (tool == QLatin1String("burner image"))
                w->cboDrv->setCurrentIndex(1);
            auto *burner = qobject_cast<ScriptedBurner *>(&w->burner());
            burner->acceptAnyTrack = true;
            // The burner window's engine jobs end by themselves, so the run reaches burning
            // without manual finish calls.
            engineOf(w->engine())->autoRun = ScriptedEngine::AutoRun::Succeed;
            w->show();
            w->cmdStart->click();
            s.finish = [burner] {
                // Burning starts only after the engine jobs complete, so the lambda waits for it
                // before ending the burn.
                QTRY_VERIFY(burner->burning);
                burner->finish();
            };
            s.window = std::move(w);
        }
        return s;
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        dlg = std::make_unique<ScriptedDialogs>();
        sh = std::make_unique<RecordingShell>();
        pow = std::make_unique<RecordingPower>();
        notices = std::make_unique<RecordingNotifications>();
        engines = std::make_unique<ScriptedEngine::Installer>();
        // Two fake drives: an audio writer at index 0 and a disc-image target at index 1, whose
        // extra trailing flag only that entry sets.
        burners = std::make_unique<ScriptedBurner::Installer>(QList<ScriptedBurner::Drive>{
            {QStringLiteral("/dev/sr0 ACME Writer 52x"), {1411}, 702, qint64(360000) * 2048, QString(), QString()},
            {QStringLiteral("Disc image (CUE/BIN)"), {}, 703, qint64(360000) * 2048, QString(), QString(), true}});
        grid = std::make_unique<ItemsGrid>();
        mainWindow = std::make_unique<QWidget>();
        // Options are reset to a default record so a setting changed by one test cannot leak into
        // the next.
        g_Options = OptionsRecord();
        QVERIFY(ScenarioStore::ensureFolder());
        ScenarioSettings mp4;
        mp4.setValue(QStringLiteral("ConvertTo"), QStringLiteral("MP4 - MPEG4 Container"));
        // The scenario files are written in each init: "A General" supplies the joiner's MP4
        // output and the MPEG entry supplies its bridge.
        QVERIFY(ScenarioStore::write(QStringLiteral("A General"), mp4));
        ScenarioSettings mpeg;
        mpeg.setValue(QStringLiteral("ConvertTo"), QStringLiteral("MPEG - Moving Picture Experts Group"));
        QVERIFY(ScenarioStore::write(QStringLiteral("A Joining Bridge (MPEG)"), mpeg));
    }
    void cleanup()
    {
        // The scenario editor is unloaded before the doubles it may use are destroyed; the resets
        // then run in reverse order of creation.
        UnloadScenarioEditor();
        mainWindow.reset();
        grid.reset();
        burners.reset();
        engines.reset();
        notices.reset();
        pow.reset();
        sh.reset();
        dlg.reset();
        env.reset();
    }

    // The run ends while the user works in the main window (the run window
    // behind it): one notice, saying how the run went, whose action opens
    // the output's folder. Watched in its own window, the run gives none.
    void everyRunWindowNotifies_data()
    {
        // Each tool appears twice, backgrounded and watched, giving ten rows.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("watched");
        QTest::addColumn<QString>("body");
        // "home" is resolved to env->home() rather than a path under the root.
        QTest::addColumn<QString>("folder"); // relative to the test's root; empty: no action
        const struct
        {
            const char *tool, *body, *folder;
        } tools[] = {
            {"converter", "Conversion finished: 2 items converted, 0 failed.", "out/"},
            {"joiner", "Join finished: all.mp4.", "out/"},
            {"splitter", "Split finished: 2 parts written, 0 failed.", "out/"},
            {"burner", "Audio CD burnt: 2 tracks.", ""},
            {"burner image", "Disc image written: 2 tracks in Road Trip.cue.", "home"},
        };
        for (const auto &t : tools) {
            QTest::addRow("%s, in the background", t.tool)
                << QString::fromLatin1(t.tool) << false << QString::fromLatin1(t.body) << QString::fromLatin1(t.folder);
            QTest::addRow("%s, watched", t.tool)
                << QString::fromLatin1(t.tool) << true << QString::fromLatin1(t.body) << QString::fromLatin1(t.folder);
        }
    }
    void everyRunWindowNotifies()
    {
        QFETCH(QString, tool);
        QFETCH(bool, watched);
        QFETCH(QString, body);
        QFETCH(QString, folder);
        // The trailing slash is removed by cleanPath in the final comparison, so "out/" and the
        // opened folder match either way.
        const QString dest = env->path(QStringLiteral("out/"));
        QVERIFY(QDir().mkpath(dest));
        Started s = start(tool, dest);
        QVERIFY(s.window);
        QVERIFY(activate(watched ? s.window.get() : mainWindow.get()));
        // This checks the watching rule itself before the run ends, so a failure here is not
        // blamed on the notifier.
        QCOMPARE(UserWatchesRun(s.window.get()), watched);
        s.finish();
        QTRY_VERIFY(
            static_cast<QPushButton *>(s.window->findChild<QPushButton *>(QStringLiteral("cmdStart")))->isEnabled());
        if (watched) {
            QVERIFY(notices->notices.isEmpty());
            return;
        }
        QCOMPARE(notices->notices.size(), 1);
        const DesktopNotice notice = notices->notices.first();
        QCOMPARE(notice.title, ApplicationTitle());
        QCOMPARE(notice.body, body);
        if (folder.isEmpty()) {
            QVERIFY(notice.actionText.isEmpty());
            QVERIFY(!notice.action);
            return;
        }
        QCOMPARE(notice.actionText, QStringLiteral("Open destination folder"));
        QVERIFY(notice.action);
        // The action only calls the shell double, which records the folder instead of opening it.
        notice.action();
        const QString opened = folder == QLatin1String("home") ? env->home() : env->path(folder);
        QCOMPARE(QDir::cleanPath(sh->opened.value(0)), QDir::cleanPath(opened));
    }

    // Who watches a run: its window or a window over it while it is shown;
    // the main window while it is hidden; nobody while another program is
    // in front.
    void userWatchesRun()
    {
        // Never shown at first, so it counts as hidden; the main window then stands in as the
        // watcher.
        g_frmVideoConverter converter(*grid, mainWindow.get());
        QVERIFY(activate(mainWindow.get()));
        QVERIFY(UserWatchesRun(&converter)); // hidden: the main window shows its progress
        QVERIFY(activate(&converter));
        QVERIFY(UserWatchesRun(&converter));
        QMessageBox question(QMessageBox::Question, QStringLiteral("Quorvane"), QStringLiteral("Abort operation?"),
                             QMessageBox::Yes | QMessageBox::No, &converter);
        // A dialog owned by the run window counts as watching it.
        QVERIFY(activate(&question));
        QVERIFY(UserWatchesRun(&converter));
        QVERIFY(activate(mainWindow.get()));
        QVERIFY(!UserWatchesRun(&converter)); // shown, behind the main window
        QWidget elsewhere;
        QVERIFY(activate(&elsewhere));
        // Activating an unrelated top-level window means another program is in front from the
        // run's point of view.
        QVERIFY(!UserWatchesRun(&converter));
        converter.hide();
        QVERIFY(!UserWatchesRun(&converter));
        // A null window is never watched, so callers can pass one without a check.
        QVERIFY(!UserWatchesRun(nullptr));
    }

    // A run that ends by Abort also tells how it ended.
    void abortedBurnNotifies()
    {
        const QString dest = env->path(QStringLiteral("out/"));
        Started s = start(QStringLiteral("burner"), dest);
        auto *w = static_cast<g_frmVideoCDBurner *>(s.window.get());
        QVERIFY(activate(mainWindow.get()));
        auto *burner = qobject_cast<ScriptedBurner *>(&w->burner());
        QTRY_VERIFY(burner->burning);
        // The scripted dialog answers Yes to the abort question that cmdAbort asks.
        dlg->answers << MsgAnswer::Yes;
        w->cmdAbort->click();
        // The burner then reports the cancellation as a failure; the notice body must still say
        // "aborted" rather than report a failure.
        burner->fail(125, QStringLiteral("Burning was cancelled."));
        QCOMPARE(notices->notices.size(), 1);
        QCOMPARE(notices->notices.first().body, QStringLiteral("Burn aborted."));
        // An aborted burn offers no "Open destination folder" action.
        QVERIFY(!notices->notices.first().action);
    }
};

// Generates main(), which builds the QApplication and runs each private slot with init and cleanup
// around it.
QTEST_MAIN(TestRunEndNotifier)
#include "tst_runendnotifier.moc"
