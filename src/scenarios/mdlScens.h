#pragma once

#include <QString>
#include <QStringList>

// The scenario routines that need no window: the default scenario, the
// stored default of the main window, the protected names, fields of stored
// scenarios. The routines of the scenario boxes and the editor's fields are
// in scenarios/ui/ScenarioBoxes.h.

// The scenario everyone falls back to; it cannot be erased.
QString DefaultScenarioName(); // "A General"

// The text of one element of a stored scenario; empty when the element, the
// file or the whole document is missing or unreadable. Shows nothing.
QString ReadScenarioField(const QString &tag, const QString &name);

// True when the scenario folder holds exactly name + ".xml" (case counts).
bool ScenarioExists(const QString &name);

// Creates the scenario folder when it is missing (main window load).
void CheckScens();

// The stored default scenario (value "MainScen" of sub-key "General"),
// "A General" when none is stored; and its writer (false when the key is
// missing or the write fails).
QString ReadMainScen();
bool WriteMainScen(const QString &name);

// True for the names the editor will not offer to erase: "A General", names
// beginning with "A ", and the scenarios of the product's main format and
// first further format (output formats table).
bool IsProtectedScenario(const QString &name);

// The position of the joiner's bridging scenario among scenario names in
// list order (a scenario box's entries, or ScenarioStore::names()): the first
// from the second on (index 1) whose name holds "Joining Bridge", letter case
// counting; the first name is never taken. -1 when there is none.
int BridgingScenarioIndex(const QStringList &names);
