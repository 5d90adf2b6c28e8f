#pragma once

#include "base/AtomicFile.h"
#include "base/StoredFile.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

// The settings file: a text file in the registry export format
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Company\Product\General]
//   "Name"="text"            string
//   "Count"=dword:0000001f   32-bit number
//   "Blob"=hex:01,02         bytes
//   "Path"=hex(2):...        expandable string (UTF-16LE bytes)
//   "List"=hex(7):...        multi-string (UTF-16LE bytes)
//   @="text"                 the key's default value
//
// A key exists when its section exists, even with no values. Values are held
// as the raw bytes the registry would hold, with their type number. A
// string that cannot stand on one quoted line (line breaks, other control
// characters) is written as hex(1): its bytes, and reads back exactly.

namespace RegType {
constexpr quint32 None = 0;
constexpr quint32 Sz = 1;
constexpr quint32 ExpandSz = 2;
constexpr quint32 Binary = 3;
constexpr quint32 Dword = 4;
constexpr quint32 MultiSz = 7;
} // namespace RegType

struct RegValue
{
    QString name; // empty for the default value "@"
    quint32 type = RegType::None;
    QByteArray data;
};

class RegKey
{
public:
    RegKey() = default;
    explicit RegKey(const QString &path)
        : m_path(path)
    {
    }

    // Full path, e.g. HKEY_LOCAL_MACHINE\SOFTWARE\...
    const QString &path() const { return m_path; }
    // In file order.
    const QVector<RegValue> &values() const { return m_values; }

    // Value names compare without regard to letter case, like the registry.
    const RegValue *find(const QString &name) const;
    // Replaces the value of the same name, or appends it.
    void set(const RegValue &value);

private:
    QString m_path;
    QVector<RegValue> m_values;
    QHash<QString, qsizetype> m_index; // folded name -> position
};

class RegDocument
{
public:
    // Reads as much of the text as is valid, in time linear in its length;
    // damaged() tells whether any line had to be skipped or the bytes were
    // not text.
    static RegDocument parse(const QByteArray &text);
    QByteArray serialize() const;

    bool damaged() const { return m_damaged; }

    // Key paths compare without regard to letter case, like the registry.
    const RegKey *findKey(const QString &path) const;
    RegKey *findKey(const QString &path);
    // True when the key's section, or a section below it, exists.
    bool keyExists(const QString &path) const;
    // The key of that path, added at the end when there is none.
    RegKey &addKey(const QString &path);

    const QVector<RegKey> &keys() const { return m_keys; }

private:
    QVector<RegKey> m_keys;
    QHash<QString, qsizetype> m_index; // folded path -> position
    bool m_damaged = false;
};

// Text <-> registry byte forms.
QByteArray regStringBytes(const QString &text);          // UTF-16LE with a NUL
QString regStringFromBytes(const QByteArray &data);      // up to the first NUL
QByteArray regMultiStringBytes(const QStringList &list); // each NUL-ended, then NUL

namespace SettingsFile {

// The parsed file, shared by every read in the process: the file is parsed
// again only when it changed (another inode, size, modification or change
// time). Nothing when the file is missing or refused (see problem()).
std::shared_ptr<const RegDocument> load(const QString &path);

// Why the file cannot be read (it is not a regular file, it is too large,
// no permission); empty when it can be read or is simply missing.
QString problem(const QString &path);

// How many times a settings file was parsed in this process.
quint64 parseCount();

// Reads and parses the file afresh, bypassing the shared parse; nothing
// when it is missing or refused.
std::optional<RegDocument> read(const QString &path);

// Under the file's lock, re-reads it, lets change() edit it and, when
// change() returns true, replaces the file atomically. A damaged file is
// first copied to a backup beside it (one backup per damaged original),
// so nothing that could not be read is lost. Success when the file was
// written or change() wanted no write; a failure names the reason: the
// file is missing or refused, its lock was held too long, or the write
// failed.
SaveResult update(const QString &path, const std::function<bool(RegDocument &)> &change);

// As update(), but a missing file is read as an empty document that
// change() fills; `existed` tells change() which it got. Whether the file
// or a key is missing is thus decided under the lock, on the file as it is
// then, never on an earlier look that another process may have outdated.
SaveResult updateOrCreate(const QString &path, const std::function<bool(RegDocument &, bool existed)> &change);

} // namespace SettingsFile
