#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Text files of the user's data: UTF-8, CR LF line ends on write, CR LF or
// LF accepted on read. Every write goes to a temporary file that is renamed
// over the old one, so a crash or a full disk never leaves half a file.
namespace TextFiles {

// Whole file as text; nothing when it cannot be read.
std::optional<QString> readText(const QString &path);

// Lines without their line ends (a final line end adds no empty line).
std::optional<QStringList> readLines(const QString &path);

// Atomic replacement of the file's content.
bool writeAtomic(const QString &path, const QByteArray &bytes);
bool writeTextAtomic(const QString &path, const QString &text);

// Each line followed by CR LF.
bool writeLinesAtomic(const QString &path, const QStringList &lines);

} // namespace TextFiles
