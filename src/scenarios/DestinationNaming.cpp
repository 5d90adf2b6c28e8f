/*
 * Builds output file names from templates. Converter and joiner tags are replaced, the result is
 * lower-cased, and the name is then made harmless so it stays inside its folder. The path helpers
 * split on the last "/" or ".".
 */
#include "scenarios/DestinationNaming.h"

#include <QStringList>

namespace {

const QChar kSep = QLatin1Char('/');

// A file name must stay a name inside its folder.
QString HarmlessFileName(QString name)
{
    // Turns "/" and NUL into "_" so the name cannot name a subfolder.
    name.replace(kSep, QLatin1Char('_'));
    name.replace(QChar(0), QLatin1Char('_'));
    bool onlyDots = true;
    for (QChar c : name)
        onlyDots = onlyDots && c == QLatin1Char('.');
    // "", "." and ".." become empty, while "..." and longer runs of dots are kept.
    if (onlyDots && name.size() <= 2)
        return QString();
    return name;
}

} // namespace

QString FileNameOfPath(const QString &path)
{
    // lastIndexOf gives -1 when there is no "/", and -1 + 1 = 0 returns the whole text.
    return path.mid(path.lastIndexOf(kSep) + 1);
}

QString FileExtension(const QString &name)
{
    // "clip.AVI" gives "AVI", with its case kept; callers lower it.
    return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
}

QString FileBaseName(const QString &name)
{
    if (!name.contains(QLatin1Char('.')))
        return name;
    // ".hidden" splits into "" and "hidden", so its base name is empty.
    QStringList parts = name.split(QLatin1Char('.'));
    parts.removeLast();
    return parts.join(QString());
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
    // Lower-casing after expansion also lowers the expanded texts, so "[file_name]" of
    // "My.Clip.AVI" becomes "myclip".
    return HarmlessFileName(ExpandTagText(nameTemplate, item).toLower());
}

QString BuildJoinedFileName(const QString &nameTemplate, const QString &convertTo, const QDateTime &now,
                            const QLocale &locale)
{
    QString out = nameTemplate;
    out.replace(QStringLiteral("[source_extension]"), FileExtension(nameTemplate).toLower());
    out.replace(QStringLiteral("[dest_extension]"), FormatExtensionToken(convertTo).toLower());
    out.replace(QStringLiteral("[time]"),
                now.time().toString(QStringLiteral("HH:mm:ss")).replace(QLatin1Char(':'), QLatin1Char('-')));
    out.replace(QStringLiteral("[date]"),
                locale.toString(now.date(), QLocale::ShortFormat).replace(kSep, QLatin1Char('-')));
    return HarmlessFileName(out.toLower());
}
