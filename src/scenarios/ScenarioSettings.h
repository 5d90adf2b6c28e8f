#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One field of a scenario: its XML tag, the editor control that edits it,
// its kind and the value the editor holds when it loads.
struct ScenarioFieldInfo
{
    enum Kind { List, Number, Check };
    QString tag;
    QString control;
    Kind kind;
    QString initial;
};

// The 24 fields in file order, which is also the order in which a loaded
// scenario is applied to the editor.
const QVector<ScenarioFieldInfo> &ScenarioFields();

// Index of a tag in ScenarioFields(), -1 when unknown.
int ScenarioFieldIndex(const QString &tag);

// A scenario's settings: 24 texts, each the visible text of its editor
// control (never a list index). A default-constructed record holds the
// initial values.
class ScenarioSettings
{
public:
    ScenarioSettings();

    QString value(const QString &tag) const;
    void setValue(const QString &tag, const QString &text); // unknown tags are ignored

    QString value(int index) const { return m_values.value(index); }
    void setValue(int index, const QString &text);

    bool operator==(const ScenarioSettings &other) const { return m_values == other.m_values; }
    bool operator!=(const ScenarioSettings &other) const { return !(*this == other); }

private:
    QStringList m_values;
};
