#include "scenarios/ScenarioFile.h"

#include "base/StoredFile.h"
#include "base/TextFiles.h"
#include "scenarios/ScenarioLists.h"
#include "scenarios/ScenarioNumbers.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

const QLatin1String kRoot("XML_DIZ_INFO");
const QLatin1String kInner("MASTER_PAD_VERSION_INFO");

// Values are meant to be plain ASCII without markup characters; a pasted
// "<" or "&" must still not make the file unreadable, so those three are
// written as entities, and a carriage return (which an XML reader turns
// into a line feed) as a character reference. Every ordinary value is
// written unchanged.
QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("&#13;");
        else
            out += c;
    }
    return out;
}

QString elementLine(const QString &tag, const QString &value)
{
    if (value.isEmpty())
        return QStringLiteral("\t\t<") + tag + QStringLiteral(" />");
    return QStringLiteral("\t\t<") + tag + QLatin1Char('>') + escapeText(value) + QStringLiteral("</") + tag
           + QLatin1Char('>');
}

// Nesting deeper than this is no scenario; refusing it keeps the reader's
// work and memory bounded by the file's length.
constexpr int kMaxDepth = 32;

// Reads every token of the document without recursion. Fields are the text
// (all descendants' text joined) of each child of
// XML_DIZ_INFO/MASTER_PAD_VERSION_INFO, the first element of a tag kept.
// A file in an encoding that can give half a surrogate pair (UTF-16,
// UTF-7) has it replaced, so the field is saved back as it was read.
void readDocument(QXmlStreamReader &xml, QHash<QString, QString> &fields)
{
    int depth = 0;
    int innerDepth = 0; // depth of the MASTER_PAD_VERSION_INFO being read, 0 outside
    QString fieldTag;   // the child being read, empty outside
    QString fieldText;
    bool rootSeen = false;
    bool inRoot = false;
    while (!xml.atEnd() && !xml.hasError()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > kMaxDepth) {
                xml.raiseError(QStringLiteral("The elements are nested more than %1 levels deep.").arg(kMaxDepth));
                return;
            }
            if (depth == 1) {
                inRoot = !rootSeen && xml.name() == kRoot;
                rootSeen = true;
            } else if (depth == 2 && inRoot && xml.name() == kInner) {
                innerDepth = depth;
            } else if (innerDepth != 0 && depth == innerDepth + 1) {
                fieldTag = xml.name().toString();
                fieldText.clear();
            }
            break;
        case QXmlStreamReader::EndElement:
            if (innerDepth != 0 && depth == innerDepth + 1) {
                if (!fields.contains(fieldTag))
                    fields.insert(fieldTag, TextFiles::withoutLoneSurrogates(fieldText));
                fieldTag.clear();
            } else if (depth == innerDepth) {
                innerDepth = 0;
            }
            --depth;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            if (!fieldTag.isEmpty())
                fieldText += xml.text();
            break;
        default:
            break;
        }
    }
}

} // namespace

QString ScenarioDocument::errorMessage() const
{
    return QString::number(errorCode) + QStringLiteral("\r\n") + errorReason;
}

QByteArray FormatScenarioFile(const ScenarioSettings &settings)
{
    QStringList lines;
    lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>")
          << QStringLiteral("<") + kRoot + QLatin1Char('>') << QStringLiteral("\t<") + kInner + QLatin1Char('>');
    const auto &fields = ScenarioFields();
    for (int i = 0; i < fields.size(); ++i)
        lines << elementLine(fields[i].tag, settings.value(i));
    lines << QStringLiteral("\t</") + kInner + QLatin1Char('>') << QStringLiteral("</") + kRoot + QLatin1Char('>');
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

ScenarioDocument ParseScenarioFile(const QByteArray &bytes)
{
    ScenarioDocument doc;
    QXmlStreamReader xml(bytes);
    QHash<QString, QString> fields;
    // Read to the end so that trailing garbage is reported too.
    readDocument(xml, fields);
    if (xml.hasError()) {
        doc.errorCode = int(xml.error());
        doc.errorReason = xml.errorString()
                          + QStringLiteral(" (line %1, column %2)").arg(xml.lineNumber()).arg(xml.columnNumber());
        return doc;
    }
    doc.parsed = true;
    doc.fields = fields;
    return doc;
}

ScenarioDocument ReadScenarioDocument(const QString &path)
{
    const StoredRead file = readStoredFile(path, kMaxScenarioFileSize);
    if (!file.read()) {
        ScenarioDocument doc;
        doc.errorCode = int(QFileDevice::OpenError);
        doc.errorReason = file.missing() ? QStringLiteral("No such file or directory")
                                         : QStringLiteral("The file cannot be read: ") + file.reason;
        return doc;
    }
    return ParseScenarioFile(file.bytes);
}

ScenarioSettings ScenarioSettingsFromDocument(const QHash<QString, QString> &fields)
{
    ScenarioSettings settings;
    for (const ScenarioFieldInfo &field : ScenarioFields()) {
        const auto found = fields.constFind(field.tag);
        if (found == fields.constEnd())
            continue;
        const QString &text = found.value();
        switch (field.kind) {
        case ScenarioFieldInfo::List:
            if (ScenarioLists::PositionOf(ScenarioLists::ForTag(field.tag), text) > 0)
                settings.setValue(field.tag, text);
            break;
        case ScenarioFieldInfo::Number:
            settings.setValue(field.tag, text);
            break;
        case ScenarioFieldInfo::Check:
            if (const auto state = ScenarioNumbers::StrictInt32(text); state && (*state == 0 || *state == 1))
                settings.setValue(field.tag, QString::number(*state));
            break;
        }
    }
    return settings;
}
