/*
 * Decodes and encodes the user's text files and keeps track of files that were read while
 * undecodable. decode tries UTF-8 and falls back to Windows-1252. decodeFile records an
 * undecodable path in a set shared under a mutex, and writeAtomic, which every write here goes
 * through, backs that file up once before replacing it. The line helpers split text into lines and
 * write lines each ended by CR LF.
 */
#include "base/TextFiles.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace TextFiles {

namespace {

// 0x80..0x9F of Windows-1252; the five bytes the code page leaves
// undefined map to the C1 control of the same value, as Windows does.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool undefinedIn1252(uchar byte)
{
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// Paths read while undecodable, to be backed up before their first write.
QMutex g_damagedMutex;
// Keys are absolute paths from key(), so a relative and an absolute name of one file match.
QSet<QString> g_damagedPaths;

QString key(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

// The path leaves the set before anything else, so one marking leads to at most one backup
// attempt. The file is read again outside the mutex and backed up only if its bytes are still
// undecodable.
void backUpIfMarked(const QString &path)
{
    {
        QMutexLocker lock(&g_damagedMutex);
        if (!g_damagedPaths.remove(key(path)))
            return;
    }
    const StoredRead current = readStoredFile(path);
    if (current.read() && decode(current.bytes).undecodable)
        backupDamaged(path, current.bytes);
}

} // namespace

QString decodeWindows1252(const QByteArray &raw)
{
    // One character per byte: bytes 0x80 to 0x9F are looked up in the table at byte minus 0x80,
    // and every other byte keeps its value as the character code.
    QString out(raw.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (const char c : raw) {
        const uchar b = uchar(c);
        *dst++ = QChar(b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char16_t(b));
    }
    return out;
}

Decoded decodeUtf16(const QByteArray &raw)
{
    Decoded out;
    auto utf16 = QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
    // The whole input is decoded in one stateless pass; an odd byte count marks the result
    // undecodable even when the decoder reports no error.
    out.text = utf16(QByteArrayView(raw).sliced(raw.startsWith("\xFF\xFE") ? 2 : 0));
    out.undecodable = utf16.hasError() || raw.size() % 2 != 0;
    return out;
}

Decoded decode(const QByteArray &raw)
{
    Decoded out;
    // One leading UTF-8 mark is dropped here; ConvertInitialBom keeps any further mark as U+FEFF,
    // which is what encode relies on.
    const QByteArrayView body = raw.startsWith("\xEF\xBB\xBF") ? QByteArrayView(raw).sliced(3) : QByteArrayView(raw);
    const bool hasNul = body.contains('\0');
    auto utf8 = QStringDecoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(body);
    // Valid UTF-8 is kept, but NUL bytes still mark it undecodable. Anything else goes to
    // Windows-1252: "caf" followed by the byte E9 is not UTF-8 and reads as "café", not
    // undecodable.
    if (!utf8.hasError()) {
        out.text = std::move(text);
        out.undecodable = hasNul;
        return out;
    }
    out.text = decodeWindows1252(body.toByteArray());
    out.undecodable = hasNul || std::any_of(body.begin(), body.end(), [](char c) { return undefinedIn1252(uchar(c)); });
    return out;
}

bool hasLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            // A high half at the end of the text, or followed by anything but a low half, is lone;
            // a valid pair skips its low half.
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return true;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return true;
        }
    }
    return false;
}

QString withoutLoneSurrogates(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A valid pair is stepped over whole; any other surrogate, high or low, is replaced.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
        else if (QChar::isSurrogate(c))
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

QStringList splitLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only one final empty element is removed: "a\r\nb\r\n" gives "a" and "b", "a\n\n" gives "a"
    // and "", and empty text gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

QString decodeFile(const QString &path, const QByteArray &bytes)
{
    Decoded decoded = decode(bytes);
    if (decoded.undecodable) {
        QMutexLocker lock(&g_damagedMutex);
        g_damagedPaths.insert(key(path));
    }
    return std::move(decoded.text);
}

TextRead readTextFile(const QString &path)
{
    TextRead result;
    result.file = readStoredFile(path);
    if (result.file.read())
        result.text = decodeFile(path, result.file.bytes);
    return result;
}

std::optional<QString> readText(const QString &path)
{
    TextRead r = readTextFile(path);
    if (!r.file.read())
        return std::nullopt;
    return std::move(r.text);
}

std::optional<QStringList> readLines(const QString &path)
{
    const auto text = readText(path);
    if (!text)
        return std::nullopt;
    return splitLines(*text);
}

SaveResult writeAtomic(const QString &path, const QByteArray &bytes)
{
    backUpIfMarked(path);
    return AtomicFile::write(path, bytes);
}

QByteArray encode(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return text.startsWith(QChar(0xFEFF)) ? QByteArray("\xEF\xBB\xBF") + bytes : bytes;
}

SaveResult writeTextAtomic(const QString &path, const QString &text)
{
    return writeAtomic(path, encode(text));
}

SaveResult writeLinesAtomic(const QString &path, const QStringList &lines)
{
    QString text;
    // An empty list gives an empty file.
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return writeTextAtomic(path, text);
}

bool backupDamaged(const QString &path, const QByteArray &content)
{
    // The backup is named by the first 12 hex digits of the content's SHA-1; a backup of that name
    // that already exists counts as written.
    const QByteArray digest = QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex().left(12);
    const QString backup = path + QStringLiteral(".damaged-") + QString::fromLatin1(digest);
    if (QFileInfo::exists(backup))
        return true;
    return bool(AtomicFile::write(backup, content));
}

} // namespace TextFiles
