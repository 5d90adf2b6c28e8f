/*
 * Exercises cFileTools by writing source files into a temporary directory, running JoinFiles or
 * CopyFile with a chosen buffer size, and checking the bytes written, the returned status and the
 * signals emitted. A Recorder is attached before each join, so the order of progress, done,
 * aborted and error events and the per-source percentages can be compared afterwards. Content
 * gives each source its own byte pattern, so a misplaced or repeated chunk changes the joined
 * result. Table rows cover empty sources, exact chunk multiples, truncation, aborts and missing
 * sources; separate tests cover refusals, the default buffer, bad or full destinations, sources
 * over 2 GiB and single-file copies.
 */
#include "support/TestFiles.h"
#include "tools/cFileTools.h"

#include <QtTest>

#include <algorithm>
#include <cerrno>

namespace {

// Everything a join reported, in order.
struct Recorder
{
    QStringList events;              // "progress", "done", "aborted", "error"
    QList<QList<qint32>> percents;   // per source number (index 0 = source 1)
    QList<qint64> lastPosition;      // per source number
    // Error codes in arrival order; for a failed write this holds the errno value rather than a
    // cFileTools status.
    QList<qint32> errors;

    // The signals are connected here, so the Recorder must exist before JoinFiles runs. Slots
    // connected later to the same signal run after these, which is why the abort slot in joins
    // sees its chunk already recorded.
    explicit Recorder(cFileTools &tools, int sources)
    {
        // File numbers in the signals are 1-based, so both lists are sized to the source count to
        // keep file - 1 a valid index.
        percents.resize(sources);
        lastPosition.resize(sources);
        QObject::connect(&tools, &cFileTools::ProgressFileJoin,
                         [this](const QString &, qint32 file, qint32 percent, qint64 pos) {
            events << QStringLiteral("progress");
            percents[file - 1] << percent;
            lastPosition[file - 1] = pos;
        });
        QObject::connect(&tools, &cFileTools::Done, [this] { events << QStringLiteral("done"); });
        QObject::connect(&tools, &cFileTools::Aborted, [this] { events << QStringLiteral("aborted"); });
        QObject::connect(&tools, &cFileTools::Error, [this](qint32 code, const QString &) {
            events << QStringLiteral("error");
            errors << code;
        });
    }
};

// A file of `size` bytes, each byte telling its source (seed) and position.
QByteArray Content(int seed, qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('A' + seed + (i % 7));
    return bytes;
}

} // namespace

// The raw joiner appends its sources byte for byte, reports every chunk, and
// stops, refuses or fails with its status codes and events.
class TestFileTools : public QObject
{
    Q_OBJECT

private slots:
    void joins_data()
    {
        QTest::addColumn<QList<qint64>>("sizes"); // -1: the source is missing
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("abortInSource"); // 0: no abort
        QTest::addColumn<qint64>("existingDestination");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("joinedSize");
        QTest::addColumn<QStringList>("endEvents"); // the events after the last progress
        QTest::addColumn<QList<QList<qint32>>>("percents");

        // A chunk of 8 over 10 bytes reports 8/10 = 80, then 100. The 0-byte source reports
        // nothing, and the 5-byte source reaches 100 in one chunk.
        QTest::newRow("10, 0 and 5 bytes; the empty source reports nothing")
            << QList<qint64>{10, 0, 5} << 8 << 0 << qint64(0) << 0 << qint64(15) << QStringList{"done"}
            << QList<QList<qint32>>{{80, 100}, {}, {100}};
        // 8192 of 16384 is 50. No extra zero-length read is reported after the second full chunk.
        QTest::newRow("exact multiple of the chunk ends with a full chunk at 100")
            << QList<qint64>{16384} << 8192 << 0 << qint64(0) << 0 << qint64(16384) << QStringList{"done"}
            << QList<QList<qint32>>{{50, 100}};
        // 100 'x' bytes exist beforehand, yet only the 5 source bytes remain.
        QTest::newRow("an existing destination is truncated")
            << QList<qint64>{5} << 8192 << 0 << qint64(100) << 0 << qint64(5) << QStringList{"done"}
            << QList<QList<qint32>>{{100}};
        // Chunks of 100 out of 300 give 33, 67 (66.7 rounded) and 100. In source 2 the abort slot
        // fires on the first report, at 33, so 300 + 100 = 400 bytes land. Aborted is still
        // followed by Done, and source 3 never starts.
        QTest::newRow("abort during the second of three sources")
            << QList<qint64>{300, 300, 300} << 100 << 2 << qint64(0) << 0 << qint64(400)
            << QStringList{"aborted", "done"} << QList<QList<qint32>>{{33, 67, 100}, {33}, {}};
        // Both existing sources are fully written (10 + 20 = 30 bytes) before the third fails to
        // open, and a single error follows their progress.
        QTest::newRow("a missing third source")
            << QList<qint64>{10, 20, -1} << 8192 << 0 << qint64(0) << int(cFileTools::SourceNotOpened) << qint64(30)
            << QStringList{"error"} << QList<QList<qint32>>{{100}, {100}, {}};
    }

    void joins()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(int, chunk);
        QFETCH(int, abortInSource);
        QFETCH(qint64, existingDestination);
        QFETCH(int, status);
        QFETCH(qint64, joinedSize);
        QFETCH(QStringList, endEvents);
        QFETCH(QList<QList<qint32>>, percents);

        QTemporaryDir dir;
        const QString destination = dir.filePath(QStringLiteral("joined.mpeg"));
        if (existingDestination > 0)
            QVERIFY(TestFiles::writeBytes(destination, QByteArray(existingDestination, 'x')));
        cFileTools tools;
        QByteArray expected;
        for (int i = 0; i < sizes.size(); ++i) {
            const QString source = dir.filePath(QStringLiteral("part%1").arg(i + 1));
            // A size of -1 writes no file, but the path is still added, so FilesCounter includes
            // it.
            if (sizes[i] >= 0) {
                QVERIFY(TestFiles::writeBytes(source, Content(i, sizes[i])));
                expected += Content(i, sizes[i]);
            }
            tools.FilesAdd(source);
        }
        QCOMPARE(tools.FilesCounter(), sizes.size());
        tools.setBufferSize(chunk);
        tools.setDestinationFile(destination);
        Recorder record(tools, int(sizes.size()));
        if (abortInSource > 0)
            connect(&tools, &cFileTools::ProgressFileJoin, &tools, [&](const QString &, qint32 file) {
                if (file == abortInSource)
                    tools.Abort();
            });

        QCOMPARE(tools.JoinFiles(), status);
        const QByteArray joined = TestFiles::readAll(destination);
        QCOMPARE(joined.size(), joinedSize);
        // Comparing against a prefix lets aborted and failed joins check exactly the bytes written
        // before they stopped.
        QCOMPARE(joined, expected.left(joinedSize));
        QCOMPARE(record.percents, percents);
        // When there was no progress, lastIndexOf returns -1 and mid(0) compares the whole event
        // list.
        QCOMPARE(record.events.mid(record.events.lastIndexOf(QStringLiteral("progress")) + 1), endEvents);
        if (status == cFileTools::SourceNotOpened)
            QCOMPARE(record.errors, QList<qint32>{cFileTools::SourceNotOpened});
    }

    void refusesBeforeOpeningAnything_data()
    {
        QTest::addColumn<bool>("withDestination");
        QTest::addColumn<bool>("withSources");
        QTest::addColumn<int>("status");
        QTest::newRow("no destination") << false << true << int(cFileTools::NoDestination);
        QTest::newRow("nothing to join") << true << false << int(cFileTools::NothingToJoin);
    }

    void refusesBeforeOpeningAnything()
    {
        QFETCH(bool, withDestination);
        QFETCH(bool, withSources);
        QFETCH(int, status);
        QTemporaryDir dir;
        cFileTools tools;
        if (withDestination)
            tools.setDestinationFile(dir.filePath(QStringLiteral("out")));
        if (withSources)
            tools.FilesAdd(dir.filePath(QStringLiteral("in")));
        // One slot is enough here, and no progress is expected because no source is opened.
        Recorder record(tools, 1);
        QCOMPARE(tools.JoinFiles(), status);
        QCOMPARE(record.errors, QList<qint32>{status});
        QCOMPARE(record.events, QStringList{QStringLiteral("error")});
        // The refusal comes before the destination is opened, so no empty output file is created.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out"))));
    }

    void bufferSizeNotSetWarnsAndUses8192()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::writeBytes(dir.filePath(QStringLiteral("in")), Content(0, 20000)));
        cFileTools tools;
        tools.FilesAdd(dir.filePath(QStringLiteral("in")));
        tools.setDestinationFile(dir.filePath(QStringLiteral("out")));
        Recorder record(tools, 1);
        QCOMPARE(tools.JoinFiles(), 0);
        QCOMPARE(record.errors, QList<qint32>{cFileTools::BufferSizeNotSet});
        // 8192/20000 = 40.96 gives 41 and 16384/20000 = 81.92 gives 82, so percentages are rounded
        // rather than truncated. The warning arrives through Error while the join still returns 0.
        QCOMPARE(record.percents.first(), (QList<qint32>{41, 82, 100})); // 8192, 16384, 20000 bytes
        QCOMPARE(TestFiles::readAll(dir.filePath(QStringLiteral("out"))), Content(0, 20000));
    }

    void destinationThatCannotBeOpened()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::writeBytes(dir.filePath(QStringLiteral("in")), Content(0, 10)));
        cFileTools tools;
        tools.FilesAdd(dir.filePath(QStringLiteral("in")));
        tools.setBufferSize(24576);
        // The parent folders do not exist, so opening for writing fails.
        tools.setDestinationFile(dir.filePath(QStringLiteral("no/such/folder/out")));
        Recorder record(tools, 1);
        QCOMPARE(tools.JoinFiles(), int(cFileTools::DestinationNotOpened));
        QCOMPARE(record.errors, QList<qint32>{cFileTools::DestinationNotOpened});
        QVERIFY(!record.events.contains(QStringLiteral("done")));
    }

    // A full disk: the failing write is reported with its own number and
    // reason, the join returns -1 and no Done follows.
    void destinationWithoutSpace()
    {
        if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
            QSKIP("needs the /dev/full device");
        QTemporaryDir dir;
        QVERIFY(TestFiles::writeBytes(dir.filePath(QStringLiteral("in")), Content(0, 50000)));
        cFileTools tools;
        tools.FilesAdd(dir.filePath(QStringLiteral("in")));
        tools.setBufferSize(24576);
        tools.setDestinationFile(QStringLiteral("/dev/full"));
        QString reason;
        // This slot is connected before the Recorder and only captures the reason text.
        connect(&tools, &cFileTools::Error, &tools, [&](qint32, const QString &text) { reason = text; });
        Recorder record(tools, 1);
        QCOMPARE(tools.JoinFiles(), int(cFileTools::NoDestination));
        // The code is the errno value ENOSPC, not one of the cFileTools status values.
        QCOMPARE(record.errors, QList<qint32>{ENOSPC});
        QVERIFY2(reason.contains(QStringLiteral("/dev/full")), qPrintable(reason));
        QVERIFY(!record.events.contains(QStringLiteral("done")));
    }

    // A source of more than 2 GiB (sparse, so the test stays quick): every
    // byte arrives, positions pass 2^31 and the percentage stays right.
    void sourceOfMoreThanTwoGiB()
    {
        QTemporaryDir dir;
        const QString big = dir.filePath(QStringLiteral("big"));
        // 2^31 + 4103 = 2147487751 bytes. This is not a multiple of the 1 MiB buffer, so the last
        // chunk is partial.
        const qint64 size = (qint64(1) << 31) + 4096 + 7;
        {
            QFile file(big);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("head") == 4);
            // Growing the file with resize leaves a hole, so almost nothing is physically written.
            QVERIFY(file.resize(size));
            QVERIFY(file.seek(size - 4));
            QVERIFY(file.write("tail") == 4);
        }
        QVERIFY(TestFiles::writeBytes(dir.filePath(QStringLiteral("small")), "after"));
        cFileTools tools;
        tools.FilesAdd(big);
        tools.FilesAdd(dir.filePath(QStringLiteral("small")));
        tools.setBufferSize(1 << 20);
        const QString out = dir.filePath(QStringLiteral("out"));
        tools.setDestinationFile(out);
        Recorder record(tools, 2);
        QCOMPARE(tools.JoinFiles(), 0);
        QCOMPARE(record.events.last(), QStringLiteral("done"));
        // The final position exceeds 2^31, so positions must not wrap in a 32-bit type.
        QCOMPARE(record.lastPosition.first(), size);
        const QList<qint32> &percents = record.percents.first();
        QCOMPARE(percents.last(), 100);
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));
        // With 1 MiB chunks there are 2049 reports. The middle one, index 1024, sits at 1025 MiB
        // of about 2048 MiB, which rounds to 50.
        QCOMPARE(percents.at(percents.size() / 2), 50);
        QFile joined(out);
        // The extra 5 bytes are "after" from the second source.
        QCOMPARE(joined.size(), size + 5);
        QVERIFY(joined.open(QIODevice::ReadOnly));
        QCOMPARE(joined.read(4), QByteArray("head"));
        QVERIFY(joined.seek(size - 4));
        QCOMPARE(joined.readAll(), QByteArray("tailafter"));
    }

    void copyFileCopiesOneFile()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::writeBytes(dir.filePath(QStringLiteral("in")), Content(3, 1000)));
        cFileTools tools;
        tools.setBufferSize(400);
        QList<qint32> percents;
        bool done = false;
        connect(&tools, &cFileTools::ProgressFileCopy, &tools,
                [&](const QString &, qint32 percent, qint64) { percents << percent; });
        connect(&tools, &cFileTools::Done, &tools, [&] { done = true; });
        QCOMPARE(tools.CopyFile(dir.filePath(QStringLiteral("in")), dir.filePath(QStringLiteral("out"))), 0);
        // With a buffer of 400, the copy reports 400, 800 and 1000 of 1000 bytes as 40, 80 and
        // 100.
        QCOMPARE(percents, (QList<qint32>{40, 80, 100}));
        QVERIFY(done);
        QCOMPARE(TestFiles::readAll(dir.filePath(QStringLiteral("out"))), Content(3, 1000));
        // The same object is reused after a successful copy, and a missing source yields
        // SourceNotOpened.
        QCOMPARE(tools.CopyFile(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("out2"))),
                 int(cFileTools::SourceNotOpened));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed; the moc include is required
// because the Q_OBJECT class lives in this .cpp file.
QTEST_GUILESS_MAIN(TestFileTools)
#include "tst_filetools.moc"
