// quorvane-convert's folder inputs: trees walked with --recursive and the
// drop folder of --watch. The items they give go through the same run as
// the files given one by one.
#include "cli/CommandLineConverter.h"

#include "cli/DropFolder.h"
#include "cli/FolderTree.h"
#include "engine/MediaEngine.h"

#include <QFileInfo>

namespace {

const QString kProgram = QStringLiteral("quorvane-convert");

} // namespace

// The folders walked (the --watch folder, the folders given with
// --recursive) must not be the destination itself: every output would land
// in the tree being read.
bool CommandLineConverter::checkWalkedFolders(const CliOptions &options, int &status)
{
    QStringList folders;
    if (!options.watch.isEmpty()) {
        if (!QFileInfo(options.watch).isDir()) {
            m_console.err(kProgram + QStringLiteral(": --watch: ") + options.watch + QStringLiteral(" is not a folder\n"));
            status = CliExit::Usage;
            return false;
        }
        folders << options.watch;
    }
    for (const QString &file : options.files)
        if (options.recursive && QFileInfo(file).isDir())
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

// The files given, each folder among them replaced (with --recursive) by
// the files of its tree in sorted order. A link to a folder met inside a
// tree is said and not entered.
QList<TreeFile> CommandLineConverter::walkInputs(const QStringList &files)
{
    QList<TreeFile> inputs;
    for (const QString &file : files) {
        if (!m_options.recursive || !QFileInfo(file).isDir()) {
            inputs << TreeFile{file, QString()};
            continue;
        }
        const FolderWalk walk = WalkFolder(file, m_destination);
        for (const QString &link : walk.notFollowed)
            m_console.err(QStringLiteral("Not followed: ") + link + QStringLiteral(" is a link to a folder.\n"));
        inputs << walk.files;
    }
    return inputs;
}

// The drop folder's items: an empty list that grows as files settle. The
// files are probed with an engine of their own, as the run's engine may be
// converting.
void CommandLineConverter::watchFolder()
{
    const int settle = m_options.settleMs > 0 ? m_options.settleMs : CliOptions::kDefaultSettleMs;
    m_drop = new DropFolder(m_options.watch, m_destination, m_options.recursive, settle, this);
    MediaEngine *probe = CreateMediaEngine(this);
    auto items = std::make_unique<DropFolderItems>(*m_drop, *probe, TaggedItemPrototype(), m_destination,
                                                     [this](const QString &why) {
        m_console.err(QStringLiteral("Left alone: ") + why + QLatin1Char('\n'));
    });
    m_dropItems = items.get();
    m_items = std::move(items);
}

// Called once the run waits for items: every settled file is handed to it.
void CommandLineConverter::startWatching()
{
    if (!m_drop || !m_run || !m_run->isRunning())
        return;
    connect(m_dropItems, &DropFolderItems::itemsAdded, m_run, &ConversionRun::ItemsAdded);
    logLine(QStringLiteral("Watching ") + QFileInfo(m_options.watch).absoluteFilePath()
            + QStringLiteral(" for new files (settled after %1 s).").arg(m_drop->settleMs() / 1000.0));
    m_drop->start();
}
