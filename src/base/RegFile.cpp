/*
 * Converts between registry-export text and an in-memory document, and shares one parse per
 * settings file. Parsing decodes the bytes, joins backslash-continued hex lines into logical
 * lines, then reads the header, sections and values, keeping each readable line and marking the
 * document damaged for the rest. Writing picks the quoted or dword form only when it reads back to
 * the same bytes, and hex otherwise. load caches parses by absolute path and file identity; update
 * and updateOrCreate re-read under the file's lock, let the caller edit, back up a damaged
 * original and write atomically.
 */
#include "base/RegFile.h"

#include "base/DestinationFolder.h"
#include "base/TextFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>

namespace {

// Matched against a whole trimmed line; parse marks the document damaged when no line equals it.
const QByteArray kHeader = "Windows Registry Editor Version 5.00";

// Case folding makes the index keys of names and paths compare without regard to letter case.
QString folded(const QString &text)
{
    return text.toCaseFolded();
}

// Reads a quoted string starting at text[pos] == '"'; on success pos is
// just past the closing quote.
std::optional<QString> readQuoted(QStringView text, qsizetype &pos)
{
    // A backslash escapes whatever follows it, so "a\"b" yields a"b. A backslash as the last
    // character, or a missing closing quote, gives nothing.
    if (pos >= text.size() || text[pos] != QLatin1Char('"'))
        return std::nullopt;
    QString out;
    qsizetype runStart = pos + 1;
    for (qsizetype i = pos + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= text.size())
                return std::nullopt;
            // Copies the unescaped run before the backslash, then the escaped character itself,
            // and starts a new run after it.
            out += text.mid(runStart, i - runStart);
            out += text[++i];
            runStart = i + 1;
        } else if (c == QLatin1Char('"')) {
            out += text.mid(runStart, i - runStart);
            pos = i + 1;
            return out;
        }
    }
    return std::nullopt;
}

// Escapes only backslash and quote, the two characters readQuoted treats specially, so the output
// reads back unchanged.
void appendQuoted(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// "01,ff, 10": one or two hex digits per byte, commas between, blanks
// allowed around each byte.
std::optional<QByteArray> parseHexBytes(QStringView text)
{
    // Blank text is a valid empty list. "01, ff" gives the bytes 01 ff; a trailing comma, an empty
    // item or three digits in one item reject the whole list.
    QByteArray out;
    text = text.trimmed();
    if (text.isEmpty())
        return out;
    // Reserves about three characters per byte, as in "01,".
    out.reserve(text.size() / 3 + 1);
    qsizetype i = 0;
    for (;;) {
        while (i < text.size() && text[i].isSpace())
            ++i;
        int value = 0;
        int digits = 0;
        for (int d; i < text.size() && (d = hexDigit(text[i])) >= 0; ++i) {
            if (++digits > 2)
                return std::nullopt;
            value = value * 16 + d;
        }
        if (digits == 0)
            return std::nullopt;
        out.append(char(value));
        while (i < text.size() && text[i].isSpace())
            ++i;
        if (i == text.size())
            return out;
        if (text[i] != QLatin1Char(','))
            return std::nullopt;
        ++i;
    }
}

// Parses the text after '=' of a value line.
std::optional<RegValue> parseData(QStringView data)
{
    RegValue v;
    if (data.startsWith(QLatin1Char('"'))) {
        qsizetype pos = 0;
        const auto text = readQuoted(data, pos);
        // Only blanks may follow the closing quote; the string is stored as UTF-16LE with a
        // terminating NUL, as the registry holds it.
        if (!text || !data.mid(pos).trimmed().isEmpty())
            return std::nullopt;
        v.type = RegType::Sz;
        v.data = regStringBytes(*text);
        return v;
    }
    if (data.startsWith(QLatin1String("dword:"))) {
        const QStringView digits = data.mid(6).trimmed();
        bool ok = false;
        const quint32 n = digits.toUInt(&ok, 16);
        // Exactly eight digits are required, so dword:1f is refused even though it parses. The
        // number is stored low byte first: dword:0000001f gives 1f 00 00 00.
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
        // A malformed byte list rejects the whole value rather than keeping part of it.
        if (!bytes)
            return std::nullopt;
        v.type = RegType::Binary;
        v.data = *bytes;
        return v;
    }
    if (data.startsWith(QLatin1String("hex("))) {
        const qsizetype close = data.indexOf(QLatin1String("):"));
        bool ok = false;
        // The type is the text between "hex(" and "):", one to eight hex digits, hence close after
        // index 4 and at most 12. hex(7):00 gives type 7; with no "):" ok stays false and the line
        // fails.
        const quint32 type = close > 4 && close <= 12 ? data.mid(4, close - 4).toUInt(&ok, 16) : 0;
        const auto bytes = ok ? parseHexBytes(data.mid(close + 2)) : std::nullopt;
        if (!bytes)
            return std::nullopt;
        v.type = type;
        v.data = *bytes;
        return v;
    }
    return std::nullopt;
}

// Key paths and value names hold no control character (a tab aside) and
// no lone surrogate: a line that gives one is damage, and writing it back
// would not read back as the same key or value.
bool unfitForName(QStringView text)
{
    // Applied to whole section lines too, brackets included; a tab is the one control character
    // let through.
    const bool control = std::any_of(text.begin(), text.end(),
                                     [](QChar c) { return c.unicode() < 0x20 && c != QLatin1Char('\t'); });
    return control || TextFiles::hasLoneSurrogate(text);
}

// Where the data of a value line starts (just past '='), or -1 when the
// line is no value line. The name is returned through `name`.
qsizetype dataStart(QStringView line, QString *name)
{
    // Returns an index only when '=' follows the name directly, so a blank before '=' makes the
    // line no value line; '@' clears the name for the default value.
    qsizetype pos = 0;
    if (line.startsWith(QLatin1Char('@'))) {
        pos = 1;
        if (name)
            name->clear();
    } else {
        const auto quoted = readQuoted(line, pos);
        if (!quoted)
            return -1;
        if (name)
            *name = *quoted;
    }
    return pos < line.size() && line[pos] == QLatin1Char('=') ? pos + 1 : -1;
}

std::optional<RegValue> parseValueLine(QStringView line)
{
    QString name;
    const qsizetype start = dataStart(line, &name);
    if (start < 0)
        return std::nullopt;
    auto value = parseData(line.mid(start).trimmed());
    if (value)
        value->name = name;
    return value;
}

// Lowercase, two digits per byte, commas without blanks, all on one line; continued lines are
// never written.
void appendHexList(QString &out, const QByteArray &data)
{
    static const char digits[] = "0123456789abcdef";
    out.reserve(out.size() + data.size() * 3);
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        const uchar b = uchar(data[i]);
        out += QLatin1Char(digits[b >> 4]);
        out += QLatin1Char(digits[b & 15]);
    }
}

// True when the text can stand between quotes on one line and read back
// the same: no control character, no line or paragraph separator, no lone
// half of a surrogate pair (which UTF-8 cannot carry).
bool fitsQuotedLine(const QString &text)
{
    // Also rejects the C1 controls 0x7F to 0x9F and the Unicode line and paragraph separators.
    const bool unquotable = std::any_of(text.begin(), text.end(), [](QChar ch) {
        const char16_t c = ch.unicode();
        return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
    });
    return !unquotable && !TextFiles::hasLoneSurrogate(text);
}

void appendValue(QString &out, const RegValue &v)
{
    if (v.name.isEmpty())
        out += QLatin1Char('@');
    else
        appendQuoted(out, v.name);
    out += QLatin1Char('=');
    // Quoted form only when the bytes are exactly the text plus one NUL, since regStringBytes adds
    // one and regStringFromBytes stops at the first. Bytes 61 00 00 00 give "a". Bytes 61 00, with
    // no NUL, rebuild as 61 00 00 00, differ, and fall through to hex(1):61,00.
    if (v.type == RegType::Sz && v.data.size() % 2 == 0) {
        const QString text = regStringFromBytes(v.data);
        if (fitsQuotedLine(text) && regStringBytes(text) == v.data) {
            appendQuoted(out, text);
            return;
        }
    }
    // A dword whose data is not four bytes falls through to hex(4). Bytes 1f 00 00 00 make n = 31,
    // written dword:0000001f.
    if (v.type == RegType::Dword && v.data.size() == 4) {
        quint32 n = 0;
        for (int i = 0; i < 4; ++i)
            n |= quint32(uchar(v.data[i])) << (8 * i);
        out += QStringLiteral("dword:%1").arg(n, 8, 16, QLatin1Char('0'));
        return;
    }
    if (v.type == RegType::Binary)
        out += QStringLiteral("hex:");
    else
        out += QStringLiteral("hex(%1):").arg(v.type, 0, 16);
    appendHexList(out, v.data);
}

// A physical line whose hex data goes on with a trailing backslash.
bool continuesHex(QStringView line)
{
    // Only value lines whose data starts with "hex" can continue, so a quoted string ending in a
    // backslash is never joined with the next line.
    if (!line.endsWith(QLatin1Char('\\')))
        return false;
    const qsizetype start = dataStart(line, nullptr);
    return start >= 0 && line.mid(start).trimmed().startsWith(QLatin1String("hex"));
}

// Calls take(line) for every logical line: physical lines without their
// line end, a hex value continued with trailing backslashes joined into one.
template <typename Take>
void forEachLogicalLine(const QString &text, Take take)
{
    QString pending;
    bool continuing = false;
    qsizetype begin = 0;
    // <= also visits the empty tail after a final line break, which parse then skips as blank.
    while (begin <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), begin);
        if (end < 0)
            end = text.size();
        QStringView line = QStringView(text).mid(begin, end - begin);
        begin = end + 1;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Continuation lines are trimmed and appended without their backslash: "\"b\"=hex:01,\"
        // then "  02" becomes "\"b\"=hex:01,02".
        if (continuing) {
            line = line.trimmed();
            const bool more = line.endsWith(QLatin1Char('\\'));
            pending += more ? line.chopped(1) : line;
            if (more)
                continue;
            take(QStringView(pending));
            pending.clear();
            continuing = false;
        } else if (continuesHex(line.trimmed())) {
            pending = line.trimmed().chopped(1).toString();
            continuing = true;
        } else {
            take(line);
        }
    }
    // A continuation still open at the end of the text is delivered as it stands.
    if (continuing)
        take(QStringView(pending));
}

// A file changed twice within one tick of the file system's clock can
// keep its identity (same inode, size and times) when it is rewritten in
// place. A parse made that soon after the file's last change is therefore
// checked against the file's bytes before it is trusted again.
constexpr qint64 kRacyNs = 200 * 1000 * 1000;

qint64 nowNs()
{
    // Wall-clock time, because racy() compares it with the file's modification and change times in
    // nanoseconds.
    struct timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Guards only g_cache; reading and parsing run outside it, so two callers may both parse the same
// change, and the later insert wins.
QMutex g_cacheMutex;
struct CachedParse
{
    FileIdentity identity;
    std::shared_ptr<const RegDocument> doc;
    QByteArray bytes; // kept while the parse is racy
    qint64 readAt = 0;

    // Racy when the read began less than 200 ms after the later of the two file times: a change at
    // t read at t+50 ms stays racy, and its bytes are kept for comparison.
    bool racy() const { return readAt - std::max(identity.modified, identity.changed) < kRacyNs; }
};
QHash<QString, CachedParse> g_cache;
// Atomic because parses are counted outside the mutex.
std::atomic<quint64> g_parseCount{0};

QString cacheKey(const QString &path)
{
    // Absolute, so relative and absolute spellings of one path share an entry.
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

const RegValue *RegKey::find(const QString &name) const
{
    const auto it = m_index.constFind(folded(name));
    return it == m_index.constEnd() ? nullptr : &m_values[*it];
}

// A replaced value keeps its position and takes the new name's spelling; a new name goes to the
// end of the file order.
void RegKey::set(const RegValue &value)
{
    const QString key = folded(value.name);
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd()) {
        m_values[*it] = value;
        return;
    }
    m_index.insert(key, m_values.size());
    m_values.append(value);
}

// Each UTF-16 unit is written low byte first, then a NUL unit: "A" gives 41 00 00 00.
QByteArray regStringBytes(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2 + 2);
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
    out.reserve(data.size() / 2);
    // An odd trailing byte is ignored, and reading stops at the first NUL unit.
    for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
        const char16_t c = char16_t(uchar(data[i]) | (uchar(data[i + 1]) << 8));
        if (c == 0)
            break;
        out += QChar(c);
    }
    return out;
}

// Each string ends with its own NUL, then one more NUL closes the list; an empty list gives 00 00.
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
    // Bytes starting FF FE are read as UTF-16LE; all others go through the general text decoder,
    // which reports undecodable bytes.
    const TextFiles::Decoded decoded = raw.startsWith("\xFF\xFE") ? TextFiles::decodeUtf16(raw) : TextFiles::decode(raw);
    doc.m_damaged = decoded.undecodable;
    bool headerSeen = false;
    RegKey *current = nullptr;
    forEachLogicalLine(decoded.text, [&](QStringView rawLine) {
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            return;
        // The header is recognised only until first seen; a second copy is then parsed as a value
        // line and marks the document damaged.
        if (!headerSeen && line == QLatin1String(kHeader)) {
            headerSeen = true;
            return;
        }
        if (line.startsWith(QLatin1Char('['))) {
            // A bad section clears current, so its value lines are counted as damage and dropped
            // rather than filed under the previous key. A section repeated later is merged into
            // the first through addKey.
            if (!line.endsWith(QLatin1Char(']')) || line.size() < 3 || unfitForName(line)) {
                doc.m_damaged = true;
                current = nullptr;
                return;
            }
            current = &doc.addKey(line.mid(1, line.size() - 2).toString());
            return;
        }
        const auto value = parseValueLine(line);
        // A value before any section, an unparsable line or an unfit name marks damage and is
        // skipped.
        if (!current || !value || unfitForName(value->name)) {
            doc.m_damaged = true;
            return;
        }
        current->set(*value);
    });
    if (!headerSeen)
        doc.m_damaged = true;
    return doc;
}

QByteArray RegDocument::serialize() const
{
    // Header, a blank line, then each section with its values and a closing blank line, all with
    // CRLF ends, encoded as UTF-8.
    QString out = QLatin1String(kHeader) + QStringLiteral("\r\n\r\n");
    for (const RegKey &key : m_keys) {
        out += QLatin1Char('[');
        out += key.path();
        out += QStringLiteral("]\r\n");
        for (const RegValue &v : key.values()) {
            appendValue(out, v);
            out += QStringLiteral("\r\n");
        }
        out += QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

const RegKey *RegDocument::findKey(const QString &path) const
{
    const auto it = m_index.constFind(folded(path));
    return it == m_index.constEnd() ? nullptr : &m_keys[*it];
}

RegKey *RegDocument::findKey(const QString &path)
{
    const auto it = m_index.constFind(folded(path));
    return it == m_index.constEnd() ? nullptr : &m_keys[*it];
}

bool RegDocument::keyExists(const QString &path) const
{
    if (findKey(path))
        return true;
    // Sections below are found by a linear, case-insensitive prefix scan: "A\B" exists when only
    // "a\b\c" is present.
    const QString below = path + QLatin1Char('\\');
    for (const RegKey &k : m_keys)
        if (k.path().startsWith(below, Qt::CaseInsensitive))
            return true;
    return false;
}

RegKey &RegDocument::addKey(const QString &path)
{
    if (RegKey *existing = findKey(path))
        return *existing;
    // The returned reference lasts only until the next key is added, since appending may move the
    // vector's elements.
    m_index.insert(folded(path), m_keys.size());
    m_keys.append(RegKey(path));
    return m_keys.last();
}

namespace SettingsFile {

std::shared_ptr<const RegDocument> load(const QString &path)
{
    const QString key = cacheKey(path);
    const auto now = FileIdentity::of(path);
    CachedParse cached;
    {
        QMutexLocker lock(&g_cacheMutex);
        if (!now) {
            g_cache.remove(key);
            return nullptr;
        }
        const auto it = g_cache.constFind(key);
        // A matching, non-racy entry is returned without touching the file; a racy one is copied
        // so its bytes can be compared outside the lock.
        if (it != g_cache.constEnd() && it->identity == *now) {
            if (!it->racy())
                return it->doc;
            cached = *it;
        }
    }
    // Taken before the read, so the racy check errs toward keeping the bytes.
    const qint64 readAt = nowNs();
    const StoredRead file = readStoredFile(path);
    if (!file.read())
        return nullptr;
    std::shared_ptr<const RegDocument> doc;
    // Unchanged bytes after a racy hit reuse the earlier parse without counting a new one.
    if (cached.doc && cached.bytes == file.bytes) {
        doc = cached.doc;
    } else {
        doc = std::make_shared<const RegDocument>(RegDocument::parse(file.bytes));
        ++g_parseCount;
    }
    // The identity stored is the one readStoredFile saw with the bytes, not the one taken before
    // reading.
    CachedParse entry{file.identity, doc, QByteArray(), readAt};
    if (entry.racy())
        entry.bytes = file.bytes;
    QMutexLocker lock(&g_cacheMutex);
    g_cache.insert(key, entry);
    return doc;
}

QString problem(const QString &path)
{
    const StoredRead file = readStoredFile(path);
    // A missing file is not refused and so reports no problem.
    return file.refused() ? file.reason : QString();
}

quint64 parseCount()
{
    return g_parseCount.load();
}

std::optional<RegDocument> read(const QString &path)
{
    const StoredRead file = readStoredFile(path);
    if (!file.read())
        return std::nullopt;
    ++g_parseCount;
    return RegDocument::parse(file.bytes);
}

namespace {

SaveResult lockedUpdate(const QString &path, bool createMissing,
                        const std::function<bool(RegDocument &, bool existed)> &change)
{
    // The folder is made before the lock is taken; a nonzero error ends the update with that
    // error's reason.
    if (createMissing) {
        if (const int error = MakeFolderPath(QFileInfo(path).absolutePath()))
            return SaveResult::failure(path, SaveResult::reasonOf(error) + QStringLiteral(" (its folder cannot be made)"),
                                       error);
    }
    // The lock lives until return, covering the read, the change, the backup and the write.
    const StoredFileLock lock(path);
    if (!lock.locked())
        return lock.failure();
    const StoredRead file = readStoredFile(path);
    if (file.missing() && !createMissing)
        return SaveResult::failure(path, QStringLiteral("the file does not exist"), ENOENT);
    if (file.refused())
        return SaveResult::failure(path, file.reason);
    // A missing file leaves doc empty, and existed is false.
    RegDocument doc;
    if (file.read()) {
        ++g_parseCount;
        doc = RegDocument::parse(file.bytes);
    }
    // change() returning false ends with success and no write, even for a damaged file.
    if (!change(doc, file.read()))
        return SaveResult::success();
    // The original bytes are backed up before a damaged file is rewritten, so the lines the parse
    // skipped are not lost.
    if (doc.damaged() && !TextFiles::backupDamaged(path, file.bytes))
        return SaveResult::failure(path, QStringLiteral("the damaged file could not be backed up before it was rewritten"));
    return AtomicFile::write(path, doc.serialize());
}

} // namespace

SaveResult update(const QString &path, const std::function<bool(RegDocument &)> &change)
{
    return lockedUpdate(path, false, [&](RegDocument &doc, bool) { return change(doc); });
}

SaveResult updateOrCreate(const QString &path, const std::function<bool(RegDocument &, bool existed)> &change)
{
    return lockedUpdate(path, true, change);
}

} // namespace SettingsFile
