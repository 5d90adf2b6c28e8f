#pragma once

#include "cli/FolderTree.h"
#include "run/ConversionRun.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

class MediaEngine;

// A folder watched for new files (quorvane-convert --watch). A file is
// handed on once it is complete: present with the same size and
// modification time, above 0 bytes, for the settle time. The folder (its
// tree when recursive) is scanned every fraction of the settle time; a
// file system watcher only brings the next scan forward, since change
// notices can be missed (network mounts) and a file that stops growing
// sends none. Hidden and temporary names (FolderTree's
// IsTemporaryFileName) are never looked at. A file handed on is handed on
// again only when it changes (new size or time) and settles again.
class DropFolder : public QObject
{
    Q_OBJECT

public:
    DropFolder(const QString &folder, const QString &excluded, bool recursive, int settleMs, QObject *parent = nullptr);

    void start();
    int settleMs() const { return m_settleMs; }

signals:
    void fileSettled(const QString &path, const QString &subfolder);

private:
    struct Seen
    {
        qint64 size = -1;
        QDateTime modified;
        qint64 since = 0; // ms of the clock when this size and time were first seen
        bool handed = false;
    };
    void scan();
    void watchFolders(const QString &top, const QList<TreeFile> &files);

    QString m_folder;
    QString m_excluded;
    bool m_recursive;
    int m_settleMs;
    QTimer m_poll;
    QTimer m_soon; // a scan brought forward by a change notice
    QFileSystemWatcher m_watcher;
    QElapsedTimer m_clock;
    QHash<QString, Seen> m_seen;
};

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

// The settle time of a drop folder from the --settle text (seconds, a
// fraction allowed); 0 when the text is not a number from 0.05 to 3600.
int SettleMsFromText(const QString &text);
