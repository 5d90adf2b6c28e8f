/*
 * Turns a video list and an effect list into a script text, writes that text to a file, and reads
 * a file back into the two lists. Reading goes readStoredFile, then DecodeScriptBytes, then
 * ParseScriptText. The parser depends on the shapes CreateAVS writes: "FileN =
 * Directshowsource(...)" lines and "videoclip = ..." lines. Script text always uses CR LF, while
 * the reader accepts any line end.
 */
#include "effects/AvsScript.h"

#include "base/AppPaths.h"
#include "base/StoredFile.h"
#include "base/TextFiles.h"
#include "effects/EffectLines.h"

namespace AvsScript {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The lines of a text: each ends at CR LF, LF or a lone CR; a final line
// end adds no empty line.
QStringList scriptLines(const QString &text)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << line;
            line.clear();
            // CR LF counts as one line end, so the LF is skipped. "a\r\nb" gives ["a","b"], and
            // "a\r\rb" gives ["a","","b"].
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            line += c;
        }
    }
    // Only a non-empty leftover becomes a line, so "a\r\n" gives just ["a"].
    if (!line.isEmpty())
        lines << line;
    return lines;
}

} // namespace

QString CreateAVS(const QStringList &videoPaths, const QStringList &effectLines, bool audioDubEx)
{
    QString text = QStringLiteral("#The files:") + kCrLf;
    QStringList names;
    for (qsizetype i = 0; i < videoPaths.size(); ++i) {
        // Numbering starts at 1 so the first clip is File1. ParseScriptText skips the join line by
        // its "videoclip = File1" prefix.
        const QString name = QStringLiteral("File") + QString::number(i + 1);
        text += name + QStringLiteral(" = Directshowsource(") + ScriptTextLiteral(videoPaths[i]) + QLatin1Char(')') + kCrLf;
        names << name;
    }
    // Two paths give "videoclip = File1 ++ File2". An empty list gives "videoclip = ", which the
    // parser drops as an empty effect.
    text += QStringLiteral("videoclip = ") + names.join(QStringLiteral(" ++ ")) + kCrLf;
    text += kCrLf + QStringLiteral("#The effects:") + kCrLf;
    bool audio = false;
    for (const QString &line : effectLines) {
        if (EffectLineName(line) == QLatin1String("WavSource")) {
            text += QStringLiteral("audio = ") + line + kCrLf;
            audio = true;
        } else {
            text += QStringLiteral("videoclip = ") + line + kCrLf;
        }
    }
    text += kCrLf + QStringLiteral("#Return the results:") + kCrLf;
    if (!audio)
        text += QStringLiteral("return videoclip");
    else if (audioDubEx)
        text += QStringLiteral("return AudioDubEx(videoclip, audio)");
    else
        text += QStringLiteral("return AudioDub(videoclip, audio)");
    return text;
}

QByteArray ScriptFileBytes(const QString &text)
{
    // CreateAVS leaves the return line without a line end, so the final CR LF is added here.
    return (text + kCrLf).toUtf8();
}

SaveResult WriteScriptFile(const QString &path, const QString &text)
{
    return AtomicFile::write(path, ScriptFileBytes(text));
}

Contents ParseScriptText(const QString &text)
{
    static const QString source = QStringLiteral("Directshowsource(");
    Contents contents;
    for (const QString &line : scriptLines(text)) {
        contents.text += line + kCrLf;
        if (const qsizetype at = line.indexOf(source); at >= 0) {
            QString path = TrimBlanks(line.mid(at + source.size()));
            if (path.startsWith(QLatin1String("\"\"\""))) { // a path holding double quotes
                path.chop(1);                                 // ")"
                path = ScriptTextValue(path);
            } else {
                path = TrimBlanks(line.mid(at + source.size() + 1));
                path.chop(2);
            }
            if (!path.isEmpty())
                contents.videoPaths << path;
        }
        // Only "videoclip =" lines count as effects. The "audio = ..." line and the return line
        // contain no "videoclip =".
        if (line.contains(QLatin1String("videoclip =")) && !line.contains(QLatin1String("videoclip = File1"))) {
            // The first "=" is the assignment itself, so "videoclip = Subtitle (videoclip, \"a\",
            // x=5)" gives "Subtitle (videoclip, \"a\", x=5)".
            const QString effect = TrimBlanks(line.mid(line.indexOf(QLatin1Char('=')) + 1));
            if (!effect.isEmpty())
                contents.effectLines << effect;
        }
    }
    return contents;
}

QString DecodeScriptBytes(const QByteArray &bytes)
{
    return TextFiles::decode(bytes).text;
}

bool ReadScriptFile(const QString &path, Contents &contents, QString &error)
{
    const StoredRead read = readStoredFile(path);
    // A missing file gets its own message, with the path on a separate line after a blank line.
    if (read.missing()) {
        error = QStringLiteral("Could not read the effects script: the file does not exist.\r\n\r\n") + path;
        return false;
    }
    if (!read.read()) {
        error = ReadFailureMessage(QStringLiteral("the effects script"), read);
        return false;
    }
    contents = ParseScriptText(DecodeScriptBytes(read.bytes));
    return true;
}

QString TestScriptPath()
{
    return AppPaths::inApplicationFolder(QStringLiteral("effects.avs"));
}

} // namespace AvsScript
