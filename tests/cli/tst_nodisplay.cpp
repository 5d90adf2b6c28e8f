/*
 * Runs the converter, and ldd on it, as child processes with the display and Qt platform variables
 * removed from the environment. It checks that the binary links Qt Core but none of the GUI,
 * widget, multimedia or OpenGL libraries, and that help, install, scenario listing and a short
 * conversion all succeed with no display. Every child goes through the same run helper, so each
 * sees the same stripped environment and the same two-minute limit. The install test runs the
 * install twice in a fresh environment to check that the second run creates nothing.
 */
#include "scenarios/ScenarioStore.h"
#include "support/ConverterProcess.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

// quorvane-convert is for machines without a desktop: it must neither load
// nor need the window libraries, and it must convert with no display at all.
class TestNoDisplay : public QObject
{
    Q_OBJECT

private:
    // Started with this process's environment less everything that names a
    // display or a Qt platform plugin.
    static ConverterProcess::Result run(const QString &command, const QStringList &arguments)
    {
        ConverterProcess::Start headless;
        headless.unset = QStringList{"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE",
                                     "QT_QPA_PLATFORMTHEME"};
        // Two minutes leaves room for the conversion test, the slowest caller.
        headless.timeoutMs = 120000;
        return ConverterProcess::runProgram(command, arguments, headless);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(ConverterProcess::program()).isExecutable(), qPrintable(ConverterProcess::program()));
    }

    void linksNoWindowLibrary()
    {
        // ldd lists every shared library the loader would map, indirect ones included, so a window
        // library pulled in through another library also fails the check.
        const ConverterProcess::Result ldd = run(QStringLiteral("ldd"), {ConverterProcess::program()});
        QCOMPARE(ldd.exitCode, 0);
        // Finding Qt Core first proves ldd really listed the Qt libraries, so the names checked as
        // absent below are not missing merely because the output is empty.
        QVERIFY2(ldd.outText().contains(QLatin1String("libQt6Core")), qPrintable(ldd.outText()));
        for (const char *library : {"libQt6Gui", "libQt6Widgets", "libQt6Multimedia", "libQt6OpenGL"})
            QVERIFY2(!ldd.outText().contains(QLatin1String(library)), qPrintable(QLatin1String(library) + ldd.outText()));
    }

    void helpWithoutDisplay()
    {
        const ConverterProcess::Result help = run(ConverterProcess::program(), {QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.outText().contains(QLatin1String("quorvane-convert")), qPrintable(help.outText() + help.errText()));
        // Any warning at all on stderr, such as one about a missing display, fails the test.
        QVERIFY2(help.errText().isEmpty(), qPrintable(help.errText()));
    }

    // A machine with the command alone: its install step makes the
    // settings file and the stock scenarios, and changes nothing the second
    // time.
    void installStepWithoutWindowProgram()
    {
        TestEnvironment env(false);
        const ConverterProcess::Result first = run(ConverterProcess::program(), {QStringLiteral("--install")});
        QCOMPARE(first.exitCode, 0);
        // The trailing newline makes this match only the settings path itself, not a longer path
        // that begins with it.
        QVERIFY2(first.outText().contains(QStringLiteral("created ") + env.settingsFile() + QLatin1Char('\n')),
                 qPrintable(first.outText()));
        const ConverterProcess::Result listed = run(ConverterProcess::program(), {QStringLiteral("--list-scenarios")});
        QCOMPARE(listed.exitCode, 0);
        // Both lists are sorted before comparing: the order --list-scenarios prints in is not
        // tested, only that exactly the stock scenarios are there.
        QStringList names = listed.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts), stock = StockScenarioNames();
        names.sort();
        stock.sort();
        QCOMPARE(names, stock);
        const ConverterProcess::Result again = run(ConverterProcess::program(), {QStringLiteral("--install")});
        QCOMPARE(again.exitCode, 0);
        // The whole output is compared, so any created line on the second run fails the test.
        QCOMPARE(again.outText(), QStringLiteral("nothing to create: settings and application folder are in place\n"));
    }

    void convertsWithoutDisplay()
    {
        TestEnvironment env;
        QVERIFY(InstallStockScenarios(ScenarioStore::folder(), nullptr));
        const QString clip = env.path(QStringLiteral("tone and picture.avi"));
        // A one-second 160x120 AVI, so the WAV made from it should last about one second.
        QVERIFY(MediaFixtures::makeClip(clip, 1, 160, 120, true, true, QStringLiteral("avi")));
        const QString dest = env.path(QStringLiteral("out"));
        const ConverterProcess::Result convert = run(ConverterProcess::program(),
                                                     {QStringLiteral("--scenario"), QStringLiteral("Audio WAV - CD Quality"),
                                                      QStringLiteral("--dest"), dest, QStringLiteral("--quiet"), clip});
        QVERIFY2(convert.exitCode == 0, qPrintable(convert.outText() + convert.errText()));
        const MediaFixtures::FileFacts facts = MediaFixtures::probeFile(dest + QStringLiteral("/tone and picture.wav"));
        QVERIFY(facts.opened);
        QCOMPARE(facts.audioStreams, 1);
        QCOMPARE(facts.sampleRate, 44100);
        // The window from 0.9 to 1.2 seconds allows for padding around the one-second source.
        QVERIFY(facts.duration > 0.9 && facts.duration < 1.2);
    }
};

QTEST_MAIN(TestNoDisplay)
#include "tst_nodisplay.moc"
