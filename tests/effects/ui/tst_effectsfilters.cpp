// The effects window: each page's line on OK and the page it gives back,
// the number and colour boxes, editing and cancelling.

#include "base/ui/NumberKeyFilter.h"
#include "effects/EffectsCreator.h"
#include "effects/ui/gavs_frmFilters.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>

using Fields = QMap<QString, QString>;
// Lets the Fields map travel through QTest data columns: addColumn<Fields> and QFETCH need the
// type registered as a metatype.
Q_DECLARE_METATYPE(Fields)

class TestEffectsFilters : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;

    // A window adding to the creator's effects list on the page of `key`.
    static QPointer<gavs_frmFilters> openOn(EffectsCreator &creator, const QString &key, bool edit = false)
    {
        // The window is made with the creator and no parent, and is held in a QPointer. The
        // pointer turns null when the window is destroyed, which is how tests see that OK or
        // Cancel unloaded it.
        QPointer<gavs_frmFilters> window = new gavs_frmFilters(&creator, nullptr);
        // Set before any page is chosen. Tests pass true when they then feed a stored line to
        // SetFunction; editAndCancel shows that OK then rewrites the selected row instead of
        // adding one.
        window->g_bEdit = edit;
        // An empty key leaves no page chosen. colourBoxes still reaches boxes of several pages
        // through box() in that state.
        if (!key.isEmpty())
            window->cTreeView1_NodeClick(key);
        window->show();
        return window;
    }

private slots:
    // One TestEnvironment is made before the first slot and lives for the whole run.
    void initTestCase() { m_env = std::make_unique<TestEnvironment>(); }

    // OK on each page (the initial texts, then changed boxes) appends the
    // exact line with the page's icon and closes; the line read back with
    // SetFunction shows the same page, option and boxes.
    void okLineAndReadBack_data()
    {
        // The columns hold the page key for cTreeView1_NodeClick, an option button to click (empty
        // keeps the default), box texts to type, the expected script line, and its icon number.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("option");
        QTest::addColumn<Fields>("typed");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("icon");

        // With nothing clicked, the Rotates page gives TurnLeft.
        QTest::newRow("rotates initial") << "Rotates" << "" << Fields{} << "TurnLeft (videoclip)" << 21;
        QTest::newRow("turn right") << "Rotates" << "ptnTurnRight" << Fields{} << "TurnRight (videoclip)" << 21;
        // When only the text is set, the line holds just the quoted text. Filling x, font and
        // colour in the next row adds them as named arguments, in that order.
        QTest::newRow("subtitle Hi") << "SubTitle" << "" << Fields{{"txtSubTitleText", "Hi"}}
                                     << "Subtitle (videoclip, \"Hi\")" << 22;
        QTest::newRow("subtitle example")
            << "SubTitle" << ""
            << Fields{{"txtSubTitleText", "Hello"},
                      {"txtSubTitleX", "10"},
                      {"txtSubTitleFont", "Arial"},
                      {"txtSubTitleColor", "16777215"}}
            << "Subtitle (videoclip, \"Hello\", x=10, font=\"Arial\", text_color=16777215)" << 22;
        QTest::newRow("reverse") << "Reverse" << "" << Fields{} << "Reverse (videoclip)" << 23;
        QTest::newRow("flip vertical") << "Flip" << "ptnFlipVertical" << Fields{} << "FlipVertical (videoclip)" << 24;
        // The typed top value lands second of the four numbers, and the colour is added as a named
        // argument.
        QTest::newRow("borders") << "Borders" << "" << Fields{{"txtBroderTop", "12"}, {"txtBroderColor", "255"}}
                                 << "AddBorders (videoclip, 0, 12, 0, 0, color=255)" << 25;
        QTest::newRow("crop initial") << "Crop" << "" << Fields{} << "Crop (videoclip, 0, 0, 0, 0)" << 26;
        // An emptied number box is written as an empty argument, giving "Crop (videoclip, , 0, 0,
        // 0)".
        QTest::newRow("crop empty left") << "Crop" << "" << Fields{{"txtCropLeft", ""}} << "Crop (videoclip, , 0, 0, 0)"
                                         << 26;
        QTest::newRow("letterbox x1") << "Letterbox" << "" << Fields{{"txtLetterboxX1", "16"}}
                                      << "Letterbox (videoclip, 0, 0, x1=16)" << 27;
        // -1 is accepted because number boxes take "-" as well as digits.
        QTest::newRow("blur") << "Blur" << "" << Fields{{"txtBlurAmount", "-1"}} << "Blur (videoclip, -1)" << 28;
        QTest::newRow("sharpen") << "Sharpen" << "" << Fields{} << "Sharpen (videoclip, 0)" << 29;
        // When left as it opens, the Fade page gives FadeIn with 100 frames, colour 0 and 24.0
        // fps.
        QTest::newRow("fade initial") << "Fade" << "" << Fields{} << "FadeIn (videoclip, 100, color=0, fps=24.0)" << 30;
        QTest::newRow("fade out") << "Fade" << "ptnFadeOut" << Fields{{"txtFadeFrames", "25"}}
                                  << "FadeOut (videoclip, 25, color=0, fps=24.0)" << 30;
        QTest::newRow("audio dub") << "AudioDub" << "" << Fields{{"txtAudioDubWavFile", "/m/dub.wav"}}
                                   << "WavSource (\"/m/dub.wav\")" << 17;
    }
    void okLineAndReadBack()
    {
        QFETCH(QString, page);
        QFETCH(QString, option);
        QFETCH(Fields, typed);
        QFETCH(QString, line);
        QFETCH(int, icon);
        EffectsCreator creator;
        QPointer<gavs_frmFilters> window = openOn(creator, page);
        QCOMPARE(window->VisiblePage(), page);
        QCOMPARE(window->lblTitle->text(), page);
        if (!option.isEmpty())
            window->option(option)->click();
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            window->box(it.key())->setText(it.value());
        // The fields are taken before OK, because OK destroys the window. They are compared later
        // with a window that reads the line back.
        const EffectFields shown = window->CurrentFields();
        QTest::mouseClick(window->cmdOK, Qt::LeftButton);
        QTRY_VERIFY(window.isNull()); // unloaded by OK
        // One OK adds exactly one row, and that row is left selected.
        QCOMPARE(creator.effects()->Rows(), 1);
        QCOMPARE(creator.effects()->Line(1), line);
        QCOMPARE(creator.effects()->Icon(1), icon);
        QCOMPARE(creator.effects()->SelectedRow(), 1);

        // The read-back window opens in edit mode with no page. SetFunction has to pick the page
        // from the line alone.
        QPointer<gavs_frmFilters> again = openOn(creator, QString(), true);
        again->SetFunction(line);
        QCOMPARE(again->VisiblePage(), page);
        // Equal field sets show the round trip: line → page, option and boxes match what was shown
        // before OK.
        QCOMPARE(again->CurrentFields(), shown);
        again->close();
    }

    void onlyTheVisiblePageIsShown()
    {
        EffectsCreator creator;
        QPointer<gavs_frmFilters> window = openOn(creator, QStringLiteral("Letterbox"));
        // Only the chosen page's frame is visible, and the tree is hidden as well.
        QVERIFY(window->findChild<QWidget *>(QStringLiteral("froLetterbox"))->isVisible());
        for (const char *other : {"froCrop", "froRotates", "froAudioDub"})
            QVERIFY(!window->findChild<QWidget *>(QLatin1String(other))->isVisible());
        QVERIFY(!window->cTreeView1->isVisible());
        // A line whose name has no page selects none and OK stores nothing.
        QPointer<gavs_frmFilters> none = openOn(creator, QString(), true);
        none->SetFunction(QStringLiteral("Tweak (videoclip, hue=10)"));
        QCOMPARE(none->VisiblePage(), QString());
        none->cmdOK->click();
        // The first window never pressed OK, so the list is still empty and this OK added nothing.
        QCOMPARE(creator.effects()->Rows(), 0);
        window->close();
    }

    void subtitleNeedsText()
    {
        // ScriptedDialogs collects message texts and returns prepared answers instead of showing
        // dialogs.
        ScriptedDialogs dialogs;
        EffectsCreator creator;
        QPointer<gavs_frmFilters> window = openOn(creator, QStringLiteral("SubTitle"));
        // The subtitle box opens holding "Text", so it has to be cleared to reach the refusal.
        QCOMPARE(window->box(QStringLiteral("txtSubTitleText"))->text(), QStringLiteral("Text"));
        window->box(QStringLiteral("txtSubTitleText"))->clear();
        window->cmdOK->click();
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("SubTitle text must be specified.")});
        // After the message the window stays open, so the user can correct the text.
        QVERIFY(!window.isNull());
        QVERIFY(window->isVisible());
        QCOMPARE(creator.effects()->Rows(), 0);
        window->close();
    }

    // Three double quotes in a row cannot be written into a script: the
    // window says so and puts the focus on the box that holds them.
    void tripleQuotesAreRefusedInTheirBox()
    {
        ScriptedDialogs dialogs;
        EffectsCreator creator;
        QPointer<gavs_frmFilters> window = openOn(creator, QStringLiteral("SubTitle"));
        QLineEdit *font = window->box(QStringLiteral("txtSubTitleFont"));
        font->setText(QStringLiteral("Sans\"\"\""));
        window->cmdOK->click();
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("A text cannot hold three double quotes in a row.")});
        QVERIFY(!window.isNull());
        QCOMPARE(window->focusWidget(), font);
        QCOMPARE(creator.effects()->Rows(), 0);
        // One quote is written in triple quotes and stored.
        font->setText(QStringLiteral("Sans \"Mono\""));
        window->cmdOK->click();
        QTRY_VERIFY(window.isNull());
        QCOMPARE(creator.effects()->Rows(), 1);
        // The font value Sans "Mono" is wrapped in three quotes on each side, giving font="""Sans
        // "Mono"""". The subtitle text is still the initial "Text".
        QCOMPARE(creator.effects()->Line(1),
                 QStringLiteral("Subtitle (videoclip, \"Text\", font=\"\"\"Sans \"Mono\"\"\"\")"));
    }

    // Number boxes take digits and "-" only; colour boxes take no typing,
    // and a click sets the chosen colour as an RGB number.
    void numberBoxesRefuseOtherKeys()
    {
        EffectsCreator creator;
        QPointer<gavs_frmFilters> window = openOn(creator, QStringLiteral("Fade"));
        // Waiting for the window to be shown lets focus and key events reach the box.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QLineEdit *frames = window->box(QStringLiteral("txtFadeFrames"));
        frames->setFocus();
        frames->setText(QStringLiteral("1"));
        // swallowedCount is a shared counter, so it is read first and only this test's keys are
        // counted.
        const int before = NumberKeyFilter::swallowedCount();
        QTest::keyClicks(frames, QStringLiteral(".a"));
        QCOMPARE(frames->text(), QStringLiteral("1"));
        QCOMPARE(NumberKeyFilter::swallowedCount(), before + 2);
        // Each of "." and "a" is swallowed, so the count rises by two and the hint tooltip
        // appears.
        QCOMPARE(QToolTip::text(), QStringLiteral("Numbers only."));
        QTest::keyClicks(frames, QStringLiteral("-2-"));
        // "-" is accepted in any position and more than once. The filter checks single keys, not
        // whether the text is a valid number.
        QCOMPARE(frames->text(), QStringLiteral("1-2-"));
        // Every number box of every page carries the filter; text boxes do not.
        for (const char *name : {"txtSubTitleX", "txtSubTitleY", "txtSubTitleSize", "txtSubTitleFirstFrame",
                                 "txtSubTitleLastFrame", "txtBroderLeft", "txtBroderBottom", "txtCropWidth",
                                 "txtLetterboxX2", "txtBlurAmount", "txtSharpenAmount", "txtFadeFps"}) {
            // Boxes on pages other than Fade are reached through the same window even though they
            // are hidden. "4q." must leave only "4" in each.
            QLineEdit *box = window->box(QLatin1String(name));
            box->setText(QString());
            QTest::keyClicks(box, QStringLiteral("4q."));
            QVERIFY2(box->text() == QStringLiteral("4"), name);
        }
        QLineEdit *font = window->box(QStringLiteral("txtSubTitleFont"));
        font->setText(QString());
        // A text box such as the font box takes letters and spaces, with no filter.
        QTest::keyClicks(font, QStringLiteral("Sans 2"));
        QCOMPARE(font->text(), QStringLiteral("Sans 2"));
        window->close();
    }

    void colourBoxes_data()
    {
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<qint64>("chosen"); // system colour value, -1 = cancelled
        QTest::addColumn<QString>("text");
        // Green, 0x00FF00, becomes 65280 = 255 × 256.
        QTest::newRow("green") << "txtFadeColor" << qint64(0x00FF00) << "65280";
        // The dialog value 0x0000FF becomes 16711680 = 255 × 65536: the dialog holds red in its
        // lowest byte, while the box text holds it in its highest.
        QTest::newRow("red") << "txtSubTitleColor" << qint64(0x0000FF) << "16711680";
        QTest::newRow("blue") << "txtBroderColor" << qint64(0xFF0000) << "255";
        QTest::newRow("white") << "txtLetterboxColor" << qint64(0xFFFFFF) << "16777215";
        // A cancelled dialog leaves the text at "0" and the background unchanged.
        QTest::newRow("cancelled") << "txtFadeColor" << qint64(-1) << "0";
    }
    void colourBoxes()
    {
        QFETCH(QString, boxName);
        QFETCH(qint64, chosen);
        QFETCH(QString, text);
        ScriptedDialogs dialogs;
        // The one queued answer is used by the single colour dialog that the click opens.
        dialogs.colorAnswers << chosen;
        EffectsCreator creator;
        QPointer<gavs_frmFilters> window = openOn(creator, QString());
        QLineEdit *box = window->box(boxName);
        // The box is read-only, so its value can only change through the dialog.
        QVERIFY(box->isReadOnly());
        const QColor before = box->palette().color(QPalette::Base);
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(dialogs.count(QStringLiteral("color")), 1);
        QCOMPARE(box->text(), text);
        if (chosen >= 0) {
            const QColor shown = box->palette().color(QPalette::Base);
            // The background colour must match the number, by the same red × 65536 + green × 256 +
            // blue rule.
            QCOMPARE(shown.red() * 65536 + shown.green() * 256 + shown.blue(), text.toInt());
        } else {
            QCOMPARE(box->palette().color(QPalette::Base), before);
        }
        window->close();
    }

    // Editing writes into the selected row; Cancel leaves it as it was.
    void editAndCancel()
    {
        EffectsCreator creator;
        // Three rows are stored directly, and row 2 is selected so that the edit window has a
        // target.
        creator.StoreEffect(QStringLiteral("Reverse (videoclip)"), 23, false);
        creator.StoreEffect(QStringLiteral("TurnRight (videoclip)"), 21, false);
        creator.StoreEffect(QStringLiteral("Blur (videoclip, 1)"), 28, false);
        creator.effects()->SelectRow(2);

        QPointer<gavs_frmFilters> edit = openOn(creator, QString(), true);
        edit->SetFunction(QStringLiteral("TurnRight (videoclip)"));
        QCOMPARE(edit->VisiblePage(), QStringLiteral("Rotates"));
        QVERIFY(edit->option(QStringLiteral("ptnTurnRight"))->isChecked());
        edit->cmdOK->click();
        // OK replaced row 2 in place: the list still has three lines, and row 2 keeps icon 21.
        QCOMPARE(creator.effects()->Lines(),
                 (QStringList{"Reverse (videoclip)", "TurnRight (videoclip)", "Blur (videoclip, 1)"}));
        QCOMPARE(creator.effects()->Icon(2), 21);

        creator.effects()->SelectRow(3);
        QPointer<gavs_frmFilters> cancel = openOn(creator, QString(), true);
        cancel->SetFunction(QStringLiteral("Blur (videoclip, 1)"));
        cancel->box(QStringLiteral("txtBlurAmount"))->setText(QStringLiteral("0"));
        // Cancel discards every change, even a click on an option of another page.
        cancel->option(QStringLiteral("ptnTurn180"))->click();
        QTest::mouseClick(cancel->cmdCancel, Qt::LeftButton);
        QTRY_VERIFY(cancel.isNull());
        QCOMPARE(creator.effects()->Line(3), QStringLiteral("Blur (videoclip, 1)"));

        // OK writes into the row selected at that moment.
        QPointer<gavs_frmFilters> moved = openOn(creator, QString(), true);
        moved->SetFunction(QStringLiteral("Blur (videoclip, 1)"));
        moved->box(QStringLiteral("txtBlurAmount"))->setText(QStringLiteral("-1"));
        // The selection moves while the window is open. OK then writes into row 1, not into row 3,
        // which was selected when the window opened.
        creator.effects()->SelectRow(1);
        moved->cmdOK->click();
        QCOMPARE(creator.effects()->Lines(),
                 (QStringList{"Blur (videoclip, -1)", "TurnRight (videoclip)", "Blur (videoclip, 1)"}));
    }

    // The AudioDub page sets the creator's AudioDubEx choice on OK and shows
    // it when a WavSource line is edited.
    void audioDubExChoice()
    {
        ScriptedDialogs dialogs;
        // One file-open answer is queued; cmdPath's click uses it.
        dialogs.openAnswers << QStringList{QStringLiteral("/music/dub.wav")};
        EffectsCreator creator;
        QPointer<gavs_frmFilters> window = openOn(creator, QStringLiteral("AudioDub"));
        QVERIFY(!window->chkAudioDubEx->isChecked());
        window->cmdPath->click();
        // The file dialog is asked with this title and this filter.
        QCOMPARE(dialogs.asked.last().text, QStringLiteral("Add WAV file"));
        QCOMPARE(dialogs.asked.last().filter, QStringLiteral("Audio Wav File (*.wav)"));
        QCOMPARE(window->box(QStringLiteral("txtAudioDubWavFile"))->text(), QStringLiteral("/music/dub.wav"));
        window->chkAudioDubEx->setChecked(true);
        window->cmdOK->click();
        QVERIFY(creator.g_bAudioDubEx);
        QCOMPARE(creator.effects()->Line(1), QStringLiteral("WavSource (\"/music/dub.wav\")"));
        // With the flag set, CreateAVS ends the script with an AudioDubEx return line.
        QVERIFY(creator.CreateAVS().endsWith(QStringLiteral("return AudioDubEx(videoclip, audio)")));

        QPointer<gavs_frmFilters> edit = openOn(creator, QString(), true);
        edit->SetFunction(creator.effects()->Line(1));
        QVERIFY(edit->chkAudioDubEx->isChecked());
        edit->chkAudioDubEx->setChecked(false);
        edit->cmdOK->click();
        // Unchecking the box while editing clears the creator's flag.
        QVERIFY(!creator.g_bAudioDubEx);
        // Cancelling the WAV dialog changes nothing.
        QPointer<gavs_frmFilters> again = openOn(creator, QString(), true);
        again->SetFunction(creator.effects()->Line(1));
        // The only queued answer was used by the first click, so this click gets none.
        again->cmdPath->click();
        QCOMPARE(again->box(QStringLiteral("txtAudioDubWavFile"))->text(), QStringLiteral("/music/dub.wav"));
        again->close();
    }
};

// QTEST_MAIN creates the application object and runs the slots in the order they are declared.
QTEST_MAIN(TestEffectsFilters)
#include "tst_effectsfilters.moc"
