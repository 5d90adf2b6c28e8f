/*
 * Reads and writes settings kept as a registry export text file. Raw bytes are decoded (UTF-16LE
 * or UTF-8, chosen by byte-order mark), joined into logical lines and parsed into keys that hold
 * named, typed values; serialize writes the same shape back as UTF-8 with CRLF line ends. A line
 * that cannot be parsed is skipped and marks the document as damaged instead of failing the read.
 * SettingsFile::update holds a lock file around read, change and atomic write, and copies a
 * damaged file aside before overwriting it.
 */
#include "platform/RegFile.h"
#include "platform/TextFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringDecoder>

namespace {

// parse treats the first line equal to this as the header; a document without it is marked
// damaged.
const QByteArray kHeader = "Windows Registry Editor Version 5.00";

QString decodeText(const QByteArray &raw)
{
    // FF FE selects UTF-16LE with the two mark bytes dropped; EF BB BF selects UTF-8 without its
    // mark; anything else is read as UTF-8.
    if (raw.startsWith("\xFF\xFE")) {
        auto decode = QStringDecoder(QStringDecoder::Utf16LE);
        return decode(raw.mid(2));
    }
    if (raw.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(raw.mid(3));
    return QString::fromUtf8(raw);
}

// Reads a quoted string starting at text[pos] == '"'; on success pos is
// just past the closing quote.
std::optional<QString> readQuoted(const QString &text, int &pos)
{
    // A backslash takes the next character literally, so "a\"b" yields a"b; a missing closing
    // quote or a lone trailing backslash returns nullopt and leaves pos unchanged.
    if (pos >= text.size() || text[pos] != QLatin1Char('"'))
        return std::nullopt;
    QString out;
    for (int i = pos + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= text.size())
                return std::nullopt;
            out += text[++i];
        } else if (c == QLatin1Char('"')) {
            pos = i + 1;
            return out;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

// Inverse of readQuoted: only backslash and double quote are escaped.
QString quote(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

// Blank text is a valid zero-byte list. Each comma-separated part must be one or two hex digits:
// "0a, ff" gives 0x0A 0xFF, while "100" or an empty part between commas fails.
std::optional<QByteArray> parseHexBytes(const QString &text)
{
    QByteArray out;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return out;
    for (const QString &part : trimmed.split(QLatin1Char(','))) {
        bool ok = false;
        const QString byte = part.trimmed();
        const uint v = byte.toUInt(&ok, 16);
        if (!ok || byte.size() > 2 || v > 0xFF)
            return std::nullopt;
        out.append(char(v));
    }
    return out;
}

// Parses the text after '=' of a value line.
std::optional<RegValue> parseData(const QString &data)
{
    RegValue v;
    // Only whitespace may follow the closing quote; the text is stored as UTF-16LE with a
    // terminator.
    if (data.startsWith(QLatin1Char('"'))) {
        int pos = 0;
        const auto text = readQuoted(data, pos);
        if (!text || !data.mid(pos).trimmed().isEmpty())
            return std::nullopt;
        v.type = RegType::Sz;
        v.data = regStringBytes(*text);
        return v;
    }
    // Exactly eight hex digits are required; the number is stored little-endian, so dword:00000102
    // gives bytes 02 01 00 00.
    if (data.startsWith(QLatin1String("dword:"))) {
        const QString digits = data.mid(6).trimmed();
        bool ok = false;
        const quint32 n = digits.toUInt(&ok, 16);
        if (!ok || digits.size() != 8)
            return std::nullopt;
        v.type = RegType::Dword;
        v.data = QByteArray(4, 0);
        for (int i = 0; i < 4; ++i)
            v.data[i] = char((n >> (8 * i)) & 0xFF);
        return v;
    }
    if (data.startsWith(QLatin1String("hex:"))) {
        const auto bytes = parseHexBytes(data.mid(4));
        if (!bytes)
            return std::nullopt;
        v.type = RegType::Binary;
        v.data = *bytes;
        return v;
    }
    // The type code is the hex number between "hex(" and "):", e.g. "hex(7):00,00" gives type 7;
    // close > 4 rejects an empty code and a missing "):" (indexOf returns -1).
    if (data.startsWith(QLatin1String("hex("))) {
        const int close = data.indexOf(QLatin1String("):"));
        bool ok = false;
        const quint32 type = close > 4 ? data.mid(4, close - 4).toUInt(&ok, 16) : 0;
        const auto bytes = ok ? parseHexBytes(data.mid(close + 2)) : std::nullopt;
        if (!bytes)
            return std::nullopt;
        v.type = type;
        v.data = *bytes;
        return v;
    }
    return std::nullopt;
}

std::optional<RegValue> parseValueLine(const QString &line)
{
    QString name;
    int pos = 0;
    // '@' names the default value, stored with an empty name; serializeValue maps the empty name
    // back to '@'.
    if (line.startsWith(QLatin1Char('@'))) {
        pos = 1;
    } else {
        const auto quoted = readQuoted(line, pos);
        if (!quoted)
            return std::nullopt;
        name = *quoted;
    }
    // The '=' must follow the name directly, with no space between.
    if (pos >= line.size() || line[pos] != QLatin1Char('='))
        return std::nullopt;
    auto value = parseData(line.mid(pos + 1).trimmed());
    if (value)
        value->name = name;
    return value;
}

QString hexList(const QByteArray &data)
{
    QStringList parts;
    // The uchar cast keeps bytes above 0x7F from sign-extending, so each byte prints as two
    // lowercase hex digits.
    for (const char c : data)
        parts << QStringLiteral("%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0'));
    return parts.join(QLatin1Char(','));
}

QString serializeValue(const RegValue &v)
{
    const QString name = v.name.isEmpty() ? QStringLiteral("@") : quote(v.name);
    // Quoted text is written only when decoding and re-encoding reproduces the exact bytes (even
    // length, one terminator, no embedded zero); otherwise the value falls through to the hex(N)
    // form so no byte is lost.
    if (v.type == RegType::Sz && v.data.size() % 2 == 0) {
        const QString text = regStringFromBytes(v.data);
        if (regStringBytes(text) == v.data)
            return name + QLatin1Char('=') + quote(text);
    }
    // A dword of any length other than four bytes is written in hex(N) form instead.
    if (v.type == RegType::Dword && v.data.size() == 4) {
        quint32 n = 0;
        for (int i = 0; i < 4; ++i)
            n |= quint32(uchar(v.data[i])) << (8 * i);
        return name + QStringLiteral("=dword:%1").arg(n, 8, 16, QLatin1Char('0'));
    }
    if (v.type == RegType::Binary)
        return name + QStringLiteral("=hex:") + hexList(v.data);
    return name + QStringLiteral("=hex(%1):").arg(v.type, 0, 16) + hexList(v.data);
}

// Joins lines continued with a trailing backslash (long hex values).
QStringList logicalLines(const QString &text)
{
    QStringList out;
    QString pending;
    bool continuing = false;
    // A line starts a continuation when it ends in a backslash, is not a key header and contains
    // "=hex"; following lines keep continuing while they end in a backslash. Continuation lines
    // are trimmed, so "=hex:01,\" followed by "  02" joins to "=hex:01,02".
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (continuing)
            line = line.trimmed();
        const bool continues = line.endsWith(QLatin1Char('\\')) && !line.trimmed().startsWith(QLatin1Char('['))
                               && line.contains(QLatin1String("=hex"));
        if (continues || (continuing && line.endsWith(QLatin1Char('\\')))) {
            line.chop(1);
            pending += line;
            continuing = true;
            continue;
        }
        out << pending + line;
        pending.clear();
        continuing = false;
    }
    // Keeps a value whose last line still ended in a backslash at end of file.
    if (!pending.isEmpty())
        out << pending;
    return out;
}

void backupDamaged(const QString &path)
{
    // The millisecond stamp gives repeated backups distinct names, since QFile::copy does not
    // overwrite an existing file.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    QFile::copy(path, path + QStringLiteral(".damaged-") + stamp);
}

} // namespace

// Names match case-insensitively and the first match wins.
const RegValue *RegKey::find(const QString &name) const
{
    for (const RegValue &v : values)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

RegValue *RegKey::find(const QString &name)
{
    return const_cast<RegValue *>(static_cast<const RegKey *>(this)->find(name));
}

// Each character becomes two bytes, low byte first, plus a two-byte zero terminator: "A" gives 41
// 00 00 00.
QByteArray regStringBytes(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    out.append(2, '\0');
    return out;
}

QString regStringFromBytes(const QByteArray &data)
{
    QString out;
    // Stops at the first zero code unit; an odd trailing byte is ignored.
    for (int i = 0; i + 1 < data.size(); i += 2) {
        const char16_t c = char16_t(uchar(data[i]) | (uchar(data[i + 1]) << 8));
        if (c == 0)
            break;
        out += QChar(c);
    }
    return out;
}

// Each string keeps its own terminator and one more zero pair ends the list: {"A"} gives 41 00 00
// 00 00 00.
QByteArray regMultiStringBytes(const QStringList &list)
{
    QByteArray out;
    for (const QString &s : list)
        out += regStringBytes(s);
    out.append(2, '\0');
    return out;
}

RegDocument RegDocument::parse(const QByteArray &raw)
{
    RegDocument doc;
    const QStringList lines = logicalLines(decodeText(raw));
    bool headerSeen = false;
    RegKey *current = nullptr;
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (!headerSeen && line == QLatin1String(kHeader)) {
            headerSeen = true;
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            // A malformed header such as "[]" or "[abc" clears current, so the values after it
            // count as damaged instead of landing in the previous key.
            if (!line.endsWith(QLatin1Char(']')) || line.size() < 3) {
                doc.m_damaged = true;
                current = nullptr;
                continue;
            }
            const QString path = line.mid(1, line.size() - 2);
            // Repeated sections for one path merge into the first key with that path.
            current = doc.findKey(path);
            if (!current)
                current = &doc.addKey(path);
            continue;
        }
        const auto value = parseValueLine(line);
        // A value line before any valid key, or one that fails to parse, is dropped.
        if (!current || !value) {
            doc.m_damaged = true;
            continue;
        }
        // A later value with the same name replaces the earlier one in its place.
        if (RegValue *old = current->find(value->name))
            *old = *value;
        else
            current->values << *value;
    }
    if (!headerSeen)
        doc.m_damaged = true;
    return doc;
}

QByteArray RegDocument::serialize() const
{
    // Keys are written in stored order, each followed by a blank line.
    QString out = QLatin1String(kHeader) + QStringLiteral("\r\n\r\n");
    for (const RegKey &key : m_keys) {
        out += QLatin1Char('[') + key.path + QStringLiteral("]\r\n");
        for (const RegValue &v : key.values)
            out += serializeValue(v) + QStringLiteral("\r\n");
        out += QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

const RegKey *RegDocument::findKey(const QString &path) const
{
    for (const RegKey &k : m_keys)
        if (k.path.compare(path, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

RegKey *RegDocument::findKey(const QString &path)
{
    return const_cast<RegKey *>(static_cast<const RegDocument *>(this)->findKey(path));
}

// Also true for ancestors of stored keys: a key "A\B\C" makes "A\B" exist.
bool RegDocument::keyExists(const QString &path) const
{
    const QString below = path + QLatin1Char('\\');
    for (const RegKey &k : m_keys)
        if (k.path.compare(path, Qt::CaseInsensitive) == 0 || k.path.startsWith(below, Qt::CaseInsensitive))
            return true;
    return false;
}

RegKey &RegDocument::addKey(const QString &path)
{
    // No duplicate check is made; parse calls findKey before adding.
    m_keys.append(RegKey{path, {}});
    return m_keys.last();
}

namespace SettingsFile {

std::optional<RegDocument> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return RegDocument::parse(file.readAll());
}

// The lock is waited for up to 5 s and taken over once 10 s stale. A missing or unreadable file,
// or change returning false, leaves the file unwritten.
bool update(const QString &path, const std::function<bool(RegDocument &)> &change)
{
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000))
        return false;
    auto doc = read(path);
    if (!doc || !change(*doc))
        return false;
    if (doc->damaged())
        backupDamaged(path);
    return TextFiles::writeAtomic(path, doc->serialize());
}

bool create(const QString &path, const RegDocument &doc)
{
    // Creates the parent folder first and replaces any file already at the path.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000))
        return false;
    return TextFiles::writeAtomic(path, doc.serialize());
}

} // namespace SettingsFile
