/*
 * Checks the reading and writing of the items list file, a run of <ITEM> records of tagged fields
 * ending in CR LF. The checks go through ListFile directly and through ItemsGrid, which keeps the
 * path it loaded and saves back to it. The record helper builds well-formed records, and source()
 * creates real media files, because reading drops any record whose Source is not an existing file.
 * One temporary folder, m_dir, lives as long as the test object, so each slot writes its files
 * there under its own names. ScriptedDialogs collects the messages the grid shows, so refusals can
 * be checked as text.
 */
#include "base/StoredFile.h"
#include "lists/ItemsGrid.h"
#include "lists/ListFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A complete record as the list file holds it; `source` must exist for the
// record to be read back.
QByteArray record(const QString &source, const QByteArray &name, const QByteArray &info = "Video: h264\r\nAudio: aac",
                  const QByteArray &progress = "Ready.", const QByteArray &type = "2")
{
    // The field order here matches what a save writes, so a file built from these records comes
    // back byte for byte. Range follows Source rather than sitting at its column position.
    return "<ITEM><Inc>1</Inc><Type>" + type + "</Type><Item Name>" + name
           + "</Item Name><Time>00:01:05</Time>"
             "<Size>5.35 MB</Size><Progress>"
           + progress + "</Progress><Source>" + source.toUtf8()
           + "</Source>"
             "<Range>All</Range><RangeAll>1</RangeAll><RangeStart></RangeStart><RangeLen></RangeLen>"
             "<RangeMB></RangeMB><Info>"
           + info
           + "</Info><TagTitle>T</TagTitle><TagAuth>A</TagAuth>"
             "<TagComment>C</TagComment><VidCodec>h264</VidCodec><VidResolution>320x240</VidResolution>"
             "<VidFPS>25</VidFPS><VidBitrate>800 kb/s</VidBitrate><AudCodec>aac</AudCodec>"
             "<AudSamples>44100 Hz</AudSamples><AudBitrate>128 kb/s</AudBitrate><AudChannels>2</AudChannels>"
             "<COL_PERCENT>0</COL_PERCENT></ITEM>";
}

} // namespace

class TestListFile : public QObject
{
    Q_OBJECT

private:
    // Shared by every slot, so each slot uses its own file names. The folder is removed together
    // with the test object.
    QTemporaryDir m_dir;

    QString source(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        // A failed write records a failure for the current slot, but the path is still returned.
        if (!TestFiles::writeBytes(path, "media"))
            QTest::qFail(qPrintable(QStringLiteral("cannot write ") + path), __FILE__, __LINE__);
        return path;
    }

private slots:
    void readTextFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // Reading drops one final CR LF and turns a bare LF into CR LF, yet a file holding only CR
        // LF keeps it. Missing files and folders read as an empty string.
        QTest::newRow("lone CR LF") << QByteArray("\r\n") << "\r\n";
        QTest::newRow("one line") << QByteArray("abc\r\n") << "abc";
        QTest::newRow("no final line end") << QByteArray("abc") << "abc";
        QTest::newRow("two lines") << QByteArray("a\r\nb\r\n") << "a\r\nb";
        QTest::newRow("LF read as CR LF") << QByteArray("a\nb\n") << "a\r\nb";
        QTest::newRow("empty file") << QByteArray() << "";
    }

    void readTextFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const QString path = m_dir.filePath(QStringLiteral("read.txt"));
        QVERIFY(TestFiles::writeBytes(path, bytes));
        QCOMPARE(ListFile::ReadTextFile(path), text);
        QCOMPARE(ListFile::ReadTextFile(m_dir.filePath(QStringLiteral("missing.txt"))), QString());
        QCOMPARE(ListFile::ReadTextFile(m_dir.path()), QString()); // a folder
    }

    void tagValue_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("rec");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "Time" << "<Time>00:01:00</Time>" << "00:01:00";
        QTest::newRow("tag with blank") << "Item Name" << "<Item Name>a b</Item Name>" << "a b";
        // The opening tag is matched together with its closing bracket, so looking up Range skips
        // <RangeAll>.
        QTest::newRow("Range is not RangeAll") << "Range" << "<RangeAll>1</RangeAll><Range>All</Range>" << "All";
        QTest::newRow("short record") << "A" << "<A>" << "";
        QTest::newRow("missing field") << "Source" << "<Time>1</Time>" << "";
        QTest::newRow("no closing tag") << "Time" << "<Time>00:01:00" << "";
        // The value ends at the first closing tag after the opening one, and a closing tag placed
        // before the opening tag is ignored. Tag names are case-sensitive, and values may hold CR
        // LF.
        QTest::newRow("closing text cuts the value") << "TagTitle" << "<TagTitle>a</TagTitle>b</TagTitle>" << "a";
        QTest::newRow("closing tag before opening") << "TagAuth" << "</TagAuth><TagAuth>x</TagAuth>" << "x";
        QTest::newRow("case-sensitive") << "time" << "<Time>1</Time>" << "";
        QTest::newRow("value with CR LF") << "Info" << "<Info>a\r\nb</Info>" << "a\r\nb";
    }

    void tagValue()
    {
        QFETCH(QString, tag);
        QFETCH(QString, rec);
        QFETCH(QString, value);
        QCOMPARE(ListFile::TagValue(tag, rec), value);
    }

    void byteExactRoundTrip()
    {
        const QString a = source(QStringLiteral("a.mp4"));
        const QString b = source(QStringLiteral("b ü.mp3"));
        const QByteArray bytes = record(a, "a.mp4")
                                 + record(b, "b ü.mp3", "Video: , , \r\nAudio: mp3, 44100, 128, STEREO", "Done.", "3")
                                 + "\r\n";
        const QString path = m_dir.filePath(QStringLiteral("round.flst"));
        QVERIFY(TestFiles::writeBytes(path, bytes));

        ItemsGrid grid;
        // LoadListFile returns the number of rows read, and rows count from 1. Inc 1 gives the
        // marked icon and Type 3 the audio icon.
        QCOMPARE(grid.LoadListFile(path), 2);
        const ItemsModel &m = *grid.model();
        QCOMPARE(m.CellIcon(1, ItemCol::Inc), int(ItemIcon::Marked));
        QCOMPARE(m.CellIcon(2, ItemCol::Type), int(ItemIcon::Audio));
        QCOMPARE(m.CellText(2, ItemCol::File), QStringLiteral("b ü.mp3"));
        QCOMPARE(m.CellText(2, ItemCol::FileInfo), QStringLiteral("Video: , , \r\nAudio: mp3, 44100, 128, STEREO"));
        QCOMPARE(m.CellText(2, ItemCol::Progress), QStringLiteral("Done.")); // state kept, bar empty
        QCOMPARE(m.CellText(2, ItemCol::Percent), QStringLiteral("0"));
        QCOMPARE(m.CellText(1, ItemCol::Source), a);
        QCOMPARE(m.CellText(1, ItemCol::Range), QStringLiteral("All"));
        QCOMPARE(m.CellText(1, ItemCol::AudioChannels), QStringLiteral("2"));
        // After loading, the first row is selected, and the grid remembers the path, so
        // SaveGridToFile needs no argument.
        QCOMPARE(grid.SelectedRow(), 1);

        QVERIFY(grid.SaveGridToFile());
        // Writing back must give the very same bytes, including the non-ASCII name in UTF-8 and
        // the final CR LF.
        QCOMPARE(TestFiles::readAll(path), bytes);
    }

    void everyFieldInOrder()
    {
        ItemRow item;
        // Columns 3 to 25 get v3 to v25, so the expected text shows where each column lands. Range
        // (v6) is written after Source (v8), and Progress (v7) comes just before Source.
        for (int column = 3; column <= 25; ++column)
            item[column] = QStringLiteral("v%1").arg(column);
        item.incIcon = 0;
        item.typeIcon = 2;
        const QString rec = ListFile::BuildRecord(item);
        QCOMPARE(rec, QStringLiteral("<ITEM><Inc>0</Inc><Type>2</Type><Item Name>v3</Item Name><Time>v4</Time>"
                                     "<Size>v5</Size><Progress>v7</Progress><Source>v8</Source><Range>v6</Range>"
                                     "<RangeAll>v9</RangeAll><RangeStart>v10</RangeStart><RangeLen>v11</RangeLen>"
                                     "<RangeMB>v12</RangeMB><Info>v13</Info><TagTitle>v14</TagTitle>"
                                     "<TagAuth>v15</TagAuth><TagComment>v16</TagComment><VidCodec>v17</VidCodec>"
                                     "<VidResolution>v18</VidResolution><VidFPS>v19</VidFPS>"
                                     "<VidBitrate>v20</VidBitrate><AudCodec>v21</AudCodec>"
                                     "<AudSamples>v22</AudSamples><AudBitrate>v23</AudBitrate>"
                                     "<AudChannels>v24</AudChannels><COL_PERCENT>v25</COL_PERCENT></ITEM>"));
    }

    void emptyListIsLoneLineEnd()
    {
        const QString path = m_dir.filePath(QStringLiteral("empty.flst"));
        ItemsModel model;
        QVERIFY(ListFile::SaveGridToFile(model, path));
        // An empty model saves as a lone CR LF, which reads back as zero rows, the same as a file
        // that was never written.
        QCOMPARE(TestFiles::readAll(path), QByteArray("\r\n"));
        QCOMPARE(ListFile::LoadListFile(model, path), 0);
        QCOMPARE(ListFile::LoadListFile(model, m_dir.filePath(QStringLiteral("never-written.flst"))), 0);
        QCOMPARE(model.Rows(), 0);
    }

    void missingSourceIsDropped()
    {
        const QString a = source(QStringLiteral("keep1.avi"));
        const QString gone = source(QStringLiteral("gone.avi"));
        const QString c = source(QStringLiteral("keep2.avi"));
        const QString path = m_dir.filePath(QStringLiteral("three.flst"));
        QVERIFY(TestFiles::writeBytes(path, record(a, "keep1.avi") + record(gone, "gone.avi") + record(c, "keep2.avi")
                                                + "\r\n"));
        // The source is deleted after the list is written, so its record is well-formed but points
        // at nothing.
        QVERIFY(QFile::remove(gone));
        ItemsGrid grid;
        QCOMPARE(grid.LoadListFile(path), 2);
        QCOMPARE(grid.model()->CellText(2, ItemCol::File), QStringLiteral("keep2.avi"));
        // Loading reports 2 rows but leaves all 3 records in the file; only the later save writes
        // the list without the dropped one.
        QCOMPARE(TestFiles::readAll(path).count("<ITEM>"), 3); // reading never rewrites
        QVERIFY(grid.SaveGridToFile());
        QCOMPARE(TestFiles::readAll(path), record(a, "keep1.avi") + record(c, "keep2.avi") + "\r\n");
    }

    void damagedFilesReadWhatTheyCan_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rows");
        const QString s = m_dir.filePath(QStringLiteral("damaged-src.avi"));
        const QByteArray good = record(s, "ok");
        QTest::newRow("random text") << QByteArray("lorem ipsum <ITEM <Source> \x01\x02 </ITEM>") << 0;
        // Adding 9, the length of </Source>, keeps the whole Source, so the cut second record
        // still loads and gives 2 rows. Cutting 3 bytes before </Source> leaves a path that does
        // not exist, so only 1 row loads.
        QTest::newRow("truncated record") << good + good.left(good.indexOf("</Source>") + 9) << 2;
        QTest::newRow("cut inside Source") << good + good.left(good.indexOf("</Source>") - 3) << 1;
        QTest::newRow("record without Source") << good + QByteArray("<ITEM><Inc>1</Inc><Type>2</Type></ITEM>") << 1;
        QTest::newRow("non-numeric Type") << record(s, "x", "i", "Ready.", "video") << 1;
        QTest::newRow("invalid UTF-8") << QByteArray("\xff\xfe<ITEM>\xc3(") + good << 1;
        QTest::newRow("nothing but markers") << QByteArray("<ITEM><ITEM><ITEM></ITEM>") << 0;
        // A Source naming a folder is not a file, so this record is dropped as well.
        QTest::newRow("source is a folder") << record(m_dir.path(), "dir") << 0;
    }

    void damagedFilesReadWhatTheyCan()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rows);
        // The data slot only builds the path; the source file itself is made here, before loading.
        source(QStringLiteral("damaged-src.avi"));
        const QString path = m_dir.filePath(QStringLiteral("damaged.flst"));
        QVERIFY(TestFiles::writeBytes(path, bytes));
        ItemsModel model;
        QCOMPARE(ListFile::LoadListFile(model, path), rows);
        // Loading must never rewrite a damaged file.
        QCOMPARE(TestFiles::readAll(path), bytes);
        if (QByteArray(QTest::currentDataTag()) == "non-numeric Type")
            QCOMPARE(model.CellIcon(1, ItemCol::Type), int(ItemIcon::None));
    }

    void largeJunkFileDoesNotHang()
    {
        const QString path = m_dir.filePath(QStringLiteral("junk.flst"));
        // 20 MiB of 'x' with <ITEM> every 4096 bytes gives 20 * 1024 * 1024 / 4096 = 5120 markers.
        // That is the progress maximum expected, while no marker yields a row.
        QByteArray junk(20 * 1024 * 1024, 'x');
        for (qsizetype i = 0; i < junk.size(); i += 4096)
            junk.replace(i, 6, "<ITEM>");
        QVERIFY(TestFiles::writeBytes(path, junk));
        QElapsedTimer timer;
        timer.start();
        int lastMaximum = -1;
        ItemsModel model;
        QCOMPARE(ListFile::LoadListFile(model, path, [&](int, int maximum) { lastMaximum = maximum; }), 0);
        QCOMPARE(lastMaximum, int(junk.size() / 4096));
        QVERIFY2(timer.elapsed() < 30000, "reading a large damaged file took too long");
    }

    void writesNothingWithoutAFilePath()
    {
        ItemsModel model;
        // Each of these targets makes the save return false: an empty path, a path starting with
        // ##MAINITEMS, a folder, and a file under folders that do not exist. No file appears under
        // the ##MAINITEMS name.
        QVERIFY(!ListFile::SaveGridToFile(model, QString()));
        QVERIFY(!ListFile::SaveGridToFile(model, QStringLiteral("##MAINITEMS") + m_dir.path() + QLatin1Char('/')));
        QVERIFY(!ListFile::SaveGridToFile(model, m_dir.path()));
        QVERIFY(!ListFile::SaveGridToFile(model, m_dir.filePath(QStringLiteral("no/such/folder/x.flst"))));
        QVERIFY(!QFile::exists(QStringLiteral("##MAINITEMS") + m_dir.path()));
    }

    void progressReportsRowsAndRecords()
    {
        const QString s = source(QStringLiteral("many.avi"));
        QByteArray bytes;
        for (int i = 0; i < 600; ++i)
            bytes += record(s, QByteArray::number(i));
        const QString path = m_dir.filePath(QStringLiteral("many.flst"));
        QVERIFY(TestFiles::writeBytes(path, bytes + "\r\n"));
        QList<QPair<int, int>> calls;
        ItemsModel model;
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QCOMPARE(ListFile::LoadListFile(model, path, [&](int v, int m) { calls.append({v, m}); }), 600);
        // All 600 rows arrive in one rowsInserted signal. Progress is reported more than once and
        // ends at 600 of 600. Row 600 holds the record named 599 because rows count from 1.
        QCOMPARE(inserted.count(), 1); // one notification for the whole list
        QVERIFY(calls.size() >= 2);
        QCOMPARE(calls.last(), qMakePair(600, 600));
        QCOMPARE(model.CellText(600, ItemCol::File), QStringLiteral("599"));
    }

    // A list in the Windows code page reads with its characters, and the
    // program's rewrite (UTF-8) keeps them; no backup is made of a file
    // that was read correctly.
    void codePageListKeepsItsCharacters()
    {
        const QString s = source(QStringLiteral("caf\u00e9.avi"));
        const QString path = m_dir.filePath(QStringLiteral("cp.flst"));
        // The name is written as single bytes (e9, fc and 80), not as UTF-8. The source path is
        // swapped for its Latin-1 bytes so that the record still decodes to the existing file.
        QVERIFY(TestFiles::writeBytes(path, record(s, "caf\xe9 \xfc"
                                                      "ber 5\x80")
                                                    .replace(s.toUtf8(), s.toLatin1())
                                                + "\r\n"));
        ItemsModel model;
        QCOMPARE(ListFile::LoadListFile(model, path), 1);
        QCOMPARE(model.CellText(1, ItemCol::File), QStringLiteral("caf\u00e9 \u00fcber 5\u20ac"));
        QVERIFY(ListFile::SaveGridToFile(model, path));
        ItemsModel again;
        QCOMPARE(ListFile::LoadListFile(again, path), 1);
        QCOMPARE(again.CellText(1, ItemCol::File), QStringLiteral("caf\u00e9 \u00fcber 5\u20ac"));
        QCOMPARE(again.CellText(1, ItemCol::Source), s);
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("cp.flst.damaged-*")}, QDir::Files), QStringList());
    }

    void refusedListIsReportedAndNeverOverwritten_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("FIFO") << true;
        QTest::newRow("larger than the limit") << false;
    }

    void refusedListIsReportedAndNeverOverwritten()
    {
        QFETCH(bool, fifo);
        const QString path = m_dir.filePath(fifo ? QStringLiteral("fifo.flst") : QStringLiteral("huge.flst"));
        if (fifo) {
            // A FIFO and a file one byte over kMaxStoredFileSize are both refused: loading gives 0
            // rows and shows exactly one message.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(kMaxStoredFileSize + 1));
        }
        ScriptedDialogs dialogs;
        ItemsGrid grid;
        QCOMPARE(grid.LoadListFile(path), 0);
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY2(dialogs.messages().first().startsWith(QStringLiteral("Could not read the items list: it is ")),
                 qPrintable(dialogs.messages().first()));
        const QString s = source(QStringLiteral("new.avi"));
        ItemRow row;
        row[ItemCol::Source] = s;
        grid.model()->AppendRows({row});
        // With the list refused, saving fails and shows a second message even though the grid now
        // holds a row. The file keeps its size: 0 for the FIFO, and the limit plus one for the
        // large file.
        QVERIFY(!grid.SaveGridToFile());
        QCOMPARE(dialogs.messages().size(), 2);
        QVERIFY(dialogs.messages().last().startsWith(QStringLiteral("Could not save the items list: ")));
        QCOMPARE(QFileInfo(path).size(), fifo ? 0 : kMaxStoredFileSize + 1);
    }
};

QTEST_GUILESS_MAIN(TestListFile)
#include "tst_listfile.moc"
