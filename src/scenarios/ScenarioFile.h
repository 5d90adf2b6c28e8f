#pragma once

#include "scenarios/ScenarioSettings.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// The scenario file: a small XML text, tab-indented, CR LF line ends, one
// element per field below XML_DIZ_INFO/MASTER_PAD_VERSION_INFO.

// The whole file for the given settings, in the fixed layout: head line,
// root, one tab and the inner element, one line per field with two tabs
// (an empty value as "<Tag />"), the closing lines.
QByteArray FormatScenarioFile(const ScenarioSettings &settings);

// What a reader found in a scenario file.
struct ScenarioDocument
{
    bool parsed = false;  // false: the file could not be read or parsed
    int errorCode = 0;    // see ParseScenarioFile / ReadScenarioDocument
    QString errorReason;  // the parser's (or the file system's) reason text
    QHash<QString, QString> fields; // tag -> text of the first matching element

    bool has(const QString &tag) const { return fields.contains(tag); }
    QString field(const QString &tag) const { return fields.value(tag); }
    // The message shown to the user for a failure: code, line end, reason.
    QString errorMessage() const;
};

// A scenario file is about a kilobyte; larger files are refused unread.
constexpr qint64 kMaxScenarioFileSize = 1024 * 1024;

// Parses scenario XML. Any equivalent XML is accepted (other whitespace,
// other element order, unknown elements); each field is the text of the
// first element at XML_DIZ_INFO/MASTER_PAD_VERSION_INFO/<tag>. On a parse
// error the document is empty and errorCode is the parser's error kind
// (QXmlStreamReader::Error: 1 custom, 2 unexpected element, 3 not
// well-formed, 4 premature end of document); the reason names the line and
// column. Elements nested more than 32 levels deep are refused (error 1),
// and the reader's work is linear in the length of the text.
ScenarioDocument ParseScenarioFile(const QByteArray &bytes);

// Reads and parses a file. A file that cannot be read (missing, not a
// regular file, larger than kMaxScenarioFileSize) gives
// QFileDevice::OpenError (5) with its reason text.
ScenarioDocument ReadScenarioDocument(const QString &path);

// The scenario settings stored in a scenario file, read the way the editor
// loads them: a list field takes a stored text of its list, a number field
// any stored text, ManualRes a stored 0 or 1; anything missing or not valid
// keeps its initial value.
ScenarioSettings ScenarioSettingsFromDocument(const QHash<QString, QString> &fields);
