/*
 * Manages the folder of list files behind the lists tree. It forms the tree's root key and scans
 * the folder for ".flst" files sorted by display name, first creating the folder and a list when
 * the folder is missing or empty. It also creates, removes and renames list files and gives the
 * texts shown for them.
 */
#include "lists/ListsFolder.h"

#include "base/AppPaths.h"
#include "lists/ListFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace ItemsLists {

QString RootKey(const QString &folder)
{
    // The key starts with "##MAIN", so IsMainNode accepts it.
    return QStringLiteral("##MAINITEMS") + AppPaths::withTrailingSeparator(folder);
}

bool IsMainNode(const QString &sStr)
{
    return sStr.startsWith(QLatin1String("##MAIN"));
}

QString FileBaseName(const QString &name)
{
    // Drops the last dot-separated part and joins the rest without dots: "Music.flst" gives
    // "Music", "a.b.flst" gives "ab", and a name without a dot gives "".
    QStringList parts = name.split(QLatin1Char('.'));
    parts.removeLast(); // split always yields at least one part
    return parts.join(QString());
}

QString NewListFileName(const QString &sDir)
{
    const QString dir = AppPaths::withTrailingSeparator(sDir);
    // Takes the lowest free number: with lists 1 and 2 present the name is "New Items List
    // 3.flst".
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("New Items List %1.flst").arg(n);
        if (!QFileInfo::exists(dir + name))
            return name;
    }
}

bool ListEntryLess(const ListEntry &a, const ListEntry &b)
{
    const int c = QString::compare(a.text, b.text, Qt::CaseInsensitive);
    // Names equal apart from case are ordered case-sensitively, so the order does not depend on
    // the order the folder lists them in.
    return c != 0 ? c < 0 : a.text < b.text;
}

QVector<ListEntry> ScanListsFolder(const QString &folder)
{
    const QString dir = AppPaths::withTrailingSeparator(folder);
    const QDir qdir(dir);
    // Hidden and system files count here, so a folder holding only such files gets no new list.
    if (!qdir.exists() || qdir.entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty()) {
        QDir().mkpath(dir);
        CreateNewList(dir);
    }
    QVector<ListEntry> entries;
    for (const QString &name : QDir(dir).entryList(QDir::Files, QDir::NoSort))
        if (name.endsWith(QLatin1String(".flst"), Qt::CaseInsensitive))
            entries.append({dir + name, FileBaseName(name)});
    std::sort(entries.begin(), entries.end(), ListEntryLess);
    return entries;
}

ListEntry CreateNewList(const QString &folder)
{
    const QString dir = AppPaths::withTrailingSeparator(folder);
    const QString name = NewListFileName(dir);
    QFile file(dir + name);
    // NewOnly fails when the file appeared after the name was chosen; an empty entry is returned
    // then.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {};
    file.close();
    return {dir + name, FileBaseName(name)};
}

bool ListHasRecords(const QString &path)
{
    return ListFile::ReadTextFile(path).contains(QLatin1String("<ITEM>"));
}

QString RemoveListQuestion(const QString &path)
{
    return QStringLiteral("This operation will erase the '") + QFileInfo(path).fileName()
           + QStringLiteral("', are you sure?");
}

bool RemoveListFile(const QString &path)
{
    // A file that is already gone counts as removed.
    return QFile::remove(path) || !QFileInfo::exists(path);
}

bool HasIllegalNameCharacter(const QString &name)
{
    static const QString illegal = QStringLiteral("?*:><|\\/\"");
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return illegal.contains(c); });
}

RenameResult RenameList(const QString &oldPath, const QString &currentText, QString &name, QString *newPath)
{
    if (name.isEmpty())
        return RenameResult::Empty;
    // The trimmed name is written back to the caller's string.
    name = name.trimmed();
    if (name.isEmpty()) // blanks only would name a hidden ".flst"
        return RenameResult::Empty;
    if (HasIllegalNameCharacter(name))
        return RenameResult::Illegal;
    if (name == currentText)
        return RenameResult::Unchanged;
    // Joined with "/": "/lists/Old.flst" renamed to "New" targets "/lists/New.flst".
    const QString target = QFileInfo(oldPath).absolutePath() + QLatin1Char('/') + name + QStringLiteral(".flst");
    if (QFileInfo::exists(target))
        return RenameResult::Exists;
    if (!QFile::rename(oldPath, target))
        return RenameResult::Failed;
    if (newPath)
        *newPath = target;
    return RenameResult::Renamed;
}

QString RenameMessage(RenameResult result)
{
    const QString blanks(42, QLatin1Char(' '));
    switch (result) {
    case RenameResult::Empty:
        return QStringLiteral("Empty Item Name.") + blanks;
    case RenameResult::Illegal:
        return QStringLiteral("Illegal Item Name.") + blanks;
    case RenameResult::Exists:
        return QStringLiteral("Folder name already exists, please select a different name.");
    default:
        return QString();
    }
}

} // namespace ItemsLists
