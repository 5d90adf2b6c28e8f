/*
 * Drives MainCommands on a bare window holding only the controls it touches, with scripted
 * dialogs, shell, power and engine in place of real ones. Each test builds a Fixture that wires
 * these parts into MainCommands and adds files through the scripted open dialog. It then invokes
 * commands by key and checks the menus, dialogs, list file and any run windows shown. Several
 * tests change global profile flags and then restore them, since MainCommands takes them into
 * account when it is constructed.
 */
#include "base/AppPaths.h"
#include "base/ProductProfile.h"
#include "core/ui/MainCommands.h"
#include "lists/ItemsGrid.h"
#include "options/OptionsRecord.h"
#include "run/ui/RunWindow.h"
#include "run/ui/g_frmVideoConverter.h"
#include "scenarios/ScenarioStore.h"
#include "scenarios/ui/frmItemProperties.h"
#include "support/RecordingPower.h"
#include "support/RecordingShell.h"
#include "support/ScriptedBurner.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"
#include "tools/ToolTable.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QtTest>

// The main window's commands on a window made of the parts they act on.
class TestMainCommands : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Members are constructed in declaration order, so the environment and doubles exist
        // before the widgets and commands, and are destroyed after them.
        TestEnvironment env;
        ScriptedDialogs dialogs;
        RecordingShell shell;
        RecordingPower power;
        ScriptedEngine probe;
        // Parent of the four controls below, which are deleted with it.
        QWidget window;
        ItemsGrid grid;
        QComboBox *txtToPath = new QComboBox(&window);
        QComboBox *cboScens = new QComboBox(&window);
        QLabel *picEmptyMsg = new QLabel(&window);
        QPushButton *cmdConvert = new QPushButton(&window);
        // Created last in the constructor, once every part it is given exists.
        std::unique_ptr<MainCommands> commands;

        Fixture()
        {
            picEmptyMsg->setObjectName(QStringLiteral("picEmptyMsg"));
            txtToPath->setEditable(true);
            txtToPath->setEditText(env.path(QStringLiteral("out")));
            grid.sListFile = env.path(QStringLiteral("list.flst"));
            // Canned probe results that the scripted engine gives to MainCommands.
            probe.InfoDuration = QStringLiteral("00:00:02");
            probe.InfoVideoCodec = QStringLiteral("mpeg4");
            MainWindowParts parts;
            parts.window = &window;
            parts.grid = &grid;
            parts.txtToPath = txtToPath;
            parts.cboScens = cboScens;
            parts.picEmptyMsg = picEmptyMsg;
            parts.cmdConvert = cmdConvert;
            parts.engine = &probe;
            commands = std::make_unique<MainCommands>(parts);
        }
        // Creates a small file under the environment and returns its path; the content only has to
        // exist, not be a real video.
        QString file(const QString &name)
        {
            QFile f(env.path(name));
            f.open(QIODevice::WriteOnly);
            f.write("data");
            return f.fileName();
        }
        void addItems(const QStringList &names)
        {
            QStringList paths;
            for (const QString &n : names)
                paths << file(n);
            QVERIFY(AddVideoFilesToListForTest(paths));
        }
        // Queues the paths as the next open-dialog answer and clicks the add-from-local command.
        // It succeeds when the grid has at least that many rows, so rows already present count
        // too.
        bool AddVideoFilesToListForTest(const QStringList &paths)
        {
            dialogs.openAnswers << paths;
            commands->m_cMenu_Click(QStringLiteral("AddFromLocal"));
            return grid.Rows() >= paths.size();
        }
    };

    // The entries of a menu by key, a separator as "-".
    static QStringList entriesAndLines(QMenu *menu)
    {
        QStringList entries;
        for (QAction *a : menu->actions())
            entries << (a->isSeparator() ? QStringLiteral("-") : a->data().toString());
        return entries;
    }

    // The run window the test sees open (a modal one is closed at once),
    // with whether its run's end is watched for the desktop notice.
    struct SeenWindow
    {
        QString name;
        bool watched = false;
    };
    static void takeRunWindows(QList<SeenWindow> &seen)
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<RunWindow *>(w);
            if (!window || !window->isVisible())
                continue;
            // Only a direct child named RunEndNotifier marks the window as watched; nested
            // children do not count.
            const bool watched = window->findChild<QObject *>(QStringLiteral("RunEndNotifier"), Qt::FindDirectChildrenOnly);
            seen << SeenWindow{window->objectName(), watched};
            // Closing a modal window ends its event loop, so the command that opened it can
            // return.
            window->close();
        }
    }

    // Keys of a menu's entries in order, with separators dropped, unlike entriesAndLines.
    static QStringList entryKeys(QMenu *menu)
    {
        QStringList keys;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                keys << a->data().toString();
        return keys;
    }

private slots:
    // Puts the profile flags in their default state before any test.
    void initTestCase() { SetProductProfile(); }

    void menusFollowTheProductProfile()
    {
        Fixture f;
        QCOMPARE(entryKeys(f.commands->SubMenu(QStringLiteral("mnuTools"))),
                 (QStringList{"Converter", "Audio Recorder", "Video Effects (VOZ Uvoviza)", "Notes"}));
        QCOMPARE(entryKeys(f.commands->SubMenu(QStringLiteral("mnuAddMenu"))),
                 (QStringList{"AddFromLocal", "AddFromMic", "AddWithEffects"}));
        // Every entry with an icon number has a picture, from the theme or the style.
        for (const char *key : {"AddFromLocal", "Information", "Remove All", "Converter", "Notes", "Move Up"})
            QVERIFY2(!f.commands->Entry(QLatin1String(key))->icon().isNull(), key);
        // Raising these flags and building a second MainCommands adds the joiner, splitter, camera
        // and burner tools in their menu places. The profile is reset afterwards for later tests.
        g_lJoiner = 2;
        g_lSplitter = 1;
        g_lAudioBurner = 1;
        g_lCameraCapture = 1;
        MainCommands all(MainWindowParts{&f.window, &f.grid});
        QCOMPARE(entryKeys(all.SubMenu(QStringLiteral("mnuTools"))),
                 (QStringList{"Converter", "Joiner", "Splitter", "Camera Capture", "Audio Recorder", "Audio Burner",
                              "Video Effects (VOZ Uvoviza)", "Notes"}));
        SetProductProfile();
    }

    // Every tool of the tool table has its entry, caption and picture in the
    // Tools menu exactly where its profile flag offers it: exactly 1, or
    // any value but 0.
    void toolEntriesFollowTheirFlags()
    {
        Fixture f;
        for (const ToolDescription &tool : ToolTable()) {
            // Saved so the flag can be restored after every value has been tried.
            const qint32 before = *tool.flag;
            for (const qint32 value : {-1, 0, 1, 2}) {
                *tool.flag = value;
                MainCommands commands(MainWindowParts{&f.window, &f.grid});
                // ToolOffer::One tools appear only at exactly 1; the others appear at any nonzero
                // value, including -1.
                const bool offered = tool.offer == ToolOffer::One ? value == 1 : value != 0;
                QAction *entry = commands.Entry(tool.key);
                QVERIFY2((entry != nullptr) == offered, qPrintable(tool.key + QString::number(value)));
                QCOMPARE(entryKeys(commands.SubMenu(QStringLiteral("mnuTools"))).contains(tool.key), offered);
                if (entry) {
                    QCOMPARE(entry->text(), tool.caption);
                    QVERIFY(!entry->icon().isNull());
                }
            }
            *tool.flag = before;
        }
    }

    // The separator after the joiner and the splitter: only while one of
    // their flags is exactly 1 (a joiner offered by 2 has none).
    void separatorAfterTheVideoTools_data()
    {
        QTest::addColumn<int>("joiner");
        QTest::addColumn<int>("splitter");
        QTest::addColumn<QString>("tools");
        const QString rest = QStringLiteral("Audio Recorder,-,Video Effects (VOZ Uvoviza),-,Notes");
        QTest::newRow("neither") << 0 << 0 << "Converter,-," + rest;
        QTest::newRow("joiner at 1") << 1 << 0 << "Converter,-,Joiner,-," + rest;
        QTest::newRow("joiner at 2") << 2 << 0 << "Converter,-,Joiner," + rest;
        QTest::newRow("splitter") << 0 << 1 << "Converter,-,Splitter,-," + rest;
        QTest::newRow("splitter at 2, not offered") << 0 << 2 << "Converter,-," + rest;
        QTest::newRow("both") << 2 << 1 << "Converter,-,Joiner,Splitter,-," + rest;
    }

    void separatorAfterTheVideoTools()
    {
        QFETCH(int, joiner);
        QFETCH(int, splitter);
        QFETCH(QString, tools);
        g_lJoiner = joiner;
        g_lSplitter = splitter;
        // The menu is built while the flags hold the row's values, so resetting the profile right
        // after does not change what it shows.
        MainCommands commands(MainWindowParts{});
        SetProductProfile();
        QCOMPARE(entriesAndLines(commands.SubMenu(QStringLiteral("mnuTools"))).join(QLatin1Char(',')), tools);
    }

    // The command of every tool of the table opens a run window of its own,
    // watched for the notice at its run's end, where the profile offers the
    // tool; where it does not, the command does nothing.
    void toolCommandsOpenTheirWindows()
    {
        // Scripted engines and one scripted drive stand in for real ones in the tools' run
        // windows.
        ScriptedEngine::Installer engines;
        ScriptedBurner::Installer burners(QList<ScriptedBurner::Drive>{
            {QStringLiteral("/dev/sr0 ACME Writer 52x"), {1411}, 702, qint64(360000) * 2048, QString(), QString()}});
        QSet<QString> windows;
        for (const ToolDescription &tool : ToolTable()) {
            Fixture f;
            f.addItems({QStringLiteral("a.avi"), QStringLiteral("b.avi")});
            const qint32 before = *tool.flag;
            for (const bool offered : {false, true}) {
                *tool.flag = offered ? 1 : 0;
                QList<SeenWindow> seen;
                // A modal run window blocks inside m_cMenu_Click, so this repeating timer collects
                // and closes it from within that modal loop.
                QTimer modal;
                connect(&modal, &QTimer::timeout, this, [&] { takeRunWindows(seen); });
                modal.start(10);
                f.commands->m_cMenu_Click(tool.key);
                modal.stop();
                takeRunWindows(seen); // one shown beside the main window
                QCOMPARE(seen.size(), offered ? 1 : 0);
                if (!offered)
                    continue;
                QVERIFY2(seen.first().watched, qPrintable(tool.key));
                windows.insert(seen.first().name);
            }
            *tool.flag = before;
        }
        // Each tool opened a window with its own object name, so the set holds one name per table
        // row.
        QCOMPARE(windows.size(), ToolTable().size());
    }

    void removeAll()
    {
        Fixture f;
        f.addItems({QStringLiteral("a.avi"), QStringLiteral("b.avi")});
        QFile list(f.grid.sListFile);
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QByteArray before = list.readAll();
        list.close();
        // The first answer declines, so the rows and the saved list file must stay as they were.
        f.dialogs.answers << MsgAnswer::No;
        f.commands->m_cMenu_Click(QStringLiteral("Remove All"));
        QCOMPARE(f.dialogs.messages().last(),
                 QStringLiteral("Remove all the items from the list?") + QString(43, QLatin1Char(' ')));
        QCOMPARE(f.grid.Rows(), 2);
        QVERIFY(list.open(QIODevice::ReadOnly));
        QCOMPARE(list.readAll(), before);
        list.close();

        f.dialogs.answers << MsgAnswer::Yes;
        f.commands->m_cMenu_Click(QStringLiteral("Remove All"));
        QCOMPARE(f.grid.Rows(), 0);
        QVERIFY(!f.picEmptyMsg->isHidden());
        QVERIFY(list.open(QIODevice::ReadOnly));
        // After confirmation the list file is rewritten to hold just a CRLF.
        QCOMPARE(list.readAll(), QByteArray("\r\n"));
    }

    void addButtonFollowsTheOption()
    {
        Fixture f;
        // With bOpenAddMenu on, Add pops up the add menu and opens no dialog; with it off, Add
        // opens the open dialog once.
        g_Options.bOpenAddMenu = true;
        f.commands->tlbrTop_ButtonClick(QStringLiteral("Add"));
        QCOMPARE(f.commands->lastPopup(), f.commands->SubMenu(QStringLiteral("mnuAddMenu")));
        QCOMPARE(f.dialogs.count(QStringLiteral("open")), 0);
        f.commands->lastPopup()->hide();
        g_Options.bOpenAddMenu = false;
        f.commands->tlbrTop_ButtonClick(QStringLiteral("Add"));
        QCOMPARE(f.dialogs.count(QStringLiteral("open")), 1);
        QVERIFY(!f.picEmptyMsg->isHidden()); // still empty after a cancelled dialog
    }

    // The .avs match is case-sensitive, so the upper-case name does not offer Edit Effects.
    void editEffectsOnlyForScripts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("offered");
        QTest::newRow("script") << "effects.avs" << true;
        QTest::newRow("upper case") << "EFFECTS.AVS" << false;
        QTest::newRow("video") << "clip.avi" << false;
    }

    void editEffectsOnlyForScripts()
    {
        QFETCH(QString, name);
        QFETCH(bool, offered);
        Fixture f;
        f.addItems({name});
        f.commands->tlbrTop_ButtonClick(QStringLiteral("Edit"));
        QCOMPARE(f.commands->lastPopup(), f.commands->SubMenu(QStringLiteral("mnuItemEdit")));
        QCOMPARE(f.commands->Entry(QStringLiteral("Edit Effects"))->isVisible(), offered);
        f.commands->lastPopup()->hide();
    }

    void abortWithoutRunDoesNothing()
    {
        Fixture f;
        // Called first with Convert enabled and then with it disabled; neither call may ask any
        // question.
        f.commands->cmdAbort_Click();
        f.cmdConvert->setEnabled(false);
        f.commands->cmdAbort_Click();
        QVERIFY(f.dialogs.asked.isEmpty());
    }

    void convertOnEmptyListOffersAddThenRuns()
    {
        Fixture f;
        ScriptedEngine::Installer engines;
        // Installs the stock scenarios from the application's Scens folder so that the scenario
        // added to cboScens exists.
        QVERIFY(InstallStockScenarios(AppPaths::inApplicationFolder(QStringLiteral("Scens")), nullptr));
        f.cboScens->addItem(QStringLiteral("A General"));
        // Answer for the open dialog that the empty-list prompt leads to; the single row checked
        // below comes from it.
        f.dialogs.openAnswers << QStringList{f.file(QStringLiteral("clip.avi"))};
        f.commands->cmdConvert_Click();
        QCOMPARE(f.dialogs.messages().value(0),
                 QStringLiteral("The video files list is empty.") + QString(48, QLatin1Char(' ')));
        QCOMPARE(f.grid.Rows(), 1);
        bool started = false;
        // Any created engine that received StartConversion shows that the run began; null entries
        // are skipped.
        for (const auto &engine : ScriptedEngine::created())
            started = started || (engine && engine->calls.contains(QStringLiteral("StartConversion")));
        QVERIFY(started);
        // A converter window left by the run is deleted so it does not outlive the test.
        if (g_frmVideoConverter *converter = LoadedConverter())
            delete converter;
    }

    void doubleClickOpensItemProperties()
    {
        Fixture f;
        f.addItems({QStringLiteral("a.avi"), QStringLiteral("b.avi")});
        QString seenTab;
        // The properties dialog is modal, so a zero-delay timer inspects it from inside its event
        // loop, records the current tab and closes it.
        QTimer::singleShot(0, this, [&] {
            auto *w = qobject_cast<frmItemProperties *>(QApplication::activeModalWidget());
            QVERIFY(w);
            seenTab = w->cTabControl1->currentWidget()->objectName();
            w->close();
        });
        // A double click at row 2, column 6 opens the dialog on TabRange and selects row 2.
        f.commands->cGrid1_DblClick(2, 6);
        QCOMPARE(seenTab, QStringLiteral("TabRange"));
        QCOMPARE(f.grid.SelectedRow(), 2);
        // Outside the list nothing opens.
        f.commands->cGrid1_DblClick(3, 1);
    }

    void notesHelpAndAbout()
    {
        Fixture f;
        f.commands->m_cMenu_Click(QStringLiteral("Notes"));
        QWidget *notes = f.window.findChild<QWidget *>(QStringLiteral("frmNotes"));
        QVERIFY(notes && notes->isVisible());
        notes->close();
        f.commands->m_cMenu_Click(QStringLiteral("HelpTopic"));
        // HelpTopic asks the recording shell for help exactly once, with an empty topic.
        QCOMPARE(f.shell.help, QStringList{QString()});
        bool aboutShown = false;
        // The About window is modal too, so it is checked and closed from a zero-delay timer in
        // the same way.
        QTimer::singleShot(0, this, [&] {
            QWidget *w = QApplication::activeModalWidget();
            aboutShown = w && w->objectName() == QLatin1String("AboutWindow");
            if (w)
                w->close();
        });
        f.commands->m_cMenu_Click(QStringLiteral("About"));
        QVERIFY(aboutShown);
        f.commands->m_cMenu_Click(QStringLiteral("No such command")); // does nothing
    }
};

QTEST_MAIN(TestMainCommands)
#include "tst_maincommands.moc"
