#include "engine/ffmpeg/EngineErrors.h"
#include "engine/ffmpeg/FfmpegEngine.h"
#include "engine/ffmpeg/StagedOutput.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// No broken file under a final name: outputs are written under a hidden
// temporary name and renamed into place when complete.
class TestOutputFiles : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_env;
    QTemporaryDir m_dir;
    QString m_short; // 1 s
    QString m_clip;  // 2 s
    QString m_long;  // 10 s of grain, slow to encode

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static QStringList temporaryFiles(const QString &folder)
    {
        return QDir(folder).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden | QDir::System);
    }

    static void writeFile(const QString &file, const QByteArray &data)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    static QByteArray readFile(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Starts a job and returns once it has written a while.
    static void startLongJob(FfmpegEngine &engine, const QString &input, const QString &output, long resolution = 16)
    {
        QSignalSpy progress(&engine, &MediaEngine::Progress);
        engine.OutputFormat = 7;
        engine.VideoResolution = resolution;
        engine.OutputFile = output;
        QCOMPARE(engine.OpenFile(input), 0L);
        engine.InputFile = input;
        engine.StartConversion();
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty(), 20000);
    }

    // Runs a whole job; the engine's OutputFile afterwards.
    static QString convert(const QString &input, const QString &output, QList<QVariantList> *errors = nullptr)
    {
        FfmpegEngine engine;
        QSignalSpy finished(&engine, &MediaEngine::Finished);
        QSignalSpy errorSpy(&engine, &MediaEngine::ErrorReported);
        engine.OutputFile = output;
        if (engine.OpenFile(input) != 0)
            return QString();
        engine.InputFile = input;
        engine.StartConversion();
        if (!finished.wait(60000) && finished.isEmpty())
            return QString();
        if (errors)
            *errors = errorSpy;
        return engine.OutputFile;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_short = path(QStringLiteral("short.avi"));
        QVERIFY(MediaFixtures::makeClip(m_short, 1, 160, 120, true, true));
        m_clip = path(QStringLiteral("clip.avi"));
        QVERIFY(MediaFixtures::makeClip(m_clip, 2, 160, 120, true, true));
        MediaFixtures::ClipSpec spec;
        spec.seconds = 10;
        spec.width = 320;
        spec.height = 240;
        spec.noise = true;
        m_long = path(QStringLiteral("long.avi"));
        QVERIFY(MediaFixtures::makeClip(m_long, spec));
    }

    void temporaryName_isHiddenBesideAndFits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "movie.avi";
        QTest::newRow("no dot") << "movie";
        QTest::newRow("long") << QString(250, QLatin1Char('a')) + QStringLiteral(".avi");
        QTest::newRow("long, accented") << QString(200, QChar(0x00e9)) + QStringLiteral(".avi");
    }

    void temporaryName_isHiddenBesideAndFits()
    {
        QFETCH(QString, name);
        const std::string finalPath = (m_dir.path() + QLatin1Char('/') + name).toStdString();
        const QString temp = QString::fromStdString(ffmpeg::StagedOutput::temporaryName(finalPath, 4242, 7));
        const QFileInfo info(temp);
        QCOMPARE(info.absolutePath(), QDir(m_dir.path()).absolutePath());
        QVERIFY(info.fileName().startsWith(QLatin1Char('.')));
        QVERIFY(info.fileName().endsWith(QLatin1String(".4242-7.part")));
        const QString host = QString::fromStdString(ffmpeg::StagedOutput::hostTag());
        QVERIFY(info.fileName().endsWith(QLatin1Char('.') + host + QStringLiteral(".4242-7.part")));
        QVERIFY(info.fileName().toUtf8().size() <= 255);
        QVERIFY(!info.fileName().contains(QChar::ReplacementCharacter));
        writeFile(temp, "x"); // the file system takes the name
        QVERIFY(QFile::remove(temp));
    }

    void overwrite_replacesWhole()
    {
        const QString output = path(QStringLiteral("replaced.mp4"));
        writeFile(output, "old content");
        QCOMPARE(convert(m_clip, output), output);
        QVERIFY(MediaFixtures::checkStreams(output).videoFrames == 50);
        QVERIFY(temporaryFiles(m_dir.path()).isEmpty());
    }

    void abortedOverwrite_keepsOldFile()
    {
        const QString output = path(QStringLiteral("kept.mp4"));
        writeFile(output, "the user's old file");
        FfmpegEngine engine;
        QSignalSpy finished(&engine, &MediaEngine::Finished);
        startLongJob(engine, m_long, output);
        QCOMPARE(temporaryFiles(m_dir.path()).size(), 1); // the new one is written aside
        QCOMPARE(readFile(output), QByteArray("the user's old file"));
        engine.AbortConversion();
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 5000);
        QCOMPARE(readFile(output), QByteArray("the user's old file"));
        QVERIFY(temporaryFiles(m_dir.path()).isEmpty());
    }

    void failedJob_leavesNothing()
    {
        // Nothing of the picture decodes: the job fails after writing began.
        MediaFixtures::ClipSpec spec;
        spec.garbageVideo = true;
        const QString input = path(QStringLiteral("garbage.avi"));
        QVERIFY(MediaFixtures::makeClip(input, spec));
        const QString output = path(QStringLiteral("never.avi"));
        writeFile(output, "older");
        QList<QVariantList> errors;
        QVERIFY(convert(input, output, &errors).isEmpty());
        QVERIFY(!errors.isEmpty());
        QCOMPARE(readFile(output), QByteArray("older"));
        QVERIFY(temporaryFiles(m_dir.path()).isEmpty());
    }

    void symbolicLink_isReplacedNotWrittenThrough_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("link to a file outside the folder") << false;
        QTest::newRow("dangling link") << true;
    }

    void symbolicLink_isReplacedNotWrittenThrough()
    {
        QFETCH(bool, dangling);
        QTemporaryDir outside;
        QTemporaryDir dest;
        const QString target = outside.filePath(QStringLiteral("precious.txt"));
        if (!dangling)
            writeFile(target, "not to be touched");
        const QString output = dest.filePath(QStringLiteral("linked.mp4"));
        QVERIFY(QFile::link(target, output));
        QCOMPARE(convert(m_clip, output), output);
        QVERIFY(!QFileInfo(output).isSymLink());
        QCOMPARE(MediaFixtures::checkStreams(output).videoFrames, 50);
        if (dangling)
            QVERIFY(!QFile::exists(target));
        else
            QCOMPARE(readFile(target), QByteArray("not to be touched"));
    }

    void destinationFolderGone_failsWithReason_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("deleted") << false;
        QTest::newRow("replaced by another folder") << true;
    }

    void destinationFolderGone_failsWithReason()
    {
        QFETCH(bool, replaced);
        QTemporaryDir parent;
        const QString folder = parent.filePath(QStringLiteral("dest"));
        QVERIFY(QDir().mkpath(folder));
        const QString output = folder + QStringLiteral("/gone.mp4");
        FfmpegEngine engine;
        QSignalSpy finished(&engine, &MediaEngine::Finished);
        QSignalSpy errors(&engine, &MediaEngine::ErrorReported);
        startLongJob(engine, m_long, output, 11);
        QVERIFY(QDir(folder).removeRecursively());
        if (replaced)
            QVERIFY(QDir().mkpath(folder));
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60000);
        QVERIFY(engine.OutputFile.isEmpty());
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().at(0).value<long>(), long(ffmpeg::kErrorWrite));
        const QString first = errors.first().at(1).toString().section(QStringLiteral("\r\n"), 0, 0);
        QVERIFY2(first.contains(output), qPrintable(first));
        QVERIFY2(first.contains(replaced ? QLatin1String("replaced") : QLatin1String("removed")), qPrintable(first));
        QVERIFY(!QFile::exists(output));
    }

    void staleTemporaryFiles_ofDeadProcessesAreRemoved()
    {
        QTemporaryDir dest;
        // A process that has ended: its id is free.
        QProcess gone;
        gone.start(QStringLiteral("true"), {});
        QVERIFY(gone.waitForStarted());
        const qint64 deadPid = gone.processId();
        QVERIFY(gone.waitForFinished());
        QProcess alive;
        alive.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(alive.waitForStarted());
        const QString host = QString::fromStdString(ffmpeg::StagedOutput::hostTag());
        const QString stale = dest.filePath(QStringLiteral(".old.mp4.%1-0.part").arg(deadPid));
        const QString staleHere = dest.filePath(QStringLiteral(".mine.mp4.%1.%2-1.part").arg(host).arg(deadPid));
        // Another machine writing into the same shared folder: the process
        // id is not one of this machine's, so its file stays.
        const QString farHost = host == QLatin1String("@0000beef") ? QStringLiteral("@0000cafe")
                                                                   : QStringLiteral("@0000beef");
        const QString elsewhere = dest.filePath(QStringLiteral(".far.mp4.%1.%2-0.part").arg(farHost).arg(deadPid));
        const QString live = dest.filePath(QStringLiteral(".other.mp4.%1-3.part").arg(alive.processId()));
        const QString lookalike = dest.filePath(QStringLiteral(".notes.part"));
        for (const QString &file : {stale, staleHere, elsewhere, live, lookalike})
            writeFile(file, "partial");
        QCOMPARE(convert(m_short, dest.filePath(QStringLiteral("new.mp4"))), dest.filePath(QStringLiteral("new.mp4")));
        QVERIFY(!QFile::exists(stale));
        QVERIFY(!QFile::exists(staleHere));
        QVERIFY(QFile::exists(elsewhere));
        QVERIFY(QFile::exists(live));
        QVERIFY(QFile::exists(lookalike));
        alive.kill();
        alive.waitForFinished();
    }

    void twoJobsOneName_laterCompleteFileWinsWhole()
    {
        QTemporaryDir dest;
        const QString output = dest.filePath(QStringLiteral("both.mp4"));
        FfmpegEngine first, second;
        QSignalSpy firstDone(&first, &MediaEngine::Finished), secondDone(&second, &MediaEngine::Finished);
        for (auto [engine, input] : {std::pair{&first, m_clip}, std::pair{&second, m_short}}) {
            engine->OutputFormat = 7;
            engine->OutputFile = output;
            QCOMPARE(engine->OpenFile(input), 0L);
            engine->InputFile = input;
            engine->StartConversion();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!firstDone.isEmpty() && !secondDone.isEmpty(), 60000);
        QCOMPARE(first.OutputFile, output);
        QCOMPARE(second.OutputFile, output);
        const MediaFixtures::StreamCheck check = MediaFixtures::checkStreams(output);
        QCOMPARE(check.decodeErrors, 0);
        QVERIFY2(check.videoFrames == 25 || check.videoFrames == 50, qPrintable(QString::number(check.videoFrames)));
        QVERIFY(temporaryFiles(dest.path()).isEmpty());
    }
};

QTEST_MAIN(TestOutputFiles)
#include "tst_outputfiles.moc"
