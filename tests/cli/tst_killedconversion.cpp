/*
 * Runs the converter as a child process on a ten-second noisy clip, waits until its in-progress
 * output has bytes in it, then signals it and checks what is left in the destination folder.
 * initTestCase makes the clip and the stock scenarios once; each data row then works in its own
 * folder, so rows never see each other's leftovers. A second, unsignalled run with overwrite on
 * must then give a complete, decodable output and leave no temporary file behind.
 */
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

// A conversion killed half-way leaves no file under the final name, and the
// next run converts the item again and clears what the killed one left.
class TestKilledConversion : public QObject
{
    Q_OBJECT

private:
    // Held as a member so the clip made in initTestCase stays in place for every data row.
    TestEnvironment m_env;
    QString m_source;

    // The source goes last; --overwrite is added only when asked, so the row without an older
    // output runs without it.
    static QStringList arguments(const QString &dest, const QString &source, bool overwrite)
    {
        QStringList args{QStringLiteral("--scenario"), QStringLiteral("Video MP4 - Phones and Web (H.264, AAC)"),
                         QStringLiteral("--dest"), dest, QStringLiteral("--quiet")};
        if (overwrite)
            args << QStringLiteral("--overwrite");
        return args << source;
    }

    // The files matching the pattern of the in-progress output; the final name never matches it,
    // so these are exactly the half-written outputs.
    static QStringList temporaryFiles(const QString &folder)
    {
        return TestFiles::filesIn(folder, {QStringLiteral(".*.part")});
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(ConverterProcess::program()).isExecutable(), qPrintable(ConverterProcess::program()));
        QVERIFY(InstallStockScenarios(ScenarioStore::folder(), nullptr));
        // Ten seconds of noise keep the encoder busy long enough for the poll below to catch it
        // mid-write, and the duration check at the end relies on these ten seconds.
        MediaFixtures::ClipSpec spec;
        spec.seconds = 10;
        spec.width = 320;
        spec.height = 240;
        spec.noise = true;
        m_source = m_env.path(QStringLiteral("long take.avi"));
        QVERIFY(MediaFixtures::makeClip(m_source, spec));
    }

    void signal_leavesNoFinalFile_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("existing"); // an older output the run overwrites

        QTest::newRow("SIGKILL") << int(SIGKILL) << false;
        QTest::newRow("SIGKILL during an overwrite") << int(SIGKILL) << true;
        QTest::newRow("SIGTERM during an overwrite") << int(SIGTERM) << true;
    }

    void signal_leavesNoFinalFile()
    {
        QFETCH(int, signal);
        QFETCH(bool, existing);
        // Both the signal number and the overwrite flag go into the name, so each row gets its own
        // folder.
        const QString dest = m_env.path(QStringLiteral("out_%1_%2").arg(signal).arg(existing));
        QVERIFY(QDir().mkpath(dest));
        const QString output = dest + QStringLiteral("/long take.mp4");
        if (existing)
            QVERIFY(TestFiles::writeBytes(output, "the older output"));
        ConverterProcess::Running run(arguments(dest, m_source, existing));
        QVERIFY(run.started());
        // Killed once the new output is being written.
        QTRY_VERIFY_WITH_TIMEOUT(!temporaryFiles(dest).isEmpty()
                                     && QFileInfo(dest + QLatin1Char('/') + temporaryFiles(dest).first()).size() > 0,
                                 60000);
        // Still running here means the signal ends the run, not a finished conversion; otherwise
        // the checks below would prove nothing.
        QVERIFY(run.isRunning());
        run.signal(signal);
        QVERIFY(run.waitForEnd(10000));
        // The older output must be untouched, because the new one is only ever written under the
        // temporary name while incomplete.
        if (existing)
            QCOMPARE(TestFiles::readAll(output), QByteArray("the older output"));
        else
            QVERIFY(!QFile::exists(output));
        // SIGKILL cannot be caught, so its partial file stays; on SIGTERM the converter deletes
        // its own temporary file before exiting.
        if (signal == SIGKILL)
            QCOMPARE(temporaryFiles(dest).size(), 1); // nothing could clean up
        else
            QVERIFY(temporaryFiles(dest).isEmpty());

        // The next run converts the item and removes the stale file.
        const ConverterProcess::Result again = ConverterProcess::run(arguments(dest, m_source, true));
        QVERIFY2(again.exitCode == 0, qPrintable(again.outText() + again.errText()));
        const MediaFixtures::StreamCheck check = MediaFixtures::checkStreams(output);
        QVERIFY(check.opened);
        QCOMPARE(check.decodeErrors, 0);
        QVERIFY(check.videoFrames > 0 && check.audioSamples > 0);
        // The output must cover the whole clip to within half a second, so a truncated file from
        // the killed run cannot pass.
        const double seconds = MediaFixtures::probeFile(output).duration;
        QVERIFY2(qAbs(seconds - 10) < 0.5, qPrintable(QString::number(seconds)));
        QVERIFY(temporaryFiles(dest).isEmpty());
    }
};

QTEST_MAIN(TestKilledConversion)
#include "tst_killedconversion.moc"
