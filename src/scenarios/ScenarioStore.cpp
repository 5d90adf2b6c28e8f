/*
 * Maps scenario names to .xml files in the application's Scens folder and installs the shipped
 * stock scenarios. Every operation that takes a name passes isSafeName first and builds the path
 * with fileOf. Listing filters the folder for "*.xml" and strips the extension. Stock copies go
 * through AtomicFile::writeNew, and an EEXIST result there is treated as already installed, not as
 * a failure.
 */
#include "scenarios/ScenarioStore.h"

#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/DestinationFolder.h"
#include "base/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace {

const QLatin1String kExtension(".xml");

bool nameLess(const QString &a, const QString &b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    // Names equal when case is folded fall back to exact comparison, so "abc" and "Abc" sort the
    // same way each time: "Abc" comes first, since 'A' precedes 'a'.
    return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

QStringList xmlFileNames(const QString &dir)
{
    // The case-sensitive filter matches only a lowercase ".xml". Hidden files are included, and no
    // sorting is done here because callers sort.
    return QDir(dir).entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden | QDir::CaseSensitive, QDir::NoSort);
}

} // namespace

namespace ScenarioStore {

QString folder()
{
    return AppPaths::inApplicationFolder(QStringLiteral("Scens"));
}

bool isSafeName(const QString &name)
{
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString fileOf(const QString &name)
{
    return folder() + QLatin1Char('/') + name + kExtension;
}

QStringList names()
{
    QStringList out;
    for (const QString &file : xmlFileNames(folder()))
        out << file.left(file.size() - 4);
    std::sort(out.begin(), out.end(), nameLess);
    return out;
}

bool exists(const QString &name)
{
    return isSafeName(name) && xmlFileNames(folder()).contains(name + kExtension, Qt::CaseSensitive);
}

SaveResult write(const QString &name, const ScenarioSettings &settings)
{
    if (!isSafeName(name))
        return SaveResult::failure(fileOf(name), QStringLiteral("the name cannot be a file name"), EINVAL);
    return TextFiles::writeAtomic(fileOf(name), FormatScenarioFile(settings));
}

bool erase(const QString &name)
{
    return isSafeName(name) && QFile::remove(fileOf(name));
}

ScenarioDocument read(const QString &name)
{
    if (!isSafeName(name))
        return ReadScenarioDocument(QString());
    return ReadScenarioDocument(fileOf(name));
}

bool ensureFolder()
{
    return QDir().mkpath(folder());
}

} // namespace ScenarioStore

namespace {

// The shipped scenarios: the data folder's scens/, else the built-in copies.
QString stockFolder()
{
    return AppPaths::dataPath(QStringLiteral("scens"));
}

} // namespace

QStringList StockScenarioNames()
{
    QStringList out;
    for (const QString &file : xmlFileNames(stockFolder()))
        out << file.left(file.size() - 4);
    std::sort(out.begin(), out.end(), nameLess);
    return out;
}

bool InstallStockScenarios(const QString &scensFolder, QStringList *created, QStringList *failed)
{
    // A nonzero error code means the folder could not be made, so nothing is copied.
    if (const int error = MakeFolderPath(scensFolder)) {
        if (failed)
            *failed << scensFolder + QStringLiteral("/: ") + SaveResult::reasonOf(error);
        return false;
    }
    bool ok = true;
    for (const QString &name : StockScenarioNames()) {
        const QString target = scensFolder + QLatin1Char('/') + name + kExtension;
        QFile source(stockFolder() + QLatin1Char('/') + name + kExtension);
        // An unreadable stock file becomes a failed result for its target, and the loop goes on
        // with the next name.
        const SaveResult saved = source.open(QIODevice::ReadOnly)
                                     ? AtomicFile::writeNew(target, source.readAll())
                                     : SaveResult::failure(target, QStringLiteral("the stock scenario cannot be read"));
        if (saved) {
            if (created)
                *created << target;
        } else if (saved.error != EEXIST) {
            ok = false;
            if (failed)
                *failed << target + QStringLiteral(": ") + saved.reason;
        }
    }
    return ok;
}
