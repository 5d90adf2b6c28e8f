/*
 * Reads whole files as UTF-8 and splits them into lines. Every write funnels into writeAtomic,
 * where QSaveFile replaces the target only on commit.
 */
#include "platform/TextFiles.h"

#include <QFile>
#include <QSaveFile>

namespace TextFiles {

std::optional<QString> readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

std::optional<QStringList> readLines(const QString &path)
{
    const auto text = readText(path);
    if (!text)
        return std::nullopt;
    QStringList lines = text->split(QLatin1Char('\n'));
    // "a\r\nb\r\n" splits into "a\r", "b\r" and "", so the trailing empty entry is dropped and
    // each CR is then chopped.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

bool writeAtomic(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        // A short write discards the temporary file, so the old content stays in place.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool writeTextAtomic(const QString &path, const QString &text)
{
    return writeAtomic(path, text.toUtf8());
}

bool writeLinesAtomic(const QString &path, const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return writeTextAtomic(path, text);
}

} // namespace TextFiles
