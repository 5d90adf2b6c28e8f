#include "base/ProductProfile.h"
#include "engine/DestinationFormats.h"
#include "engine/FormatsTable.h"
#include "engine/ffmpeg/EngineChoices.h"
#include "scenarios/ScenarioFile.h"
#include "scenarios/ScenarioLists.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

// A scenario stores list texts, the engine receives their positions: every
// list the scenario editor offers and the engine's table behind it must agree
// row by row, or a row added to one of them converts every later choice
// with the wrong format, codec or setting.

using namespace ffmpeg;

namespace {

const double kNone = std::numeric_limits<double>::quiet_NaN();

// What each destination format is made with, by its token: the muxer and
// whether it holds sound alone.
struct MadeWith
{
    const char *muxer;
    bool soundOnly;
};

const QHash<QString, MadeWith> &formatsByToken()
{
    static const QHash<QString, MadeWith> formats = {
        {"AVI", {"avi", false}}, {"MPEG", {"mpeg", false}}, {"WMV", {"asf", false}}, {"MOV", {"mov", false}},
        {"FLV", {"flv", false}}, {"SWF", {"swf", false}},   {"MP4", {"mp4", false}}, {"ASF", {"asf", false}},
        {"3GP", {"3gp", false}}, {"3GP2", {"3g2", false}},  {"OGM", {"ogg", false}}, {"MP3", {"mp3", true}},
        {"WAV", {"wav", true}},  {"OGG", {"ogg", true}},    {"AAC", {"adts", true}}, {"AC3", {"ac3", true}},
        {"MP2", {"mp2", true}},  {"WMA", {"asf", true}},
    };
    return formats;
}

// The encoder each codec entry names; empty for the entries that name none
// ("As Default", "Empty", "Same ...") and for the one FFmpeg cannot make.
const QHash<QString, QString> &encodersByText()
{
    static const QHash<QString, QString> encoders = {
        {"As Default", ""},
        {"Empty", ""},
        {"Same Video Codec", ""},
        {"DivX Codec", "mpeg4"},
        {"XviD MPEG4 Codec", "libxvid"},
        {"MPEG-1 (VCD)", "mpeg1video"},
        {"MPEG-2 (DVD)", "mpeg2video"},
        {"H.263 Profile 0", "h263"},
        {"H.263+ Profile 3", "h263p"},
        {"Sorenson Video 1", "svq1"},
        {"Flash Video", "flv"},
        {"MPEG-4 Simple Profile", "mpeg4"},
        {"OGG Theora", "libtheora"},
        {"Microsoft MPEG-4 v1", ""},
        {"Microsoft MPEG-4 v2", "msmpeg4v2"},
        {"Windows Media Video v1", "wmv1"},
        {"Windows Media Video v2", "wmv2"},
        {"Snow", "snow"},
        {"Same Audio Codec", ""},
        {"PCM A law format", "pcm_alaw"},
        {"PCM mu law format", "pcm_mulaw"},
        {"AC3 (Dolby)", "ac3"},
        {"MP2", "mp2"},
        {"MP3 (LAME)", "libmp3lame"},
        {"MP4-AAC", "aac"},
        {"Windows Media Audio v1", "wmav1"},
        {"Windows Media Audio v2", "wmav2"},
        {"OGG Vorbis", "libvorbis"},
        {"pcm signed 8 bit format", "pcm_s8"},
        {"pcm signed 16 bit big endian format", "pcm_s16be"},
        {"pcm signed 16 bit little endian format", "pcm_s16le"},
        {"pcm unsigned 8 bit format", "pcm_u8"},
        {"pcm unsigned 16 bit big endian format", "pcm_u16be"},
        {"pcm unsigned 16 bit little endian format", "pcm_u16le"},
    };
    return encoders;
}

// One row of an engine table: its text, the encoder it makes (codec lists)
// and the number the row holds in the unit its text counts in (kNone when
// the row holds none).
struct EngineRow
{
    QString text;
    QString encoder;
    double number = kNone;
};

template <typename Choice, typename Number>
QVector<EngineRow> rowsOf(const std::vector<Choice> &choices, Number number)
{
    QVector<EngineRow> rows;
    for (const Choice &c : choices)
        rows.append({QString::fromLatin1(c.text), QString(), number(c)});
    return rows;
}

QVector<EngineRow> codecRows(const std::vector<CodecChoice> &choices)
{
    QVector<EngineRow> rows;
    for (const CodecChoice &c : choices)
        rows.append({QString::fromLatin1(c.text), QString::fromLatin1(c.encoder ? c.encoder : ""), kNone});
    return rows;
}

double positive(double value)
{
    return value > 0 ? value : kNone;
}

// The engine's table behind the scenario list of the tag.
QVector<EngineRow> engineRows(const QString &tag)
{
    if (tag == QLatin1String("VideoCodec"))
        return codecRows(videoCodecChoices());
    if (tag == QLatin1String("AudioCodec"))
        return codecRows(audioCodecChoices());
    if (tag == QLatin1String("VideoResolution"))
        return rowsOf(resolutionChoices(), [](const ResolutionChoice &c) { return positive(c.width); });
    if (tag == QLatin1String("VideoAspect"))
        return rowsOf(aspectChoices(), [](const RatioChoice &c) { return positive(c.num); });
    if (tag == QLatin1String("VideoFPS"))
        return rowsOf(frameRateChoices(),
                      [](const FrameRateChoice &c) { return c.den > 0 ? double(c.num) / c.den : kNone; });
    if (tag == QLatin1String("VideoRate"))
        return rowsOf(videoRateChoices(), [](const VideoRateChoice &c) { return positive(c.bitrate); });
    if (tag == QLatin1String("AudioRate"))
        return rowsOf(audioRateChoices(), [](const AudioRateChoice &c) { return positive(c.bitrate); });
    if (tag == QLatin1String("AudioSample"))
        return rowsOf(sampleRateChoices(), [](const SampleRateChoice &c) { return positive(c.hz / 1000.0); });
    if (tag == QLatin1String("AudioChannels"))
        return rowsOf(channelChoices(), [](const ChannelChoice &) { return kNone; });
    return {};
}

// The number a list text begins with ("320x240 - ..." gives 320, "29.97 fps"
// 29.97, "8.000 KHz" 8), kNone when it begins with none.
double leadingNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\d+(\\.\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).toDouble() : kNone;
}

// Adds one data row per position of the scenario list and of the engine's
// table, whichever is longer, so a row on one side only fails.
void addListRows(const QString &tag)
{
    const QStringList texts = ScenarioLists::ForTag(tag);
    const QVector<EngineRow> rows = engineRows(tag);
    for (qsizetype i = 0; i < std::max(texts.size(), rows.size()); ++i) {
        const EngineRow row = rows.value(i, {QStringLiteral("(no engine row)"), QString(), kNone});
        QTest::addRow("%s %d", qPrintable(tag), int(i + 1))
            << texts.value(i, QStringLiteral("(no list entry)")) << row.text << row.encoder << row.number;
    }
}

QByteArray stockScenarioBytes(const QString &name)
{
    QFile f(QStringLiteral(":/scens/") + name + QStringLiteral(".xml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestListTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetProductProfile(); } // the built-in scenarios

    void destinationFormatRows_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        const QStringList texts = ScenarioLists::ConvertTo();
        const qsizetype rows = std::max(
            {texts.size(), qsizetype(formatChoices().size()), qsizetype(formatsByToken().size())});
        for (qsizetype i = 0; i < rows; ++i)
            QTest::addRow("%d %s", int(i + 1), qPrintable(texts.value(i))) << int(i + 1) << texts.value(i);
    }

    // The engine's entry at each position of "Convert to" is the format its
    // text names: the row, its token, its muxer, video or sound alone.
    void destinationFormatRows()
    {
        QFETCH(int, position);
        QFETCH(QString, text);
        const FormatChoice *choice = choiceAt(formatChoices(), position);
        QVERIFY2(choice, "the engine has no entry at this position");
        QCOMPARE(QString::fromStdString(choice->text), text);
        const QString token = FormatExtensionToken(text);
        QVERIFY2(formatsByToken().contains(token), qPrintable(token + QStringLiteral(" is no known format")));
        const MadeWith want = formatsByToken().value(token);
        QCOMPARE(DestinationFormats().value(position - 1).token, token);
        QCOMPARE(QString::fromLatin1(choice->token), token);
        QCOMPARE(QString::fromLatin1(choice->muxer), QString::fromLatin1(want.muxer));
        QCOMPARE(choice->audioOnly, want.soundOnly);
        // A format's own defaults are codecs it may hold; sound-only ones have no video at all.
        QCOMPARE(choice->defaultVideo == nullptr, want.soundOnly);
        QCOMPARE(choice->videoEncoders.empty(), want.soundOnly);
        const auto holds = [](const std::vector<const char *> &list, const char *name) {
            return name && std::any_of(list.begin(), list.end(), [&](const char *e) { return !qstrcmp(e, name); });
        };
        if (!want.soundOnly)
            QVERIFY(holds(choice->videoEncoders, choice->defaultVideo));
        QVERIFY(holds(choice->audioEncoders, choice->defaultAudio));
    }

    void codecRows_data()
    {
        QTest::addColumn<QString>("listText");
        QTest::addColumn<QString>("engineText");
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<double>("number");
        addListRows(QStringLiteral("VideoCodec"));
        addListRows(QStringLiteral("AudioCodec"));
    }

    // Each codec entry reaches the engine's row of the same text, which makes
    // the encoder the text names.
    void codecRows()
    {
        QFETCH(QString, listText);
        QFETCH(QString, engineText);
        QFETCH(QString, encoder);
        QCOMPARE(engineText, listText);
        QVERIFY2(encodersByText().contains(listText), qPrintable(listText + QStringLiteral(" names no known codec")));
        QCOMPARE(encoder, encodersByText().value(listText));
    }

    void specialCodecPositions()
    {
        for (const QStringList &list : {ScenarioLists::VideoCodec(), ScenarioLists::AudioCodec()}) {
            QCOMPARE(ScenarioLists::PositionOf(list, QStringLiteral("As Default")), int(kCodecDefault));
            QCOMPARE(ScenarioLists::PositionOf(list, QStringLiteral("Empty")), int(kCodecEmpty));
            QVERIFY(list.value(int(kCodecSame) - 1).startsWith(QLatin1String("Same ")));
        }
    }

    void settingRows_data()
    {
        QTest::addColumn<QString>("listText");
        QTest::addColumn<QString>("engineText");
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<double>("number");
        for (const char *tag :
             {"VideoResolution", "VideoAspect", "VideoFPS", "VideoRate", "AudioRate", "AudioSample", "AudioChannels"})
            addListRows(QLatin1String(tag));
    }

    // Every other list the engine maps by position: the same text at the same
    // position, and a text that begins with a number (size, ratio, rate) has
    // the engine hold that number.
    void settingRows()
    {
        QFETCH(QString, listText);
        QFETCH(QString, engineText);
        QFETCH(double, number);
        QCOMPARE(engineText, listText);
        const double named = leadingNumber(listText);
        if (!std::isnan(named))
            QCOMPARE(std::round(number * 1000) / 1000, named);
    }

    void featuredFormats_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("formatText");
        const auto add = [](const OutputFormat &f) {
            QTest::newRow(qPrintable(f.description)) << f.description << (f.format ? f.format->text : QString());
        };
        add(OutputFormats().defaultEntry);
        for (const OutputFormat &f : OutputFormats().entries)
            add(f);
    }

    // The product's featured formats are the formats their built-in
    // scenarios convert to.
    void featuredFormats()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, formatText);
        QVERIFY(!formatText.isEmpty());
        const ScenarioDocument doc = ParseScenarioFile(stockScenarioBytes(scenario));
        QVERIFY2(doc.parsed, qPrintable(scenario));
        QCOMPARE(doc.field(QStringLiteral("ConvertTo")), formatText);
    }

    void extensionToken_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("token");
        QTest::newRow("format text") << "AVI - Audio-Video Interleave" << "AVI";
        QTest::newRow("no dash") << "Matroska" << "Matroska";
        QTest::newRow("dash without blank before") << "MP4- x" << "MP4- x";
        QTest::newRow("first dash") << "A - B - C" << "A";
        QTest::newRow("empty") << "" << "";
    }

    void extensionToken()
    {
        QFETCH(QString, text);
        QFETCH(QString, token);
        QCOMPARE(FormatExtensionToken(text), token);
    }
};

QTEST_MAIN(TestListTables)
#include "tst_listtables.moc"
