#include "cli/DropFolder.h"

#include "base/AppPaths.h"
#include "engine/MediaEngine.h"
#include "engine/SourceKind.h"
#include "lists/AddingFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMinPollMs = 100;
constexpr int kMaxPollMs = 2000;
constexpr int kNoticeDelayMs = 50;

constexpr uint32_t kNoticeMask = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
                                 | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The access mode of a descriptor from its /proc/PID/fdinfo/FD text.
bool openedForWriting(const QByteArray &fdinfo)
{
    for (const QByteArray &line : fdinfo.split('\n')) {
        if (!line.startsWith("flags:"))
            continue;
        bool ok = false;
        const uint flags = line.mid(6).trimmed().toUInt(&ok, 8);
        return ok && (flags & O_ACCMODE) != O_RDONLY;
    }
    return false;
}

} // namespace

QSet<QPair<quint64, quint64>> FilesHeldOpenForWriting()
{
    QSet<QPair<quint64, quint64>> held;
    const QString self = QString::number(::getpid());
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : processes) {
        if (pid == self || pid.isEmpty() || !pid.front().isDigit())
            continue;
        const QString fds = QStringLiteral("/proc/") + pid + QStringLiteral("/fd/");
        const QStringList descriptors = QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &fd : descriptors) {
            struct stat target{};
            if (::stat(QFile::encodeName(fds + fd).constData(), &target) != 0 || !S_ISREG(target.st_mode))
                continue;
            QFile info(QStringLiteral("/proc/") + pid + QStringLiteral("/fdinfo/") + fd);
            if (info.open(QIODevice::ReadOnly) && openedForWriting(info.readAll()))
                held.insert({quint64(target.st_dev), quint64(target.st_ino)});
        }
    }
    return held;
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
    // Without inotify (or past its limit) the settle time alone decides.
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify >= 0) {
        m_notices = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
        connect(m_notices, &QSocketNotifier::activated, this, &DropFolder::readNotices);
    }
}

DropFolder::~DropFolder()
{
    if (m_inotify >= 0)
        ::close(m_inotify);
}

void DropFolder::start()
{
    m_clock.start();
    m_poll.start();
    scan();
}

// Follows the writers: a write marks the file as being written until a
// descriptor that wrote to it is closed. Any notice brings the next scan
// forward.
void DropFolder::readNotices()
{
    if (m_inotify < 0)
        return;
    alignas(inotify_event) char buffer[16384];
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
        if (n <= 0)
            break;
        any = true;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                m_writing.clear(); // notices were lost: the settle time and /proc decide
                continue;
            }
            const QString folder = m_watches.value(event->wd);
            if (event->mask & IN_IGNORED) {
                m_watched.remove(folder);
                m_watches.remove(event->wd);
                continue;
            }
            if (folder.isEmpty() || event->len == 0)
                continue;
            const QString path = folder + QLatin1Char('/') + QFile::decodeName(event->name);
            if (event->mask & IN_MODIFY)
                m_writing.insert(path);
            if (event->mask & (IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM))
                m_writing.remove(path);
        }
    }
    if (any && !m_soon.isActive())
        m_soon.start();
}

void DropFolder::scan()
{
    readNotices();
    const FolderWalk walk = WalkFolder(m_folder, m_excluded, m_recursive);
    const qint64 now = m_clock.elapsed();
    // Read from /proc once a scan, and only when a file has settled.
    std::optional<QSet<QPair<quint64, quint64>>> held;
    QSet<QString> present;
    for (const TreeFile &file : walk.files) {
        if (!file.problem.isEmpty()) {
            present.insert(file.path);
            if (!m_refused.contains(file.path)) {
                m_refused.insert(file.path);
                emit entryRefused(file.path, file.problem);
            }
            continue;
        }
        if (IsTemporaryFileName(QFileInfo(file.path).fileName()))
            continue;
        present.insert(file.path);
        Seen &seen = m_seen[file.path];
        // A link that leads nowhere has no identity of its own to watch.
        FileIdentity identity = FileIdentity::of(file.path).value_or(FileIdentity{});
        identity.changed = 0; // reading the file, or its rights, do not make it another file
        if (!(identity == seen.identity)) {
            seen = Seen{identity, now, false};
            continue; // new, or changed since the last scan: wait until it settles
        }
        // A file that is no regular file has no size to watch: it is handed
        // on once, after the settle time, to be reported as what it is.
        const bool complete = identity.size > 0 || !NotAMediaFileReason(file.path).isEmpty();
        if (seen.handed || !complete || now - seen.since < m_settleMs)
            continue;
        if (!held)
            held = FilesHeldOpenForWriting();
        if (m_writing.contains(file.path) || held->contains({identity.device, identity.inode}))
            continue; // its writer has not closed it: a pause is not the end
        seen.handed = true;
        emit fileSettled(file.path, file.subfolder);
    }
    // A file that went away is new again when it comes back.
    for (auto it = m_seen.begin(); it != m_seen.end();)
        it = present.contains(it.key()) ? std::next(it) : m_seen.erase(it);
    for (auto it = m_refused.begin(); it != m_refused.end();)
        it = present.contains(*it) ? std::next(it) : m_refused.erase(it);
    watchFolders(m_folder, walk.files);
}

// Change notices for the folder and every sub-folder holding a file; a
// folder the system refuses to watch (watch limit) is still scanned.
void DropFolder::watchFolders(const QString &top, const QList<TreeFile> &files)
{
    if (m_inotify < 0)
        return;
    QSet<QString> folders{top};
    if (m_recursive)
        for (const TreeFile &file : files)
            if (!file.subfolder.isEmpty())
                folders.insert(top + QLatin1Char('/') + file.subfolder.chopped(1));
    for (const QString &folder : std::as_const(folders)) {
        if (m_watched.contains(folder))
            continue;
        const int wd = ::inotify_add_watch(m_inotify, QFile::encodeName(folder).constData(), kNoticeMask);
        if (wd < 0)
            continue;
        m_watched.insert(folder);
        m_watches.insert(wd, folder);
    }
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
    connect(&folder, &DropFolder::entryRefused, this,
            [this](const QString &path, const QString &reason) { m_leftAlone(path + QStringLiteral(": ") + reason); });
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
