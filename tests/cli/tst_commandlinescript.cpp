// quorvane-convert given a hand-written effect script: converted like any
// source; a broken script fails with its line-numbered reason on stderr.
#include "scenarios/ScenarioStore.h"
#include "support/ConverterProcess.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <memory>

namespace {

const QString kAvi = QStringLiteral("Video AVI - Audio Video Interleave (DIVX)");

} // namespace

class TestCommandLineScript : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        QVERIFY(InstallStockScenarios(m_env->home() + QStringLiteral("/Scens"), nullptr));
        QVERIFY2(QFileInfo(ConverterProcess::program()).isExecutable(), qPrintable(ConverterProcess::program()));
        QDir().mkpath(m_env->path(QStringLiteral("clips")));
        QVERIFY(MediaFixtures::makeClip(m_env->path(QStringLiteral("clips/a.avi")), 2, 160, 120, true, true));
    }

    void cleanupTestCase() { m_env.reset(); }

    // Relative source paths start at the script's folder, wherever the
    // command runs.
    void convertsHandWrittenScript()
    {
        const QString script = m_env->path(QStringLiteral("clips/hand.avs"));
        QVERIFY(TestFiles::writeBytes(script, "# by hand\n"
                                              "DirectShowSource(\"a.avi\")\n"
                                              "Crop(8, 8, -8, -8)\n"
                                              "AddBorders(4, 4, 4, 4, color=$00FF00)\n"
                                              "FadeIn(10)\n"
                                              "Subtitle(\"Hi\", x=10, y=30)\n"));
        const QString out = m_env->path(QStringLiteral("out"));
        QDir().mkpath(out);
        const ConverterProcess::Result r = ConverterProcess::run(
            {QStringLiteral("--scenario"), kAvi, QStringLiteral("--dest"), out, QStringLiteral("--overwrite"), script});
        QVERIFY2(r.exitCode == 0, qPrintable(r.outText() + r.errText()));
        const MediaFixtures::FileFacts facts = MediaFixtures::decodeFacts(out + QStringLiteral("/hand.avi"));
        QVERIFY(facts.opened);
        QCOMPARE(facts.width, 152);
        QCOMPARE(facts.height, 112);
        QCOMPARE(facts.decodedVideoFrames, 50);
        QVERIFY(!facts.audioCodec.isEmpty());
    }

    void brokenScriptFailsWithItsLine()
    {
        const QString script = m_env->path(QStringLiteral("clips/broken.avs"));
        QVERIFY(
            TestFiles::writeBytes(script,
                                  "#The files:\r\nFile1 = Directshowsource(\"a.avi\")\r\nvideoclip = File1\r\n\r\n"
                                  "#The effects:\r\n\r\nvideoclip = Crop (videoclip, , 0, 0, 0)\r\n\r\nreturn videoclip"));
        const QString out = m_env->path(QStringLiteral("out-broken"));
        QDir().mkpath(out);
        const ConverterProcess::Result r = ConverterProcess::run(
            {QStringLiteral("--scenario"), kAvi, QStringLiteral("--dest"), out, script});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.errText().contains(script + QStringLiteral(": line 7: Crop: argument 2 is empty")),
                 qPrintable(r.errText()));
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    // The last=5 family: no crash, exit 1, the line and reason on stderr,
    // nothing written.
    void resultNotAClipFails_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("number") << QByteArray("last=5") << "line 1: the script's result is not a clip (it is the number 5)";
        QTest::newRow("text") << QByteArray("DirectShowSource(\"a.avi\")\nlast=\"a.avi\"")
                              << "line 2: the script's result is not a clip (it is a text)";
        QTest::newRow("boolean") << QByteArray("last=true")
                                 << "line 1: the script's result is not a clip (it is the value true)";
        QTest::newRow("nothing") << QByteArray("")
                                 << "line 1: the script's result is not a clip (nothing in the script gives a clip)";
    }

    void resultNotAClipFails()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        const QString script = m_env->path(
            QStringLiteral("clips/%1.avs").arg(QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY(TestFiles::writeBytes(script, text));
        const QString out = m_env->path(QStringLiteral("out-noclip-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        QDir().mkpath(out);
        const ConverterProcess::Result r = ConverterProcess::run(
            {QStringLiteral("--scenario"), kAvi, QStringLiteral("--dest"), out, script});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.errText().contains(script + QStringLiteral(": ") + reason), qPrintable(r.errText()));
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCommandLineScript)
#include "tst_commandlinescript.moc"
