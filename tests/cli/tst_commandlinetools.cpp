/*
 * Tests the command-line join and split tools in two ways: direct calls to
 * ParseConverterArguments, ToolTable, RunnerOf and ConverterUsage check how options are read and
 * listed, and whole runs through ConverterProcess::run check exit statuses, printed lines, JSON
 * events and the files left behind. initTestCase builds every source clip once in the test
 * environment, and later slots only read those paths, so it must run first, as QtTest arranges.
 * Each run writes into its own destination folder from m_env->freshFolder. MediaFixtures then
 * probes, decodes or reads packets from the outputs to compare them with their sources.
 */
#include "cli/CommandLineConverter.h"
#include "cli/CommandLineTools.h"
#include "scenarios/ScenarioStore.h"
#include "support/ConverterProcess.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <tuple>

// quorvane-convert's join and split: their options, and whole runs of the
// program with their exit statuses and files.
class TestCommandLineTools : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Sources for converting joins and splits: one.avi is a 2-second 160x120 AVI, and two.mp4 is a
    // 320x240 MP4 built with different flags.
    QString m_withSound, m_silent;
    // Alike clips for stream copies: 2 s and 3 s, key frames about half a
    // second apart, told apart by colour; MP4 (H.264 with B-frames, AAC)
    // and Matroska (millisecond times); and an MP4 of another size.
    QString m_copyA, m_copyB, m_copyMkvA, m_copyMkvB, m_bigger;

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        QVERIFY(InstallStockScenarios(m_env->home() + QStringLiteral("/Scens"), nullptr));
        m_withSound = m_env->path(QStringLiteral("one.avi"));
        m_silent = m_env->path(QStringLiteral("two.mp4"));
        QVERIFY(MediaFixtures::makeClip(m_withSound, 2, 160, 120, true, true, QStringLiteral("avi")));
        QVERIFY(MediaFixtures::makeClip(m_silent, 2, 320, 240, true, false, QStringLiteral("mp4")));
        // The copy pairs are filled through pointers to the members, so one loop body makes the
        // MP4 pair and then the Matroska pair from the same spec settings.
        for (const auto &[container, first, second] : {std::tuple{QStringLiteral("mp4"), &m_copyA, &m_copyB},
                                                       std::tuple{QStringLiteral("matroska"), &m_copyMkvA, &m_copyMkvB}}) {
            // The Matroska files take the .mkv extension, while MP4 files reuse the container name
            // as their extension.
            const QString extension = container == QLatin1String("mp4") ? container : QStringLiteral("mkv");
            MediaFixtures::ClipSpec spec;
            spec.container = container;
            // A 12-picture group of pictures sets how far apart the key frames are, and the copy
            // splits below cut at those frames.
            spec.gop = 12;
            spec.chromaU = 90;
            *first = m_env->path(QStringLiteral("copy-a.") + extension);
            QVERIFY(MediaFixtures::makeClip(*first, spec));
            // The spec is reused, so the second clip differs from the first only in its 3-second
            // length and its chromaU colour value.
            spec.seconds = 3;
            spec.chromaU = 160;
            *second = m_env->path(QStringLiteral("copy-b.") + extension);
            QVERIFY(MediaFixtures::makeClip(*second, spec));
        }
        // The spec is left at its defaults except for size, so this clip differs from m_copyA
        // mainly in picture size; the picture-size refusal row relies on that.
        MediaFixtures::ClipSpec bigger;
        bigger.container = QStringLiteral("mp4");
        bigger.width = 320;
        bigger.height = 240;
        m_bigger = m_env->path(QStringLiteral("bigger.mp4"));
        QVERIFY(MediaFixtures::makeClip(m_bigger, bigger));
    }

    void cleanupTestCase() { m_env.reset(); }

    void parsesJobOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error"); // empty: accepted
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("form");
        // For accepted rows this is the split count or the seconds; it is 0 for joins and for rows
        // that expect an error.
        QTest::addColumn<long>("number");
        // The enums are stored as ints so the QTest columns and the QCOMPARE calls can use plain
        // int.
        const int join = int(ToolKind::Joiner), split = int(ToolKind::Splitter);
        const int whole = int(ToolJobForm::Whole), parts = int(ToolJobForm::ByParts),
                  seconds = int(ToolJobForm::BySeconds);
        QTest::newRow("join files") << QStringList{"--join", "--name", "x.[dest_extension]", "a", "b"} << QString()
                                    << join << whole << 0L;
        QTest::newRow("join a list") << QStringList{"--join", "--list", "Main"} << QString() << join << whole << 0L;
        // Repeating --join is accepted and still gives one whole join.
        QTest::newRow("join twice") << QStringList{"--join", "a", "--join", "b"} << QString() << join << whole << 0L;
        QTest::newRow("split in parts") << QStringList{"--split-parts", "3", "a"} << QString() << split << parts << 3L;
        QTest::newRow("split every seconds")
            << QStringList{"--split-seconds=60", "a"} << QString() << split << seconds << 60L;
        // Zero parts and negative seconds are both refused with the same "above 0" wording.
        QTest::newRow("zero parts") << QStringList{"--split-parts", "0", "a"} << "above 0" << 0 << 0 << 0L;
        QTest::newRow("negative seconds") << QStringList{"--split-seconds", "-5", "a"} << "above 0" << 0 << 0 << 0L;
        QTest::newRow("split of two files")
            << QStringList{"--split-parts", "2", "a", "b"} << "a split needs exactly one FILE" << 0 << 0 << 0L;
        // A split of a named list is refused as well, because a split takes exactly one FILE
        // argument.
        QTest::newRow("split of a list") << QStringList{"--split-parts", "2", "--list", "Main"} << "exactly one FILE"
                                         << 0 << 0 << 0L;
        QTest::newRow("two jobs") << QStringList{"--join", "--split-parts", "2", "a"}
                                  << "give only one of --join, --split-parts and --split-seconds" << 0 << 0 << 0L;
        QTest::newRow("two forms of a split")
            << QStringList{"--split-parts", "2", "--split-seconds", "9", "a"} << "only one of" << 0 << 0 << 0L;
        QTest::newRow("name without join") << QStringList{"--name", "x", "a"} << "--name belongs to --join" << 0 << 0 << 0L;
        QTest::newRow("name of a split") << QStringList{"--split-parts", "2", "--name", "x", "a"}
                                         << "--name belongs to --join" << 0 << 0 << 0L;
        QTest::newRow("join by copy") << QStringList{"--join", "--copy", "a", "b"} << QString() << join << whole << 0L;
        QTest::newRow("split by copy") << QStringList{"--copy", "--split-seconds", "10", "a"} << QString() << split
                                       << seconds << 10L;
        QTest::newRow("copy of a conversion")
            << QStringList{"--copy", "a"} << "--copy belongs to --join, --split-parts and --split-seconds" << 0 << 0
            << 0L;
        QTest::newRow("copy with a scenario")
            << QStringList{"--join", "--copy", "--scenario", "x", "a", "b"} << "takes no --scenario" << 0 << 0 << 0L;
        // Drop-folder watching with --watch cannot be combined with a join or a split.
        QTest::newRow("join in a drop folder")
            << QStringList{"--join", "--watch", "in"} << "do not go with a join or a split" << 0 << 0 << 0L;
    }

    void parsesJobOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        QFETCH(int, tool);
        QFETCH(int, form);
        QFETCH(long, number);
        // The arguments are only parsed here and nothing is run, so the placeholder names "a" and
        // "b" never have to exist.
        const CliParseResult r = ParseConverterArguments(args);
        // The expected error column decides the outcome: a row with an empty error must parse, and
        // any other row must fail.
        QCOMPARE(r.ok, error.isEmpty());
        if (!error.isEmpty()) {
            // Expected errors are matched as substrings, so a row may give just a distinctive
            // fragment such as "only one of".
            QVERIFY2(r.error.contains(error), qPrintable(r.error));
            return;
        }
        QVERIFY(r.options.tool);
        QCOMPARE(int(*r.options.tool), tool);
        QCOMPARE(int(r.options.toolForm), form);
        QCOMPARE(r.options.toolNumber, number);
        // The copy flag must be set exactly when --copy appears among the arguments.
        QCOMPARE(r.options.copy, args.contains(QStringLiteral("--copy")));
    }

    // Every option of the tool table asks for its tool's job in its form,
    // written either way, and is named by --help; the job has a runner. A
    // tool without options has no job here, and no runner.
    void everyToolOptionParsesAndRuns()
    {
        const QString usage = ConverterUsage();
        for (const ToolDescription &tool : ToolTable()) {
            const QString name = tool.caption;
            // A tool must have a runner exactly when its command-line option list is non-empty.
            QCOMPARE(RunnerOf(tool.kind) != nullptr, !tool.commandLine.options.isEmpty());
            for (const ToolJobOption &option : tool.commandLine.options) {
                const QString flag = QLatin1String(option.name);
                // Each option must start an indented help line, written as newline, two spaces,
                // the flag and a space. For example "\n  --join " matches, but a mention inside
                // another option's text does not.
                QVERIFY2(usage.contains(QStringLiteral("\n  ") + flag + QLatin1Char(' ')), qPrintable(flag));
                // One-file tools get a single FILE and the others get two, so the file-count
                // checks never reject these arguments.
                const QStringList files = tool.commandLine.oneFile ? QStringList{"a"} : QStringList{"a", "b"};
                // Options that take a number are tried as "--flag 7" and as "--flag=7"; both must
                // give toolNumber 7.
                const QList<QStringList> forms = option.number ? QList<QStringList>{QStringList{flag, "7"} + files,
                                                                                    QStringList{flag + "=7"} + files}
                                                               : QList<QStringList>{QStringList{flag} + files};
                for (const QStringList &args : forms) {
                    const CliParseResult r = ParseConverterArguments(args);
                    QVERIFY2(r.ok, qPrintable(args.join(' ') + ": " + r.error));
                    QVERIFY2(r.options.tool == tool.kind, qPrintable(name));
                    QCOMPARE(r.options.toolForm, option.form);
                    QCOMPARE(r.options.toolNumber, option.number ? 7L : 0L);
                }
                // A value that is not a number, such as x, is refused with the same "above 0"
                // message as zero or a negative value.
                if (option.number)
                    QVERIFY(ParseConverterArguments({flag, "x", "a"}).error.contains(QStringLiteral("above 0")));
            }
        }
        // The extra options outside the tool table must also start their own indented help lines.
        for (const ToolExtraOption &option : ToolExtraOptions())
            QVERIFY2(usage.contains(QStringLiteral("\n  ") + QLatin1String(option.name) + QLatin1Char(' ')), option.name);
    }

    void joinsTwoClipsAndCleansItsWorkFolder()
    {
        const QString dest = m_env->freshFolder(QStringLiteral("joined"));
        // Two 2-second clips are joined, so the joined file should last about 4 seconds. The
        // joined file's name comes from the template, with [dest_extension] becoming mp4 for this
        // scenario.
        const ConverterProcess::Result r = ConverterProcess::run(
            {"--join", "--scenario", "Video MP4 - Phones and Web (H.264, AAC)", "--dest", dest, "--name",
             "both.[dest_extension]", m_withSound, m_silent});
        QVERIFY2(r.exitCode == 0, qPrintable(r.outText() + r.errText()));
        const QString joined = dest + QStringLiteral("/both.mp4");
        QVERIFY2(r.outText().contains(QStringLiteral("Joined: ") + joined), qPrintable(r.outText()));
        const MediaFixtures::FileFacts facts = MediaFixtures::probeFile(joined);
        QVERIFY(facts.opened);
        // The 1-second tolerance allows for the conversion changing the length slightly at the
        // join.
        QVERIFY2(qAbs(facts.duration - 4) <= 1.0, qPrintable(QString::number(facts.duration)));
        // The output has exactly one sound stream, even though the two sources were made with
        // different flags.
        QCOMPARE(facts.audioStreams, 1);
        // The work folder dest/tmp must hold no files once the run ends.
        QVERIFY(QDir(dest + QStringLiteral("/tmp")).entryList(QDir::Files).isEmpty());
    }

    // A joined file that exists and is not to be replaced: decided before
    // any work, said, nothing written, exit 0; with --overwrite it is
    // replaced by the join.
    void joinOntoAnExistingFile_data()
    {
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("copy");
        // With neither --skip-existing nor --overwrite, the run is expected to keep the existing
        // file just as --skip-existing does.
        QTest::newRow("nobody to ask") << QStringList{} << false << false;
        QTest::newRow("--skip-existing") << QStringList{"--skip-existing"} << false << false;
        QTest::newRow("--overwrite") << QStringList{"--overwrite"} << true << false;
        QTest::newRow("by copy, nobody to ask") << QStringList{} << false << true;
        QTest::newRow("by copy, --overwrite") << QStringList{"--overwrite"} << true << true;
    }

    void joinOntoAnExistingFile()
    {
        QFETCH(QStringList, answer);
        QFETCH(bool, replaced);
        QFETCH(bool, copy);
        const QString dest = m_env->freshFolder(QStringLiteral("existing"));
        const QString joined = dest + QStringLiteral("/both.mp4");
        // The 4-byte "kept" content lets the test tell whether the join replaced the file.
        QVERIFY(TestFiles::writeBytes(joined, "kept"));
        const QStringList job = copy
                                    ? QStringList{"--join", "--copy", "--dest", dest, "--name", "both.[dest_extension]",
                                                  m_copyA,  m_copyB}
                                    : QStringList{"--join",
                                                  "--scenario",
                                                  "Video MP4 - Phones and Web (H.264, AAC)",
                                                  "--dest",
                                                  dest,
                                                  "--name",
                                                  "both.[dest_extension]",
                                                  m_withSound,
                                                  m_silent};
        // The answer flags go in front of the job's arguments.
        const ConverterProcess::Result r = ConverterProcess::run(answer + job);
        QVERIFY2(r.exitCode == 0, qPrintable(r.outText() + r.errText()));
        if (replaced) {
            QVERIFY2(r.outText().contains(QStringLiteral("Joined: ") + joined), qPrintable(r.outText()));
            QVERIFY(MediaFixtures::probeFile(joined).opened);
            return;
        }
        // Standard output must be this single line and nothing else, which shows the run decided
        // to skip before doing any work.
        QCOMPARE(r.outText(), QStringLiteral("Skipped (output exists): ") + joined + QLatin1Char('\n'));
        QCOMPARE(TestFiles::readAll(joined), QByteArray("kept"));
        // Only both.mp4 may remain, with no work folder, because no work was started.
        QCOMPARE(QDir(dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"both.mp4"});
    }

    void joinRefusals_data()
    {
        QTest::addColumn<bool>("twoFiles");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        // A single file is refused with exit 2; a missing second file gives exit 1 and a "cannot
        // be opened" message.
        QTest::newRow("one file") << false << 2 << "Nothing to join.";
        QTest::newRow("a missing file") << true << 1 << "cannot be opened";
    }

    void joinRefusals()
    {
        QFETCH(bool, twoFiles);
        QFETCH(int, status);
        QFETCH(QString, text);
        const QString dest = m_env->freshFolder(QStringLiteral("refused"));
        QStringList args{"--join", "--dest", dest, m_withSound};
        if (twoFiles)
            args << m_env->path(QStringLiteral("missing.avi"));
        const ConverterProcess::Result r = ConverterProcess::run(args);
        QCOMPARE(r.exitCode, status);
        QVERIFY2(r.errText().contains(text), qPrintable(r.errText()));
        // Neither refusal may leave any file in the destination or in its work folder.
        QVERIFY(QDir(dest).entryList(QDir::Files).isEmpty());
        QVERIFY(QDir(dest + QStringLiteral("/tmp")).entryList(QDir::Files).isEmpty());
    }

    void splits_data()
    {
        QTest::addColumn<QStringList>("job");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("parts");
        // Split parts are numbered from 1 and carry an upper-case extension.
        QTest::newRow("in two parts") << QStringList{"--split-parts", "2"} << 0 << QStringList{"1.AVI", "2.AVI"};
        // Splitting the 2-second source every 2 seconds is refused with exit 1, and no parts are
        // written.
        QTest::newRow("longer than the source") << QStringList{"--split-seconds", "2"} << 1 << QStringList{};
    }

    void splits()
    {
        QFETCH(QStringList, job);
        QFETCH(int, status);
        QFETCH(QStringList, parts);
        const QString dest = m_env->freshFolder(QStringLiteral("parts"));
        const ConverterProcess::Result r = ConverterProcess::run(
            job + QStringList{"--scenario", "Video AVI - Audio Video Interleave (DIVX)", "--dest", dest, m_withSound});
        QVERIFY2(r.exitCode == status, qPrintable(r.outText() + r.errText()));
        // The parts are listed sorted by name, so the order matches the expected list.
        QCOMPARE(QDir(dest).entryList(QDir::Files, QDir::Name), parts);
        for (const QString &part : parts)
            QVERIFY(qAbs(MediaFixtures::probeFile(dest + QLatin1Char('/') + part).duration - 1) <= 0.3);
        if (status != 0)
            QVERIFY2(r.errText().contains(QStringLiteral("Source file length is to small.")), qPrintable(r.errText()));
    }

    // Parts that exist and are kept are decided before any work: with all
    // of them kept nothing is split and the run exits 0 naming them.
    void splitOntoExistingParts()
    {
        const QString dest = m_env->freshFolder(QStringLiteral("kept-parts"));
        // Both planned part names already exist before the run, each with 4 bytes.
        for (const char *name : {"1.AVI", "2.AVI"})
            QVERIFY(TestFiles::writeBytes(dest + QLatin1Char('/') + QLatin1String(name), "kept"));
        const ConverterProcess::Result r = ConverterProcess::run(
            {"--split-parts", "2", "--scenario", "Video AVI - Audio Video Interleave (DIVX)", "--dest", dest, m_withSound});
        QVERIFY2(r.exitCode == 0, qPrintable(r.outText() + r.errText()));
        // Each kept part is reported on its own line, in part order, and nothing else is printed.
        QCOMPARE(r.outText(),
                 QStringLiteral("Skipped (output exists): %1/1.AVI\nSkipped (output exists): %1/2.AVI\n").arg(dest));
        for (const char *name : {"1.AVI", "2.AVI"})
            QCOMPARE(QFileInfo(dest + QLatin1Char('/') + QLatin1String(name)).size(), 4);
    }

    // A join by stream copy: no bridge, no work folder; the joined file
    // decodes, lasts as long as both items, keeps their codec parameters
    // and carries the second item's first key frame byte for byte where
    // the first item ends.
    void copyJoin_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::newRow("MP4") << "mp4";
        QTest::newRow("Matroska, millisecond times") << "mkv";
    }

    void copyJoin()
    {
        QFETCH(QString, extension);
        // The pair is chosen by extension: copy-a/copy-b.mp4 for MP4 and the .mkv pair for
        // Matroska.
        const QString first = extension == QLatin1String("mp4") ? m_copyA : m_copyMkvA;
        const QString second = extension == QLatin1String("mp4") ? m_copyB : m_copyMkvB;
        const QString dest = m_env->freshFolder(QStringLiteral("copy-joined"));
        const ConverterProcess::Result r = ConverterProcess::run(
            {"--join", "--copy", "--dest", dest, "--name", "both.[dest_extension]", first, second});
        QVERIFY2(r.exitCode == 0, qPrintable(r.outText() + r.errText()));
        const QString joined = dest + QStringLiteral("/both.") + extension;
        QVERIFY2(r.outText().contains(QStringLiteral("Joined: ") + joined), qPrintable(r.outText()));
        QVERIFY2(r.outText().contains(QStringLiteral("without converting")), qPrintable(r.outText()));
        // The destination holds only the joined file, with no work folder.
        QCOMPARE(QDir(dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"both." + extension});
        const MediaFixtures::StreamCheck check = MediaFixtures::checkStreams(joined);
        QCOMPARE(check.decodeErrors, 0);
        // The joined file's decoded frame count must equal the two sources' counts added together.
        QCOMPARE(check.videoFrames,
                 MediaFixtures::checkStreams(first).videoFrames + MediaFixtures::checkStreams(second).videoFrames);
        const double length1 = MediaFixtures::probeFile(first).duration;
        const double sum = length1 + MediaFixtures::probeFile(second).duration;
        // For example, 2 s plus 3 s gives 5 s, and the joined duration must land within 0.041 s of
        // that sum.
        QVERIFY2(qAbs(MediaFixtures::probeFile(joined).duration - sum) <= 0.041,
                 qPrintable(QString::number(MediaFixtures::probeFile(joined).duration)));
        // The joined file must carry the same codec parameters as its first item.
        QCOMPARE(MediaFixtures::codecParameters(joined), MediaFixtures::codecParameters(first));
        QByteArray secondKey;
        // The loop keeps the first video key packet of the second item; secondKey stays empty
        // until then.
        for (const MediaFixtures::PacketFacts &p : MediaFixtures::readPackets(second))
            if (p.video && p.key && secondKey.isEmpty())
                secondKey = p.data;
        bool found = false;
        for (const MediaFixtures::PacketFacts &p : MediaFixtures::readPackets(joined))
            found = found || (p.video && p.key && p.data == secondKey && qAbs(p.seconds - length1) <= 0.041);
        QVERIFY(found);
    }

    // A split by stream copy: the printed cuts are key frames of the source
    // at or before the planned starts, each part starts with that key
    // frame's packet unchanged and says where it was cut, and the parts
    // add up to the source.
    void copySplit_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("job");
        QTest::addColumn<QList<double>>("planned");
        // copy-b lasts 3 s, so one-second splits plan starts at 0, 1 and 2. Three parts plan the
        // same starts, at 3 s divided by 3.
        QTest::newRow("every second, MP4")
            << "copy-b.mp4" << QStringList{"--split-seconds", "1"} << QList<double>{0, 1, 2};
        QTest::newRow("in three parts, Matroska")
            << "copy-b.mkv" << QStringList{"--split-parts", "3"} << QList<double>{0, 1, 2};
    }

    void copySplit()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, job);
        QFETCH(QList<double>, planned);
        const QString input = m_env->path(source);
        // Part names use the upper-case source suffix, for example 1.MP4.
        const QString extension = QFileInfo(input).suffix().toUpper();
        const QString dest = m_env->freshFolder(QStringLiteral("copy-parts"));
        const ConverterProcess::Result r = ConverterProcess::run(job + QStringList{"--copy", "--dest", dest, input});
        QVERIFY2(r.exitCode == 0, qPrintable(r.outText() + r.errText()));
        // The regex captures the comma-separated list of cut times after the colon on the cut
        // line.
        const QRegularExpression cutLine(QStringLiteral("Cut at key frames[^:]*: (.*)\n"));
        const QRegularExpressionMatch match = cutLine.match(r.outText());
        QVERIFY2(match.hasMatch(), qPrintable(r.outText()));
        QList<double> cuts;
        for (const QString &text : match.captured(1).split(QStringLiteral(", ")))
            cuts << text.chopped(2).toDouble();
        QCOMPARE(cuts.size(), planned.size());
        QList<MediaFixtures::PacketFacts> keys;
        for (const MediaFixtures::PacketFacts &p : MediaFixtures::readPackets(input))
            if (p.video && p.key)
                keys << p;
        double total = 0;
        for (qsizetype i = 0; i < cuts.size(); ++i) {
            QVERIFY(cuts[i] <= planned[i]);
            // The first part starts at the source's beginning, with its first key frame.
            const auto key = i == 0 ? keys.begin() : std::find_if(keys.begin(), keys.end(), [&](const auto &k) {
                return qAbs(k.seconds - cuts[i]) < 0.001;
            });
            QVERIFY(i > 0 || cuts[i] == 0);
            QVERIFY2(key != keys.end(), qPrintable(QString::number(cuts[i])));
            // The cut must be the latest key frame at or before the planned start. With key frames
            // at 0.5 and 1.0 and a planned start of 1.2, the cut is 1.0, not 0.5.
            QVERIFY(std::none_of(keys.begin(), keys.end(),
                                 [&](const auto &k) { return k.seconds > cuts[i] + 0.001 && k.seconds <= planned[i]; }));
            const QString part = QStringLiteral("%1/%2.%3").arg(dest).arg(i + 1).arg(extension);
            // Every part but the last names where the next cut begins, to three decimals; the last
            // says "to the end".
            const QString range = i + 1 < cuts.size() ? QStringLiteral("to %1 s").arg(cuts[i + 1], 0, 'f', 3)
                                                      : QStringLiteral("to the end");
            // Each part is printed on an indented line with its path and its cut range.
            QVERIFY2(r.outText().contains(QStringLiteral("  %1 (from %2 s %3)").arg(part).arg(cuts[i], 0, 'f', 3).arg(range)),
                     qPrintable(r.outText()));
            QCOMPARE(MediaFixtures::checkStreams(part).decodeErrors, 0);
            QCOMPARE(MediaFixtures::codecParameters(part), MediaFixtures::codecParameters(input));
            QByteArray first;
            for (const MediaFixtures::PacketFacts &p : MediaFixtures::readPackets(part))
                if (p.video && first.isEmpty())
                    first = p.data;
            // A part's first video packet must be the key frame's packet, byte for byte.
            QCOMPARE(first, key->data);
            total += MediaFixtures::probeFile(part).duration;
        }
        QCOMPARE(QDir(dest).entryList(QDir::Files).size(), cuts.size());
        // The part durations together must come within 0.041 s of the source's duration.
        QVERIFY2(qAbs(total - MediaFixtures::probeFile(input).duration) <= 0.041, qPrintable(QString::number(total)));
    }

    // Planned starts with no key frame between them make one part, and
    // the run says so.
    void copySplitMergesStartsWithoutKeyFrames()
    {
        const QString dest = m_env->freshFolder(QStringLiteral("copy-one-part"));
        // Key frames 50 pictures (2 s) apart: the whole clip is one group.
        const ConverterProcess::Result r = ConverterProcess::run(
            {"--split-parts", "2", "--copy", "--dest", dest, m_withSound});
        QVERIFY2(r.exitCode == 0, qPrintable(r.outText() + r.errText()));
        QVERIFY2(r.outText().contains(QStringLiteral("1 planned start(s) fall within the part before")),
                 qPrintable(r.outText()));
        // The run reports that it wrote fewer parts than the 2 that were asked for.
        QVERIFY2(r.outText().contains(QStringLiteral(": 1 part(s), not 2")), qPrintable(r.outText()));
        QCOMPARE(QDir(dest).entryList(QDir::Files), QStringList{"1.AVI"});
        // The single part covers the whole 2-second source.
        QVERIFY(qAbs(MediaFixtures::probeFile(dest + QStringLiteral("/1.AVI")).duration - 2) <= 0.041);
    }

    // Items that cannot share one stream: refused before any work, naming
    // the item and every difference; exit 1; nothing written.
    void copyRefusals_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("reasons");
        // bigger.mp4 is 320x240 against m_copyA's 160x120.
        QTest::newRow("picture size") << "bigger.mp4" << QStringList{"picture size 320x240, not 160x120"};
        // one.avi differs in both codecs, so both differences must be listed.
        QTest::newRow("codecs") << "one.avi"
                                << QStringList{"video codec mpeg4, not h264", "sound codec pcm_s16le, not aac"};
    }

    void copyRefusals()
    {
        QFETCH(QString, second);
        QFETCH(QStringList, reasons);
        const QString dest = m_env->freshFolder(QStringLiteral("copy-refused"));
        const QString other = m_env->path(second);
        const ConverterProcess::Result r = ConverterProcess::run({"--join", "--copy", "--dest", dest, m_copyA, other});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.errText().contains(QStringLiteral("nothing was joined: the items cannot be joined without converting")),
                 qPrintable(r.errText()));
        // The message numbers items in command-line order: item 2 is the other file and item 1 is
        // m_copyA.
        QVERIFY2(r.errText().contains(QStringLiteral("Item 2 (%1) differs from item 1 (%2): ").arg(other, m_copyA)),
                 qPrintable(r.errText()));
        for (const QString &reason : reasons)
            QVERIFY2(r.errText().contains(reason), qPrintable(r.errText()));
        // The destination must be completely empty, hidden entries included.
        QCOMPARE(QDir(dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // --progress json with a join or a split: the same event stream as a
    // conversion (every line one JSON object; start, each job's item,
    // progress and end by its outcome, the summary last with the exit
    // status), and the text for people on standard error.
    void jsonEventsOfJoinsAndSplits_data()
    {
        QTest::addColumn<QStringList>("job");
        QTest::addColumn<QStringList>("kept");  // files made before the run, kept by --skip-existing
        QTest::addColumn<QStringList>("ends"); // the end events in order ("done 1", "skipped 3" ...)
        QTest::addColumn<int>("status");
        const QString mp4 = QStringLiteral("Video MP4 - Phones and Web (H.264, AAC)");
        const QString avi = QStringLiteral("Video AVI - Audio Video Interleave (DIVX)");
        // A converting join reports three items, matching the row name's two bridges and final
        // conversion.
        QTest::newRow("join: two bridges and the final conversion")
            << QStringList{"--join", "--scenario", mp4, "--name", "both.[dest_extension]", "one.avi", "two.mp4"}
            << QStringList{} << QStringList{"done 1", "done 2", "done 3"} << 0;
        QTest::newRow("join by copy: one job")
            << QStringList{"--join", "--copy", "--name", "both.[dest_extension]", "copy-a.mp4", "copy-b.mp4"}
            << QStringList{} << QStringList{"done 1"} << 0;
        // A kept joined file counts as one item, skipped before any work is done.
        QTest::newRow("join kept before any work")
            << QStringList{"--join", "--scenario", mp4, "--name", "both.[dest_extension]", "one.avi", "two.mp4"}
            << QStringList{"both.mp4"} << QStringList{"skipped 1"} << 0;
        // A split's items are its parts; only the part that does not exist yet is done.
        QTest::newRow("split in two parts, the first kept")
            << QStringList{"--split-parts", "2", "--scenario", avi, "one.avi"} << QStringList{"1.AVI"}
            << QStringList{"skipped 1", "done 2"} << 0;
        QTest::newRow("split by copy") << QStringList{"--split-seconds", "1", "--copy", "copy-b.mp4"} << QStringList{}
                                       << QStringList{"done 1", "done 2", "done 3"} << 0;
        // Converting a clip made without sound to an audio-only scenario fails for each part, and
        // the exit status is 1.
        QTest::newRow("split of a silent clip into sound: both parts fail")
            << QStringList{"--split-parts", "2", "--scenario", "Audio MP3 - 192 kbps", "two.mp4"} << QStringList{}
            << QStringList{"failed 1", "failed 2"} << 1;
    }
    void jsonEventsOfJoinsAndSplits()
    {
        QFETCH(QStringList, job);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, ends);
        QFETCH(int, status);
        const QString dest = m_env->freshFolder(QStringLiteral("json-tools"));
        for (const QString &name : kept)
            QVERIFY(TestFiles::writeBytes(dest + QLatin1Char('/') + name, "kept"));
        QStringList args{"--progress", "json", "--skip-existing", "--dest", dest};
        // Any argument that names an existing file in the environment, such as one.avi, becomes
        // its full path. Flags and scenario names pass through unchanged.
        for (const QString &arg : job)
            args << (QFileInfo::exists(m_env->path(arg)) ? m_env->path(arg) : arg);
        const ConverterProcess::Result r = ConverterProcess::run(args);
        // On a failure the raw bytes of both output streams are shown.
        QVERIFY2(r.exitCode == status, (r.out + r.err).constData());
        QString problem;
        // jsonEvents sets problem when standard output cannot be read as one JSON object per line.
        const QList<QJsonObject> events = ConverterProcess::jsonEvents(r.out, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(events.size() >= 2);
        QCOMPARE(events.first().value(QStringLiteral("event")).toString(), QStringLiteral("start"));
        // The count announced in the start event must equal the number of expected end events.
        const int items = events.first().value(QStringLiteral("items")).toInt();
        QCOMPARE(items, int(ends.size()));
        QStringList seen;
        QSet<int> started;
        for (const QJsonObject &e : events) {
            const QString name = e.value(QStringLiteral("event")).toString();
            const int index = e.value(QStringLiteral("index")).toInt();
            if (name == QLatin1String("item")) {
                // Item events must number from 1 up to the announced count.
                QVERIFY(index >= 1 && index <= items);
                started.insert(index);
            } else if (name == QLatin1String("progress")) {
                // A progress event is only allowed after its item's own item event.
                QVERIFY(started.contains(index));
            } else if (name == QLatin1String("done") || name == QLatin1String("skipped")
                       || name == QLatin1String("failed")) {
                // An end event also needs an earlier item event, and its name and index are
                // collected in order.
                QVERIFY2(started.contains(index), qPrintable(name));
                seen << QStringLiteral("%1 %2").arg(name).arg(index);
                // A failed end must give a reason, while done and skipped ends must name an output
                // inside dest.
                if (name == QLatin1String("failed"))
                    QVERIFY(!e.value(QStringLiteral("reason")).toString().isEmpty());
                else
                    QVERIFY(e.value(QStringLiteral("output")).toString().startsWith(dest));
            }
        }
        // The end events must match the row's list exactly, in the same order.
        QCOMPARE(seen, ends);
        const QJsonObject summary = events.last();
        QCOMPARE(summary.value(QStringLiteral("event")).toString(), QStringLiteral("summary"));
        QCOMPARE(summary.value(QStringLiteral("items")).toInt(), items);
        QCOMPARE(summary.value(QStringLiteral("status")).toInt(), status);
        // The summary's done count plus its warned count must equal the number of done ends.
        QCOMPARE(summary.value(QStringLiteral("done")).toInt() + summary.value(QStringLiteral("warned")).toInt(),
                 int(ends.filter(QStringLiteral("done")).size()));
        QCOMPARE(summary.value(QStringLiteral("skipped")).toInt(), int(ends.filter(QStringLiteral("skipped")).size()));
        QCOMPARE(summary.value(QStringLiteral("failed")).toInt(), int(ends.filter(QStringLiteral("failed")).size()));
    }

    void helpDescribesTheJobs()
    {
        const QString usage = ConverterUsage();
        // Help must name the three job options with their arguments, the --name template and
        // --copy, along with the "Nothing to join." wording.
        for (const char *option :
             {"--join", "--split-parts N", "--split-seconds S", "--name TEMPLATE", "Nothing to join.", "--copy"})
            QVERIFY2(usage.contains(QLatin1String(option)), option);
    }
};

QTEST_GUILESS_MAIN(TestCommandLineTools)
#include "tst_commandlinetools.moc"
