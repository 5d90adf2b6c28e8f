// The effects creator from the main window to a converted file: a real clip
// goes into the creator, two effects are made on their pages, Add puts the
// script into the main list, and Convert turns it into a file whose
// pictures show the effects, all through the real engine.

#include "base/AppPaths.h"
#include "base/ProductProfile.h"
#include "core/ui/MainCommands.h"
#include "core/ui/Startup.h"
#include "core/ui/frmMain.h"
#include "effects/EffectsCreator.h"
#include "effects/EffectsList.h"
#include "effects/ui/gavs_frmFilters.h"
#include "effects/ui/gavs_frmMain.h"
#include "lists/ItemsGrid.h"
#include "options/ui/frmOptions.h"
#include "run/ui/g_frmVideoConverter.h"
#include "scenarios/ScenarioStore.h"
#include "support/MediaFixtures.h"
#include "support/RecordingPower.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Settings text that the creator reads as the script reader being installed.
const QString kReaderKey = QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\AviSynth]\r\n@=\"built-in\"\r\n\r\n");

// Opens the effects window on a page from the creator's effects menu.
gavs_frmFilters *openPage(gavs_frmMain *creator, const char *key)
{
    // The entry is found by object name. An unknown key gives null, which the callers check.
    QAction *entry = creator->mnuEffects->findChild<QAction *>(QLatin1String(key));
    if (!entry)
        return nullptr;
    // Triggering the entry opens the effects window on that entry's page, and Filters hands that
    // window back.
    entry->trigger();
    return creator->Filters();
}

} // namespace

class TestEffectsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test, even one that failed partway through. It closes any main window and
    // flushes queued deletions, so the next test starts without one.
    void cleanup()
    {
        ScriptedDialogs yes;
        if (frmMain *main = MainWindow())
            main->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UnloadOptionsWindow();
        g_bExiting = false;
    }

    void creatorScriptConvertsWithItsEffects()
    {
        TestEnvironment env;
        env.writeSettings(kReaderKey);
        ScriptedDialogs dialogs;
        RecordingShell shell;
        RecordingPower power;
        // Installs the stock scenarios, so the scenario combo has the DIVX entry chosen below.
        QVERIFY(InstallStockScenarios(AppPaths::inApplicationFolder(QStringLiteral("Scens")), nullptr));
        const QString clip = env.path(QStringLiteral("Garden walk.mp4"));
        MediaFixtures::ClipSpec spec;
        spec.container = QStringLiteral("mp4");
        spec.seconds = 2;
        // A two-second mp4 clip with the default spec's remaining settings.
        QVERIFY(MediaFixtures::makeClip(clip, spec));

        QCOMPARE(Startup::start(QString()), -1);
        frmMain *main = MainWindow();
        QVERIFY(main);
        main->Commands()->m_cMenu_Click(QStringLiteral("Video Effects (VOZ Uvoviza)"));
        QPointer<gavs_frmMain> creator = OpenEffectsCreator();
        QVERIFY(creator && creator->isVisible());

        // The open dialog's answer for the next Add Video File(s) press.
        dialogs.openAnswers << QStringList{clip};
        creator->tlbrTop_ButtonClick(0);
        QCOMPARE(creator->creator()->VideoPaths(), QStringList{clip});
        QTRY_VERIFY(creator->mnuEffects->isVisible());
        creator->mnuEffects->close();

        // 16 white pixels on the left, then the right 40 columns cropped off.
        gavs_frmFilters *borders = openPage(creator, "Borders");
        QVERIFY(borders);
        borders->box(QStringLiteral("txtBroderLeft"))->setText(QStringLiteral("16"));
        dialogs.colorAnswers << 0xFFFFFF; // white is the same in both byte orders
        QTest::mouseClick(borders->box(QStringLiteral("txtBroderColor")), Qt::LeftButton);
        // The color box shows 0xFFFFFF as the decimal 16777215.
        QCOMPARE(borders->box(QStringLiteral("txtBroderColor"))->text(), QStringLiteral("16777215"));
        borders->cmdOK->click();
        gavs_frmFilters *crop = openPage(creator, "Crop");
        QVERIFY(crop);
        crop->box(QStringLiteral("txtCropWidth"))->setText(QStringLiteral("-40"));
        crop->cmdOK->click();
        // The lines keep the order they were made in. Borders come first, so the crop of 40 counts
        // from the widened picture.
        QCOMPARE(creator->creator()->effects()->Lines(),
                 (QStringList{QStringLiteral("AddBorders (videoclip, 16, 0, 0, 0, color=16777215)"),
                              QStringLiteral("Crop (videoclip, 0, 0, -40, 0)")}));

        const QString script = env.path(QStringLiteral("garden effects.avs"));
        dialogs.saveAnswers << script;
        QTest::mouseClick(creator->cmdAdd, Qt::LeftButton);
        // Add deletes the creator. The main list then holds the script, with a time of 00:00:02
        // read from the two-second clip through it.
        QTRY_VERIFY(creator.isNull());
        QCOMPARE(main->itemsGrid()->Rows(), 1);
        QCOMPARE(main->itemsGrid()->model()->CellText(1, ItemCol::Source), script);
        QCOMPARE(main->itemsGrid()->model()->CellText(1, ItemCol::Time), QStringLiteral("00:00:02"));

        // This folder does not exist yet.
        const QString out = env.path(QStringLiteral("out/"));
        main->txtToPath->setEditText(out);
        main->cboScens->setCurrentIndex(
            main->cboScens->findText(QStringLiteral("Video AVI - Audio Video Interleave (DIVX)")));
        QVERIFY(main->cboScens->currentIndex() >= 0);
        QTest::mouseClick(main->cmdConvert, Qt::LeftButton); // the missing folder is created on Yes
        QVERIFY(LoadedConverter());
        // The conversion runs in the real engine, so it is given up to 60 s.
        QTRY_VERIFY_WITH_TIMEOUT(!LoadedConverter()->isRunning(), 60000);
        QCOMPARE(main->itemsGrid()->model()->CellText(1, ItemCol::Progress), QStringLiteral("Done."));

        const QString output = out + QStringLiteral("garden effects.avi");
        const MediaFixtures::StreamCheck check = MediaFixtures::checkStreams(output);
        QVERIFY(check.opened);
        QCOMPARE(check.decodeErrors, 0);
        QVERIFY(check.videoFrames >= 49);
        QVERIFY(check.sampleRate > 0); // the clip's sound came through the script
        const QVector<MediaFixtures::Picture> pictures = MediaFixtures::decodePictures(output, 1);
        QCOMPARE(pictures.size(), 1);
        const MediaFixtures::Picture &first = pictures.first();
        // The clip's picture is 160 wide. The border adds 16, giving 176, and the crop takes off
        // 40, giving 136. The height stays at 120.
        QCOMPARE(first.width, 160 + 16 - 40);
        QCOMPARE(first.height, 120);
        // An area near the left edge must be brighter than 220, which is where the white border
        // is.
        QVERIFY2(first.brightness(2, 10, 10, 100) > 220, "the white border is on the left");
    }

    // A script in the list whose video has gone since it was added: the run
    // fails the item with the script's line and reason, and writes nothing.
    void brokenScriptFailsWithItsLine()
    {
        TestEnvironment env;
        env.writeSettings(kReaderKey);
        ScriptedDialogs dialogs;
        RecordingShell shell;
        RecordingPower power;
        QVERIFY(InstallStockScenarios(AppPaths::inApplicationFolder(QStringLiteral("Scens")), nullptr));
        const QString clip = env.path(QStringLiteral("gone.avi"));
        QVERIFY(MediaFixtures::makeClip(clip, 1, 160, 120, true, true));
        const QString script = env.path(QStringLiteral("broken.avs"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#The files:\r\nFile1 = Directshowsource(\"%1\")\r\nvideoclip = File1\r\n"
                                  "return videoclip\r\n")
                       .arg(clip)
                       .toUtf8());
        file.close();

        QCOMPARE(Startup::start(QString()), -1);
        frmMain *main = MainWindow();
        QVERIFY(main);
        main->AddDroppedFiles({script});
        QCOMPARE(main->itemsGrid()->Rows(), 1);
        // The clip is removed after the row is added, so the add succeeds and only the conversion
        // fails.
        QVERIFY(QFile::remove(clip));

        const QString out = env.path(QStringLiteral("out/"));
        // Created beforehand, so Convert needs no folder question.
        QVERIFY(QDir().mkpath(out));
        main->txtToPath->setEditText(out);
        main->cboScens->setCurrentIndex(
            main->cboScens->findText(QStringLiteral("Video AVI - Audio Video Interleave (DIVX)")));
        QTest::mouseClick(main->cmdConvert, Qt::LeftButton);
        QVERIFY(LoadedConverter());
        const QPlainTextEdit *txtLog = LoadedConverter()->findChild<QPlainTextEdit *>(QStringLiteral("txtLog"));
        QTRY_VERIFY_WITH_TIMEOUT(txtLog->toPlainText().contains(QStringLiteral("cannot open source")), 60000);
        const QString log = txtLog->toPlainText();
        QVERIFY2(log.contains(QStringLiteral("line 2: ")) && log.contains(QStringLiteral("gone.avi")), qPrintable(log));
        // Nothing is written to the output folder, hidden files included.
        QVERIFY(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());

        // Exiting the program while the run waits at that item: the run is
        // ended while the main window's grid it writes into still exists.
        QPointer<g_frmVideoConverter> converter = LoadedConverter();
        // The run is still going, held at the failed item.
        QVERIFY(converter->isRunning());
        ScriptedDialogs yes;
        QPointer<frmMain> closing = main;
        main->close();
        // Flushing the queued deletions destroys the main window, and the converter with it, as
        // the two null checks show.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(closing.isNull());
        QVERIFY(converter.isNull());
    }
};

QTEST_MAIN(TestEffectsEndToEnd)
#include "tst_effectsendtoend.moc"
