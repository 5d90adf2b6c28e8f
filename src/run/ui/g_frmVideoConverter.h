#pragma once

#include "run/ConversionRun.h"
#include "run/ItemsRunSource.h"
#include "run/ui/RunWindow.h"

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class ItemsGrid;
class MediaEngine;

// The converter window: converts every item of the open list with one
// scenario into one destination folder, showing the progress of the item
// and of the run, a log, and the item states in the main window's grid.
// The layout and handlers every run window shares come from RunWindow;
// this class adds the properties page (destination, scenario) and the run.
//
// The main window starts a run with ConvertList() (the window stays hidden)
// or shows it modally with exec() for the "Converter" command; its "Abort"
// calls cmdAbort_Click(). While a run goes, convertEnabledChanged(false)
// asks it to disable its "Convert" button; the main window's caption is set
// through mainWindow->setWindowTitle.
class g_frmVideoConverter : public RunWindow
{
    Q_OBJECT

public:
    // grid: the open list; mainWindow: the window whose caption shows the
    // run's progress (may be null).
    explicit g_frmVideoConverter(ItemsGrid &grid, QWidget *mainWindow = nullptr);
    ~g_frmVideoConverter() override;

    // Selects the scenario by name (the main window's current one) and starts.
    void ConvertList(const QString &scenarioName);

    void cmdStart_Click();
    void cmdAbort_Click();
    void cmdSelectPath_Click();
    void cmdEditScen_Click();
    void lblSetAsDefaultFormat_Click();
    void lblOpenDestinationDestinationFolder_Click();
    void SetDefaultFormatEna();

    bool isRunning() const;
    ConversionRun &run() { return *m_run; }
    MediaEngine &engine() { return *m_engine; }

    QComboBox *txtToPath = nullptr;
    QPushButton *cmdSelectPath = nullptr;
    QLabel *lblOpenDestinationDestinationFolder = nullptr;
    QComboBox *cboScens = nullptr;
    QLabel *lblSetAsDefaultFormat = nullptr;
    QLabel *lblScenInfo = nullptr;
    QPushButton *cmdEditScen = nullptr;

signals:
    // The main window's "Convert" button follows Start.
    void convertEnabledChanged(bool enabled);

private:
    QWidget *buildPropertiesPage();
    void connectControls();
    void Form_Load();

    // What only the converter shows: the item states in the grid, and the
    // main window's "Convert" beside Start.
    void itemState(int row, const QString &text, bool percent) override;
    void buttons(bool start, bool abort, bool exit) override;
    QString endEventsFolder() const override;

    ItemsGrid &m_grid;
    ItemsRunSource m_items;
    MediaEngine *m_engine = nullptr;
    ConversionRun *m_run = nullptr;
};

// The main window's side of the converter. The window is loaded hidden on
// first use, owned by the main window, and stays loaded until the user
// presses its Exit.

// The loaded converter window, or nullptr.
g_frmVideoConverter *LoadedConverter();
// The converter window, loaded hidden when it is not loaded yet.
g_frmVideoConverter &LoadConverter(ItemsGrid &grid, QWidget *mainWindow);

// The check of the commands that need items: an empty list shows "The video
// files list is empty." and runs addFiles (the "Add" button); true when the
// list has items afterwards.
bool ListHasItemsOrAdd(const ItemsGrid &grid, QWidget *parent, const std::function<void()> &addFiles);

// "Convert": the empty-list check, then the converter loaded hidden with the
// main window's scenario and destination (when not empty), and its Start.
// wire runs on the loaded converter before its Start, so whatever follows
// the run (the main window's "Convert" and "Abort") is connected from the
// run's first moment. Returns the converter, or nullptr when the list
// stayed empty.
g_frmVideoConverter *ConvertCommand(ItemsGrid &grid, QWidget *mainWindow, const QString &scenarioName,
                                    const QString &destination, const std::function<void()> &addFiles,
                                    const std::function<void(g_frmVideoConverter &)> &wire = {});
// The main window's "Abort": aborts the converter's run when one goes.
void AbortCommand();
// "Converter" and "Wizard" after the tool start: the window shown modally.
void ShowConverterModal(ItemsGrid &grid, QWidget *mainWindow);
