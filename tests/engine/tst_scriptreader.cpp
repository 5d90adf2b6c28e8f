// The effect script reader without media: parsing, evaluation, the clip
// each script describes and its line-numbered errors, against sources whose
// properties a fake opener gives.
#include "engine/script/ScriptPlan.h"

#include <QElapsedTimer>
#include <QtTest>

#include <map>

using namespace avs;

namespace {

// Builds the facts of a video source for the fake opener. With sound it is 48000 Hz stereo;
// without sound both rate and channels are 0, which describesClip reads as "no sound" through its
// sampleRate column.
ClipFacts videoFacts(int w, int h, int fpsNum, double seconds, bool audio)
{
    ClipFacts f;
    f.hasVideo = true;
    f.width = w;
    f.height = h;
    f.fpsNum = fpsNum;
    f.duration = seconds;
    f.hasAudio = audio;
    f.sampleRate = audio ? 48000 : 0;
    f.channels = audio ? 2 : 0;
    return f;
}

// Stands in for real media: open looks the exact path up in a fixed table and copies its facts
// out, or fails with "no such file". Keys are absolute, so a script's relative name only finds an
// entry once it has been resolved against the script folder that load passes.
class FakeOpener : public SourceOpener
{
public:
    FakeOpener()
    {
        m_files["/clips/a.avi"] = videoFacts(320, 240, 25, 10, true);
        m_files["/clips/b.mpg"] = videoFacts(640, 360, 30, 4, false);
        m_files["/clips/long.avi"] = videoFacts(1280, 720, 25, 3600, true);
        // The bytes are é in UTF-8, so this key matches the UTF-8 path in the "UTF-8 path" row
        // byte for byte.
        m_files["/clips/caf\xC3\xA9.avi"] = videoFacts(160, 120, 25, 2, true);
        // A sound-only source. Only audio fields are set, so the picture-effect and splice error
        // rows can test a clip without a picture.
        ClipFacts wav;
        wav.hasAudio = true;
        wav.sampleRate = 44100;
        wav.channels = 2;
        wav.duration = 30;
        m_files["/music/dub.wav"] = wav;
    }
    bool open(const std::string &path, ClipFacts *facts, std::string *why) const override
    {
        // Counted on every call, found or not, so a test can tell how many times the reader opened
        // sources.
        ++opened;
        const auto found = m_files.find(path);
        if (found == m_files.end()) {
            *why = "no such file";
            return false;
        }
        *facts = found->second;
        return true;
    }
    // Mutable because open is const; hugeScript_isReadLinearly reads it after loading.
    mutable int opened = 0;

private:
    std::map<std::string, ClipFacts> m_files;
};

// Loads script text through a new FakeOpener each call. The folder defaults to "/clips", so bare
// names such as "a.avi" resolve to the table's entries.
bool load(const QByteArray &text, ClipPtr *clip, ScriptError *error, const std::string &folder = "/clips")
{
    FakeOpener opener;
    EvalOptions options;
    options.scriptFolder = folder;
    return loadScriptText(text.toStdString(), opener, options, clip, error);
}

} // namespace

class TestScriptReader : public QObject
{
    Q_OBJECT

private slots:
    void describesClip_data();
    void describesClip();
    void errors_data();
    void errors();
    void texts_data();
    void texts();
    void resultNotAClip_data();
    void resultNotAClip();
    void boundsHostileScripts_data();
    void boundsHostileScripts();
    void hugeScript_isReadLinearly();
    void sourcePaths_data();
    void sourcePaths();
};

// Each row names the facts expected of the returned clip. In the first row, a.avi (320x240, 10 s)
// spliced with b.mpg (4 s) keeps the first clip's 320x240 for 14 s. Crop 8 from the left gives
// 312. AudioDub then takes the WAV's 44100 Hz.
void TestScriptReader::describesClip_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("sampleRate"); // 0: no sound

    // What the effects creator writes: CR LF lines, no line end after return.
    QTest::newRow("creator, two files and a dub")
        << QByteArray("#The files:\r\nFile1 = Directshowsource(\"/clips/a.avi\")\r\n"
                      "File2 = Directshowsource(\"/clips/b.mpg\")\r\nvideoclip = File1 ++ File2\r\n\r\n"
                      "#The effects:\r\nvideoclip = Crop (videoclip, 8, 0, 0, 0)\r\n"
                      "audio = WavSource (\"/music/dub.wav\")\r\n\r\n#Return the results:\r\n"
                      "return AudioDub(videoclip, audio)\r\n")
        << 312 << 240 << 14.0 << 44100;
    // A relative name with no folder resolves against "/clips". The script has no line end after
    // return.
    QTest::newRow("creator, one file, no effects")
        << QByteArray("#The files:\r\nFile1 = Directshowsource(\"a.avi\")\r\nvideoclip = File1\r\n\r\n"
                      "#The effects:\r\n\r\n#Return the results:\r\nreturn videoclip")
        << 320 << 240 << 10.0 << 48000;
    // Width 320 - 10 - 30 = 280 and height 240 - 20 - 40 = 180, so a negative size is measured in
    // from the right and bottom edges.
    QTest::newRow("crop, negative width and height count from the edges")
        << QByteArray("v = DirectShowSource(\"a.avi\")\nreturn Crop(v, 10, 20, -30, -40)") << 280 << 180 << 10.0 << 48000;
    // A zero size runs to the edge: 320 - 16 = 304 wide and 240 - 8 = 232 high.
    QTest::newRow("crop, zero keeps to the edge")
        << QByteArray("return Crop(DirectShowSource(\"a.avi\"), 16, 8, 0, 0)") << 304 << 232 << 10.0 << 48000;
    // The horizontal borders 1 + 3 widen 320 to 324, and the vertical ones 2 + 4 raise 240 to 246.
    QTest::newRow("add borders") << QByteArray("return AddBorders(DirectShowSource(\"a.avi\"), 1, 2, 3, 4, color=$FF0000)")
                                 << 324 << 246 << 10.0 << 48000;
    QTest::newRow("turn left swaps the sides")
        << QByteArray("return TurnLeft(DirectShowSource(\"a.avi\"))") << 240 << 320 << 10.0 << 48000;
    QTest::newRow("turn right, method call without parentheses")
        << QByteArray("return DirectShowSource(\"a.avi\").TurnRight") << 240 << 320 << 10.0 << 48000;
    // Statements with no assignment feed an implicit last, and the final one is the result.
    // Letterbox paints bars without changing the size.
    QTest::newRow("turn 180, names in any case, implicit last")
        << QByteArray("DIRECTSHOWSOURCE(\"a.avi\")\nturn180()\nletterbox(10, 10, x1=4, x2=4)") << 320 << 240 << 10.0
        << 48000;
    // b.mpg sets the 640x360 size. It has no sound, so the 48000 Hz comes from a.avi.
    QTest::newRow("splice takes the first clip's size; sound from the first that has it")
        << QByteArray("return DirectShowSource(\"b.mpg\") ++ DirectShowSource(\"a.avi\")") << 640 << 360 << 14.0 << 48000;
    // The picture and its 4 s length come from b.mpg even though it is the second argument. The
    // sound comes from the WAV.
    QTest::newRow("audio dub ex with the sound first")
        << QByteArray("return AudioDubEx(WavSource(\"/music/dub.wav\"), DirectShowSource(\"b.mpg\"))") << 640 << 360
        << 4.0 << 44100;
    QTest::newRow("CR-only line ends")
        << QByteArray("v = DirectShowSource(\"a.avi\")\rv = FadeIn(v, 25, color=0, fps=24.0)\rreturn v") << 320 << 240
        << 10.0 << 48000;
    // 1.58 and -1.58 are the outer ends accepted for Blur and Sharpen; the error rows show the
    // other ends of each range.
    QTest::newRow("call over several lines, blur and sharpen at their limits")
        << QByteArray("v = Blur(DirectShowSource(\"a.avi\"),\n 1.58)\nreturn Sharpen(v, -1.58)") << 320 << 240 << 10.0
        << 48000;
    QTest::newRow("UTF-8 path") << QByteArray("return DirectShowSource(\"caf\xC3\xA9.avi\")") << 160 << 120 << 2.0 << 48000;
    QTest::newRow("subtitle with every argument")
        << QByteArray("return Subtitle(DirectShowSource(\"a.avi\"), \"Hi, there\", x=10, y=20, font=\"Arial\", "
                      "size=24, text_color=16777215, first_frame=3, last_frame=9)")
        << 320 << 240 << 10.0 << 48000;
}

// The clip is read only after load succeeds. On failure the full line-numbered message is printed.
void TestScriptReader::describesClip()
{
    QFETCH(QByteArray, script);
    ClipPtr clip;
    ScriptError error;
    QVERIFY2(load(script, &clip, &error), error.full().c_str());
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, seconds);
    QFETCH(int, sampleRate);
    QCOMPARE(clip->facts.width, width);
    QCOMPARE(clip->facts.height, height);
    QCOMPARE(clip->facts.duration, seconds);
    QCOMPARE(clip->facts.hasAudio, sampleRate > 0);
    QCOMPARE(clip->facts.sampleRate, sampleRate);
}

void TestScriptReader::errors_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("message");

    const QByteArray head = "#The files:\r\nFile1 = Directshowsource(\"/clips/a.avi\")\r\nvideoclip = File1\r\n\r\n"
                            "#The effects:\r\n";
    // The clip counts as argument 1, so the empty slot after it is argument 2.
    QTest::newRow("empty argument") << head + "\r\nvideoclip = Crop (videoclip, , 0, 0, 0)\r\nreturn videoclip"
                                    << "line 7: Crop: argument 2 is empty";
    QTest::newRow("unknown function") << QByteArray("v = DirectShowSource(\"a.avi\")\n\nTweak(v, hue=10)")
                                      << "line 3: unknown function Tweak";
    QTest::newRow("missing source") << QByteArray("#x\nFile1 = Directshowsource(\"/clips/x.avi\")")
                                    << "line 2: cannot open source /clips/x.avi: no such file";
    // In the C string each doubled backslash is one backslash in the script. A drive letter is
    // refused before the opener is asked.
    QTest::newRow("Windows path")
        << QByteArray("#x\nFile1 = Directshowsource(\"D:\\clips\\a.avi\")")
        << "line 2: cannot open source D:\\clips\\a.avi: it is a Windows path; write the path as this computer "
           "names it (a relative path starts at the script's folder)";
    QTest::newRow("Windows path, forward slashes")
        << QByteArray("File1 = Directshowsource(\"D:/x.avi\")")
        << "line 1: cannot open source D:/x.avi: it is a Windows path; write the path as this computer "
           "names it (a relative path starts at the script's folder)";
    QTest::newRow("unterminated string") << QByteArray("v = DirectShowSource(\"a.avi)\nreturn v")
                                         << "line 1: the text \"a.avi) has no closing quote";
    QTest::newRow("unclosed call") << QByteArray("v = Crop(DirectShowSource(\"a.avi\"), 1, 2")
                                   << "line 1: Crop: the '(' is never closed";
    // 300 + 40 = 340 reaches past the 320-pixel width.
    QTest::newRow("crop outside the picture")
        << QByteArray("return Crop(DirectShowSource(\"a.avi\"), 300, 0, 40, 0)")
        << "line 1: Crop: the area 40x240 at 300,0 does not lie inside the 320x240 picture";
    // A width of -320 on a 320-wide picture leaves 0 columns, which is refused like an area
    // outside the picture.
    QTest::newRow("crop leaves nothing") << QByteArray("return Crop(DirectShowSource(\"a.avi\"), 0, 0, -320, 0)")
                                         << "line 1: Crop: the area 0x240 at 0,0 does not lie inside the 320x240 picture";
    QTest::newRow("blur out of range") << QByteArray("\n\nreturn Blur(DirectShowSource(\"a.avi\"), 1.6)")
                                       << "line 3: Blur: the amount 1.6 is outside -1 to 1.58";
    QTest::newRow("sharpen out of range") << QByteArray("return Sharpen(DirectShowSource(\"a.avi\"), 1.2)")
                                          << "line 1: Sharpen: the amount 1.2 is outside -1.58 to 1";
    QTest::newRow("wrong type") << QByteArray("return AddBorders(DirectShowSource(\"a.avi\"), \"1\", 0, 0, 0)")
                                << "line 1: AddBorders: argument 2 (left) must be a whole number";
    QTest::newRow("missing argument") << QByteArray("return Letterbox(DirectShowSource(\"a.avi\"), 10)")
                                      << "line 1: Letterbox: argument 3 (bottom) is missing";
    QTest::newRow("unknown named argument") << QByteArray("return Subtitle(DirectShowSource(\"a.avi\"), \"x\", colour=5)")
                                            << "line 1: Subtitle: unknown argument colour";
    QTest::newRow("bad colour") << QByteArray("return AddBorders(DirectShowSource(\"a.avi\"), 1, 1, 1, 1, color=-5)")
                                << "line 1: AddBorders: the colour -5 is not an RGB number (red*65536 + green*256 + blue)";
    QTest::newRow("unknown name") << QByteArray("return videoclip") << "line 1: unknown name videoclip";
    QTest::newRow("dub without sound")
        << QByteArray("return AudioDub(DirectShowSource(\"a.avi\"), DirectShowSource(\"b.mpg\"))")
        << "line 1: AudioDub: the second clip has no sound";
    QTest::newRow("picture effect on sound")
        << QByteArray("return TurnLeft(WavSource(\"/music/dub.wav\"))") << "line 1: TurnLeft: the clip has no picture";
    QTest::newRow("splice of picture and sound only")
        << QByteArray("return DirectShowSource(\"a.avi\") ++ WavSource(\"/music/dub.wav\")")
        << "line 1: ++: part 2 has no picture and the first part has one";
    QTest::newRow("script opening a script")
        << QByteArray("return DirectShowSource(\"other.AVS\")")
        << "line 1: cannot open source other.AVS: a script cannot open another script";
    QTest::newRow("reverse of a long clip")
        << QByteArray("return Reverse(DirectShowSource(\"long.avi\"))")
        << "line 1: Reverse: the clip is too long to reverse (3600 s; Reverse takes up to 600 s and 2 GB of decoded "
           "pictures); cut it shorter first";
    QTest::newRow("NUL byte") << QByteArray("v = DirectShowSource(\"a.avi\")\n\0return v", 34)
                              << "line 2: the script contains a NUL character";
    QTest::newRow("stray character") << QByteArray("v = DirectShowSource(\"a.avi\") * 2")
                                     << "line 1: unexpected character '*'";
    // Three opening quotes need three closing ones. The two at the end are not enough.
    QTest::newRow("unterminated triple-quoted text")
        << QByteArray("v = DirectShowSource(\"a.avi\")\nreturn Subtitle(v, \"\"\"say \"hi\"\")")
        << "line 2: the text \"\"\"say \"hi\"\") has no closing quote";
    // Inside parentheses a line end is no token: a missing ')' is found at
    // the next line's first token but reported at the end of its own line.
    QTest::newRow("missing ')', next line a statement")
        << QByteArray("v = DirectShowSource(\"a.avi\")\nv = Crop(v, 1, 2, 3, 4\nreturn v")
        << "line 2: Crop: ',' or ')' expected at the end of the line";
    QTest::newRow("missing ')', call over two lines")
        << QByteArray("v = DirectShowSource(\"a.avi\")\r\nv = Crop(v,\r\n 1, 2, 3, 4\r\n\r\nw = v\r\nreturn w")
        << "line 3: Crop: ',' or ')' expected at the end of the line";
    QTest::newRow("missing ')', inner call")
        << QByteArray("v = Crop(Blur(DirectShowSource(\"a.avi\"), 1, 1, 2, 3, 4)\nreturn v")
        << "line 1: Crop: ',' or ')' expected at the end of the line";
    QTest::newRow("missing ')' of parentheses")
        << QByteArray("v = (DirectShowSource(\"a.avi\")\nreturn v") << "line 1: ')' expected at the end of the line";
    QTest::newRow("missing ')' in the creator's layout")
        << QByteArray("#The files:\r\nFile1 = Directshowsource(\"/clips/a.avi\")\r\nvideoclip = File1\r\n\r\n"
                      "#The effects:\r\nvideoclip = Crop (videoclip, 0, 0, 0, 0\r\n\r\n#Return the results:\r\n"
                      "return videoclip")
        << "line 6: Crop: ',' or ')' expected at the end of the line";
    // On one line the unexpected token itself is named.
    QTest::newRow("missing ',' on one line") << QByteArray("return Crop(DirectShowSource(\"a.avi\"), 1 2, 3, 4)")
                                             << "line 1: Crop: ',' or ')' expected, not '2'";
    // v is never defined, yet the expected message is the syntax fault about x.
    QTest::newRow("garbage after a call")
        << QByteArray("return Crop(v, 1, 2, 3, 4) x") << "line 1: unexpected 'x' after the expression";
}

// Only the refusal and the exact full message are checked here; the clip is not inspected.
void TestScriptReader::errors()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, message);
    ClipPtr clip;
    ScriptError error;
    QVERIFY(!load(script, &clip, &error));
    QCOMPARE(QString::fromStdString(error.full()), message);
}

// A script whose result is not a clip is refused on the line that gave it,
// never handed on as an empty clip (which crashed every caller).
// Texts in double quotes, or in triple double quotes when they hold double
// quotes; the triple form ends at the last three quotes of a run, so a text
// may also begin or end with a quote.
void TestScriptReader::texts_data()
{
    // Each literal is used twice in one call, as the positional text and as the named font, so
    // both argument forms must decode it the same way.
    QTest::addColumn<QByteArray>("literal");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << QByteArray("\"Hello, world\"") << "Hello, world";
    QTest::newRow("empty") << QByteArray("\"\"") << "";
    QTest::newRow("triple, quote inside") << QByteArray("\"\"\"say \"hi\" \"\"\"") << "say \"hi\" ";
    // Four quotes end the text: the last three close it, so the first one belongs to the text.
    QTest::newRow("triple, quote at the end") << QByteArray("\"\"\"say \"hi\"\"\"\"") << "say \"hi\"";
    // Of five closing quotes the last three close the text and two stay in it.
    QTest::newRow("triple, two quotes at the end") << QByteArray("\"\"\"a\"\"\"\"\"") << "a\"\"";
    QTest::newRow("triple, quote at the start") << QByteArray("\"\"\"\"a\" b\"\"\"") << "\"a\" b";
    // Eight quotes: three open, the last three close, and the two between are the text.
    QTest::newRow("triple, only quotes") << QByteArray("\"\"\"\"\"\"\"\"") << "\"\"";
    // Six quotes are an opening and a closing triple with nothing between.
    QTest::newRow("triple, empty") << QByteArray("\"\"\"\"\"\"") << "";
    QTest::newRow("triple, commas and parentheses") << QByteArray("\"\"\"a \"(b, c)\" d\"\"\"") << "a \"(b, c)\" d";
    QTest::newRow("triple, no quote inside") << QByteArray("\"\"\"plain\"\"\"") << "plain";
}

// x=4 follows both literals. If either literal ended in the wrong place, the call would fail to
// parse or the comparison with 4 would fail.
void TestScriptReader::texts()
{
    QFETCH(QByteArray, literal);
    QFETCH(QString, text);
    ClipPtr clip;
    ScriptError error;
    QVERIFY2(load("v = DirectShowSource(\"a.avi\")\nreturn Subtitle(v, " + literal + ", font=" + literal + ", x=4)",
                  &clip, &error),
             error.full().c_str());
    QCOMPARE(QString::fromStdString(clip->text), text);
    QCOMPARE(QString::fromStdString(clip->font), text);
    QCOMPARE(clip->n[0], 4);
}

void TestScriptReader::resultNotAClip_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("message");

    const QByteArray source = "DirectShowSource(\"a.avi\")\n";
    QTest::newRow("last is a number") << QByteArray("last=5")
                                      << "line 1: the script's result is not a clip (it is the number 5)";
    QTest::newRow("last is a decimal") << source + "last = 2.5\n# end\n"
                                       << "line 2: the script's result is not a clip (it is the number 2.5)";
    QTest::newRow("last is a text") << source + "last = \"x\""
                                    << "line 2: the script's result is not a clip (it is a text)";
    QTest::newRow("last is a boolean") << QByteArray("LAST = true\r\n")
                                       << "line 1: the script's result is not a clip (it is the value true)";
    QTest::newRow("nothing: empty script") << QByteArray()
                                           << "line 1: the script's result is not a clip (nothing in the "
                                              "script gives a clip)";
    QTest::newRow("nothing: comments only")
        << QByteArray("# a\n\n# b\n") << "line 1: the script's result is not a clip (nothing in the script gives a clip)";
    QTest::newRow("nothing: only a variable")
        << QByteArray("# nothing\n\nx = 5\n")
        << "line 3: the script's result is not a clip (nothing in the script gives a clip)";
    // Assigning to a named variable leaves last unset, so a lone assignment gives no clip.
    QTest::newRow("nothing: the clip is kept in a variable")
        << QByteArray("v = DirectShowSource(\"a.avi\")")
        << "line 1: the script's result is not a clip (nothing in the script gives a clip)";
    QTest::newRow("return of a number") << QByteArray("return 5")
                                        << "line 1: the script's result is not a clip (it is the number 5)";
    QTest::newRow("return of a text") << source + "return \"a.avi\""
                                      << "line 2: the script's result is not a clip (it is a text)";
    QTest::newRow("closing bare boolean after a clip")
        << source + "false" << "line 2: the script's result is not a clip (it is the value false)";
    // A filter called with no clip argument works on last, and is refused when last holds a
    // number.
    QTest::newRow("filter working on a last that is a number")
        << QByteArray("last = 5\nReverse()")
        << "line 2: Reverse: it works on last, which is not a clip (it is the number 5)";
    QTest::newRow("method without parentheses on a last that is a text")
        << QByteArray("last = \"t\"\nFlipVertical")
        << "line 2: FlipVertical: it works on last, which is not a clip (it is a text)";
}

// On top of the message, the clip must stay null, so a failed load hands out no clip at all.
void TestScriptReader::resultNotAClip()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, message);
    ClipPtr clip;
    ScriptError error;
    QVERIFY(!load(script, &clip, &error));
    QVERIFY(!clip);
    QCOMPARE(QString::fromStdString(error.full()), message);
}

// Each row passes a limit the reader keeps rather than running out of stack, memory or time.
void TestScriptReader::boundsHostileScripts_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("message");

    QByteArray deep = "v = DirectShowSource(\"a.avi\")\nreturn ";
    // Five thousand nested calls are closed by the 5000 ')' added below, so the text is well
    // formed and only its depth is at fault.
    for (int i = 0; i < 5000; ++i)
        deep += "TurnLeft(";
    deep += "v";
    deep += QByteArray(5000, ')');
    QTest::newRow("deeply nested calls") << deep << "line 2: the expression is nested more than 64 levels deep";
    QTest::newRow("deeply nested parentheses")
        << QByteArray(100000, '(') << "line 1: the expression is nested more than 64 levels deep";
    // A chain of method calls counts as nesting, so 100000 ".FlipVertical" hits the same 64-level
    // limit.
    QByteArray chain = "return DirectShowSource(\"a.avi\")";
    for (int i = 0; i < 100000; ++i)
        chain += ".FlipVertical";
    QTest::newRow("long method chain") << chain << "line 1: the expression is nested more than 64 levels deep";
    QByteArray splice = "a = DirectShowSource(\"a.avi\")\nreturn a";
    for (int i = 0; i < 1000; ++i)
        splice += " ++ a";
    QTest::newRow("a clip spliced to itself a thousand times")
        << splice << "line 2: the script opens more than 64 source clips (every use of a clip counts)";
    QByteArray doubling = "a = DirectShowSource(\"a.avi\")\n";
    for (int i = 0; i < 200; ++i)
        doubling += "a = a ++ a\n";
    QTest::newRow("a splice doubled two hundred times")
        << doubling << "line 8: the script opens more than 64 source clips (every use of a clip counts)";
    QByteArray filters = "a = DirectShowSource(\"a.avi\")\n";
    for (int i = 0; i < 5000; ++i)
        filters += "a = FlipVertical(a)\n";
    QTest::newRow("thousands of filters") << filters << "line 4097: the script needs more than 4096 filters";
}

// Only the message is compared; the test does not look at the clip.
void TestScriptReader::boundsHostileScripts()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, message);
    ClipPtr clip;
    ScriptError error;
    QVERIFY(!load(script, &clip, &error));
    QCOMPARE(QString::fromStdString(error.full()), message);
}

// A 10 MB script (comments, a few thousand statements) is read in a moment,
// and its sources are opened once per use.
void TestScriptReader::hugeScript_isReadLinearly()
{
    // Each pass adds four 203-byte comment lines and two statements until the text passes 10 MB.
    // The replace then turns every FlipHorizontal line into "w = 5", so v stays the source.
    QByteArray text = "v = DirectShowSource(\"a.avi\")\r\n";
    const QByteArray comment = "# " + QByteArray(200, 'c') + "\r\n";
    while (text.size() < 10 * 1024 * 1024)
        text += comment + "v = FlipHorizontal(v)\r\nv = FlipHorizontal(v)\r\n" + comment + comment + comment;
    text.replace("v = FlipHorizontal(v)\r\n", "w = 5\r\n");
    text += "return v";
    FakeOpener opener;
    EvalOptions options;
    options.scriptFolder = "/clips";
    ClipPtr clip;
    ScriptError error;
    QElapsedTimer timer;
    timer.start();
    QVERIFY2(loadScriptText(text.toStdString(), opener, options, &clip, &error), error.full().c_str());
    // The time limit bounds how long reading may take; it does not measure speed.
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    // v is used only once, in return, so the source is opened exactly once.
    QCOMPARE(opener.opened, 1);
    QCOMPARE(clip->facts.width, 320);
}

// An empty resolved path means the written path is refused. A relative path is joined to the
// folder and ".." is kept as written.
void TestScriptReader::sourcePaths_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("resolved"); // empty: refused

    QTest::newRow("relative to the script's folder") << "a.avi" << "/home/u/scripts/a.avi";
    QTest::newRow("relative with a folder") << "../clips/a.avi" << "/home/u/scripts/../clips/a.avi";
    QTest::newRow("absolute") << "/srv/a.avi" << "/srv/a.avi";
    QTest::newRow("Windows drive") << "D:\\clips\\a.avi" << "";
    QTest::newRow("Windows drive, lower case") << "c:/a.avi" << "";
    QTest::newRow("Windows network path") << "\\\\server\\share\\a.avi" << "";
    QTest::newRow("empty") << "" << "";
}

void TestScriptReader::sourcePaths()
{
    QFETCH(QString, written);
    QFETCH(QString, resolved);
    std::string why;
    const std::string path = resolveSourcePath(written.toStdString(), "/home/u/scripts", &why);
    QCOMPARE(QString::fromStdString(path), resolved);
    // A reason is given exactly when the path is refused.
    QCOMPARE(why.empty(), !resolved.isEmpty());
}

QTEST_GUILESS_MAIN(TestScriptReader)
#include "tst_scriptreader.moc"
