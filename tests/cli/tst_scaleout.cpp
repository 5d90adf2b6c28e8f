#include "lists/ItemsModel.h"
#include "lists/ListFile.h"
#include "scenarios/ScenarioStore.h"
#include "scenarios/mdlScens.h"
#include "support/ConverterProcess.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

const QString kAvi = QStringLiteral("Video AVI - Audio Video Interleave (DIVX)");
constexpr int kShards = 3;

} // namespace

// The scale-out of one list over several tasks, on one machine: the list's
// shards run as concurrent quorvane-convert processes into one folder, as
// the tasks of an array job on a shared volume would.
class TestScaleOut : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    QString m_list;
    QMap<QString, QByteArray> m_reference; // one sequential run's outputs
    QString m_referenceFolder;

    QStringList shardArguments(int shard, const QString &dest, int jobs = 1) const
    {
        return {QStringLiteral("--list"),
                m_list,
                QStringLiteral("--scenario"),
                kAvi,
                QStringLiteral("--dest"),
                dest,
                QStringLiteral("--shard"),
                QStringLiteral("%1/%2").arg(shard).arg(kShards),
                QStringLiteral("--jobs"),
                QString::number(jobs),
                QStringLiteral("--skip-existing"),
                QStringLiteral("--progress"),
                QStringLiteral("json")};
    }

    // The indexes a task's events report as done, with a check that its
    // output is whole JSON lines.
    static QList<int> doneIndexes(const QByteArray &out)
    {
        QString problem;
        const QList<QJsonObject> events = ConverterProcess::jsonEvents(out, &problem);
        if (!problem.isEmpty())
            qWarning("%s", qPrintable(problem));
        QList<int> done;
        for (const QJsonObject &e : events)
            if (e.value(QStringLiteral("event")).toString() == QLatin1String("done"))
                done << e.value(QStringLiteral("index")).toInt();
        return problem.isEmpty() ? done : QList<int>{-1};
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        QVERIFY(InstallStockScenarios(ScenarioStore::folder(), nullptr));
        QVERIFY2(QFileInfo(ConverterProcess::program()).isExecutable(), qPrintable(ConverterProcess::program()));
        // Nine clips of a few seconds in three formats; those of the third
        // shard (3, 6, 9) are the longest, so it can be stopped mid-run.
        ItemsModel model;
        const QString src = m_env->freshFolder(QStringLiteral("sources"));
        for (int i = 1; i <= 9; ++i) {
            MediaFixtures::ClipSpec spec;
            spec.container = i % 3 == 1   ? QStringLiteral("avi")
                             : i % 3 == 2 ? QStringLiteral("mp4")
                                          : QStringLiteral("avi");
            spec.seconds = i % 3 == 0 ? 6 : 2;
            spec.width = i % 3 == 0 ? 320 : 160;
            spec.height = i % 3 == 0 ? 240 : 120;
            spec.noise = true;
            const QString clip = src + QStringLiteral("/clip %1.%2").arg(i).arg(spec.container);
            QVERIFY(MediaFixtures::makeClip(clip, spec));
            ItemRow row;
            row[ItemCol::File] = QFileInfo(clip).fileName();
            row[ItemCol::Source] = clip;
            row[ItemCol::RangeAll] = QStringLiteral("1");
            model.AddRow(row);
        }
        m_list = src + QStringLiteral("/library.flst");
        QVERIFY(ListFile::SaveGridToFile(model, m_list));
        const QString reference = m_env->freshFolder(QStringLiteral("reference"));
        const ConverterProcess::Result r = ConverterProcess::run(
            {QStringLiteral("--list"), m_list, QStringLiteral("--scenario"), kAvi, QStringLiteral("--dest"), reference,
             QStringLiteral("--quiet")});
        QVERIFY2(r.exitCode == 0, r.out + r.err);
        m_reference = TestFiles::folderContents(reference);
        m_referenceFolder = reference;
        QCOMPARE(m_reference.size(), 9);
    }

    void cleanupTestCase() { m_env.reset(); }

    // Three concurrent tasks (one of them with two jobs) write the sequential
    // run's files, each item converted by one task once. (The task of two
    // jobs shares the encoders' threads out differently, so its files may
    // differ in bytes; they decode to what the sequential run's do.)
    void shardsTogetherMakeTheWholeSet()
    {
        const QString dest = m_env->freshFolder(QStringLiteral("together"));
        std::vector<std::unique_ptr<ConverterProcess::Running>> tasks;
        for (int shard = 1; shard <= kShards; ++shard)
            tasks.push_back(std::make_unique<ConverterProcess::Running>(shardArguments(shard, dest, shard == 1 ? 2 : 1)));
        QList<int> done;
        for (int shard = 1; shard <= kShards; ++shard) {
            ConverterProcess::Running &task = *tasks[shard - 1];
            QVERIFY(task.waitForEnd(240000));
            const ConverterProcess::Result r = task.result();
            QVERIFY2(r.exitCode == 0, r.err.constData());
            const QList<int> mine = doneIndexes(r.out);
            for (const int index : mine)
                QVERIFY2((index - 1) % kShards == shard - 1,
                         qPrintable(QStringLiteral("shard %1 did item %2").arg(shard).arg(index)));
            done += mine;
        }
        std::sort(done.begin(), done.end());
        QCOMPARE(done, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        const QMap<QString, QByteArray> made = TestFiles::folderContents(dest);
        QCOMPARE(made.keys(), m_reference.keys());
        for (const QString &name : made.keys()) {
            if (made.value(name) == m_reference.value(name))
                continue;
            const QString differs = MediaFixtures::decodesLike(dest + QLatin1Char('/') + name,
                                                               m_referenceFolder + QLatin1Char('/') + name);
            QVERIFY2(differs.isEmpty(), qPrintable(differs));
        }
    }

    // A task stopped by SIGTERM mid-run leaves no partial file; run again
    // with --skip-existing it completes the set, converting only what it
    // had not finished.
    void stoppedShardCompletesOnItsRerun()
    {
        const QString dest = m_env->freshFolder(QStringLiteral("rerun"));
        for (int shard = 1; shard <= 2; ++shard) {
            const ConverterProcess::Result r = ConverterProcess::run(shardArguments(shard, dest));
            QVERIFY2(r.exitCode == 0, r.err.constData());
        }
        ConverterProcess::Running third(shardArguments(3, dest));
        QVERIFY(third.started());
        // Stopped while it writes its second item.
        QVERIFY2(third.waitForOutput("\"index\":6", 120000), third.out().constData());
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(dest).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden).isEmpty(),
                                 60000);
        third.signal(SIGTERM);
        QVERIFY(third.waitForEnd(60000));
        const ConverterProcess::Result stopped = third.result();
        QCOMPARE(stopped.exitCode, 128 + SIGTERM);
        // Item 3 was finished; the one being written when the signal came is gone whole.
        const QList<int> before = doneIndexes(stopped.out);
        QVERIFY2(before.size() < 3 && before.value(0) == 3, qPrintable(QString::number(before.size())));
        QVERIFY(QDir(dest).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden).isEmpty());
        QCOMPARE(TestFiles::folderContents(dest).size(), 6 + before.size());

        const ConverterProcess::Result again = ConverterProcess::run(shardArguments(3, dest));
        QVERIFY2(again.exitCode == 0, again.err.constData());
        QList<int> rest{3, 6, 9};
        for (const int index : before) {
            rest.removeOne(index);
            QVERIFY(again.out.contains(QStringLiteral("{\"event\":\"skipped\",\"index\":%1,").arg(index).toUtf8()));
        }
        QCOMPARE(doneIndexes(again.out), rest);
        QCOMPARE(TestFiles::folderContents(dest), m_reference);
    }
};

QTEST_GUILESS_MAIN(TestScaleOut)
#include "tst_scaleout.moc"
