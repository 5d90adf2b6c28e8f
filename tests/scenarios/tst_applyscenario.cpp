/*
 * Drives ApplyScenarioToEngine with settings built from "Tag=value" strings, then checks what a
 * ScriptedEngine holds afterwards. It also checks the lenient and strict number readers of
 * ScenarioNumbers on their own. Each row of sendsWhatTheSettingsSay lists only what differs from a
 * baseline that the test method builds itself. In that baseline, list properties sit at their
 * "default" position and the numbers filled by the rate presets are -1. The remaining numbers keep
 * a marker that shows they were never sent. A separate test checks that explicit numbers are
 * applied after the rate presets have filled theirs.
 */
#include "scenarios/ScenarioEngine.h"
#include "scenarios/ScenarioSettings.h"
#include "support/ChoicePositions.h"
#include "support/ScriptedEngine.h"

#include <QtTest>

namespace {

// Marker written into every number property before a run, so a property still holding it
// afterwards was never sent; it differs from every value the rows expect, so a stray write shows
// up as a mismatch.
const int kUntouched = 777;

// Settings from "Tag=value" pairs over the initial values.
ScenarioSettings settingsFrom(const QStringList &pairs)
{
    // Starts from the initial values that ScenarioSettings holds, so only the named tags change.
    ScenarioSettings s;
    for (const QString &pair : pairs) {
        // Splits at the first '=' only, so a value may itself contain '=' or be empty
        // ("VideoBitrate=" sets an empty text); a pair without '=' gives -1 here, and left(-1) and
        // mid(0) then both return the whole pair.
        const int eq = pair.indexOf(QLatin1Char('='));
        s.setValue(pair.left(eq), pair.mid(eq + 1));
    }
    return s;
}

// "Property=position" as the expected values are written.
QString Sent(const char *property, long position)
{
    // Looks the position up through Choice rather than hard-coding it, so a row stays right if a
    // list is reordered; a position of 2 for "AudioChannels" gives "AudioChannels=2".
    return QStringLiteral("%1=%2").arg(QLatin1String(property)).arg(position);
}

} // namespace

class TestApplyScenario : public QObject
{
    Q_OBJECT

private slots:
    void sendsWhatTheSettingsSay_data()
    {
        // Each entry is one "Tag=value" setting, applied over the initial settings.
        QTest::addColumn<QStringList>("fields");
        // Expected engine values as "Property=value"; every number property
        // not named keeps the untouched marker, every list not named must be
        // at its initial row (AVI, "As Default").
        QTest::addColumn<QStringList>("expected");

        // With no fields the run still sends AudioSampleRate=-1, so every row that leaves the
        // sample text alone lists it.
        QTest::newRow("initial values") << QStringList{} << QStringList{QStringLiteral("AudioSampleRate=-1")};
        QTest::newRow("mono") << QStringList{QStringLiteral("AudioChannels=Mono")}
                              << QStringList{Sent("AudioChannels", Choice::channels("mono")),
                                             QStringLiteral("AudioSampleRate=-1")};
        QTest::newRow("stereo") << QStringList{QStringLiteral("AudioChannels=Stereo")}
                                << QStringList{Sent("AudioChannels", Choice::channels("stereo")),
                                               QStringLiteral("AudioSampleRate=-1")};
        QTest::newRow("manual frame rate")
            << QStringList{QStringLiteral("VideoFPS=Manual"), QStringLiteral("VideoFPSx=25")}
            << QStringList{Sent("VideoFPSPreset", Choice::frameRate("manual")), QStringLiteral("VideoFPS=25"),
                           QStringLiteral("AudioSampleRate=-1")};
        // An empty bitrate text is not sent as 0: VideoBitrate stays at the -1 the rate preset put
        // there.
        QTest::newRow("empty video bitrate sets nothing")
            << QStringList{QStringLiteral("VideoBitrate=")} << QStringList{QStringLiteral("AudioSampleRate=-1")};
        // A lone "-" is no number either, so both properties keep their preset -1.
        QTest::newRow("lone minus sets nothing")
            << QStringList{QStringLiteral("VideoQMin=-"), QStringLiteral("AudioBitrate=-")}
            << QStringList{QStringLiteral("AudioSampleRate=-1")};
        // The sample text is sent twice, first as read leniently and then as read strictly, and a
        // strict failure leaves the lenient value in place: an empty text gives 0 and then
        // nothing.
        QTest::newRow("empty sample: 0 leniently, nothing strictly")
            << QStringList{QStringLiteral("txtAudioSample=")} << QStringList{QStringLiteral("AudioSampleRate=0")};
        QTest::newRow("sample read twice") << QStringList{QStringLiteral("txtAudioSample=44100")}
                                           << QStringList{QStringLiteral("AudioSampleRate=44100")};
        // "22050x" reads leniently as 22050 and fails strictly, so 22050 is what the engine keeps.
        QTest::newRow("sample with trailing junk: lenient value stays")
            << QStringList{QStringLiteral("txtAudioSample=22050x")}
            << QStringList{QStringLiteral("AudioSampleRate=22050")};
        QTest::newRow("every number")
            << QStringList{QStringLiteral("VideoBitrate=1200"), QStringLiteral("VideoMinRate=600"),
                           QStringLiteral("VideoMaxRate=2400"), QStringLiteral("VideoBufferSize=4000"),
                           QStringLiteral("VideoQMin=2"),       QStringLiteral("VideoQMax=31"),
                           QStringLiteral("AudioBitrate=128"),  QStringLiteral("txtAudioSample=48000")}
            << QStringList{QStringLiteral("VideoBitrate=1200"), QStringLiteral("VideoMinRate=600"),
                           QStringLiteral("VideoMaxRate=2400"), QStringLiteral("VideoBufferSize=4000"),
                           QStringLiteral("VideoQMin=2"),       QStringLiteral("VideoQMax=31"),
                           QStringLiteral("AudioBitrate=128"),  QStringLiteral("AudioSampleRate=48000")};
        // Values that do not fit 32 bits are not sent at all: VideoBitrate keeps its preset -1,
        // and AudioSampleRate keeps the marker rather than even the usual -1.
        QTest::newRow("out of 32-bit range skipped")
            << QStringList{QStringLiteral("VideoBitrate=4294967296"), QStringLiteral("txtAudioSample=99999999999")}
            << QStringList{};
        // Display texts are given in full, as the settings store them, and each must select the
        // position that Choice reports for that entry.
        QTest::newRow("last entries") << QStringList{QStringLiteral("ConvertTo=WMA - Windows Media Audio"),
                                                     QStringLiteral("VideoCodec=Snow"),
                                                     QStringLiteral("VideoResolution=720x480  - WideScreen 16:9 (DVD)"),
                                                     QStringLiteral("VideoAspect=16:9"),
                                                     QStringLiteral("VideoFPS=High Quality MP4"),
                                                     QStringLiteral("AudioCodec=pcm unsigned 16 bit little endian format")}
                                      << QStringList{Sent("OutputFormat", Choice::format("WMA")),
                                                     Sent("VideoCodec", Choice::videoCodec("snow")),
                                                     Sent("VideoResolution", Choice::resolution("720x480")),
                                                     Sent("VideoAspect", Choice::aspect("16:9")),
                                                     Sent("VideoFPSPreset", Choice::frameRate("hq-mp4")),
                                                     Sent("AudioCodec", Choice::audioCodec("pcm-u16le")),
                                                     QStringLiteral("AudioSampleRate=-1")};
        // A text found nowhere in its list, including an empty one, sends nothing for that
        // property, so the expected 777 overrides the "default" position from the baseline.
        QTest::newRow("text not in its list skips that property")
            << QStringList{QStringLiteral("VideoCodec=H.265"), QStringLiteral("AudioChannels=")}
            << QStringList{QStringLiteral("VideoCodec=777"), QStringLiteral("AudioChannels=777"),
                           QStringLiteral("AudioSampleRate=-1")};
    }

    void sendsWhatTheSettingsSay()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, expected);
        ScriptedEngine engine;
        // Must come before the run, or a property the run never touched could not be told apart
        // from one set to the engine's own start value.
        engine.fillNumbers(kUntouched);
        ApplyScenarioToEngine(settingsFrom(fields), engine);

        // The baseline is built first and the row's expected entries are written over it;
        // QVariantMap keeps one value per key, so a later assignment replaces an earlier one.
        QVariantMap want;
        want[QStringLiteral("OutputFormat")] = qlonglong(Choice::format("AVI"));
        // Both rate presets are included, so a row that sets neither still proves they were sent
        // at "As Default".
        for (const auto &[property, list] :
             {std::pair{"VideoCodec", ChoiceList::VideoCodec}, std::pair{"VideoResolution", ChoiceList::VideoResolution},
              std::pair{"VideoRatePreset", ChoiceList::VideoRate}, std::pair{"VideoAspect", ChoiceList::VideoAspect},
              std::pair{"VideoFPSPreset", ChoiceList::FrameRate}, std::pair{"AudioCodec", ChoiceList::AudioCodec},
              std::pair{"AudioRatePreset", ChoiceList::AudioRate}, std::pair{"AudioChannels", ChoiceList::AudioChannels}})
            want[QLatin1String(property)] = qlonglong(Choice::position(list, QStringLiteral("default")));
        // The rate presets at "As Default" fill "not set" numbers.
        for (const char *filled : {"VideoBitrate", "VideoMinRate", "VideoMaxRate", "VideoBufferSize", "VideoQMin",
                                   "VideoQMax", "AudioBitrate"})
            want[QLatin1String(filled)] = -1;
        // These three are never filled by a preset, so they stay at the marker unless a row names
        // them.
        want[QStringLiteral("AudioSampleRate")] = kUntouched;
        want[QStringLiteral("VideoFPS")] = double(kUntouched);
        want[QStringLiteral("AudioSamplePreset")] = kUntouched; // never sent by a run
        for (const QString &pair : expected) {
            const int eq = pair.indexOf(QLatin1Char('='));
            // Every expected value is parsed as a double, so "VideoFPS=25" and "VideoCodec=777"
            // compare the same way as integers.
            want[pair.left(eq)] = pair.mid(eq + 1).toDouble();
        }
        const QVariantMap got = engine.properties();
        // Only keys in want are checked, and they are compared as doubles so long, int and double
        // properties match alike; a key missing from got reads as 0.
        for (auto it = want.cbegin(); it != want.cend(); ++it)
            QVERIFY2(got.value(it.key()).toDouble() == it.value().toDouble(),
                     qPrintable(it.key() + QStringLiteral(": got ") + got.value(it.key()).toString()
                                + QStringLiteral(", want ") + it.value().toString()));
    }

    void numbersOverrideWhatThePresetsFilled()
    {
        // Only preset selections show up in engine.calls; plain number assignments are not
        // recorded there.
        ScriptedEngine engine;
        ApplyScenarioToEngine(settingsFrom({QStringLiteral("VideoRate=300 kbps"), QStringLiteral("VideoBitrate=999"),
                                            QStringLiteral("AudioRate=192 kbps")}),
                              engine);
        // Exactly two calls are expected, one for each preset, with the position taken from
        // Choice.
        QCOMPARE(engine.calls, (QStringList{QStringLiteral("VideoRatePreset %1").arg(Choice::videoRate("300k")),
                                            QStringLiteral("AudioRatePreset %1").arg(Choice::audioRate("192k"))}));
        // 999 replaces the bitrate that the 300k preset filled, which shows the explicit numbers
        // are applied after the presets.
        QCOMPARE(engine.VideoBitrate, 999L);
        QCOMPARE(engine.VideoMinRate, 150L); // left as the preset made it
        // No audio bitrate was given, so the 192k preset's value stands.
        QCOMPARE(engine.AudioBitrate, 192L);
    }

    void lenientAndStrictReading_data()
    {
        // Lenient reading takes the leading number ("12abc" gives 12, "5-5" gives 5, "29.97" keeps
        // its fraction), while strict reading needs the whole trimmed text to be a 32-bit integer;
        // strict is only checked when strictOk is true.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("lenient");
        QTest::addColumn<bool>("strictOk");
        QTest::addColumn<int>("strict");
        QTest::newRow("-1") << QStringLiteral("-1") << -1.0 << true << -1;
        QTest::newRow("empty") << QString() << 0.0 << false << 0;
        QTest::newRow("minus") << QStringLiteral("-") << 0.0 << false << 0;
        QTest::newRow("blanks around") << QStringLiteral(" 42 ") << 42.0 << true << 42;
        QTest::newRow("junk after") << QStringLiteral("12abc") << 12.0 << false << 0;
        QTest::newRow("two minus") << QStringLiteral("5-5") << 5.0 << false << 0;
        QTest::newRow("fraction") << QStringLiteral("29.97") << 29.97 << false << 0;
        QTest::newRow("letters") << QStringLiteral("abc") << 0.0 << false << 0;
        QTest::newRow("max int") << QStringLiteral("2147483647") << 2147483647.0 << true << 2147483647;
    }

    void lenientAndStrictReading()
    {
        QFETCH(QString, text);
        QFETCH(double, lenient);
        QFETCH(bool, strictOk);
        QFETCH(int, strict);
        // QCOMPARE on doubles compares fuzzily, so 29.97 matches even if the reader's rounding
        // differs slightly.
        QCOMPARE(ScenarioNumbers::LeadingNumber(text), lenient);
        const auto value = ScenarioNumbers::StrictInt32(text);
        QCOMPARE(value.has_value(), strictOk);
        if (value)
            QCOMPARE(*value, strict);
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestApplyScenario)
#include "tst_applyscenario.moc"
