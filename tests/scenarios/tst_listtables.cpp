/*
 * Checks that the code's list rows, the engine's per-row choices and the markdown doc tell the
 * same story, and that list texts agree with the numbers the engine holds. For each list, an
 * expected table is built from the code's rows (position, text, token) plus cells rendered from
 * each engine choice. It is then matched column by column against the table the doc puts under a
 * "<!-- rows: NAME -->" marker. Other slots check the token join, the fixed codec positions,
 * destination format defaults, leading numbers in texts, and the formats the built-in scenarios
 * convert to. initTestCase sets the product profile before any other slot runs.
 */
#include "base/ProductProfile.h"
#include "engine/ChoiceLists.h"
#include "engine/DestinationFormats.h"
#include "engine/FormatsTable.h"
#include "engine/ffmpeg/EngineChoices.h"
#include "scenarios/ScenarioFile.h"
#include "scenarios/ScenarioLists.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

// A scenario stores list texts, the engine receives their positions and
// finds the row's columns by its token, and docs/engine-choices.md shows
// every row with those columns. The three must agree: a row added to one of
// them only would convert with nothing behind it, leave columns no one can
// choose, or leave the doc telling something else.

using namespace ffmpeg;

namespace {

// NaN marks "no number". Because NaN equals nothing, code tests it with std::isnan, and a NaN
// compared against a real number fails.
const double kNone = std::numeric_limits<double>::quiet_NaN();

// Returns the enumerator's own name, used both as the doc marker name and as the data row tag. A
// value outside the switch gives an empty name.
const char *listName(ChoiceList list)
{
    switch (list) {
    case ChoiceList::NameTemplate:
        return "NameTemplate";
    case ChoiceList::DestinationFormat:
        return "DestinationFormat";
    case ChoiceList::VideoCodec:
        return "VideoCodec";
    case ChoiceList::VideoResolution:
        return "VideoResolution";
    case ChoiceList::VideoRate:
        return "VideoRate";
    case ChoiceList::VideoAspect:
        return "VideoAspect";
    case ChoiceList::FrameRate:
        return "FrameRate";
    case ChoiceList::AudioCodec:
        return "AudioCodec";
    case ChoiceList::AudioRate:
        return "AudioRate";
    case ChoiceList::SampleRate:
        return "SampleRate";
    case ChoiceList::AudioChannels:
        return "AudioChannels";
    case ChoiceList::AacProfile:
        return "AacProfile";
    }
    return "";
}

// ---- The cells the doc shows for the engine's columns ----

QString orDash(const char *text)
{
    // A null text, such as a format with no muxer or no default codec, shows as a dash.
    return text ? QString::fromLatin1(text) : QStringLiteral("-");
}

// Only the width is tested, so a zero width shows "-" whatever the height; 320 and 240 give
// "320x240".
QString sizeCell(int width, int height)
{
    return width > 0 ? QStringLiteral("%1x%2").arg(width).arg(height) : QStringLiteral("-");
}

// A non-positive numerator means the row sets no ratio. Otherwise 16 over 9 gives "16:9", and any
// denominator of 100 is written as a decimal, so 185/100 gives "1.85:1" and 200/100 gives "2:1".
QString ratioCell(int num, int den)
{
    if (num <= 0)
        return QStringLiteral("-");
    if (den == 100) // 235/100 is written 2.35:1
        return QString::number(num / 100.0) + QStringLiteral(":1");
    return QStringLiteral("%1:%2").arg(num).arg(den);
}

// Names are joined with ", " in the vector's order; an empty vector shows as a dash.
QString encodersCell(const std::vector<const char *> &encoders)
{
    QStringList names;
    for (const char *e : encoders)
        names << QString::fromLatin1(e);
    return names.isEmpty() ? QStringLiteral("-") : names.join(QStringLiteral(", "));
}

// The lowest byte of the integer becomes the first character, then each next byte in turn. A zero
// tag shows as a dash.
QString tagCell(unsigned fourcc)
{
    if (!fourcc)
        return QStringLiteral("-");
    QString tag;
    for (int shift = 0; shift < 32; shift += 8)
        tag += QChar(char((fourcc >> shift) & 0xff));
    return tag;
}

// A refusal outranks the encoder, so a refused choice shows "refused" even when it names one. A
// choice without an encoder shows a dash.
QString encoderCell(const CodecChoice &c)
{
    if (c.refusal)
        return QStringLiteral("refused");
    if (!c.encoder)
        return QStringLiteral("-");
    return QString::fromLatin1(c.encoder) + (c.noBFrames ? QStringLiteral(" without B-frames") : QString());
}

// The manual flag outranks the numbers and shows the literal "VideoFPS". Otherwise 25/1 gives "25"
// and 30000/1001 gives "30000/1001".
QString frameRateCell(const FrameRateChoice &c)
{
    if (c.manual)
        return QStringLiteral("VideoFPS");
    if (c.num <= 0)
        return QStringLiteral("-");
    return c.den == 1 ? QString::number(c.num) : QStringLiteral("%1/%2").arg(c.num).arg(c.den);
}

// Five cells, in the order of the DestinationFormat headers given in expectedTable.
QStringList formatCells(const FormatChoice &c)
{
    return {orDash(c.muxer), orDash(c.defaultVideo), orDash(c.defaultAudio), encodersCell(c.videoEncoders),
            encodersCell(c.audioEncoders)};
}

// The first cell is "source" when the rate follows the source, else the bitrate. The five numbers
// then follow in the header order Min, Max, Buffer, QMin, QMax.
QStringList videoRateCells(const VideoRateChoice &c)
{
    QStringList cells{c.same ? QStringLiteral("source") : QString::number(c.bitrate)};
    for (long n : {c.minRate, c.maxRate, c.bufferSize, c.qMin, c.qMax})
        cells << QString::number(n);
    return cells;
}

// A table as the doc must show it: the headers it must have and the cells
// of each row under them.
struct ExpectedTable
{
    // The three fixed headers "#", "Entry" and "Token", then the engine's headers.
    QStringList headers;
    // One list per code row, its cells in the same order as headers.
    QVector<QStringList> rows;
};

using Cells = std::function<QStringList(size_t index)>;

// An index past the end of the choices yields an empty cell list rather than reading past it. The
// vector is captured by reference, so it must outlive every call of the returned function; table()
// calls it at once.
template <typename Choice, typename Make>
Cells cellsOf(const std::vector<Choice> &choices, Make make)
{
    return [&choices, make](size_t i) { return i < choices.size() ? QStringList(make(choices[i])) : QStringList(); };
}

// Choice i is paired with row i, so the engine's choices must be in row order. Each position is
// the index plus EngineFirstPosition(list); if the first position is 1, the third row shows "3".
ExpectedTable table(ChoiceList list, const QStringList &engineHeaders, const Cells &cells)
{
    ExpectedTable t;
    t.headers = QStringList{QStringLiteral("#"), QStringLiteral("Entry"), QStringLiteral("Token")} + engineHeaders;
    const QVector<ChoiceRow> &rows = ChoiceRows(list);
    for (qsizetype i = 0; i < rows.size(); ++i)
        t.rows.append(QStringList{QString::number(i + EngineFirstPosition(list)), rows[i].text, rows[i].token}
                      + cells(size_t(i)));
    return t;
}

ExpectedTable expectedTable(ChoiceList list)
{
    // Wraps a single-cell renderer so it returns a one-element list, the shape cellsOf expects.
    const auto one = [](auto make) { return [make](const auto &c) { return QStringList{make(c)}; }; };
    switch (list) {
    case ChoiceList::DestinationFormat:
        return table(list,
                     {"Muxer", "Default video", "Default sound", "Video encoders it may hold", "Sound encoders it may hold"},
                     cellsOf(formatChoices(), formatCells));
    case ChoiceList::VideoCodec:
        return table(list, {"Encoder", "Tag"}, cellsOf(videoCodecChoices(), [](const CodecChoice &c) {
            return QStringList{encoderCell(c), tagCell(c.fourcc)};
        }));
    case ChoiceList::AudioCodec:
        return table(list, {"Encoder"}, cellsOf(audioCodecChoices(), one(encoderCell)));
    case ChoiceList::VideoResolution:
        return table(list, {"Frame", "Picture", "Shape"}, cellsOf(resolutionChoices(), [](const ResolutionChoice &c) {
            return QStringList{sizeCell(c.width, c.height), sizeCell(c.pictureWidth, c.pictureHeight),
                               ratioCell(c.shapeNum, c.shapeDen)};
        }));
    case ChoiceList::VideoAspect:
        return table(list, {"Display aspect"},
                     cellsOf(aspectChoices(), one([](const RatioChoice &c) { return ratioCell(c.num, c.den); })));
    case ChoiceList::FrameRate:
        return table(list, {"Rate"}, cellsOf(frameRateChoices(), one(frameRateCell)));
    case ChoiceList::VideoRate:
        return table(list, {"Bitrate", "Min", "Max", "Buffer", "QMin", "QMax"},
                     cellsOf(videoRateChoices(), videoRateCells));
    case ChoiceList::AudioRate:
        return table(list, {"Bitrate"},
                     cellsOf(audioRateChoices(), one([](const AudioRateChoice &c) { return QString::number(c.bitrate); })));
    case ChoiceList::SampleRate:
        return table(list, {"Hz"},
                     cellsOf(sampleRateChoices(), one([](const SampleRateChoice &c) { return QString::number(c.hz); })));
    case ChoiceList::AudioChannels:
        return table(list, {"Channels"},
                     cellsOf(channelChoices(), one([](const ChannelChoice &c) { return QString::number(c.channels); })));
    // These two lists have no engine columns, so their doc tables are checked only on position,
    // text and token.
    case ChoiceList::NameTemplate:
    case ChoiceList::AacProfile:
        return table(list, {}, [](size_t) { return QStringList(); });
    }
    // Reached only for a value outside the enum: no headers and no rows.
    return {};
}

// ---- Reading the doc's tables ----

// The cells of a table line. A cell wholly in backticks is its exact
// content (the list texts keep their double blanks); in any other cell the
// backticks are dropped.
QStringList lineCells(const QString &line)
{
    // Splitting "| a | b |" on '|' leaves an empty piece at each end, which the next line drops. A
    // '|' inside a cell splits it too.
    QStringList cells = line.trimmed().split(QLatin1Char('|'));
    cells = cells.mid(1, cells.size() - 2);
    for (QString &cell : cells) {
        const QString t = cell.trimmed();
        // Requiring exactly two backticks keeps a cell like "`a` or `b`" from being read as one
        // quoted cell; it loses all its backticks instead. So "`divx`" gives "divx" and "the `x`
        // one" gives "the x one".
        if (t.size() >= 2 && t.startsWith(QLatin1Char('`')) && t.endsWith(QLatin1Char('`'))
            && t.count(QLatin1Char('`')) == 2)
            cell = t.mid(1, t.size() - 2);
        else
            cell = QString(t).remove(QLatin1Char('`'));
    }
    return cells;
}

// The table after the line "<!-- rows: NAME -->", header first, without the
// line under the header; empty when the doc has none.
QVector<QStringList> docTable(const QString &markdown, const QString &name)
{
    const QString marker = QStringLiteral("<!-- rows: ") + name + QStringLiteral(" -->");
    // Only the first marker with this name is read.
    const qsizetype at = markdown.indexOf(marker);
    if (at < 0)
        return {};
    // Matches the line under the header, such as "|---|:--:|", so it is skipped instead of being
    // read as a row.
    static const QRegularExpression rule(QStringLiteral("^\\|(\\s*:?-+:?\\s*\\|)+$"));
    QVector<QStringList> rows;
    for (const QString &line : markdown.mid(at + marker.size()).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        // Blank lines between the marker and the table are skipped. Once a row has been read, a
        // blank line ends the table through the next check.
        if (t.isEmpty() && rows.isEmpty())
            continue;
        // Any line not starting with '|' ends the table. Prose right after the marker therefore
        // gives an empty result, which tableFaults reports as "no table".
        if (!t.startsWith(QLatin1Char('|')))
            break;
        if (!rule.match(t).hasMatch())
            rows.append(lineCells(t));
    }
    return rows;
}

// Backticks go around the Entry cell so its blanks survive when the line is pasted into the doc.
// {"2", "DivX Codec", "divx", "mpeg4"} gives "| 2 | `DivX Codec` | divx | mpeg4 |".
QString markdownRow(const QStringList &cells)
{
    QStringList shown = cells;
    if (shown.size() > 1)
        shown[1] = QLatin1Char('`') + shown[1] + QLatin1Char('`');
    return QStringLiteral("| ") + shown.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

// What differs between the doc's table and the code's rows, one line each
// (the code's row as the doc should show it where a row is missing).
QStringList tableFaults(const QVector<QStringList> &doc, const ExpectedTable &want)
{
    if (doc.isEmpty())
        return {QStringLiteral("no table")};
    QStringList faults;
    QVector<qsizetype> columns;
    // Doc columns are found by header text. The doc may order them its own way and carry extra
    // columns, such as Notes, that are never compared.
    for (const QString &header : want.headers) {
        columns.append(doc.first().indexOf(header));
        if (columns.last() < 0)
            faults << QStringLiteral("no column \"%1\"").arg(header);
    }
    // Without every wanted column the rows cannot be compared, so only the missing columns are
    // reported.
    if (!faults.isEmpty())
        return faults;
    // doc[0] is the header, so data row i is doc[i + 1]; row numbers in the messages count from 1.
    const qsizetype docRows = doc.size() - 1;
    for (qsizetype i = 0; i < std::max(docRows, want.rows.size()); ++i) {
        if (i >= docRows) {
            faults << QStringLiteral("missing row %1: %2").arg(i + 1).arg(markdownRow(want.rows[i]));
            continue;
        }
        if (i >= want.rows.size()) {
            // Cells are joined with a bare '|', so an empty last cell leaves a trailing '|', as in
            // "3|Snow|snow|snow|".
            faults << QStringLiteral("row %1 is in the doc only: %2").arg(i + 1).arg(doc[i + 1].join(QLatin1Char('|')));
            continue;
        }
        for (qsizetype c = 0; c < want.headers.size(); ++c)
            if (doc[i + 1].value(columns[c]) != want.rows[i][c])
                faults << QStringLiteral("row %1, \"%2\": the doc has \"%3\", the code \"%4\"")
                              .arg(i + 1)
                              .arg(want.headers[c], doc[i + 1].value(columns[c]), want.rows[i][c]);
    }
    return faults;
}

QString docText()
{
    // The path is a directory macro joined with the file name at compile time. A file that cannot
    // be opened gives an empty string, which docTables reports.
    QFile f(QStringLiteral(QUORVANE_DOCS_DIR "/engine-choices.md"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// ---- The numbers a text names ----

// The number a list text begins with ("320x240 - ..." gives 320, "29.97 fps"
// 29.97, "8.000 KHz" 8), kNone when it begins with none.
double leadingNumber(const QString &text)
{
    // Digits must start the text, with at most one fractional part. A leading blank or sign gives
    // kNone, and "320x240" stops at the 'x'.
    static const QRegularExpression number(QStringLiteral("^\\d+(\\.\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).toDouble() : kNone;
}

double positive(double value)
{
    // Zero or a negative value becomes kNone, for rows where the engine holds no such number.
    return value > 0 ? value : kNone;
}

// The engine's number of each row, in the unit its text counts in.
QVector<double> engineNumbers(ChoiceList list)
{
    QVector<double> numbers;
    // Appends one number per choice, in order, so index i of the result belongs to row i of the
    // list. Lists not handled below give an empty vector.
    const auto collect = [&](const auto &choices, auto number) {
        for (const auto &c : choices)
            numbers.append(number(c));
    };
    switch (list) {
    case ChoiceList::VideoResolution:
        // The width is the number a text like "320x240" begins with.
        collect(resolutionChoices(), [](const ResolutionChoice &c) { return positive(c.width); });
        break;
    case ChoiceList::VideoAspect:
        collect(aspectChoices(), [](const RatioChoice &c) { return positive(c.num); });
        break;
    case ChoiceList::FrameRate:
        // 30000/1001 gives about 29.97003, which namedNumbers rounds to 29.970 to match "29.97
        // fps". A zero denominator gives kNone.
        collect(frameRateChoices(), [](const FrameRateChoice &c) { return c.den > 0 ? double(c.num) / c.den : kNone; });
        break;
    case ChoiceList::VideoRate:
        collect(videoRateChoices(), [](const VideoRateChoice &c) { return positive(c.bitrate); });
        break;
    case ChoiceList::AudioRate:
        collect(audioRateChoices(), [](const AudioRateChoice &c) { return positive(c.bitrate); });
        break;
    case ChoiceList::SampleRate:
        // The text counts in kHz, so 8000 Hz gives 8 and 44100 Hz gives 44.1, matching "8.000 KHz"
        // and "44.100 KHz".
        collect(sampleRateChoices(), [](const SampleRateChoice &c) { return positive(c.hz / 1000.0); });
        break;
    default:
        break;
    }
    return numbers;
}

QByteArray stockScenarioBytes(const QString &name)
{
    // Reads "NAME.xml" from the ":/scens/" resource prefix. A missing resource gives empty bytes
    // and leaves the failure to the parse check in featuredFormats.
    QFile f(QStringLiteral(":/scens/") + name + QStringLiteral(".xml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// QtTest runs the private slots in declaration order. Each slot named X_data supplies the rows for
// the slot X, which reads them with QFETCH.
class TestListTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetProductProfile(); } // the built-in scenarios

    // Every row of every list the engine reads has the engine's columns,
    // and every set of columns a row: nothing was added on one side only.
    void rowsAndEngineColumnsJoin()
    {
        QStringList faults;
        // Every fault line is collected and joined into one failure message, so a single run shows
        // them all.
        for (const std::string &fault : choiceTableFaults())
            faults << QString::fromStdString(fault);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void joinFaultsName_data()
    {
        QTest::addColumn<QStringList>("rowTokens");
        QTest::addColumn<QStringList>("columnTokens");
        // Each expected fault starts with the list name "L:". It names a row by its uppercased
        // token, which is how joinFaultsName builds the row texts.
        QTest::addColumn<QStringList>("faults");
        const QStringList ab{"a", "b"};
        QTest::newRow("joined") << ab << ab << QStringList();
        QTest::newRow("row without columns")
            << QStringList{"a", "b", "c"} << ab << QStringList{"L: the row \"C\" (token \"c\") has no engine columns"};
        QTest::newRow("columns without row")
            << ab << QStringList{"a", "b", "c"} << QStringList{"L: the engine columns of the token \"c\" have no row"};
        QTest::newRow("token of two rows")
            << QStringList{"a", "b", "a"} << ab << QStringList{"L: the token \"a\" names two rows"};
        QTest::newRow("columns twice") << ab << QStringList{"a", "b", "b"}
                                       << QStringList{"L: the token \"b\" has two sets of engine columns"};
    }

    // The join check names each way a row or its columns can be left out.
    void joinFaultsName()
    {
        QFETCH(QStringList, rowTokens);
        QFETCH(QStringList, columnTokens);
        QFETCH(QStringList, faults);
        QVector<ChoiceRow> rows;
        // Each row's text is its token uppercased: "c" becomes the row "C" with token "c".
        for (const QString &t : rowTokens)
            rows.append({t.toUpper(), t});
        std::vector<std::string> tokens;
        for (const QString &t : columnTokens)
            tokens.push_back(t.toStdString());
        QStringList found;
        for (const std::string &f : joinFaults("L", rows, tokens))
            found << QString::fromStdString(f);
        QCOMPARE(found, faults);
    }

    // A job asking for a row the engine has no columns for is refused by the
    // job plan; the joined entry of each row says whether it has them.
    void joinedEntriesFollowTheRows()
    {
        for (ChoiceList list : AllChoiceLists())
            for (const ChoiceRow &row : ChoiceRows(list))
                QCOMPARE(ChoiceRowOfToken(list, row.token), &row);
        const QVector<ChoiceRow> &codecs = ChoiceRows(ChoiceList::VideoCodec);
        // The video codec choices are joined by position: same count, the same text and token at
        // each index, and each marked known.
        QCOMPARE(videoCodecChoices().size(), size_t(codecs.size()));
        for (qsizetype i = 0; i < codecs.size(); ++i) {
            QCOMPARE(QString::fromStdString(videoCodecChoices()[size_t(i)].text), codecs[i].text);
            QCOMPARE(QString::fromLatin1(videoCodecChoices()[size_t(i)].token), codecs[i].token);
            QVERIFY(videoCodecChoices()[size_t(i)].known);
        }
    }

    void docTables_data()
    {
        QTest::addColumn<int>("list");
        for (ChoiceList list : AllChoiceLists())
            QTest::newRow(listName(list)) << int(list);
    }

    // The doc shows every row of every list, each with its position, text,
    // token and the engine's columns as the code has them.
    void docTables()
    {
        QFETCH(int, list);
        const QString doc = docText();
        QVERIFY2(!doc.isEmpty(), "docs/engine-choices.md cannot be read");
        const ChoiceList l = ChoiceList(list);
        // The doc table is found by the list's enumerator name; the expected one is built wholly
        // from the code.
        const QStringList faults = tableFaults(docTable(doc, QLatin1String(listName(l))), expectedTable(l));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void docTableFaults_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("fault");
        // The header carries a Notes column that the wanted table lacks, so these cases also show
        // that extra doc columns are ignored.
        const QString head = QStringLiteral(
            "<!-- rows: X -->\n| # | Entry | Token | Encoder | Notes |\n|---|---|---|---|---|\n");
        // The Entry text keeps a double blank inside its backticks.
        const QString one = QStringLiteral("| 1 | `As  Default` | default | - | the format's |\n");
        const QString two = QStringLiteral("| 2 | `DivX Codec` | divx | mpeg4 | |\n");
        QTest::newRow("agrees") << head + one + two << QString();
        // The token and encoder cells here are in backticks, which are dropped before comparing,
        // and the Notes text differs without effect.
        QTest::newRow("agrees, prose and backticks aside")
            << head + one + QStringLiteral("| 2 | `DivX Codec` | `divx` | `mpeg4` | more words |\n") << QString();
        // Without the marker, docTable returns nothing.
        QTest::newRow("no table") << QStringLiteral("| 1 | `As  Default` | default | - |\n") << QStringLiteral("no table");
        QTest::newRow("row missing") << head + one << QStringLiteral("missing row 2: | 2 | `DivX Codec` | divx | mpeg4 |");
        QTest::newRow("row in the doc only") << head + one + two + QStringLiteral("| 3 | `Snow` | snow | snow | |\n")
                                             << QStringLiteral("row 3 is in the doc only: 3|Snow|snow|snow|");
        // A single blank where the code has two is a mismatch, because a backticked cell keeps its
        // exact content.
        QTest::newRow("one blank for two") << head + QStringLiteral("| 1 | `As Default` | default | - | |\n") + two
                                           << QStringLiteral("row 1, \"Entry\": the doc has \"As Default\", the code "
                                                             "\"As  Default\"");
        QTest::newRow("other encoder") << head + one + QStringLiteral("| 2 | `DivX Codec` | divx | libxvid | |\n")
                                       << QStringLiteral("row 2, \"Encoder\": the doc has \"libxvid\", the code "
                                                         "\"mpeg4\"");
        // A missing column is the only fault reported; no rows are compared.
        QTest::newRow("column missing") << QStringLiteral(
            "<!-- rows: X -->\n| # | Entry | Token |\n|---|---|---|\n| 1 | `As  Default` | default |\n")
                                        << QStringLiteral("no column \"Encoder\"");
    }

    // The doc check notices each way the doc can differ from the code.
    void docTableFaults()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, fault);
        // A fixed wanted table tests docTable and tableFaults without the engine.
        ExpectedTable want;
        want.headers = QStringList{"#", "Entry", "Token", "Encoder"};
        want.rows = {{"1", "As  Default", "default", "-"}, {"2", "DivX Codec", "divx", "mpeg4"}};
        const QStringList faults = tableFaults(docTable(markdown, QStringLiteral("X")), want);
        QCOMPARE(faults, fault.isEmpty() ? QStringList() : QStringList{fault});
    }

    void destinationFormatRows_data()
    {
        QTest::addColumn<int>("position");
        for (qsizetype i = 0; i < DestinationFormats().size(); ++i)
            QTest::addRow("%d %s", int(i + 1), qPrintable(DestinationFormats()[i].token)) << int(i + 1);
    }

    // Each format's entry is its row's (text, token, sound alone), its
    // defaults are codecs it may hold, and a sound-only format holds no video.
    void destinationFormatRows()
    {
        QFETCH(int, position);
        const DestinationFormat &row = DestinationFormats()[position - 1];
        // choiceAt takes the position, while DestinationFormats is indexed from 0, hence position
        // - 1 above.
        const FormatChoice *choice = choiceAt(formatChoices(), position);
        QVERIFY(choice);
        QCOMPARE(QString::fromStdString(choice->text), row.text);
        QCOMPARE(QString::fromLatin1(choice->token), row.token);
        QCOMPARE(row.token, FormatExtensionToken(row.text));
        QCOMPARE(choice->audioOnly, row.soundOnly);
        // Sound-only exactly when there is no default video and no video encoder.
        QCOMPARE(choice->defaultVideo == nullptr, row.soundOnly);
        QCOMPARE(choice->videoEncoders.empty(), row.soundOnly);
        // A null name is never held. Names are compared by content with qstrcmp, not by pointer.
        const auto holds = [](const std::vector<const char *> &list, const char *name) {
            return name && std::any_of(list.begin(), list.end(), [&](const char *e) { return !qstrcmp(e, name); });
        };
        if (!row.soundOnly)
            QVERIFY(holds(choice->videoEncoders, choice->defaultVideo));
        QVERIFY(holds(choice->audioEncoders, choice->defaultAudio));
    }

    // The engine treats the first three codec positions as "As Default",
    // "Empty" and "Same ..." without looking at their columns.
    void specialCodecPositions()
    {
        for (ChoiceList list : {ChoiceList::VideoCodec, ChoiceList::AudioCodec}) {
            // Both codec lists must put the tokens default, empty and same at the engine's fixed
            // positions.
            QCOMPARE(ChoicePositionOfToken(list, QStringLiteral("default")), int(kCodecDefault));
            QCOMPARE(ChoicePositionOfToken(list, QStringLiteral("empty")), int(kCodecEmpty));
            QCOMPARE(ChoicePositionOfToken(list, QStringLiteral("same")), int(kCodecSame));
        }
        // ScenarioLists are indexed from 0 while positions count from 1. value() gives an empty
        // string out of range, which fails the compare.
        QCOMPARE(ScenarioLists::VideoCodec().value(int(kCodecEmpty) - 1), QStringLiteral("Empty"));
        QCOMPARE(ScenarioLists::AudioCodec().value(int(kCodecDefault) - 1), QStringLiteral("As Default"));
    }

    void namedNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        // Only lists whose texts may begin with a number are included.
        for (ChoiceList list : {ChoiceList::VideoResolution, ChoiceList::VideoAspect, ChoiceList::FrameRate,
                                ChoiceList::VideoRate, ChoiceList::AudioRate, ChoiceList::SampleRate}) {
            const QVector<ChoiceRow> &rows = ChoiceRows(list);
            const QVector<double> numbers = engineNumbers(list);
            for (qsizetype i = 0; i < rows.size(); ++i)
                QTest::addRow("%s %s", listName(list), qPrintable(rows[i].token))
                    << rows[i].text << numbers.value(i, kNone);
        }
    }

    // A text that begins with a number (size, ratio, rate) has the engine
    // hold that number.
    void namedNumbers()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        const double named = leadingNumber(text);
        // A text without a leading number is skipped. Otherwise the engine's number, rounded to
        // three decimals, must match through QCOMPARE's fuzzy double comparison; a NaN engine
        // number never matches.
        if (!std::isnan(named))
            QCOMPARE(std::round(number * 1000) / 1000, named);
    }

    // The editor fills the manual size from the text before the first blank
    // ("320x240"); the engine's frame is that size.
    void resolutionTextsNameTheFrame()
    {
        const QVector<ChoiceRow> &rows = ChoiceRows(ChoiceList::VideoResolution);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // The text before the first blank; texts whose first word has no 'x' are skipped. A
            // zero-width frame shows "-" and so cannot match a text such as "320x240".
            const QString first = rows[i].text.section(QLatin1Char(' '), 0, 0);
            if (!first.contains(QLatin1Char('x')))
                continue;
            const ResolutionChoice &c = resolutionChoices()[size_t(i)];
            QCOMPARE(first, sizeCell(c.width, c.height));
        }
    }

    void featuredFormats_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("formatText");
        const auto add = [](const OutputFormat &f) {
            // Each featured format, the default entry included, gives one row tagged by its
            // description. A null format gives an empty text, which the first check in
            // featuredFormats fails.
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
        // The scenario's description doubles as its resource name.
        const ScenarioDocument doc = ParseScenarioFile(stockScenarioBytes(scenario));
        QVERIFY2(doc.parsed, qPrintable(scenario));
        // The ConvertTo field must equal the format's text exactly.
        QCOMPARE(doc.field(QStringLiteral("ConvertTo")), formatText);
    }

    void extensionToken_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("token");
        // The rows pin the cases: a dash without a blank before it is not a separator, only the
        // first separator counts, and a text with none comes back whole.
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

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestListTables)
#include "tst_listtables.moc"
