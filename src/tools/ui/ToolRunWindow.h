#pragma once

#include "run/ui/RunWindow.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;

// What the joiner and the splitter windows add to the shared run-window
// part alike: the destination row (folder box, "...", "Open destination
// folder") and the destination scenario row ("Set as default", "Scenario
// Properties", "Edit"), with their handlers, as the converter has them.
class ToolRunWindow : public RunWindow
{
    Q_OBJECT

public:
    ToolRunWindow(QWidget *mainWindow, const QString &caption, const QString &title, const QString &startText);

    void cmdSelectPath_Click();
    void lblOpenDestinationDestinationFolder_Click();
    void lblSetAsDefaultFormat_Click();
    void cmdEditScen_Click();
    void SetDefaultFormatEna();

    QComboBox *txtToPath = nullptr;
    QPushButton *cmdSelectPath = nullptr;
    QLabel *lblOpenDestinationDestinationFolder = nullptr;
    QComboBox *cboScens = nullptr;
    QLabel *lblSetAsDefaultFormat = nullptr;
    QLabel *lblScenInfo = nullptr;
    QPushButton *cmdEditScen = nullptr;

protected:
    // Makes the rows' controls (laid out by the window).
    void buildDestinationControls(QWidget *page);
    void connectDestinationControls();
    // The destination box from the path history, the scenario box from the
    // folder with the stored default selected.
    void loadDestinationControls();
    // The destination box's text with "/" at its end, shown in the box.
    QString destinationWithSeparator();
    QString endEventsFolder() const override;
};

// A bold or normal label.
void SetLabelBold(QLabel *label, bool bold);
