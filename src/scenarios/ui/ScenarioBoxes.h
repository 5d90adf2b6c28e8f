#pragma once

#include "base/AtomicFile.h"
#include "base/Dialogs.h"
#include "scenarios/ScenarioSettings.h"
#include "scenarios/mdlScens.h"

#include <QString>

class QComboBox;
class QWidget;
class MediaEngine;

// The scenario routines shared by every window that shows a scenario list.
// The current ScenarioSettings are the fields of the scenario editor
// (frmConvertProperites), which lives for the whole run of the program;
// loading copies a file into those fields, saving writes them to a file.

// Clears the list and adds one entry per "*.xml" file of the scenario
// folder (name without ".xml", ascending), then selects entry index, or the
// first entry when index is 0 or less or past the end. The selection is
// made once, after the list is complete, so a listener sees one change.
void FillScenarioList(QComboBox *list, int index = 0);

// Loads the scenario named by the list's current text into the editor's
// fields, one field at a time in file order with each control's usual
// reactions. A file that cannot be parsed is reported once (code, line
// end, reason; information icon) and changes nothing.
void LoadScenario(QComboBox *list);

// Asks "Save current values to the '<name>' scenario?" and writes the
// current settings on Yes; a failed write is reported. Returns the answer.
MsgAnswer SaveScenario(QComboBox *list);

// Tells the user that a scenario's file could not be written.
void ReportScenarioNotSaved(QWidget *parent, const QString &name, const SaveResult &result);

// Writes the current settings as scenario name (replacing any file of that
// name without a question), refills the list and selects name. Returns
// false when nothing was written (unsafe name or write failure).
bool SaveScenarioAs(QComboBox *list, const QString &name);

// Erases the list's current scenario after asking (refuses "A General"),
// then refills the list with its first entry selected. True when erased.
bool EraseScenario(QComboBox *list);

// True when the current settings differ from the file of the list's current
// scenario (each field compared without surrounding blanks, letter case
// counting; ManualRes as a number). An unreadable file counts as different
// and is reported once per call.
bool ScenarioChanged(QComboBox *list);

// The current settings (the editor's fields).
ScenarioSettings CurrentScenarioSettings();

// Applies the current settings to a run's engine (see the overload taking
// the settings, in ScenarioEngine.h).
void ApplyScenarioToEngine(MediaEngine &engine);

// Main window helpers.
// Fills the main window's scenario box and selects the stored default
// (the first entry stays selected when that scenario is gone). The box is
// also remembered as the list the editor's OK refills.
void FillMainScenarioBox(QComboBox *box);
// The main window's scenario box, refilled by the editor's OK.
void SetMainScenarioList(QComboBox *box);
QComboBox *MainScenarioList();

// The scenario row the run windows share. The main window's scenario: its
// box when the window is open, else the stored default.
QString MainScenarioName();
// "Set as default": stores name as the default scenario and selects it in
// the main window's box.
void SetScenarioAsDefault(const QString &name);
// The editor for box's scenario; then box is filled again and shows the
// main window's scenario.
void EditScenarioAndRefill(QWidget *owner, QComboBox *box);
