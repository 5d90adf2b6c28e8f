// The built-in player in windows: the playback object painting into a
// window with sound on a (null) device, and the separate player window.

#include "player/ui/ExternalPlayerWindow.h"
#include "player/ui/PlaybackObject.h"
#include "support/MediaFixtures.h"
#include "support/PulseNullSink.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtEndian>
#include <QtTest>

namespace {

// Pixels of a widget (with its children) that are not black.
int lit(QWidget *widget)
{
    // grab() renders the widget with its children, so whatever the player painted into child
    // widgets counts too. Only every second row and column is sampled: a 233x161 area gives at
    // most 117 x 81 = 9477 samples. A sample counts when qGray, a weighted 0..255 brightness,
    // exceeds 24.
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qGray(image.pixel(x, y)) > 24)
                ++count;
    return count;
}

// The one visible separate player window, or nullptr.
ExternalPlayerWindow *externalWindow()
{
    // The first visible ExternalPlayerWindow found is returned. The tests rely on there being at
    // most one, which cleanup() ensures by closing every top-level window after each test.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<ExternalPlayerWindow *>(top); window && window->isVisible())
            return window;
    return nullptr;
}

// A black area like the preview's video area.
void makeBlack(QWidget *area)
{
    // A plain QWidget paints its Window palette colour only with autoFillBackground set. Without
    // it the grab would not be black and lit() could not start at 0.
    area->setAutoFillBackground(true);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, Qt::black);
    area->setPalette(palette);
}

} // namespace

// Fixtures are made once in initTestCase and shared by every test function. cleanup() closes all
// windows between tests, so each test finds no player window left over.
class TestExternalPlayer : public QObject
{
    Q_OBJECT

    std::unique_ptr<PulseNullSink> m_sound;
    // All generated clips and bad files live here. QTemporaryDir removes it with its contents when
    // the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_clip;      // 2 s, test pattern and tone
    QString m_soundOnly; // 2 s of tone
    QString m_long;      // 12 s, test pattern and tone

private slots:
    void initTestCase()
    {
        // The null sink is started before any clip plays, so playback can find a sound device.
        // running() and reason() later tell whether it came up and why not.
        m_sound = std::make_unique<PulseNullSink>();
        QVERIFY(m_dir.isValid());
        m_clip = m_dir.filePath(QStringLiteral("Pattern Clip.avi"));
        QVERIFY(MediaFixtures::makeClip(m_clip, 2, 160, 120, true, true));
        m_soundOnly = m_dir.filePath(QStringLiteral("tone.mp3"));
        QVERIFY(MediaFixtures::makeClip(m_soundOnly, 2, 0, 0, false, true, QStringLiteral("mp3")));
        m_long = m_dir.filePath(QStringLiteral("Long Clip.avi"));
        QVERIFY(MediaFixtures::makeClip(m_long, 12, 160, 120, true, true));
    }
    // Resetting here stops the null sink at the end of the run rather than when the test object is
    // destroyed.
    void cleanupTestCase() { m_sound.reset(); }
    void cleanup()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            top->close();
        // Windows that delete themselves on close do so through deleteLater. Flushing deferred
        // deletes destroys them now, before the next test looks for a window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Pictures reach the window and change while it plays; with a device,
    // the sound sets the clock.
    void playsIntoAWindowWithSound()
    {
        QWidget area;
        area.resize(233, 161);
        makeBlack(&area);
        area.show();
        // The area must start wholly black, so that every lit sample later comes from the player's
        // painting.
        QCOMPARE(lit(&area), 0);
        PlaybackObject object;
        // PlayInWindow gets the target area with its width and height. State 1 is playing, as the
        // Space key tests show, and the duration is in whole seconds.
        QVERIFY(object.PlayInWindow(m_clip, &area, 233, 161));
        QCOMPARE(object.State(), 1L);
        QCOMPARE(object.PlaybackDuration(), 2L);
        // Frames advance only when ServiceFrame is called. A 1 ms timer calls it from the event
        // loop that the QTRY macros spin.
        QTimer service;
        connect(&service, &QTimer::timeout, &object, &PlaybackObject::ServiceFrame);
        service.start(1);
        // More than 100 lit samples means the pattern reached the area. A later grab that differs
        // shows the picture is changing.
        QTRY_VERIFY_WITH_TIMEOUT(lit(&area) > 100, 2000);
        const QImage first = area.grab().toImage();
        // The null sink is first heard up to two seconds after Play: the
        // pictures do not wait for it.
        QTRY_VERIFY_WITH_TIMEOUT(area.grab().toImage() != first, 1000);
        QTRY_VERIFY_WITH_TIMEOUT(object.PositionSeconds() > 0.3, 1500);
        // The null sink may fail to start. soundDrivesClock is checked only when it runs;
        // otherwise the pictures alone must advance the position.
        if (m_sound->running())
            QVERIFY(object.Playback()->soundDrivesClock());
        // Releasing returns the state to 0. The area must be black again at once, since no wait
        // precedes the check.
        object.ReleasePlayer();
        QCOMPARE(object.State(), 0L);
        QCOMPARE(lit(&area), 0); // released: the area is black again
    }

    void soundOnlyLeavesTheAreaBlackAndAdvances()
    {
        // Without a sound device there is nothing to drive the clock, so the test is skipped with
        // the sink's reason.
        if (!m_sound->running())
            QSKIP(qPrintable(m_sound->reason()));
        QWidget area;
        area.resize(200, 150);
        makeBlack(&area);
        area.show();
        PlaybackObject object;
        QVERIFY(object.PlayInWindow(m_soundOnly, &area, 200, 150));
        QVERIFY(object.Playback()->soundDrivesClock());
        QTimer service;
        connect(&service, &QTimer::timeout, &object, &PlaybackObject::ServiceFrame);
        service.start(1);
        QTRY_VERIFY_WITH_TIMEOUT(object.PositionSeconds() > 0.5, 5000);
        // The tone has no picture stream, so the area stays black while the position moves.
        QCOMPARE(lit(&area), 0);
        // State 3 is reached once the 2 s tone has played through.
        QTRY_COMPARE_WITH_TIMEOUT(object.State(), 3L, 6000);
    }

    void cannotPlayLeavesTheWindowAlone()
    {
        QWidget area;
        area.resize(100, 80);
        PlaybackObject object;
        // The area is never shown. A failed PlayInWindow must add no child widget to it, must stay
        // in state 0, and must report an error naming the file.
        QVERIFY(!object.PlayInWindow(m_dir.filePath(QStringLiteral("missing.avi")), &area, 100, 80));
        QCOMPARE(object.State(), 0L);
        QVERIFY(area.children().isEmpty());
        QVERIFY(object.LastError().contains(QStringLiteral("missing.avi")));
    }

    // The separate window: titled by the file, outliving the object that
    // opened it, playing to the end and closing itself.
    void playExternalOpensAWindowThatOutlivesTheObject()
    {
        {
            PlaybackObject object;
            // The path is wrapped in double quotes, yet FilePath must come out as the bare path,
            // so the quotes are removed on the way.
            object.PlayExternal(QLatin1Char('"') + m_clip + QLatin1Char('"'));
            // The object is destroyed at the end of this block, and the window must still be there
            // afterwards with no parent widget.
            object.ReleasePlayer();
        }
        // A QPointer turns null when the window is deleted, which the last check waits for.
        QPointer<ExternalPlayerWindow> window = externalWindow();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Pattern Clip.avi"));
        QCOMPARE(window->FilePath(), m_clip);
        QVERIFY(window->IsPlaying());
        QVERIFY(window->isWindow() && !window->parentWidget());
        QTRY_VERIFY_WITH_TIMEOUT(lit(window->picVideo) > 100, 2000);
        // The time label shows position and duration in H:MM:SS. The wait lasts until one second
        // has been played.
        QTRY_VERIFY_WITH_TIMEOUT(window->lblTime->text().startsWith(QStringLiteral("0:00:01 / 0:00:02")), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 6000); // closed and deleted at the end
    }

    void keysAndDoubleClickDriveTheWindow()
    {
        ExternalPlayerWindow *window = OpenExternalPlayer(m_clip);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Space toggles between playing (1) and paused (2). While paused, the position stays
        // exactly the same over 200 ms.
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(window->Player()->State(), 2L);
        const double held = window->Player()->PositionSeconds();
        QTest::qWait(200);
        QCOMPARE(window->Player()->PositionSeconds(), held);
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(window->Player()->State(), 1L);
        // F enters full screen and hides the controls frame, Escape leaves it, and a double-click
        // on the video area also enters it.
        QTest::keyClick(window, Qt::Key_F);
        QTRY_VERIFY(window->isFullScreen());
        QVERIFY(!window->fraControls->isVisible());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!window->isFullScreen());
        QVERIFY(window->fraControls->isVisible());
        QTest::mouseDClick(window->picVideo, Qt::LeftButton);
        QTRY_VERIFY(window->isFullScreen());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!window->isFullScreen());
        // The slider seeks.
        window->Player()->TogglePause();
        window->sldPosition->triggerAction(QAbstractSlider::SliderToMaximum);
        QTRY_VERIFY(window->Player()->PositionSeconds() > 1.5);
        window->close();
    }

    // Left and Right seek 5 s back and forward; a click on the slider goes
    // to the point clicked, not a page towards it.
    void keysSeekAndTheSliderGoesWhereClicked()
    {
        // The 12 s clip leaves room for two 5 s steps forward.
        ExternalPlayerWindow *window = OpenExternalPlayer(m_long);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        PlaybackObject *player = window->Player();
        // Playback must have begun before it is paused. Otherwise the seeks would start from an
        // unset position.
        QTRY_VERIFY_WITH_TIMEOUT(player->PositionSeconds() > 0.2, 3000);
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(player->State(), 2L);
        const double start = player->PositionSeconds();
        // Each arrow moves the paused position by exactly 5 s. From a start of 0.3 the steps go to
        // 5.3, 10.3 and back to 5.3; two Lefts then give 0.3 and -4.7, which is held at 0.
        QTest::keyClick(window, Qt::Key_Right);
        QVERIFY2(qAbs(player->PositionSeconds() - (start + 5)) < 0.05,
                 qPrintable(QString::number(player->PositionSeconds())));
        QTest::keyClick(window, Qt::Key_Right);
        QVERIFY(qAbs(player->PositionSeconds() - (start + 10)) < 0.05);
        QTest::keyClick(window, Qt::Key_Left);
        QVERIFY(qAbs(player->PositionSeconds() - (start + 5)) < 0.05);
        QTest::keyClick(window, Qt::Key_Left);
        QTest::keyClick(window, Qt::Key_Left);
        QCOMPARE(player->PositionSeconds(), 0.0); // not before the start
        QCOMPARE(player->State(), 2L);             // still paused

        // A click at a quarter of the groove: about 3 s of 12, where a page
        // step would have gone from 0 s to the end.
        QSlider *slider = window->sldPosition;
        // A quarter of the slider's width stands for 12 / 4 = 3 s. The check allows 0.8 s either
        // side.
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 4, slider->height() / 2));
        QTRY_VERIFY(qAbs(player->PositionSeconds() - 3) < 0.8);
        // Still paused, the label's position reads under ten seconds.
        QVERIFY(window->lblTime->text().startsWith(QStringLiteral("0:00:0")));
        window->close();
    }

    void fileThatCannotPlayShowsWhyInOneLine_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // QByteArray("") is empty but not null, so a zero-byte file is written. The null
        // QByteArray() of the "missing" row writes no file at all. The "damaged" row writes 4000
        // copies of one byte.
        QTest::newRow("zero bytes") << QByteArray("") << QStringLiteral("the file is empty");
        QTest::newRow("damaged") << QByteArray(4000, '\x17') << QStringLiteral("no sound or picture");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("does not exist");
    }
    void fileThatCannotPlayShowsWhyInOneLine()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        // The data tag goes into the name, so each row has its own file, e.g. "bad zero
        // bytes.mp4".
        const QString path = m_dir.filePath(QStringLiteral("bad %1.mp4").arg(QTest::currentDataTag()));
        if (!content.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // The window opens even for a file that cannot play. It shows the path and the reason on
        // one line, and its play/pause button is disabled.
        ExternalPlayerWindow *window = OpenExternalPlayer(path);
        QVERIFY(window->isVisible());
        QVERIFY(window->lblMessage->isVisible());
        const QString message = window->lblMessage->text();
        QVERIFY2(message.contains(path) && message.contains(reason), qPrintable(message));
        QVERIFY(!message.contains(QLatin1Char('\n')));
        QVERIFY(!window->IsPlaying());
        QVERIFY(!window->cmdPlayPause->isEnabled());
        window->close();
    }

    // The window program's "--play FILE": the window alone, no settings,
    // the program ends with the file.
    void playCommandOpensTheWindowAloneAndEndsWithTheFile()
    {
        // The settings file checked below is the one this environment provides; running with
        // --play must not create it.
        TestEnvironment env(false);
        QVERIFY2(QFile::exists(quorvane()), qPrintable(quorvane()));
        QProcess program;
        // Merging the output channels puts the usage text into readAll(), whichever stream it is
        // printed on.
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(quorvane(), {QStringLiteral("--play"), m_clip});
        QVERIFY(program.waitForStarted());
        // The 2 s clip plays to its end and the program exits with 0. Without a file, --play exits
        // with 2 and prints the usage naming "--play FILE".
        QVERIFY2(program.waitForFinished(15000), "the program did not end with the file");
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!QFile::exists(env.settingsFile()));
        program.start(quorvane(), {QStringLiteral("--play")});
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitCode(), 2);
        QVERIFY(program.readAll().contains("--play FILE"));
    }

    // "--play" of a file nothing of which can be played ends at once with
    // status 1 and the reason, naming the file, on standard error.
    void playCommandRefusesWhatCannotPlay_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("does not exist");
        QTest::newRow("empty") << QStringLiteral("empty") << QStringLiteral("the file is empty");
        QTest::newRow("no streams (text)") << QStringLiteral("text") << QStringLiteral("no sound or picture");
        QTest::newRow("cut after its header") << QStringLiteral("header") << QStringLiteral("no sound or picture");
        QTest::newRow("pictures damaged") << QStringLiteral("garbage") << QStringLiteral("could be decoded");
    }
    void playCommandRefusesWhatCannotPlay()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestEnvironment env(false);
        const QString path = env.path(QStringLiteral("bad %1.mp4").arg(kind));
        QByteArray bytes;
        if (kind == QLatin1String("text")) {
            // Fifty copies of a 17-byte line give 850 bytes of plain text, with no media stream in
            // them.
            bytes = QByteArray("not a media file\n").repeated(50);
        } else if (kind == QLatin1String("header") || kind == QLatin1String("garbage")) {
            // A picture-only MP4 (its index at the end); cut just after the
            // start of its media data, or with every byte of the media data
            // overwritten.
            const QString whole = env.path(QStringLiteral("whole.mp4"));
            // A 1 s clip with pictures only, in an MP4 container.
            MediaFixtures::ClipSpec spec;
            spec.seconds = 1;
            spec.audio = false;
            spec.container = QStringLiteral("mp4");
            QVERIFY(MediaFixtures::makeClip(whole, spec));
            QFile file(whole);
            QVERIFY(file.open(QIODevice::ReadOnly));
            bytes = file.readAll();
            // In an MP4 box the 4-byte type follows a 4-byte big-endian size, so the size starts
            // at mdat - 4. That is why mdat must be at least 4.
            const qsizetype mdat = bytes.indexOf("mdat");
            QVERIFY(mdat >= 4);
            if (kind == QLatin1String("header")) {
                // This keeps the box type and 64 bytes of media data. With "mdat" at offset 40 the
                // file is cut to 40 + 4 + 64 = 108 bytes.
                bytes.truncate(mdat + 4 + 64);
            } else {
                // The size counts the box's own header, so the box runs from mdat - 4 to mdat - 4
                // + size. With mdat at 40 and a size of 1000, bytes 44 to 1035 are overwritten.
                const quint32 size = qFromBigEndian<quint32>(bytes.constData() + mdat - 4);
                QVERIFY(mdat - 4 + qsizetype(size) <= bytes.size());
                for (qsizetype i = mdat + 4; i < mdat - 4 + qsizetype(size); ++i)
                    bytes[i] = '\x17';
            }
        }
        // For "missing" nothing is written, so the path does not exist.
        if (kind != QLatin1String("missing")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        QProcess program;
        // The timer checks that a refused file ends the program quickly, in under 10 s.
        QElapsedTimer timer;
        timer.start();
        program.start(quorvane(), {QStringLiteral("--play"), path});
        QVERIFY(program.waitForStarted());
        QVERIFY2(program.waitForFinished(15000), "the program did not end");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        // Standard error must hold "Cannot play <path>: " and the row's reason.
        const QString line = QStringLiteral("Cannot play ") + path + QStringLiteral(": ");
        QVERIFY2(errors.contains(line) && errors.contains(reason), qPrintable(errors));
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    }

private:
    // The program is expected in the parent of the folder that holds this test's executable.
    static QString quorvane()
    {
        return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absoluteFilePath(QStringLiteral("quorvane"));
    }
};

// QTEST_MAIN creates a QApplication here because the tests build and grab widgets.
QTEST_MAIN(TestExternalPlayer)
#include "tst_externalplayer.moc"
