#pragma once

#include "run/ConversionRun.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CliConsole;
class DropFolder;
class DropFolderItems;
class MediaEngine;
struct CliOptions;
struct TreeFile;

// What quorvane-convert converts, as the run's items: the items of a list
// (a name in the items lists folder, or a list file), the files given
// (folders among them walked with --recursive, their layout kept below the
// destination), or a drop folder (--watch) whose items grow while the run
// waits. With --shard only this task's items are kept. An input that
// cannot be converted is said on standard error and kept with its reason:
// it counts as failed.
class ConverterInputs : public QObject
{
public:
    // The options in force (g_Options) give the items lists folder and the
    // tags of new items.
    ConverterInputs(CliConsole &console, const CliOptions &options, QObject *parent = nullptr);
    ~ConverterInputs() override;

    // The folders to walk must not be the destination itself; false (with
    // the Usage status) when one is, or when --watch names no folder.
    bool checkWalkedFolders(const QString &destination, int &status);
    // Loads the items; `engine` probes the files given, `destination` (with
    // --recursive or --watch) receives the walked trees. False with the
    // exit status when the list cannot be used.
    bool load(MediaEngine &engine, const QString &destination, int &status);

    RunItemSource &items() { return *m_items; }
    // Per item row: its position in the list or among the files given.
    const QList<long> &indexes() const { return m_indexes; }

    // The inputs that cannot be converted: their paths (or names), why, and
    // their positions.
    const QStringList &unopened() const { return m_unopened; }
    const QStringList &unopenedReasons() const { return m_unopenedReasons; }
    const QList<long> &unopenedIndexes() const { return m_unopenedIndexes; }

    // A drop folder's run: its items grow, and the run waits for more.
    bool watching() const { return m_dropItems != nullptr; }
    // Hands each file that settles in the drop folder to the waiting run:
    // itemsAdded is called (in context's thread) when items were appended.
    void startWatching(QObject *context, std::function<void()> itemsAdded);
    int settleMs() const;

private:
    bool loadList(const QString &list, int &status);
    void warnAboutLeftOutItems(const QString &listPath);
    bool inShard(long position) const;
    QString itemsListsFolder() const;
    QList<TreeFile> walkInputs(const QStringList &files);
    void addFiles(const QList<TreeFile> &files, MediaEngine &engine);
    QString whyNotAdded(const QString &path, MediaEngine &engine);
    void noteUnopened(const QString &path, const QString &reason, long position);
    void watchFolder();
    RunItem taggedItemPrototype() const;

    CliConsole &m_console;
    const CliOptions &m_options;
    QString m_destination;
    std::unique_ptr<RunItemSource> m_items;
    QList<long> m_indexes;
    QStringList m_unopened;
    QStringList m_unopenedReasons;
    QList<long> m_unopenedIndexes;
    DropFolder *m_drop = nullptr;
    DropFolderItems *m_dropItems = nullptr;
};
