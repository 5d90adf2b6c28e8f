#pragma once

class frmMain;

// The main window's keys, beside its mouse commands:
// - in the items grid: Delete removes the selected items (as "Remove"),
//   Enter opens the item properties, Ctrl+Up and Ctrl+Down move the selected
//   item, Ctrl+A selects all items;
// - anywhere in the window: Ctrl+O adds files, F1 opens help, Ctrl+Q asks
//   the exit question.
// Tab and Shift+Tab move between the grid, the destination box and its
// button, the scenario box and its button, and the job buttons; the grid no
// longer keeps Tab for moving from cell to cell.
void InstallMainShortcuts(frmMain *window);
