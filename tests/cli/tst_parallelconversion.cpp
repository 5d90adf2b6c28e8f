/*
 * Tests the converter's scale-out features at two levels. Argument parsing and thread sharing are
 * called directly. Whole runs go either through the built converter program via ConverterProcess,
 * or through CommandLineConverter in process with ScriptedEngine installed as the engine. The
 * real-process tests share four noise clips made once in initTestCase inside a TestEnvironment
 * that cleanupTestCase releases. In-process tests read the outcome from BufferConsole's output and
 * error buffers, from the converter's summary, and from StartedInputs, which lists the jobs the
 * scripted engines were given.
 */
#include "cli/CommandLineConverter.h"
#include "cli/JsonProgress.h"
#include "lists/ItemsModel.h"
#include "lists/ListFile.h"
#include "run/ParallelConversionRun.h"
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
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

// Scenario name passed by every run here through --scenario or options.scenario; the expected
// output names show it produces .avi files.
const QString kAvi = QStringLiteral("Video AVI - Audio Video Interleave (DIVX)");

// Finishes every job the scripted engines run, writing a small output.
struct ScriptedFinisher : JobFinisher
{
    // The tests never call the finisher; declaring one before converter.run is all they do with
    // it.
    ScriptedFinisher()
        : JobFinisher(JobFinisher::writeOutput(), true, 10)
    {
    }
};

QStringList StartedInputs()
{
    // Collects the InputFile of each job every created scripted engine received; null QPointers,
    // engines already gone, are skipped, and with no engine the list is empty.
    QStringList inputs;
    for (const QPointer<ScriptedEngine> &e : ScriptedEngine::created())
        if (e)
            for (const QVariantMap &job : e->jobs)
                inputs << QFileInfo(job.value(QStringLiteral("InputFile")).toString()).fileName();
    // Sorting makes the result independent of which job started first, so runs with two jobs
    // compare against a fixed list.
    inputs.sort();
    return inputs;
}

} // namespace

// Several items at once (--jobs), one shard of the items (--shard) and the
// JSON events (--progress json).
class TestParallelConversion : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    QStringList m_clips; // four short clips, one of them an MP4

    // Cuts the text from "Summary:" on and replaces the destination folder with DEST, so summaries
    // of runs into different folders compare equal when they list the same items in the same
    // order.
    static QString summaryOf(const QByteArray &out, const QString &folder)
    {
        QString text = QString::fromUtf8(out);
        return text.mid(text.indexOf(QStringLiteral("Summary:"))).replace(folder, QStringLiteral("DEST"));
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        // Stock scenarios go under the environment's home so the scenario named by kAvi is found
        // by every run.
        QVERIFY(InstallStockScenarios(m_env->home() + QStringLiteral("/Scens"), nullptr));
        // Fails once here, naming the program path, when the converter binary is not executable,
        // instead of in each run.
        QVERIFY2(QFileInfo(ConverterProcess::program()).isExecutable(), qPrintable(ConverterProcess::program()));
        MediaFixtures::ClipSpec spec;
        spec.noise = true;
        // Makes clip1.avi, clip2.mp4, clip3.avi and clip4.avi in that order, so m_clips[1] is the
        // MP4 and m_clips[3] is clip4.avi.
        for (int i = 1; i <= 4; ++i) {
            spec.container = i == 2 ? QStringLiteral("mp4") : QStringLiteral("avi");
            m_clips << m_env->path(QStringLiteral("clip%1.%2").arg(i).arg(spec.container));
            QVERIFY(MediaFixtures::makeClip(m_clips.last(), spec));
        }
    }

    void cleanupTestCase() { m_env.reset(); }

    void parsesScaleOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("shardVariable"); // QUORVANE_SHARD, empty: unset
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expected"); // "jobs=N shard=K/N json", or part of the error

        const QStringList file{QStringLiteral("a.avi")};
        // Expected texts use the form parsesScaleOptions builds; without --shard or the variable
        // the shard reads 0/0.
        QTest::newRow("defaults") << file << "" << true << "jobs=1 shard=0/0";
        QTest::newRow("jobs") << QStringList{"--jobs", "3", "a.avi"} << "" << true << "jobs=3 shard=0/0";
        // 0 parses; the run test with --jobs 0 takes it as one job per core.
        QTest::newRow("jobs 0") << QStringList{"--jobs=0", "a.avi"} << "" << true << "jobs=0 shard=0/0";
        QTest::newRow("-j") << QStringList{"-j", "2", "a.avi"} << "" << true << "jobs=2 shard=0/0";
        QTest::newRow("negative jobs") << QStringList{"--jobs", "-1", "a.avi"} << "" << false
                                       << "--jobs needs a whole number";
        QTest::newRow("jobs word") << QStringList{"--jobs", "many", "a.avi"} << "" << false
                                   << "--jobs needs a whole number";
        QTest::newRow("shard") << QStringList{"--shard", "2/3", "a.avi"} << "" << true << "jobs=1 shard=2/3";
        QTest::newRow("last shard") << QStringList{"--shard=3/3", "a.avi"} << "" << true << "jobs=1 shard=3/3";
        // K counts from 1, so 0/3 is refused, as are 4/3 with K past N and 1/0 with no count.
        QTest::newRow("shard 0") << QStringList{"--shard", "0/3", "a.avi"} << "" << false
                                 << "--shard needs K/N with 1 <= K <= N";
        QTest::newRow("shard past count") << QStringList{"--shard", "4/3", "a.avi"} << "" << false << "(got '4/3')";
        QTest::newRow("shard without count") << QStringList{"--shard", "2", "a.avi"} << "" << false << "--shard needs K/N";
        QTest::newRow("shard of 0") << QStringList{"--shard", "1/0", "a.avi"} << "" << false << "--shard needs K/N";
        QTest::newRow("json") << QStringList{"--progress", "json", "a.avi"} << "" << true << "jobs=1 shard=0/0 json";
        QTest::newRow("other progress") << QStringList{"--progress=bar", "a.avi"} << "" << false
                                        << "--progress takes only 'json'";
        QTest::newRow("variable") << file << "2/4" << true << "jobs=1 shard=2/4";
        // --shard given on the command line wins over the variable's 2/4.
        QTest::newRow("option before variable")
            << QStringList{"--shard", "1/2", "a.avi"} << "2/4" << true << "jobs=1 shard=1/2";
        QTest::newRow("bad variable") << file << "5/4" << false
                                      << "QUORVANE_SHARD needs K/N with 1 <= K <= N (it holds '5/4')";
        // "=" is the table's marker for setting the variable to an empty value, passed as an empty
        // byte array; an empty cell means unset.
        QTest::newRow("empty variable") << file << "=" << false << "QUORVANE_SHARD";
        // A join keeps 0/0 despite the variable, but --jobs or --shard given with a join or split
        // is an error, while --progress json is allowed with a split.
        QTest::newRow("variable left to a join")
            << QStringList{"--join", "a.avi", "b.avi"} << "2/4" << true << "jobs=1 shard=0/0";
        QTest::newRow("jobs with a join")
            << QStringList{"--join", "--jobs", "2", "a.avi", "b.avi"} << "" << false << "belong to a conversion";
        QTest::newRow("json with a split") << QStringList{"--split-parts", "2", "--progress", "json", "a.avi"} << ""
                                           << true << "jobs=1 shard=0/0 json";
        QTest::newRow("shard with a split")
            << QStringList{"--split-parts", "2", "--shard", "1/2", "a.avi"} << "" << false << "belong to a conversion";
    }

    void parsesScaleOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, shardVariable);
        QFETCH(bool, ok);
        QFETCH(QString, expected);
        // Sets or clears the shard variable for this row and clears it again right after parsing,
        // so it cannot leak into later rows or runs.
        if (shardVariable.isEmpty())
            qunsetenv("QUORVANE_SHARD");
        else
            qputenv("QUORVANE_SHARD", shardVariable == QLatin1String("=") ? QByteArray() : shardVariable.toUtf8());
        const CliParseResult r = ParseConverterArguments(args);
        qunsetenv("QUORVANE_SHARD");
        QCOMPARE(r.ok, ok);
        if (!ok) {
            QVERIFY2(r.error.contains(expected), qPrintable(r.error));
            return;
        }
        // Rebuilds the same text form as the expected column, so one comparison checks all three
        // options.
        QString summary =
            QStringLiteral("jobs=%1 shard=%2/%3").arg(r.options.jobs).arg(r.options.shardIndex).arg(r.options.shardCount);
        if (r.options.jsonProgress)
            summary += QStringLiteral(" json");
        QCOMPARE(summary, expected);
    }

    // The cores are shared among the jobs running together; the last items
    // get more when fewer are left than slots; one slot leaves the choice
    // to the engine; a share never falls to 0 (every core).
    void jobThreadsShareTheCores_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<int>("cores");
        QTest::addColumn<int>("threads");
        // The rows fit cores divided by the smaller of slotCount and the items left from this row
        // on (items - row + 1), floored and raised to at least 1. Row 3 of 8 with 2 slots and 2
        // cores gives 2/2 = 1; row 8 leaves 1 item, so 2/1 = 2; row 7 of 8 with 3 slots leaves 2,
        // so 8/2 = 4; 4 slots on 2 cores floors to 0 and becomes 1.
        QTest::newRow("one slot") << 1 << 8 << 1 << 2 << 0;
        QTest::newRow("2 cores, 2 slots, many left") << 3 << 8 << 2 << 2 << 1;
        QTest::newRow("2 cores, the last item") << 8 << 8 << 2 << 2 << 2;
        QTest::newRow("8 cores, 2 slots") << 1 << 8 << 2 << 8 << 4;
        QTest::newRow("8 cores, 3 slots, 2 left") << 7 << 8 << 3 << 8 << 4;
        QTest::newRow("more slots than cores") << 1 << 8 << 4 << 2 << 1;
        QTest::newRow("cores unknown") << 1 << 8 << 2 << 0 << 1;
    }

    void jobThreadsShareTheCores()
    {
        QFETCH(int, row);
        QFETCH(int, items);
        QFETCH(int, slotCount);
        QFETCH(int, cores);
        QFETCH(int, threads);
        QCOMPARE(ParallelConversionRun::JobThreads(row, items, slotCount, cores), threads);
    }

    // Several jobs write the outputs one job writes, each decoding whole
    // (the encoders' threads are shared out by --jobs, so the bytes may
    // differ from one job's); a run with the same --jobs writes the same
    // bytes again; the summary keeps list order.
    void severalJobsWriteWhatOneWrites_data()
    {
        QTest::addColumn<QString>("jobs");
        QTest::newRow("--jobs 2") << "2";
        QTest::newRow("--jobs 0 (one per core)") << "0";
        QTest::newRow("--jobs 8, more than items") << "8";
    }

    void severalJobsWriteWhatOneWrites()
    {
        QFETCH(QString, jobs);
        // Three runs per row: once sequentially into one-job, then twice with the row's --jobs
        // into folders named after the row, so rows never mix their outputs.
        const QString one = m_env->freshFolder(QStringLiteral("one-job"));
        const QString many = m_env->freshFolder(QStringLiteral("jobs-") + jobs);
        const ConverterProcess::Result sequential = ConverterProcess::run(
            QStringList{QStringLiteral("--scenario"), kAvi, QStringLiteral("--dest"), one} + m_clips);
        QVERIFY2(sequential.exitCode == 0, sequential.out + sequential.err);
        const ConverterProcess::Result parallel = ConverterProcess::run(
            QStringList{QStringLiteral("--jobs"), jobs, QStringLiteral("--scenario"), kAvi, QStringLiteral("--dest"), many}
            + m_clips);
        QVERIFY2(parallel.exitCode == 0, parallel.out + parallel.err);
        const QString again = m_env->freshFolder(QStringLiteral("jobs-again-") + jobs);
        const ConverterProcess::Result repeated = ConverterProcess::run(
            QStringList{QStringLiteral("--jobs"), jobs, QStringLiteral("--scenario"), kAvi, QStringLiteral("--dest"), again}
            + m_clips);
        QVERIFY2(repeated.exitCode == 0, repeated.out + repeated.err);
        // Hidden files are listed too, so a leftover hidden temporary would break the name
        // comparison; four names, one per clip.
        const QStringList names = QDir(one).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(names.size(), 4);
        QCOMPARE(QDir(many).entryList(QDir::Files | QDir::Hidden), names);
        for (const QString &name : names) {
            // decodesLike returns an empty string when the decoded contents match, and otherwise a
            // description of the difference, which becomes the failure message.
            const QString differs = MediaFixtures::decodesLike(many + QLatin1Char('/') + name,
                                                               one + QLatin1Char('/') + name);
            QVERIFY2(differs.isEmpty(), qPrintable(differs));
            // Two runs with the same --jobs must match byte for byte, while against the one-job
            // run only the decoded content is compared.
            QVERIFY2(TestFiles::readAll(many + QLatin1Char('/') + name)
                         == TestFiles::readAll(again + QLatin1Char('/') + name),
                     qPrintable(name));
        }
        QCOMPARE(summaryOf(parallel.out, many), summaryOf(sequential.out, one));
    }

    // Every line of standard output is one JSON object; each item has its
    // item event, progress between, and one end event; the summary is last
    // and carries the exit status. The log goes to standard error.
    void jsonEventsParse_data()
    {
        QTest::addColumn<QString>("jobs");
        QTest::newRow("one job") << "1";
        QTest::newRow("two jobs") << "2";
    }

    void jsonEventsParse()
    {
        QFETCH(QString, jobs);
        const QString src = m_env->freshFolder(QStringLiteral("json-src-") + jobs);
        const QString out = m_env->freshFolder(QStringLiteral("json-out-") + jobs);
        // Index 1's source is compared with this name, so its quote and backslash must survive
        // JSON escaping and parsing unchanged.
        const QString odd = src + QStringLiteral("/say \"hi\" \\ now.avi"); // a quote and a backslash
        QVERIFY(QFile::copy(m_clips[0], odd));
        const QString damaged = src + QStringLiteral("/damaged.avi");
        // 4096 copies of one byte value, not a readable clip, so this item fails.
        QVERIFY(TestFiles::writeBytes(damaged, QByteArray(4096, '\x5a')));
        // With --skip-existing this pre-written clip4.avi makes item 4 (m_clips[3]) skipped; its
        // content is checked at the end to be untouched.
        QVERIFY(TestFiles::writeBytes(out + QStringLiteral("/clip4.avi"), "kept"));
        // Items in order: the oddly named copy (1), clip2.mp4 (2), damaged (3), clip4.avi (4).
        const ConverterProcess::Result r = ConverterProcess::run(
            {QStringLiteral("--progress"), QStringLiteral("json"), QStringLiteral("--jobs"), jobs,
             QStringLiteral("--skip-existing"), QStringLiteral("--scenario"), kAvi, QStringLiteral("--dest"), out, odd,
             m_clips[1], damaged, m_clips[3]});
        QCOMPARE(r.exitCode, 1); // the damaged file failed
        QString problem;
        // problem stays empty only when all of standard output parsed into event objects.
        const QList<QJsonObject> events = ConverterProcess::jsonEvents(r.out, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // With JSON on standard output, the plain summary and log lines are looked for on standard
        // error.
        QVERIFY(r.err.contains("Summary: 2 done, 1 skipped, 1 failed"));
        QVERIFY(r.err.contains(" - Start convert..."));

        QCOMPARE(events.first().value(QStringLiteral("event")).toString(), QStringLiteral("start"));
        QCOMPARE(events.first().value(QStringLiteral("items")).toInt(), 4);
        const QJsonObject summary = events.last();
        QCOMPARE(summary.value(QStringLiteral("event")).toString(), QStringLiteral("summary"));
        QCOMPARE(summary.value(QStringLiteral("done")).toInt(), 2);
        QCOMPARE(summary.value(QStringLiteral("skipped")).toInt(), 1);
        QCOMPARE(summary.value(QStringLiteral("failed")).toInt(), 1);
        QCOMPARE(summary.value(QStringLiteral("status")).toInt(), r.exitCode);

        QMap<int, QString> ends;  // index -> end event
        QSet<int> started;
        // Skips the first event (start) and the last (summary); with two jobs the events between
        // may interleave items.
        for (const QJsonObject &e : events.mid(1, events.size() - 2)) {
            const QString kind = e.value(QStringLiteral("event")).toString();
            const int index = e.value(QStringLiteral("index")).toInt();
            QVERIFY2(index >= 1 && index <= 4, qPrintable(QJsonDocument(e).toJson()));
            // Once an item has its end event, any later event with that index fails the test.
            QVERIFY2(!ends.contains(index), "an event after the item's end");
            if (kind == QLatin1String("item")) {
                QVERIFY(!started.contains(index));
                started.insert(index);
                if (index == 1)
                    QCOMPARE(e.value(QStringLiteral("source")).toString(), odd);
                QVERIFY(e.value(QStringLiteral("output")).toString().startsWith(out + QLatin1Char('/')));
            } else if (kind == QLatin1String("progress")) {
                QVERIFY(started.contains(index));
                // The -1 defaults turn a missing percent or eta_s into values that fail the range
                // checks.
                const int percent = e.value(QStringLiteral("percent")).toInt(-1);
                QVERIFY(percent >= 1 && percent <= 100);
                QVERIFY(e.value(QStringLiteral("fps")).isDouble() && e.value(QStringLiteral("eta_s")).toInt(-1) >= 0);
            } else {
                QVERIFY2(kind == QLatin1String("done") || kind == QLatin1String("failed")
                             || kind == QLatin1String("skipped"),
                         qPrintable(kind));
                // A failed end may come without a preceding item event; every other end requires
                // one.
                QVERIFY(started.contains(index) || kind == QLatin1String("failed"));
                ends.insert(index, kind);
            }
        }
        const QMap<int, QString> expected{{1, QStringLiteral("done")},
                                          {2, QStringLiteral("done")},
                                          {3, QStringLiteral("failed")},
                                          {4, QStringLiteral("skipped")}};
        // Matching the whole map also shows that each index ended exactly once.
        QCOMPARE(ends, expected);
        QCOMPARE(TestFiles::readAll(out + QStringLiteral("/clip4.avi")), QByteArray("kept"));
    }

    // A list item whose source cannot be opened ends the run as with one
    // job: it fails, the job already running finishes, nothing more starts.
    void unopenableListItemStopsFurtherItems()
    {
        const QString src = m_env->freshFolder(QStringLiteral("halt-src"));
        const QString out = m_env->freshFolder(QStringLiteral("halt-out"));
        const QString damaged = src + QStringLiteral("/damaged.avi");
        QVERIFY(TestFiles::writeBytes(damaged, QByteArray(4096, '\x5a')));
        ItemsModel model;
        // List rows in order: damaged first, then clip1, clip3 and clip4, run with two jobs.
        for (const QString &source : {damaged, m_clips[0], m_clips[2], m_clips[3]}) {
            ItemRow row;
            row[ItemCol::File] = QFileInfo(source).fileName();
            row[ItemCol::Source] = source;
            row[ItemCol::RangeAll] = QStringLiteral("1");
            model.AddRow(row);
        }
        const QString list = src + QStringLiteral("/halt.flst");
        QVERIFY(ListFile::SaveGridToFile(model, list));
        const ConverterProcess::Result r = ConverterProcess::run(
            {QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--list"), list,
             QStringLiteral("--scenario"), kAvi, QStringLiteral("--dest"), out});
        QCOMPARE(r.exitCode, 1);
        // Damaged fails, clip1 already running completes, clip3 and clip4 never start and count as
        // not converted; without JSON the summary is on standard output.
        QVERIFY2(r.out.contains("Summary: 1 done, 0 skipped, 1 failed, 2 not converted\n"), r.out.constData());
        QVERIFY(r.out.contains("Failed:\n  " + damaged.toUtf8()));
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("clip1.avi")});
    }

    // Progress events of one item are written at most twice a second (the
    // item's 100 % always), and any name comes back as it went in.
    void jsonProgressIsThrottledAndEscaped()
    {
        BufferConsole console;
        JsonProgress json(console);
        const QString name = QStringLiteral("a \"quoted\"\nname\\\x01 \u00e9\ufffd.avi");
        json.item(7, name, name);
        // 59 quick calls for item 7: only the first, at 1 %, falls outside the half-second window,
        // so the count of four assumes the loop finishes within it.
        for (int percent = 1; percent < 60; ++percent)
            json.progress(7, percent, 25.0, 3);
        json.progress(8, 5, 25.0, 3);   // another item has its own pace
        json.progress(7, 100, 25.0, 0, true);
        QString problem;
        const QList<QJsonObject> events = ConverterProcess::jsonEvents(console.outText.toUtf8(), &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Item event, item 7 at 1 %, item 8 at 5 %, item 7 at 100 %.
        QCOMPARE(events.size(), 4);
        QCOMPARE(events[0].value(QStringLiteral("source")).toString(), name);
        QCOMPARE(events[1].value(QStringLiteral("percent")).toInt(), 1);
        QCOMPARE(events[2].value(QStringLiteral("index")).toInt(), 8);
        QCOMPARE(events[3].value(QStringLiteral("percent")).toInt(), 100);
    }

    // Ctrl-C, SIGTERM and SIGHUP stop every running job: no output and no
    // temporary file is left, and the status says which signal.
    void signalStopsEveryJob_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("Ctrl-C") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void signalStopsEveryJob()
    {
        QFETCH(int, signal);
        // A fixed path rather than a fresh folder, and clips are made only when absent, so all
        // three rows share them; the 12-second clips keep both jobs busy when the signal arrives.
        const QString src = m_env->path(QStringLiteral("long"));
        QDir().mkpath(src);
        QStringList longClips{src + QStringLiteral("/long1.avi"), src + QStringLiteral("/long2.avi"),
                              src + QStringLiteral("/long3.avi")};
        MediaFixtures::ClipSpec spec;
        spec.seconds = 12;
        spec.width = 320;
        spec.height = 240;
        spec.noise = true;
        for (const QString &clip : longClips)
            if (!QFileInfo::exists(clip))
                QVERIFY(MediaFixtures::makeClip(clip, spec));
        const QString out = m_env->freshFolder(QStringLiteral("signal-") + QString::number(signal));
        ConverterProcess::Running process(QStringList{QStringLiteral("--jobs"), QStringLiteral("2"),
                                                      QStringLiteral("--scenario"), kAvi, QStringLiteral("--dest"), out}
                                          + longClips);
        QVERIFY(process.started());
        // Both jobs are writing their outputs.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(out).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden).size() == 2,
                                 60000);
        QVERIFY(process.isRunning());
        process.signal(signal);
        QVERIFY(process.waitForEnd(60000));
        const ConverterProcess::Result r = process.result();
        // Status is 128 plus the signal number, for example SIGINT (2) gives 130 and SIGTERM (15)
        // gives 143.
        QCOMPARE(r.exitCode, 128 + signal);
        const QStringList left = QDir(out).entryList(QDir::Files | QDir::Hidden);
        // Hidden files are included, so a .part temporary left behind fails here.
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
        const QString text = r.outText();
        // Both interrupted items and the one never started count as not converted, none as failed.
        QVERIFY2(text.contains(QStringLiteral("Summary: 0 done, 0 skipped, 0 failed, 3 not converted")), qPrintable(text));
    }

    // With several jobs the questions about existing outputs come first,
    // one after another, before any job starts; Cancel converts nothing.
    void questionsComeBeforeTheJobs_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("started");
        QTest::addColumn<QString>("summary");
        // a.avi and c.avi exist beforehand, so questions go to a, then c. "y, n" overwrites a,
        // skips c and converts b, giving a and b started; "n, y" starts b and c.
        QTest::newRow("yes, no") << QStringList{"y", "n"} << 0 << QStringList{"a.wav", "b.wav"}
                                 << "Summary: 2 done, 1 skipped, 0 failed";
        QTest::newRow("no, yes") << QStringList{"n", "y"} << 0 << QStringList{"b.wav", "c.wav"}
                                 << "Summary: 2 done, 1 skipped, 0 failed";
        // Cancel at the first question stops asking, so c is never asked, nothing starts and all
        // three count as not converted; end of input ends the same way.
        QTest::newRow("cancel") << QStringList{"c"} << 1 << QStringList{}
                                << "Summary: 0 done, 0 skipped, 0 failed, 3 not converted";
        QTest::newRow("end of input") << QStringList{} << 1 << QStringList{}
                                      << "Summary: 0 done, 0 skipped, 0 failed, 3 not converted";
    }

    void questionsComeBeforeTheJobs()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, status);
        QFETCH(QStringList, started);
        QFETCH(QString, summary);
        ScriptedEngine::Installer scripted;
        const QString src = m_env->freshFolder(QStringLiteral("ask-src"));
        const QString out = m_env->freshFolder(QStringLiteral("ask-out"));
        CliOptions options;
        for (const char *name : {"a", "b", "c"}) {
            // One-byte sources are enough, since the scripted engine does the converting.
            QVERIFY(TestFiles::writeBytes(src + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".wav"), "w"));
            options.files << src + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".wav");
        }
        // Only a and c have existing outputs; b is never asked about.
        QVERIFY(TestFiles::writeBytes(out + QStringLiteral("/a.avi"), "old"));
        QVERIFY(TestFiles::writeBytes(out + QStringLiteral("/c.avi"), "old"));
        options.scenario = kAvi;
        options.destination = out;
        options.jobs = 2;
        BufferConsole console;
        console.interactive = true;
        console.answers = answers;
        CommandLineConverter converter(console);
        ScriptedFinisher finisher;
        QCOMPARE(converter.run(options), status);
        QVERIFY2(console.outText.contains(summary), qPrintable(console.outText));
        QCOMPARE(StartedInputs(), started);
        // Both questions (or the first, when cancelled) before the first job.
        const qsizetype firstJob = console.outText.indexOf(QStringLiteral("Start convert"));
        QVERIFY(console.errText.contains(out + QStringLiteral("/a.avi\nis already exists, overwrite it?")));
        // The question about c appears only when two answers were supplied, that is, when the
        // first was neither cancel nor end of input.
        QCOMPARE(console.errText.contains(out + QStringLiteral("/c.avi\nis already exists")), answers.size() == 2);
        // Output and error are separate buffers, so their order is not compared directly; instead,
        // any started job requires both questions to have been asked.
        QVERIFY(firstJob < 0 || console.errText.count(QStringLiteral("overwrite it?")) == 2);
    }

    // On a terminal one line shows the run's total and every running item.
    void progressLineShowsEveryRunningItem()
    {
        ScriptedEngine::Installer scripted;
        const QString src = m_env->freshFolder(QStringLiteral("line-src"));
        const QString out = m_env->freshFolder(QStringLiteral("line-out"));
        CliOptions options;
        for (const char *name : {"a", "b", "c"}) {
            QVERIFY(TestFiles::writeBytes(src + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".wav"), "w"));
            options.files << src + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".wav");
        }
        options.scenario = kAvi;
        options.destination = out;
        options.jobs = 2;
        BufferConsole console;
        // Terminal mode turns on the single redrawn progress line; with no outputs present, no
        // questions are asked.
        console.terminal = true;
        CommandLineConverter converter(console);
        // Each job reports 40 % once, then finishes at the next tick.
        QTimer driver;
        // Every 250 ms each converting engine either reports 40 % and records its input in the
        // "reported" property, or, having already reported for that input, finishes successfully.
        // Keying on InputFile lets an engine that picks up another item report again.
        QObject::connect(&driver, &QTimer::timeout, [] {
            for (const QPointer<ScriptedEngine> &e : ScriptedEngine::created()) {
                if (!e || !e->IsConverting())
                    continue;
                if (e->property("reported").toString() == e->InputFile) {
                    e->finish(true);
                } else {
                    e->setProperty("reported", e->InputFile);
                    e->emitProgress(40, 1, 25);
                }
            }
        });
        driver.start(250);
        QCOMPARE(converter.run(options), int(CliExit::Ok));
        const QString &text = console.outText;
        // Each redraw starts with a carriage return and ends with erase-to-end-of-line, so it
        // replaces the previous one; items are tagged with their position in the list.
        QVERIFY2(text.contains(QStringLiteral("\rTotal 0/3 done 0 % | [1] a.wav 0 % | [2] b.wav 0 %\x1b[K")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral(" | [1] a.wav 40 % | [2] b.wav 40 %\x1b[K")));
        // Two of three done gives 66 %: 2/3 is 66.7, truncated.
        QVERIFY(text.contains(QStringLiteral("\rTotal 2/3 done 66 % | [3] c.wav 0 %\x1b[K")));
        // The converted outputs are listed in list order, ending the output.
        QVERIFY(text.endsWith(QStringLiteral("Summary: 3 done, 0 skipped, 0 failed\nConverted:\n  ") + out
                              + QStringLiteral("/a.avi\n  ") + out + QStringLiteral("/b.avi\n  ") + out
                              + QStringLiteral("/c.avi\n")));
        // Log lines name their item and start on a cleared line.
        QVERIFY(text.contains(QStringLiteral(":[2] - Start convert...\n")));
        // For each log line, the text after its last clear sequence (the whole line when there is
        // none) must not hold the total, so the progress line was erased before the log text.
        for (const QString &line : text.split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral(" - Start convert")))
                QVERIFY2(!line.section(QStringLiteral("\r\x1b[K"), -1).contains(QStringLiteral("Total ")),
                         qPrintable(line));
    }

    // Two items of one run with one output name never write it together:
    // the later fails naming the earlier, however many jobs run.
    void repeatedOutputNameFailsTheLater()
    {
        ScriptedEngine::Installer scripted;
        const QString src = m_env->freshFolder(QStringLiteral("tone-src"));
        const QString out = m_env->freshFolder(QStringLiteral("tone-out"));
        // Both sources share the base name tone, so both map to out/tone.avi.
        const QString wav = src + QStringLiteral("/tone.wav"), mp3 = src + QStringLiteral("/tone.mp3");
        QVERIFY(TestFiles::writeBytes(wav, "w"));
        QVERIFY(TestFiles::writeBytes(mp3, "m"));
        CliOptions options;
        options.scenario = kAvi;
        options.destination = out;
        // Overwrite means no question is asked, so the clash is found by the run itself and not
        // through an existing file.
        options.existing = CliOptions::Existing::Overwrite;
        options.jobs = 2;
        options.files = QStringList{wav, mp3};
        BufferConsole console;
        CommandLineConverter converter(console);
        ScriptedFinisher finisher;
        QCOMPARE(converter.run(options), int(CliExit::Failed));
        // Only the wav started; the mp3 failed without a job, and its reason names the wav and the
        // shared output.
        QCOMPARE(StartedInputs(), QStringList{QStringLiteral("tone.wav")});
        QCOMPARE(converter.summary().done, QStringList{out + QStringLiteral("/tone.avi")});
        QCOMPARE(converter.summary().failed, QStringList{mp3});
        const QString reason = converter.summary().failedReasons.value(0);
        QVERIFY2(reason.contains(wav) && reason.contains(out + QStringLiteral("/tone.avi")), qPrintable(reason));
    }

    // A shard takes every N-th item from its own, of the files given or of
    // a list (counting the list's records, those left out included).
    void shardTakesEveryNthItem_data()
    {
        QTest::addColumn<bool>("fromList");
        QTest::addColumn<QString>("shard");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<QStringList>("started");
        QTest::addColumn<QStringList>("failed"); // file names
        // Files given are sorted by path before the shard picks: gone.wav
        // comes first, then s1 ... s6.
        QTest::newRow("files 1/2") << false << "1/2" << 1 << QStringList{"s2.wav", "s5.wav"} << QStringList{"gone.wav"};
        QTest::newRow("files 2/2, two jobs")
            << false << "2/2" << 2 << QStringList{"s1.wav", "s4.wav", "s6.wav"} << QStringList{};
        QTest::newRow("files 3/3") << false << "3/3" << 1 << QStringList{"s2.wav", "s6.wav"} << QStringList{};
        // A list keeps record order s1, s2, gone, s4, s5, s6, so 1/3 takes s1 and s4, and 3/3
        // takes gone and s6.
        QTest::newRow("list 1/3") << true << "1/3" << 1 << QStringList{"s1.wav", "s4.wav"} << QStringList{};
        QTest::newRow("list 2/3, two jobs") << true << "2/3" << 2 << QStringList{"s2.wav", "s5.wav"} << QStringList{};
        QTest::newRow("list 3/3, two jobs") << true << "3/3" << 2 << QStringList{"s6.wav"} << QStringList{"gone.wav"};
    }

    void shardTakesEveryNthItem()
    {
        QFETCH(bool, fromList);
        QFETCH(QString, shard);
        QFETCH(int, jobs);
        QFETCH(QStringList, started);
        QFETCH(QStringList, failed);
        ScriptedEngine::Installer scripted;
        const QString src = m_env->freshFolder(QStringLiteral("shard-src"));
        const QString out = m_env->freshFolder(QStringLiteral("shard-out"));
        // Six items; the third names a file that is gone.
        QStringList files;
        ItemsModel model;
        for (const char *name : {"s1", "s2", "gone", "s4", "s5", "s6"}) {
            const QString path = src + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".wav");
            // gone is never written but still goes into both the files and the list, so a shard
            // that picks it gets a failure.
            if (QLatin1String(name) != QLatin1String("gone"))
                QVERIFY(TestFiles::writeBytes(path, "w"));
            files << path;
            ItemRow row;
            row[ItemCol::File] = QLatin1String(name);
            row[ItemCol::Source] = path;
            row[ItemCol::RangeAll] = QStringLiteral("1");
            model.AddRow(row);
        }
        CliOptions options;
        if (fromList) {
            options.list = src + QStringLiteral("/set.flst");
            QVERIFY(ListFile::SaveGridToFile(model, options.list));
        } else {
            options.files = files;
        }
        options.scenario = kAvi;
        options.destination = out;
        options.jobs = jobs;
        options.quiet = true;
        // Splits the row's "K/N" into index and count directly, bypassing argument parsing and the
        // shard variable.
        options.shardIndex = shard.section(QLatin1Char('/'), 0, 0).toInt();
        options.shardCount = shard.section(QLatin1Char('/'), 1, 1).toInt();
        BufferConsole console;
        CommandLineConverter converter(console);
        ScriptedFinisher finisher;
        const int status = converter.run(options);
        // Status is Failed exactly when the shard picked gone.wav, Ok otherwise.
        QCOMPARE(status, failed.isEmpty() ? int(CliExit::Ok) : int(CliExit::Failed));
        QCOMPARE(StartedInputs(), started);
        QStringList failedNames;
        for (const QString &path : converter.summary().failed)
            failedNames << QFileInfo(path).fileName();
        QCOMPARE(failedNames, failed);
    }
};

QTEST_GUILESS_MAIN(TestParallelConversion)
#include "tst_parallelconversion.moc"
