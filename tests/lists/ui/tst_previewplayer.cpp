// The main window's preview player: the player tool bar in both player
// modes, the position slider and labels, the item command "Play", and the
// separate player window. Clips are made at test time; sound goes to a
// private null sink.

#include "base/ProductProfile.h"
#include "core/ui/MainCommands.h"
#include "core/ui/Startup.h"
#include "core/ui/frmMain.h"
#include "lists/ItemFormats.h"
#include "lists/ItemsGrid.h"
#include "lists/ui/PreviewPlayer.h"
#include "options/OptionsRecord.h"
#include "options/ui/frmOptions.h"
#include "player/ui/ExternalPlayerWindow.h"
#include "player/ui/PlaybackObject.h"
#include "player/ui/cMoviePlayer.h"
#include "support/MediaFixtures.h"
#include "support/PulseNullSink.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMediaPlayer>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

namespace {

// Counts pixels whose grey level is above 24, sampling every second row and column. A 160×120
// widget gives 80×60 = 4800 samples. A result of 0 means the area is dark; the tests treat more
// than 100 as a picture being shown.
int lit(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qGray(image.pixel(x, y)) > 24)
                ++count;
    return count;
}

// Triggers every tool bar action whose objectName matches the key, as a click would. A key with no
// matching action does nothing.
void press(frmMain *main, const char *key)
{
    for (QAction *action : main->tlbrPlayButtons->actions())
        if (action->objectName() == QLatin1String(key))
            action->trigger();
}

// Only visible windows are collected, so a player window that has been closed no longer counts.
QList<ExternalPlayerWindow *> externalWindows()
{
    QList<ExternalPlayerWindow *> windows;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<ExternalPlayerWindow *>(top); window && window->isVisible())
            windows << window;
    return windows;
}

} // namespace

class TestPreviewPlayer : public QObject
{
    Q_OBJECT

    std::unique_ptr<PulseNullSink> m_sound;
    // Holds the clips made once in initTestCase, which every test then shares.
    QTemporaryDir m_clips;
    std::unique_ptr<TestEnvironment> m_env; // a fresh program folder per test
    QString m_long;  // 4 s pattern and tone
    QString m_short; // 2 s pattern and tone
    QString m_twelve; // 12 s pattern and tone
    // Set by start() or by a test that starts the program itself, and cleared in cleanup.
    frmMain *m_main = nullptr;

    // Dereferences m_main, so it is only valid once a test has started the main window.
    PreviewPlayer *player() const { return m_main->previewPlayer(); }

    // The main window with both clips in its list, the preview panel shown
    // and the given player mode.
    void start(long mode)
    {
        // The main window is looked up only after Startup::start returns -1.
        QVERIFY(Startup::start(QString()) == -1);
        m_main = MainWindow();
        QVERIFY(m_main);
        // The options are set before Form_Resize, and Form_Resize applies bDisplayPlayer (see
        // hiddenPanelStopsThePreview).
        g_Options.bDisplayPlayer = true;
        g_Options.lPlayerMode = mode;
        m_main->Form_Resize();
        // Rows are numbered from 1: row 1 holds m_long and row 2 holds m_short. Row 1 is selected,
        // so Play starts the 4 s clip.
        m_main->AddDroppedFiles({m_long, m_short});
        QCOMPARE(m_main->itemsGrid()->Rows(), 2);
        m_main->itemsGrid()->SelectRow(1);
    }

private slots:
    void initTestCase()
    {
        // The sink is made once for the whole test case. systemPlayerPlaysPausesAndStops skips
        // when it is not running.
        m_sound = std::make_unique<PulseNullSink>();
        QVERIFY(m_clips.isValid());
        m_long = m_clips.filePath(QStringLiteral("Long Clip.avi"));
        m_short = m_clips.filePath(QStringLiteral("Short Clip.avi"));
        QVERIFY(MediaFixtures::makeClip(m_long, 4, 160, 120, true, true));
        QVERIFY(MediaFixtures::makeClip(m_short, 2, 176, 144, true, true));
        m_twelve = m_clips.filePath(QStringLiteral("Twelve Clip.avi"));
        // The clip lengths of 4, 2 and 12 s are what the tests expect in lblTotal and Slider1's
        // maximum.
        QVERIFY(MediaFixtures::makeClip(m_twelve, 12, 160, 120, true, true));
    }
    void cleanupTestCase() { m_sound.reset(); }
    // Each test gets a fresh program folder, which cleanup drops again.
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup()
    {
        // A Yes answer is queued, so any question asked while the windows close gets an answer.
        ScriptedDialogs yes;
        yes.answers << MsgAnswer::Yes;
        for (ExternalPlayerWindow *window : externalWindows())
            window->close();
        if (frmMain *main = MainWindow())
            main->close();
        // Objects deleted later are destroyed now, before the options window is unloaded and the
        // environment is reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UnloadOptionsWindow();
        // Put back to false so that the next test starts from the same global state.
        g_bExiting = false;
        m_main = nullptr;
        m_env.reset();
    }

    void playPauseResumeAndStop()
    {
        ScriptedDialogs dialogs;
        start(0);
        // Before Play, the video area is dark.
        QCOMPARE(lit(m_main->picScreen), 0);
        press(m_main, "Play");
        // Mode 0 loads the built-in player, which plays the selected row 1.
        QVERIFY(player()->g_bplaydllloaded);
        QCOMPARE(player()->g_sVideoFileToPlay, m_long);
        QVERIFY(player()->Timer1->isActive() && player()->Timer2->isActive());
        QCOMPARE(player()->Timer1->interval(), 500);
        QCOMPARE(player()->Timer2->interval(), 1);
        // Moving pictures in the video area, position and length labels.
        QTRY_VERIFY_WITH_TIMEOUT(lit(m_main->picScreen) > 100, 3000);
        const QImage first = m_main->picScreen->grab().toImage();
        QTRY_VERIFY_WITH_TIMEOUT(m_main->picScreen->grab().toImage() != first, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(m_main->lblTotal->text(), QStringLiteral("0:00:04"), 3000);
        // The slider's range is in whole seconds, so a 4 s clip gives a maximum of 4.
        QCOMPARE(m_main->Slider1->maximum(), 4);
        QTRY_COMPARE_WITH_TIMEOUT(m_main->lblPos->text(), QStringLiteral("0:00:01"), 6000);
        QCOMPARE(m_main->Slider1->value(), 1);

        press(m_main, "Pause");
        PlaybackObject *object = player()->playbackObject();
        // In these tests, State() is 2 while paused and 1 while playing.
        QCOMPARE(object->State(), 2L);
        const double held = object->PositionSeconds();
        const QImage paused = m_main->picScreen->grab().toImage();
        // After 700 ms of pause, the position and the picture must both be unchanged.
        QTest::qWait(700);
        QCOMPARE(object->PositionSeconds(), held);
        QCOMPARE(m_main->picScreen->grab().toImage(), paused); // the picture stays
        press(m_main, "Play");
        QCOMPARE(object->State(), 1L);
        // Resuming reuses the same playback object; it does not open the file again.
        QCOMPARE(player()->playbackObject(), object);
        QTest::qWait(100);
        // After 100 ms the position is at most half a second past the held point, so play resumed
        // there and did not restart.
        QVERIFY(object->PositionSeconds() >= held && object->PositionSeconds() < held + 0.5);

        // Stop unloads the player and stops both timers. It resets the slider and position label
        // but keeps the length label, and the area goes dark again.
        press(m_main, "Stop");
        QVERIFY(!player()->g_bplaydllloaded);
        QVERIFY(!player()->playbackObject());
        QVERIFY(!player()->Timer1->isActive() && !player()->Timer2->isActive());
        QCOMPARE(m_main->Slider1->value(), 0);
        QCOMPARE(m_main->lblPos->text(), QStringLiteral("0:00:00"));
        QCOMPARE(m_main->lblTotal->text(), QStringLiteral("0:00:04"));
        QCOMPARE(lit(m_main->picScreen), 0);
    }

    void playOnAnotherItemStartsItFromTheBeginning()
    {
        ScriptedDialogs dialogs;
        start(0);
        press(m_main, "Play");
        // Playback first goes past 1 s, so a restart of the other item shows up clearly as a
        // position under 0.5 s.
        QTRY_VERIFY_WITH_TIMEOUT(player()->playbackObject()->PositionSeconds() > 1, 6000);
        m_main->itemsGrid()->SelectRow(2);
        // Play with another row selected switches the file and starts it from 0.
        press(m_main, "Play");
        QCOMPARE(player()->g_sVideoFileToPlay, m_short);
        QCOMPARE(player()->playbackObject()->State(), 1L);
        QVERIFY(player()->playbackObject()->PositionSeconds() < 0.5);
        QTRY_COMPARE_WITH_TIMEOUT(m_main->lblTotal->text(), QStringLiteral("0:00:02"), 3000);
    }

    // Stress: Play pressed many times while switching items. No crash, no
    // hang, one preview left playing the last item.
    void quickPlaysWhileSwitchingItems()
    {
        ScriptedDialogs dialogs;
        start(0);
        for (int i = 0; i < 20; ++i) {
            // Alternates rows 1 and 2. The last pass, i = 19, gives row 1 + 19 % 2 = 2, so the
            // short clip must be the one left playing.
            m_main->itemsGrid()->SelectRow(1 + i % 2);
            press(m_main, "Play");
            // Queued events run between presses, so the presses interleave with the player's own
            // work.
            QCoreApplication::processEvents();
        }
        QCOMPARE(player()->g_sVideoFileToPlay, m_short);
        QCOMPARE(player()->playbackObject()->State(), 1L);
        press(m_main, "Stop");
        // A second Stop on a player that is already stopped must do nothing.
        press(m_main, "Stop");
        QVERIFY(!player()->playbackObject());
    }

    void playerButtonsDoNothingOnAnEmptyList()
    {
        ScriptedDialogs dialogs;
        // start() is not used here, so the list stays empty.
        QVERIFY(Startup::start(QString()) == -1);
        m_main = MainWindow();
        g_Options.bDisplayPlayer = true;
        QCOMPARE(m_main->itemsGrid()->Rows(), 0);
        for (const char *key : {"Play", "Pause", "Stop", "External Player"})
            press(m_main, key);
        // The item command Play from the menu is tried too, besides the tool bar keys.
        m_main->Commands()->m_cMenu_Click(QStringLiteral("Play"));
        QVERIFY(!player()->g_bplaydllloaded);
        QVERIFY(player()->g_sVideoFileToPlay.isEmpty());
        QVERIFY(!player()->Timer1->isActive() && !player()->Timer2->isActive() && !player()->Timer3->isActive());
        QVERIFY(externalWindows().isEmpty());
        // Nothing on an empty list may ask the user anything.
        QVERIFY(dialogs.asked.isEmpty());
    }

    void removingThePreviewedItemStopsIt_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("remove") << QStringLiteral("Remove");
        QTest::newRow("remove all") << QStringLiteral("Remove All");
    }
    void removingThePreviewedItemStopsIt()
    {
        QFETCH(QString, command);
        ScriptedDialogs dialogs;
        // A Yes is queued in case the command asks for confirmation.
        dialogs.answers << MsgAnswer::Yes;
        start(0);
        press(m_main, "Play");
        QVERIFY(player()->g_bplaydllloaded);
        // "Remove" goes through the top tool bar and "Remove All" through the command menu.
        if (command == QLatin1String("Remove"))
            m_main->tlbrTop_ButtonClick(command);
        else
            m_main->Commands()->m_cMenu_Click(command);
        QVERIFY(!player()->g_bplaydllloaded);
        QVERIFY(player()->g_sVideoFileToPlay.isEmpty());
        QCOMPARE(lit(m_main->picScreen), 0);
    }

    void removingAnotherItemKeepsThePreview()
    {
        ScriptedDialogs dialogs;
        start(0);
        // The short clip in row 2 is previewed, then row 1 is removed, so the previewed item stays
        // in the list.
        m_main->itemsGrid()->SelectRow(2);
        press(m_main, "Play");
        m_main->itemsGrid()->SelectRow(1);
        m_main->tlbrTop_ButtonClick(QStringLiteral("Remove"));
        QCOMPARE(m_main->itemsGrid()->Rows(), 1);
        QVERIFY(player()->g_bplaydllloaded);
        QCOMPARE(player()->playbackObject()->State(), 1L);
    }

    // "External Player", the item command "Play" (menu and items tool
    // bar) open the selected item in a window of its own, which outlives
    // the preview being stopped.
    void externalPlayerOpensTheSelectedItem_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("player tool bar") << QStringLiteral("External Player");
        QTest::newRow("items menu") << QStringLiteral("menu");
        QTest::newRow("items tool bar") << QStringLiteral("list bar");
    }
    void externalPlayerOpensTheSelectedItem()
    {
        QFETCH(QString, how);
        ScriptedDialogs dialogs;
        start(0);
        press(m_main, "Play");
        // The long clip keeps playing in the preview while row 2 is selected for the external
        // player.
        m_main->itemsGrid()->SelectRow(2);
        if (how == QLatin1String("menu"))
            m_main->Commands()->Entry(QStringLiteral("Play"))->trigger();
        else if (how == QLatin1String("list bar"))
            m_main->tlbrList_ButtonClick(QStringLiteral("Play"));
        else
            press(m_main, "External Player");
        // Exactly one visible player window opens, whichever of the three ways was used.
        const QList<ExternalPlayerWindow *> windows = externalWindows();
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first()->FilePath(), m_short);
        QCOMPARE(windows.first()->windowTitle(), QStringLiteral("Short Clip.avi"));
        // The preview's own playback is not touched.
        QCOMPARE(player()->g_sVideoFileToPlay, m_long);
        QCOMPARE(player()->playbackObject()->State(), 1L);
        press(m_main, "Stop");
        // The external window goes on playing after the preview's Stop.
        QVERIFY(windows.first()->IsPlaying());
    }

    void fileThatCannotBeOpenedLeavesAreaAndLabels_data()
    {
        QTest::addColumn<long>("mode");
        QTest::newRow("built-in player") << 0L;
        QTest::newRow("system media player") << 1L;
    }
    void fileThatCannotBeOpenedLeavesAreaAndLabels()
    {
        QFETCH(long, mode);
        ScriptedDialogs dialogs;
        start(mode);
        const QString damaged = m_env->path(QStringLiteral("Damaged.avi"));
        // The file is copied from a real clip so that it gets added to the list. It is overwritten
        // with 5000 identical bytes only after being added, as row 3.
        QVERIFY(QFile::copy(m_long, damaged));
        m_main->AddDroppedFiles({damaged});
        m_main->itemsGrid()->SelectRow(3);
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(5000, '\x5a'));
        file.close();
        press(m_main, "Play");
        QTest::qWait(700);
        // In mode 1 the video area is cMoviePlayer1; in mode 0 it is picScreen.
        QCOMPARE(lit(mode == 1 ? static_cast<QWidget *>(m_main->cMoviePlayer1) : m_main->picScreen), 0);
        QCOMPARE(m_main->lblPos->text(), QStringLiteral("0:00:00"));
        QCOMPARE(m_main->lblTotal->text(), QStringLiteral("0:00:00"));
        // Pause and Stop after the failed open must go through without trouble.
        press(m_main, "Pause");
        press(m_main, "Stop");
    }

    void hiddenPanelStopsThePreview()
    {
        ScriptedDialogs dialogs;
        start(0);
        press(m_main, "Play");
        QVERIFY(m_main->picScreen->isVisible());
        g_Options.bDisplayPlayer = false;
        // Hiding the panel through the option and Form_Resize also stops the built-in preview.
        m_main->Form_Resize();
        QVERIFY(!m_main->picScreen->isVisible());
        QVERIFY(!m_main->Slider1->isVisible());
        QVERIFY(!player()->g_bplaydllloaded);
        g_Options.bDisplayPlayer = true;
        m_main->Form_Resize();
        QVERIFY(m_main->picScreen->isVisible());
        // Shown again in mode 0, the panel uses picScreen and keeps cMoviePlayer1 hidden.
        QVERIFY(!m_main->cMoviePlayer1->isVisible());
    }

    // The slider moved by the user shows its time and moves the preview.
    void sliderMovesThePosition()
    {
        ScriptedDialogs dialogs;
        start(0);
        press(m_main, "Play");
        // The test waits for the 0–4 range, because a slider clamps its position to its range and
        // 3 could not be set before the length is known.
        QTRY_COMPARE_WITH_TIMEOUT(m_main->Slider1->maximum(), 4, 3000);
        m_main->Slider1->setSliderPosition(3);
        // Runs the slider's move action, standing in for the user dragging the handle.
        m_main->Slider1->triggerAction(QAbstractSlider::SliderMove);
        QTRY_COMPARE(m_main->lblPos->text(), QStringLiteral("0:00:03"));
        QTRY_VERIFY(player()->playbackObject()->PositionSeconds() >= 3);
    }

    // A click on the slider goes to the point clicked: a click at the
    // middle of a 4 s clip's slider goes to 2 s (a page step would have gone
    // to the end).
    void sliderClickGoesToThePointClicked()
    {
        ScriptedDialogs dialogs;
        start(0);
        press(m_main, "Play");
        QTRY_COMPARE_WITH_TIMEOUT(m_main->Slider1->maximum(), 4, 3000);
        // Paused, so the position does not move while it is being checked.
        press(m_main, "Pause");
        QSlider *slider = m_main->Slider1;
        // The middle of the slider is half of the 0–4 range, which is 2. A page step would have
        // gone elsewhere.
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));
        QCOMPARE(slider->value(), 2);
        QTRY_COMPARE(m_main->lblPos->text(), QStringLiteral("0:00:02"));
        QTRY_VERIFY(qAbs(player()->playbackObject()->PositionSeconds() - 2) < 0.05);
        // Seeking by click keeps the player paused.
        QCOMPARE(player()->playbackObject()->State(), 2L);
    }

    // With the focus in the panel (its video area or its slider), Left and
    // Right seek 5 s and Space pauses and resumes; elsewhere the keys are
    // the grid's.
    void panelKeysSeekAndPause_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("video area") << QStringLiteral("picScreen");
        QTest::newRow("slider") << QStringLiteral("Slider1");
    }
    void panelKeysSeekAndPause()
    {
        QFETCH(QString, focus);
        ScriptedDialogs dialogs;
        start(0);
        // The 12 s clip is added as row 3, so a 5 s seek forward stays inside the clip.
        m_main->AddDroppedFiles({m_twelve});
        m_main->itemsGrid()->SelectRow(3);
        press(m_main, "Play");
        PlaybackObject *object = player()->playbackObject();
        QTRY_VERIFY_WITH_TIMEOUT(object->PositionSeconds() > 0.2, 3000);
        // The window must be active for key clicks to reach the focused widget.
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        // The video area takes the focus from a click; the slider from Tab
        // (a click on it would move the position).
        auto *keys = m_main->findChild<QWidget *>(focus);
        if (keys == m_main->picScreen)
            QTest::mouseClick(keys, Qt::LeftButton, {}, QPoint(2, 2));
        else
            keys->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(keys->hasFocus());

        QTest::keyClick(keys, Qt::Key_Space);
        QCOMPARE(object->State(), 2L);
        // held is taken after pausing, so it does not drift before the seeks are measured.
        const double held = object->PositionSeconds();
        QTest::keyClick(keys, Qt::Key_Right);
        QVERIFY2(qAbs(object->PositionSeconds() - (held + 5)) < 0.05,
                 qPrintable(QString::number(object->PositionSeconds())));
        // The label and slider show whole seconds, cut down: for example, held 0.4 becomes 5.4,
        // which shows as "0:00:05" and a slider value of 5.
        QCOMPARE(m_main->lblPos->text(), SecondsAsTimeString(qint64(held + 5)));
        QCOMPARE(m_main->Slider1->value(), int(held + 5));
        QTest::keyClick(keys, Qt::Key_Left);
        QVERIFY(qAbs(object->PositionSeconds() - held) < 0.05);
        QTest::keyClick(keys, Qt::Key_Left);
        // A second Left from the held point stops at exactly 0 and does not go negative, and the
        // player stays paused.
        QCOMPARE(object->PositionSeconds(), 0.0);
        QCOMPARE(object->State(), 2L);
        QTest::keyClick(keys, Qt::Key_Space);
        QCOMPARE(object->State(), 1L);

        // The grid keeps its own arrows.
        m_main->cGrid1->setFocus();
        QTest::keyClick(m_main->cGrid1, Qt::Key_Right);
        QTest::keyClick(m_main->cGrid1, Qt::Key_Space);
        QCOMPARE(object->State(), 1L);
        // Playback resumed near 0, and the grid took Right and Space, so no 5 s seek moved it
        // forward.
        QVERIFY(object->PositionSeconds() < 2);
    }

    // Player mode "1": the system media player in the same area.
    void systemPlayerPlaysPausesAndStops()
    {
        // With no sound device from the null sink, the test is skipped rather than failed.
        if (!m_sound->running())
            QSKIP(qPrintable(QStringLiteral("the system media player needs a sound device: ") + m_sound->reason()));
        ScriptedDialogs dialogs;
        start(1);
        press(m_main, "Play");
        cMoviePlayer *movie = m_main->cMoviePlayer1;
        QVERIFY(movie->isVisible());
        QVERIFY(!m_main->picScreen->isVisible());
        // Mode 1 does not load the built-in player.
        QVERIFY(!player()->g_bplaydllloaded);
        QCOMPARE(m_main->lblTotal->text(), QStringLiteral("0:00:04"));
        QCOMPARE(m_main->Slider1->maximum(), 4);
        QVERIFY(player()->Timer3->isActive());
        QCOMPARE(player()->Timer3->interval(), 300);
        // Waits until the player reports playing or an error; an error then skips the test.
        QTRY_VERIFY_WITH_TIMEOUT(movie->Status().startsWith(QStringLiteral("Playin")) || !movie->LastError().isEmpty(),
                                 5000);
        if (!movie->LastError().isEmpty())
            QSKIP(qPrintable(QStringLiteral("the desktop's playback stack cannot play here (GStreamer plug-ins "
                                            "from scripts/install-deps missing?): ")
                             + movie->LastError()));
        QTRY_VERIFY_WITH_TIMEOUT(m_main->lblPos->text() != QStringLiteral("0:00:00"), 8000);
        press(m_main, "Pause");
        QTRY_VERIFY(movie->Status().startsWith(QStringLiteral("Paused")));
        press(m_main, "Play");
        QTRY_VERIFY(movie->Status().startsWith(QStringLiteral("Playin")));
        press(m_main, "Stop");
        // After Stop, the status reads "Stopped" at once, with no waiting.
        QCOMPARE(movie->Status(), QStringLiteral("Stopped"));
        QVERIFY(!player()->Timer3->isActive());
        QCOMPARE(m_main->Slider1->value(), 0);
        QCOMPARE(m_main->lblPos->text(), QStringLiteral("0:00:00"));
        QCOMPARE(m_main->lblTotal->text(), QStringLiteral("0:00:04"));
    }
};

QTEST_MAIN(TestPreviewPlayer)
#include "tst_previewplayer.moc"
