#include "scenarios/DestinationNaming.h"

#include "platform/Dialogs.h"
#include "platform/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace {

const QChar kSep = QLatin1Char('/');

// A file name must stay a name inside its folder.
QString HarmlessFileName(QString name)
{
    name.replace(kSep, QLatin1Char('_'));
    name.replace(QChar(0), QLatin1Char('_'));
    bool onlyDots = true;
    for (QChar c : name)
        onlyDots = onlyDots && c == QLatin1Char('.');
    if (onlyDots && name.size() <= 2)
        return QString();
    return name;
}

QString EndingWithSeparator(const QString &folder)
{
    return folder.endsWith(kSep) ? folder : folder + kSep;
}

bool FolderExists(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

void ShowNotCreated(const QString &folder, QWidget *parent)
{
    dialogs().messageBox(parent, QStringLiteral("The path: ") + folder + QStringLiteral(" cannot be created."),
                         MsgButtons::OK, MsgIcon::None);
}

} // namespace

QString FileNameOfPath(const QString &path)
{
    return path.mid(path.lastIndexOf(kSep) + 1);
}

QString FileExtension(const QString &name)
{
    return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
}

QString FileBaseName(const QString &name)
{
    if (!name.contains(QLatin1Char('.')))
        return name;
    QStringList parts = name.split(QLatin1Char('.'));
    parts.removeLast();
    return parts.join(QString());
}

QString FormatExtensionToken(const QString &convertTo)
{
    const qsizetype dash = convertTo.indexOf(QStringLiteral(" -"));
    return dash < 0 ? convertTo : convertTo.left(dash);
}

QString ExpandTagText(const QString &text, const NamingItem &item)
{
    QString out = text;
    out.replace(QStringLiteral("[123]"), QString::number(item.number));
    out.replace(QStringLiteral("[file_name]"), FileBaseName(item.displayName));
    out.replace(QStringLiteral("[source_extension]"), FileExtension(item.displayName).toLower());
    out.replace(QStringLiteral("[convert_extension]"), FormatExtensionToken(item.convertTo));
    return out;
}

QString BuildDestinationName(const QString &nameTemplate, const NamingItem &item)
{
    return HarmlessFileName(ExpandTagText(nameTemplate, item).toLower());
}

QString BuildJoinedFileName(const QString &nameTemplate, const QString &convertTo, const QDateTime &now,
                            const QLocale &locale)
{
    QString out = nameTemplate;
    out.replace(QStringLiteral("[source_extension]"), FileExtension(nameTemplate).toLower());
    out.replace(QStringLiteral("[dest_extension]"), FormatExtensionToken(convertTo).toLower());
    out.replace(QStringLiteral("[time]"), now.time().toString(QStringLiteral("HH:mm:ss")).replace(QLatin1Char(':'), QLatin1Char('-')));
    out.replace(QStringLiteral("[date]"), locale.toString(now.date(), QLocale::ShortFormat).replace(kSep, QLatin1Char('-')));
    return HarmlessFileName(out.toLower());
}

int MakeFolderPath(const QString &path)
{
    QString trimmed = path;
    if (trimmed.endsWith(kSep))
        trimmed.chop(1);
    const QStringList parts = trimmed.split(kSep);
    QString partial;
    for (const QString &part : parts) {
        partial += part + kSep;
        if (FolderExists(partial))
            continue;
        if (::mkdir(QFile::encodeName(partial).constData(), 0777) != 0 && !(errno == EEXIST && FolderExists(partial)))
            return errno;
    }
    return 0;
}

bool CheckDestinationFolder(QString &folder, QWidget *parent)
{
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
    shell().openPath(folder);
    return result;
}

QString OverwriteQuestionText(const QString &path)
{
    return QStringLiteral("The file: \n") + path + QStringLiteral("\nis already exists, overwrite it?");
}

OverwriteAnswer AskOverwrite(const QString &path, QWidget *parent)
{
    switch (dialogs().messageBox(parent, OverwriteQuestionText(path), MsgButtons::YesNoCancel, MsgIcon::Information)) {
    case MsgAnswer::Yes: return OverwriteAnswer::Overwrite;
    case MsgAnswer::No: return OverwriteAnswer::Skip;
    default: return OverwriteAnswer::Cancel;
    }
}
