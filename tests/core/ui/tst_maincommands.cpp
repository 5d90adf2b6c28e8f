#include "base/AppPaths.h"
#include "base/ProductProfile.h"
#include "core/ui/MainCommands.h"
#include "lists/ItemsGrid.h"
#include "options/OptionsRecord.h"
#include "run/ui/g_frmVideoConverter.h"
#include "scenarios/ScenarioStore.h"
#include "scenarios/ui/frmItemProperties.h"
#include "support/RecordingPower.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

// The main window's commands on a window made of the parts they act on.
class TestMainCommands : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        RecordingShell shell;
        RecordingPower power;
        ScriptedEngine probe;
        QWidget window;
        ItemsGrid grid;
        QComboBox *txtToPath = new QComboBox(&window);
        QComboBox *cboScens = new QComboBox(&window);
        QLabel *picEmptyMsg = new QLabel(&window);
        QPushButton *cmdConvert = new QPushButton(&window);
        std::unique_ptr<MainCommands> commands;

        Fixture()
        {
            picEmptyMsg->setObjectName(QStringLiteral("picEmptyMsg"));
            txtToPath->setEditable(true);
            txtToPath->setEditText(env.path(QStringLiteral("out")));
            grid.sListFile = env.path(QStringLiteral("list.flst"));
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
        bool AddVideoFilesToListForTest(const QStringList &paths)
        {
            dialogs.openAnswers << paths;
            commands->m_cMenu_Click(QStringLiteral("AddFromLocal"));
            return grid.Rows() >= paths.size();
        }
    };

    static QStringList entryKeys(QMenu *menu)
    {
        QStringList keys;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                keys << a->data().toString();
        return keys;
    }

private slots:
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

    void removeAll()
    {
        Fixture f;
        f.addItems({QStringLiteral("a.avi"), QStringLiteral("b.avi")});
        QFile list(f.grid.sListFile);
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QByteArray before = list.readAll();
        list.close();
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
        QCOMPARE(list.readAll(), QByteArray("\r\n"));
    }

    void addButtonFollowsTheOption()
    {
        Fixture f;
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
        f.commands->cmdAbort_Click();
        f.cmdConvert->setEnabled(false);
        f.commands->cmdAbort_Click();
        QVERIFY(f.dialogs.asked.isEmpty());
    }

    void convertOnEmptyListOffersAddThenRuns()
    {
        Fixture f;
        ScriptedEngine::Installer engines;
        QVERIFY(InstallStockScenarios(AppPaths::inApplicationFolder(QStringLiteral("Scens")), nullptr));
        f.cboScens->addItem(QStringLiteral("A General"));
        f.dialogs.openAnswers << QStringList{f.file(QStringLiteral("clip.avi"))};
        f.commands->cmdConvert_Click();
        QCOMPARE(f.dialogs.messages().value(0),
                 QStringLiteral("The video files list is empty.") + QString(48, QLatin1Char(' ')));
        QCOMPARE(f.grid.Rows(), 1);
        bool started = false;
        for (const auto &engine : ScriptedEngine::created())
            started = started || (engine && engine->calls.contains(QStringLiteral("StartConversion")));
        QVERIFY(started);
        if (g_frmVideoConverter *converter = LoadedConverter())
            delete converter;
    }

    void doubleClickOpensItemProperties()
    {
        Fixture f;
        f.addItems({QStringLiteral("a.avi"), QStringLiteral("b.avi")});
        QString seenTab;
        QTimer::singleShot(0, this, [&] {
            auto *w = qobject_cast<frmItemProperties *>(QApplication::activeModalWidget());
            QVERIFY(w);
            seenTab = w->cTabControl1->currentWidget()->objectName();
            w->close();
        });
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
        QCOMPARE(f.shell.help, QStringList{QString()});
        bool aboutShown = false;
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
