#pragma once

#include "base/AtomicFile.h"
#include "base/StoredFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Text files of the user's data. Written as UTF-8 with CR LF line ends;
// read as UTF-8 (with or without its byte order mark), and otherwise as
// the Windows code page
// (Windows-1252), which older files use, so rewriting such a file keeps
// its characters. Every write goes through AtomicFile: a crash or a full
// disk never leaves half a file.
namespace TextFiles {

struct Decoded
{
    QString text;
    // True when the bytes are neither UTF-8 nor Windows-1252 text (NUL
    // bytes, or bytes that code page leaves undefined); the text is then a
    // best guess and the file is backed up before it is first rewritten.
    bool undecodable = false;
};

Decoded decode(const QByteArray &raw);
// UTF-16LE (after its byte order mark, which is dropped), for the files
// that come in it (registry exports).
Decoded decodeUtf16(const QByteArray &raw);
QString decodeWindows1252(const QByteArray &raw);

// True when the text holds half of a surrogate pair without the other
// half. A reader can give one (UTF-16 or UTF-7 bytes that are not
// well formed); UTF-8, which every file is written in, cannot carry it.
bool hasLoneSurrogate(QStringView text);
// The text with each lone half of a surrogate pair replaced by U+FFFD, the
// replacement character, so that it is written and read back the same.
QString withoutLoneSurrogates(QString text);

// Lines of a text without their line ends (CR LF or LF); a final line end
// adds no empty line.
QStringList splitLines(const QString &text);

struct TextRead
{
    StoredRead file;
    QString text;
};

// Decodes the bytes read from the file at path; an undecodable file is
// remembered so that the next write through this namespace backs it up.
QString decodeFile(const QString &path, const QByteArray &bytes);

// Reads and decodes a stored text file (regular files only, bounded in
// size). An undecodable file is remembered so that the next write through
// this namespace backs it up first.
TextRead readTextFile(const QString &path);

// Whole file as text; nothing when it is missing or refused.
std::optional<QString> readText(const QString &path);

// Lines of the file; nothing when it is missing or refused.
std::optional<QStringList> readLines(const QString &path);

// The bytes written for a text: UTF-8; a text that itself begins with a
// byte order mark character gets a mark in front, so the reader, which
// drops one leading mark, gives the text back whole.
QByteArray encode(const QString &text);

// Atomic replacement of the file's content (see AtomicFile::write).
SaveResult writeAtomic(const QString &path, const QByteArray &bytes);
SaveResult writeTextAtomic(const QString &path, const QString &text);
// Each line followed by CR LF.
SaveResult writeLinesAtomic(const QString &path, const QStringList &lines);

// Keeps a copy of a stored file's damaged content beside it,
// "<path>.damaged-<digest>", before the file is rewritten. The name comes
// from the content, so one damaged original gives one backup however often
// the file is written afterwards. False when the copy cannot be written.
bool backupDamaged(const QString &path, const QByteArray &content);

} // namespace TextFiles
