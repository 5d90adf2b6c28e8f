#include "scenarios/ScenarioStore.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

// quorvane-convert is for machines without a desktop: it must neither load
// nor need the window libraries, and it must convert with no display at all.
class TestNoDisplay : public QObject
{
    Q_OBJECT

private:
    static QString program()
    {
        return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/.."))
            .absoluteFilePath(QStringLiteral("quorvane-convert"));
    }

    // This process's environment less everything that names a display or a
    // Qt platform plugin.
    static QProcessEnvironment headless()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name :
             {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORMTHEME"})
            env.remove(QLatin1String(name));
        return env;
    }

    struct Run
    {
        int exitCode = -1;
        QString out, err;
    };

    static Run run(const QString &command, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(headless());
        process.start(command, arguments);
        Run result;
        if (!process.waitForStarted() || !process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

private slots:
    void initTestCase() { QVERIFY2(QFileInfo(program()).isExecutable(), qPrintable(program())); }

    void linksNoWindowLibrary()
    {
        const Run ldd = run(QStringLiteral("ldd"), {program()});
        QCOMPARE(ldd.exitCode, 0);
        QVERIFY2(ldd.out.contains(QLatin1String("libQt6Core")), qPrintable(ldd.out));
        for (const char *library : {"libQt6Gui", "libQt6Widgets", "libQt6Multimedia", "libQt6OpenGL"})
            QVERIFY2(!ldd.out.contains(QLatin1String(library)), qPrintable(QLatin1String(library) + ldd.out));
    }

    void helpWithoutDisplay()
    {
        const Run help = run(program(), {QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.contains(QLatin1String("quorvane-convert")), qPrintable(help.out + help.err));
        QVERIFY2(help.err.isEmpty(), qPrintable(help.err));
    }

    // A machine with the command alone: its install step makes the
    // settings file and the stock scenarios, and changes nothing the second
    // time.
    void installStepWithoutWindowProgram()
    {
        TestEnvironment env(false);
        const Run first = run(program(), {QStringLiteral("--install")});
        QCOMPARE(first.exitCode, 0);
        QVERIFY2(first.out.contains(QStringLiteral("created ") + env.settingsFile() + QLatin1Char('\n')),
                 qPrintable(first.out));
        const Run listed = run(program(), {QStringLiteral("--list-scenarios")});
        QCOMPARE(listed.exitCode, 0);
        QStringList names = listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), stock = StockScenarioNames();
        names.sort();
        stock.sort();
        QCOMPARE(names, stock);
        const Run again = run(program(), {QStringLiteral("--install")});
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(again.out, QStringLiteral("nothing to create: settings and application folder are in place\n"));
    }

    void convertsWithoutDisplay()
    {
        TestEnvironment env;
        QVERIFY(InstallStockScenarios(ScenarioStore::folder(), nullptr));
        const QString clip = env.path(QStringLiteral("tone and picture.avi"));
        QVERIFY(MediaFixtures::makeClip(clip, 1, 160, 120, true, true, QStringLiteral("avi")));
        const QString dest = env.path(QStringLiteral("out"));
        const Run convert = run(program(), {QStringLiteral("--scenario"), QStringLiteral("Audio WAV - CD Quality"),
                                            QStringLiteral("--dest"), dest, QStringLiteral("--quiet"), clip});
        QVERIFY2(convert.exitCode == 0, qPrintable(convert.out + convert.err));
        const MediaFixtures::FileFacts facts = MediaFixtures::probeFile(dest + QStringLiteral("/tone and picture.wav"));
        QVERIFY(facts.opened);
        QCOMPARE(facts.audioStreams, 1);
        QCOMPARE(facts.sampleRate, 44100);
        QVERIFY(facts.duration > 0.9 && facts.duration < 1.2);
    }
};

QTEST_MAIN(TestNoDisplay)
#include "tst_nodisplay.moc"
