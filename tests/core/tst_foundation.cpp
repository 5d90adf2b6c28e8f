/*
 * Checks the product profile values, the formats table behind CheckFormatSupported and the
 * open-dialog filter strings, the per-user settings defaults, and the Installer's install steps.
 * initTestCase sets the product profile before any test runs, and the install tests then read keys
 * under ProductKeyPath(). Each settings or install test builds its own TestEnvironment, so the
 * files it creates land under that environment's folders. An install returns a Result whose
 * created and failed lists the tests inspect.
 */
#include "base/AppPaths.h"
#include "base/PathHistory.h"
#include "base/ProductProfile.h"
#include "base/RegistryRoutines.h"
#include "base/TextFiles.h"
#include "base/UserSettings.h"
#include "core/Installer.h"
#include "effects/ScriptReaderCheck.h"
#include "engine/FormatsTable.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QtTest>

// Formats table, per-user settings and the install step.
class TestFoundation : public QObject
{
    Q_OBJECT

private:
private slots:
    void initTestCase() { SetProductProfile(); }

    void productProfile()
    {
        QCOMPARE(ApplicationTitle(), QStringLiteral("Quorvane 1.0"));
        QCOMPARE(ProductKeyPath(), QStringLiteral("SOFTWARE\\Delvantic\\Quorvane"));
        // These two values are fixed by the profile, and the test only checks them.
        QCOMPARE(g_lAudioBurner, -1);
        QCOMPARE(g_lListsTree, 0);
        QCOMPARE(OutputFormats().lastIndex, 4);
        QCOMPARE(OutputFormats().defaultEntry.description, QStringLiteral("Video AVI - Audio Video Interleave (DIVX)"));
    }

    void checkFormatSupported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        // Matching ignores case.
        QTest::newRow("capital MP4") << "Movie.MP4" << true;
        // A known extension's prefix is accepted: "mp" begins "mp3".
        QTest::newRow("prefix of mp3") << "clip.mp" << true;
        // Without a dot, the whole name is matched as the extension: "AV" begins "avi", while
        // "README" matches nothing.
        QTest::newRow("no dot, not an extension") << "README" << false;
        QTest::newRow("no dot, prefix of avi") << "AV" << true;
        // Only the piece after the last dot is matched.
        QTest::newRow("last piece decides") << "archive.tar.avi" << true;
        QTest::newRow("last piece refused") << "movie.avi.txt" << false;
        // "qt" is accepted through the table's "*.*.qt" pattern.
        QTest::newRow("qt through *.*.qt") << "x.qt" << true;
        QTest::newRow("wav") << "take.wav" << true;
        QTest::newRow("mkv") << "film.mkv" << true;
        QTest::newRow("flac") << "song.flac" << true;
        QTest::newRow("txt") << "notes.txt" << false;
        QTest::newRow("exe") << "setup.exe" << false;
    }

    void checkFormatSupported()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(CheckFormatSupported(name), accepted);
    }

    void dialogFilter()
    {
        // The dialog filter joins its entries with ";;". The first entry lists every pattern
        // separated by spaces.
        const QStringList filters = SupportedFormatsFilter().split(QStringLiteral(";;"));
        QVERIFY(
            filters.first().startsWith(QStringLiteral("All supported audio files (*.avi *.avs *.flv *.hdmov *.mp3 "
                                                      "*.mpg *.m2v *.mpeg *.mpv *.mp4 *.m4v *.*.qt *.mov *.wmv *.asf ")));
        // Entries 6 and 10 are checked by position, so reordering the table changes these indexes.
        QCOMPARE(filters.at(6), QStringLiteral("MPEG video files (*.mpg *.m2v *.mpeg *.mpv)"));
        QCOMPARE(filters.at(10), QStringLiteral("Wave files (*.wav)"));
        QCOMPARE(filters.size(), 12);
        // The raw text keeps every description and pattern word for word.
        QVERIFY(SupportedFormatsFilterText().startsWith(
            QStringLiteral("All supported audio files (*.avi;*.avs;*.flv;*.hdmov;*.mp3;*.mpg;*.m2v;*.mpeg;*.mpv;"
                           "*.mp4;*.m4v;*.*.qt;*.mov;*.wmv;*.asf;*.wav;*.mkv;")));
    }

    // The initial filter holds every pattern of the other pairs, so a file
    // the program accepts is never hidden by it.
    void firstFilterHoldsEveryAcceptedExtension_data()
    {
        QTest::addColumn<QString>("pattern");
        const QVector<FormatFilterPair> pairs = SupportedFormatPairs();
        // Starts at 1 because pair 0 is the "All supported" entry itself. Each pattern of the
        // other pairs becomes one data row.
        for (int i = 1; i < pairs.size(); ++i)
            for (const QString &pattern : pairs[i].pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                QTest::newRow(qPrintable(pattern)) << pattern;
    }

    void firstFilterHoldsEveryAcceptedExtension()
    {
        QFETCH(QString, pattern);
        // After splitting on spaces, the first pattern carries "(" and the last one ")", hence the
        // three forms accepted below.
        const QStringList first = SupportedFormatsFilter().split(QStringLiteral(";;")).first().split(QLatin1Char(' '));
        QVERIFY2(first.contains(pattern) || first.contains(QLatin1Char('(') + pattern)
                     || first.contains(pattern + QLatin1Char(')')),
                 qPrintable(pattern));
        // The pattern must also appear in the first pair's own ";"-separated list.
        QVERIFY(SupportedFormatPairs().first().pattern.split(QLatin1Char(';')).contains(pattern));
        // Drops the pattern's leading "*": "*.wav" gives "clip.wav", and "*.*.qt" gives
        // "clip.*.qt", whose last piece is "qt".
        QVERIFY(CheckFormatSupported(QStringLiteral("clip") + pattern.mid(1)));
    }

    void userSettingsDefaults()
    {
        TestEnvironment env;
        // With nothing stored, the last add path is the home folder with a trailing separator.
        QCOMPARE(UserSettings::LastAddPath(), AppPaths::withTrailingSeparator(AppPaths::homeFolder()));
        QVERIFY(UserSettings::CaptureFile().endsWith(QStringLiteral("/capture.avi")));
        UserSettings::SetLastAddPath(QStringLiteral("/media/a.avi"));
        QCOMPARE(UserSettings::LastAddPath(), QStringLiteral("/media/a.avi"));
        // The settings file lies under the test environment's root.
        QVERIFY(AppPaths::userSettingsFile().startsWith(env.root()));
    }

    void installCreatesOnlyWhatIsMissing()
    {
        TestEnvironment env(false);
        const Installer::Result first = Installer::Install();
        QVERIFY2(first.ok(), qPrintable(first.failed.join(QLatin1Char('\n'))));
        // The first install creates the settings file along with the keys checked below.
        QVERIFY(first.created.contains(env.settingsFile()));
        for (const char *sub : {"General", "Events", "IDv Tags"}) {
            RegistryRoutines reg(ProductKeyPath(), QLatin1String(sub));
            QVERIFY2(reg.KeyExists(), sub);
        }
        // The effects creator finds the built-in script reader installed.
        QVERIFY(ScriptReaderCheck::Installed());
        // The default value of the script reader's key names the reader the installer ships.
        QCOMPARE(RegistryRoutines(QStringLiteral("SOFTWARE\\AviSynth"), QString()).GetText(QString()),
                 Installer::ScriptReaderName());
        // The preview panel is shown from the start.
        QCOMPARE(RegistryRoutines(ProductKeyPath(), QStringLiteral("General")).GetText(QStringLiteral("chkDisplayPlayer")),
                 QStringLiteral("1"));
        // Each of these paths, taken relative to the application folder, must exist after install.
        for (const char *file : {"Main", "Scens", "View", "sound/notify.wav", "help/index.html",
                                 "help/Audio Recorder.html", "help/Camera Capture.html",
                                 "help/About Video Effects.html", "help/Video Effects REQ.html", "Scens/A General.xml"})
            QVERIFY2(QFileInfo::exists(AppPaths::inApplicationFolder(QLatin1String(file))), file);
        // The installed sound begins with the "RIFF" tag of a WAV file.
        QVERIFY(TestFiles::readAll(AppPaths::inApplicationFolder(QStringLiteral("sound/notify.wav"))).startsWith("RIFF"));

        // A user's own files and values are kept.
        RegistryRoutines general(ProductKeyPath(), QStringLiteral("General"));
        // A user value and a user-edited help page are set up to show that a second install keeps
        // them.
        QVERIFY(general.SetRegistryValue(QStringLiteral("MainScen"), QStringLiteral("Mine"), 1));
        QVERIFY(TextFiles::writeTextAtomic(AppPaths::inApplicationFolder(QStringLiteral("help/index.html")),
                                           QStringLiteral("my page")));
        const Installer::Result again = Installer::Install();
        // The second install creates nothing, since everything is already there.
        QVERIFY(again.ok() && again.created.isEmpty());
        QCOMPARE(general.GetText(QStringLiteral("MainScen")), QStringLiteral("Mine"));
        QCOMPARE(TestFiles::readAll(AppPaths::inApplicationFolder(QStringLiteral("help/index.html"))),
                 QByteArray("my page"));
    }

    void installAddsMissingSubkeys()
    {
        TestEnvironment env(false);
        // Settings text in registry-export form that holds only the Events key and one of its
        // values.
        QVERIFY(TextFiles::writeTextAtomic(env.settingsFile(),
                                           QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                                          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Delvantic\\Quorvane\\Events]\r\n"
                                                          "\"chkPlaySound\"=\"1\"\r\n")));
        // Runs only the settings step of the install.
        const QStringList created = Installer::InstallSettings().created;
        QCOMPARE(created.size(), 4); // the root, "General", "IDv Tags" and the script reader's key
        RegistryRoutines events(ProductKeyPath(), QStringLiteral("Events"));
        // The value already present in the Events key survives the settings step.
        QCOMPARE(events.GetText(QStringLiteral("chkPlaySound")), QStringLiteral("1"));
        QVERIFY(RegistryRoutines(ProductKeyPath(), QStringLiteral("General")).KeyExists());
    }
};

QTEST_MAIN(TestFoundation)
#include "tst_foundation.moc"
