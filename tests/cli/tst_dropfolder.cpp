#include "scenarios/ScenarioStore.h"
#include "support/ConverterProcess.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <csignal>

// quorvane-convert --watch as a process: files are dropped into the folder
// while it runs (one written slowly in pieces), and SIGTERM ends it.
class TestDropFolder : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    QString m_clip, m_long, m_other;

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        QVERIFY(InstallStockScenarios(ScenarioStore::folder(), nullptr));
        m_clip = m_env->path(QStringLiteral("clip.avi"));
        QVERIFY(MediaFixtures::makeClip(m_clip, 2, 160, 120, true, true, QStringLiteral("avi")));
        MediaFixtures::ClipSpec spec;
        spec.seconds = 20;
        spec.width = 480;
        spec.height = 360;
        spec.noise = true;
        m_long = m_env->path(QStringLiteral("long.avi"));
        QVERIFY(MediaFixtures::makeClip(m_long, spec));
        m_other = m_env->path(QStringLiteral("other.avi"));
        QVERIFY(MediaFixtures::makeClip(m_other, 3, 160, 120, true, true, QStringLiteral("avi")));
    }

    void cleanupTestCase() { m_env.reset(); }

    void convertsFilesDroppedWhileRunning_data()
    {
        QTest::addColumn<bool>("recursive");
        QTest::newRow("folder") << false;
        QTest::newRow("tree") << true;
    }

    void convertsFilesDroppedWhileRunning()
    {
        QFETCH(bool, recursive);
        const QString in = m_env->freshFolder(QStringLiteral("drop"));
        const QString out = m_env->freshFolder(QStringLiteral("drop-out"));
        // There before the start: converted like a dropped file; one whose
        // output exists is skipped.
        QVERIFY(QFile::copy(m_clip, in + QStringLiteral("/present.avi")));
        QVERIFY(QFile::copy(m_clip, in + QStringLiteral("/kept.avi")));
        QVERIFY(TestFiles::writeBytes(out + QStringLiteral("/kept.avi"), "old output"));
        QStringList args{QStringLiteral("--watch"),    in,
                         QStringLiteral("--settle"),   QStringLiteral("2.5"),
                         QStringLiteral("--scenario"), QStringLiteral("Video AVI - Audio Video Interleave (DIVX)"),
                         QStringLiteral("--dest"),     out};
        if (recursive)
            args << QStringLiteral("--recursive");
        ConverterProcess::Running process(args);
        QVERIFY(process.started());
        QVERIFY2(process.waitForOutput("Watching "), process.out().constData());

        // Dropped while running: a whole file, one in a sub-folder, hidden
        // and temporary names, a file that is not media, and one written in
        // pieces over three seconds (pauses far shorter than the settle time).
        QVERIFY(QFile::copy(m_clip, in + QStringLiteral("/dropped.avi")));
        QDir().mkpath(in + QStringLiteral("/a/b"));
        QVERIFY(QFile::copy(m_clip, in + QStringLiteral("/a/b/deep.avi")));
        QVERIFY(QFile::copy(m_clip, in + QStringLiteral("/.hidden.avi")));
        QVERIFY(QFile::copy(m_clip, in + QStringLiteral("/copying.avi.part")));
        QVERIFY(TestFiles::writeBytes(in + QStringLiteral("/readme.txt"), "not media"));
        const QByteArray whole = TestFiles::readAll(m_clip);
        QFile slow(in + QStringLiteral("/slow.avi"));
        QVERIFY(slow.open(QIODevice::WriteOnly));
        constexpr int kPieces = 12;
        for (int i = 0; i < kPieces; ++i) {
            const qsizetype from = whole.size() * i / kPieces, to = whole.size() * (i + 1) / kPieces;
            slow.write(whole.mid(from, to - from));
            slow.flush();
            QTest::qWait(250);
        }
        slow.close();

        QStringList expected{"dropped.avi", "kept.avi", "present.avi", "slow.avi"};
        if (recursive)
            expected << QStringLiteral("a/b/deep.avi");
        expected.sort();
        QVERIFY2(process.waitUntil([&] { return TestFiles::filesBelow(out) == expected; }, 90000),
                 qPrintable(TestFiles::filesBelow(out).join(' ') + '\n' + process.out()));

        // A long file dropped last is being converted when SIGTERM comes.
        QVERIFY(QFile::copy(m_long, in + QStringLiteral("/long.avi")));
        QVERIFY2(process.waitForOutput(" - Opening long.avi"), process.out().constData());
        QVERIFY2(process.waitForOutput(" - Start convert...", 30000), process.out().constData());
        process.signal(SIGTERM);
        QVERIFY(process.waitForEnd(60000));
        const ConverterProcess::Result r = process.result();
        const QString err = r.errText();
        const QString text = r.outText();
        QCOMPARE(r.exitCode, 128 + SIGTERM);

        // Nothing partial is left, the sources are untouched, and each file
        // was taken once: the slow one whole, after its last piece.
        QCOMPARE(TestFiles::filesBelow(out), expected);
        QCOMPARE(TestFiles::readAll(out + QStringLiteral("/kept.avi")), QByteArray("old output"));
        QCOMPARE(text.count(QStringLiteral(" - Opening slow.avi")), 1);
        const int sourceFrames = MediaFixtures::decodeFacts(m_clip).decodedVideoFrames;
        for (const QString &output : expected) {
            if (output == QLatin1String("kept.avi"))
                continue;
            QCOMPARE(MediaFixtures::decodeFacts(out + QLatin1Char('/') + output).decodedVideoFrames, sourceFrames);
        }
        const QString leftAlone = err.section(QStringLiteral("Left alone: "), 1).section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(leftAlone.contains(in + QStringLiteral("/readme.txt")), qPrintable(err));
        QCOMPARE(err.count(QStringLiteral("Left alone: ")), 1);
        QCOMPARE(TestFiles::readAll(in + QStringLiteral("/readme.txt")), QByteArray("not media"));
        QVERIFY(!text.contains(QStringLiteral("hidden.avi")) && !text.contains(QStringLiteral("copying.avi")));
        QVERIFY2(text.contains(
                     QStringLiteral("Summary: %1 done, 1 skipped, 0 failed, 1 not converted").arg(expected.size() - 1)),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Not converted:\n  ") + in + QStringLiteral("/long.avi")));
    }

    // A copy that stalls for longer than the settle time is not taken while
    // its writer holds it open; the output covers the whole file. The same
    // file rewritten after its conversion is converted again over its own
    // earlier output (not skipped, not refused as a repeated output).
    void pausedCopyAndRewrittenFileAreConvertedWhole()
    {
        const QString in = m_env->freshFolder(QStringLiteral("paused"));
        const QString out = m_env->freshFolder(QStringLiteral("paused-out"));
        ConverterProcess::Running process(
            {QStringLiteral("--watch"), in, QStringLiteral("--settle"), QStringLiteral("1"), QStringLiteral("--scenario"),
             QStringLiteral("Video AVI - Audio Video Interleave (DIVX)"), QStringLiteral("--dest"), out});
        QVERIFY(process.started());
        QVERIFY2(process.waitForOutput("Watching "), process.out().constData());

        const QByteArray whole = TestFiles::readAll(m_clip);
        const QString source = in + QStringLiteral("/paused.avi"), output = out + QStringLiteral("/paused.avi");
        QFile copy(source);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        QCOMPARE(copy.write(whole.left(whole.size() / 2)), whole.size() / 2);
        QVERIFY(copy.flush());
        QTest::qWait(3500); // three settle times and more, the file still open for writing
        QVERIFY2(!process.out().contains("Opening paused.avi"), process.out().constData());
        QVERIFY(!QFileInfo::exists(output));
        copy.write(whole.mid(whole.size() / 2));
        copy.close();

        // Waits until the output holds every frame of `clip`.
        const auto convertedWhole = [&](const QString &clip) {
            const int frames = MediaFixtures::decodeFacts(clip).decodedVideoFrames;
            return process.waitUntil([&] {
                return QFileInfo::exists(output) && MediaFixtures::decodeFacts(output).decodedVideoFrames == frames;
            }, 90000);
        };
        QVERIFY2(convertedWhole(m_clip), process.out().constData());
        // Let a second look at the same content pass: it must not convert again.
        QTest::qWait(2500);

        // Rewritten in place with other content after its conversion.
        QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
        copy.write(TestFiles::readAll(m_other));
        copy.close();
        QVERIFY2(convertedWhole(m_other), process.out().constData());

        process.signal(SIGTERM);
        QVERIFY(process.waitForEnd(60000));
        const ConverterProcess::Result r = process.result();
        const QString text = r.outText();
        QCOMPARE(r.exitCode, 128 + SIGTERM);
        // Once per content at least; the last output is what counts.
        QVERIFY2(text.count(QStringLiteral(" - Opening paused.avi")) >= 2, qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(" done, 0 skipped, 0 failed")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("would be written to")));
        QCOMPARE(TestFiles::filesBelow(out), QStringList{QStringLiteral("paused.avi")});
    }

    // With --jobs 2, files dropped together are converted up to two at
    // once, each exactly once and whole; a file rewritten after its
    // conversion is converted again over its own earlier output.
    void severalJobsTakeEachFileOnce()
    {
        const QString in = m_env->freshFolder(QStringLiteral("jobs"));
        const QString out = m_env->freshFolder(QStringLiteral("jobs-out"));
        ConverterProcess::Running process(
            {QStringLiteral("--watch"), in, QStringLiteral("--settle"), QStringLiteral("1"), QStringLiteral("--jobs"),
             QStringLiteral("2"), QStringLiteral("--scenario"),
             QStringLiteral("Video AVI - Audio Video Interleave (DIVX)"), QStringLiteral("--dest"), out});
        QVERIFY(process.started());
        QVERIFY2(process.waitForOutput("Watching "), process.out().constData());

        const QMap<QString, QString> sources{{QStringLiteral("a.avi"), m_clip},
                                             {QStringLiteral("b.avi"), m_clip},
                                             {QStringLiteral("c.avi"), m_other},
                                             {QStringLiteral("d.avi"), m_clip}};
        for (auto it = sources.cbegin(); it != sources.cend(); ++it)
            QVERIFY(QFile::copy(it.value(), in + QLatin1Char('/') + it.key()));
        // Waits until every output named holds every frame of its source.
        const auto convertedWhole = [&](const QMap<QString, QString> &expected) {
            return process.waitUntil([&] {
                bool whole = true;
                for (auto it = expected.cbegin(); it != expected.cend() && whole; ++it) {
                    const QString output = out + QLatin1Char('/') + it.key();
                    whole = QFileInfo::exists(output)
                            && MediaFixtures::decodeFacts(output).decodedVideoFrames
                                   == MediaFixtures::decodeFacts(it.value()).decodedVideoFrames;
                }
                return whole;
            }, 90000);
        };
        QVERIFY2(convertedWhole(sources), process.out().constData());
        QTest::qWait(2500); // a second look at the same files must not convert them again

        QFile rewritten(in + QStringLiteral("/a.avi"));
        QVERIFY(rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
        rewritten.write(TestFiles::readAll(m_other));
        rewritten.close();
        QVERIFY2(convertedWhole({{QStringLiteral("a.avi"), m_other}}), process.out().constData());

        process.signal(SIGTERM);
        QVERIFY(process.waitForEnd(60000));
        const ConverterProcess::Result r = process.result();
        const QString text = r.outText();
        QCOMPARE(r.exitCode, 128 + SIGTERM);
        for (const QString &name : {QStringLiteral("b.avi"), QStringLiteral("c.avi"), QStringLiteral("d.avi")})
            QVERIFY2(text.count(QStringLiteral(" - Opening ") + name) == 1, qPrintable(name + '\n' + text));
        QVERIFY2(text.count(QStringLiteral(" - Opening a.avi")) == 2, qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Summary: 5 done, 0 skipped, 0 failed")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("would be written to")));
        QCOMPARE(TestFiles::filesBelow(out), QStringList(sources.keys()));
    }

    // The watched folder must exist and must not be the destination.
    void refusesUnusableFolders_data()
    {
        QTest::addColumn<QString>("watched");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing folder") << "nowhere" << "is not a folder";
        QTest::newRow("destination itself") << "drop-same" << "is the folder being read";
    }

    void refusesUnusableFolders()
    {
        QFETCH(QString, watched);
        QFETCH(QString, said);
        const QString dest = m_env->freshFolder(QStringLiteral("drop-same"));
        const ConverterProcess::Result r = ConverterProcess::run({QStringLiteral("--watch"), m_env->path(watched),
                                                                  QStringLiteral("--dest"), dest},
                                                                 {}, 30000);
        QCOMPARE(r.exitCode, 2);
        const QString err = r.errText();
        QVERIFY2(err.contains(said), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestDropFolder)
#include "tst_dropfolder.moc"
