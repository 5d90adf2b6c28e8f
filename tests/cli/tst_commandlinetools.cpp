#include "cli/CommandLineConverter.h"
#include "cli/CommandLineTools.h"
#include "scenarios/ScenarioStore.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <memory>

namespace {

struct ProcessResult
{
    int exitCode = -1;
    QString out, err;
};

ProcessResult RunConverter(const QStringList &arguments)
{
    const QString program = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/.."))
                                .absoluteFilePath(QStringLiteral("quorvane-convert"));
    QProcess process;
    process.start(program, arguments);
    ProcessResult result;
    if (!process.waitForStarted() || !process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace

// quorvane-convert's join and split: their options, and whole runs of the
// program with their exit statuses and files.
class TestCommandLineTools : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    QString m_withSound, m_silent;

    QString freshFolder(const QString &name)
    {
        const QString folder = m_env->path(name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        return folder;
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        QVERIFY(InstallStockScenarios(m_env->home() + QStringLiteral("/Scens"), nullptr));
        m_withSound = m_env->path(QStringLiteral("one.avi"));
        m_silent = m_env->path(QStringLiteral("two.mp4"));
        QVERIFY(MediaFixtures::makeClip(m_withSound, 2, 160, 120, true, true, QStringLiteral("avi")));
        QVERIFY(MediaFixtures::makeClip(m_silent, 2, 320, 240, true, false, QStringLiteral("mp4")));
    }

    void cleanupTestCase() { m_env.reset(); }

    void parsesJobOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error"); // empty: accepted
        QTest::addColumn<int>("job");
        QTest::addColumn<long>("number");
        QTest::newRow("join files") << QStringList{"--join", "--name", "x.[dest_extension]", "a", "b"} << QString()
                                    << int(CliOptions::Job::Join) << 0L;
        QTest::newRow("join a list") << QStringList{"--join", "--list", "Main"} << QString()
                                     << int(CliOptions::Job::Join) << 0L;
        QTest::newRow("split in parts") << QStringList{"--split-parts", "3", "a"} << QString()
                                        << int(CliOptions::Job::SplitParts) << 3L;
        QTest::newRow("split every seconds")
            << QStringList{"--split-seconds=60", "a"} << QString() << int(CliOptions::Job::SplitSeconds) << 60L;
        QTest::newRow("zero parts") << QStringList{"--split-parts", "0", "a"} << "above 0" << 0 << 0L;
        QTest::newRow("negative seconds") << QStringList{"--split-seconds", "-5", "a"} << "above 0" << 0 << 0L;
        QTest::newRow("split of two files") << QStringList{"--split-parts", "2", "a", "b"} << "exactly one FILE" << 0 << 0L;
        QTest::newRow("split of a list") << QStringList{"--split-parts", "2", "--list", "Main"} << "exactly one FILE"
                                         << 0 << 0L;
        QTest::newRow("two jobs") << QStringList{"--join", "--split-parts", "2", "a"} << "only one of" << 0 << 0L;
        QTest::newRow("name without join") << QStringList{"--name", "x", "a"} << "--name belongs to --join" << 0 << 0L;
    }

    void parsesJobOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        QFETCH(int, job);
        QFETCH(long, number);
        const CliParseResult r = ParseConverterArguments(args);
        QCOMPARE(r.ok, error.isEmpty());
        if (!error.isEmpty()) {
            QVERIFY2(r.error.contains(error), qPrintable(r.error));
            return;
        }
        QCOMPARE(int(r.options.job), job);
        QCOMPARE(r.options.splitNumber, number);
    }

    void joinsTwoClipsAndCleansItsWorkFolder()
    {
        const QString dest = freshFolder(QStringLiteral("joined"));
        const ProcessResult r = RunConverter({"--join", "--scenario", "Video MP4 - Phones and Web (H.264, AAC)",
                                              "--dest", dest, "--name", "both.[dest_extension]", m_withSound, m_silent});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        const QString joined = dest + QStringLiteral("/both.mp4");
        QVERIFY2(r.out.contains(QStringLiteral("Joined: ") + joined), qPrintable(r.out));
        const MediaFixtures::FileFacts facts = MediaFixtures::probeFile(joined);
        QVERIFY(facts.opened);
        QVERIFY2(qAbs(facts.duration - 4) <= 1.0, qPrintable(QString::number(facts.duration)));
        QCOMPARE(facts.audioStreams, 1);
        QVERIFY(QDir(dest + QStringLiteral("/tmp")).entryList(QDir::Files).isEmpty());
    }

    // A joined file that exists and is not to be replaced: decided before
    // any work, said, nothing written, exit 0; with --overwrite it is
    // replaced by the join.
    void joinOntoAnExistingFile_data()
    {
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("nobody to ask") << QStringList{} << false;
        QTest::newRow("--skip-existing") << QStringList{"--skip-existing"} << false;
        QTest::newRow("--overwrite") << QStringList{"--overwrite"} << true;
    }

    void joinOntoAnExistingFile()
    {
        QFETCH(QStringList, answer);
        QFETCH(bool, replaced);
        const QString dest = freshFolder(QStringLiteral("existing"));
        const QString joined = dest + QStringLiteral("/both.mp4");
        QFile old(joined);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("kept");
        old.close();
        const ProcessResult r = RunConverter(answer
                                             + QStringList{"--join", "--scenario",
                                                           "Video MP4 - Phones and Web (H.264, AAC)", "--dest", dest,
                                                           "--name", "both.[dest_extension]", m_withSound, m_silent});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        if (replaced) {
            QVERIFY2(r.out.contains(QStringLiteral("Joined: ") + joined), qPrintable(r.out));
            QVERIFY(MediaFixtures::probeFile(joined).opened);
            return;
        }
        QCOMPARE(r.out, QStringLiteral("Skipped (output exists): ") + joined + QLatin1Char('\n'));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("kept"));
        QCOMPARE(QDir(dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"both.mp4"});
    }

    void joinRefusals_data()
    {
        QTest::addColumn<bool>("twoFiles");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("one file") << false << 2 << "Nothing to join.";
        QTest::newRow("a missing file") << true << 1 << "cannot be opened";
    }

    void joinRefusals()
    {
        QFETCH(bool, twoFiles);
        QFETCH(int, status);
        QFETCH(QString, text);
        const QString dest = freshFolder(QStringLiteral("refused"));
        QStringList args{"--join", "--dest", dest, m_withSound};
        if (twoFiles)
            args << m_env->path(QStringLiteral("missing.avi"));
        const ProcessResult r = RunConverter(args);
        QCOMPARE(r.exitCode, status);
        QVERIFY2(r.err.contains(text), qPrintable(r.err));
        QVERIFY(QDir(dest).entryList(QDir::Files).isEmpty());
        QVERIFY(QDir(dest + QStringLiteral("/tmp")).entryList(QDir::Files).isEmpty());
    }

    void splits_data()
    {
        QTest::addColumn<QStringList>("job");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("in two parts") << QStringList{"--split-parts", "2"} << 0 << QStringList{"1.AVI", "2.AVI"};
        QTest::newRow("longer than the source") << QStringList{"--split-seconds", "2"} << 1 << QStringList{};
    }

    void splits()
    {
        QFETCH(QStringList, job);
        QFETCH(int, status);
        QFETCH(QStringList, parts);
        const QString dest = freshFolder(QStringLiteral("parts"));
        const ProcessResult r = RunConverter(
            job + QStringList{"--scenario", "Video AVI - Audio Video Interleave (DIVX)", "--dest", dest, m_withSound});
        QVERIFY2(r.exitCode == status, qPrintable(r.out + r.err));
        QCOMPARE(QDir(dest).entryList(QDir::Files, QDir::Name), parts);
        for (const QString &part : parts)
            QVERIFY(qAbs(MediaFixtures::probeFile(dest + QLatin1Char('/') + part).duration - 1) <= 0.3);
        if (status != 0)
            QVERIFY2(r.err.contains(QStringLiteral("Source file length is to small.")), qPrintable(r.err));
    }

    // Parts that exist and are kept are decided before any work: with all
    // of them kept nothing is split and the run exits 0 naming them.
    void splitOntoExistingParts()
    {
        const QString dest = freshFolder(QStringLiteral("kept-parts"));
        for (const char *name : {"1.AVI", "2.AVI"}) {
            QFile part(dest + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(part.open(QIODevice::WriteOnly));
            part.write("kept");
        }
        const ProcessResult r = RunConverter({"--split-parts", "2", "--scenario",
                                              "Video AVI - Audio Video Interleave (DIVX)", "--dest", dest, m_withSound});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QCOMPARE(r.out, QStringLiteral("Skipped (output exists): %1/1.AVI\nSkipped (output exists): %1/2.AVI\n").arg(dest));
        for (const char *name : {"1.AVI", "2.AVI"})
            QCOMPARE(QFileInfo(dest + QLatin1Char('/') + QLatin1String(name)).size(), 4);
    }

    void helpDescribesTheJobs()
    {
        const QString usage = ConverterUsage();
        for (const char *option : {"--join", "--split-parts N", "--split-seconds S", "--name TEMPLATE", "Nothing to join."})
            QVERIFY2(usage.contains(QLatin1String(option)), option);
    }
};

QTEST_GUILESS_MAIN(TestCommandLineTools)
#include "tst_commandlinetools.moc"
