/*
 * Exercises RegistryRoutines against a settings file in .reg export text that each TestEnvironment
 * prepares. The tests cover reads of every value type, defaults for missing values and keys, and
 * round-trip writes read back by a second instance. They also cover refused writes that must leave
 * the file byte-for-byte unchanged, interleaved writers, damaged and non-.reg input, and
 * RegDocument serialization on its own. Every test that touches the file builds its
 * TestEnvironment before any RegistryRoutines, and its assertions rely on those instances reading
 * that environment's settings file.
 */
#include "core/RegistryRoutines.h"
#include "platform/RegFile.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestRegistry : public QObject
{
    Q_OBJECT

private:
    // Builds a key header line under HKEY_LOCAL_MACHINE for the given subkey, ending in CRLF like
    // the rest of the .reg text written in these tests.
    static QString keyLine(const QString &sub)
    {
        return QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Delvantic\\Quorvane\\") + sub + QStringLiteral("]\r\n");
    }
    // Returns the whole file as raw bytes for byte-exact comparisons; a missing file fails to open
    // and yields an empty array instead of an error.
    static QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    // Writes one value of each .reg form and checks each decoded QVariant: a quoted string with
    // escapes, a dword, hex with a backslash line continuation, hex(2), hex(7), and the @ default
    // value.
    void readsEveryType()
    {
        TestEnvironment env;
        // The expandable value refers to this variable, so the read result shows whether %...%
        // expansion ran.
        qputenv("QUORVANE_TEST_VAR", "expanded");
        // "%QUORVANE_TEST_VAR%\x" in UTF-16LE, and "one\0two\0\0".
        QString expand;
        // Each character becomes its code as two lowercase hex digits followed by a 00 high byte;
        // for example '%' (0x25) gives "25,00,". This only holds for characters below U+0100.
        for (QChar c : QStringLiteral("%QUORVANE_TEST_VAR%/x"))
            expand += QStringLiteral("%1,00,").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        // Closing two-byte UTF-16 terminator.
        expand += QStringLiteral("00,00");
        env.writeSettings(keyLine(QStringLiteral("General"))
                          + QStringLiteral("\"Text\"=\"a \\\"quoted\\\" C:\\\\path\"\r\n"
                                           "\"Number\"=dword:ffffffff\r\n"
                                           "\"Bytes\"=hex:01,ff,\\\r\n  10\r\n"
                                           "\"Expand\"=hex(2):")
                          + expand
                          + QStringLiteral("\r\n\"Multi\"=hex(7):6f,00,6e,00,65,00,00,00,74,00,77,00,6f,00,00,00,00,00\r\n"
                                           "@=\"default\"\r\n"));
        RegistryRoutines reg;
        reg.Subkey = QStringLiteral("General");
        QCOMPARE(reg.GetRegistryValue(QStringLiteral("Text")).toString(), QStringLiteral("a \"quoted\" C:\\path"));
        // dword:ffffffff is the full 32-bit pattern, so toInt reads it back as -1.
        QCOMPARE(reg.GetRegistryValue(QStringLiteral("Number")).toInt(), -1);
        // The backslash-CRLF continuation joins the indented next line, so the value has three
        // bytes, not two.
        QCOMPARE(reg.GetRegistryValue(QStringLiteral("Bytes")).toByteArray(), QByteArray("\x01\xff\x10", 3));
        QCOMPARE(reg.GetRegistryValue(QStringLiteral("Expand")).toString(), QStringLiteral("expanded/x"));
        // A multi-string reads back as its first string only.
        QCOMPARE(reg.GetRegistryValue(QStringLiteral("Multi")).toString(), QStringLiteral("one"));
        // An empty name selects the @ default value.
        QCOMPARE(reg.GetRegistryValue(QString()).toString(), QStringLiteral("default"));
        // Value names compare without regard to case, like the registry.
        QCOMPARE(reg.GetRegistryValue(QStringLiteral("number")).toInt(), -1);
    }

    // A missing value, a missing subkey and a missing file all fall back: with no default the
    // result is an invalid QVariant, with one the default comes back unchanged. The first
    // KeyExists check expects the environment's initial file to contain General.
    void missingGivesDefault()
    {
        TestEnvironment env;
        RegistryRoutines reg;
        reg.Subkey = QStringLiteral("General");
        QVERIFY(reg.KeyExists());
        QVERIFY(!reg.GetRegistryValue(QStringLiteral("Nothing")).isValid());
        QCOMPARE(reg.GetRegistryValue(QStringLiteral("Nothing"), QStringLiteral("A General")).toString(),
                 QStringLiteral("A General"));
        reg.Subkey = QStringLiteral("Missing");
        QVERIFY(!reg.KeyExists());
        QCOMPARE(reg.GetRegistryValue(QStringLiteral("x"), 5).toInt(), 5);
        // With the file deleted, even a subkey that existed is no longer found, and GetText
        // returns its default.
        QFile::remove(env.settingsFile());
        reg.Subkey = QStringLiteral("General");
        QVERIFY(!reg.KeyExists());
        QCOMPARE(reg.GetText(QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));
    }

    // Each row gives a type code, the value written and what a read returns; the codes match the
    // row names (1 sz, 2 expand, 3 binary, 4 dword, 7 multi).
    void writesRoundTrip_data()
    {
        QTest::addColumn<int>("dtype");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("readBack");
        QTest::newRow("sz") << 1 << QVariant(QStringLiteral("x \"y\" \\z ü")) << QVariant(QStringLiteral("x \"y\" \\z ü"));
        QTest::newRow("expand") << 2 << QVariant(QStringLiteral("plain")) << QVariant(QStringLiteral("plain"));
        QTest::newRow("binary") << 3 << QVariant(QByteArray("\x00\x01\xfe", 3)) << QVariant(QByteArray("\x00\x01\xfe", 3));
        // A negative value near the 32-bit minimum checks that the sign survives the round trip.
        QTest::newRow("dword") << 4 << QVariant(-2147483633) << QVariant(-2147483633);
        // A list writes both strings, but only the first is read back, as with Multi above.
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
        QVERIFY(reg.SetRegistryValue(QStringLiteral("V"), value, dtype));
        QCOMPARE(reg.GetRegistryValue(QStringLiteral("V")), readBack);
        // Another reader sees the same file.
        RegistryRoutines other(QStringLiteral("SOFTWARE\\Delvantic\\Quorvane"), QStringLiteral("Events"));
        QCOMPARE(other.GetRegistryValue(QStringLiteral("V")), readBack);
    }

    // Writes to a subkey absent from the file, with type codes 5 and 0, and to a deleted file must
    // all return false. The first three must leave the file's bytes unchanged, and the last must
    // not create the file.
    void refusedWrites()
    {
        TestEnvironment env;
        // Snapshot taken before any attempt, so the later comparison covers all three refused
        // writes.
        const QByteArray before = fileBytes(env.settingsFile());
        RegistryRoutines reg;
        reg.Subkey = QStringLiteral("NoSuchKey");
        QVERIFY(!reg.SetRegistryValue(QStringLiteral("V"), QStringLiteral("x"), 1));
        reg.Subkey = QStringLiteral("General");
        QVERIFY(!reg.SetRegistryValue(QStringLiteral("V"), QStringLiteral("x"), 5));
        QVERIFY(!reg.SetRegistryValue(QStringLiteral("V"), QStringLiteral("x"), 0));
        QCOMPARE(fileBytes(env.settingsFile()), before);
        QFile::remove(env.settingsFile());
        QVERIFY(!reg.SetRegistryValue(QStringLiteral("V"), QStringLiteral("x"), 1));
        QVERIFY(!QFile::exists(env.settingsFile()));
    }

    // Two instances alternate writes to different subkeys of the one file. Each must see all ten
    // of its values afterwards, so neither write drops the other's, and no .lock file may remain
    // beside the settings once the writes return.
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

    // Mixes valid lines with an unterminated string, a non-hex dword, a stray line and an unclosed
    // key header. Valid values before and after the bad lines must still be read, and the bad ones
    // must read as invalid.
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
        // Kept so the backup copy can be compared byte for byte.
        const QByteArray damaged = fileBytes(env.settingsFile());
        RegistryRoutines reg;
        reg.Subkey = QStringLiteral("General");
        QCOMPARE(reg.GetText(QStringLiteral("Good")), QStringLiteral("yes"));
        QCOMPARE(reg.GetText(QStringLiteral("After")), QStringLiteral("still read"));
        QVERIFY(!reg.GetRegistryValue(QStringLiteral("Truncated")).isValid());
        QVERIFY(!reg.GetRegistryValue(QStringLiteral("BadNumber")).isValid());

        // The first write keeps a copy of the damaged file beside it.
        QVERIFY(reg.SetRegistryValue(QStringLiteral("New"), QStringLiteral("v"), 1));
        QDir dir(env.root());
        // Backup names carry a suffix after "damaged-", so they are matched by pattern; exactly
        // one must exist after a single write.
        const QStringList backups = dir.entryList({QStringLiteral("settings.reg.damaged-*")});
        QCOMPARE(backups.size(), 1);
        QCOMPARE(fileBytes(dir.filePath(backups.first())), damaged);
        // After the rewrite, values that were valid before survive alongside the new one.
        QCOMPARE(reg.GetText(QStringLiteral("Good")), QStringLiteral("yes"));
        QCOMPARE(reg.GetText(QStringLiteral("New")), QStringLiteral("v"));
    }

    void notRegFormatDoesNotCrash()
    {
        TestEnvironment env;
        QFile f(env.settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The explicit length of 20 keeps the leading NUL bytes, which would otherwise end the
        // data at zero length.
        f.write(QByteArray("\x00\x01\x02 binary junk [[[ \"=\"", 20));
        f.close();
        RegistryRoutines reg;
        reg.Subkey = QStringLiteral("General");
        QVERIFY(!reg.KeyExists());
        QVERIFY(!reg.GetRegistryValue(QStringLiteral("x")).isValid());
    }

    // Parses a minimal export header with one key, adds a dword value directly to the parsed key,
    // and checks the exact serialized text.
    void serializedFormIsRegExport()
    {
        RegDocument doc = RegDocument::parse("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n");
        QVERIFY(!doc.damaged());
        // The lowercase path finds the upper-case header, so key lookup ignores case; the dword's
        // four bytes are little-endian.
        doc.findKey(QStringLiteral("hkey_local_machine\\a"))->values << RegValue{QStringLiteral("N"), RegType::Dword,
                                                                               QByteArray("\x1f\0\0\0", 4)};
        // The bytes 1f,00,00,00 serialize as eight hex digits, 0000001f. Lines end in CRLF, and a
        // blank line follows each key's values.
        QCOMPARE(doc.serialize(), QByteArray("Windows Registry Editor Version 5.00\r\n\r\n"
                                             "[HKEY_LOCAL_MACHINE\\A]\r\n\"N\"=dword:0000001f\r\n\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
