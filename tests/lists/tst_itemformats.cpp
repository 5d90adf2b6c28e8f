/*
 * Data-driven Qt tests pin down the text helpers behind the list cells: byte sizes scaled by 1024
 * from bytes up to YB, seconds shown as h:mm:ss and parsed back, a padded total time, and percent
 * text. Each _data slot fills a table of rows that the slot of the same name fetches and compares.
 * The process-wide default locale is shared by all slots: the case setup fixes it to C, and the
 * locale test changes it and then restores it.
 */
#include "lists/ItemFormats.h"

#include <QLocale>
#include <QtTest>

class TestItemFormats : public QObject
{
    Q_OBJECT

private slots:
    // The C locale makes '.' the decimal separator, which every expected text in the other slots
    // relies on.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void sizeLadder_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0 bytes";
        QTest::newRow("512") << 512.0 << "512 bytes";
        QTest::newRow("999 is still bytes") << 999.0 << "999 bytes";
        // A unit is kept while the scaled value is at most 999; otherwise it is divided again.
        // 1000 bytes become 1000 / 1024 = 0.977 KB, shown with two decimals as 0.98 KB.
        QTest::newRow("1000 is KB with two decimals") << 1000.0 << "0.98 KB";
        QTest::newRow("41.2 KB") << 41.2 * 1024 << "41.2 KB";
        QTest::newRow("exactly 999 KB") << 999.0 * 1024 << "999 KB";
        // One byte over 999 KB is 999.001 KB, which is above 999, so the value moves to MB: 0.9756
        // MB rounds to 0.98 MB.
        QTest::newRow("just above 999 KB") << 999.0 * 1024 + 1 << "0.98 MB";
        QTest::newRow("5.35 MB") << 5.35 * 1024 * 1024 << "5.35 MB";
        QTest::newRow("10 MB one decimal") << 10.0 * 1024 * 1024 << "10.0 MB";
        // Values below 10 get two decimals, below 100 one decimal, and from 100 none. So 99.94 KB
        // shows as 99.9, 100.5 rounds to even as 100, and 101.5 as 102.
        QTest::newRow("99.95 rounds in one decimal") << 99.94 * 1024 << "99.9 KB";
        QTest::newRow("100 whole") << 100.0 * 1024 << "100 KB";
        QTest::newRow("half to even down") << 100.5 * 1024 << "100 KB";
        QTest::newRow("half to even up") << 101.5 * 1024 << "102 KB";
        QTest::newRow("GB") << 2.5 * 1024 * 1024 * 1024 << "2.50 GB";
        QTest::newRow("TB") << 3.0 * std::pow(1024.0, 4) << "3.00 TB";
        QTest::newRow("PB") << 150.0 * std::pow(1024.0, 5) << "150 PB";
        QTest::newRow("EB") << 1.0 * std::pow(1024.0, 6) << "1.00 EB";
        QTest::newRow("ZB") << 12.0 * std::pow(1024.0, 7) << "12.0 ZB";
        QTest::newRow("YB") << 5.0 * std::pow(1024.0, 8) << "5.00 YB";
        QTest::newRow("beyond YB stays YB") << 5000.0 * std::pow(1024.0, 8) << "5000 YB";
    }

    void sizeLadder()
    {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        QCOMPARE(SizeText(bytes), text);
    }

    void sizeUsesLocaleDecimalSeparator()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(SizeText(5.35 * 1024 * 1024), QStringLiteral("5,35 MB"));
        QCOMPARE(SizeText(41.2 * 1024), QStringLiteral("41,2 KB"));
        QCOMPARE(SizeText(500.0 * 1024), QStringLiteral("500 KB"));
        // Restoring the C default keeps later slots, which share the process locale, on '.'
        // separators.
        QLocale::setDefault(QLocale::c());
    }

    void secondsAsTimeString_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0:00:00";
        QTest::newRow("5:07") << qint64(307) << "0:05:07";
        QTest::newRow("noon") << qint64(12 * 3600) << "12:00:00";
        QTest::newRow("over a day") << qint64(100 * 3600 + 59) << "100:00:59";
        // A negative count prints as zero time, not with a minus sign.
        QTest::newRow("negative") << qint64(-5) << "0:00:00";
    }

    void secondsAsTimeString()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(SecondsAsTimeString(seconds), text);
    }

    void timeTextToSeconds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");
        // Parsing needs exactly three parts with the minutes in range: 01:02:03 gives 3600 + 120 +
        // 3 = 3723. Two parts, out-of-range minutes, a negative hour or words all give 0.
        QTest::newRow("HH:mm:ss") << "01:02:03" << qint64(3723);
        QTest::newRow("one-digit hour") << "0:05:07" << qint64(307);
        QTest::newRow("long hours") << "30:00:00" << qint64(108000);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("words") << "n/a" << qint64(0);
        QTest::newRow("two parts") << "05:07" << qint64(0);
        QTest::newRow("minutes out of range") << "00:75:00" << qint64(0);
        QTest::newRow("negative") << "-1:00:00" << qint64(0);
    }

    void timeTextToSeconds()
    {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        QCOMPARE(TimeTextToSeconds(text), seconds);
    }

    void totalTimeTextPadsToEight()
    {
        // Unlike SecondsAsTimeString, the hour is padded to two digits, so 307 seconds reads
        // 00:05:07. Hours above 99 keep all their digits.
        QCOMPARE(TotalTimeText(307), QStringLiteral("00:05:07"));
        QCOMPARE(TotalTimeText(0), QStringLiteral("00:00:00"));
        QCOMPARE(TotalTimeText(12 * 3600), QStringLiteral("12:00:00"));
        QCOMPARE(TotalTimeText(100 * 3600), QStringLiteral("100:00:00"));
    }

    void percentText_data()
    {
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("text");
        // A value that rounds to zero, such as 0.4, prints only the sign. A comma is accepted as
        // the decimal mark, so 12,7 rounds to 13.
        QTest::newRow("zero prints no digits") << "0" << "%";
        QTest::newRow("whole") << "45" << "45%";
        QTest::newRow("rounds half up") << "45.5" << "46%";
        QTest::newRow("rounds down") << "0.4" << "%";
        QTest::newRow("hundred") << "100" << "100%";
        QTest::newRow("comma decimal") << "12,7" << "13%";
        QTest::newRow("not a number") << "abc" << "%";
    }

    void percentText()
    {
        QFETCH(QString, percent);
        QFETCH(QString, text);
        QCOMPARE(PercentText(percent), text);
    }
};

QTEST_GUILESS_MAIN(TestItemFormats)
#include "tst_itemformats.moc"
