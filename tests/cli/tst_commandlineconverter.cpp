/*
 * Exercises the command-line converter in two ways. Some tests run the built program through
 * ConverterProcess and check its exit status, stdout, stderr and the files it leaves. The others
 * drive CommandLineConverter inside the test with a BufferConsole, which supplies terminal flags
 * and scripted answers and collects the text. Where a ScriptedEngine::Installer is in scope, those
 * tests read back the jobs and calls recorded on ScriptedEngine::lastCreated(). All tests share
 * one TestEnvironment and the clips made in initTestCase. Several tests move the settings file or
 * the path history aside and restore it before checking anything, so a failed check cannot leave
 * later tests a broken environment.
 */
#include "base/AppPaths.h"
#include "base/PathHistory.h"
#include "base/ProductProfile.h"
#include "base/RegistryRoutines.h"
#include "cli/CommandLineConverter.h"
#include "lists/ItemsModel.h"
#include "lists/ListFile.h"
#include "options/OptionsRecord.h"
#include "scenarios/ScenarioStore.h"
#include "scenarios/mdlScens.h"
#include "support/BufferConsole.h"
#include "support/ConverterProcess.h"
#include "support/MediaFixtures.h"
#include "support/ScriptedEngine.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>

namespace {

// Stock scenario names passed to --scenario; the output's extension follows the scenario, e.g.
// kAvi turns "clip2.mp4" into "clip2.avi".
const QString kMp4 = QStringLiteral("Video MP4 - Phones and Web (H.264, AAC)");
const QString kAvi = QStringLiteral("Video AVI - Audio Video Interleave (DIVX)");

} // namespace

class TestCommandLineConverter : public QObject
{
    Q_OBJECT

private:
    // Home, settings file and scratch folders for the whole run; it is built once in initTestCase
    // and dropped in cleanupTestCase, so every test shares its state.
    std::unique_ptr<TestEnvironment> m_env;
    // Two playable two-second clips, one with a space and capitals in its name, and a file the
    // engine cannot open; all are made once and reused read-only.
    QString m_clipAvi, m_clipMp4, m_damaged;

    // Builds a list row that names the file and its full path and marks the whole source for
    // conversion (RangeAll "1"); callers override the range or tags before adding it to an
    // ItemsModel.
    static ItemRow listRow(const QString &source)
    {
        ItemRow row;
        row[ItemCol::File] = QFileInfo(source).fileName();
        row[ItemCol::Source] = source;
        row[ItemCol::RangeAll] = QStringLiteral("1");
        return row;
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        // The stock scenarios must exist under the home's Scens folder before any run, because
        // --scenario and --list-scenarios look names up there.
        QVERIFY(InstallStockScenarios(m_env->home() + QStringLiteral("/Scens"), nullptr));
        // Fails early with the program's path when the built converter is missing, instead of
        // every process test failing with an obscure status.
        QVERIFY2(QFileInfo(ConverterProcess::program()).isExecutable(), qPrintable(ConverterProcess::program()));
        m_clipAvi = m_env->path(QStringLiteral("Clip One.avi"));
        m_clipMp4 = m_env->path(QStringLiteral("clip2.mp4"));
        // The convert tests check for about two seconds of output with one video and one audio
        // stream, which these 160x120 clips are expected to give.
        QVERIFY(MediaFixtures::makeClip(m_clipAvi, 2, 160, 120, true, true, QStringLiteral("avi")));
        QVERIFY(MediaFixtures::makeClip(m_clipMp4, 2, 160, 120, true, true, QStringLiteral("mp4")));
        m_damaged = m_env->path(QStringLiteral("damaged.avi"));
        // 4096 copies of one byte, with no container structure, stand in for a damaged source in
        // the failure tests.
        QVERIFY(TestFiles::writeBytes(m_damaged, QByteArray(4096, '\x5a')));
    }

    void cleanupTestCase() { m_env.reset(); }

    void parsesArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expected"); // a summary of the options, or part of the error

        // Each expected string is the summary that parsesArguments builds from CliOptions: fields
        // in a fixed order, with "existing=" added unless only help or the scenario list was asked
        // for.
        QTest::newRow("files") << QStringList{"a.avi", "b.mp4"} << true << "files=a.avi,b.mp4 existing=ask";
        QTest::newRow("all options") << QStringList{"--scenario", "X Y", "--dest=/tmp/o", "--overwrite", "-q", "a.avi"}
                                     << true << "scenario=X Y dest=/tmp/o files=a.avi existing=overwrite quiet";
        QTest::newRow("list") << QStringList{"--list", "My List", "--skip-existing"} << true
                              << "list=My List existing=skip";
        QTest::newRow("help alone") << QStringList{"--help"} << true << "help";
        QTest::newRow("list scenarios alone") << QStringList{"--list-scenarios"} << true << "scenarios";
        QTest::newRow("file after --") << QStringList{"--", "--odd-name.avi"} << true
                                       << "files=--odd-name.avi existing=ask";
        // An empty argument list and one holding only options both fail, because neither names
        // files nor a list.
        QTest::newRow("nothing") << QStringList{} << false << "nothing to convert";
        QTest::newRow("options only") << QStringList{"--dest", "/tmp"} << false << "nothing to convert";
        QTest::newRow("unknown option") << QStringList{"--fast", "a.avi"} << false << "unknown option --fast";
        QTest::newRow("missing value") << QStringList{"a.avi", "--scenario"} << false << "--scenario needs a value";
        QTest::newRow("empty value") << QStringList{"--dest=", "a.avi"} << false << "--dest needs a value";
        // --overwrite and --skip-existing answer the same question, so giving both is an error
        // rather than last-one-wins; a list together with files is refused the same way.
        QTest::newRow("both answers") << QStringList{"--overwrite", "--skip-existing", "a.avi"} << false << "exclude";
        QTest::newRow("list and files") << QStringList{"--list", "L", "a.avi"} << false << "not both";
    }

    // On failure only a part of the error text is matched; on success the parsed options are
    // flattened into one line so each row states them all in one string.
    void parsesArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        QFETCH(QString, expected);
        const CliParseResult r = ParseConverterArguments(args);
        QCOMPARE(r.ok, ok);
        if (!ok) {
            QVERIFY2(r.error.contains(expected), qPrintable(r.error));
            return;
        }
        const CliOptions &o = r.options;
        QStringList parts;
        if (o.help)
            parts << QStringLiteral("help");
        if (o.listScenarios)
            parts << QStringLiteral("scenarios");
        if (!o.scenario.isEmpty())
            parts << QStringLiteral("scenario=") + o.scenario;
        if (!o.destination.isEmpty())
            parts << QStringLiteral("dest=") + o.destination;
        if (!o.list.isEmpty())
            parts << QStringLiteral("list=") + o.list;
        if (!o.files.isEmpty())
            parts << QStringLiteral("files=") + o.files.join(QLatin1Char(','));
        if (!o.help && !o.listScenarios) {
            // Indexes by the enum's value, so this relies on Ask, Overwrite and Skip being 0, 1
            // and 2; with --skip-existing, o.existing is 2 and gives "existing=skip".
            const char *kinds[] = {"ask", "overwrite", "skip"};
            parts << QStringLiteral("existing=") + QLatin1String(kinds[int(o.existing)]);
        }
        if (o.quiet)
            parts << QStringLiteral("quiet");
        QCOMPARE(parts.join(QLatin1Char(' ')), expected);
    }

    // The program's own exit statuses for usage errors, help and scenarios.
    void programStatuses_data()
    {
        // Usage errors end with status 2, kept apart from conversion failures, which the later
        // tests expect as 1.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text"); // expected in stdout + stderr
        QTest::newRow("no arguments") << QStringList{} << 2 << "Usage: quorvane-convert";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "unknown option --bogus";
        QTest::newRow("unknown scenario")
            << QStringList{"--scenario", "No Such", "x.avi"} << 2 << "no scenario named 'No Such'";
        // A scenario name that climbs out of the scenarios folder and back in is still refused as
        // unknown, so names cannot reach files outside that folder.
        QTest::newRow("scenario leaving its folder")
            << QStringList{"--scenario", "../Scens/A General", "x.avi"} << 2 << "no scenario named";
        QTest::newRow("unknown list") << QStringList{"--list", "Nowhere"} << 2 << "no items list 'Nowhere'";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Exit status:";
    }

    // The expected text may land on either stream, so stdout and stderr are searched together.
    void programStatuses()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, text);
        const ConverterProcess::Result r = ConverterProcess::run(args);
        QCOMPARE(r.exitCode, status);
        QVERIFY2((r.outText() + r.errText()).contains(text), qPrintable(r.outText() + r.errText()));
    }

    void listsScenarios()
    {
        const ConverterProcess::Result r = ConverterProcess::run({QStringLiteral("--list-scenarios")});
        QCOMPARE(r.exitCode, 0);
        QStringList expected = StockScenarioNames();
        // First the exact order printed must match the store's own order; then the sorted
        // comparison below shows that the set equals the stock names, whatever their order.
        QCOMPARE(r.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts), ScenarioStore::names());
        std::sort(expected.begin(), expected.end());
        QStringList listed = r.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, expected);
    }

    // Without the settings file the program must stop with status 1, even for a request that only
    // lists scenarios.
    void refusesWithoutSettingsRoot()
    {
        const QString saved = m_env->settingsFile() + QStringLiteral(".saved");
        // The file is renamed back before any comparison, so a failed check still leaves the
        // settings in place for the following tests.
        QVERIFY(QFile::rename(m_env->settingsFile(), saved));
        const ConverterProcess::Result r = ConverterProcess::run({QStringLiteral("--list-scenarios")});
        QVERIFY(QFile::rename(saved, m_env->settingsFile()));
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.errText().contains(QStringLiteral("The main reistry key doesn't existed.")));
    }

    // A FIFO where the settings file should be: reported at once, never
    // waited on; and should anything wait, SIGTERM still ends the program.
    void settingsFileThatIsAFifoIsReported()
    {
        const QString saved = m_env->settingsFile() + QStringLiteral(".saved");
        QVERIFY(QFile::rename(m_env->settingsFile(), saved));
        // A FIFO with no writer makes a plain open-for-read wait forever, which is the hang this
        // test guards against.
        QCOMPARE(::mkfifo(QFile::encodeName(m_env->settingsFile()).constData(), 0600), 0);
        ConverterProcess::Running process({QStringLiteral("--list-scenarios")});
        QVERIFY(process.started());
        // 20 seconds is the limit for ending alone; past it, SIGTERM is sent and given 10 more
        // seconds, so a hang fails the test instead of stalling it.
        const bool endedAlone = process.waitForEnd(20000);
        if (!endedAlone) {
            process.signal(SIGTERM);
            QVERIFY2(process.waitForEnd(10000), "SIGTERM did not end the program");
        }
        // The FIFO is removed and the settings restored before endedAlone is checked, for the same
        // reason as in refusesWithoutSettingsRoot.
        QFile::remove(m_env->settingsFile());
        QVERIFY(QFile::rename(saved, m_env->settingsFile()));
        QVERIFY2(endedAlone, "the program waited on the FIFO");
        const ConverterProcess::Result r = process.result();
        QCOMPARE(r.exitCode, 1);
        const QString err = r.errText();
        QVERIFY2(err.contains(QStringLiteral("could not read the settings file ") + m_env->settingsFile()
                              + QStringLiteral(": it is not a regular file.")),
                 qPrintable(err));
    }

    void convertsTwoClips_data()
    {
        // Each row gives a scenario and the extension its outputs must carry.
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("extension");
        QTest::newRow("mp4") << kMp4 << "mp4";
        QTest::newRow("avi") << kAvi << "avi";
    }

    void convertsTwoClips()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, extension);
        // The destination does not exist yet: without a terminal it is made.
        const QString out = m_env->path(QStringLiteral("out-") + extension + QStringLiteral("/new"));
        // Removing the parent folder makes sure neither "out-<ext>" nor "new" exists, so the run
        // has to create two levels.
        QDir(m_env->path(QStringLiteral("out-") + extension)).removeRecursively();
        const ConverterProcess::Result r = ConverterProcess::run(
            {QStringLiteral("--scenario"), scenario, QStringLiteral("--dest"), out, m_clipAvi, m_clipMp4});
        QVERIFY2(r.exitCode == 0, qPrintable(r.outText() + r.errText()));
        // Output names come out in lower case: "Clip One.avi" becomes "clip one.<ext>", while
        // "clip2" is unchanged.
        const QStringList outputs{out + QStringLiteral("/clip one.") + extension,
                                  out + QStringLiteral("/clip2.") + extension};
        for (const QString &output : outputs) {
            const MediaFixtures::FileFacts facts = MediaFixtures::probeFile(output);
            QVERIFY2(facts.opened, qPrintable(output));
            QVERIFY(facts.duration > 1.5 && facts.duration < 2.6);
            QCOMPARE(facts.videoStreams, 1);
            QCOMPARE(facts.audioStreams, 1);
            QVERIFY(r.outText().contains(QStringLiteral("  ") + output + QLatin1Char('\n')));
        }
        // The window's log lines, in order, and the summary.
        const QStringList lines = r.outText().split(QLatin1Char('\n'));
        // at only moves forward, so each expected suffix must be found after the previous one;
        // other lines may come in between, which checks order without fixing the whole log.
        qsizetype at = 0;
        for (const QString &expected :
             {QStringLiteral(":2 items to convert."), QStringLiteral(": - Opening Clip One.avi"),
              QStringLiteral(": - Start convert..."), QStringLiteral(": - Success."),
              QStringLiteral(": - Opening clip2.mp4"), QStringLiteral(": - Success."), QStringLiteral(": - Done.")}) {
            while (at < lines.size() && !lines[at].endsWith(expected))
                ++at;
            QVERIFY2(at < lines.size(), qPrintable(expected + QStringLiteral(" missing in\n") + r.outText()));
            ++at;
        }
        QVERIFY(r.outText().contains(QStringLiteral("Summary: 2 done, 0 skipped, 0 failed\n")));
        // Without a terminal, progress is printed as plain lines carrying "% (run ";
        // drawsAProgressLineOnATerminal checks that this text is absent on a terminal.
        QVERIFY(r.outText().contains(QStringLiteral("% (run ")));
    }

    // Defaults: the stored default scenario and the path history's first folder.
    void usesStoredDefaults()
    {
        const QString out = m_env->freshFolder(QStringLiteral("history-out"));
        // Records the folder with a trailing slash; the output is then expected directly inside
        // it, as out + "/clip2.wav".
        PathHistory::record(out + QLatin1Char('/'));
        QVERIFY(WriteMainScen(QStringLiteral("Audio WAV - CD Quality")));
        const ConverterProcess::Result r = ConverterProcess::run({QStringLiteral("--quiet"), m_clipMp4});
        // Runs straight after the program ends and before any check, so a failing check cannot
        // skip it.
        m_env->writeSettings();
        QVERIFY2(r.exitCode == 0, qPrintable(r.outText() + r.errText()));
        // --quiet leaves only the summary line on stdout; the WAV scenario gives an audio-only
        // file, hence no video stream below.
        QCOMPARE(r.outText(), QStringLiteral("Summary: 1 done, 0 skipped, 0 failed\n"));
        const MediaFixtures::FileFacts facts = MediaFixtures::probeFile(out + QStringLiteral("/clip2.wav"));
        QVERIFY(facts.opened);
        QCOMPARE(facts.videoStreams, 0);
    }

    // A list is converted with each item's range and tags.
    void convertsAListWithRangeAndTags()
    {
        const QString out = m_env->freshFolder(QStringLiteral("list-out"));
        ItemsModel model;
        ItemRow row = listRow(m_clipAvi);
        // RangeAll "0" turns the whole-source flag off, so the run uses the start 0 and length 1
        // set next and the output lasts about one second, between 0.8 and 1.4.
        row[ItemCol::RangeAll] = QStringLiteral("0");
        row[ItemCol::RangeStartTime] = QStringLiteral("0");
        row[ItemCol::RangeLengthTime] = QStringLiteral("1");
        row[ItemCol::TagTitle] = QStringLiteral("Part [123] of [file_name]");
        model.AddRow(row);
        const QString listsFolder = m_env->home() + QStringLiteral("/Main");
        QDir().mkpath(listsFolder);
        QVERIFY(ListFile::SaveGridToFile(model, listsFolder + QStringLiteral("/Holiday.flst")));
        const ConverterProcess::Result r = ConverterProcess::run({QStringLiteral("--list"), QStringLiteral("Holiday"),
                                                                  QStringLiteral("--scenario"), kMp4,
                                                                  QStringLiteral("--dest"), out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.outText() + r.errText()));
        const MediaFixtures::FileFacts facts = MediaFixtures::probeFile(out + QStringLiteral("/clip one.mp4"));
        QVERIFY(facts.opened);
        QVERIFY2(facts.duration > 0.8 && facts.duration < 1.4, qPrintable(QString::number(facts.duration)));
        // "[123]" expands to the item's number, 1, and "[file_name]" to the source name without
        // its extension, "Clip One", which gives "Part 1 of Clip One".
        QCOMPARE(facts.tags.value(QStringLiteral("title")), QStringLiteral("Part 1 of Clip One"));
    }

    // The files given become items with the tags stored for new items (as
    // the window's adding of files gives them), read as the converter
    // starts; each job expands them for its item.
    void filesGivenTakeTheStoredTags()
    {
        ScriptedEngine::Installer scripted;
        const QString out = m_env->freshFolder(QStringLiteral("tags-out"));
        // The product profile is set only when g_sAppName is still empty, so a profile set by an
        // earlier test is kept.
        if (g_sAppName.isEmpty())
            SetProductProfile();
        const RegistryRoutines tags(ProductKeyPath(), QStringLiteral("IDv Tags"));
        QVERIFY(tags.SetRegistryValue(QStringLiteral("txtIDvTitle"), QStringLiteral("[file_name] #[123]"),
                                      RegistryRoutines::REG_SZ));
        QVERIFY(tags.SetRegistryValue(QStringLiteral("txtIDvAuthor"), QStringLiteral("Me"), RegistryRoutines::REG_SZ));
        QVERIFY(tags.SetRegistryValue(QStringLiteral("txtIDvComment"), QStringLiteral("from [source_extension]"),
                                      RegistryRoutines::REG_SZ));
        g_Options = OptionsRecord(); // nothing left from an earlier start counts
        BufferConsole console;
        CliOptions options;
        options.scenario = kAvi;
        options.destination = out;
        // One job at a time, so the engine's jobs are recorded in the order the files were given
        // and the comparison below can use a fixed order.
        options.jobs = 1;
        options.files = QStringList{m_clipAvi, m_clipMp4};
        CommandLineConverter converter(console);
        JobFinisher finisher;
        const int status = converter.run(options);
        m_env->writeSettings();
        QCOMPARE(status, int(CliExit::Ok));
        QStringList seen;
        for (const QVariantMap &job : ScriptedEngine::lastCreated()->jobs)
            seen << job.value(QStringLiteral("TagTitle")).toString() + QLatin1Char('|')
                        + job.value(QStringLiteral("TagAuthor")).toString() + QLatin1Char('|')
                        + job.value(QStringLiteral("TagComment")).toString();
        // The stored templates expand per item: for clip2.mp4, "[file_name] #[123]" gives "clip2
        // #2" and "from [source_extension]" gives "from mp4", while the plain "Me" is kept as
        // written.
        QCOMPARE(seen, QStringList({QStringLiteral("Clip One #1|Me|from avi"), QStringLiteral("clip2 #2|Me|from mp4")}));
    }

    void existingOutputs_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("skip-existing") << "--skip-existing" << false;
        QTest::newRow("overwrite") << "--overwrite" << true;
        // With no option and no terminal, nobody can be asked, so the existing output is kept and
        // counted as skipped, the same as --skip-existing.
        QTest::newRow("no terminal to ask") << "" << false;
    }

    void existingOutputs()
    {
        QFETCH(QString, option);
        QFETCH(bool, replaced);
        const QString out = m_env->freshFolder(QStringLiteral("existing-out"));
        const QString existing = out + QStringLiteral("/clip one.avi");
        QVERIFY(TestFiles::writeBytes(existing, QByteArray("not a video")));
        QStringList args{QStringLiteral("--scenario"), kAvi, QStringLiteral("--dest"), out, m_clipAvi, m_clipMp4};
        if (!option.isEmpty())
            args.prepend(option);
        const ConverterProcess::Result r = ConverterProcess::run(args);
        QVERIFY2(r.exitCode == 0, qPrintable(r.outText() + r.errText()));
        // The placeholder bytes cannot be opened as media, so probeFile opens the file only when
        // the run replaced it with a real video.
        QCOMPARE(MediaFixtures::probeFile(existing).opened, replaced);
        QVERIFY(MediaFixtures::probeFile(out + QStringLiteral("/clip2.avi")).opened);
        QVERIFY(r.outText().contains(replaced ? QStringLiteral("Summary: 2 done, 0 skipped, 0 failed")
                                              : QStringLiteral("Summary: 1 done, 1 skipped, 0 failed")));
        if (!replaced)
            QVERIFY(r.outText().contains(QStringLiteral("Skipped (output exists):\n  ") + existing + QLatin1Char('\n')));
    }

    // Two runs with --skip-existing into one folder at once, both finding
    // the name free: one writes the output, the other keeps it and says so;
    // both end well (a skip is no failure) and nothing is left over.
    void twoSkipExistingRunsAtOnce()
    {
        MediaFixtures::ClipSpec spec;
        // Sixteen seconds at 320x240 with noise take long enough to encode that the two runs
        // overlap.
        spec.seconds = 16;
        spec.width = 320;
        spec.height = 240;
        spec.noise = true; // slow enough to encode that both runs overlap (a skip at the start is honest too)
        const QString source = m_env->path(QStringLiteral("race.avi"));
        QVERIFY(MediaFixtures::makeClip(source, spec));
        const QString out = m_env->freshFolder(QStringLiteral("race-out"));
        const QStringList args{QStringLiteral("--skip-existing"),
                               QStringLiteral("--scenario"),
                               kAvi,
                               QStringLiteral("--dest"),
                               out,
                               source};
        // Both processes start at once with the same arguments and the same destination, so both
        // can find race.avi free before either writes it.
        ConverterProcess::Running first(args), second(args);
        QVERIFY(first.waitForEnd(240000) && second.waitForEnd(240000));
        const ConverterProcess::Result firstRun = first.result(), secondRun = second.result();
        const QString firstOut = firstRun.outText();
        const QString secondOut = secondRun.outText();
        const QString both = firstOut + QStringLiteral("\n----\n") + secondOut;
        QVERIFY2(firstRun.exitCode == 0 && secondRun.exitCode == 0, qPrintable(both));
        const QString output = out + QStringLiteral("/race.avi");
        const QString done = QStringLiteral("Summary: 1 done, 0 skipped, 0 failed");
        const QString skipped = QStringLiteral("Summary: 0 done, 1 skipped, 0 failed");
        QVERIFY2((firstOut.contains(done) && secondOut.contains(skipped))
                     || (firstOut.contains(skipped) && secondOut.contains(done)),
                 qPrintable(both));
        QVERIFY2(both.contains(QStringLiteral("Skipped (output exists):\n  ") + output + QLatin1Char('\n')),
                 qPrintable(both));
        // A full frame count shows that the file left behind is whole, not cut short by the run
        // that skipped.
        QCOMPARE(MediaFixtures::checkStreams(output).videoFrames, 400);
        // Hidden and system entries are listed too, so a temporary file left by either run would
        // show up here.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("race.avi")});
    }

    // On a terminal the question is asked: yes, no, cancel.
    void asksOnATerminal_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("summary");
        QTest::newRow("yes") << QStringList{"y"} << 0 << "Summary: 2 done, 0 skipped, 0 failed";
        QTest::newRow("no") << QStringList{"no"} << 0 << "Summary: 1 done, 1 skipped, 0 failed";
        // An answer that is neither yes nor no is asked again; the second answer, "n", decides.
        QTest::newRow("unclear, then no") << QStringList{"maybe", "n"} << 0 << "Summary: 1 done, 1 skipped, 0 failed";
        // Cancel stops the whole run before any job, so even clip2, which had no conflict, is
        // counted as not converted and the status is 1; end of input is handled the same way.
        QTest::newRow("cancel") << QStringList{"c"} << 1 << "Summary: 0 done, 0 skipped, 0 failed, 2 not converted";
        QTest::newRow("end of input") << QStringList{} << 1 << "Summary: 0 done, 0 skipped, 0 failed, 2 not converted";
    }

    // Only "clip one.avi" exists in the destination, so exactly one question is asked; the
    // question text goes to stderr and the summary to stdout.
    void asksOnATerminal()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, status);
        QFETCH(QString, summary);
        ScriptedEngine::Installer scripted;
        const QString out = m_env->freshFolder(QStringLiteral("ask-out"));
        QVERIFY(TestFiles::writeBytes(out + QStringLiteral("/clip one.avi"), QByteArray("old")));
        BufferConsole console;
        console.interactive = true;
        console.answers = answers;
        CliOptions options;
        options.scenario = kAvi;
        options.destination = out;
        options.files = QStringList{m_clipAvi, m_clipMp4};
        CommandLineConverter converter(console);
        JobFinisher finisher; // every job started succeeds a moment later
        QCOMPARE(converter.run(options), status);
        QVERIFY2(console.outText.contains(summary), qPrintable(console.outText));
        QVERIFY(console.errText.contains(QStringLiteral("The file: \n") + out
                                         + QStringLiteral("/clip one.avi\nis already exists, overwrite it?")));
    }

    // On a terminal one progress line is redrawn in place; log lines go above it.
    void drawsAProgressLineOnATerminal()
    {
        ScriptedEngine::Installer scripted;
        const QString out = m_env->freshFolder(QStringLiteral("terminal-out"));
        BufferConsole console;
        console.terminal = true;
        CliOptions options;
        options.scenario = kMp4;
        options.destination = out;
        options.files = QStringList{m_clipAvi, m_clipMp4};
        CommandLineConverter converter(console);
        // Each job reports 50 % with the second argument 1 and 30 frames per second before it
        // finishes.
        JobFinisher driver([](ScriptedEngine &e) { e.emitProgress(50, 1, 30); });
        QCOMPARE(converter.run(options), int(CliExit::Ok));
        const QString &text = console.outText;
        // With two items, the first at 50 % gives a total of (0 + 0.5) / 2 = 25 %, and the 20-cell
        // bar shows 10 filled cells for the job's 50 %.
        QVERIFY2(text.contains(QStringLiteral("\rTotal (1/2) 25 % [##########----------] 50 %")), qPrintable(text));
        // The second item at 50 % gives (1 + 0.5) / 2 = 75 %.
        QVERIFY(text.contains(QStringLiteral("\rTotal (2/2) 75 % [##########----------] 50 %")));
        QVERIFY(text.contains(QStringLiteral("FPS:30")));
        QVERIFY(!text.contains(QStringLiteral("% (run ")));
        QVERIFY(text.endsWith(QStringLiteral("Summary: 2 done, 0 skipped, 0 failed\nConverted:\n  ") + out
                              + QStringLiteral("/clip one.mp4\n  ") + out + QStringLiteral("/clip2.mp4\n")));
        // Each log line starts on a cleared line, never behind the progress.
        int logLines = 0;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            if (!line.contains(QStringLiteral(": - ")))
                continue;
            ++logLines;
            // The text after the last clear-line sequence is what stays visible on that line; it
            // must hold the log text, not a leftover "Total (" progress prefix.
            QVERIFY2(!line.section(QStringLiteral("\r\x1b[K"), -1).contains(QStringLiteral("Total (")), qPrintable(line));
        }
        // 7 = 2 openings + 2 starts + 2 successes + 1 done; the "items to convert" line has no ":
        // - " and is not counted.
        QCOMPARE(logLines, 7); // opening, start, success twice, done
    }

    // A source the engine cannot open is left out and the run reports it
    // with the engine's reason: a damaged file, a playlist disguised as a
    // video.
    void unopenableFileFails()
    {
        const QString out = m_env->freshFolder(QStringLiteral("fail-out"));
        const QString playlist = m_env->path(QStringLiteral("disguised.mp4"));
        QFile list(playlist);
        QVERIFY(list.open(QIODevice::WriteOnly));
        // Text in playlist form, saved under a video extension, so the engine rejects it by its
        // content rather than by its name.
        list.write("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nhttp://192.0.2.1/a.ts\n#EXT-X-ENDLIST\n");
        list.close();
        const QString damagedPrefix = QStringLiteral("Cannot add: ") + m_damaged + QStringLiteral(": The source ")
                                      + m_damaged;
        const ConverterProcess::Result r = ConverterProcess::run({QStringLiteral("--scenario"), kMp4,
                                                                  QStringLiteral("--dest"), out, m_damaged, m_clipMp4,
                                                                  m_env->path(QStringLiteral("missing.avi")), playlist});
        // Four inputs: the damaged file, one good clip, a path that does not exist and the
        // playlist; three fail and one converts, and any failure gives status 1.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.errText().contains(damagedPrefix), qPrintable(r.errText()));
        QVERIFY2(r.errText().contains(QStringLiteral("Cannot add: ") + playlist + QStringLiteral(": The source ")
                                      + playlist + QStringLiteral(" is an HLS playlist")),
                 qPrintable(r.errText()));
        QVERIFY(r.errText().contains(QStringLiteral("missing.avi: No such file.")));
        QVERIFY2(r.outText().contains(QStringLiteral("Summary: 1 done, 0 skipped, 3 failed\n")), qPrintable(r.outText()));
        // The summary lists each failed source under "Failed:" with a two-space indent.
        QVERIFY(r.outText().contains(QStringLiteral("Failed:\n  ") + m_damaged + QLatin1Char('\n')));
        QVERIFY(MediaFixtures::probeFile(out + QStringLiteral("/clip2.mp4")).opened);
    }

    // In a list, a source that cannot be opened halts the run as in the
    // window; with nobody to press Abort the run ends there.
    void damagedListItemEndsTheRun()
    {
        const QString out = m_env->freshFolder(QStringLiteral("halt-out"));
        ItemsModel model;
        // The damaged item comes first, so the halt happens before the good clip is tried, leaving
        // it "not converted" rather than failed.
        model.AddRow(listRow(m_damaged));
        model.AddRow(listRow(m_clipMp4));
        const QString list = m_env->path(QStringLiteral("halt.flst"));
        QVERIFY(ListFile::SaveGridToFile(model, list));
        // --list accepts a path to a list file here, whereas convertsAListWithRangeAndTags gives a
        // bare name found in the home's Main folder.
        const ConverterProcess::Result r = ConverterProcess::run(
            {QStringLiteral("--list"), list, QStringLiteral("--scenario"), kMp4, QStringLiteral("--dest"), out});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.errText().contains(QStringLiteral("Error opening the source file.")));
        QVERIFY2(r.outText().contains(QStringLiteral("Summary: 0 done, 0 skipped, 1 failed, 1 not converted\n")),
                 qPrintable(r.outText()));
        // Nothing is written for either item once the run halts.
        QVERIFY(QDir(out).isEmpty());
    }

    // An engine error: logged, written to last_error.txt, shown once, exit 1.
    void engineErrorFails()
    {
        ScriptedEngine::Installer scripted;
        const QString out = m_env->freshFolder(QStringLiteral("error-out"));
        BufferConsole console;
        CliOptions options;
        options.scenario = kMp4;
        options.destination = out;
        options.files = QStringList{m_clipAvi, m_clipMp4};
        CommandLineConverter converter(console);
        JobFinisher failer([](ScriptedEngine &e) {
            // Code 3 with a two-line message whose line break is CR LF; this shows how each output
            // keeps or changes that break.
            e.emitError(3, QStringLiteral("Error in the encoder\r\nsecond line"));
        }, false);
        QCOMPARE(converter.run(options), int(CliExit::Failed));
        QCOMPARE(converter.summary().failed, (QStringList{m_clipAvi, m_clipMp4}));
        // The log line keeps the raw CR and shows the code in brackets after the message.
        QVERIFY(console.outText.contains(QStringLiteral(": in the encoder\r (3)")));
        // The general message is shown once for the run, though both items fail.
        QCOMPARE(console.errText.count(QStringLiteral("Format is not supported!")), 1);
        // Each failed item's whole reason, when it fails and in the summary.
        QVERIFY2(console.errText.contains(QStringLiteral("Clip One.avi: Error in the encoder\nsecond line (3)\n")),
                 qPrintable(console.errText));
        QVERIFY(console.errText.contains(QStringLiteral("clip2.mp4: Error in the encoder\nsecond line (3)\n")));
        QVERIFY(console.outText.contains(QStringLiteral("Failed:\n  ") + m_clipAvi
                                         + QStringLiteral("\n    Error in the encoder\n    second line\n")));
        QFile last(m_env->home() + QStringLiteral("/last_error.txt"));
        QVERIFY(last.open(QIODevice::ReadOnly));
        // last_error.txt keeps the engine's text byte for byte, CR LF included.
        QCOMPARE(last.readAll(), QByteArray("Error in the encoder\r\nsecond line"));
        QVERIFY(console.outText.contains(QStringLiteral("Summary: 0 done, 0 skipped, 2 failed\n")));
    }

    // Ctrl-C aborts the job, removes its partial output and ends with 130.
    void interruptLeavesNoPartialFile()
    {
        const QString longClip = m_env->path(QStringLiteral("long.avi"));
        MediaFixtures::ClipSpec spec;
        spec.seconds = 20;
        spec.width = 480;
        spec.height = 360;
        spec.noise = true;
        QVERIFY(MediaFixtures::makeClip(longClip, spec));
        const QString out = m_env->freshFolder(QStringLiteral("abort-out"));
        ConverterProcess::Running process(
            {QStringLiteral("--scenario"), kMp4, QStringLiteral("--dest"), out, longClip, m_clipMp4});
        QVERIFY(process.started());
        // Waits until a job is under way; the extra 500 ms lets the engine write part of the
        // output before SIGINT, so the cleanup of a partial file is really tested.
        QVERIFY2(process.waitForOutput(" - Start convert..."), process.out().constData());
        QTest::qWait(500);
        process.signal(SIGINT);
        QVERIFY(process.waitForEnd(60000));
        const ConverterProcess::Result r = process.result();
        const QByteArray &output = r.out;
        // 130 is 128 plus SIGINT's number, 2; the hang-up test expects the same 128-plus-signal
        // rule.
        QCOMPARE(r.exitCode, 130);
        QVERIFY(output.contains(":Aborted\n"));
        QVERIFY(output.contains("Summary: 0 done, 0 skipped, 0 failed, 2 not converted\n"));
        QVERIFY2(QDir(out).isEmpty(), qPrintable(QDir(out).entryList(QDir::Files).join(QLatin1Char(' '))));
    }

    // A closed terminal (SIGHUP) or a reader that went away ("| head":
    // SIGPIPE at the next write) ends the run as SIGTERM does: the job is
    // aborted and nothing is left under the output's name.
    void hangUpAndClosedPipeEndTheRun_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("status");
        // The statuses follow the 128-plus-signal rule: 129 for SIGHUP on the usual platforms.
        QTest::newRow("SIGHUP") << "hangup" << 128 + SIGHUP;
        QTest::newRow("closed output pipe") << "pipe" << 128 + SIGPIPE;
    }
    void hangUpAndClosedPipeEndTheRun()
    {
        QFETCH(QString, how);
        QFETCH(int, status);
        const QString longClip = m_env->path(QStringLiteral("long-") + how + QStringLiteral(".avi"));
        MediaFixtures::ClipSpec spec;
        spec.seconds = 20;
        spec.width = 480;
        spec.height = 360;
        spec.noise = true;
        QVERIFY(MediaFixtures::makeClip(longClip, spec));
        const QString out = m_env->freshFolder(QStringLiteral("signal-out-") + how);
        const QStringList arguments{QStringLiteral("--scenario"), kMp4, QStringLiteral("--dest"), out, longClip};
        const bool pipe = how == QLatin1String("pipe");
        // As "| head" does: the reader quits once the job has started; the
        // shell exits with the converter's status.
        const QStringList piped{QStringLiteral("-c"),
                                QStringLiteral("\"$0\" \"$@\" | sed -u '/Start convert/q'; exit ${PIPESTATUS[0]}"),
                                ConverterProcess::program()};
        // In the piped case bash runs the converter as "$0" with the arguments as "$@"; sed -u
        // quits after the first "Start convert" line and closes the pipe, so the converter's next
        // write raises SIGPIPE; PIPESTATUS[0] makes the shell exit with the converter's status,
        // not sed's.
        ConverterProcess::Running process(pipe ? QStringLiteral("/bin/bash") : ConverterProcess::program(),
                                          pipe ? piped + arguments : arguments);
        QVERIFY(process.started());
        QVERIFY2(process.waitForOutput(" - Start convert..."), process.out().constData());
        // Only the hang-up row sends a signal; in the pipe row the reader quitting is enough.
        if (!pipe)
            process.signal(SIGHUP);
        QVERIFY(process.waitForEnd(120000));
        QCOMPARE(process.result().exitCode, status);
        // The name the output would have had must not exist, and the listing below checks that no
        // other file was left in its place either.
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/long-") + how + QStringLiteral(".mp4")));
        QVERIFY2(QDir(out).entryList(QDir::Files).isEmpty(), qPrintable(QDir(out).entryList(QDir::Files).join(' ')));
    }

    // Skipping ten thousand existing outputs in a row ends normally.
    void tenThousandExistingOutputsAreSkipped()
    {
        ScriptedEngine::Installer scripted;
        // Ten thousand items whose outputs all exist, run with skipping, so every item goes
        // through the skip path and no job is ever started.
        constexpr int kItems = 10000;
        const QString src = m_env->freshFolder(QStringLiteral("many-src"));
        const QString out = m_env->freshFolder(QStringLiteral("many-out"));
        CliOptions options;
        for (int i = 1; i <= kItems; ++i) {
            const QString name = QStringLiteral("c%1").arg(i);
            // Empty sources and empty outputs are enough: whether an item is skipped depends only
            // on its output name already existing, as the empty jobs list checks.
            QVERIFY(TestFiles::writeBytes(src + QLatin1Char('/') + name + QStringLiteral(".wav"), QByteArray()));
            QVERIFY(TestFiles::writeBytes(out + QLatin1Char('/') + name + QStringLiteral(".avi"), QByteArray()));
            options.files << src + QLatin1Char('/') + name + QStringLiteral(".wav");
        }
        options.scenario = kAvi;
        options.destination = out;
        options.existing = CliOptions::Existing::Skip;
        options.quiet = true;
        BufferConsole console;
        CommandLineConverter converter(console);
        QCOMPARE(converter.run(options), int(CliExit::Ok));
        // With --quiet the whole stdout is the single summary line.
        QCOMPARE(console.outText, QStringLiteral("Summary: 0 done, 10000 skipped, 0 failed\n"));
        QVERIFY(ScriptedEngine::lastCreated()->jobs.isEmpty());
    }

    // Two items of one run with one output name: the second fails naming
    // the first instead of replacing (or skipping) what the first wrote.
    void repeatedOutputNameFailsTheSecond_data()
    {
        QTest::addColumn<int>("existing");
        QTest::newRow("asked") << int(CliOptions::Existing::Ask);
        QTest::newRow("--overwrite") << int(CliOptions::Existing::Overwrite);
        QTest::newRow("--skip-existing") << int(CliOptions::Existing::Skip);
    }
    void repeatedOutputNameFailsTheSecond()
    {
        QFETCH(int, existing);
        ScriptedEngine::Installer scripted;
        const QString src = m_env->freshFolder(QStringLiteral("tone-src"));
        const QString out = m_env->freshFolder(QStringLiteral("tone-out"));
        // Two sources that differ only in extension both map to "tone.avi" under the AVI scenario.
        const QString wav = src + QStringLiteral("/tone.wav"), mp3 = src + QStringLiteral("/tone.mp3");
        QVERIFY(TestFiles::writeBytes(wav, "w"));
        QVERIFY(TestFiles::writeBytes(mp3, "m"));
        CliOptions options;
        options.scenario = kAvi;
        options.destination = out;
        options.existing = CliOptions::Existing(existing);
        options.files = QStringList{wav, mp3};
        BufferConsole console;
        console.interactive = true; // any question would be answered yes
        console.answers = QStringList{QStringLiteral("y"), QStringLiteral("y")};
        CommandLineConverter converter(console);
        // Each job writes its output file, so the second item finds tone.avi present on disk as
        // well as already produced by this run.
        JobFinisher finisher(JobFinisher::writeOutput());
        QCOMPARE(converter.run(options), int(CliExit::Failed));
        // Only the first item becomes a job; the second fails before reaching the engine, whatever
        // the existing-output rule says.
        QCOMPARE(ScriptedEngine::lastCreated()->jobs.size(), 1);
        QCOMPARE(converter.summary().done, QStringList{out + QStringLiteral("/tone.avi")});
        QCOMPARE(converter.summary().failed, QStringList{mp3});
        const QString reason = converter.summary().failedReasons.value(0);
        // The reason names both the earlier source and the shared output, so the user can see
        // which item took the name.
        QVERIFY2(reason.contains(wav) && reason.contains(out + QStringLiteral("/tone.avi")), qPrintable(reason));
        // No overwrite question is asked, even with yes answers queued.
        QVERIFY(!console.errText.contains(QStringLiteral("overwrite it?")));
    }

    // A folder, a pipe, a device or a dangling link as an input says what it
    // is and is not converted (exit 1), given as a file or found in a list.
    void inputThatIsNoFileIsSaid_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("inList");
        QTest::addColumn<QString>("said");
        for (const bool inList : {false, true}) {
            const char *where = inList ? "in a list" : "given";
            // Every kind is tried both as a given file and as a list item, eight rows in all, each
            // expecting its own wording.
            QTest::addRow("folder %s", where) << "folder" << inList << "is a folder, not a media file.";
            QTest::addRow("fifo %s", where) << "fifo" << inList << "is a named pipe (FIFO), not a media file.";
            QTest::addRow("device %s", where) << "device" << inList << "is a device, not a media file.";
            QTest::addRow("dangling link %s", where) << "link" << inList << ", which does not exist, not a media file.";
        }
    }
    void inputThatIsNoFileIsSaid()
    {
        QFETCH(QString, kind);
        QFETCH(bool, inList);
        QFETCH(QString, said);
        ScriptedEngine::Installer scripted;
        const QString src = m_env->freshFolder(QStringLiteral("odd-src"));
        const QString out = m_env->freshFolder(QStringLiteral("odd-out"));
        QString input = src + QStringLiteral("/odd.avi");
        // Each kind is made at the same "odd.avi" path; the device row uses /dev/null instead.
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(input));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(input).constData(), 0600), 0);
        else if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(src + QStringLiteral("/gone.avi"), input));
        else
            input = QStringLiteral("/dev/null");
        CliOptions options;
        options.scenario = kAvi;
        options.destination = out;
        if (inList) {
            ItemsModel model;
            model.AddRow(listRow(input));
            const QString list = src + QStringLiteral("/odd.flst");
            QVERIFY(ListFile::SaveGridToFile(model, list));
            options.list = list;
        } else {
            options.files = QStringList{input};
        }
        BufferConsole console;
        CommandLineConverter converter(console);
        const int status = converter.run(options);
        // A no-file input fails the run with status 1, not the usage status.
        QVERIFY2(status == CliExit::Failed, qPrintable(console.outText + console.errText));
        QVERIFY2(console.errText.contains(input + QStringLiteral(" ")) && console.errText.contains(said),
                 qPrintable(console.errText));
        // The dangling link must be described as a link to a missing target, not reported with the
        // plain missing-file message.
        QVERIFY(!console.errText.contains(QStringLiteral("No such file.")));
        QCOMPARE(converter.summary().failed, QStringList{input});
        QVERIFY(converter.summary().failedReasons.value(0).endsWith(said));
        QVERIFY(ScriptedEngine::lastCreated()->jobs.isEmpty());
        // The input is refused before the engine is asked to open it.
        QVERIFY(!ScriptedEngine::lastCreated()->calls.contains(QStringLiteral("OpenFile ") + input));
    }

    // A list item whose source is gone is told before the run, and the run
    // does not end as if everything was converted.
    void missingListSourceIsWarned()
    {
        ScriptedEngine::Installer scripted;
        const QString out = m_env->freshFolder(QStringLiteral("missing-out"));
        const QString missing = m_env->path(QStringLiteral("gone/clip.avi"));
        ItemsModel model;
        model.AddRow(listRow(m_clipMp4));
        model.AddRow(listRow(missing));
        const QString list = m_env->path(QStringLiteral("missing.flst"));
        QVERIFY(ListFile::SaveGridToFile(model, list));
        CliOptions options;
        options.scenario = kAvi;
        options.destination = out;
        options.list = list;
        options.quiet = true;
        BufferConsole console;
        CommandLineConverter converter(console);
        JobFinisher finisher;
        QCOMPARE(converter.run(options), int(CliExit::Failed));
        // The warning is the first thing on stderr, printed before any conversion, and counts
        // items from 1.
        QVERIFY2(console.errText.startsWith(QStringLiteral("Warning: item 2 of the list is left out: ") + missing
                                            + QStringLiteral(" does not exist.\n")),
                 qPrintable(console.errText));
        QCOMPARE(converter.summary().done, QStringList{out + QStringLiteral("/clip2.avi")});
        // The missing source is counted as failed, which is why the run ends with Failed even
        // though the other item converted.
        QCOMPARE(converter.summary().failed, QStringList{missing});
    }

    // A path history that cannot be read is said, with the reason, and the
    // run converts nothing: the destination never moves silently to the
    // application folder.
    void unreadableHistoryIsReported()
    {
        ScriptedEngine::Installer scripted;
        const QString history = PathHistory::filePath();
        QFile file(history);
        // The history's contents are kept so they can be written back; an unreadable or absent
        // file restores as empty.
        const QByteArray saved = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();
        QFile::remove(history);
        QVERIFY(QDir().mkpath(history)); // a folder in its place
        CliOptions options;
        options.scenario = kAvi;
        options.files = QStringList{m_clipMp4};
        BufferConsole console;
        CommandLineConverter converter(console);
        const int status = converter.run(options);
        // The history is restored before the status is checked, for the same reason as in
        // refusesWithoutSettingsRoot.
        QVERIFY(QDir(history).removeRecursively());
        QVERIFY(TestFiles::writeBytes(history, saved));
        QCOMPARE(status, int(CliExit::Failed));
        QVERIFY2(console.errText.contains(QStringLiteral("Could not read the path history: it is not a regular file. (")
                                          + history + QStringLiteral("); give the destination with --dest DIR")),
                 qPrintable(console.errText));
        QVERIFY(ScriptedEngine::lastCreated()->jobs.isEmpty());
        // No output may appear in the application folder, the place the destination would
        // otherwise fall back to.
        QVERIFY(!QFileInfo::exists(AppPaths::inApplicationFolder(QStringLiteral("clip2.avi"))));
    }

    // The path history's latest folder is the default destination only when
    // it is an absolute folder path; anything else asks for --dest and makes
    // no folder anywhere.
    void historyDestinationMustBeAnAbsoluteFolder_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("relative") << QByteArray("out here");
        QTest::newRow("garbage") << QByteArray("\x01\xff\xfe\x02zz");
        QTest::newRow("a file") << QByteArray("FILE");
    }
    void historyDestinationMustBeAnAbsoluteFolder()
    {
        QFETCH(QByteArray, entry);
        ScriptedEngine::Installer scripted;
        const QString work = m_env->freshFolder(QStringLiteral("history-work"));
        // "FILE" is a marker that is replaced by the absolute path of a real file, so the entry is
        // absolute but names no folder.
        if (entry == "FILE") {
            entry = (work + QStringLiteral("/a file")).toUtf8();
            QVERIFY(TestFiles::writeBytes(QString::fromUtf8(entry), "x"));
        }
        QFile history(PathHistory::filePath());
        const QByteArray saved = history.open(QIODevice::ReadOnly) ? history.readAll() : QByteArray();
        history.close();
        // The history holds just this one entry, ended by CR LF.
        QVERIFY(TestFiles::writeBytes(PathHistory::filePath(), entry + "\r\n"));
        const QString before = QDir::currentPath();
        // With the working folder set to work, a relative entry that was used as given would
        // create its folder inside work, which the entry count below would catch.
        QDir::setCurrent(work);
        CliOptions options;
        options.scenario = kAvi;
        options.files = QStringList{m_clipMp4};
        BufferConsole console;
        CommandLineConverter converter(console);
        const int status = converter.run(options);
        QDir::setCurrent(before);
        QVERIFY(TestFiles::writeBytes(PathHistory::filePath(), saved));
        QVERIFY(status != CliExit::Ok);
        QVERIFY2(console.errText.contains(QStringLiteral("--dest"))
                     || console.errText.contains(QStringLiteral("is not a folder")),
                 qPrintable(console.errText));
        QVERIFY(ScriptedEngine::lastCreated()->jobs.isEmpty());
        // work may hold only what the test put there: nothing for the relative and garbage
        // entries, and the one file for the "a file" row.
        QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), entry.startsWith('/') ? 1 : 0);
    }

    // A job's warnings: logged, and the item counted as converted with a
    // warning in the summary (exit 0).
    void warningsAreCountedInTheSummary()
    {
        ScriptedEngine::Installer scripted;
        const QString out = m_env->freshFolder(QStringLiteral("warn-out"));
        CliOptions options;
        options.scenario = kMp4;
        options.destination = out;
        options.files = QStringList{m_clipAvi, m_clipMp4};
        BufferConsole console;
        CommandLineConverter converter(console);
        const QString warning = QStringLiteral("clip2.mp4: damaged data skipped at 0:00:01.");
        // Only the clip2.mp4 job gets a warning, so the summary shows one item done cleanly and
        // one done with a warning.
        JobFinisher finisher([&warning](ScriptedEngine &e) {
            if (e.InputFile.endsWith(QStringLiteral("clip2.mp4")))
                e.JobWarnings = QStringList{warning};
        });
        QCOMPARE(converter.run(options), int(CliExit::Ok));
        QVERIFY(console.outText.contains(QStringLiteral(": - Warning: ") + warning + QLatin1Char('\n')));
        QVERIFY2(console.outText.contains(
                     QStringLiteral("Summary: 1 done, 1 converted with a warning, 0 skipped, 0 failed\n")),
                 qPrintable(console.outText));
        QVERIFY(console.outText.contains(QStringLiteral("Converted with a warning:\n  ") + out
                                         + QStringLiteral("/clip2.mp4\n    ") + warning + QLatin1Char('\n')));
        // The warned list holds the output path, not the source, and a warning alone keeps the
        // exit status Ok.
        QCOMPARE(converter.summary().warned, QStringList{out + QStringLiteral("/clip2.mp4")});
    }

    void interruptCallAbortsTheRun()
    {
        ScriptedEngine::Installer scripted;
        const QString out = m_env->freshFolder(QStringLiteral("interrupt-out"));
        BufferConsole console;
        CliOptions options;
        options.scenario = kMp4;
        options.destination = out;
        options.files = QStringList{m_clipAvi, m_clipMp4};
        CommandLineConverter converter(console);
        // The timer is tied to converter and only fires while run() handles events; the interrupt
        // must then reach the engine as AbortConversion and leave both items not converted.
        QTimer::singleShot(50, &converter, [&converter] { converter.interrupt(SIGINT); });
        QCOMPARE(converter.run(options), int(CliExit::Interrupted));
        QVERIFY(ScriptedEngine::lastCreated()->calls.contains(QStringLiteral("AbortConversion")));
        QCOMPARE(converter.summary().notConverted.size(), 2);
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestCommandLineConverter)
#include "tst_commandlineconverter.moc"
