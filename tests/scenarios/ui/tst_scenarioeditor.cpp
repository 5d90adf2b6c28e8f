/*
 * Drives the scenario editor window frmConvertProperites and the frmNewScenario name window
 * through their widgets. A Fixture gives each test fresh folders holding the stock scenarios, a
 * scripted engine that records preset calls and supplies preset numbers, and scripted dialogs that
 * record every message box and return queued answers. The tests cover number boxes filled from
 * presets, format and codec rules that enable or disable widgets, loading stored values, change
 * detection, the save and erase prompts, hiding on OK, Exit and close, and creating scenarios
 * under checked names. The Fixture's destructor unloads the editor, so the next test builds a new
 * one.
 */
#include "base/ProductProfile.h"
#include "base/ui/NumberKeyFilter.h"
#include "options/OptionsRecord.h"
#include "scenarios/ScenarioFile.h"
#include "scenarios/ScenarioStore.h"
#include "scenarios/ui/ScenarioBoxes.h"
#include "scenarios/ui/frmConvertProperites.h"
#include "scenarios/ui/frmNewScenario.h"
#include "support/ChoicePositions.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <memory>

namespace {

bool choose(QComboBox *list, const QString &text)
{
    // The match is exact and case-sensitive, so "audio ogg - vorbis" does not find "Audio OGG -
    // Vorbis". When the index differs from the current one, the change runs the box's handlers
    // just as a user's pick would.
    const int index = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A missing entry leaves the selection alone and returns false, so callers can QVERIFY that
    // the entry exists.
    if (index < 0)
        return false;
    list->setCurrentIndex(index);
    return true;
}

// A fresh program state: temporary folders with the stock scenarios, a
// scripted engine factory, scripted dialogs and a newly loaded editor.
struct Fixture
{
    // Members are built in declaration order, so the folders exist before the engine installer and
    // dialogs, and they are destroyed in reverse order after the destructor body runs.
    TestEnvironment env;
    ScriptedEngine::Installer engines;
    ScriptedDialogs dialogs;
    frmConvertProperites *editor = nullptr;

    Fixture()
    {
        // The stock scenarios go into the folder before ScenarioEditor() is called, so the editor
        // is built over a populated folder.
        InstallStockScenarios(ScenarioStore::folder(), nullptr);
        editor = &ScenarioEditor();
    }
    // The destructor body runs before any member is destroyed, so the editor is unloaded while the
    // folders, engine installer and dialogs still exist.
    ~Fixture() { UnloadScenarioEditor(); }

    // qobject_cast returns null when the editor's engine is not a ScriptedEngine; the first test
    // verifies that it is one.
    ScriptedEngine *engine() const { return qobject_cast<ScriptedEngine *>(editor->engine()); }
    // Fills the editor's list and loads the named scenario, as a caller does.
    void open(const QString &name)
    {
        // With gl_bLoad set, filling and choosing do not load anything, so the scenario is loaded
        // exactly once, by LoadScenario.
        editor->gl_bLoad = true;
        FillScenarioList(editor->cboScens, 0);
        choose(editor->cboScens, name);
        editor->gl_bLoad = false;
        LoadScenario(editor->cboScens);
        // Called so that the erase button matches the chosen name after a load that the suppressed
        // selection change did not handle.
        editor->ApplyEraseRule();
    }
    QString path(const QString &name) const { return ScenarioStore::fileOf(name); }
};

// The first stock scenario and the default that erasing refuses.
const QString kGeneral = QStringLiteral("A General");

} // namespace

class TestScenarioEditor : public QObject
{
    Q_OBJECT

private slots:
    void loadsWithFirstEntriesAndPresetNumbers()
    {
        Fixture f;
        // The window title and the title label hold different strings, and each is compared
        // exactly.
        QCOMPARE(f.editor->windowTitle(), QStringLiteral("Converting Scenarios Ediitor"));
        QCOMPARE(f.editor->lblTitle->text(), QStringLiteral("Converting Scenarios Editor"));
        // ScenarioEditor() builds the window without showing it.
        QVERIFY(f.editor->isHidden());
        QVERIFY(f.engine());
        // Each preset was asked for its first entry; the scripted engine fills
        // -1 for it, so the fields hold exactly the initial values.
        QVERIFY(f.engine()->calls.contains(QStringLiteral("VideoRatePreset %1").arg(Choice::videoRate("default"))));
        QVERIFY(f.engine()->calls.contains(QStringLiteral("AudioRatePreset %1").arg(Choice::audioRate("default"))));
        QVERIFY(f.engine()->calls.contains(QStringLiteral("AudioSamplePreset %1").arg(Choice::sampleRate("default"))));
        // Each field listed by ScenarioFields must hold its initial value right after loading.
        for (const ScenarioFieldInfo &field : ScenarioFields())
            QCOMPARE(f.editor->settings().value(field.tag), field.initial);
        QVERIFY(!f.editor->PicManualRes->isHidden()); // "Manual" starts ticked
        QCOMPARE(f.editor->cboVideoRate->maxVisibleItems(), 30);
        QCOMPARE(f.editor->cboAudioChannels->count(), 3);
    }

    void presetsFillNumberBoxesFromTheEditorsEngine()
    {
        Fixture f;
        // The table entry supplies the six numbers the engine fills for this preset, in the order
        // bitrate, min rate, max rate, buffer size, QMin and QMax.
        f.engine()->videoRateTable[Choice::videoRate("400k")] = {11, 12, 13, 14, 15, 16};
        QVERIFY(choose(f.editor->cboVideoRate, QStringLiteral("400 kbps")));
        // Choosing the entry sets the preset on the editor's own engine, not on a separate one.
        QCOMPARE(f.editor->engine()->VideoRatePreset, Choice::videoRate("400k"));
        const QStringList boxes = {f.editor->txtVideoBitrate->text(), f.editor->txtVideoMinRate->text(),
                                   f.editor->txtVideoMaxRate->text(), f.editor->txtVideoBufferSize->text(),
                                   f.editor->txtVideoQMin->text(),    f.editor->txtVideoQMax->text()};
        QCOMPARE(boxes, (QStringList{QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"),
                                     QStringLiteral("14"), QStringLiteral("15"), QStringLiteral("16")}));
        // The entry text has two blanks, and choose needs it exactly.
        QVERIFY(choose(f.editor->cboAudioRate, QStringLiteral("288  kbps")));
        QCOMPARE(f.editor->txtAudioBitrate->text(), QStringLiteral("288"));
        QVERIFY(choose(f.editor->cboAudioSample, QStringLiteral("44.1 KHz (CD)")));
        QCOMPARE(f.editor->txtAudioSample->text(), QStringLiteral("44100"));
        f.editor->txtVideoFPSx->setText(QStringLiteral("30"));
        // Choosing "Manual" writes -1 over the 30 typed before it.
        QVERIFY(choose(f.editor->cboVideoFPS, QStringLiteral("Manual")));
        QCOMPARE(f.editor->txtVideoFPSx->text(), QStringLiteral("-1"));
    }

    void destinationFormatSetsTheVideoCodec_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("codec");
        // Audio-only destinations clear the video codec to "Empty"; OGM and the other container
        // formats set it to "As Default".
        QTest::newRow("MP3") << QStringLiteral("MP3 - MPEG-1 Audio Layer 3") << QStringLiteral("Empty");
        QTest::newRow("WAV") << QStringLiteral("WAV - Waveform Audio Format") << QStringLiteral("Empty");
        QTest::newRow("OGG") << QStringLiteral("OGG - Ogg Vorbis Audio Streaming") << QStringLiteral("Empty");
        QTest::newRow("OGM is video") << QStringLiteral("OGM - Ogg Vorbis Video Streaming")
                                      << QStringLiteral("As Default");
        QTest::newRow("AAC") << QStringLiteral("AAC - Advanced Audio Coding") << QStringLiteral("As Default");
        QTest::newRow("3GP") << QStringLiteral("3GP - 3rd Generation Portables") << QStringLiteral("As Default");
    }

    void destinationFormatSetsTheVideoCodec()
    {
        QFETCH(QString, format);
        QFETCH(QString, codec);
        Fixture f;
        // Snow is picked first so that every row's format causes a visible change.
        QVERIFY(choose(f.editor->cboVideoCodec, QStringLiteral("Snow")));
        QVERIFY(choose(f.editor->cboConvertTo, format));
        QCOMPARE(f.editor->cboVideoCodec->currentText(), codec);
    }

    void emptyVideoCodecDisablesTheVideoFrame()
    {
        Fixture f;
        QVERIFY(choose(f.editor->cboConvertTo, QStringLiteral("MP3 - MPEG-1 Audio Layer 3")));
        const QList<QWidget *> video = {f.editor->cboVideoResolution, f.editor->cboVideoAspect,
                                        f.editor->cboVideoRate,       f.editor->cboVideoFPS,
                                        f.editor->chkManualRes,       f.editor->txtManualResX,
                                        f.editor->txtManualResY,      f.editor->txtVideoBitrate,
                                        f.editor->txtVideoQMax,       f.editor->txtVideoFPSx};
        for (QWidget *w : video)
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        // The codec box stays enabled, so the user can still pick a codec and bring the video
        // widgets back.
        QVERIFY(f.editor->cboVideoCodec->isEnabled());
        int disabledLabels = 0;
        for (QLabel *label : f.editor->fraVideo->findChildren<QLabel *>())
            disabledLabels += label->isEnabled() ? 0 : 1;
        QVERIFY(disabledLabels >= 11); // resolution, aspect, rate, fps, X, Y and the seven box captions
        // Switching to a format with video sets "As Default" and enables every widget that "Empty"
        // disabled.
        QVERIFY(choose(f.editor->cboConvertTo, QStringLiteral("AAC - Advanced Audio Coding")));
        QCOMPARE(f.editor->cboVideoCodec->currentText(), QStringLiteral("As Default"));
        for (QWidget *w : video)
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    }

    void audioCodecRules()
    {
        Fixture f;
        // The profile box is enabled only while MP4-AAC is the audio codec.
        QVERIFY(!f.editor->cboAudioProfile->isEnabled());
        QVERIFY(choose(f.editor->cboAudioCodec, QStringLiteral("MP4-AAC")));
        QVERIFY(f.editor->cboAudioProfile->isEnabled());
        QVERIFY(choose(f.editor->cboAudioProfile, QStringLiteral("AAC_MAIN")));
        // Leaving MP4-AAC disables the profile again and resets it from AAC_MAIN to "As Default".
        QVERIFY(choose(f.editor->cboAudioCodec, QStringLiteral("MP2")));
        QVERIFY(!f.editor->cboAudioProfile->isEnabled());
        QCOMPARE(f.editor->cboAudioProfile->currentText(), QStringLiteral("As Default"));
        QVERIFY(f.editor->cboAudioRate->isEnabled());
        // "Empty" disables every audio choice and number box.
        QVERIFY(choose(f.editor->cboAudioCodec, QStringLiteral("Empty")));
        for (QWidget *w : QList<QWidget *>{f.editor->cboAudioRate, f.editor->cboAudioSample, f.editor->cboAudioChannels,
                                           f.editor->cboAudioProfile, f.editor->txtAudioBitrate, f.editor->txtAudioSample})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        // OGG Vorbis re-enables the sample rate but not the profile.
        QVERIFY(choose(f.editor->cboAudioCodec, QStringLiteral("OGG Vorbis")));
        QVERIFY(f.editor->cboAudioSample->isEnabled());
        QVERIFY(!f.editor->cboAudioProfile->isEnabled());
    }

    void resolutionFillsXAndY_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        // X is the number before 'x' and Y the number after it, up to the blank, so "320x240 -
        // ..." gives 320 and 240.
        QTest::newRow("320x240") << QStringLiteral("320x240 - FullScreen 4:3 (Mobile/PC)") << QStringLiteral("320")
                                 << QStringLiteral("240");
        QTest::newRow("two blanks") << QStringLiteral("128x96  - Sub-Quarter CIF (Mobile)") << QStringLiteral("128")
                                    << QStringLiteral("96");
        // "Same Video Resolution" writes -1 into both boxes, while "As Default" leaves the 7 and 8
        // typed before.
        QTest::newRow("same") << QStringLiteral("Same Video Resolution") << QStringLiteral("-1") << QStringLiteral("-1");
        QTest::newRow("as default keeps") << QStringLiteral("As Default") << QStringLiteral("7") << QStringLiteral("8");
    }

    void resolutionFillsXAndY()
    {
        QFETCH(QString, entry);
        QFETCH(QString, x);
        QFETCH(QString, y);
        Fixture f;
        // Starting from another resolution makes each row's choice a change; the 7 and 8 typed
        // afterwards show whether the chosen entry writes the boxes.
        QVERIFY(choose(f.editor->cboVideoResolution, QStringLiteral("640x480 - FullScreen (PC)")));
        f.editor->txtManualResX->setText(QStringLiteral("7"));
        f.editor->txtManualResY->setText(QStringLiteral("8"));
        QVERIFY(choose(f.editor->cboVideoResolution, entry));
        QCOMPARE(f.editor->txtManualResX->text(), x);
        QCOMPARE(f.editor->txtManualResY->text(), y);
    }

    void manualButtonShowsThePanel()
    {
        Fixture f;
        // "Manual" starts ticked, so the first click unticks it, hides the panel and stores "0";
        // the second click shows the panel again.
        QTest::mouseClick(f.editor->chkManualRes, Qt::LeftButton);
        QVERIFY(!f.editor->chkManualRes->isChecked());
        QVERIFY(f.editor->PicManualRes->isHidden());
        QCOMPARE(f.editor->settings().value(QStringLiteral("ManualRes")), QStringLiteral("0"));
        QTest::mouseClick(f.editor->chkManualRes, Qt::LeftButton);
        QVERIFY(!f.editor->PicManualRes->isHidden());
    }

    void numberBoxesTakeOnlyDigitsAndMinus()
    {
        Fixture f;
        // The window is shown and exposed so that focus, key events and the tooltip act on a
        // visible widget.
        f.editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.editor));
        QLineEdit *box = f.editor->txtVideoBitrate;
        box->setFocus();
        box->setText(QStringLiteral("12"));
        // swallowedCount counts rejected keys, so a difference of one proves the "a" was dropped
        // by the filter.
        const int before = NumberKeyFilter::swallowedCount();
        QTest::keyClicks(box, QStringLiteral("a"));
        QCOMPARE(box->text(), QStringLiteral("12"));
        QCOMPARE(NumberKeyFilter::swallowedCount(), before + 1);
        QCOMPARE(QToolTip::text(), QStringLiteral("Numbers only."));
        // The dot, letter and blank are all rejected, so decimals cannot be typed.
        QTest::keyClicks(box, QStringLiteral(".x "));
        QCOMPARE(box->text(), QStringLiteral("12"));
        // The minus is accepted even after digits, and Backspace passes through, so "12" plus "-3"
        // minus one character gives "12-".
        QTest::keyClicks(box, QStringLiteral("-3"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QStringLiteral("12-"));
        // Every number box carries the filter.
        for (QLineEdit *other : f.editor->findChildren<QLineEdit *>()) {
            // Each QLineEdit child is cleared, then given "4q"; only the digit may remain.
            other->setText(QString());
            QTest::keyClicks(other, QStringLiteral("4q"));
            QVERIFY2(other->text() == QStringLiteral("4"), qPrintable(other->objectName()));
        }
    }

    void filterWorksOnAnyBox()
    {
        QComboBox combo;
        combo.setEditable(true);
        // On an editable combo box the filter must act on its line edit, where keyClicks sends the
        // keys.
        InstallNumberKeyFilter(&combo);
        QLineEdit edit;
        InstallNumberKeyFilter(&edit);
        QTest::keyClicks(combo.lineEdit(), QStringLiteral("1x2"));
        QTest::keyClicks(&edit, QStringLiteral("-9z"));
        QCOMPARE(combo.currentText(), QStringLiteral("12"));
        QCOMPARE(edit.text(), QStringLiteral("-9"));
        // Shortcuts pass, so pasting is not filtered.
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("v"));
        // A false return means the event is passed on rather than swallowed.
        QVERIFY(!FilterNumberKey(&edit, &paste));
    }

    void storedNumbersWinOverPresetsWhenLoading()
    {
        Fixture f;
        ScenarioSettings s;
        s.setValue(QStringLiteral("ConvertTo"), QStringLiteral("MP3 - MPEG-1 Audio Layer 3"));
        // Choosing MP3 would set the video codec to "Empty"; the stored Snow must still be what is
        // shown after loading.
        s.setValue(QStringLiteral("VideoCodec"), QStringLiteral("Snow")); // stored after the format: it wins
        s.setValue(QStringLiteral("VideoResolution"), QStringLiteral("320x240 - FullScreen 4:3 (Mobile/PC)"));
        // The resolution and rate presets would write their own numbers, yet ManualResX 300,
        // VideoBitrate 1234 and AudioBitrate -1 must survive the load.
        s.setValue(QStringLiteral("ManualResX"), QStringLiteral("300"));
        s.setValue(QStringLiteral("VideoRate"), QStringLiteral("300 kbps"));
        s.setValue(QStringLiteral("VideoBitrate"), QStringLiteral("1234"));
        s.setValue(QStringLiteral("AudioRate"), QStringLiteral("192 kbps"));
        s.setValue(QStringLiteral("AudioBitrate"), QStringLiteral("-1"));
        s.setValue(QStringLiteral("ManualRes"), QStringLiteral("0"));
        QVERIFY(ScenarioStore::write(QStringLiteral("Custom"), s));
        f.open(QStringLiteral("Custom"));
        // The editor's settings must equal what was written, field for field, so no preset handler
        // overwrote a stored value.
        QVERIFY(f.editor->settings() == s);
        // The resolution box is enabled because the stored codec is Snow, not "Empty".
        QVERIFY(f.editor->cboVideoResolution->isEnabled());
        QVERIFY(f.editor->PicManualRes->isHidden());
        QVERIFY(f.dialogs.asked.isEmpty());
        // Right after a load the editor matches the file, so no change is reported and no dialog
        // is shown.
        QVERIFY(!ScenarioChanged(f.editor->cboScens));
    }

    void badValuesKeepWhatTheEditorHeld()
    {
        Fixture f;
        QVERIFY(choose(f.editor->cboAudioCodec, QStringLiteral("MP2")));
        const QByteArray bytes = "<XML_DIZ_INFO><MASTER_PAD_VERSION_INFO>"
                                 "<AudioCodec>No Such Codec</AudioCodec><VideoCodec /><ManualRes>x</ManualRes>"
                                 "<VideoBitrate>abc</VideoBitrate><Unknown>1</Unknown>"
                                 "</MASTER_PAD_VERSION_INFO></XML_DIZ_INFO>";
        QFile file(f.path(QStringLiteral("Odd")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        f.open(QStringLiteral("Odd"));
        // An audio codec that is not in the list leaves the box on MP2, chosen before the load.
        QCOMPARE(f.editor->cboAudioCodec->currentText(), QStringLiteral("MP2"));
        // An empty VideoCodec element leaves the box on "As Default".
        QCOMPARE(f.editor->cboVideoCodec->currentText(), QStringLiteral("As Default"));
        // A non-numeric ManualRes leaves the box ticked, its initial state.
        QVERIFY(f.editor->chkManualRes->isChecked());
        // Text boxes take any stored text, so "abc" is shown as it is.
        QCOMPARE(f.editor->txtVideoBitrate->text(), QStringLiteral("abc"));
        // The unknown element is ignored, and loading never writes the file back.
        QCOMPARE(TestFiles::readAll(f.path(QStringLiteral("Odd"))), bytes); // nothing rewritten
        QVERIFY(f.dialogs.asked.isEmpty());
    }

    void unreadableFileIsReportedOncePerLoadAndComparison()
    {
        Fixture f;
        // The document stops inside an open element, so parsing fails.
        const QByteArray bytes = "<XML_DIZ_INFO><MASTER_PAD_VERSION_INFO><Prefix>x";
        QFile file(f.path(QStringLiteral("Broken")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const ScenarioSettings before = f.editor->settings();
        f.open(QStringLiteral("Broken"));
        // Loading shows one message, with the Information icon and an OK button, whose text is the
        // parser's own error message for these bytes.
        QCOMPARE(f.dialogs.count(QStringLiteral("message")), 1);
        const ScenarioDocument doc = ParseScenarioFile(bytes);
        QCOMPARE(f.dialogs.asked.first().text, doc.errorMessage());
        QCOMPARE(f.dialogs.asked.first().icon, MsgIcon::Information);
        QCOMPARE(f.dialogs.asked.first().buttons, MsgButtons::OK);
        // The failed load leaves every field as it was.
        QVERIFY(f.editor->settings() == before);
        // Each comparison reads the file again and reports the error again, and an unreadable file
        // counts as changed.
        QVERIFY(ScenarioChanged(f.editor->cboScens));
        QCOMPARE(f.dialogs.count(QStringLiteral("message")), 2);
        // Neither the load nor the comparison touches the broken file.
        QCOMPARE(TestFiles::readAll(f.path(QStringLiteral("Broken"))), bytes);
    }

    void changedComparesEachFieldWithoutBlanks()
    {
        Fixture f;
        f.open(QStringLiteral("Audio MP3 - 192 kbps"));
        QVERIFY(!ScenarioChanged(f.editor->cboScens));
        // Values are compared without surrounding blanks, so "  -1 " equals the stored -1.
        f.editor->txtVideoQMin->setText(QStringLiteral("  -1 "));
        QVERIFY(!ScenarioChanged(f.editor->cboScens));
        f.editor->txtVideoQMin->setText(QStringLiteral("5"));
        QVERIFY(ScenarioChanged(f.editor->cboScens));
        f.editor->txtVideoQMin->setText(QStringLiteral("-1"));
        // A combo box choice counts as a change just as typed text does.
        QVERIFY(choose(f.editor->cboPrefix, QStringLiteral("[123].[convert_extension]")));
        QVERIFY(ScenarioChanged(f.editor->cboScens));
        QVERIFY(f.dialogs.asked.isEmpty());
    }

    void missingElementCountsAsChanged()
    {
        Fixture f;
        QFile file(f.path(QStringLiteral("Short")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The removed text must match the formatter's output exactly, including the tabs and CRLF,
        // for the element to disappear.
        file.write(FormatScenarioFile(ScenarioSettings()).replace("\t\t<AudioProfile>As Default</AudioProfile>\r\n", ""));
        file.close();
        f.open(QStringLiteral("Short"));
        // A missing element counts as a change even though the editor shows that field's default
        // value.
        QVERIFY(ScenarioChanged(f.editor->cboScens));
    }

    void saveAsksAndWritesOnYesOnly()
    {
        Fixture f;
        f.open(QStringLiteral("Audio OGG - Vorbis"));
        const QByteArray original = TestFiles::readAll(f.path(QStringLiteral("Audio OGG - Vorbis")));
        f.editor->txtAudioBitrate->setText(QStringLiteral("200"));
        // Answers are used in order, one per prompt: No, then Cancel, then Yes.
        f.dialogs.answers << MsgAnswer::No << MsgAnswer::Cancel << MsgAnswer::Yes;
        // SaveScenario returns the answer it got.
        QCOMPARE(SaveScenario(f.editor->cboScens), MsgAnswer::No);
        QCOMPARE(SaveScenario(f.editor->cboScens), MsgAnswer::Cancel);
        // Neither No nor Cancel writes, so the file keeps its original bytes.
        QCOMPARE(TestFiles::readAll(f.path(QStringLiteral("Audio OGG - Vorbis"))), original);
        QCOMPARE(SaveScenario(f.editor->cboScens), MsgAnswer::Yes);
        // Yes writes exactly the formatter's output for the editor's current settings.
        QCOMPARE(TestFiles::readAll(f.path(QStringLiteral("Audio OGG - Vorbis"))),
                 FormatScenarioFile(f.editor->settings()));
        // The prompt text ends in 43 blanks, and it is compared with them.
        QCOMPARE(f.dialogs.asked.first().text, QStringLiteral("Save current values to the 'Audio OGG - Vorbis' scenario?")
                                                   + QString(43, QLatin1Char(' ')));
        QCOMPARE(f.dialogs.asked.first().buttons, MsgButtons::YesNoCancel);
        QCOMPARE(f.dialogs.asked.first().icon, MsgIcon::Information);
    }

    void eraseRefusesTheDefaultAndAsksOtherwise()
    {
        Fixture f;
        f.open(kGeneral);
        f.dialogs.answers << MsgAnswer::OK;
        QVERIFY(!EraseScenario(f.editor->cboScens));
        // Erasing the default is refused with a single message padded by 11 blanks, and no
        // question is asked.
        QCOMPARE(f.dialogs.messages(),
                 QStringList{QStringLiteral("Cannot erase default scenario.") + QString(11, QLatin1Char(' '))});
        QVERIFY(QFile::exists(f.path(kGeneral)));

        f.open(QStringLiteral("Audio WAV - CD Quality"));
        // Messages from the previous open are cleared so that first() is this scenario's question.
        f.dialogs.asked.clear();
        f.dialogs.answers << MsgAnswer::No;
        // No keeps the file and returns false.
        QVERIFY(!EraseScenario(f.editor->cboScens));
        QCOMPARE(f.dialogs.asked.first().text, QStringLiteral("Erase the 'Audio WAV - CD Quality' converting scenario?")
                                                   + QString(43, QLatin1Char(' ')));
        QCOMPARE(f.dialogs.asked.first().buttons, MsgButtons::YesNo);
        QVERIFY(QFile::exists(f.path(QStringLiteral("Audio WAV - CD Quality"))));

        f.dialogs.answers << MsgAnswer::Yes;
        // Yes deletes the file, refills the list without that name and selects index 0.
        QVERIFY(EraseScenario(f.editor->cboScens));
        QVERIFY(!QFile::exists(f.path(QStringLiteral("Audio WAV - CD Quality"))));
        QCOMPARE(f.editor->cboScens->currentIndex(), 0);
        QCOMPARE(f.editor->cboScens->findText(QStringLiteral("Audio WAV - CD Quality")), -1);
    }

    void eraseButtonFollowsTheProtectedNames()
    {
        Fixture f;
        f.open(kGeneral);
        // The default, "A Joining Bridge (MPEG)" and "Video MPEG - Moving Picture Experts Group"
        // all keep the erase button disabled, while "Video FLV - Flash Video" enables it.
        QVERIFY(!f.editor->cmdEraseScenario->isEnabled());
        QVERIFY(choose(f.editor->cboScens, QStringLiteral("A Joining Bridge (MPEG)")));
        QVERIFY(!f.editor->cmdEraseScenario->isEnabled());
        QVERIFY(choose(f.editor->cboScens, QStringLiteral("Video MPEG - Moving Picture Experts Group")));
        QVERIFY(!f.editor->cmdEraseScenario->isEnabled());
        QVERIFY(choose(f.editor->cboScens, QStringLiteral("Video FLV - Flash Video")));
        QVERIFY(f.editor->cmdEraseScenario->isEnabled());
        // Saving still works on a protected scenario.
        QVERIFY(choose(f.editor->cboScens, kGeneral));
        // The save action stays available on a protected scenario and asks its usual question.
        f.editor->cmdSaveScenario->trigger();
        QCOMPARE(f.dialogs.count(QStringLiteral("message")), 1);
    }

    void choosingAScenarioLoadsItAndReappliesThePresets()
    {
        Fixture f;
        ScenarioSettings s;
        s.setValue(QStringLiteral("AudioRate"), QStringLiteral("96 kbps"));
        s.setValue(QStringLiteral("AudioBitrate"), QStringLiteral("100"));
        s.setValue(QStringLiteral("AudioCodec"), QStringLiteral("MP2"));
        QVERIFY(ScenarioStore::write(QStringLiteral("Preset Test"), s));
        // With gl_bLoad false, filling selects index 0 and loads it, which resets the audio codec
        // to "As Default".
        FillScenarioList(f.editor->cboScens, 0); // loads the first scenario
        QCOMPARE(f.editor->cboAudioCodec->currentText(), QStringLiteral("As Default"));
        // The call log is cleared so that its last three entries come only from loading "Preset
        // Test".
        f.engine()->calls.clear();
        QVERIFY(choose(f.editor->cboScens, QStringLiteral("Preset Test")));
        QCOMPARE(f.editor->cboAudioCodec->currentText(), QStringLiteral("MP2"));
        // The presets are applied again after loading: the box shows the
        // preset's number rather than the stored one.
        QCOMPARE(f.editor->txtAudioBitrate->text(), QStringLiteral("96"));
        // After loading, the presets run in this order: sample rate, video rate, then audio rate,
        // and the audio rate uses the stored "96 kbps".
        QCOMPARE(f.engine()->calls.mid(f.engine()->calls.size() - 3),
                 (QStringList{QStringLiteral("AudioSamplePreset %1").arg(Choice::sampleRate("default")),
                              QStringLiteral("VideoRatePreset %1").arg(Choice::videoRate("default")),
                              QStringLiteral("AudioRatePreset %1").arg(Choice::audioRate("96k"))}));
        // While a caller fills the list nothing is loaded.
        f.editor->gl_bLoad = true;
        // The choice under gl_bLoad changes only the list, so the codec stays MP2 from "Preset
        // Test".
        QVERIFY(choose(f.editor->cboScens, kGeneral));
        f.editor->gl_bLoad = false;
        QCOMPARE(f.editor->cboAudioCodec->currentText(), QStringLiteral("MP2"));
    }

    void runsApplyTheEditorsFields()
    {
        Fixture f;
        f.open(QStringLiteral("Video MP4 - Phones and Web (H.264, AAC)"));
        // The typed bitrate is not saved, yet it must reach the engine.
        f.editor->txtVideoBitrate->setText(QStringLiteral("900"));
        // A separate engine shows that ApplyScenarioToEngine copies the editor's fields into the
        // engine it is given, not only into the editor's own.
        ScriptedEngine engine;
        ApplyScenarioToEngine(engine);
        QCOMPARE(engine.OutputFormat, Choice::format("MP4"));
        QCOMPARE(engine.AudioCodec, Choice::audioCodec("aac"));
        QCOMPARE(engine.AudioChannels, Choice::channels("stereo"));
        // Sample rate and bitrate arrive as numbers, 44100 and 900.
        QCOMPARE(engine.AudioSampleRate, 44100L);
        QCOMPARE(engine.VideoBitrate, 900L);
        QCOMPARE(engine.VideoRatePreset, Choice::videoRate("1500k-3000k"));
    }

    void okClosesWithoutQuestionWhenUnchanged()
    {
        Fixture f;
        QComboBox mainList;
        // Registers mainList as the main box, so closing the editor can refill it.
        SetMainScenarioList(&mainList);
        // Opening at index 3 shows the editor with that entry selected and loaded.
        OpenScenarioEditor(nullptr, 3);
        QVERIFY(f.editor->isVisible());
        const QString name = f.editor->cboScens->currentText();
        QCOMPARE(f.editor->cboScens->currentIndex(), 3);
        QTest::mouseClick(f.editor->cmdOK, Qt::LeftButton);
        // Nothing was edited, so OK hides the window without asking.
        QVERIFY(f.dialogs.asked.isEmpty());
        QVERIFY(f.editor->isHidden());
        // Erase is enabled for this scenario, so the main list was refilled at
        // the editor's position.
        QCOMPARE(mainList.currentText(), name);
        // The registration is undone before mainList goes out of scope.
        SetMainScenarioList(nullptr);
    }

    // Every stock scenario, chosen in the editor's list and left untouched:
    // the numbers its presets then show stand for the stored "-1", so OK
    // asks nothing.
    void okOnAnUntouchedStockScenarioAsksNothing()
    {
        // The loop relies on the stock set holding this scenario, whose preset fills the audio
        // bitrate.
        Fixture f;
        const QStringList names = ScenarioStore::names();
        QVERIFY(names.contains(QStringLiteral("Audio MP3 - 192 kbps"))); // a preset that fills a number
        for (int index = 0; index < names.size(); ++index) {
            // The editor opens on an index other than the one chosen next (1 for the first name, 0
            // for the rest), so choose always changes the selection and triggers a load.
            OpenScenarioEditor(nullptr, index == 0 ? 1 : 0);
            QVERIFY(choose(f.editor->cboScens, names[index]));
            QTest::mouseClick(f.editor->cmdOK, Qt::LeftButton);
            QVERIFY2(f.dialogs.asked.isEmpty(), qPrintable(names[index]));
            QVERIFY(f.editor->isHidden());
        }
        // A number typed over the preset's is a change.
        OpenScenarioEditor(nullptr, 0);
        QVERIFY(choose(f.editor->cboScens, QStringLiteral("Audio MP3 - 192 kbps")));
        // The preset shows 192 where the file stores -1.
        QCOMPARE(f.editor->txtAudioBitrate->text(), QStringLiteral("192"));
        f.editor->txtAudioBitrate->setText(QStringLiteral("128"));
        // Typing 128 over the preset's number counts as a change.
        QVERIFY(ScenarioChanged(f.editor->cboScens));
        f.editor->hide();
    }

    void okAsksWhenChangedAndCancelStays()
    {
        Fixture f;
        // Each answer below is queued just before the click that uses it.
        OpenScenarioEditor(nullptr, 4);
        const QString name = f.editor->cboScens->currentText();
        f.editor->txtVideoQMax->setText(QStringLiteral("20"));
        f.dialogs.answers << MsgAnswer::Cancel;
        // Cancel keeps the window open after one question.
        QTest::mouseClick(f.editor->cmdOK, Qt::LeftButton);
        QCOMPARE(f.dialogs.count(QStringLiteral("message")), 1);
        QVERIFY(f.editor->isVisible());
        f.dialogs.answers << MsgAnswer::No;
        QTest::mouseClick(f.editor->cmdOK, Qt::LeftButton);
        QVERIFY(f.editor->isHidden());
        // No hides the window without writing, so the file still holds -1.
        QCOMPARE(ReadScenarioField(QStringLiteral("VideoQMax"), name), QStringLiteral("-1"));
        // The edit of 20 is still in the box, so showing the window again and answering Yes writes
        // it.
        f.editor->show();
        f.dialogs.answers << MsgAnswer::Yes;
        QTest::mouseClick(f.editor->cmdOK, Qt::LeftButton);
        QVERIFY(f.editor->isHidden());
        QCOMPARE(ReadScenarioField(QStringLiteral("VideoQMax"), name), QStringLiteral("20"));
    }

    void exitAndCloseOnlyHide()
    {
        Fixture f;
        // QPointer becomes null if the editor is deleted, so the checks below prove that Exit,
        // close and Escape only hide it.
        QPointer<frmConvertProperites> editor = f.editor;
        f.editor->show();
        f.editor->txtVideoQMax->setText(QStringLiteral("20"));
        QTest::mouseClick(f.editor->cmdExit, Qt::LeftButton);
        QVERIFY(f.editor->isHidden());
        f.editor->show();
        f.editor->close();
        QVERIFY(editor);
        QVERIFY(f.editor->isHidden());
        QTest::keyClick(f.editor, Qt::Key_Escape);
        QVERIFY(editor);
        // Even with an unsaved edit, none of these ways of hiding asks a question.
        QVERIFY(f.dialogs.asked.isEmpty());
        QCOMPARE(f.editor->txtVideoQMax->text(), QStringLiteral("20")); // edits stay until the next load
    }

    void titleStripTakesTheAppearanceColours()
    {
        Fixture f;
        const OptionsRecord saved = g_Options;
        g_Options.lAppColor = 255;           // red in the low byte
        g_Options.lFontColor = 0xFF0000;     // blue
        PrepareScenarioEditor(0);
        // The options are restored right after use, so a failed compare below cannot leave changed
        // options for later tests.
        g_Options = saved;
        // 255 becomes pure red and 0xFF0000 pure blue, so the low byte is red and the high byte is
        // blue.
        QCOMPARE(f.editor->picTitle->palette().color(QPalette::Window), QColor(255, 0, 0));
        QCOMPARE(f.editor->lblTitle->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }

    void editorOpenedFromTheMainWindowIsOwned()
    {
        Fixture f;
        QWidget owner;
        // Passing an owner reparents the same editor that ScenarioEditor() returned.
        frmConvertProperites &editor = OpenScenarioEditor(&owner, 1);
        QCOMPARE(&editor, f.editor);
        QCOMPARE(editor.parentWidget(), &owner);
        // The editor is not modal, selects index 1 and shows that scenario's format.
        QVERIFY(!editor.isModal());
        QCOMPARE(editor.cboScens->currentIndex(), 1);
        QCOMPARE(editor.cboConvertTo->currentText(), QStringLiteral("MPEG - Moving Picture Experts Group"));
        // gl_bLoad is set back to false after opening.
        QVERIFY(!editor.gl_bLoad);
        // owner is declared after f and so is destroyed first, and Qt deletes child widgets along
        // with their parent.
        UnloadScenarioEditor(); // before its owner goes
    }

    void newScenarioChecksTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // An empty name and a name of blanks give the same message; a name containing "/" and the
        // name ".." share another.
        QTest::newRow("empty") << QString() << QStringLiteral("Scenario name is empty.");
        QTest::newRow("blanks") << QStringLiteral("   ") << QStringLiteral("Scenario name is empty.");
        QTest::newRow("exists") << QStringLiteral("Audio OGG - Vorbis")
                                << QStringLiteral("Scenario name is already exists.");
        QTest::newRow("separator") << QStringLiteral("../Escape")
                                   << QStringLiteral("Scenario name cannot contain \"/\" and cannot be \".\" or \"..\".");
        QTest::newRow("dot dot") << QStringLiteral("..")
                                 << QStringLiteral("Scenario name cannot contain \"/\" and cannot be \".\" or \"..\".");
    }

    void newScenarioChecksTheName()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        Fixture f;
        const QStringList before = ScenarioStore::names();
        frmNewScenario window(f.editor);
        // The title is compared exactly as it is.
        QCOMPARE(window.windowTitle(), QStringLiteral("New Scenrario"));
        window.show();
        window.txtScenarioName->setText(name);
        // On any refused name the window stays open, no scenario is added, and nothing is written
        // outside the folder.
        QTest::mouseClick(window.cmdOK, Qt::LeftButton);
        // Each refusal shows exactly one message, with the Information icon.
        QCOMPARE(f.dialogs.messages(), QStringList{message});
        QCOMPARE(f.dialogs.asked.first().icon, MsgIcon::Information);
        QVERIFY(window.isVisible());
        QCOMPARE(ScenarioStore::names(), before);
        QVERIFY(!QFile::exists(f.env.home() + QStringLiteral("/Escape.xml")));
    }

    void newScenarioSavesTheCurrentFields()
    {
        Fixture f;
        f.open(QStringLiteral("Audio OGG - Vorbis"));
        f.editor->txtAudioBitrate->setText(QStringLiteral("150"));
        const ScenarioSettings edited = f.editor->settings();
        frmNewScenario window(f.editor);
        window.show();
        // Differs only in letter case from a stock scenario: a new name.
        window.txtScenarioName->setText(QStringLiteral("audio ogg - vorbis"));
        // Return acts as OK when the box holds a name.
        QTest::keyClick(window.txtScenarioName, Qt::Key_Return);
        // On a case-sensitive file system this name does not clash with the stock one, so it is
        // saved without a message.
        QVERIFY(f.dialogs.asked.isEmpty());
        QVERIFY(window.isHidden());
        QCOMPARE(f.editor->cboScens->currentText(), QStringLiteral("audio ogg - vorbis"));
        // The new file holds the settings captured before the window opened, so the 150 edit is
        // included.
        QCOMPARE(TestFiles::readAll(f.path(QStringLiteral("audio ogg - vorbis"))), FormatScenarioFile(edited));
        QCOMPARE(ReadScenarioField(QStringLiteral("AudioBitrate"), QStringLiteral("audio ogg - vorbis")),
                 QStringLiteral("150"));
        // The new name is not protected, so the erase button is enabled.
        QVERIFY(f.editor->cmdEraseScenario->isEnabled());
    }

    void failedWritesAreReportedAndKeepTheEdits()
    {
        Fixture f;
        f.open(QStringLiteral("Audio OGG - Vorbis"));
        f.editor->txtAudioBitrate->setText(QStringLiteral("150"));
        // A folder where the file should be: the write fails.
        QVERIFY(QDir().mkpath(f.path(QStringLiteral("Blocked"))));
        frmNewScenario window(f.editor);
        window.show();
        window.txtScenarioName->setText(QStringLiteral("Blocked"));
        QTest::mouseClick(window.cmdOK, Qt::LeftButton);
        const QString refused = QStringLiteral("Could not save the scenario 'Blocked': it is not a regular file.");
        QCOMPARE(f.dialogs.messages().size(), 1);
        // The message only has to start with the refusal; more text may follow.
        QVERIFY2(f.dialogs.messages().first().startsWith(refused), qPrintable(f.dialogs.messages().first()));
        // After the failure the window stays open and the editor keeps its edit and its selection.
        QVERIFY(window.isVisible());
        QCOMPARE(f.editor->txtAudioBitrate->text(), QStringLiteral("150"));
        QCOMPARE(f.editor->cboScens->currentText(), QStringLiteral("Audio OGG - Vorbis"));

        FillScenarioList(f.editor->cboScens, 0);
        // "Blocked" is added and selected under gl_bLoad, so the editor does not try to load the
        // directory.
        f.editor->gl_bLoad = true;
        f.editor->cboScens->addItem(QStringLiteral("Blocked"));
        QVERIFY(choose(f.editor->cboScens, QStringLiteral("Blocked")));
        f.editor->gl_bLoad = false;
        f.dialogs.asked.clear();
        f.dialogs.answers << MsgAnswer::Yes;
        // SaveScenario still returns the Yes answer although the write fails; the failure is shown
        // as a second message after the question.
        QCOMPARE(SaveScenario(f.editor->cboScens), MsgAnswer::Yes);
        QCOMPARE(f.dialogs.count(QStringLiteral("message")), 2);
        QVERIFY2(f.dialogs.messages().last().startsWith(refused), qPrintable(f.dialogs.messages().last()));
    }

    void enterInAnEmptyNameBoxDoesNothing()
    {
        Fixture f;
        frmNewScenario window(f.editor);
        window.show();
        // Return with an empty name neither closes the window nor shows the empty-name message
        // that clicking OK gives.
        QTest::keyClick(window.txtScenarioName, Qt::Key_Return);
        QVERIFY(window.isVisible());
        QVERIFY(f.dialogs.asked.isEmpty());
        // Cancel hides the window.
        QTest::mouseClick(window.cmdCancel, Qt::LeftButton);
        QVERIFY(window.isHidden());
    }

    void newScenarioButtonOpensTheWindowModally()
    {
        Fixture f;
        f.open(kGeneral);
        bool seen = false;
        // The queued call runs inside the modal window's event loop, because trigger() does not
        // return until that window closes.
        QTimer::singleShot(0, this, [&] {
            // activeModalWidget finds the window only if it was opened modally; seen records that
            // it was.
            auto *window = qobject_cast<frmNewScenario *>(QApplication::activeModalWidget());
            seen = window != nullptr;
            if (!window)
                return;
            window->txtScenarioName->setText(QStringLiteral("From Button"));
            QTest::mouseClick(window->cmdOK, Qt::LeftButton);
        });
        f.editor->cmdNewScenario->trigger();
        QVERIFY(seen);
        // The name typed in the modal window is saved and then selected in the editor's list.
        QVERIFY(ScenarioExists(QStringLiteral("From Button")));
        QCOMPARE(f.editor->cboScens->currentText(), QStringLiteral("From Button"));
    }
};

QTEST_MAIN(TestScenarioEditor)
#include "tst_scenarioeditor.moc"
