/*
 * Exercises RegistryRoutines and RegDocument against a settings file kept in the Windows registry
 * export syntax. The checks cover reading each value type, defaults for missing values, keys or
 * files, writes that read back the same, refused writes, and damaged, foreign or non-file inputs.
 * Most slots build a fresh TestEnvironment first, then write settings text through writeSettings
 * or append raw bytes, and only then create RegistryRoutines objects whose Subkey names a key
 * under the path keyLine uses. Some slots check what appears beside the settings file: no leftover
 * .lock file, and one .damaged-* copy taken before a damaged file is first rewritten.
 * SettingsFile::parseCount lets one slot count how often the file is parsed across readers.
 */
#include "base/RegFile.h"
#include "base/RegistryRoutines.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

// QtTest runs each private slot as one test function, and a slot ending in _data supplies the rows
// that QFETCH reads in the slot of the same name.
class TestRegistry : public QObject
{
    Q_OBJECT

private:
    // Builds a key header line under the fixed HKEY_LOCAL_MACHINE path, ended by CR LF as in
    // export files; for example keyLine("General") gives the bracketed path ending in \General].
    // That path is also the key root passed explicitly to RegistryRoutines in writesRoundTrip.
    static QString keyLine(const QString &sub)
    {
        return QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Delvantic\\Quorvane\\") + sub + QStringLiteral("]\r\n");
    }
private slots:
    // Writes one key holding a value of each stored kind and checks each decoded result: quoted
    // text with escaped quotes and backslashes, a dword, bytes split over a continuation line,
    // expandable text, a multi-string and the unnamed default value written as @.
    void readsEveryType()
    {
        TestEnvironment env;
        // Set before any read so that the variable named inside the hex(2) value expands when it
        // is read.
        qputenv("QUORVANE_TEST_VAR", "expanded");
        // "%QUORVANE_TEST_VAR%\x" in UTF-16LE, and "one\0two\0\0".
        QString expand;
        // Each character becomes two hex bytes, low byte first, so '%' (0x25) gives "25,00,"; one
        // byte of high half is always 00, which holds only because every character here is below
        // 0x100.
        for (QChar c : QStringLiteral("%QUORVANE_TEST_VAR%/x"))
            expand += QStringLiteral("%1,00,").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        // A UTF-16 NUL terminator ends the expandable value the way a stored string ends.
        expand += QStringLiteral("00,00");
        // The Bytes line ends in a backslash and carries on in an indented next line, so the
        // reader must join the two to get the three bytes checked below.
        env.writeSettings(keyLine(QStringLiteral("General"))
                          + QStringLiteral("\"Text\"=\"a \\\"quoted\\\" C:\\\\path\"\r\n"
                                           "\"Number\"=dword:ffffffff\r\n"
                                           "\"Bytes\"=hex:01,ff,\\\r\n  10\r\n"
                                           "\"NulBytes\"=hex:6e,6f,00,74,65,00\r\n"
                                           "\"Expand\"=hex(2):")
                          + expand
                          + QStringLiteral("\r\n\"Multi\"=hex(7):6f,00,6e,00,65,00,00,00,74,00,77,00,6f,00,00,00,00,00\r\n"
                                           "@=\"default\"\r\n"));
        RegistryRoutines reg;
        reg.Subkey = QStringLiteral("General");
        QCOMPARE(reg.GetRegistryValue(QStringLiteral("Text")).toString(), QStringLiteral("a \"quoted\" C:\\path"));
        // The test expects all bits set to read back as -1, so the dword comes back as a signed
        // 32-bit number.
        QCOMPARE(reg.GetRegistryValue(QStringLiteral("Number")).toInt(), -1);
        QCOMPARE(reg.GetRegistryValue(QStringLiteral("Bytes")).toByteArray(), QByteArray("\x01\xff\x10", 3));
        // The variable is replaced and the trailing UTF-16 NUL is not part of the text.
        QCOMPARE(reg.GetRegistryValue(QStringLiteral("Expand")).toString(), QStringLiteral("expanded/x"));
        // Converted to text, the multi-string gives only its first entry; the second entry is not
        // appended.
        QCOMPARE(reg.GetRegistryValue(QStringLiteral("Multi")).toString(), QStringLiteral("one"));
        // A null value name selects the default value, the @ line.
        QCOMPARE(reg.GetRegistryValue(QString()).toString(), QStringLiteral("default"));
        // As text, a value ends at its first NUL, as a stored text does, so
        // it can be written back and read the same.
        QCOMPARE(reg.GetText(QStringLiteral("NulBytes")), QStringLiteral("no"));
        // Value names compare without regard to case, like the registry.
        QCOMPARE(reg.GetRegistryValue(QStringLiteral("number")).toInt(), -1);
    }

    // Covers three kinds of absence: a value missing from a key that exists, a key missing from
    // the file, and the file itself missing; each time the caller's default comes back, and with
    // no default the variant is invalid.
    void missingGivesDefault()
    {
        TestEnvironment env;
        RegistryRoutines reg;
        reg.Subkey = QStringLiteral("General");
        // No settings were written here, so the test expects a fresh environment to provide a
        // General key already.
        QVERIFY(reg.KeyExists());
        QVERIFY(!reg.GetRegistryValue(QStringLiteral("Nothing")).isValid());
        QCOMPARE(reg.GetRegistryValue(QStringLiteral("Nothing"), QStringLiteral("A General")).toString(),
                 QStringLiteral("A General"));
        reg.Subkey = QStringLiteral("Missing");
        QVERIFY(!reg.KeyExists());
        QCOMPARE(reg.GetRegistryValue(QStringLiteral("x"), 5).toInt(), 5);
        // With the file removed even General must disappear, so KeyExists may not answer from the
        // earlier reads.
        QFile::remove(env.settingsFile());
        reg.Subkey = QStringLiteral("General");
        QVERIFY(!reg.KeyExists());
        QCOMPARE(reg.GetText(QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));
    }

    // Each row gives a type code, the value written and what a read returns; the codes 1, 2, 3, 4
    // and 7 go with text, expandable text, bytes, a dword and a string list, as the row names say.
    void writesRoundTrip_data()
    {
        QTest::addColumn<int>("dtype");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("readBack");
        QTest::newRow("sz") << 1 << QVariant(QStringLiteral("x \"y\" \\z ü")) << QVariant(QStringLiteral("x \"y\" \\z ü"));
        QTest::newRow("expand") << 2 << QVariant(QStringLiteral("plain")) << QVariant(QStringLiteral("plain"));
        QTest::newRow("binary") << 3 << QVariant(QByteArray("\x00\x01\xfe", 3)) << QVariant(QByteArray("\x00\x01\xfe", 3));
        // A negative number checks that the dword path keeps the sign both ways.
        QTest::newRow("dword") << 4 << QVariant(-2147483633) << QVariant(-2147483633);
        // The list is written whole but reads back as its first entry only, the same rule
        // readsEveryType shows for multi-strings.
        QTest::newRow("multi") << 7 << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")})
                               << QVariant(QStringLiteral("a"));
    }

    void writesRoundTrip()
    {
        QFETCH(int, dtype);
        QFETCH(QVariant, value);
        QFETCH(QVariant, readBack);
        TestEnvironment env;
        RegistryRoutines reg;
        reg.Subkey = QStringLiteral("Events");
        // Events is never created here, so it too is expected in the initial environment;
        // refusedWrites shows that a write to a missing key fails.
        QVERIFY(reg.SetRegistryValue(QStringLiteral("V"), value, dtype));
        QCOMPARE(reg.GetRegistryValue(QStringLiteral("V")), readBack);
        // Another reader sees the same file.
        RegistryRoutines other(QStringLiteral("SOFTWARE\\Delvantic\\Quorvane"), QStringLiteral("Events"));
        // The second object is built from an explicit root and subkey rather than by setting
        // Subkey, and must see what the first one saved.
        QCOMPARE(other.GetRegistryValue(QStringLiteral("V")), readBack);
    }

    // Each refused write must leave the file byte for byte as it was: a key that does not exist,
    // and the type codes 5 and 0, which no writesRoundTrip row uses.
    void refusedWrites()
    {
        TestEnvironment env;
        const QByteArray before = TestFiles::readAll(env.settingsFile());
        RegistryRoutines reg;
        reg.Subkey = QStringLiteral("NoSuchKey");
        QVERIFY(!reg.SetRegistryValue(QStringLiteral("V"), QStringLiteral("x"), 1));
        reg.Subkey = QStringLiteral("General");
        QVERIFY(!reg.SetRegistryValue(QStringLiteral("V"), QStringLiteral("x"), 5));
        QVERIFY(!reg.SetRegistryValue(QStringLiteral("V"), QStringLiteral("x"), 0));
        QCOMPARE(TestFiles::readAll(env.settingsFile()), before);
        // With the file removed, a write must fail and must not create the file.
        QFile::remove(env.settingsFile());
        QVERIFY(!reg.SetRegistryValue(QStringLiteral("V"), QStringLiteral("x"), 1));
        QVERIFY(!QFile::exists(env.settingsFile()));
    }

    // Two objects write alternately to two keys of one file; every earlier value of both must
    // survive, which would fail if a save rewrote the file from a copy read before the other
    // object's save. Afterwards no .lock file may remain beside the settings file.
    void twoWritersLoseNothing()
    {
        TestEnvironment env;
        RegistryRoutines a;
        RegistryRoutines b;
        a.Subkey = QStringLiteral("General");
        b.Subkey = QStringLiteral("Events");
        for (int i = 0; i < 10; ++i) {
            QVERIFY(a.SetRegistryValue(QStringLiteral("A%1").arg(i), QString::number(i), 1));
            QVERIFY(b.SetRegistryValue(QStringLiteral("B%1").arg(i), QString::number(i), 1));
        }
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(a.GetText(QStringLiteral("A%1").arg(i)), QString::number(i));
            QCOMPARE(b.GetText(QStringLiteral("B%1").arg(i)), QString::number(i));
        }
        QVERIFY(!QFile::exists(env.settingsFile() + QStringLiteral(".lock")));
    }

    // Mixes good lines with an unclosed quote, a dword that is not hex, a line that is no entry
    // and a key header with no closing bracket; values before and after the damage are read, the
    // broken ones read as absent.
    void damagedFileReadsWhatIsValid()
    {
        TestEnvironment env;
        env.writeSettings(keyLine(QStringLiteral("General"))
                          + QStringLiteral("\"Good\"=\"yes\"\r\n"
                                           "\"Truncated\"=\"no closing quote\r\n"
                                           "\"BadNumber\"=dword:zz\r\n"
                                           "garbage line\r\n"
                                           "\"After\"=\"still read\"\r\n"
                                           "[HKEY_LOCAL_MACHINE\\broken"));
        // Kept to compare, byte for byte, with the backup made by the first write.
        const QByteArray damaged = TestFiles::readAll(env.settingsFile());
        RegistryRoutines reg;
        reg.Subkey = QStringLiteral("General");
        QCOMPARE(reg.GetText(QStringLiteral("Good")), QStringLiteral("yes"));
        QCOMPARE(reg.GetText(QStringLiteral("After")), QStringLiteral("still read"));
        QVERIFY(!reg.GetRegistryValue(QStringLiteral("Truncated")).isValid());
        QVERIFY(!reg.GetRegistryValue(QStringLiteral("BadNumber")).isValid());

        // The first write keeps a copy of the damaged file beside it.
        QVERIFY(reg.SetRegistryValue(QStringLiteral("New"), QStringLiteral("v"), 1));
        QDir dir(env.root());
        // Only the prefix of the backup name is matched; whatever follows .damaged- is left to the
        // wildcard.
        const QStringList backups = dir.entryList({QStringLiteral("settings.reg.damaged-*")});
        QCOMPARE(backups.size(), 1);
        QCOMPARE(TestFiles::readAll(dir.filePath(backups.first())), damaged);
        // After the rewrite the good value read from the damaged file is still there, next to the
        // new one.
        QCOMPARE(reg.GetText(QStringLiteral("Good")), QStringLiteral("yes"));
        QCOMPARE(reg.GetText(QStringLiteral("New")), QStringLiteral("v"));
    }

    // A UTF-16 file can name a key or a value with half a surrogate pair.
    // Such a line is damage: it is skipped, not read as a name that the
    // UTF-8 rewrite would turn into another one.
    void loneSurrogateNamesAreDamage()
    {
        // The first key has one good value and one whose name holds a lone high surrogate; the
        // second key's own name ends in a lone low surrogate, so it and its value must be dropped
        // together.
        const QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                            "[HKEY_LOCAL_MACHINE\\Good]\r\n\"Kept\"=\"yes\"\r\n\"Bad")
                             + QChar(0xD8D8) + QStringLiteral("\"=\"no\"\r\n\r\n[HKEY_LOCAL_MACHINE\\Bad")
                             + QChar(0xDC00) + QStringLiteral("]\r\n\"InBadKey\"=\"no\"\r\n");
        // FF FE is the UTF-16LE byte order mark; the QString's code units follow as raw bytes, so
        // the lone surrogates reach the parser unchanged.
        QByteArray bytes("\xFF\xFE");
        bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        const RegDocument doc = RegDocument::parse(bytes);
        QVERIFY(doc.damaged());
        // Only the Good key remains, holding only the value with a whole name.
        QCOMPARE(doc.keys().size(), 1);
        const RegKey *good = doc.findKey(QStringLiteral("HKEY_LOCAL_MACHINE\\Good"));
        QVERIFY(good);
        QCOMPARE(good->values().size(), 1);
        QCOMPARE(good->values().first().name, QStringLiteral("Kept"));
        // Serializing the cleaned document and parsing it again must give an undamaged file with
        // the same single key, so the rewrite carries none of the damage forward.
        const RegDocument again = RegDocument::parse(doc.serialize());
        QVERIFY(!again.damaged());
        QCOMPARE(again.keys().size(), 1);
    }

    // Twenty bytes opening with NUL and control bytes, then stray brackets and a quote with an
    // equals sign; the reader must find no key and no value and simply give nothing back.
    void notRegFormatDoesNotCrash()
    {
        TestEnvironment env;
        QFile f(env.settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x00\x01\x02 binary junk [[[ \"=\"", 20));
        f.close();
        RegistryRoutines reg;
        reg.Subkey = QStringLiteral("General");
        QVERIFY(!reg.KeyExists());
        QVERIFY(!reg.GetRegistryValue(QStringLiteral("x")).isValid());
    }

    // The parsed header has no values and is not damage; findKey finds the key by a lower-case
    // path, so key paths compare without regard to case.
    void serializedFormIsRegExport()
    {
        RegDocument doc = RegDocument::parse("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n");
        QVERIFY(!doc.damaged());
        // The four bytes 1f 00 00 00 hold the dword low byte first, so it must serialize as
        // 0000001f: eight hex digits, then the blank line that ends each key.
        doc.findKey(QStringLiteral("hkey_local_machine\\a"))
            ->set(RegValue{QStringLiteral("N"), RegType::Dword, QByteArray("\x1f\0\0\0", 4)});
        QCOMPARE(doc.serialize(), QByteArray("Windows Registry Editor Version 5.00\r\n\r\n"
                                             "[HKEY_LOCAL_MACHINE\\A]\r\n\"N\"=dword:0000001f\r\n\r\n"));
    }

    // Each text holds something a plain quoted line cannot carry as it is: line breaks, control
    // characters, a Unicode line separator, a lone surrogate, a character needing a surrogate
    // pair, and a trailing backslash, which on a line end reads as a continuation.
    void valuesThatCannotStandOnOneLineRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("CR LF") << QStringLiteral("notify-send \"done\"\r\nsecond line");
        QTest::newRow("lone LF and tab") << QStringLiteral("a\nb\tc");
        QTest::newRow("control characters") << QStringLiteral("x\x01y\x1b[0m\x7fz");
        QTest::newRow("line separator") << QStringLiteral("a\u2028b");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("tail");
        QTest::newRow("pair outside the basic plane") << QStringLiteral("clip \U0001F3AC");
        QTest::newRow("trailing backslash") << QStringLiteral("C:\\\\");
    }

    // A value written by the program never damages the file: what cannot
    // stand on a quoted line is written as hex(1) and reads back exactly.
    void valuesThatCannotStandOnOneLineRoundTrip()
    {
        QFETCH(QString, text);
        TestEnvironment env;
        RegistryRoutines reg;
        reg.Subkey = QStringLiteral("Events");
        QVERIFY(reg.SetRegistryValue(QStringLiteral("txtAppNotice"), text, RegistryRoutines::REG_SZ));
        // A second value written after the first, and read back, checks that the first one's
        // stored form does not run into the entry after it.
        QVERIFY(reg.SetRegistryValue(QStringLiteral("chkNoticeApp"), QStringLiteral("1"), RegistryRoutines::REG_SZ));
        QCOMPARE(reg.GetText(QStringLiteral("txtAppNotice")), text);
        QCOMPARE(reg.GetText(QStringLiteral("chkNoticeApp")), QStringLiteral("1"));
        const QByteArray bytes = TestFiles::readAll(env.settingsFile());
        // The file must parse undamaged and no backup may appear, since a backup would mean the
        // program's own write had looked like damage.
        QVERIFY(!RegDocument::parse(bytes).damaged());
        QCOMPARE(QDir(env.root()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files), QStringList());
    }

    // A settings file in the Windows code page keeps its characters when the
    // program rewrites it (as UTF-8), and is not taken for a damaged one.
    void codePageFileKeepsItsCharacters()
    {
        // Appends raw bytes that are not valid UTF-8 after the environment's existing text; the
        // reader must decode them as the Windows code page into the expected string.
        TestEnvironment env;
        QFile f(env.settingsFile());
        QVERIFY(f.open(QIODevice::Append));
        f.write(keyLine(QStringLiteral("IDv Tags")).toLatin1()
                + "\"txtIDvTitle\"=\"Caf\xe9 \xfc"
                  "ber 5\x80\"\r\n");
        f.close();
        const QString expected = QStringLiteral("Caf\u00e9 \u00fcber 5\u20ac");
        RegistryRoutines reg;
        reg.Subkey = QStringLiteral("IDv Tags");
        QCOMPARE(reg.GetText(QStringLiteral("txtIDvTitle")), expected);
        // Writing another value rewrites the whole file; the title must still read the same, and
        // the byte search checks that it is now stored as UTF-8.
        QVERIFY(reg.SetRegistryValue(QStringLiteral("txtIDvAuthor"), QStringLiteral("\u00e9"), 1));
        QCOMPARE(reg.GetText(QStringLiteral("txtIDvTitle")), expected);
        QVERIFY(TestFiles::readAll(env.settingsFile()).contains(expected.toUtf8()));
        QCOMPARE(QDir(env.root()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files), QStringList());
    }

    // A damaged file is copied aside before the first rewrite, and only then.
    void damagedFileIsBackedUpOnce()
    {
        // Appends damaged lines to Events, then writes three times to General; only the first
        // write may copy the file aside.
        TestEnvironment env;
        QFile f(env.settingsFile());
        QVERIFY(f.open(QIODevice::Append));
        f.write(keyLine(QStringLiteral("Events")).toLatin1() + "\"broken\"=dword:12\r\nnot a line\r\n");
        f.close();
        const QByteArray damaged = TestFiles::readAll(env.settingsFile());
        RegistryRoutines reg;
        reg.Subkey = QStringLiteral("General");
        for (int i = 0; i < 3; ++i)
            QVERIFY(reg.SetRegistryValue(QStringLiteral("V"), QString::number(i), 1));
        const QStringList backups = QDir(env.root()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files);
        QCOMPARE(backups.size(), 1);
        // The one backup holds exactly the bytes the file had before any write.
        QCOMPARE(TestFiles::readAll(env.root() + QLatin1Char('/') + backups.first()), damaged);
        // The last of the three writes is the value that stays.
        QCOMPARE(reg.GetText(QStringLiteral("V")), QStringLiteral("2"));
    }

    // Every read in the process shares one parse until the file changes,
    // whoever changes it.
    void parseIsSharedUntilTheFileChanges()
    {
        TestEnvironment env;
        env.writeSettings(keyLine(QStringLiteral("General")) + QStringLiteral("\"MainScen\"=\"one\"\r\n"));
        RegistryRoutines reg;
        reg.Subkey = QStringLiteral("General");
        QCOMPARE(reg.GetText(QStringLiteral("MainScen")), QStringLiteral("one"));
        // Taken after a first read, so the baseline already counts the parse that read needed.
        const quint64 first = SettingsFile::parseCount();
        // Fifty KeyExists calls and fifty reads through new objects must all reuse that parse,
        // leaving the count unchanged.
        for (int i = 0; i < 50; ++i) {
            QVERIFY(reg.KeyExists());
            QCOMPARE(RegistryRoutines(reg.KeyRoot, QStringLiteral("General")).GetText(QStringLiteral("MainScen")),
                     QStringLiteral("one"));
        }
        QCOMPARE(SettingsFile::parseCount(), first);
        // Another program rewrites it with a value of the same length.
        env.writeSettings(keyLine(QStringLiteral("General")) + QStringLiteral("\"MainScen\"=\"two\"\r\n"));
        // Two reads after the change must cost exactly one more parse: the first notices the new
        // file, the second reuses its result.
        QCOMPARE(reg.GetText(QStringLiteral("MainScen")), QStringLiteral("two"));
        QCOMPARE(reg.GetText(QStringLiteral("MainScen")), QStringLiteral("two"));
        QCOMPARE(SettingsFile::parseCount(), first + 1);
    }

    // Puts a FIFO where the settings file belongs; opening a FIFO for reading blocks until a
    // writer appears, so the timer checks that the reader gives up at once, returns the default
    // and reports the FIFO as not a regular file.
    void settingsFileThatIsNoFileIsReported()
    {
        TestEnvironment env;
        QFile::remove(env.settingsFile());
        QCOMPARE(::mkfifo(QFile::encodeName(env.settingsFile()).constData(), 0600), 0);
        QElapsedTimer timer;
        timer.start();
        RegistryRoutines reg;
        reg.Subkey = QStringLiteral("General");
        QVERIFY(!reg.KeyExists());
        QCOMPARE(reg.GetText(QStringLiteral("MainScen"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(SettingsFile::problem(env.settingsFile()), QStringLiteral("it is not a regular file"));
        QVERIFY(timer.elapsed() < 5000);
    }
};

// Runs the slots under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
