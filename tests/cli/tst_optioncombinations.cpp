/*
 * Checks how the converter's tree-walking, sharding, parallel-job and drop-folder options combine,
 * both through the argument parser called in this process and through the built program run as a
 * child. initTestCase builds one five-file tree that the tree tests share, and each test writes
 * into its own fresh output folder. Refused combinations must fail parsing with a given message
 * and make the program exit with status 2. Accepted tree runs are compared against a one-job run
 * or checked through the JSON event stream, whose done events carry item indexes and output paths.
 */
#include "cli/CommandLineConverter.h"
#include "scenarios/ScenarioStore.h"
#include "scenarios/mdlScens.h"
#include "support/ConverterProcess.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

// Every conversion here uses this scenario; its outputs take the .avi suffix, which is why
// a/b/two.mp4 is expected back as a/b/two.avi.
const QString kAvi = QStringLiteral("Video AVI - Audio Video Interleave (DIVX)");

// Collects the index field of every event of one kind into a set, so order and repeats don't
// matter: done events for items 3, 1 and 5 give {1, 3, 5}.
QSet<long> IndexesOf(const QList<QJsonObject> &events, const QString &kind)
{
    QSet<long> indexes;
    for (const QJsonObject &e : events)
        if (e.value(QStringLiteral("event")).toString() == kind)
            indexes.insert(e.value(QStringLiteral("index")).toInteger());
    return indexes;
}

} // namespace

// The options of the two halves of the command together: folder trees with
// several jobs and with shards, a drop folder with JSON events, and the
// combinations that are refused.
class TestOptionCombinations : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so it can be made in initTestCase and released explicitly in cleanupTestCase
    // rather than when the test object is destroyed.
    std::unique_ptr<TestEnvironment> m_env;
    QString m_tree; // top.avi, a/one.avi, a/b/two.mp4, c/three.avi, c/four.avi
    QStringList m_treeFiles;

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        QVERIFY(InstallStockScenarios(ScenarioStore::folder(), nullptr));
        QVERIFY2(QFileInfo(ConverterProcess::program()).isExecutable(), qPrintable(ConverterProcess::program()));
        m_tree = m_env->freshFolder(QStringLiteral("tree"));
        // Listed in sorted path order, the order the walk numbers them in; the shard test relies
        // on it when it expects shard 1 of 2 to hold indexes 1, 3 and 5.
        m_treeFiles = QStringList{QStringLiteral("a/b/two.mp4"), QStringLiteral("a/one.avi"),
                                  QStringLiteral("c/four.avi"), QStringLiteral("c/three.avi"), QStringLiteral("top.avi")};
        MediaFixtures::ClipSpec spec;
        spec.noise = true;
        for (const QString &file : m_treeFiles) {
            const QString path = m_tree + QLatin1Char('/') + file;
            // Parent folders such as a/b must exist before the clip can be written.
            QDir().mkpath(QFileInfo(path).absolutePath());
            // The container follows each file's suffix, so the tree holds both AVI and MP4
            // sources.
            spec.container = QFileInfo(file).suffix();
            QVERIFY(MediaFixtures::makeClip(path, spec));
        }
    }

    void cleanupTestCase() { m_env.reset(); }

    // Combinations refused before anything is read, and some accepted.
    void combinationsOfOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("shardVariable"); // QUORVANE_SHARD, empty: unset
        QTest::addColumn<QString>("error");         // part of the usage error; empty: accepted

        // The folder need not exist: accepted rows are only parsed and never run the program.
        const QString dir = QStringLiteral("in");
        QTest::newRow("watch with two jobs") << QStringList{"--watch", dir, "--jobs", "2"} << "" << "";
        QTest::newRow("watch with a job per core") << QStringList{"--watch", dir, "--jobs=0"} << "" << "";
        QTest::newRow("watch with one job") << QStringList{"--watch", dir, "--jobs", "1"} << "" << "";
        QTest::newRow("watch with a shard")
            << QStringList{"--watch", dir, "--shard", "1/2"} << "" << "does not go with --shard";
        // Sharding through the variable is refused with --watch too, and the message quotes the
        // variable's value.
        QTest::newRow("watch with the shard variable") << QStringList{"--watch", dir} << "2/3"
                                                       << "it takes no shard (QUORVANE_SHARD holds '2/3')";
        QTest::newRow("watch with json") << QStringList{"--watch", dir, "--progress", "json", "--recursive"} << "" << "";
        QTest::newRow("watch with files") << QStringList{"--watch", dir, "a.avi"} << "" << "give no --list or FILE";
        QTest::newRow("recursive with a list")
            << QStringList{"--recursive", "--list", "L"} << "" << "a list holds files only";
        QTest::newRow("recursive with a join")
            << QStringList{"--recursive", "--join", "a", "b"} << "" << "not go with a join";
        QTest::newRow("settle without watch")
            << QStringList{"--settle", "2", "a.avi"} << "" << "--settle belongs to --watch";
        QTest::newRow("recursive, jobs and shard")
            << QStringList{"--recursive", "--jobs", "2", "--shard", "2/2", "d"} << ""
            << "";
        QTest::newRow("recursive with the shard variable") << QStringList{"--recursive", "d"} << "1/2" << "";
    }

    void combinationsOfOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, shardVariable);
        QFETCH(QString, error);
        // The variable is set or cleared before parsing because the parser reads it from the
        // environment, and it is cleared right after so it cannot leak into later rows.
        if (shardVariable.isEmpty())
            qunsetenv("QUORVANE_SHARD");
        else
            qputenv("QUORVANE_SHARD", shardVariable.toUtf8());
        const CliParseResult r = ParseConverterArguments(args);
        qunsetenv("QUORVANE_SHARD");
        // ok must be false exactly when an error text is expected; contains() with an empty text
        // is always true, so accepted rows in effect check only ok.
        QVERIFY2(r.ok == error.isEmpty(), qPrintable(r.error));
        QVERIFY2(r.error.contains(error), qPrintable(r.error));
        if (!error.isEmpty()) { // the program itself says it with status 2
            // The child gets the variable through its own start environment, since this process's
            // copy was just cleared.
            const ConverterProcess::Result run = ConverterProcess::run(args, shardVariable.isEmpty()
                                                                                 ? QStringList{}
                                                                                 : QStringList{"QUORVANE_SHARD="
                                                                                               + shardVariable});
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.err.contains(error.toUtf8()), run.err.constData());
        }
    }

    // A walked tree converted by several jobs keeps its layout and writes
    // outputs that decode as one job's do; the sub-folders are made by the
    // jobs. (The bytes may differ: the jobs share the encoders' threads.)
    void treeWithSeveralJobs_data()
    {
        QTest::addColumn<QString>("jobs");
        QTest::newRow("--jobs 2") << "2";
        QTest::newRow("--jobs 8, more than files") << "8";
    }

    void treeWithSeveralJobs()
    {
        QFETCH(QString, jobs);
        // The one-job run is the reference every parallel output is compared with.
        const QString one = m_env->freshFolder(QStringLiteral("tree-one"));
        const QString many = m_env->freshFolder(QStringLiteral("tree-jobs-") + jobs);
        const ConverterProcess::Result sequential = ConverterProcess::run(
            {QStringLiteral("--recursive"), QStringLiteral("--scenario"), kAvi, QStringLiteral("--dest"), one, m_tree});
        QVERIFY2(sequential.exitCode == 0, sequential.out + sequential.err);
        const ConverterProcess::Result parallel = ConverterProcess::run(
            {QStringLiteral("--recursive"), QStringLiteral("--jobs"), jobs, QStringLiteral("--scenario"), kAvi,
             QStringLiteral("--dest"), many, m_tree});
        QVERIFY2(parallel.exitCode == 0, parallel.out + parallel.err);
        const QStringList expected{QStringLiteral("a/b/two.avi"), QStringLiteral("a/one.avi"),
                                   QStringLiteral("c/four.avi"), QStringLiteral("c/three.avi"), QStringLiteral("top.avi")};
        QCOMPARE(TestFiles::filesBelow(one), expected);
        // With --jobs 8 there are more jobs than the five files, and the result must still be the
        // same five outputs in the same layout.
        QCOMPARE(TestFiles::filesBelow(many), expected);
        for (const QString &name : expected) {
            // An empty text means both files decode alike; otherwise it describes the difference
            // for the failure message.
            const QString differs = MediaFixtures::decodesLike(many + QLatin1Char('/') + name,
                                                               one + QLatin1Char('/') + name);
            QVERIFY2(differs.isEmpty(), qPrintable(differs));
        }
    }

    // Shards pick among the walked files: the tasks of one tree together
    // convert every file once, each in its sub-folder, and their JSON
    // indexes count the one sorted walk.
    void treeInShards_data()
    {
        QTest::addColumn<QString>("jobs");
        QTest::newRow("one job each") << "1";
        QTest::newRow("two jobs each") << "2";
    }

    void treeInShards()
    {
        QFETCH(QString, jobs);
        const QString out = m_env->freshFolder(QStringLiteral("tree-shards-") + jobs);
        // Indexes already reported done by an earlier shard, so a file converted twice is caught.
        QSet<long> done;
        QStringList made;
        for (int k = 1; k <= 2; ++k) {
            const ConverterProcess::Result r = ConverterProcess::run(
                {QStringLiteral("--recursive"), QStringLiteral("--shard"), QStringLiteral("%1/2").arg(k),
                 QStringLiteral("--jobs"), jobs, QStringLiteral("--progress"), QStringLiteral("json"),
                 QStringLiteral("--scenario"), kAvi, QStringLiteral("--dest"), out, m_tree});
            QVERIFY2(r.exitCode == 0, r.out + r.err);
            QString problem;
            const QList<QJsonObject> events = ConverterProcess::jsonEvents(r.out, &problem);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            const QSet<long> mine = IndexesOf(events, QStringLiteral("done"));
            // Of the five walked files, shard 1 of 2 takes the odd indexes and shard 2 the even
            // ones, whatever the job count inside each shard.
            QCOMPARE(mine, k == 1 ? QSet<long>({1, 3, 5}) : QSet<long>({2, 4}));
            QVERIFY(!done.intersects(mine));
            done.unite(mine);
            // Output paths are made relative to the destination folder so they compare with the
            // expected layout.
            for (const QJsonObject &e : events)
                if (e.value(QStringLiteral("event")).toString() == QLatin1String("done"))
                    made << QDir(out).relativeFilePath(e.value(QStringLiteral("output")).toString());
        }
        // Sorted because jobs may finish in any order.
        made.sort();
        const QStringList expected{QStringLiteral("a/b/two.avi"), QStringLiteral("a/one.avi"),
                                   QStringLiteral("c/four.avi"), QStringLiteral("c/three.avi"), QStringLiteral("top.avi")};
        QCOMPARE(made, expected);
        // Checking the folder as well catches an output that was written but never reported in a
        // done event.
        QCOMPARE(TestFiles::filesBelow(out), expected);
    }

    // A drop folder with JSON events: the start event says 0 items; each
    // settled file gets its item, progress and done events while the watch
    // runs (a file in a sub-folder too), the summary comes after SIGTERM.
    void watchWritesJsonEvents()
    {
        const QString in = m_env->freshFolder(QStringLiteral("watch-in"));
        const QString out = m_env->freshFolder(QStringLiteral("watch-out"));
        QVERIFY(QFile::copy(m_tree + QStringLiteral("/top.avi"), in + QStringLiteral("/first.avi")));
        ConverterProcess::Running process({QStringLiteral("--watch"), in, QStringLiteral("--recursive"),
                                           QStringLiteral("--settle"), QStringLiteral("0.5"),
                                           QStringLiteral("--progress"), QStringLiteral("json"),
                                           QStringLiteral("--scenario"), kAvi, QStringLiteral("--dest"), out});
        QVERIFY(process.started());
        // Counts done events in the output seen so far; waitUntil's own timeout bounds each wait.
        const auto waitForDone = [&process](int count) {
            return process.waitUntil([&] { return process.out().count("\"event\":\"done\"") >= count; });
        };
        QVERIFY2(waitForDone(1), process.out().constData()); // written before a second file exists
        // The sub-folder is made only after the first item is done, so the second file arrives in
        // a folder that did not exist when the watch began.
        QDir().mkpath(in + QStringLiteral("/sub"));
        QVERIFY(QFile::copy(m_tree + QStringLiteral("/a/one.avi"), in + QStringLiteral("/sub/second.avi")));
        QVERIFY2(waitForDone(2), process.out().constData());
        process.signal(SIGTERM);
        QVERIFY(process.waitForEnd(30000));
        const ConverterProcess::Result r = process.result();
        // The converter catches SIGTERM, writes its summary and then exits with 128 plus the
        // signal number.
        QCOMPARE(r.exitCode, 128 + SIGTERM);

        QString problem;
        const QList<QJsonObject> events = ConverterProcess::jsonEvents(r.out, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // At least start, two item, two done and summary events; progress events come on top of
        // these.
        QVERIFY(events.size() >= 6);
        QCOMPARE(events.first().value(QStringLiteral("event")).toString(), QStringLiteral("start"));
        QCOMPARE(events.first().value(QStringLiteral("items")).toInt(), 0);
        QStringList kinds;
        // Progress events are left out because how many arrive depends on timing; the remaining
        // events must come in exactly this order.
        for (const QJsonObject &e : events)
            if (e.value(QStringLiteral("event")).toString() != QLatin1String("progress"))
                kinds << e.value(QStringLiteral("event")).toString()
                             + QString::number(e.value(QStringLiteral("index")).toInt());
        QCOMPARE(kinds, QStringList({"start0", "item1", "done1", "item2", "done2", "summary0"}));
        // Both items had at least one progress event.
        QCOMPARE(IndexesOf(events, QStringLiteral("progress")), QSet<long>({1, 2}));
        // events[1] is taken to be item 1's event, the one right after start.
        QCOMPARE(events[1].value(QStringLiteral("output")).toString(), out + QStringLiteral("/first.avi"));
        QCOMPARE(events[1].value(QStringLiteral("source")).toString(), in + QStringLiteral("/first.avi"));
        const QJsonObject summary = events.last();
        QCOMPARE(summary.value(QStringLiteral("items")).toInt(), 2);
        QCOMPARE(summary.value(QStringLiteral("done")).toInt(), 2);
        // The summary counts both items as done and carries the same status the process exits
        // with.
        QCOMPARE(summary.value(QStringLiteral("status")).toInt(), 128 + SIGTERM);
        // The sub-folder of the drop folder is mirrored under --dest.
        QCOMPARE(TestFiles::filesBelow(out), QStringList({"first.avi", "sub/second.avi"}));
    }
};

QTEST_GUILESS_MAIN(TestOptionCombinations)
#include "tst_optioncombinations.moc"
