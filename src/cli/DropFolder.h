#pragma once

#include "base/StoredFile.h"
#include "cli/FolderTree.h"
#include "run/ConversionRun.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <functional>

class MediaEngine;

// A folder watched for new files (quorvane-convert --watch). A file is
// handed on once it is complete: present with the same size, modification
// time and inode, above 0 bytes, for the settle time, and held open for
// writing by no program. Where the system has inotify, a file written to
// and not yet closed after writing is never complete, however long its
// writer pauses; every process the program may look at (all of them for
// root) is also checked for a descriptor open for writing on it. Without
// either, the settle time alone decides. The folder (its tree when
// recursive) is scanned every fraction of the settle time; a change notice
// only brings the next scan forward, since notices can be missed (network
// mounts). Hidden and temporary names (FolderTree's IsTemporaryFileName)
// are never looked at. A file handed on is handed on again when it changes
// and settles again. A folder that cannot be read, or a name that cannot
// be opened, is reported once (entryRefused) until it goes away.
class DropFolder : public QObject
{
    Q_OBJECT

public:
    DropFolder(const QString &folder, const QString &excluded, bool recursive, int settleMs, QObject *parent = nullptr);
    ~DropFolder() override;

    void start();
    int settleMs() const { return m_settleMs; }
    // True when close-after-write notices are followed (inotify).
    bool followsWriters() const { return m_inotify >= 0; }

signals:
    void fileSettled(const QString &path, const QString &subfolder);
    void entryRefused(const QString &path, const QString &reason);

private:
    struct Seen
    {
        FileIdentity identity;
        qint64 since = 0; // ms of the clock when this identity was first seen
        bool handed = false;
    };
    void scan();
    void readNotices();
    void watchFolders(const QString &top, const QList<TreeFile> &files);

    QString m_folder;
    QString m_excluded;
    bool m_recursive;
    int m_settleMs;
    QTimer m_poll;
    QTimer m_soon; // a scan brought forward by a change notice
    QElapsedTimer m_clock;
    QHash<QString, Seen> m_seen;
    QSet<QString> m_refused;    // entries reported as refused, while they are there
    int m_inotify = -1;
    QSocketNotifier *m_notices = nullptr;
    QHash<int, QString> m_watches;  // watch descriptor -> folder
    QSet<QString> m_watched;        // the folders watched
    QSet<QString> m_writing;        // written to and not closed after writing yet
};

// The regular files (device and inode) that processes this one may look at
// hold open for writing (their descriptors under /proc).
QSet<QPair<quint64, quint64>> FilesHeldOpenForWriting();

// The items of a watch run: each settled media file becomes an item (with
// its sub-folder when recursive); a file the engine cannot open, or that
// is no regular file, is reported through `leftAlone` and not added.
class DropFolderItems : public QObject, public RunItemSource
{
    Q_OBJECT

public:
    // `probe` opens each file once to see it is media; it must not be the
    // engine that converts (it may be busy). `prototype` carries the tags.
    // A file in a sub-folder of the watched folder gets `destination` + the
    // same sub-folder as its item's destination folder.
    DropFolderItems(DropFolder &folder, MediaEngine &probe, const RunItem &prototype, const QString &destination,
                    std::function<void(const QString &)> leftAlone, QObject *parent = nullptr);

    int itemCount() const override { return int(m_list.items.size()); }
    RunItem runItem(int row) const override { return m_list.runItem(row); }

signals:
    void itemsAdded();

private:
    void take(const QString &path, const QString &subfolder);

    MediaEngine &m_probe;
    RunItem m_prototype;
    QString m_destination;
    std::function<void(const QString &)> m_leftAlone;
    RunItemList m_list;
};
