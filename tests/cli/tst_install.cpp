#include "base/AppPaths.h"
#include "base/ProductProfile.h"
#include "base/RegFile.h"
#include "core/Installer.h"
#include "support/ConverterProcess.h"
#include "support/FailingFileLayer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <thread>

// The install step ("--install"): it never throws away what another
// process saved meanwhile, and it never claims an install it could not
// make.
class TestInstall : public QObject
{
    Q_OBJECT

private:
    static QString generalKey()
    {
        return QStringLiteral("HKEY_LOCAL_MACHINE\\") + ProductKeyPath() + QStringLiteral("\\General");
    }

    // Saves "w0", "w1", ... into "General" as fast as it can, as the
    // window program saves options: only into a key that exists. Returns
    // the names whose save was reported done.
    static QStringList writeValuesUntil(const QString &file, const std::atomic<bool> &stop)
    {
        QStringList saved;
        for (int i = 0; !stop.load() || i % 8 != 0; ++i) {
            const QString name = QStringLiteral("w%1").arg(i);
            bool wrote = false;
            const SaveResult result = SettingsFile::update(file, [&](RegDocument &doc) {
                if (!doc.keyExists(generalKey()))
                    return false;
                doc.addKey(generalKey()).set(RegValue{name, RegType::Sz, regStringBytes(name)});
                wrote = true;
                return true;
            });
            if (result && wrote)
                saved << name;
            else
                std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return saved;
    }

private slots:
    void initTestCase() { SetProductProfile(); }

    // Two installs and a program saving settings, all at once on a machine
    // with no settings file yet: every value reported saved is still there,
    // and the file holds every key. Repeated, as the losing order is a
    // matter of timing.
    void concurrentInstallsKeepSavedValues()
    {
        constexpr int kTrials = 8;
        for (int trial = 0; trial < kTrials; ++trial) {
            TestEnvironment env(false);
            std::atomic<bool> stop{false};
            QStringList saved;
            std::thread writer([&] { saved = writeValuesUntil(env.settingsFile(), stop); });
            ConverterProcess::Running first({QStringLiteral("--install")}), second({QStringLiteral("--install")});
            const bool ended = first.waitForEnd(60000) && second.waitForEnd(60000);
            stop = true;
            writer.join();
            QVERIFY(ended);
            QCOMPARE(first.result().exitCode, 0);
            QCOMPARE(second.result().exitCode, 0);

            const std::optional<RegDocument> doc = SettingsFile::read(env.settingsFile());
            QVERIFY(doc && !doc->damaged());
            const RegKey *general = doc->findKey(generalKey());
            QVERIFY(general);
            QStringList lost;
            for (const QString &name : std::as_const(saved))
                if (!general->find(name))
                    lost << name;
            QVERIFY2(lost.isEmpty(),
                     qPrintable(
                         QStringLiteral("trial %1: %2 of %3 saved values lost: ").arg(trial).arg(lost.size()).arg(saved.size())
                         + lost.join(QLatin1Char(' '))));
            for (const char *sub : {"", "\\General", "\\Events", "\\IDv Tags"})
                QVERIFY2(doc->findKey(QStringLiteral("HKEY_LOCAL_MACHINE\\") + ProductKeyPath() + QLatin1String(sub)), sub);
            QVERIFY(doc->findKey(Installer::ScriptReaderKey()));
        }
    }

    // Every write of the install is checked: a disk that fills up leaves
    // each file that could not be written named with the system's reason,
    // and the folders that could be made are still reported made.
    void installOnAFullDiskNamesWhatIsMissing_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("write") << int(FailingFileLayer::Step::Write);
        QTest::newRow("create") << int(FailingFileLayer::Step::Create);
        QTest::newRow("sync") << int(FailingFileLayer::Step::Sync);
    }

    void installOnAFullDiskNamesWhatIsMissing()
    {
        QFETCH(int, step);
        TestEnvironment env(false);
        Installer::Result result;
        {
            FailingFileLayer full(FailingFileLayer::Step(step), ENOSPC);
            result = Installer::Install();
        }
        QVERIFY(!result.ok());
        const QString home = AppPaths::applicationFolder();
        for (const QString &file :
             {env.settingsFile(), home + QStringLiteral("/sound/notify.wav"), home + QStringLiteral("/help/index.html"),
              home + QStringLiteral("/Scens/A General.xml")}) {
            const QStringList lines = result.failed.filter(file + QStringLiteral(": "));
            QVERIFY2(lines.size() == 1, qPrintable(file + QStringLiteral(" not named in:\n") + result.failed.join('\n')));
            QVERIFY2(lines.first().contains(QStringLiteral("no space left on device"), Qt::CaseInsensitive),
                     qPrintable(lines.first()));
            QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
            QVERIFY(!result.created.contains(file));
        }
        QVERIFY(result.created.contains(home + QStringLiteral("/Scens/")));
        // Nothing half-written is left behind to be taken for an install.
        const QStringList left = QDir(home + QStringLiteral("/sound"))
                                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));

        // Once there is room, installing again completes it.
        const Installer::Result again = Installer::Install();
        QVERIFY2(again.ok(), qPrintable(again.failed.join('\n')));
        QVERIFY(again.created.contains(home + QStringLiteral("/sound/notify.wav")));
        QVERIFY(again.created.contains(env.settingsFile()));
    }

    // The command on a real small file system that is full: it exits
    // non-zero and says what could not be made and why. Needs a private
    // mount namespace to mount a small tmpfs in (util-linux "unshare" with
    // user namespaces, or root).
    void installCommandOnAFullFileSystem()
    {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            QSKIP("needs util-linux's unshare to mount a small tmpfs in a private namespace");
        TestEnvironment env(false);
        const QString mount = env.path(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(mount));
        // The tmpfs is filled to the last byte before the install runs.
        const QString script = QStringLiteral("mount -t tmpfs -o size=256k,nr_inodes=64 tmpfs \"$1\" || exit 97\n"
                                              "head -c 1048576 /dev/zero > \"$1/filler\" 2>/dev/null\n"
                                              "exec \"$2\" --install\n");
        ConverterProcess::Start start;
        start.environment = QStringList{QStringLiteral("QUORVANE_HOME=") + mount + QStringLiteral("/app"),
                                        QStringLiteral("QUORVANE_SETTINGS=") + mount
                                            + QStringLiteral("/settings/quorvane.reg")};
        start.timeoutMs = 60000;
        // -r maps the caller to root inside a new user namespace, so the
        // mount works without privileges where user namespaces are allowed.
        const ConverterProcess::Result r = ConverterProcess::runProgram(unshare,
                                                                        {QStringLiteral("-rm"), QStringLiteral("sh"),
                                                                         QStringLiteral("-c"), script, QStringLiteral("sh"),
                                                                         mount, ConverterProcess::program()},
                                                                        start);
        const QString out = QString::fromLocal8Bit(r.out);
        const QString err = QString::fromLocal8Bit(r.err);
        if (r.exitCode == 97 || (r.exitCode != 0 && err.contains(QStringLiteral("unshare:"))))
            QSKIP(qPrintable(QStringLiteral("a small tmpfs cannot be mounted here (user namespaces or mounts not "
                                            "allowed): ")
                             + err.trimmed()));
        QVERIFY2(r.exitCode == 1, qPrintable(out + err));
        QVERIFY2(err.contains(QStringLiteral("could not make ") + mount
                                  + QStringLiteral("/settings/quorvane.reg: No space left on device"),
                              Qt::CaseInsensitive),
                 qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("could not make ") + mount
                                  + QStringLiteral("/app/sound/notify.wav: No space left on device"),
                              Qt::CaseInsensitive),
                 qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("the install is not complete")), qPrintable(err));
        QVERIFY2(!out.contains(QStringLiteral("nothing to create")), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
