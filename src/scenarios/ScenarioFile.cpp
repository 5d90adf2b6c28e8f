#include "scenarios/ScenarioFile.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

const QLatin1String kRoot("XML_DIZ_INFO");
const QLatin1String kInner("MASTER_PAD_VERSION_INFO");

// Values are meant to be plain ASCII without markup characters; a pasted
// "<" or "&" must still not make the file unreadable, so those three are
// written as entities. Every ordinary value is written unchanged.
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

// Reads the children of one MASTER_PAD_VERSION_INFO element, keeping the
// first text found for each tag.
void readInner(QXmlStreamReader &xml, QHash<QString, QString> &fields)
{
    while (xml.readNextStartElement()) {
        const QString tag = xml.name().toString();
        const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        if (!fields.contains(tag))
            fields.insert(tag, text);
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
    lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>") << QStringLiteral("<") + kRoot + QLatin1Char('>')
          << QStringLiteral("\t<") + kInner + QLatin1Char('>');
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
    if (xml.readNextStartElement()) {
        if (xml.name() == kRoot) {
            while (xml.readNextStartElement()) {
                if (xml.name() == kInner)
                    readInner(xml, fields);
                else
                    xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    // Read to the end so that trailing garbage is reported too.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ScenarioDocument doc;
        doc.errorCode = int(file.error());
        doc.errorReason = file.errorString();
        return doc;
    }
    return ParseScenarioFile(file.readAll());
}
