/*
 * Tests how scenario files are written, read and stored. FormatScenarioFile turns a
 * ScenarioSettings into fixed-layout XML with CRLF line ends and tab indents. ParseScenarioFile
 * reads bytes back into a ScenarioDocument holding parsed, fields, errorCode and errorReason.
 * Store cases run inside a TestEnvironment, so ScenarioStore writes to the Scens folder under the
 * environment's home, and stock scenarios are read from the :/scens/ resource. Further cases cover
 * name safety, exact-case lookup, protected names, the bridging-scenario rule, turning stored text
 * into editor settings, and installing stock files without overwriting the user's own.
 */
#include "engine/FormatsTable.h"
#include "scenarios/ScenarioFile.h"
#include "scenarios/ScenarioLists.h"
#include "scenarios/ScenarioStore.h"
#include "scenarios/mdlScens.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// A scenario document with the given inner lines.
QByteArray wrap(const QByteArray &inner)
{
    // Puts the declaration, the XML_DIZ_INFO root and the MASTER_PAD_VERSION_INFO opening tag
    // before the inner lines and the two closing tags after them. Inner lines must carry their own
    // two tabs and CRLF to match the writer's layout byte for byte.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<XML_DIZ_INFO>\r\n\t<MASTER_PAD_VERSION_INFO>\r\n" + inner
           + "\t</MASTER_PAD_VERSION_INFO>\r\n</XML_DIZ_INFO>\r\n";
}

} // namespace

class TestScenarioFile : public QObject
{
    Q_OBJECT

private slots:
    void initialValuesAreWrittenInTheExactLayout()
    {
        // The whole expected byte string is compared, so tag order, indent, CRLF and each initial
        // value are all pinned. Adding, renaming or reordering a field makes this test fail.
        const QByteArray expected = wrap("\t\t<Prefix>[file_name].[convert_extension]</Prefix>\r\n"
                                         "\t\t<ConvertTo>AVI - Audio-Video Interleave</ConvertTo>\r\n"
                                         "\t\t<VideoCodec>As Default</VideoCodec>\r\n"
                                         "\t\t<VideoResolution>As Default</VideoResolution>\r\n"
                                         "\t\t<ManualRes>1</ManualRes>\r\n"
                                         "\t\t<ManualResX>-1</ManualResX>\r\n"
                                         "\t\t<ManualResY>-1</ManualResY>\r\n"
                                         "\t\t<VideoRate>As Default</VideoRate>\r\n"
                                         "\t\t<VideoAspect>As Default</VideoAspect>\r\n"
                                         "\t\t<VideoFPS>As Default</VideoFPS>\r\n"
                                         "\t\t<VideoBitrate>-1</VideoBitrate>\r\n"
                                         "\t\t<VideoMinRate>-1</VideoMinRate>\r\n"
                                         "\t\t<VideoMaxRate>-1</VideoMaxRate>\r\n"
                                         "\t\t<VideoBufferSize>-1</VideoBufferSize>\r\n"
                                         "\t\t<VideoQMin>-1</VideoQMin>\r\n"
                                         "\t\t<VideoQMax>-1</VideoQMax>\r\n"
                                         "\t\t<VideoFPSx>-1</VideoFPSx>\r\n"
                                         "\t\t<AudioCodec>As Default</AudioCodec>\r\n"
                                         "\t\t<AudioRate>As Default</AudioRate>\r\n"
                                         "\t\t<AudioBitrate>-1</AudioBitrate>\r\n"
                                         "\t\t<AudioSample>As Default</AudioSample>\r\n"
                                         "\t\t<txtAudioSample>-1</txtAudioSample>\r\n"
                                         "\t\t<AudioChannels>As Default</AudioChannels>\r\n"
                                         "\t\t<AudioProfile>As Default</AudioProfile>\r\n");
        // A default-constructed ScenarioSettings holds the initial values, so the writer's output
        // for it must equal the bytes above.
        QCOMPARE(FormatScenarioFile(ScenarioSettings()), expected);
    }

    void emptyValueIsSelfClosingAndReadsBackEmpty()
    {
        ScenarioSettings s;
        // An empty text field and an empty number field are both written as self-closing elements,
        // with a blank before the slash.
        s.setValue(QStringLiteral("AudioProfile"), QString());
        s.setValue(QStringLiteral("VideoBitrate"), QString());
        const QByteArray bytes = FormatScenarioFile(s);
        QVERIFY(bytes.contains("\t\t<AudioProfile />\r\n"));
        QVERIFY(bytes.contains("\t\t<VideoBitrate />\r\n"));
        // A self-closing element still records its tag. has() therefore separates an empty value
        // from a missing one, while field() returns empty for both.
        const ScenarioDocument doc = ParseScenarioFile(bytes);
        QVERIFY(doc.parsed);
        QVERIFY(doc.has(QStringLiteral("AudioProfile")));
        QCOMPARE(doc.field(QStringLiteral("AudioProfile")), QString());
    }

    void storeRoundTripIsByteExact()
    {
        // TestEnvironment gives a separate home folder, and ensureFolder must create Scens there
        // before write can store a file.
        TestEnvironment env;
        QVERIFY(ScenarioStore::ensureFolder());
        ScenarioSettings s;
        s.setValue(QStringLiteral("ConvertTo"), QStringLiteral("MP3 - MPEG-1 Audio Layer 3"));
        s.setValue(QStringLiteral("VideoCodec"), QStringLiteral("Empty"));
        // The double blanks are deliberate: the round trip must keep them exactly, because list
        // matching at load time depends on them.
        s.setValue(QStringLiteral("VideoResolution"), QStringLiteral("720x480  - WideScreen 16:9 (DVD)"));
        s.setValue(QStringLiteral("AudioRate"), QStringLiteral("288  kbps"));
        s.setValue(QStringLiteral("txtAudioSample"), QStringLiteral("44100"));
        s.setValue(QStringLiteral("VideoQMax"), QString());
        QVERIFY(ScenarioStore::write(QStringLiteral("My Scenario"), s));
        // A scenario named N is stored as N.xml in the Scens folder under the environment's home.
        const QString file = env.home() + QStringLiteral("/Scens/My Scenario.xml");
        // The file on disk must equal the formatter's output byte for byte, so the store adds
        // nothing of its own around it.
        QCOMPARE(TestFiles::readAll(file), FormatScenarioFile(s));
        const ScenarioDocument doc = ScenarioStore::read(QStringLiteral("My Scenario"));
        QVERIFY(doc.parsed);
        // Every field, including VideoQMax set to empty, must read back as the value that was
        // written.
        for (const ScenarioFieldInfo &f : ScenarioFields())
            QCOMPARE(doc.field(f.tag), s.value(f.tag));
        QCOMPARE(ReadScenarioField(QStringLiteral("AudioRate"), QStringLiteral("My Scenario")),
                 QStringLiteral("288  kbps"));
        // A tag that is not a scenario field reads as an empty string rather than failing.
        QCOMPARE(ReadScenarioField(QStringLiteral("Unknown"), QStringLiteral("My Scenario")), QString());
    }

    void markupInAPastedValueStaysReadable()
    {
        // Number boxes do not filter pasted text: such a value must not make
        // the file unreadable.
        ScenarioSettings s;
        // The value holds <, & and >. The writer has to escape them so that the parser returns the
        // same text.
        s.setValue(QStringLiteral("VideoBitrate"), QStringLiteral("1<2 & 3>"));
        const ScenarioDocument doc = ParseScenarioFile(FormatScenarioFile(s));
        QVERIFY(doc.parsed);
        QCOMPARE(doc.field(QStringLiteral("VideoBitrate")), QStringLiteral("1<2 & 3>"));
    }

    // Each row gives a document, a tag and the expected value. A null expected value means the tag
    // must be absent, and the test checks that through has().
    void readerAcceptsEquivalentXml_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("expected");
        // Line ends, indent depth, element order and trailing blank lines make no difference to
        // the reader.
        QTest::newRow("LF, other indent, other order")
            << QByteArray("<?xml version=\"1.0\"?>\n<XML_DIZ_INFO>\n  <MASTER_PAD_VERSION_INFO>\n"
                          "    <AudioRate>96 kbps</AudioRate>\n    <Prefix>[123].[convert_extension]</Prefix>\n"
                          "  </MASTER_PAD_VERSION_INFO>\n</XML_DIZ_INFO>\n\n")
            << QStringLiteral("Prefix") << QStringLiteral("[123].[convert_extension]");
        QTest::newRow("no declaration, one line")
            << QByteArray("<XML_DIZ_INFO><MASTER_PAD_VERSION_INFO><VideoFPSx>25</VideoFPSx>"
                          "</MASTER_PAD_VERSION_INFO></XML_DIZ_INFO>")
            << QStringLiteral("VideoFPSx") << QStringLiteral("25");
        // Elements the reader does not know, nested ones included, are skipped without affecting
        // the known fields.
        QTest::newRow("unknown elements ignored")
            << wrap("\t\t<Extra><Deep>x</Deep></Extra>\r\n\t\t<VideoCodec>Snow</VideoCodec>\r\n")
            << QStringLiteral("VideoCodec") << QStringLiteral("Snow");
        // Entities and CDATA are decoded and joined: a&amp;b followed by the CDATA <c> yields
        // a&b<c>.
        QTest::newRow("entity and CDATA") << wrap("\t\t<Prefix>a&amp;b<![CDATA[<c>]]></Prefix>\r\n")
                                          << QStringLiteral("Prefix") << QStringLiteral("a&b<c>");
        // When a tag appears twice, the first occurrence is the one that counts.
        QTest::newRow("first of two elements wins")
            << wrap("\t\t<AudioRate>64 kbps</AudioRate>\r\n\t\t<AudioRate>96 kbps</AudioRate>\r\n")
            << QStringLiteral("AudioRate") << QStringLiteral("64 kbps");
        // An empty MASTER_PAD_VERSION_INFO and a sibling element come first, yet a field inside a
        // later block under the root is still found.
        QTest::newRow("second inner block is searched too")
            << QByteArray("<XML_DIZ_INFO><MASTER_PAD_VERSION_INFO/><Other/><MASTER_PAD_VERSION_INFO>"
                          "<AudioCodec>MP2</AudioCodec></MASTER_PAD_VERSION_INFO></XML_DIZ_INFO>")
            << QStringLiteral("AudioCodec") << QStringLiteral("MP2");
        // A field counts only as a direct child of MASTER_PAD_VERSION_INFO inside XML_DIZ_INFO.
        // AudioCodec at root level and AudioCodec inside Other are both ignored, so the expected
        // value is null.
        QTest::newRow("element outside the path is not a field")
            << QByteArray("<XML_DIZ_INFO><AudioCodec>MP2</AudioCodec><MASTER_PAD_VERSION_INFO>"
                          "<Other><AudioCodec>MP2</AudioCodec></Other></MASTER_PAD_VERSION_INFO></XML_DIZ_INFO>")
            << QStringLiteral("AudioCodec") << QString();
        // The document is well formed and parses, but with another root it yields no fields.
        QTest::newRow("wrong root gives no fields")
            << QByteArray("<OTHER><MASTER_PAD_VERSION_INFO><AudioCodec>MP2</AudioCodec></MASTER_PAD_VERSION_INFO></OTHER>")
            << QStringLiteral("AudioCodec") << QString();
        // The 2 * 1024 * 1024 = 2,097,152-character value must be read in full, not cut short.
        QTest::newRow("huge value") << wrap("\t\t<Prefix>" + QByteArray(2 * 1024 * 1024, 'x') + "</Prefix>\r\n")
                                    << QStringLiteral("Prefix") << QString(2 * 1024 * 1024, QLatin1Char('x'));
    }

    void readerAcceptsEquivalentXml()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, tag);
        QFETCH(QString, expected);
        const ScenarioDocument doc = ParseScenarioFile(xml);
        // Every row here must parse. On failure, the reader's reason becomes the test message.
        QVERIFY2(doc.parsed, qPrintable(doc.errorReason));
        QCOMPARE(doc.field(tag), expected);
        // A row whose expected value is QString() requires has() to be false; every other row
        // requires it to be true.
        QCOMPARE(doc.has(tag), !expected.isNull());
    }

    // Codes are QXmlStreamReader::Error values, stored as int so the data column stays a plain
    // type.
    void unparsableFilesReportCodeAndReason_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("code");
        // Empty input ends before any root element, which the reader reports as a premature end.
        QTest::newRow("empty") << QByteArray() << int(QXmlStreamReader::PrematureEndOfDocumentError);
        QTest::newRow("not xml") << QByteArray("just some text\r\n") << int(QXmlStreamReader::NotWellFormedError);
        // Cutting the wrapped document to 120 bytes leaves elements open, so the input ends too
        // early.
        QTest::newRow("truncated") << wrap("\t\t<Prefix>[123].[convert_extension]</Prefix>\r\n").left(120)
                                   << int(QXmlStreamReader::PrematureEndOfDocumentError);
        QTest::newRow("mismatched tags") << wrap("\t\t<Prefix>x</Prefx>\r\n") << int(QXmlStreamReader::NotWellFormedError);
        // A second root element after the first is not well formed.
        QTest::newRow("garbage after root") << wrap("") + "<XML_DIZ_INFO/>" << int(QXmlStreamReader::NotWellFormedError);
        // Refused without recursion: a reader that recursed would overflow
        // its stack here.
        QTest::newRow("nested 100,000 deep") << wrap("\t\t<Prefix>" + QByteArray("<a>").repeated(100000) + "x"
                                                     + QByteArray("</a>").repeated(100000) + "</Prefix>\r\n")
                                             << int(QXmlStreamReader::CustomError);
    }

    void unparsableFilesReportCodeAndReason()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        const ScenarioDocument doc = ParseScenarioFile(bytes);
        // A failed parse keeps no partial fields, even when some came before the error.
        QVERIFY(!doc.parsed);
        QVERIFY(doc.fields.isEmpty());
        QCOMPARE(doc.errorCode, code);
        QVERIFY(doc.errorReason.contains(QStringLiteral("line ")));
        // errorMessage() begins with the decimal error code followed by CRLF, and errorReason
        // names the line of the error.
        QVERIFY(doc.errorMessage().startsWith(QString::number(code) + QStringLiteral("\r\n")));
    }

    void carriageReturnInAValueRoundTrips()
    {
        ScenarioSettings s;
        // setValue by index: index 0 is Prefix, as the check below reads that tag.
        s.setValue(0, QStringLiteral("a\r\nb\rc"));
        // A lone CR and a CRLF inside a value must both survive. XML readers normalise raw line
        // ends to LF, so this only passes if the writer encodes them.
        const ScenarioDocument doc = ParseScenarioFile(FormatScenarioFile(s));
        QVERIFY(doc.parsed);
        QCOMPARE(doc.field(QStringLiteral("Prefix")), QStringLiteral("a\r\nb\rc"));
    }

    // A UTF-16 file can hold half a surrogate pair in a value; it is read
    // as the replacement character, so saving the scenario keeps the value.
    void loneSurrogateInAUtf16FileReadsAsReplacement()
    {
        // The document text contains a lone low surrogate, 0xDC01, between a and b.
        const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><XML_DIZ_INFO>"
                                            "<MASTER_PAD_VERSION_INFO><Prefix>a")
                             + QChar(0xDC01) + QStringLiteral("b</Prefix></MASTER_PAD_VERSION_INFO></XML_DIZ_INFO>");
        // FF FE is the little-endian UTF-16 byte order mark. The QString's code units are appended
        // as raw bytes after it.
        QByteArray bytes("\xFF\xFE");
        bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        const ScenarioDocument doc = ParseScenarioFile(bytes);
        QVERIFY(doc.parsed);
        const QString read = doc.field(QStringLiteral("Prefix"));
        // The lone surrogate comes back as U+FFFD, the replacement character.
        QCOMPARE(read, QStringLiteral("a\uFFFDb"));
        ScenarioSettings s;
        s.setValue(0, read);
        // Writing and reading again keeps U+FFFD, so saving the scenario changes the value no
        // further.
        QCOMPARE(ParseScenarioFile(FormatScenarioFile(s)).field(QStringLiteral("Prefix")), read);
    }

    void missingFileIsReportedLikeAParseError()
    {
        TestEnvironment env;
        // The fresh environment has no file for this name. read reports that through parsed being
        // false, a nonzero code and a reason, just as for a parse error.
        const ScenarioDocument doc = ScenarioStore::read(QStringLiteral("Nowhere"));
        QVERIFY(!doc.parsed);
        QVERIFY(doc.errorCode != 0);
        QVERIFY(!doc.errorReason.isEmpty());
    }

    void existsComparesLetterCase()
    {
        TestEnvironment env;
        CheckScens();
        QVERIFY(ScenarioStore::write(QStringLiteral("Phone Video"), ScenarioSettings()));
        QVERIFY(ScenarioExists(QStringLiteral("Phone Video")));
        // Only an exact match counts: different case, a trailing blank or a shorter prefix all
        // miss.
        QVERIFY(!ScenarioExists(QStringLiteral("phone video")));
        QVERIFY(!ScenarioExists(QStringLiteral("Phone Video ")));
        QVERIFY(!ScenarioExists(QStringLiteral("Phone")));
    }

    // Names that must be refused by every store entry point.
    void unsafeNamesNeverWriteOutsideTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << QStringLiteral("../escaped");
        QTest::newRow("sub folder") << QStringLiteral("sub/name");
        QTest::newRow("absolute") << QStringLiteral("/tmp/quorvane-escaped");
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
        // An empty name and a name made only of blanks are refused as well.
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
    }

    void unsafeNamesNeverWriteOutsideTheFolder()
    {
        QFETCH(QString, name);
        TestEnvironment env;
        CheckScens();
        // Each entry point refuses on its own, so a caller that skips isSafeName still cannot
        // write, erase or find such a name.
        QVERIFY(!ScenarioStore::isSafeName(name));
        QVERIFY(!ScenarioStore::write(name, ScenarioSettings()));
        QVERIFY(!ScenarioStore::erase(name));
        QVERIFY(!ScenarioExists(name));
        // The Scens folder must stay empty, hidden entries included, so the refused name was not
        // written under some altered name either.
        QCOMPARE(QDir(env.home() + QStringLiteral("/Scens")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        // The parent-folder name would resolve to escaped.xml in home, and the absolute name to a
        // file in /tmp; neither may exist.
        QVERIFY(!QFile::exists(env.home() + QStringLiteral("/escaped.xml")));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/quorvane-escaped.xml")));
    }

    // Unlike the names refused above, blanks around a name, a leading dot and a backslash are
    // accepted.
    void leadingDotAndBlanksAreOrdinaryNames()
    {
        QVERIFY(ScenarioStore::isSafeName(QStringLiteral(" padded ")));
        QVERIFY(ScenarioStore::isSafeName(QStringLiteral(".hidden")));
        QVERIFY(ScenarioStore::isSafeName(QStringLiteral("a\\b")));
    }

    void mainScenarioIsStoredUnderGeneral()
    {
        TestEnvironment env;
        // With nothing stored yet, the main scenario reads as A General.
        QCOMPARE(ReadMainScen(), QStringLiteral("A General"));
        QVERIFY(WriteMainScen(QStringLiteral("Audio MP3 - 192 kbps")));
        QCOMPARE(ReadMainScen(), QStringLiteral("Audio MP3 - 192 kbps"));
        // The value is stored in the environment's settings file as a quoted key and a quoted
        // value.
        QVERIFY(TestFiles::readAll(env.settingsFile()).contains("\"MainScen\"=\"Audio MP3 - 192 kbps\""));
    }

    // Protected names are A General, names that begin with a capital A followed by a blank, the
    // main output format's description and the first further format's description; the second
    // further format is not protected.
    void protectedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isProtected");
        QTest::newRow("default") << QStringLiteral("A General") << true;
        QTest::newRow("A prefix") << QStringLiteral("A Joining Bridge (MPEG)") << true;
        QTest::newRow("main format") << OutputFormats().defaultEntry.description << true;
        QTest::newRow("first further format") << OutputFormats().entries.value(0).description << true;
        QTest::newRow("second further format") << OutputFormats().entries.value(1).description << false;
        // This name begins with A but has no blank after it, so it is not protected.
        QTest::newRow("A without blank") << QStringLiteral("Audio MP3 - 192 kbps") << false;
        QTest::newRow("lower-case a") << QStringLiteral("a General") << false;
    }

    void protectedNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, isProtected);
        QCOMPARE(IsProtectedScenario(name), isProtected);
    }

    void settingsFromDocument_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("list text") << "VideoCodec" << "DivX Codec" << "DivX Codec";
        QTest::newRow("list token is no text") << "VideoCodec" << "divx" << "As Default";
        // AudioRate entries are listed with two blanks. One blank is not an exact match, so the
        // initial value As Default stays.
        QTest::newRow("one blank for two") << "AudioRate" << "288 kbps" << "As Default";
        QTest::newRow("two blanks as listed") << "AudioRate" << "288  kbps" << "288  kbps";
        QTest::newRow("format text") << "ConvertTo" << "MP3 - MPEG-1 Audio Layer 3" << "MP3 - MPEG-1 Audio Layer 3";
        // ConvertTo accepts the full format description only. The token MP3 alone keeps the AVI
        // default.
        QTest::newRow("format token") << "ConvertTo" << "MP3" << "AVI - Audio-Video Interleave";
        QTest::newRow("template") << "Prefix" << "[123].[convert_extension]" << "[123].[convert_extension]";
        // Number fields take any text as it stands, including trailing letters or an empty string.
        QTest::newRow("number, any text") << "VideoBitrate" << "12abc" << "12abc";
        QTest::newRow("number, empty") << "VideoBitrate" << "" << "";
        QTest::newRow("check 0") << "ManualRes" << "0" << "0";
        // ManualRes is trimmed before the check, so " 0 " gives 0. A value of 2 is outside 0 or 1
        // and keeps the default of 1.
        QTest::newRow("check with blanks") << "ManualRes" << " 0 " << "0";
        QTest::newRow("check 2") << "ManualRes" << "2" << "1";
        // An unknown tag is dropped, and value() for it gives empty.
        QTest::newRow("unknown tag") << "Colour" << "red" << "";
    }

    // A stored scenario is read as the editor loads it: a list field takes
    // only a text of its list, exactly; a number field any text; ManualRes
    // 0 or 1. Anything else keeps the initial value.
    void settingsFromDocument()
    {
        QFETCH(QString, tag);
        QFETCH(QString, stored);
        QFETCH(QString, read);
        // The stored document is passed as a map holding a single tag and its text.
        const ScenarioSettings settings = ScenarioSettingsFromDocument({{tag, stored}});
        QCOMPARE(settings.value(tag), read);
        // Resetting the tested field to its initial value must leave settings equal to the
        // defaults, which proves no other field was touched. Unknown tags have no index, so there
        // is nothing to reset for them.
        ScenarioSettings others = settings;
        if (ScenarioFieldIndex(tag) >= 0)
            others.setValue(tag, ScenarioSettings().value(tag));
        QVERIFY(others == ScenarioSettings());
    }

    // The bridging scenario is the first name after index 0 that contains "Joining Bridge" in
    // exactly that case. Index 0 is never chosen, and -1 means there is none.
    void bridgingScenario_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("bridge");
        QTest::newRow("stock names") << QStringList{"A General", "A Joining Bridge (MPEG)", "Audio MP3 - 192 kbps"} << 1;
        QTest::newRow("first name never taken") << QStringList{"Joining Bridge", "Other"} << -1;
        // "My Joining Bridge" at index 2 matches because containing the words is enough; the later
        // "Joining Bridge 2" is not reached.
        QTest::newRow("first after the first")
            << QStringList{"Joining Bridge", "x", "My Joining Bridge", "Joining Bridge 2"} << 2;
        QTest::newRow("letter case counts") << QStringList{"A General", "A joining bridge"} << -1;
        QTest::newRow("none") << QStringList{"A General", "B"} << -1;
        QTest::newRow("empty") << QStringList() << -1;
    }

    // The joiner window (on its box's entries) and quorvane-convert (on the
    // stored names) pick the bridging scenario by this one rule.
    void bridgingScenario()
    {
        QFETCH(QStringList, names);
        QFETCH(int, bridge);
        QCOMPARE(BridgingScenarioIndex(names), bridge);
    }

    void stockScenariosAreCompleteAndInTheExactLayout()
    {
        TestEnvironment env;
        const QStringList names = StockScenarioNames();
        // There must be at least ten stock scenarios: A General first, a Joining Bridge scenario
        // second, and one named after each output format description.
        QVERIFY(names.size() >= 10);
        QCOMPARE(names.value(0), QStringLiteral("A General"));
        QVERIFY(names.value(1).contains(QStringLiteral("Joining Bridge")));
        QVERIFY(names.contains(OutputFormats().defaultEntry.description));
        for (const OutputFormat &f : OutputFormats().entries)
            QVERIFY2(names.contains(f.description), qPrintable(f.description));
        for (const QString &name : names) {
            // Each stock file is read from the :/scens/ resource as <name>.xml.
            const QByteArray bytes = TestFiles::readAll(QStringLiteral(":/scens/") + name + QStringLiteral(".xml"));
            const ScenarioDocument doc = ParseScenarioFile(bytes);
            QVERIFY2(doc.parsed, qPrintable(name));
            ScenarioSettings s;
            for (const ScenarioFieldInfo &f : ScenarioFields()) {
                // Every field must be present in every stock file, so a stock file never leaves
                // any field at its default.
                QVERIFY2(doc.has(f.tag), qPrintable(name + QLatin1Char(' ') + f.tag));
                s.setValue(f.tag, doc.field(f.tag));
                // A list field must hold an exact entry of its list, otherwise the editor would
                // replace it with the initial value when loading.
                if (f.kind == ScenarioFieldInfo::List)
                    QVERIFY2(ScenarioLists::ForTag(f.tag).contains(doc.field(f.tag)),
                             qPrintable(name + QLatin1Char(' ') + f.tag));
            }
            // Formatting the values just read must reproduce the resource bytes, so stock files
            // keep the writer's exact layout.
            QCOMPARE(bytes, FormatScenarioFile(s));
            if (name == QLatin1String("A General"))
                QVERIFY(s == ScenarioSettings());
        }
    }

    void installCopiesOnlyMissingScenarios()
    {
        TestEnvironment env;
        const QString folder = env.home() + QStringLiteral("/Scens");
        QDir().mkpath(folder);
        const QString own = folder + QStringLiteral("/A General.xml");
        // A user-edited A General.xml is already present before the install runs.
        QVERIFY(TestFiles::writeBytes(own, "my own edits"));
        QStringList created;
        QVERIFY(InstallStockScenarios(folder, &created));
        // created lists the newly made files: one fewer than the stock names, because A General
        // already exists.
        QCOMPARE(created.size(), StockScenarioNames().size() - 1);
        QVERIFY(!created.contains(own));
        // The user's own file keeps its content; an existing file is never replaced.
        QCOMPARE(TestFiles::readAll(own), QByteArray("my own edits"));
        created.clear();
        // A second install finds every file present and creates nothing.
        QVERIFY(InstallStockScenarios(folder, &created));
        QVERIFY(created.isEmpty());
        // After installing, the store lists exactly the stock names, in the same order.
        QCOMPARE(ScenarioStore::names(), StockScenarioNames());
    }
};

QTEST_MAIN(TestScenarioFile)
#include "tst_scenariofile.moc"
