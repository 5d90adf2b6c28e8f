// The main window as a user meets it: the information panel, the Help
// button, Convert with the add menu, readable columns, the window on a small
// screen, the layout after the options, keys and focus, hot tracking, links
// and the notice at the end of a run.
#include "base/AppPaths.h"
#include "base/ProductProfile.h"
#include "base/RegistryRoutines.h"
#include "core/ui/MainCommands.h"
#include "core/ui/Startup.h"
#include "core/ui/frmMain.h"
#include "lists/ItemsGrid.h"
#include "lists/ui/GridInfoModel.h"
#include "lists/ui/ProgressDelegate.h"
#include "options/OptionsRecord.h"
#include "options/ui/frmOptions.h"
#include "run/ui/g_frmVideoConverter.h"
#include "scenarios/ScenarioStore.h"
#include "support/RecordingNotifications.h"
#include "support/RecordingPower.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolTip>
#include <QtTest>

namespace {

// One row's values, written into the list file as text; the name is also used as the source file's
// name in the test folder.
struct SampleItem
{
    const char *name;
    const char *time;
    const char *size;
    const char *range;
    const char *progress;
};

// Values as the grid shows them for real files.
const SampleItem kSamples[] = {
    {"Holiday Clip 2024.avi", "00:00:02", "5.35 MB", "All", "Ready."},
    {"concert_recording.mp3", "12:00:00", "41.2 KB", "00:01:05 - 00:02:10", "100%"},
    {"Interview Part 2.mkv", "01:05:07", "512 bytes", "700 MB", "Done."},
};

// Builds one list record: marked (Inc 1), Type 2, the sample's text values, and the same fixed
// video and audio properties for every item. Values are inserted as given, with no escaping.
QByteArray record(const QString &source, const SampleItem &item)
{
    return "<ITEM><Inc>1</Inc><Type>2</Type><Item Name>" + QByteArray(item.name) + "</Item Name><Time>" + item.time
           + "</Time><Size>" + item.size + "</Size><Progress>" + item.progress + "</Progress><Source>" + source.toUtf8()
           + "</Source><Range>" + item.range + "</Range><RangeAll>1</RangeAll>"
           + "<VidCodec>mpeg4</VidCodec><VidResolution>1920x1080</VidResolution><VidFPS>29.97</VidFPS>"
           + "<VidBitrate>1411 kb/s</VidBitrate><AudCodec>mp3</AudCodec><AudSamples>44100 Hz</AudSamples>"
           + "<AudBitrate>192 kb/s</AudBitrate></ITEM>";
}

// Writes the list "Main" with the sample items (their sources exist).
void writeSampleList(TestEnvironment &env)
{
    // The list is written into the "Main" folder under the test home, the folder start-up opens
    // the list from.
    const QString folder = env.home() + QStringLiteral("/Main/");
    QDir().mkpath(folder);
    QByteArray bytes;
    for (const SampleItem &item : kSamples) {
        const QString source = env.path(QLatin1String(item.name));
        QFile f(source);
        // Each source is created with one byte so the list's items point at existing files; a file
        // that cannot be opened is skipped without an error.
        if (f.open(QIODevice::WriteOnly))
            f.write("x");
        bytes += record(source, item);
    }
    QFile list(folder + QStringLiteral("Main.flst"));
    if (list.open(QIODevice::WriteOnly))
        list.write(bytes + "\r\n");
}

// Writes a string value under the "General" settings key; the tests call it before start() so
// start-up reads the value into g_Options.
void storeGeneral(const QString &name, const QString &value)
{
    RegistryRoutines general;
    general.Subkey = QStringLiteral("General");
    general.SetRegistryValue(name, value, RegistryRoutines::REG_SZ);
}

QAction *topAction(frmMain *main, const char *key)
{
    for (QAction *a : main->tlbrTop->actions())
        if (a->objectName() == QLatin1String(key))
            return a;
    return nullptr;
}

// The widget that holds the focus, or the box whose line edit holds it.
QWidget *focusOwner()
{
    // An editable combo box gives the focus to its inner line edit; mapping that back to the box
    // lets tests compare the focus with txtToPath directly.
    QWidget *focus = QApplication::focusWidget();
    if (focus && qobject_cast<QComboBox *>(focus->parentWidget()))
        return focus->parentWidget();
    return focus;
}

// Where every named part of the window sits and whether it is shown.
QStringList layoutSnapshot(frmMain *main)
{
    QStringList parts;
    for (const char *name : {"cGrid1", "picTitle", "picButtom", "PicControl", "cGridInfo", "picEmptyMsg", "txtToPath",
                             "cboScens", "cmdSelectPath", "cmdEditScen", "lblOpenDestinationDestinationFolder",
                             "lblScenInfo", "picScreen", "cTreeView1"}) {
        // Every name in the list must exist: findChild returning nullptr would make the next line
        // fail.
        auto *w = main->findChild<QWidget *>(QLatin1String(name));
        const QRect r(w->mapTo(main, QPoint(0, 0)), w->size());
        parts << QStringLiteral("%1 %2,%3 %4x%5 %6")
                     .arg(QLatin1String(name))
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height())
                     .arg(w->isVisibleTo(main));
    }
    // The window size is added so a size change alone also makes two snapshots differ.
    parts << QStringLiteral("window %1x%2").arg(main->width()).arg(main->height());
    return parts;
}

} // namespace

class TestMainWindowUse : public QObject
{
    Q_OBJECT

private:
    static frmMain *start()
    {
        if (Startup::start(QString()) != -1)
            return nullptr;
        return MainWindow();
    }
    static void closeAll()
    {
        ScriptedDialogs yes;
        if (frmMain *main = MainWindow())
            main->close();
        // A converter left from a run is deleted directly, so the next test's first Convert starts
        // with none loaded.
        if (g_frmVideoConverter *converter = LoadedConverter())
            delete converter;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UnloadOptionsWindow();
        g_bExiting = false;
        // Restores the font saved by initTestCase, so a test that changes the application font
        // does not affect the tests after it.
        QApplication::setFont(s_font);
    }
    // Used by tests that need key events or focus, which go only to the active window; returns
    // nullptr when the window cannot be made active, so the caller's QVERIFY fails.
    static frmMain *startActive()
    {
        frmMain *main = start();
        if (!main)
            return nullptr;
        main->show();
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main))
            return nullptr;
        return main;
    }

    // The application font as it was before any test ran.
    static inline QFont s_font;

private slots:
    // Qt Test runs this once, before the first test function.
    void initTestCase() { s_font = QApplication::font(); }
    void cleanup() { closeAll(); }

    // The panel shows the row just clicked, by mouse and by keys.
    void infoPanelFollowsTheClickedRow()
    {
        TestEnvironment env;
        writeSampleList(env);
        frmMain *main = startActive();
        QVERIFY(main);
        // The first row is selected at start, so the panel already shows the first sample.
        QCOMPARE(main->gridInfoModel()->Value(1), QLatin1String(kSamples[0].name));
        QTableView *grid = main->cGrid1;
        // View row 2 is the third sample; SelectedRow counts from 1, so it reads 3.
        const QRect third = grid->visualRect(grid->model()->index(2, 2));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, third.center());
        QCOMPARE(main->itemsGrid()->SelectedRow(), 3);
        QCOMPARE(main->gridInfoModel()->Value(1), QLatin1String(kSamples[2].name));
        // Property 11 follows the selected row's position.
        QCOMPARE(main->gridInfoModel()->Value(11), QStringLiteral("3"));
        // A key move changes the panel just as a mouse click does.
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(main->gridInfoModel()->Value(1), QLatin1String(kSamples[1].name));
        QCOMPARE(main->gridInfoModel()->Value(11), QStringLiteral("2"));
        const QRect first = grid->visualRect(grid->model()->index(0, 3));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
        QCOMPARE(main->gridInfoModel()->Value(1), QLatin1String(kSamples[0].name));
    }

    // The Help button opens the Help menu under itself, as its arrow does.
    void helpButtonOpensHelpMenu()
    {
        TestEnvironment env;
        frmMain *main = startActive();
        QVERIFY(main);
        QWidget *button = main->tlbrTop->widgetForAction(topAction(main, "Help"));
        QVERIFY(button);
        // The click lands 8 pixels in from the left, on the button's face rather than its arrow.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
        QMenu *menu = main->Commands()->SubMenu(QStringLiteral("mnuHelpTop"));
        // The menu opens asynchronously, so the check retries until it is shown.
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(main->Commands()->lastPopup(), menu);
        // The menu's top-left corner sits at the button's bottom-left corner, in screen
        // coordinates.
        QCOMPARE(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
        menu->close();
    }

    // Convert on an empty list with the add menu option: the menu opens under
    // "Add", and the files chosen through it start the run.
    void convertOnEmptyListWithAddMenuStartsTheRun()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        RecordingShell shell;
        RecordingPower power;
        ScriptedEngine::Installer engines;
        QVERIFY(InstallStockScenarios(AppPaths::inApplicationFolder(QStringLiteral("Scens")), nullptr));
        // Stored before start so start-up reads it; without it Convert on an empty list would not
        // open the add menu.
        storeGeneral(QStringLiteral("chkOpenAddMenu"), QStringLiteral("1"));
        frmMain *main = startActive();
        QVERIFY(main);
        QVERIFY(g_Options.bOpenAddMenu);
        const QString clip = env.path(QStringLiteral("clip.avi"));
        QFile f(clip);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("data");
        f.close();
        main->txtToPath->setEditText(env.path(QStringLiteral("out/")));
        QVERIFY(QDir().mkpath(env.path(QStringLiteral("out"))));
        // The file dialog will answer with this one file.
        dialogs.openAnswers << QStringList{clip};

        QWidget *addButton = main->tlbrTop->widgetForAction(topAction(main, "Add"));
        QPoint menuAt;
        QString menuName;
        // Clicking Convert blocks while the popup menu runs its own loop; this timer fires inside
        // that loop, records the menu's name and position, and chooses the local files entry with
        // Return.
        QTimer::singleShot(50, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            menuName = menu->objectName();
            menuAt = menu->pos();
            menu->setActiveAction(main->Commands()->Entry(QStringLiteral("AddFromLocal")));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::mouseClick(main->cmdConvert, Qt::LeftButton);
        // The empty-list message comes first, padded with 48 spaces that the comparison needs.
        QCOMPARE(dialogs.messages().value(0),
                 QStringLiteral("The video files list is empty.") + QString(48, QLatin1Char(' ')));
        QCOMPARE(menuName, QStringLiteral("mnuAddMenu"));
        QCOMPARE(menuAt, addButton->mapToGlobal(QPoint(0, addButton->height())));
        QCOMPARE(main->itemsGrid()->Rows(), 1);
        QVERIFY(LoadedConverter());
        bool started = false;
        // The engine that started is not known in advance, so every engine created is checked for
        // a StartConversion call.
        for (const auto &engine : ScriptedEngine::created())
            started = started || (engine && engine->calls.contains(QStringLiteral("StartConversion")));
        QVERIFY(started);
    }

    // A file refused from a choice of several is named; the others are added.
    void refusedFileOfAChoiceIsNamed()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        ScriptedEngine::Installer engines;
        frmMain *main = start();
        QVERIFY(main);
        QStringList chosen;
        // notes.txt is the file expected to be refused, so two rows should result.
        for (const char *name : {"a.wav", "notes.txt", "b.mkv"}) {
            QFile f(env.path(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("data");
            chosen << f.fileName();
        }
        dialogs.openAnswers << chosen;
        // OK answers the message that names the refused file.
        dialogs.answers << MsgAnswer::OK;
        main->Commands()->m_cMenu_Click(QStringLiteral("AddFromLocal"));
        QCOMPARE(main->itemsGrid()->Rows(), 2);
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY(dialogs.messages().first().contains(chosen[1]));
        // The first filter of the file dialog is "All supported" and includes both the .wav and
        // the .mkv patterns.
        QVERIFY(dialogs.asked.first().filter.startsWith(QStringLiteral("All supported")));
        const QString first = dialogs.asked.first().filter.split(QStringLiteral(";;")).first();
        QVERIFY(first.contains(QStringLiteral("*.wav")) && first.contains(QStringLiteral("*.mkv")));
    }

    // No cell of the sample values is cut at the default window size, at the
    // usual font and at a large one; the last column takes the remaining
    // width; the panel's labels fit.
    void columnsFitTheFont_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("9 point") << 9;
        QTest::newRow("14 point") << 14;
    }

    void columnsFitTheFont()
    {
        QFETCH(int, pointSize);
        TestEnvironment env;
        writeSampleList(env);
        // A fixed font family, with the point size from the data row.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(pointSize);
        QApplication::setFont(font);
        frmMain *main = start();
        QVERIFY(main);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QTableView *grid = main->cGrid1;
        // Horizontal margin a cell uses on each side: the style's focus frame margin plus one
        // pixel.
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        const QFontMetrics metrics(grid->font());
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            for (int column = 0; column < grid->model()->columnCount(); ++column) {
                if (grid->isColumnHidden(column))
                    continue;
                const QString text = grid->model()->index(row, column).data().toString();
                // Text width plus both margins and 4 more pixels must fit in the column; the
                // message gives the text and its 1-based column.
                QVERIFY2(metrics.horizontalAdvance(text) + 2 * margin + 4 <= grid->columnWidth(column),
                         qPrintable(QStringLiteral("%1 in column %2").arg(text).arg(column + 1)));
            }
        // The last shown column takes the width the others leave.
        const int progress = ItemCol::Progress - 1;
        // The right edge of the Progress column reaches the right edge of the viewport.
        QVERIFY(grid->columnViewportPosition(progress) + grid->columnWidth(progress) >= grid->viewport()->width());

        QTableView *info = main->cGridInfo;
        const QFontMetrics infoMetrics(info->font());
        for (const QString &label : GridInfoModel::PropertyNames())
            QVERIFY2(infoMetrics.horizontalAdvance(label) + 2 * margin <= info->columnWidth(0), qPrintable(label));
        QVERIFY(info->columnWidth(0) + info->columnWidth(1) >= info->viewport()->width());
    }

    // A cut cell shows its full text as tool tip; a whole one shows none.
    void cutCellShowsItsFullText()
    {
        TestEnvironment env;
        writeSampleList(env);
        frmMain *main = startActive();
        QVERIFY(main);
        QTableView *grid = main->cGrid1;
        // Narrowing the File column to 40 pixels cuts the first sample's name.
        grid->setColumnWidth(ItemCol::File - 1, 40);
        // Hides any tool tip shown, waits until it has gone (or returns a marker string the
        // comparison will fail on), then sends a tool tip event to the centre of row 0's cell and
        // returns the tip text, or an empty string when no tip is shown. The column is the 1-based
        // ItemCol value.
        const auto tipAt = [grid](int column) {
            QToolTip::hideText();
            if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
                return QStringLiteral("tool tip stays shown");
            const QRect cell = grid->visualRect(grid->model()->index(0, column - 1));
            QHelpEvent help(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
            QCoreApplication::sendEvent(grid->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tipAt(ItemCol::File), QLatin1String(kSamples[0].name));
        // The time fits in its column, so no tip is shown.
        QCOMPARE(tipAt(ItemCol::Time), QString());
        // The information panel's cut value as well.
        QTableView *info = main->cGridInfo;
        // Widening the name column leaves the value column 30 pixels, too narrow for the first
        // sample's name.
        info->setColumnWidth(0, info->viewport()->width() - 30); // the value column keeps 30 pixels
        const QRect value = info->visualRect(info->model()->index(0, 1));
        QToolTip::hideText();
        QVERIFY(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        QHelpEvent help(QEvent::ToolTip, value.center(), info->viewport()->mapToGlobal(value.center()));
        QCoreApplication::sendEvent(info->viewport(), &help);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QLatin1String(kSamples[0].name));
        QToolTip::hideText();
    }

    // A stored size larger than the screen gives a window inside the screen.
    void restoredWindowStaysOnTheScreen()
    {
        TestEnvironment env;
        // Width and height values far larger than any screen the test runs on.
        storeGeneral(QStringLiteral("l_Width"), QStringLiteral("60000"));
        storeGeneral(QStringLiteral("l_Height"), QStringLiteral("45000"));
        frmMain *main = start();
        QVERIFY(main);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        const QRect area = main->screen()->availableGeometry();
        // Placement can finish after the window is exposed, so the check retries; the message
        // gives the frame geometry.
        QTRY_VERIFY2(area.contains(main->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                          .arg(main->frameGeometry().x())
                                                                          .arg(main->frameGeometry().y())
                                                                          .arg(main->frameGeometry().width())
                                                                          .arg(main->frameGeometry().height())));
        // A window moved off the screen comes back when shown again.
        main->hide();
        // Moves the hidden window 200 pixels past the bottom-right corner of the available area.
        main->move(area.right() + 200, area.bottom() + 200);
        main->show();
        QTRY_VERIFY(area.contains(main->frameGeometry()));
    }

    // The layout after Options OK equals the layout before it with the same
    // options, and the layout after a restart with the changed options.
    void layoutAfterOptionsEqualsRestart()
    {
        TestEnvironment env;
        writeSampleList(env);
        frmMain *main = start();
        QVERIFY(main);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // A size different from the default, so the comparison also covers a resized window.
        main->resize(760, 520);
        QApplication::processEvents();
        // Schedules, for the next pass of the event loop, a click on OK in the modal options
        // dialog after setting the title check box. It must be scheduled before ShowOptions,
        // because ShowOptions blocks until the dialog closes.
        const auto pressOk = [this](bool displayTitle) {
            QTimer::singleShot(0, this, [displayTitle] {
                auto *options = qobject_cast<frmOptions *>(QApplication::activeModalWidget());
                if (!options)
                    return;
                options->findChild<QCheckBox *>(QStringLiteral("chkDisplayTitle"))->setChecked(displayTitle);
                QTest::mouseClick(options->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
            });
        };
        const QStringList before = layoutSnapshot(main);
        pressOk(false);
        main->ShowOptions();
        QApplication::processEvents();
        // OK with unchanged options must lay out the window exactly as before.
        QCOMPARE(layoutSnapshot(main), before);

        pressOk(true);
        main->ShowOptions();
        QApplication::processEvents();
        QVERIFY(g_Options.bDisplayTitle);
        const QStringList afterOk = layoutSnapshot(main);
        // Turning the title on must change the layout, or the restart comparison below would prove
        // nothing.
        QVERIFY(afterOk != before);
        // The restart reads the options the OK stored, so its layout must equal the one after OK.
        closeAll();
        main = start();
        QVERIFY(main);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QApplication::processEvents();
        QCOMPARE(layoutSnapshot(main), afterOk);
    }

    // Every key of the window does what its mouse command does.
    void keys_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("Delete removes the selected item") << QKeySequence(Qt::Key_Delete) << "removed";
        QTest::newRow("Enter opens the item properties") << QKeySequence(Qt::Key_Return) << "properties";
        QTest::newRow("keypad Enter opens the item properties") << QKeySequence(Qt::Key_Enter) << "properties";
        QTest::newRow("Ctrl+Up moves the item up") << QKeySequence(Qt::CTRL | Qt::Key_Up) << "moved up";
        QTest::newRow("Ctrl+Down moves the item down") << QKeySequence(Qt::CTRL | Qt::Key_Down) << "moved down";
        QTest::newRow("Ctrl+A selects all") << QKeySequence(Qt::CTRL | Qt::Key_A) << "all selected";
        QTest::newRow("Ctrl+O adds files") << QKeySequence(Qt::CTRL | Qt::Key_O) << "add dialog";
        QTest::newRow("F1 opens help") << QKeySequence(Qt::Key_F1) << "help";
        QTest::newRow("Ctrl+Q asks the exit question") << QKeySequence(Qt::CTRL | Qt::Key_Q) << "exit question";
    }

    void keys()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, outcome);
        TestEnvironment env;
        writeSampleList(env);
        ScriptedDialogs dialogs;
        RecordingShell shell;
        frmMain *main = startActive();
        QVERIFY(main);
        const QString list = main->itemsGrid()->sListFile;
        // Row numbers here count from 1, so the second sample is selected.
        main->itemsGrid()->SelectRow(2);
        main->cGrid1->setFocus();
        QVERIFY(main->cGrid1->hasFocus());
        QString opened;
        // Records and closes whatever modal window the key opens; the properties case expects
        // frmItemProperties.
        QTimer::singleShot(0, this, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = modal->objectName();
                modal->close();
            }
        });
        // No is queued for the exit question; a key that asks nothing leaves it unused.
        dialogs.answers << MsgAnswer::No; // the exit question: stay
        QTest::keySequence(main->cGrid1, keys);
        const ItemsModel &items = *main->itemsGrid()->model();
        if (outcome == QLatin1String("removed")) {
            // Deleting the second sample moves the third one up to row 2.
            QCOMPARE(main->itemsGrid()->Rows(), 2);
            QCOMPARE(items.CellText(2, ItemCol::File), QLatin1String(kSamples[2].name));
        } else if (outcome == QLatin1String("properties")) {
            QCOMPARE(opened, QStringLiteral("frmItemProperties"));
        } else if (outcome == QLatin1String("moved up")) {
            // The selection follows the moved item.
            QCOMPARE(items.CellText(1, ItemCol::File), QLatin1String(kSamples[1].name));
            QCOMPARE(main->itemsGrid()->SelectedRow(), 1);
        } else if (outcome == QLatin1String("moved down")) {
            QCOMPARE(items.CellText(3, ItemCol::File), QLatin1String(kSamples[1].name));
            QCOMPARE(main->itemsGrid()->SelectedRow(), 3);
        } else if (outcome == QLatin1String("all selected")) {
            // Ctrl+A selects all three rows.
            QCOMPARE(main->itemsGrid()->SelectedRows(), (QList<int>{1, 2, 3}));
        } else if (outcome == QLatin1String("add dialog")) {
            QCOMPARE(dialogs.asked.size(), 1);
            QCOMPARE(dialogs.asked.first().title, QStringLiteral("Add all supported media files"));
        } else if (outcome == QLatin1String("help")) {
            // F1 makes one help request, passing an empty string.
            QCOMPARE(shell.help, QStringList{QString()});
        } else if (outcome == QLatin1String("exit question")) {
            QVERIFY(dialogs.messages().value(0).startsWith(QStringLiteral("Are you sure you want to exit")));
            QVERIFY(main->isVisible());
        }
        // Removing and moving reach the list file at once.
        if (outcome == QLatin1String("removed") || outcome.startsWith(QLatin1String("moved"))) {
            QFile file(list);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // The number of records in the list file equals the grid's row count, so removal and
            // moves are written at once.
            QCOMPARE(bytes.count("<ITEM>"), main->itemsGrid()->Rows());
        }
    }

    // Delete in the destination box edits the text; the items stay.
    void deleteInTheDestinationBoxEditsText()
    {
        TestEnvironment env;
        writeSampleList(env);
        frmMain *main = startActive();
        QVERIFY(main);
        main->txtToPath->setEditText(QStringLiteral("/tmp/abc"));
        main->txtToPath->setFocus();
        // With the cursor at 0, Delete removes the leading "/".
        main->txtToPath->lineEdit()->setCursorPosition(0);
        QTest::keyClick(main->txtToPath->lineEdit(), Qt::Key_Delete);
        QCOMPARE(main->txtToPath->currentText(), QStringLiteral("tmp/abc"));
        // The list keeps its three items, so Delete in the box did not reach the grid's removal
        // command.
        QCOMPARE(main->itemsGrid()->Rows(), 3);
    }

    // Tab and Shift+Tab walk the grid, the boxes and the buttons.
    void tabMovesBetweenTheParts()
    {
        TestEnvironment env;
        writeSampleList(env);
        frmMain *main = startActive();
        QVERIFY(main);
        main->cGrid1->setFocus();
        // The expected focus order after the grid; the last Tab comes back round to the grid.
        const QList<QWidget *> order = {main->txtToPath,  main->cmdSelectPath, main->cboScens,  main->cmdEditScen,
                                        main->cmdConvert, main->cmdAbort,      main->cmdWizard, main->cGrid1};
        for (QWidget *expected : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(focusOwner(), expected);
        }
        // The focus is now on the grid, the last entry, so Shift+Tab walks back starting at the
        // second-to-last.
        for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(focusOwner(), *it);
        }
    }

    // With hot tracking on, the row under the pointer is highlighted.
    void hotTrackHighlightsTheRowUnderThePointer()
    {
        TestEnvironment env;
        writeSampleList(env);
        // Stored before start so start-up reads it into the options.
        storeGeneral(QStringLiteral("chkDisplayGridHotTrack"), QStringLiteral("1"));
        frmMain *main = startActive();
        QVERIFY(main);
        QTableView *grid = main->cGrid1;
        // With no selection, the selection colour cannot hide the hot row's colour.
        grid->selectionModel()->clearSelection();
        const QRect second = grid->visualRect(grid->model()->index(1, ItemCol::File - 1));
        const QRect third = grid->visualRect(grid->model()->index(2, ItemCol::File - 1));
        // A point 3 pixels inside the cell's top-right corner, away from the cell text.
        const auto corner = [](const QRect &cell) { return QPoint(cell.right() - 3, cell.top() + 3); };
        QTest::mouseMove(grid->viewport(), second.center());
        // The delegate's hot row is a 0-based view row: 1 is the second sample.
        QTRY_COMPARE(static_cast<ProgressDelegate *>(grid->itemDelegate())->hotRow(), 1);
        QImage image = grid->viewport()->grab().toImage();
        // The third row's colour while it is not hot, kept to compare with later.
        const QColor plain = image.pixelColor(corner(third));
        const QColor hot = image.pixelColor(corner(second));
        QVERIFY(hot != plain);
        QTest::mouseMove(grid->viewport(), third.center());
        QTRY_COMPARE(static_cast<ProgressDelegate *>(grid->itemDelegate())->hotRow(), 2);
        image = grid->viewport()->grab().toImage();
        // After the pointer moves, the two rows have exchanged colours.
        QCOMPARE(image.pixelColor(corner(second)), plain);
        QCOMPARE(image.pixelColor(corner(third)), hot);
    }

    // The destination link has its tool tip; a disabled link looks disabled.
    void linksShowTheirState()
    {
        TestEnvironment env;
        frmMain *main = start();
        QVERIFY(main);
        QLabel *link = main->lblOpenDestinationDestinationFolder;
        QCOMPARE(link->toolTip(), QStringLiteral("Open destination folder"));
        const QColor enabled = link->palette().color(QPalette::Active, QPalette::WindowText);
        // The disabled link colour is the application palette's disabled text colour, which must
        // differ from the enabled one.
        QCOMPARE(link->palette().color(QPalette::Disabled, QPalette::WindowText),
                 QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
        QVERIFY(link->palette().color(QPalette::Disabled, QPalette::WindowText) != enabled);
    }

    // Both boxes take the application and font colours.
    void scenarioBoxTakesTheColours()
    {
        TestEnvironment env;
        frmMain *main = start();
        QVERIFY(main);
        // Without a background colour from the product profile, SetAppView leaves the boxes with
        // the desktop's colours, so there is nothing to check.
        if (g_sBackColor.isEmpty())
            QSKIP("the product profile sets no background colour, so the boxes keep the desktop's colours");
        g_Options.lAppColor = 255;       // red
        g_Options.lFontColor = 16777215; // white
        // Applies the changed option colours to the window.
        main->SetAppView();
        for (QComboBox *box : {main->txtToPath, main->cboScens}) {
            QCOMPARE(box->palette().color(QPalette::Base), QColor(Qt::red));
            QCOMPARE(box->palette().color(QPalette::Text), QColor(Qt::white));
            QCOMPARE(box->palette().color(QPalette::Button), QColor(Qt::red));
            QCOMPARE(box->palette().color(QPalette::ButtonText), QColor(Qt::white));
        }
        // Puts the options back to their defaults so later tests do not get these colours.
        g_Options = OptionsRecord();
    }

    // A run that ends while the program is in the background tells the
    // desktop how it went; its action opens the destination folder. A run
    // watched in the window gives no notice.
    void runEndNotice_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("in the background") << false;
        QTest::newRow("window active") << true;
    }

    void runEndNotice()
    {
        QFETCH(bool, active);
        TestEnvironment env;
        ScriptedDialogs dialogs;
        RecordingShell shell;
        RecordingPower power;
        RecordingNotifications notices;
        ScriptedEngine::Installer engines;
        QVERIFY(InstallStockScenarios(AppPaths::inApplicationFolder(QStringLiteral("Scens")), nullptr));
        writeSampleList(env);
        // Only the active case needs an active window.
        frmMain *main = active ? startActive() : start();
        QVERIFY(main);
        const QString out = env.path(QStringLiteral("out/"));
        // The output folder is created beforehand so Convert asks no folder question.
        QVERIFY(QDir().mkpath(out));
        main->txtToPath->setEditText(out);
        main->cboScens->setCurrentIndex(main->cboScens->findText(QStringLiteral("Audio MP3 - 192 kbps")));
        QTest::mouseClick(main->cmdConvert, Qt::LeftButton);
        g_frmVideoConverter *converter = LoadedConverter();
        QVERIFY(converter && converter->isRunning());
        auto *engine = qobject_cast<ScriptedEngine *>(&converter->engine());
        QVERIFY(engine);
        // Hiding the window and clearing the active window puts the program in the background
        // before the run ends.
        if (!active) {
            main->hide();
            QApplication::setActiveWindow(nullptr);
            QVERIFY(!QApplication::activeWindow());
        }
        // Two items convert, the third fails.
        for (bool succeeded : {true, true, false}) {
            // Each item is finished only once the engine is converting it; the third reports error
            // 1 before it ends unsuccessfully.
            QTRY_VERIFY(engine->IsConverting());
            if (!succeeded)
                engine->emitError(1, QStringLiteral("Cannot encode"));
            engine->finish(succeeded);
        }
        // The run ends asynchronously after the last item, so the check retries.
        QTRY_VERIFY(!converter->isRunning());
        if (active) {
            // A run watched in the active window gives no notice.
            QVERIFY(notices.notices.isEmpty());
            return;
        }
        QCOMPARE(notices.notices.size(), 1);
        const DesktopNotice notice = notices.notices.first();
        QCOMPARE(notice.title, ApplicationTitle());
        // The body counts the two successes and the one failure.
        QCOMPARE(notice.body, QStringLiteral("Conversion finished: 2 items converted, 1 failed."));
        QCOMPARE(notice.actionText, QStringLiteral("Open destination folder"));
        QVERIFY(notice.action);
        // Running the notice's action opens the destination folder through the shell, and only
        // that folder.
        notice.action();
        QCOMPARE(shell.opened, QStringList{out});
    }
};

// Provides main(), which creates the QApplication and runs every private slot of the class as a
// test.
QTEST_MAIN(TestMainWindowUse)
#include "tst_mainwindowuse.moc"
