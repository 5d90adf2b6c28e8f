#include "cli/DropFolder.h"

#include "base/AppPaths.h"
#include "engine/MediaEngine.h"
#include "engine/SourceKind.h"
#include "lists/AddingFiles.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

constexpr int kMinPollMs = 100;
constexpr int kMaxPollMs = 2000;
constexpr int kNoticeDelayMs = 50;

} // namespace

int SettleMsFromText(const QString &text)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0.05 || seconds > 3600)
        return 0;
    return int(std::lround(seconds * 1000));
}

DropFolder::DropFolder(const QString &folder, const QString &excluded, bool recursive, int settleMs, QObject *parent)
    : QObject(parent)
    , m_folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
    , m_excluded(excluded)
    , m_recursive(recursive)
    , m_settleMs(settleMs)
{
    m_poll.setInterval(qBound(kMinPollMs, settleMs / 4, kMaxPollMs));
    connect(&m_poll, &QTimer::timeout, this, &DropFolder::scan);
    m_soon.setSingleShot(true);
    m_soon.setInterval(kNoticeDelayMs);
    connect(&m_soon, &QTimer::timeout, this, &DropFolder::scan);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!m_soon.isActive())
            m_soon.start();
    });
}

void DropFolder::start()
{
    m_clock.start();
    m_poll.start();
    scan();
}

void DropFolder::scan()
{
    const FolderWalk walk = WalkFolder(m_folder, m_excluded, m_recursive);
    const qint64 now = m_clock.elapsed();
    QSet<QString> present;
    for (const TreeFile &file : walk.files) {
        const QFileInfo info(file.path);
        if (IsTemporaryFileName(info.fileName()))
            continue;
        present.insert(file.path);
        Seen &seen = m_seen[file.path];
        const qint64 size = info.size();
        const QDateTime modified = info.lastModified();
        if (size != seen.size || modified != seen.modified) {
            seen = Seen{size, modified, now, false};
            continue; // new, or changed since the last scan: wait until it settles
        }
        // A file that is no regular file has no size to watch: it is handed
        // on once, after the settle time, to be reported as what it is.
        const bool complete = size > 0 || !NotAMediaFileReason(file.path).isEmpty();
        if (seen.handed || !complete || now - seen.since < m_settleMs)
            continue;
        seen.handed = true;
        emit fileSettled(file.path, file.subfolder);
    }
    // A file that went away is new again when it comes back.
    for (auto it = m_seen.begin(); it != m_seen.end();)
        it = present.contains(it.key()) ? std::next(it) : m_seen.erase(it);
    watchFolders(m_folder, walk.files);
}

// Change notices for the folder and every sub-folder holding a file; a
// folder the system refuses to watch (watch limit) is still scanned.
void DropFolder::watchFolders(const QString &top, const QList<TreeFile> &files)
{
    QSet<QString> folders{top};
    for (const TreeFile &file : files)
        if (!file.subfolder.isEmpty())
            folders.insert(top + QLatin1Char('/') + file.subfolder.chopped(1));
    const QStringList watchedList = m_watcher.directories();
    const QSet<QString> watched(watchedList.cbegin(), watchedList.cend());
    QStringList added;
    for (const QString &folder : std::as_const(folders))
        if (!watched.contains(folder))
            added << folder;
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}

DropFolderItems::DropFolderItems(DropFolder &folder, MediaEngine &probe, const RunItem &prototype,
                                 const QString &destination, std::function<void(const QString &)> leftAlone,
                                 QObject *parent)
    : QObject(parent)
    , m_probe(probe)
    , m_prototype(prototype)
    , m_destination(AppPaths::withTrailingSeparator(destination))
    , m_leftAlone(std::move(leftAlone))
{
    connect(&folder, &DropFolder::fileSettled, this, &DropFolderItems::take);
}

void DropFolderItems::take(const QString &path, const QString &subfolder)
{
    QString reason = NotAMediaFileReason(path);
    if (reason.isEmpty() && m_probe.OpenFile(path) != 0)
        reason = m_probe.OpenError.isEmpty() ? path + QStringLiteral(": Format is not supported.") : m_probe.OpenError;
    if (!reason.isEmpty()) {
        m_leftAlone(reason);
        return;
    }
    RunItem item = m_prototype;
    item.displayName = getLegaName(QFileInfo(path).fileName());
    item.sourcePath = path;
    item.rangeAll = QStringLiteral("1");
    if (!subfolder.isEmpty())
        item.destinationFolder = m_destination + subfolder;
    m_list.items << item;
    emit itemsAdded();
}
