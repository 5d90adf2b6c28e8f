#pragma once

#include "tools/ToolTable.h"

#include <QString>

#include <functional>

class ItemsGrid;
class QWidget;
class RunWindow;
class g_frmVideoConverter;

// The window side of the tool table: what the main window hands a tool's
// window when its command opens it, the opening itself, and the desktop
// notice at the end of each run window's run.

struct ToolOpening
{
    ItemsGrid *grid = nullptr;
    QWidget *mainWindow = nullptr;
    QString listName; // the open items list's name (the lists tree's selected node)
    // The tool start of the main window: the destination recorded in the
    // path history, the empty-list check with the add offer; true when the
    // tool may open.
    std::function<bool()> toolStart;
    // The main window's "Add" button, offered by a tool's own empty-list check.
    std::function<void()> addFiles;
};

// Opens the tool's window as its command in the main window does, its run
// watched for the end notice (NotifyWhenToolRunEnds): the joiner and the
// splitter after the tool start, shown modally; the burner after its
// empty-list check, beside the main window.
void OpenToolWindow(ToolKind kind, const ToolOpening &opening);

// Watches the tool's run window for the desktop notice at its run's end
// (NotifyWhenRunEnds with the tool's text and the folder its action opens);
// a window of another kind is left alone.
void NotifyWhenToolRunEnds(ToolKind kind, RunWindow &window);
// The same for the converter window: the counts of its items, its
// destination.
void NotifyWhenConverterRunEnds(g_frmVideoConverter &converter);
