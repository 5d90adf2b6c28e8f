// Settings file benchmark: generates a settings file of 100,000 values
// (strings, numbers, text with line breaks) and prints how long one parse
// takes, how long a read through the shared parse takes once the file is
// parsed, and how long one locked write of a value takes. The readers are
// compiled into this program with optimisation whatever the build type, so
// a Debug build measures what users run. Not run by CTest.
#include "base/RegFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

constexpr int kValues = 100000;
constexpr int kPerKey = 1000;

QByteArray generate()
{
    RegDocument doc;
    for (int i = 0; i < kValues; ++i) {
        RegKey &key = doc.addKey(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Bench\\Key%1").arg(i / kPerKey));
        RegValue v;
        v.name = QStringLiteral("Value%1").arg(i);
        if (i % 3 == 0) {
            v.type = RegType::Dword;
            v.data = QByteArray(4, char(i & 0xFF));
        } else {
            v.type = RegType::Sz;
            const QString text = i % 3 == 1 ? QStringLiteral("C:\\Media\\clip %1.avi").arg(i)
                                            : QStringLiteral("line one\r\nline two %1").arg(i);
            v.data = regStringBytes(text);
        }
        key.set(v);
    }
    return doc.serialize();
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.reg"));
    const QByteArray bytes = generate();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
    }
    std::printf("settings file: %d values, %.1f MB\n", kValues, double(bytes.size()) / (1024.0 * 1024.0));

    QElapsedTimer t;
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        t.start();
        const RegDocument doc = RegDocument::parse(bytes);
        best = std::min(best, msSince(t));
        if (doc.damaged())
            return 1;
    }
    std::printf("parse (best of 5):                   %8.1f ms\n", best);

    const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Bench\\Key50");
    // The reader keeps bytes aside while the file is younger than its
    // clock's tick; wait that out so the shared parse is measured.
    QThread::msleep(300);
    t.start();
    const auto first = SettingsFile::load(path);
    std::printf("first read (read file + parse):      %8.1f ms\n", msSince(t));
    t.start();
    int found = 0;
    for (int i = 0; i < 1000; ++i) {
        const auto doc = SettingsFile::load(path);
        const RegKey *k = doc ? doc->findKey(key) : nullptr;
        found += k && k->find(QStringLiteral("Value%1").arg(50000 + i % kPerKey)) ? 1 : 0;
    }
    std::printf("later read (shared parse), each:     %8.3f ms\n", msSince(t) / 1000.0);
    t.start();
    const SaveResult written = SettingsFile::update(path, [&](RegDocument &doc) {
        RegValue v{QStringLiteral("Value50001"), RegType::Sz, regStringBytes(QStringLiteral("changed"))};
        doc.addKey(key).set(v);
        return true;
    });
    std::printf("one locked write (parse + save):     %8.1f ms%s\n", msSince(t),
                written ? "" : qPrintable(QStringLiteral(" (FAILED: ") + written.reason + QLatin1Char(')')));
    std::printf("parses in this process: %llu\n", static_cast<unsigned long long>(SettingsFile::parseCount()));
    return first && found == 1000 && written ? 0 : 1;
}
