/*
 * Checks that FfmpegEngine never leaves a broken file under a final name: each output is written
 * to a hidden temporary file beside the target and moved into place only when complete.
 * initTestCase makes three AVI clips of 1, 2 and 10 seconds in one shared temporary folder.
 * convert runs a whole job through signal spies and returns the engine's OutputFile. startLongJob
 * starts the slow clip and returns after the first Progress signal, so a case can act while
 * writing is under way. Most cases end by asking temporaryFiles for leftover ".part" files,
 * because the engine must remove its temporary file whether the job succeeds, fails, is aborted or
 * finds its name taken.
 */
#include "base/NoReplaceMove.h"
#include "engine/ffmpeg/EngineErrors.h"
#include "engine/ffmpeg/FfmpegEngine.h"
#include "engine/ffmpeg/StagedOutput.h"
#include "support/ChoicePositions.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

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
    // One folder for every case: the clips and several outputs live here, so a leftover temporary
    // file from any case makes later emptiness checks on this folder fail too.
    QTemporaryDir m_dir;
    QString m_short; // 1 s
    QString m_clip;  // 2 s
    // Used wherever a job must still be running when the test acts on it: aborting, removing the
    // folder, or taking the output's name.
    QString m_long;  // 10 s of grain, slow to encode

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static QStringList temporaryFiles(const QString &folder)
    {
        // The pattern matches hidden names ending in ".part", the form temporaryName produces. It
        // also matches a name like ".notes.part", which the stale-file case relies on.
        return TestFiles::filesIn(folder, {QStringLiteral(".*.part")});
    }

    // Starts a job and returns once it has written a while.
    static void startLongJob(FfmpegEngine &engine, const QString &input, const QString &output,
                             long resolution = Choice::resolution("640x480"), bool replace = true)
    {
        // The spy exists before StartConversion, so no Progress emission can be missed.
        QSignalSpy progress(&engine, &MediaEngine::Progress);
        engine.OutputFormat = Choice::format("MP4");
        engine.VideoResolution = resolution;
        engine.OutputFile = output;
        engine.ReplaceOutput = replace;
        // OpenFile returns 0 on success. Every job in this file sets InputFile after a successful
        // OpenFile and before StartConversion.
        QCOMPARE(engine.OpenFile(input), 0L);
        engine.InputFile = input;
        engine.StartConversion();
        // "Written a while" means at least one Progress signal within 20 s. The default 640x480 is
        // larger than the 320x240 long clip.
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty(), 20000);
    }

    // Runs a whole job (replacing a file at the output's name unless told
    // not to); the engine's OutputFile afterwards.
    static QString convert(const QString &input, const QString &output, QList<QVariantList> *errors = nullptr,
                           bool replace = true)
    {
        // Unlike startLongJob, this leaves OutputFormat at the engine's default.
        FfmpegEngine engine;
        QSignalSpy finished(&engine, &MediaEngine::Finished);
        QSignalSpy errorSpy(&engine, &MediaEngine::ErrorReported);
        engine.OutputFile = output;
        engine.ReplaceOutput = replace;
        // An empty result means failure. Callers compare the result with the requested name, so an
        // empty result fails those comparisons.
        if (engine.OpenFile(input) != 0)
            return QString();
        engine.InputFile = input;
        engine.StartConversion();
        // wait() only sees emissions after it starts. The isEmpty check also accepts a Finished
        // emitted before the wait began; only a missing Finished counts as failure.
        if (!finished.wait(60000) && finished.isEmpty())
            return QString();
        // Each entry is one ErrorReported argument list: the cases read at(0) as the error code
        // and at(1) as the message.
        if (errors)
            *errors = errorSpy;
        // The engine clears OutputFile when a job ends without output, so an empty return marks a
        // failed or kept-name job.
        return engine.OutputFile;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_short = path(QStringLiteral("short.avi"));
        // 1 s at 160x120, so the 2 s clip below yields 50 frames and this one 25, as the frame
        // checks expect at 25 frames per second.
        QVERIFY(MediaFixtures::makeClip(m_short, 1, 160, 120, true, true));
        m_clip = path(QStringLiteral("clip.avi"));
        QVERIFY(MediaFixtures::makeClip(m_clip, 2, 160, 120, true, true));
        MediaFixtures::ClipSpec spec;
        spec.seconds = 10;
        spec.width = 320;
        spec.height = 240;
        // Noise makes the 10 s clip expensive to encode, keeping the job running long enough for
        // the cases to interfere.
        spec.noise = true;
        m_long = path(QStringLiteral("long.avi"));
        QVERIFY(MediaFixtures::makeClip(m_long, spec));
    }

    // The long rows force shortening: 250 'a's plus ".avi" is 254 bytes before the dot prefix and
    // suffix are added, and 200 'é' characters are 400 UTF-8 bytes, so a cut must also avoid
    // splitting a two-byte character.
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
        // The two numbers must appear as ".4242-7.part". The first takes the place of a process
        // id, as the stale-file case shows.
        const QString temp = QString::fromStdString(ffmpeg::StagedOutput::temporaryName(finalPath, 4242, 7));
        const QFileInfo info(temp);
        QCOMPARE(info.absolutePath(), QDir(m_dir.path()).absolutePath());
        QVERIFY(info.fileName().startsWith(QLatin1Char('.')));
        QVERIFY(info.fileName().endsWith(QLatin1String(".4242-7.part")));
        const QString host = QString::fromStdString(ffmpeg::StagedOutput::hostTag());
        // The host tag sits between the name part and the numbers. This lets cleanup tell this
        // machine's files from another machine's in a shared folder.
        QVERIFY(info.fileName().endsWith(QLatin1Char('.') + host + QStringLiteral(".4242-7.part")));
        // 255 bytes is the usual per-name limit. The ReplacementCharacter check catches a cut
        // through the middle of a multi-byte character.
        QVERIFY(info.fileName().toUtf8().size() <= 255);
        QVERIFY(!info.fileName().contains(QChar::ReplacementCharacter));
        // Creating and removing the file proves the file system accepts the name, not just the
        // length arithmetic.
        QVERIFY(TestFiles::writeBytes(temp, "x")); // the file system takes the name
        QVERIFY(QFile::remove(temp));
    }

    void overwrite_replacesWhole()
    {
        const QString output = path(QStringLiteral("replaced.mp4"));
        // The old bytes are short and not media, so 50 decoded frames and no leftover temporary
        // file mean the whole file was replaced.
        QVERIFY(TestFiles::writeBytes(output, "old content"));
        QCOMPARE(convert(m_clip, output), output);
        QVERIFY(MediaFixtures::checkStreams(output).videoFrames == 50);
        QVERIFY(temporaryFiles(m_dir.path()).isEmpty());
    }

    void abortedOverwrite_keepsOldFile()
    {
        const QString output = path(QStringLiteral("kept.mp4"));
        QVERIFY(TestFiles::writeBytes(output, "the user's old file"));
        FfmpegEngine engine;
        QSignalSpy finished(&engine, &MediaEngine::Finished);
        startLongJob(engine, m_long, output);
        // Mid-job, exactly one temporary file exists while the old content still sits under the
        // final name.
        QCOMPARE(temporaryFiles(m_dir.path()).size(), 1); // the new one is written aside
        QCOMPARE(TestFiles::readAll(output), QByteArray("the user's old file"));
        engine.AbortConversion();
        // 5 s is far less than a full encode of the long clip, so the abort must stop the job
        // promptly.
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 5000);
        QCOMPARE(TestFiles::readAll(output), QByteArray("the user's old file"));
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
        QVERIFY(TestFiles::writeBytes(output, "older"));
        QList<QVariantList> errors;
        // convert returns an empty OutputFile on failure, and at least one error must have been
        // reported.
        QVERIFY(convert(input, output, &errors).isEmpty());
        QVERIFY(!errors.isEmpty());
        QCOMPARE(TestFiles::readAll(output), QByteArray("older"));
        QVERIFY(temporaryFiles(m_dir.path()).isEmpty());
    }

    void symbolicLink_isReplacedNotWrittenThrough_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("link to a file outside the folder") << false;
        QTest::newRow("dangling link") << true;
    }

    // A symbolic link at the output name must be replaced by the finished file rather than
    // followed. A linked target stays byte for byte, and a dangling link's target is never
    // created.
    void symbolicLink_isReplacedNotWrittenThrough()
    {
        QFETCH(bool, dangling);
        QTemporaryDir outside;
        QTemporaryDir dest;
        const QString target = outside.filePath(QStringLiteral("precious.txt"));
        if (!dangling)
            QVERIFY(TestFiles::writeBytes(target, "not to be touched"));
        const QString output = dest.filePath(QStringLiteral("linked.mp4"));
        // The link lives in its own folder and points into another, so writing through it would
        // change a file outside the output folder.
        QVERIFY(QFile::link(target, output));
        QCOMPARE(convert(m_clip, output), output);
        // Moving the finished file onto the name replaces the link entry itself.
        QVERIFY(!QFileInfo(output).isSymLink());
        QCOMPARE(MediaFixtures::checkStreams(output).videoFrames, 50);
        if (dangling)
            QVERIFY(!QFile::exists(target));
        else
            QCOMPARE(TestFiles::readAll(target), QByteArray("not to be touched"));
    }

    void destinationFolderGone_failsWithReason_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("deleted") << false;
        QTest::newRow("replaced by another folder") << true;
    }

    // The destination folder vanishes while the job writes. The job must end with one write error
    // whose first message line names the output and says whether the folder was removed or
    // replaced.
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
        startLongJob(engine, m_long, output, Choice::resolution("320x240"));
        QVERIFY(QDir(folder).removeRecursively());
        // Recreating a folder at the same path makes the path valid again, but it is not the
        // folder the job started in. The message must then say "replaced".
        if (replaced)
            QVERIFY(QDir().mkpath(folder));
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60000);
        QVERIFY(engine.OutputFile.isEmpty());
        QCOMPARE(errors.size(), 1);
        // The first ErrorReported argument is the error code, compared as a long.
        QCOMPARE(errors.first().at(0).value<long>(), long(ffmpeg::kErrorWrite));
        // Only the message text before the first "\r\n" is checked.
        const QString first = errors.first().at(1).toString().section(QStringLiteral("\r\n"), 0, 0);
        QVERIFY2(first.contains(output), qPrintable(first));
        QVERIFY2(first.contains(replaced ? QLatin1String("replaced") : QLatin1String("removed")), qPrintable(first));
        // Nothing may be written into the recreated folder.
        QVERIFY(!QFile::exists(output));
    }

    // A job writing into a folder removes hidden ".part" files left by processes of this machine
    // that have ended. It keeps those of live processes, of another host, and names without the
    // process-id form.
    void staleTemporaryFiles_ofDeadProcessesAreRemoved()
    {
        QTemporaryDir dest;
        // A process that has ended: its id is free.
        QProcess gone;
        // "true" exits at once. Its id is read after start and the process is then waited for, so
        // the id belongs to no running process.
        gone.start(QStringLiteral("true"), {});
        QVERIFY(gone.waitForStarted());
        const qint64 deadPid = gone.processId();
        QVERIFY(gone.waitForFinished());
        QProcess alive;
        // Sleeping 30 s keeps a live process id for the whole case. It is killed at the end.
        alive.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(alive.waitForStarted());
        const QString host = QString::fromStdString(ffmpeg::StagedOutput::hostTag());
        // Named without a host tag, like older temporary files.
        const QString stale = dest.filePath(QStringLiteral(".old.mp4.%1-0.part").arg(deadPid));
        const QString staleHere = dest.filePath(QStringLiteral(".mine.mp4.%1.%2-1.part").arg(host).arg(deadPid));
        // Another machine writing into the same shared folder: the process
        // id is not one of this machine's, so its file stays.
        const QString farHost = host == QLatin1String("@0000beef") ? QStringLiteral("@0000cafe")
                                                                   : QStringLiteral("@0000beef");
        // farHost is whichever of two fixed tags differs from this machine's, so the comparison
        // never matches by accident.
        const QString elsewhere = dest.filePath(QStringLiteral(".far.mp4.%1.%2-0.part").arg(farHost).arg(deadPid));
        const QString live = dest.filePath(QStringLiteral(".other.mp4.%1-3.part").arg(alive.processId()));
        const QString lookalike = dest.filePath(QStringLiteral(".notes.part"));
        for (const QString &file : {stale, staleHere, elsewhere, live, lookalike})
            QVERIFY(TestFiles::writeBytes(file, "partial"));
        // The conversion into dest is what triggers the cleanup, and it must still succeed.
        QCOMPARE(convert(m_short, dest.filePath(QStringLiteral("new.mp4"))), dest.filePath(QStringLiteral("new.mp4")));
        QVERIFY(!QFile::exists(stale));
        QVERIFY(!QFile::exists(staleHere));
        QVERIFY(QFile::exists(elsewhere));
        QVERIFY(QFile::exists(live));
        QVERIFY(QFile::exists(lookalike));
        // The sleeping process is killed and waited for so it does not outlive the case.
        alive.kill();
        alive.waitForFinished();
    }

    void twoJobsOneName_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replacing: the later complete file wins whole") << true;
        QTest::newRow("not replacing: the first complete file stays, the other job keeps it") << false;
    }

    // Two engines write the same name at once: the 2 s clip (50 frames) and the 1 s clip (25
    // frames). Zero decode errors shows the file is one whole output, never a mix of both.
    void twoJobsOneName()
    {
        QFETCH(bool, replace);
        QTemporaryDir dest;
        const QString output = dest.filePath(QStringLiteral("both.mp4"));
        FfmpegEngine first, second;
        QSignalSpy firstDone(&first, &MediaEngine::Finished), secondDone(&second, &MediaEngine::Finished);
        QSignalSpy firstErrors(&first, &MediaEngine::ErrorReported), secondErrors(&second, &MediaEngine::ErrorReported);
        // Both jobs start before any waiting, so they run at the same time.
        for (auto [engine, input] : {std::pair{&first, m_clip}, std::pair{&second, m_short}}) {
            engine->OutputFormat = Choice::format("MP4");
            engine->OutputFile = output;
            engine->ReplaceOutput = replace;
            QCOMPARE(engine->OpenFile(input), 0L);
            engine->InputFile = input;
            engine->StartConversion();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!firstDone.isEmpty() && !secondDone.isEmpty(), 60000);
        QVERIFY(firstErrors.isEmpty() && secondErrors.isEmpty());
        const MediaFixtures::StreamCheck check = MediaFixtures::checkStreams(output);
        QCOMPARE(check.decodeErrors, 0);
        if (replace) {
            QCOMPARE(first.OutputFile, output);
            QCOMPARE(second.OutputFile, output);
            // When replacing, whichever job moves its file last decides the count: 25 or 50.
            QVERIFY2(check.videoFrames == 25 || check.videoFrames == 50, qPrintable(QString::number(check.videoFrames)));
        } else {
            // Exactly one job wrote the file; the other ended without output.
            QVERIFY(first.OutputFile.isEmpty() != second.OutputFile.isEmpty());
            FfmpegEngine &writer = first.OutputFile.isEmpty() ? second : first;
            FfmpegEngine &keeper = first.OutputFile.isEmpty() ? first : second;
            QCOMPARE(writer.OutputFile, output);
            // OutputNameWasTaken is set only on the job that found the name already occupied.
            QVERIFY(!writer.OutputNameWasTaken);
            QVERIFY(keeper.OutputNameWasTaken);
            // The frame count identifies the writer: 50 if the 2 s clip from first won, 25 if the
            // 1 s clip from second did.
            QCOMPARE(check.videoFrames, &writer == &first ? 50 : 25);
        }
        // Neither the winning nor the losing job may leave its temporary file behind.
        QVERIFY(temporaryFiles(dest.path()).isEmpty());
    }

    // A file put at the output's name while a job runs that may not replace
    // it: it survives byte for byte, the job ends without output and
    // without error, and its temporary file is gone.
    void notReplacing_nameTakenDuringTheJobIsKept_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a file") << "file";
        QTest::newRow("a dangling symbolic link") << "link";
        QTest::newRow("a folder") << "folder";
    }

    void notReplacing_nameTakenDuringTheJobIsKept()
    {
        QFETCH(QString, what);
        QTemporaryDir dest;
        const QString output = dest.filePath(QStringLiteral("taken.mp4"));
        FfmpegEngine engine;
        QSignalSpy finished(&engine, &MediaEngine::Finished);
        QSignalSpy errors(&engine, &MediaEngine::ErrorReported);
        // The final false passes ReplaceOutput false, so the job may not overwrite whatever
        // appears at the name.
        startLongJob(engine, m_long, output, Choice::resolution("320x240"), false);
        const QByteArray mine = "the user's file, made while the conversion ran";
        if (what == QLatin1String("file"))
            QVERIFY(TestFiles::writeBytes(output, mine));
        else if (what == QLatin1String("link"))
            QVERIFY(QFile::link(dest.filePath(QStringLiteral("nowhere")), output));
        else
            QVERIFY(QDir().mkpath(output));
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60000);
        // On failure, the message shows the first error's text.
        QVERIFY2(errors.isEmpty(), errors.isEmpty() ? "" : qPrintable(errors.first().at(1).toString()));
        QVERIFY(engine.OutputFile.isEmpty());
        QVERIFY(engine.OutputNameWasTaken);
        if (what == QLatin1String("file"))
            QCOMPARE(TestFiles::readAll(output), mine);
        else if (what == QLatin1String("link"))
            QCOMPARE(QFileInfo(output).symLinkTarget(), dest.filePath(QStringLiteral("nowhere")));
        else
            QVERIFY(QFileInfo(output).isDir() && QDir(output).isEmpty());
        QVERIFY(temporaryFiles(dest.path()).isEmpty());
        // Listing hidden and system entries shows the folder holds only the user's entry: no
        // temporary file and no output under another name.
        QCOMPARE(QDir(dest.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("taken.mp4")});

        // The next job of the same engine starts with the flag cleared.
        QVERIFY(what == QLatin1String("folder") ? QDir(output).removeRecursively() : QFile::remove(output));
        // Clearing the spy makes the next wait see only the second job's Finished.
        finished.clear();
        // OutputFile is set again because the previous job cleared it.
        engine.OutputFile = output;
        QCOMPARE(engine.OpenFile(m_short), 0L);
        engine.InputFile = m_short;
        engine.StartConversion();
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60000);
        QCOMPARE(engine.OutputFile, output);
        // The flag must be reset by the new job, not left from the earlier one.
        QVERIFY(!engine.OutputNameWasTaken);
    }

    // Each way of moving without replacing, as file systems without the
    // earlier ones get it: a free name takes the file, a taken one is kept.
    void moveWithoutReplacing_eachWay_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("rename without replacing") << int(NoReplaceWay::Rename);
        QTest::newRow("link and unlink") << int(NoReplaceWay::Link);
        QTest::newRow("exclusive claim and rename") << int(NoReplaceWay::Claim);
    }

    // MoveWithoutReplacing returns 0 when it moves to a free name. It returns EEXIST when the name
    // exists, leaving both files untouched.
    void moveWithoutReplacing_eachWay()
    {
        QFETCH(int, way);
        const auto first = NoReplaceWay(way);
        QTemporaryDir dest;
        const QString from = dest.filePath(QStringLiteral(".new.part")), to = dest.filePath(QStringLiteral("new.avi"));
        QVERIFY(TestFiles::writeBytes(from, "finished output"));
        // encodeName turns the path into the file system's byte encoding for the C-string
        // interface.
        QCOMPARE(MoveWithoutReplacing(QFile::encodeName(from).constData(), QFile::encodeName(to).constData(), first), 0);
        QCOMPARE(TestFiles::readAll(to), QByteArray("finished output"));
        QVERIFY(!QFile::exists(from));

        QVERIFY(TestFiles::writeBytes(from, "second output"));
        QCOMPARE(MoveWithoutReplacing(QFile::encodeName(from).constData(), QFile::encodeName(to).constData(), first),
                 EEXIST);
        QCOMPARE(TestFiles::readAll(to), QByteArray("finished output"));
        // The source stays in place after a refused move, so the caller still holds its data.
        QCOMPARE(TestFiles::readAll(from), QByteArray("second output"));
    }
};

// QTEST_MAIN provides the event loop the signal spies and QTRY waits need. The moc include
// supplies Q_OBJECT's code for a class defined in a .cpp file.
QTEST_MAIN(TestOutputFiles)
#include "tst_outputfiles.moc"
