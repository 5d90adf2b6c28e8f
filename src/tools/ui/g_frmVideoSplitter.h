#pragma once

#include "tools/SplitRun.h"
#include "tools/ui/ToolRunWindow.h"

#include <functional>

class QLineEdit;
class QRadioButton;
class ItemsGrid;
class MediaEngine;

// The splitter window: cuts the item selected in the main window's grid
// into consecutive parts of equal length, by a number of parts or by
// seconds per part, and converts each part with the destination scenario
// into the destination folder as 1.EXT, 2.EXT and so on. The run is a
// SplitRun; the window shows it.
class g_frmVideoSplitter : public ToolRunWindow
{
    Q_OBJECT

public:
    g_frmVideoSplitter(ItemsGrid &grid, QWidget *mainWindow = nullptr);
    ~g_frmVideoSplitter() override;

    void cmdStart_Click();
    void cmdAbort_Click();

    SplitRun &run() { return *m_run; }
    MediaEngine &engine() { return *cVideo1; }

    QLabel *Label1 = nullptr;
    QRadioButton *ptnSplitByParts = nullptr;
    QLineEdit *txtSplitParts = nullptr;
    QRadioButton *ptnSplitBySecs = nullptr;
    QLineEdit *txtSplitSecs = nullptr;

private:
    QWidget *buildPropertiesPage();
    void Form_Load();
    // The item to split: the row selected in the grid (the first row when
    // none is selected).
    RunItem sourceItem() const;

    ItemsGrid &m_grid;
    MediaEngine *cVideo1 = nullptr;
    SplitRun *m_run = nullptr;
};

// "Splitter" after the tool start: the window shown modally; beforeShow (the
// main window's watch of its runs) sees it first.
void ShowSplitterModal(ItemsGrid &grid, QWidget *mainWindow,
                       const std::function<void(g_frmVideoSplitter &)> &beforeShow = {});
