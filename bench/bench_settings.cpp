// Settings file benchmark: generates a settings file of 100,000 values
// (strings, numbers, text with line breaks) and prints how long one parse
// takes, how long a read through the shared parse takes once the file is
// parsed, and how long one locked write of a value takes. Not run by CTest.
#include "core/RegistryRoutines.h"
#include "platform/RegFile.h"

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

    RegistryRoutines reg(QStringLiteral("SOFTWARE\\Bench"), QStringLiteral("Key50"));
    // The reader keeps bytes aside while the file is younger than its
    // clock's tick; wait that out so the shared parse is measured.
    QThread::msleep(300);
    t.start();
    const QString first = reg.GetText(QStringLiteral("Value50001"));
    std::printf("first read (read file + parse):      %8.1f ms\n", msSince(t));
    t.start();
    for (int i = 0; i < 1000; ++i)
        reg.GetText(QStringLiteral("Value%1").arg(50000 + i % kPerKey));
    std::printf("later read (shared parse), each:     %8.3f ms\n", msSince(t) / 1000.0);
    t.start();
    const bool written = reg.SetRegistryValue(QStringLiteral("Value50001"), QStringLiteral("changed"), 1);
    std::printf("one locked write (parse + save):     %8.1f ms%s\n", msSince(t), written ? "" : " (FAILED)");
    std::printf("parses in this process: %llu\n", static_cast<unsigned long long>(SettingsFile::parseCount()));
    return first.isEmpty() || !written ? 1 : 0;
}
