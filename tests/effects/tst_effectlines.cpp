// Effect lines and script texts without a window: the exact line of every
// page, reading it back, the script text of the two lists and reading a
// script file back into them.

#include "base/AppPaths.h"
#include "effects/AvsScript.h"
#include "effects/EffectLines.h"
#include "effects/EffectsCreator.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using Fields = QMap<QString, QString>;
// The alias keeps the comma of QMap<QString, QString> out of the macro argument. Registering the
// type lets QTest::addColumn and QFETCH carry a whole map of box texts in one data column.
Q_DECLARE_METATYPE(Fields)

namespace {

} // namespace

// Each data-driven test pairs a _data slot, which fills a table of named rows, with the slot of
// the same name, which QtTest runs once per row. No test opens a window: the line builder, line
// reader, icon lookup, script writer and reader and the effects list are called directly.
class TestEffectLines : public QObject
{
    Q_OBJECT

private slots:
    // Each page's line from its boxes, and the same page, option and boxes
    // read back from that line.
    void pageLineAndRoundTrip_data()
    {
        // The page name is handed to InitialEffectFields. The option is stored in fields.option
        // and is empty for pages without one.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("option");
        // Only the boxes listed here are set over the initial texts. Every other box keeps its
        // initial text, and the round trip must bring that text back too.
        QTest::addColumn<Fields>("changed");
        // The exact line expected from BuildEffectLine, and the icon id it returns with it.
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("icon");

        // On this page the option alone picks the function name. All three rows share icon 21.
        QTest::newRow("turn left") << "Rotates" << "ptnTurnLeft" << Fields{} << "TurnLeft (videoclip)" << 21;
        QTest::newRow("turn right") << "Rotates" << "ptnTurnRight" << Fields{} << "TurnRight (videoclip)" << 21;
        QTest::newRow("turn 180") << "Rotates" << "ptnTurn180" << Fields{} << "Turn180 (videoclip)" << 21;
        QTest::newRow("subtitle text only")
            << "SubTitle" << "" << Fields{{"txtSubTitleText", "Hi"}} << "Subtitle (videoclip, \"Hi\")" << 22;
        // The map iterates in key order (Color, Font, Text, X), yet the line reads x, font,
        // text_color. The builder, not the map, fixes the keyword order. Fonts are quoted, numbers
        // are bare, and unset boxes are left out.
        QTest::newRow("subtitle some") << "SubTitle" << ""
                                       << Fields{{"txtSubTitleText", "Hello"},
                                                 {"txtSubTitleX", "10"},
                                                 {"txtSubTitleFont", "Arial"},
                                                 {"txtSubTitleColor", "16777215"}}
                                       << "Subtitle (videoclip, \"Hello\", x=10, font=\"Arial\", text_color=16777215)"
                                       << 22;
        // All eight boxes give the full keyword order: x, y, font, size, text_color, first_frame,
        // last_frame.
        QTest::newRow("subtitle all") << "SubTitle" << ""
                                      << Fields{{"txtSubTitleText", "A b"},     {"txtSubTitleX", "-4"},
                                                {"txtSubTitleY", "20"},         {"txtSubTitleFont", "DejaVu Sans"},
                                                {"txtSubTitleSize", "24"},      {"txtSubTitleColor", "255"},
                                                {"txtSubTitleFirstFrame", "5"}, {"txtSubTitleLastFrame", "50"}}
                                      << "Subtitle (videoclip, \"A b\", x=-4, y=20, font=\"DejaVu Sans\", size=24, "
                                         "text_color=255, first_frame=5, last_frame=50)"
                                      << 22;
        // A comma inside plain quotes stays part of the text, so the reader must not split on it.
        QTest::newRow("subtitle comma in text")
            << "SubTitle" << "" << Fields{{"txtSubTitleText", "Hello, world"}, {"txtSubTitleY", "3"}}
            << "Subtitle (videoclip, \"Hello, world\", y=3)" << 22;
        // A text holding a double quote is written in triple quotes, which
        // the script reader reads; commas inside stay in the text.
        QTest::newRow("subtitle quotes in text")
            << "SubTitle" << "" << Fields{{"txtSubTitleText", "say \"hi\", then \"bye\""}, {"txtSubTitleY", "3"}}
            << "Subtitle (videoclip, \"\"\"say \"hi\", then \"bye\"\"\"\", y=3)" << 22;
        // One lone quote mark is enough to switch to triple quotes. The comma after it still
        // belongs to the text.
        QTest::newRow("subtitle odd quote and comma")
            << "SubTitle" << "" << Fields{{"txtSubTitleText", "12\" screen, wide"}, {"txtSubTitleX", "1"}}
            << "Subtitle (videoclip, \"\"\"12\" screen, wide\"\"\", x=1)" << 22;
        // A text that begins and ends with a quote gives four quotes at each end: the three
        // delimiters plus the text's own. The font box follows the same rule.
        QTest::newRow("subtitle quotes at both ends")
            << "SubTitle" << ""
            << Fields{{"txtSubTitleText", "\"quoted\""}, {"txtSubTitleFont", "A \"b\", c"}, {"txtSubTitleSize", "9"}}
            << "Subtitle (videoclip, \"\"\"\"quoted\"\"\"\", font=\"\"\"A \"b\", c\"\"\", size=9)" << 22;
        // The AudioDub page writes a WavSource line with icon 17. Its path is quoted by the same
        // rule as subtitle texts.
        QTest::newRow("audio dub, quote in path")
            << "AudioDub" << "" << Fields{{"txtAudioDubWavFile", "/music/\"live\", 1.wav"}}
            << "WavSource (\"\"\"/music/\"live\", 1.wav\"\"\")" << 17;
        QTest::newRow("reverse") << "Reverse" << "" << Fields{} << "Reverse (videoclip)" << 23;
        QTest::newRow("flip horizontal") << "Flip" << "ptnFlipHorizontal" << Fields{} << "FlipHorizontal (videoclip)" << 24;
        QTest::newRow("flip vertical") << "Flip" << "ptnFlipVertical" << Fields{} << "FlipVertical (videoclip)" << 24;
        // With no boxes changed, all four numbers are the initial "0".
        QTest::newRow("borders initial") << "Borders" << "" << Fields{} << "AddBorders (videoclip, 0, 0, 0, 0)" << 25;
        // Bottom, set to 16, lands in the fourth position, between left and the untouched top and
        // right. The color keyword appears only because its box is set.
        QTest::newRow("borders colour")
            << "Borders" << ""
            << Fields{{"txtBroderLeft", "8"}, {"txtBroderBottom", "16"}, {"txtBroderColor", "16711680"}}
            << "AddBorders (videoclip, 8, 0, 0, 16, color=16711680)" << 25;
        QTest::newRow("crop initial") << "Crop" << "" << Fields{} << "Crop (videoclip, 0, 0, 0, 0)" << 26;
        // An empty box is written as nothing between two commas. It must read back as an empty
        // box, not as its initial text.
        QTest::newRow("crop empty box") << "Crop" << "" << Fields{{"txtCropLeft", ""}, {"txtCropHeight", "-8"}}
                                        << "Crop (videoclip, , 0, 0, -8)" << 26;
        // Top and bottom are always positional. x1, x2 and color appear as keywords only when set.
        QTest::newRow("letterbox x1") << "Letterbox" << "" << Fields{{"txtLetterboxX1", "16"}}
                                      << "Letterbox (videoclip, 0, 0, x1=16)" << 27;
        QTest::newRow("letterbox all") << "Letterbox" << ""
                                       << Fields{{"txtLetterboxTop", "20"},
                                                 {"txtLetterboxBottom", "30"},
                                                 {"txtLetterboxX1", "4"},
                                                 {"txtLetterboxX2", "6"},
                                                 {"txtLetterboxColor", "65280"}}
                                       << "Letterbox (videoclip, 20, 30, x1=4, x2=6, color=65280)" << 27;
        QTest::newRow("letterbox x2 and colour")
            << "Letterbox" << "" << Fields{{"txtLetterboxX2", "6"}, {"txtLetterboxColor", "1"}}
            << "Letterbox (videoclip, 0, 0, x2=6, color=1)" << 27;
        QTest::newRow("blur") << "Blur" << "" << Fields{{"txtBlurAmount", "1"}} << "Blur (videoclip, 1)" << 28;
        QTest::newRow("sharpen") << "Sharpen" << "" << Fields{} << "Sharpen (videoclip, 0)" << 29;
        // Fade always writes color, even when it is empty, as in the next row's "color=,". It also
        // always writes fps=24.0. The initial frame count is 100.
        QTest::newRow("fade in initial") << "Fade" << "ptnFadeIn" << Fields{}
                                         << "FadeIn (videoclip, 100, color=0, fps=24.0)" << 30;
        QTest::newRow("fade out empty colour")
            << "Fade" << "ptnFadeOut" << Fields{{"txtFadeFrames", "50"}, {"txtFadeColor", ""}}
            << "FadeOut (videoclip, 50, color=, fps=24.0)" << 30;
        // Without a double quote in the path, plain quotes are used and the comma stays inside
        // them.
        QTest::newRow("audio dub") << "AudioDub" << "" << Fields{{"txtAudioDubWavFile", "/music/dub, take 2.wav"}}
                                   << "WavSource (\"/music/dub, take 2.wav\")" << 17;
    }
    void pageLineAndRoundTrip()
    {
        QFETCH(QString, page);
        QFETCH(QString, option);
        QFETCH(Fields, changed);
        QFETCH(QString, line);
        QFETCH(int, icon);
        // Starting from the initial texts is what lets unchanged boxes match after the round trip.
        EffectFields fields = InitialEffectFields(page);
        QCOMPARE(fields.page, page);
        fields.option = option;
        for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
            // This fails with the key's name if a row sets a box the page does not have. Otherwise
            // operator[] would quietly add a new entry.
            QVERIFY2(fields.fields.contains(it.key()), qPrintable(it.key()));
            fields.fields[it.key()] = it.value();
        }
        const BuiltEffectLine built = BuildEffectLine(fields);
        QCOMPARE(built.line, line);
        QCOMPARE(built.icon, icon);
        // An empty problem means the builder accepted the boxes.
        QCOMPARE(built.problem, QString());
        // The expected line is parsed; it equals built.line by the comparison above. The whole map
        // must match, so boxes absent from the line must come back as their initial texts.
        const EffectFields back = ParseEffectLine(line);
        QCOMPARE(back.page, fields.page);
        QCOMPARE(back.option, fields.option);
        QCOMPARE(back.fields, fields.fields);
    }

    // A subtitle needs text. Another filled box does not make up for it, and the builder returns
    // no line, only the problem.
    void subtitleWithoutTextGivesNoLine()
    {
        EffectFields fields = InitialEffectFields(QStringLiteral("SubTitle"));
        fields.fields[QStringLiteral("txtSubTitleText")].clear();
        fields.fields[QStringLiteral("txtSubTitleX")] = QStringLiteral("4");
        const BuiltEffectLine built = BuildEffectLine(fields);
        QCOMPARE(built.line, QString());
        QCOMPARE(built.problem, QStringLiteral("SubTitle text must be specified."));
    }

    // Three double quotes in a row have no written form: the window refuses
    // them in the box that holds them.
    void tripleQuoteIsRefused_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("box");
        QTest::newRow("subtitle text") << "SubTitle" << "txtSubTitleText";
        QTest::newRow("font") << "SubTitle" << "txtSubTitleFont";
        QTest::newRow("wav path") << "AudioDub" << "txtAudioDubWavFile";
    }
    void tripleQuoteIsRefused()
    {
        QFETCH(QString, page);
        QFETCH(QString, box);
        EffectFields fields = InitialEffectFields(page);
        // The three quotes sit inside other text, so the check looks anywhere in the box, not just
        // at its ends.
        fields.fields[box] = QStringLiteral("a \"\"\" b");
        const BuiltEffectLine built = BuildEffectLine(fields);
        QCOMPARE(built.line, QString());
        QCOMPARE(built.problem, QStringLiteral("A text cannot hold three double quotes in a row."));
        // problemBox names the box that holds the quotes, not only the fact that one does.
        QCOMPARE(built.problemBox, box);
    }

    // Lines from elsewhere: a box the line does not give keeps its initial
    // text, a name without a page gives no page, keyword arguments are
    // found in any order.
    void foreignLines_data()
    {
        // The expected column lists only boxes that differ from the initial texts. The test
        // rebuilds the full map from InitialEffectFields.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("page");
        QTest::addColumn<Fields>("expected"); // boxes that differ from the initial texts

        // An unknown function gives an empty page. Its fields are compared with whatever
        // InitialEffectFields gives for an empty page.
        QTest::newRow("unknown name") << "Tweak (videoclip, hue=10)" << "" << Fields{};
        QTest::newRow("no parenthesis") << "Crop" << "" << Fields{};
        QTest::newRow("empty") << "" << "" << Fields{};
        // Name matching is case-sensitive: "crop" finds no page.
        QTest::newRow("name case differs") << "crop (videoclip, 1, 2, 3, 4)" << "" << Fields{};
        // With only one positional argument, left becomes 8 and the other three boxes keep their
        // initial texts.
        QTest::newRow("crop missing pieces") << "Crop (videoclip, 8)" << "Crop" << Fields{{"txtCropLeft", "8"}};
        // The last character is taken for the closing parenthesis.
        QTest::newRow("crop no closing") << "Crop (videoclip, 8, 24" << "Crop"
                                         << Fields{{"txtCropLeft", "8"}, {"txtCropTop", "2"}};
        // Empty parentheses still find the page. The amount keeps its initial text.
        QTest::newRow("blur no arguments") << "Blur ()" << "Blur" << Fields{};
        // Keywords are matched by name, so their order in the line does not matter.
        QTest::newRow("letterbox keywords swapped") << "Letterbox (videoclip, 1, 2, color=7, x2=5, x1=3)" << "Letterbox"
                                                    << Fields{{"txtLetterboxTop", "1"},
                                                              {"txtLetterboxBottom", "2"},
                                                              {"txtLetterboxX1", "3"},
                                                              {"txtLetterboxX2", "5"},
                                                              {"txtLetterboxColor", "7"}};
        QTest::newRow("subtitle keywords swapped") << "Subtitle (videoclip, \"t\", last_frame=9, size=12, y=2)"
                                                   << "SubTitle"
                                                   << Fields{{"txtSubTitleText", "t"},
                                                             {"txtSubTitleLastFrame", "9"},
                                                             {"txtSubTitleSize", "12"},
                                                             {"txtSubTitleY", "2"}};
        // Keyword-looking text inside a quoted value is not split. X and Y keep their initial
        // texts, and the font gets the whole "x=1, y=2".
        QTest::newRow("subtitle keyword text in font")
            << "Subtitle (videoclip, \"a\", font=\"x=1, y=2\")" << "SubTitle"
            << Fields{{"txtSubTitleText", "a"}, {"txtSubTitleFont", "x=1, y=2"}};
        // A lone quote inside plain quotes is kept: only the outer pair is removed.
        QTest::newRow("wav path with quote")
            << "WavSource (\"/a\"b.wav\")" << "AudioDub" << Fields{{"txtAudioDubWavFile", "/a\"b.wav"}};
        // The page is found, but with no argument the path keeps its initial text.
        QTest::newRow("wav too short") << "WavSource ()" << "AudioDub" << Fields{};
    }
    void foreignLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, page);
        QFETCH(Fields, expected);
        const EffectFields parsed = ParseEffectLine(line);
        QCOMPARE(parsed.page, page);
        // For an empty page this compares against the fields of the empty page. An unmatched line
        // must give exactly those.
        EffectFields wanted = InitialEffectFields(page);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            wanted.fields[it.key()] = it.value();
        QCOMPARE(parsed.fields, wanted.fields);
    }

    void iconOfLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("icon");
        // A line naming no known effect gives icon 0.
        QTest::newRow("nothing") << "Tweak (videoclip)" << 0;
        QTest::newRow("turn") << "Turn180 (videoclip)" << 21;
        QTest::newRow("subtitle") << "Subtitle (videoclip, \"Hi\")" << 22;
        // The line is a Subtitle, yet Blur's icon 28 is expected rather than Subtitle's 22,
        // because the text names Blur.
        QTest::newRow("subtitle naming blur") << "Subtitle (videoclip, \"Blur\")" << 28;
        QTest::newRow("borders") << "AddBorders (videoclip, 0, 0, 0, 0)" << 25;
        QTest::newRow("letterbox") << "Letterbox (videoclip, 0, 0)" << 27;
        QTest::newRow("fade out") << "FadeOut (videoclip, 1, color=0, fps=24.0)" << 30;
        // Unlike the subtitle row above, a WavSource line keeps its own icon 17 even though its
        // path names Fade and Crop.
        QTest::newRow("wav in a fade folder") << "WavSource (\"/Fade/Crop.wav\")" << 17;
    }
    void iconOfLine()
    {
        QFETCH(QString, line);
        QFETCH(int, icon);
        QCOMPARE(GetIconEffectIdByName(line), icon);
    }

    // The script text of the two lists, exactly, and what reading it back
    // gives: the video paths and the video effect lines.
    void scriptText_data()
    {
        QTest::addColumn<QStringList>("videos");
        QTest::addColumn<QStringList>("effects");
        // audioDubEx chooses AudioDubEx over AudioDub in the return line. It matters only when an
        // audio line exists.
        QTest::addColumn<bool>("audioDubEx");
        QTest::addColumn<QString>("text");
        // Only the lines assigned to videoclip are read back as effects. WavSource lines are not.
        QTest::addColumn<QStringList>("effectsBack");

        // Lines end in CR LF with none after the last. The effects section is left empty, and the
        // clip is returned as is.
        QTest::newRow("one video, no effects")
            << QStringList{"/clips/a.avi"} << QStringList{} << false
            << "#The files:\r\nFile1 = Directshowsource(\"/clips/a.avi\")\r\nvideoclip = File1\r\n\r\n#The effects:\r\n"
               "\r\n#Return the results:\r\nreturn videoclip"
            << QStringList{};
        // An empty list leaves "videoclip = " with nothing after it. Its effect line still
        // follows.
        QTest::newRow("empty video list")
            << QStringList{} << QStringList{"Reverse (videoclip)"} << false
            << "#The files:\r\nvideoclip = \r\n\r\n#The effects:\r\nvideoclip = Reverse (videoclip)\r\n\r\n"
               "#Return the results:\r\nreturn videoclip"
            << QStringList{"Reverse (videoclip)"};
        // Each video becomes a FileN line, and the files are joined with ++. A WavSource line is
        // assigned to audio instead of videoclip, and the return wraps both in AudioDub.
        // Backslashes in the paths are written unchanged.
        QTest::newRow("audio dub")
            << QStringList{"D:\\clips\\a.avi", "D:\\clips\\b.mpg"}
            << QStringList{"Crop (videoclip, 8, 0, 0, 0)", "WavSource (\"D:\\music\\dub.wav\")"} << false
            << "#The files:\r\nFile1 = Directshowsource(\"D:\\clips\\a.avi\")\r\n"
               "File2 = Directshowsource(\"D:\\clips\\b.mpg\")\r\nvideoclip = File1 ++ File2\r\n\r\n#The effects:\r\n"
               "videoclip = Crop (videoclip, 8, 0, 0, 0)\r\naudio = WavSource (\"D:\\music\\dub.wav\")\r\n\r\n"
               "#Return the results:\r\nreturn AudioDub(videoclip, audio)"
            << QStringList{"Crop (videoclip, 8, 0, 0, 0)"};
        // The effects keep their order, even with the audio line first.
        QTest::newRow("audio dub ex")
            << QStringList{"/v/a.mkv"} << QStringList{"WavSource (\"/m.wav\")", "Blur (videoclip, 1)"} << true
            << "#The files:\r\nFile1 = Directshowsource(\"/v/a.mkv\")\r\nvideoclip = File1\r\n\r\n#The effects:\r\n"
               "audio = WavSource (\"/m.wav\")\r\nvideoclip = Blur (videoclip, 1)\r\n\r\n"
               "#Return the results:\r\nreturn AudioDubEx(videoclip, audio)"
            << QStringList{"Blur (videoclip, 1)"};
        // The flag alone, without a WavSource line, leaves the plain return.
        QTest::newRow("flag without audio line")
            << QStringList{"/v/a.mkv"} << QStringList{"Turn180 (videoclip)"} << true
            << "#The files:\r\nFile1 = Directshowsource(\"/v/a.mkv\")\r\nvideoclip = File1\r\n\r\n#The effects:\r\n"
               "videoclip = Turn180 (videoclip)\r\n\r\n#Return the results:\r\nreturn videoclip"
            << QStringList{"Turn180 (videoclip)"};
        // The accented path must survive the file's UTF-8 bytes on the way back.
        QTest::newRow("subtitle naming blur, accented path")
            << QStringList{QStringLiteral("/v/été à Zürich.mp4")} << QStringList{"Subtitle (videoclip, \"Blur\")"} << false
            << QStringLiteral("#The files:\r\nFile1 = Directshowsource(\"/v/été à Zürich.mp4\")\r\nvideoclip = File1\r\n\r\n"
                              "#The effects:\r\nvideoclip = Subtitle (videoclip, \"Blur\")\r\n\r\n"
                              "#Return the results:\r\nreturn videoclip")
            << QStringList{"Subtitle (videoclip, \"Blur\")"};
    }
    void scriptText()
    {
        QFETCH(QStringList, videos);
        QFETCH(QStringList, effects);
        QFETCH(bool, audioDubEx);
        QFETCH(QString, text);
        QFETCH(QStringList, effectsBack);
        QCOMPARE(AvsScript::CreateAVS(videos, effects, audioDubEx), text);

        // Written as a file (a final CR LF added) and read back.
        TestEnvironment env;
        const QString path = env.path(QStringLiteral("script.avs"));
        QVERIFY(AvsScript::WriteScriptFile(path, text));
        // The file is the UTF-8 of the text plus one final CR LF.
        QCOMPARE(TestFiles::readAll(path), (text + QStringLiteral("\r\n")).toUtf8());
        AvsScript::Contents back;
        QString error;
        QVERIFY(AvsScript::ReadScriptFile(path, back, error));
        QCOMPARE(back.videoPaths, videos);
        QCOMPARE(back.effectLines, effectsBack);
        // The text read back includes that final CR LF.
        QCOMPARE(back.text, text + QStringLiteral("\r\n"));
    }

    // Scripts not written by the creator: other line ends, NUL bytes, the
    // Windows code page, very long lines.
    void readingOddScripts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("effects");

        // A lone CR ends a line too. The "videoclip = File1" and return lines are not taken as
        // effects.
        QTest::newRow("CR only") << QByteArray("File1 = Directshowsource(\"/a.avi\")\rvideoclip = File1\r"
                                               "videoclip = Crop (videoclip, 1, 2, 3, 4)\rreturn videoclip")
                                 << QStringList{"/a.avi"} << QStringList{"Crop (videoclip, 1, 2, 3, 4)"};
        // A final LF adds no empty effect.
        QTest::newRow("LF only") << QByteArray("File1 = Directshowsource(\"/a.avi\")\nvideoclip = Blur (videoclip, 1)\n")
                                 << QStringList{"/a.avi"} << QStringList{"Blur (videoclip, 1)"};
        // The explicit length 38 keeps the bytes after the NUL. The const char* constructor would
        // stop at it, after 28 bytes. The NUL stays in the decoded path.
        QTest::newRow("NUL byte in a path")
            << QByteArray("File1 = Directshowsource(\"/a\0b.avi\")\r\n", 38)
            << QStringList{QStringLiteral("/a") + QChar(0) + QStringLiteral("b.avi")} << QStringList{};
        // Byte 0xE9 alone is not valid UTF-8. The expected é shows the decoder falling back to the
        // Windows code page.
        QTest::newRow("Windows code page") << QByteArray("File1 = Directshowsource(\"C:\\v\\caf\xe9.avi\")\r\n")
                                           << QStringList{QStringLiteral("C:\\v\\café.avi")} << QStringList{};
        // The same é as two UTF-8 bytes must decode to the same character.
        QTest::newRow("UTF-8") << QByteArray("File1 = Directshowsource(\"/v/caf\xc3\xa9.avi\")\r\n")
                               << QStringList{QStringLiteral("/v/café.avi")} << QStringList{};
        // Blanks inside the quotes belong to the path.
        QTest::newRow("blanks around") << QByteArray("File1 = Directshowsource(\" /a.avi \")  \r\n"
                                                     "  videoclip =   Reverse (videoclip)   \r\n")
                                       << QStringList{"/a.avi "} << QStringList{"Reverse (videoclip)"};
        // An opening quote with no closing one, and a bare call, give no path.
        QTest::newRow("cut source line") << QByteArray("File1 = Directshowsource(\"\r\nDirectshowsource(\r\n")
                                         << QStringList{} << QStringList{};
        // 1 << 20 is 1048576 bytes of 'x', kept whole in one effect line.
        const QByteArray longText(1 << 20, 'x');
        QTest::newRow("megabyte line") << QByteArray("videoclip = Subtitle (videoclip, \"" + longText + "\")\r\n")
                                       << QStringList{}
                                       << QStringList{QStringLiteral("Subtitle (videoclip, \"")
                                                      + QString::fromLatin1(longText) + QStringLiteral("\")")};
    }
    void readingOddScripts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, paths);
        QFETCH(QStringList, effects);
        // Decoding and parsing are tested on bytes alone, with no file involved.
        const AvsScript::Contents contents = AvsScript::ParseScriptText(AvsScript::DecodeScriptBytes(bytes));
        QCOMPARE(contents.videoPaths, paths);
        QCOMPARE(contents.effectLines, effects);
    }

    // A 10 MB script is read whole, line by line, with every line kept.
    void largeScript()
    {
        TestEnvironment env;
        QByteArray bytes = "File1 = Directshowsource(\"/a.avi\")\r\n";
        const QByteArray line = "videoclip = Blur (videoclip, 1)\r\n";
        // The line is 33 bytes, so 10485760 / 33 gives 317750 lines.
        const int lines = 10 * 1024 * 1024 / int(line.size());
        // One reservation avoids regrowing the array 317750 times.
        bytes.reserve(bytes.size() + lines * line.size());
        for (int i = 0; i < lines; ++i)
            bytes += line;
        const QString path = env.path(QStringLiteral("big.avs"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        AvsScript::Contents contents;
        QString error;
        QVERIFY(AvsScript::ReadScriptFile(path, contents, error));
        QCOMPARE(contents.videoPaths, QStringList{QStringLiteral("/a.avi")});
        QCOMPARE(contents.effectLines.size(), lines);
        // Every byte is ASCII and the CR LF pairs are kept, so the text has one QChar per byte.
        QCOMPARE(contents.text.size(), bytes.size());
    }

    void unreadableScriptIsReported()
    {
        TestEnvironment env;
        AvsScript::Contents contents;
        QString error;
        QVERIFY(!AvsScript::ReadScriptFile(env.path(QStringLiteral("none.avs")), contents, error));
        // The message for a missing file says so and names the path.
        QVERIFY(error.contains(QStringLiteral("does not exist")));
        QVERIFY(error.contains(env.path(QStringLiteral("none.avs"))));
        // A folder with a script's name exists but cannot be read as a file. It gets the general
        // read message instead.
        QVERIFY(QDir().mkpath(env.path(QStringLiteral("folder.avs"))));
        QVERIFY(!AvsScript::ReadScriptFile(env.path(QStringLiteral("folder.avs")), contents, error));
        QVERIFY(error.startsWith(QStringLiteral("Could not read the effects script:")));
    }

    void testScriptIsInTheApplicationFolder()
    {
        TestEnvironment env;
        QCOMPARE(AvsScript::TestScriptPath(), AppPaths::applicationFolder() + QStringLiteral("/effects.avs"));
    }

    // The selection after removing rows, and storing lines from the effects
    // window.
    void rowAfterRemoval_data()
    {
        // Rows are counted from 1, and 0 means no row. Every row fits min(max(first, 1), left),
        // with 0 when none are left. For example, 7 and 2 give min(7, 2) = 2.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("selected");
        QTest::newRow("none selected, rows left") << 0 << 3 << 1;
        QTest::newRow("none left") << 2 << 0 << 0;
        QTest::newRow("middle") << 2 << 3 << 2;
        QTest::newRow("was last") << 4 << 3 << 3;
        QTest::newRow("beyond") << 7 << 2 << 2;
    }
    void rowAfterRemoval()
    {
        QFETCH(int, first);
        QFETCH(int, left);
        QFETCH(int, selected);
        QCOMPARE(RowAfterRemoval(first, left), selected);
    }

    void effectsListCommands()
    {
        EffectsCreator creator;
        // A reference into the creator's own list, so the creator's commands show up in it.
        EffectsList &list = *creator.effects();
        creator.StoreEffect(QStringLiteral("Reverse (videoclip)"), 23, false);
        creator.StoreEffect(QStringLiteral("Blur (videoclip, 1)"), 28, false);
        creator.StoreEffect(QStringLiteral("Crop (videoclip, 0, 0, 0, 0)"), 26, false);
        // Three stores leave three rows, and the last one is selected.
        QCOMPARE(list.SelectedRow(), 3); // a new row becomes the selected row
        list.SelectRow(2);
        // With true, the selected row 2, Blur, is replaced in place, including its icon.
        creator.StoreEffect(QStringLiteral("TurnRight (videoclip)"), 21, true);
        QCOMPARE(list.Lines(),
                 (QStringList{"Reverse (videoclip)", "TurnRight (videoclip)", "Crop (videoclip, 0, 0, 0, 0)"}));
        QCOMPARE(list.Icon(2), 21);
        // Removing the selected row 2 leaves Crop as row 2, still selected.
        creator.RemoveEffects();
        QCOMPARE(list.Lines(), (QStringList{"Reverse (videoclip)", "Crop (videoclip, 0, 0, 0, 0)"}));
        QCOMPARE(list.SelectedRow(), 2);
        creator.RemoveEffects();
        // Removing row 2 of two leaves one row, and the selection moves to 1, as
        // RowAfterRemoval(2, 1) gives.
        QCOMPARE(list.SelectedRow(), 1);
        list.Clear();
        creator.StoreEffect(QStringLiteral("Reverse (videoclip)"), 23, true); // editing with no row: nothing
        QCOMPARE(list.Rows(), 0);
        // SetEffects takes icons from the lines themselves. The subtitle naming Blur gets 28, as
        // in iconOfLine.
        creator.SetEffects({QStringLiteral("Subtitle (videoclip, \"Blur\")"), QStringLiteral("Flip (videoclip)")});
        QCOMPARE(list.Icon(1), 28);
        QCOMPARE(list.Icon(2), 24);
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestEffectLines)
#include "tst_effectlines.moc"
