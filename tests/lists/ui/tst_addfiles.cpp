/*
 * Widget tests for adding media to the items grid. They cover AddVideoFilesToList turning engine
 * information into rows; the questions asked for duplicate, unsupported and refused files; legal
 * file names; drops; and the file-open dialog. ScriptedEngine supplies the media information, and
 * ScriptedDialogs takes queued answers and records each question asked. TestEnvironment provides
 * the folder paths used. QTEST_MAIN builds a widget application because the slots create and show
 * widgets.
 */
#include "base/ProductProfile.h"
#include "base/UserSettings.h"
#include "lists/ItemsGrid.h"
#include "lists/ui/frmStat.h"
#include "options/OptionsRecord.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <QtTest>

class TestAddFiles : public QObject
{
    Q_OBJECT

private:
    // The file holds only 'x' bytes; its size is what the size column and the empty-file check
    // see.
    static QString makeFile(const QString &path, int bytes = 100)
    {
        TestFiles::writeBytes(path, QByteArray(bytes, 'x'));
        return path;
    }
    // A full set of video and audio answers; with two channels, the info text ends in STEREO.
    static void videoInfo(ScriptedEngine &engine)
    {
        engine.InfoDuration = QStringLiteral("00:00:05");
        engine.InfoVideoCodec = QStringLiteral("mpeg4");
        engine.InfoVideoResolution = QStringLiteral("320x240");
        engine.InfoVideoFPS = QStringLiteral("25");
        engine.InfoBitrate = QStringLiteral("800 kbps");
        engine.InfoAudioCodec = QStringLiteral("mp3");
        engine.InfoAudioSample = QStringLiteral("44100 Hz");
        engine.InfoAudioBitrate = QStringLiteral("128 kbps");
        engine.InfoAudioChannels = 2;
    }

private slots:
    void initTestCase() { SetProductProfile(); }

    void rowTakesTheEngineInformation()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        ScriptedEngine engine;
        videoInfo(engine);
        g_Options.sTagTitle = QStringLiteral("[file_name]");
        g_Options.sTagAuthor = QStringLiteral("Me");
        g_Options.sTagComment = QString();
        ItemsGrid grid;
        grid.sListFile = env.path(QStringLiteral("list.flst"));
        // The owner holds a shown child named picEmptyMsg, which adding a row hides.
        QWidget owner;
        auto *panel = new QLabel(&owner);
        panel->setObjectName(QStringLiteral("picEmptyMsg"));
        panel->show();
        const QString file = makeFile(env.path(QStringLiteral("clip.avi")), 2048);
        QCOMPARE(AddVideoFilesToList({file}, &grid, &owner, &engine), 1);
        QVERIFY(dialogs.asked.isEmpty());
        const ItemsModel &m = *grid.model();
        QCOMPARE(m.CellIcon(1, ItemCol::Inc), int(ItemIcon::Marked));
        QCOMPARE(m.CellIcon(1, ItemCol::Type), int(ItemIcon::Video));
        QCOMPARE(m.CellText(1, ItemCol::File), QStringLiteral("clip.avi"));
        QCOMPARE(m.CellText(1, ItemCol::Time), QStringLiteral("00:00:05"));
        // 2048 bytes is exactly 2 KB, shown with two decimals as 2.00 KB.
        QCOMPARE(m.CellText(1, ItemCol::Size), QStringLiteral("2.00 KB"));
        QCOMPARE(m.CellText(1, ItemCol::Source), file);
        QCOMPARE(m.CellText(1, ItemCol::Range), QStringLiteral("All"));
        QCOMPARE(m.CellText(1, ItemCol::RangeAll), QStringLiteral("1"));
        QCOMPARE(m.CellText(1, ItemCol::Progress), QStringLiteral("Ready."));
        // The info text lists the video codec, resolution and frame rate, then the audio codec,
        // sample rate, bitrate, and STEREO for two channels. The video bitrate set in videoInfo
        // does not appear.
        QCOMPARE(m.CellText(1, ItemCol::FileInfo),
                 QStringLiteral("Video: mpeg4, 320x240, 25\r\nAudio: mp3, 44100 Hz, 128 kbps, STEREO"));
        QCOMPARE(m.CellText(1, ItemCol::TagTitle), QStringLiteral("[file_name]"));
        QCOMPARE(m.CellText(1, ItemCol::TagAuth), QStringLiteral("Me"));
        QCOMPARE(m.CellText(1, ItemCol::AudioChannels), QStringLiteral("2"));
        QCOMPARE(m.CellText(1, ItemCol::Percent), QStringLiteral("0"));
        QVERIFY(m.CellText(1, ItemCol::RangeStartTime).isEmpty());
        QVERIFY(panel->isHidden());
        QVERIFY(QFile::exists(grid.sListFile)); // the list is saved

        // A file without video is an audio item.
        ScriptedEngine audio;
        // Only audio fields are set, so the row gets the audio icon, and one channel ends the info
        // in MONO.
        audio.InfoAudioCodec = QStringLiteral("mp3");
        audio.InfoAudioChannels = 1;
        QCOMPARE(AddVideoFilesToList({makeFile(env.path(QStringLiteral("song.mp3")))}, &grid, &owner, &audio), 1);
        QCOMPARE(m.CellIcon(2, ItemCol::Type), int(ItemIcon::Audio));
        QVERIFY(m.CellText(2, ItemCol::FileInfo).endsWith(QStringLiteral("MONO")));
    }

    void skipsAndQuestions()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        ScriptedEngine engine;
        videoInfo(engine);
        ItemsGrid grid;
        grid.sListFile = env.path(QStringLiteral("list.flst"));
        const QString a = makeFile(env.path(QStringLiteral("a.avi")));
        const QString empty = makeFile(env.path(QStringLiteral("empty.avi")), 0);
        const QString text = makeFile(env.path(QStringLiteral("notes.txt")));
        const QString b = makeFile(env.path(QStringLiteral("b.mp4")));
        // a is added first so that the next call meets it as a duplicate.
        QCOMPARE(AddVideoFilesToList({a}, &grid, nullptr, &engine), 1);

        // The duplicate is skipped with No, the unsupported file with OK, the
        // empty file silently; the new file is still added.
        dialogs.answers << MsgAnswer::No << MsgAnswer::OK;
        // The call returns only the rows it added, 1 for b. The 0-byte file is skipped without a
        // question, and the queued answers go in order to the duplicate and to notes.txt.
        QCOMPARE(AddVideoFilesToList({a, empty, text, b}, &grid, nullptr, &engine), 1);
        QCOMPARE(dialogs.messages(), (QStringList{QStringLiteral("The file: '") + a
                                                      + QStringLiteral("' is already exists.\r\n\r\nAdd it anyway?"),
                                                  QStringLiteral("Cannot add: \r\n") + text
                                                      + QStringLiteral("\r\n\r\nFormat is not supported.")}));
        // The duplicate question offers Yes, No and Cancel, and the unsupported one offers OK and
        // Cancel. Neither No nor OK stops the loop.
        QCOMPARE(dialogs.asked[0].buttons, MsgButtons::YesNoCancel);
        QCOMPARE(dialogs.asked[1].buttons, MsgButtons::OKCancel);
        QCOMPARE(grid.Rows(), 2);
        QCOMPARE(grid.model()->CellText(2, ItemCol::Source), b);

        // Yes adds the duplicate anyway.
        dialogs.answers << MsgAnswer::Yes;
        QCOMPARE(AddVideoFilesToList({b}, &grid, nullptr, &engine), 1);
        QCOMPARE(grid.Rows(), 3);
    }

    void cancelKeepsWhatWasAdded()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        ScriptedEngine engine;
        videoInfo(engine);
        ItemsGrid grid;
        grid.sListFile = env.path(QStringLiteral("list.flst"));
        QStringList files;
        for (int i = 1; i <= 5; ++i)
            files << makeFile(env.path(QStringLiteral("f%1.%2").arg(i).arg(i == 2 ? "doc" : "avi")));
        dialogs.answers << MsgAnswer::Cancel;
        QCOMPARE(AddVideoFilesToList(files, &grid, nullptr, &engine), 1);
        QCOMPARE(grid.Rows(), 1);
        ItemsGrid reloaded;
        // The grid saved f1 to its list file before stopping, so a fresh grid reads it back.
        QCOMPARE(reloaded.LoadListFile(grid.sListFile), 1);
        QCOMPARE(reloaded.model()->CellText(1, ItemCol::Source), files[0]);

        // The engine refusing a file asks the same question.
        engine.openResult = 1;
        dialogs.answers << MsgAnswer::Cancel;
        QCOMPARE(AddVideoFilesToList({files[2]}, &grid, nullptr, &engine), 0);
        QCOMPARE(dialogs.count(QStringLiteral("message")), 2);
    }

    void legalName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("legal");
        QTest::newRow("plain") << "My Movie (2010).avi" << "My Movie (2010).avi";
        QTest::newRow("each once") << "a:b?c<d>e*f|g.avi" << "abcdefg.avi";
        // Each forbidden character is removed at its first occurrence only, so a::b**c.avi keeps
        // one colon and one star.
        QTest::newRow("first occurrence only") << "a::b**c.avi" << "a:b*c.avi";
        QTest::newRow("slashes") << "x/y\\z.avi" << "xyz.avi";
    }

    void legalName()
    {
        QFETCH(QString, name);
        QFETCH(QString, legal);
        QCOMPARE(getLegaName(name), legal);
    }

    void dropsKeepFilesOnly()
    {
        TestEnvironment env;
        QDir().mkpath(env.path(QStringLiteral("folder")));
        const QString a = makeFile(env.path(QStringLiteral("a.avi")));
        const QString b = makeFile(env.path(QStringLiteral("b.avi")));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(env.path(QStringLiteral("folder"))), QUrl::fromLocalFile(a),
                      QUrl::fromLocalFile(b), QUrl(QStringLiteral("https://example.org/x.avi"))});
        // The folder and the https address are dropped; only the two existing files remain, in
        // drop order.
        QCOMPARE(ExistingNonEmptyFiles(DroppedPaths(&data)), (QStringList{a, b}));

        QStringList received;
        FileDropFilter filter([&](const QStringList &paths) { received = paths; });
        QWidget target;
        // watch turns on drops for the target, accepts the drag-enter, and hands the file paths to
        // the callback on drop.
        filter.watch(&target);
        QVERIFY(target.acceptDrops());
        target.show();
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &drop);
        QCOMPARE(received, (QStringList{a, b}));
    }

    void addFromLocalFiles()
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        ScriptedEngine engine;
        videoInfo(engine);
        ItemsGrid grid;
        // Cancel adds nothing and keeps the last folder.
        QCOMPARE(AddFromLocalFiles(&grid, nullptr, &engine), 0);
        // The open request carries this title, a filter starting with the supported extensions,
        // and the last add folder as its starting folder.
        QCOMPARE(dialogs.asked[0].text, QStringLiteral("Add all supported media files"));
        QVERIFY(dialogs.asked[0].filter.startsWith(QStringLiteral("All supported audio files (*.avi *.avs")));
        QCOMPARE(dialogs.asked[0].directory, UserSettings::LastAddPath());

        QDir().mkpath(env.path(QStringLiteral("media")));
        const QString a = makeFile(env.path(QStringLiteral("media/a.avi")));
        dialogs.openAnswers << QStringList{a, env.path(QStringLiteral("media/gone.avi"))};
        // Of the two chosen paths only a.avi exists, so 1 row is added. The last folder becomes
        // media/, with its trailing slash.
        QCOMPARE(AddFromLocalFiles(&grid, nullptr, &engine), 1);
        QCOMPARE(UserSettings::LastAddPath(), env.path(QStringLiteral("media/")));
    }
};

QTEST_MAIN(TestAddFiles)
#include "tst_addfiles.moc"
