// Items list benchmark: builds lists of 1,000 and 10,000 items whose sources
// exist, saves each through the list file writer and loads it back into a
// fresh grid, printing the times. Not run by CTest.

#include "base/ProductProfile.h"
#include "lists/ItemsGrid.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>

#include <cstdio>

namespace {

// Every row gets the same texts except its file name, which carries n. Source points at a real
// file, so loading has an existing source for every item.
ItemRow sampleItem(const QString &source, int n)
{
    ItemRow item;
    item.incIcon = ItemIcon::Marked;
    item.typeIcon = ItemIcon::Video;
    item[ItemCol::File] = QStringLiteral("clip %1.avi").arg(n);
    item[ItemCol::Time] = QStringLiteral("00:01:30");
    item[ItemCol::Size] = QStringLiteral("12.5 MB");
    item[ItemCol::Range] = QStringLiteral("All");
    item[ItemCol::Progress] = QStringLiteral("Ready.");
    item[ItemCol::Source] = source;
    item[ItemCol::RangeAll] = QStringLiteral("1");
    item[ItemCol::FileInfo] = QStringLiteral("Video: mpeg4, 640x480, 25\r\nAudio: mp3, 44100 Hz, 128 kbps, STEREO");
    item[ItemCol::VideoCodec] = QStringLiteral("mpeg4");
    item[ItemCol::Percent] = QStringLiteral("0");
    return item;
}

void run(const TestEnvironment &env, const QString &source, int count)
{
    ItemsGrid grid;
    // The count in the name keeps the 1,000 and 10,000 lists in separate files. SaveGridToFile and
    // LoadListFile both use this path.
    grid.sListFile = env.path(QStringLiteral("bench-%1.flst").arg(count));
    QVector<ItemRow> rows;
    rows.reserve(count);
    for (int i = 1; i <= count; ++i)
        rows << sampleItem(source, i);
    // Rows are appended in one call before timing starts, so building the list is not measured.
    grid.model()->AppendRows(rows);

    QElapsedTimer timer;
    timer.start();
    const bool saved = grid.SaveGridToFile();
    const qint64 saveMs = timer.elapsed();

    ItemsGrid loaded;
    QTableView view; // a view attached, as in the main window
    view.setModel(loaded.model());
    int progressCalls = 0;
    timer.restart();
    // The callback only counts how often loading reports progress. read is the number of items
    // loaded, printed beside the count saved.
    const int read = loaded.LoadListFile(grid.sListFile, [&](int, int) { ++progressCalls; });
    const qint64 loadMs = timer.elapsed();

    // The size in KB uses integer division, so 1,500 bytes prints as 1.
    std::printf("%6d items: save %5lld ms (%s, %lld KB), load %5lld ms (%d items, %d progress calls)\n", count,
                static_cast<long long>(saveMs), saved ? "ok" : "FAILED",
                static_cast<long long>(QFile(grid.sListFile).size() / 1024), static_cast<long long>(loadMs), read,
                progressCalls);
}

} // namespace

int main(int argc, char *argv[])
{
    // This must be set before QApplication is created so that no display is needed; it replaces
    // any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEnvironment env;
    const QString source = env.path(QStringLiteral("source.avi"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // A one-byte file is enough for each item's source to exist. If the file cannot be created,
    // the benchmark ends with 1.
    file.write("x");
    file.close();
    for (int count : {1000, 10000})
        run(env, source, count);
    return 0;
}
