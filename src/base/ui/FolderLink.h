#pragma once

class QComboBox;
class QWidget;

// The "Open destination folder" link of every window with a destination
// box: adds a trailing separator to the box's text, offers to create a
// missing folder (recording it in the path history and refilling the box),
// then opens the folder in the desktop's file browser, also when it could
// not be created, so the browser shows its own error.
void OpenDestinationFolderLink(QWidget *parent, QComboBox *box);

// The "..." button beside a destination box: the folder browser titled
// "Select a new directory" from the box's folder; a chosen folder gets a
// trailing separator, becomes the box's text and is recorded in the path
// history (the box's list refilled). Cancel changes nothing.
void ChooseDestinationFolder(QWidget *parent, QComboBox *box);

// Fills the box's list with the history and selects its first entry.
void FillCombInLast(QComboBox *cmbX);

// Records the box's current text as the most recent folder.
void RangeComboLast(QComboBox *cmbX);
