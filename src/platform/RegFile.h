#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>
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
// as the raw bytes the registry would hold, with their type number.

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

struct RegKey
{
    QString path; // full path, e.g. HKEY_LOCAL_MACHINE\SOFTWARE\...
    QVector<RegValue> values;

    const RegValue *find(const QString &name) const;
    RegValue *find(const QString &name);
};

class RegDocument
{
public:
    // Reads as much of the text as is valid; damaged() tells whether any
    // line had to be skipped.
    static RegDocument parse(const QByteArray &text);
    QByteArray serialize() const;

    bool damaged() const { return m_damaged; }

    // Key paths compare without regard to letter case, like the registry.
    const RegKey *findKey(const QString &path) const;
    RegKey *findKey(const QString &path);
    // True when the key's section, or a section below it, exists.
    bool keyExists(const QString &path) const;
    RegKey &addKey(const QString &path);

    const QVector<RegKey> &keys() const { return m_keys; }

private:
    QVector<RegKey> m_keys;
    bool m_damaged = false;
};

// Text <-> registry byte forms.
QByteArray regStringBytes(const QString &text);          // UTF-16LE with a NUL
QString regStringFromBytes(const QByteArray &data);      // up to the first NUL
QByteArray regMultiStringBytes(const QStringList &list); // each NUL-ended, then NUL

namespace SettingsFile {

// Reads and parses the file; nothing when it does not exist or cannot be read.
std::optional<RegDocument> read(const QString &path);

// Re-reads the file under a lock, lets change() edit it and, when change()
// returns true, replaces the file atomically. A damaged file is first copied
// to a backup beside it, so nothing that could not be read is lost. Returns
// false when the file is missing, locked for too long, or cannot be written.
bool update(const QString &path, const std::function<bool(RegDocument &)> &change);

// Writes a new document (used by the install step); same locking.
bool create(const QString &path, const RegDocument &doc);

} // namespace SettingsFile
