/*
 * Checks destination folders for the run windows and asks before output is replaced. Each folder
 * text is given a trailing "/", a missing folder is offered through dialogs(), and MakeFolderPath
 * creates it one level at a time. OpenDestinationFolder hands the folder to shell() even when
 * creation failed and returns which case happened. Under HeadlessDialogs every question is
 * answered No or Cancel, so nothing is created or overwritten.
 */
#include "base/DestinationFolder.h"

#include "base/Dialogs.h"
#include "base/Shell.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace {

const QChar kSep = QLatin1Char('/');

QString EndingWithSeparator(const QString &folder)
{
    return folder.endsWith(kSep) ? folder : folder + kSep;
}

bool FolderExists(const QString &folder)
{
    // An empty path counts as missing.
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

void ShowNotCreated(const QString &folder, QWidget *parent)
{
    dialogs().messageBox(parent, QStringLiteral("The path: ") + folder + QStringLiteral(" cannot be created."),
                         MsgButtons::OK, MsgIcon::None);
}

} // namespace

int MakeFolderPath(const QString &path)
{
    QString trimmed = path;
    // One trailing "/" is dropped so the split gives no empty last part: "/a/b/" splits into "",
    // "a", "b" and builds "/", "/a/", "/a/b/" in turn.
    if (trimmed.endsWith(kSep))
        trimmed.chop(1);
    const QStringList parts = trimmed.split(kSep);
    QString partial;
    for (const QString &part : parts) {
        partial += part + kSep;
        if (FolderExists(partial))
            continue;
        // EEXIST is accepted only when the name is now a folder (made by another process
        // meanwhile); a file of that name fails. The mode is narrowed by the umask.
        if (::mkdir(QFile::encodeName(partial).constData(), 0777) != 0 && !(errno == EEXIST && FolderExists(partial)))
            return errno;
    }
    return 0;
}

bool CheckDestinationFolder(QString &folder, QWidget *parent)
{
    // The caller's text is changed in place, so it keeps the trailing "/".
    folder = EndingWithSeparator(folder);
    if (FolderExists(folder))
        return true;
    const QString question = QStringLiteral("The folder ") + folder + QStringLiteral(" not exist.\n")
                             + QStringLiteral("Would you like to create it?");
    if (dialogs().messageBox(parent, question, MsgButtons::YesNo, MsgIcon::Information) != MsgAnswer::Yes)
        return false;
    if (MakeFolderPath(folder) != 0) {
        ShowNotCreated(folder, parent);
        return false;
    }
    return true;
}

FolderOpenResult OpenDestinationFolder(QString &folder, QWidget *parent)
{
    folder = EndingWithSeparator(folder);
    FolderOpenResult result = FolderOpenResult::Opened;
    if (!FolderExists(folder)) {
        const QString question = QStringLiteral("The folder ") + folder + QStringLiteral(" does not exist.")
                                 + QString(44, QLatin1Char(' ')) + QStringLiteral("\r\n\r\nWould you like to create it?");
        if (dialogs().messageBox(parent, question, MsgButtons::YesNo, MsgIcon::Information) != MsgAnswer::Yes)
            return FolderOpenResult::Declined;
        if (MakeFolderPath(folder) != 0) {
            // The file browser still gets the folder and shows its own error.
            ShowNotCreated(folder, parent);
            result = FolderOpenResult::NotCreated;
        } else {
            result = FolderOpenResult::CreatedAndOpened;
        }
    }
    // Reached in every case but Declined, including NotCreated.
    shell().openPath(folder);
    return result;
}

bool OutputNameTaken(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling link; isSymLink() catches that case.
    return info.exists() || info.isSymLink();
}

QString OverwriteQuestionText(const QString &path)
{
    return QStringLiteral("The file: \n") + path + QStringLiteral("\nis already exists, overwrite it?");
}

OverwriteAnswer AskOverwrite(const QString &path, QWidget *parent)
{
    // Any answer but Yes or No, such as a closed box, counts as Cancel.
    switch (dialogs().messageBox(parent, OverwriteQuestionText(path), MsgButtons::YesNoCancel, MsgIcon::Information)) {
    case MsgAnswer::Yes:
        return OverwriteAnswer::Overwrite;
    case MsgAnswer::No:
        return OverwriteAnswer::Skip;
    default:
        return OverwriteAnswer::Cancel;
    }
}
