#include "cli/ConverterInputs.h"

#include "base/AppPaths.h"
#include "cli/CliConsole.h"
#include "cli/CliOptions.h"
#include "cli/DropFolder.h"
#include "cli/FolderTree.h"
#include "engine/MediaEngine.h"
#include "engine/SourceKind.h"
#include "lists/AddingFiles.h"
#include "lists/ItemsModel.h"
#include "lists/ListFile.h"
#include "options/OptionsRecord.h"
#include "run/ItemsRunSource.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

const QString kProgram = QStringLiteral("quorvane-convert");

} // namespace

ConverterInputs::ConverterInputs(CliConsole &console, const CliOptions &options, QObject *parent)
    : QObject(parent)
    , m_console(console)
    , m_options(options)
{
}

ConverterInputs::~ConverterInputs() = default;

// The folders walked (the --watch folder, the folders given with
// --recursive) must not be the destination itself: every output would land
// in the tree being read.
bool ConverterInputs::checkWalkedFolders(const QString &destination, int &status)
{
    m_destination = destination;
    QStringList folders;
    if (!m_options.watch.isEmpty()) {
        if (!QFileInfo(m_options.watch).isDir()) {
            const QString encoding = NameEncodingProblem(m_options.watch);
            m_console.err(kProgram + QStringLiteral(": --watch: ") + m_options.watch
                          + (encoding.isEmpty() ? QStringLiteral(" is not a folder\n")
                                                : QStringLiteral(": ") + encoding + QLatin1Char('\n')));
            status = CliExit::Usage;
            return false;
        }
        folders << m_options.watch;
    }
    for (const QString &file : m_options.files)
        if (m_options.recursive && QFileInfo(file).isDir())
            folders << file;
    for (const QString &folder : folders) {
        if (!IsInFolder(m_destination, folder) || !IsInFolder(folder, m_destination))
            continue;
        m_console.err(kProgram + QStringLiteral(": the destination ") + m_destination
                      + QStringLiteral(" is the folder being read (") + folder
                      + QStringLiteral("); give a destination outside it or a sub-folder of it\n"));
        status = CliExit::Usage;
        return false;
    }
    return true;
}

bool ConverterInputs::load(MediaEngine &engine, const QString &destination, int &status)
{
    m_destination = destination;
    if (!m_options.list.isEmpty())
        return loadList(m_options.list, status);
    if (!m_options.watch.isEmpty())
        watchFolder();
    else
        addFiles(walkInputs(m_options.files), engine);
    return true;
}

QString ConverterInputs::itemsListsFolder() const
{
    return AppPaths::withTrailingSeparator(g_Options.sItemsListsFolder);
}

// A new item for a file given (or found in a folder): the whole file, with
// the tags a new item of a list gets.
RunItem ConverterInputs::taggedItemPrototype() const
{
    RunItem item;
    item.rangeAll = QStringLiteral("1");
    const ItemTags tags = NewItemTags(g_Options);
    item.tagTitle = tags.title;
    item.tagAuthor = tags.author;
    item.tagComment = tags.comment;
    return item;
}

bool ConverterInputs::inShard(long position) const
{
    return m_options.shardCount <= 0 || (position - 1) % m_options.shardCount == m_options.shardIndex - 1;
}

void ConverterInputs::noteUnopened(const QString &path, const QString &reason, long position)
{
    m_unopened << path;
    m_unopenedReasons << reason;
    m_unopenedIndexes << position;
}

bool ConverterInputs::loadList(const QString &list, int &status)
{
    QString path;
    if (!list.contains(QLatin1Char('/'))) {
        const QString name = list.endsWith(QLatin1String(".flst")) ? list : list + QStringLiteral(".flst");
        path = itemsListsFolder() + name;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile())
        path = QFileInfo(list).absoluteFilePath(); // a list file given by its path
    if (!QFileInfo(path).isFile()) {
        m_console.err(kProgram + QStringLiteral(": no items list '") + list + QStringLiteral("' in ")
                      + itemsListsFolder() + QLatin1Char('\n'));
        status = CliExit::Usage;
        return false;
    }
    ItemsModel model;
    QString problem;
    ListFile::LoadListFile(model, path, {}, &problem);
    if (!problem.isEmpty()) {
        m_console.err(kProgram + QStringLiteral(": ") + problem.replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" "))
                      + QLatin1Char('\n'));
        status = CliExit::Failed;
        return false;
    }
    // The items by their record's position in the list file (loading
    // leaves out records whose source is gone); names and tags count the
    // loaded rows, as the window does.
    QSet<int> leftOut;
    for (const auto &entry : ListFile::LeftOutSources(path))
        leftOut.insert(entry.first);
    const ItemsRunSource rows(model);
    auto items = std::make_unique<RunItemList>();
    int record = 0;
    for (int row = 1; row <= rows.itemCount(); ++row) {
        do
            ++record;
        while (leftOut.contains(record));
        if (!inShard(record))
            continue;
        RunItem item = rows.runItem(row);
        item.number = row;
        items->items << item;
        m_indexes << record;
    }
    m_items = std::move(items);
    warnAboutLeftOutItems(path);
    return true;
}

// Loading a list leaves out the items whose source is not an existing file
// (as the window does). Here each is said, with what its source is, and
// counts as failed: nothing is lost silently.
void ConverterInputs::warnAboutLeftOutItems(const QString &listPath)
{
    for (const auto &[record, source] : ListFile::LeftOutSources(listPath)) {
        if (!inShard(record))
            continue;
        QString reason = NotAMediaFileReason(source);
        if (reason.isEmpty() && !NameEncodingProblem(source).isEmpty())
            reason = source + QStringLiteral(": ") + NameEncodingProblem(source);
        if (reason.isEmpty())
            reason = source.isEmpty() ? QStringLiteral("The item names no source file.")
                                      : source + QStringLiteral(" does not exist.");
        m_console.err(QStringLiteral("Warning: item %1 of the list is left out: ").arg(record) + reason
                      + QLatin1Char('\n'));
        noteUnopened(source.isEmpty() ? QStringLiteral("item %1").arg(record) : source, reason, record);
    }
}

// The files given, each folder among them replaced (with --recursive) by
// the files of its tree in sorted order. A link to a folder met inside a
// tree is said and not entered. With --shard every input is sorted by its
// path, so a shard depends only on the set of files and K/N, never on the
// order the files were given in.
QList<TreeFile> ConverterInputs::walkInputs(const QStringList &files)
{
    QList<TreeFile> inputs;
    for (const QString &file : files) {
        if (!m_options.recursive || !QFileInfo(file).isDir()) {
            inputs << TreeFile{QFileInfo(file).absoluteFilePath(), QString()};
            continue;
        }
        const FolderWalk walk = WalkFolder(file, m_destination);
        for (const QString &link : walk.notFollowed)
            m_console.err(QStringLiteral("Not followed: ") + link + QStringLiteral(" is a link to a folder.\n"));
        inputs << walk.files;
    }
    if (m_options.shardCount > 0)
        std::stable_sort(inputs.begin(), inputs.end(), [](const TreeFile &a, const TreeFile &b) {
            return QFile::encodeName(a.path) < QFile::encodeName(b.path);
        });
    return inputs;
}

// Why a file given cannot be an item (said on standard error), or nothing:
// what it is when it is no regular file, a missing file, or one the engine
// cannot open.
QString ConverterInputs::whyNotAdded(const QString &path, MediaEngine &engine)
{
    const QString kind = NotAMediaFileReason(path);
    if (!kind.isEmpty()) {
        m_console.err(QStringLiteral("Cannot add: ") + kind + QLatin1Char('\n'));
        return kind;
    }
    QString reason = NameEncodingProblem(path);
    if (reason.isEmpty() && !QFileInfo(path).isFile())
        reason = QStringLiteral("No such file.");
    else if (reason.isEmpty() && engine.OpenFile(path) != 0)
        reason = engine.OpenError.isEmpty() ? QStringLiteral("Format is not supported.") : engine.OpenError;
    if (!reason.isEmpty())
        m_console.err(QStringLiteral("Cannot add: ") + path + QStringLiteral(": ") + reason + QLatin1Char('\n'));
    return reason;
}

// Every file the engine can open becomes an item, as the window adds it.
void ConverterInputs::addFiles(const QList<TreeFile> &files, MediaEngine &engine)
{
    const RunItem prototype = taggedItemPrototype();
    auto list = std::make_unique<RunItemList>();
    for (int position = 1; position <= files.size(); ++position) {
        if (!inShard(position))
            continue; // another task's file: not even probed here
        const TreeFile &file = files[position - 1];
        const QFileInfo info(file.path);
        const QString path = info.absoluteFilePath();
        if (!file.problem.isEmpty())
            m_console.err(QStringLiteral("Cannot add: ") + path + QStringLiteral(": ") + file.problem + QLatin1Char('\n'));
        const QString reason = file.problem.isEmpty() ? whyNotAdded(path, engine) : file.problem;
        if (!reason.isEmpty()) {
            noteUnopened(path, reason, position);
            continue;
        }
        // A shard's names and tags count the files given (after the walk),
        // so the tasks of one set number them alike.
        RunItem item = prototype;
        item.displayName = getLegaName(info.fileName());
        item.sourcePath = path;
        item.number = m_options.shardCount > 0 ? position : 0;
        if (!file.subfolder.isEmpty())
            item.destinationFolder = m_destination + file.subfolder;
        list->items << item;
        m_indexes << position;
    }
    m_items = std::move(list);
}

// The drop folder's items: an empty list that grows as files settle. The
// files are probed with an engine of their own, as the run's engine may be
// converting.
void ConverterInputs::watchFolder()
{
    const int settle = m_options.settleMs > 0 ? m_options.settleMs : CliOptions::kDefaultSettleMs;
    m_drop = new DropFolder(m_options.watch, m_destination, m_options.recursive, settle, this);
    MediaEngine *probe = CreateMediaEngine(this);
    auto items = std::make_unique<DropFolderItems>(*m_drop, *probe, taggedItemPrototype(), m_destination,
                                                   [this](const QString &why) {
        m_console.err(QStringLiteral("Left alone: ") + why + QLatin1Char('\n'));
    });
    m_dropItems = items.get();
    m_items = std::move(items);
}

int ConverterInputs::settleMs() const
{
    return m_drop ? m_drop->settleMs() : 0;
}

void ConverterInputs::startWatching(QObject *context, std::function<void()> itemsAdded)
{
    if (!m_drop)
        return;
    connect(m_dropItems, &DropFolderItems::itemsAdded, context, std::move(itemsAdded));
    m_drop->start();
}
