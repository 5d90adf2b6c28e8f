/*
 * Builds, wires and fills the destination folder row and the scenario row for windows derived from
 * ToolRunWindow. buildDestinationControls creates the widgets, connectDestinationControls links
 * their signals to the handlers, and loadDestinationControls fills them from the path history and
 * the scenario folder. The folder combo box is the only place the destination is kept:
 * destinationWithSeparator normalizes it, and endEventsFolder reads it as typed.
 */
#include "tools/ui/ToolRunWindow.h"

#include "base/AppPaths.h"
#include "base/ui/FolderLink.h"
#include "options/ui/WindowLook.h"
#include "scenarios/ui/ScenarioBoxes.h"
#include "scenarios/ui/frmConvertProperites.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

// Changes only the weight; the rest of the label's font stays.
void SetLabelBold(QLabel *label, bool bold)
{
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
}

ToolRunWindow::ToolRunWindow(QWidget *mainWindow, const QString &caption, const QString &title, const QString &startText)
    : RunWindow(mainWindow, caption, title, startText)
{
}

void ToolRunWindow::buildDestinationControls(QWidget *page)
{
    txtToPath = new QComboBox(page);
    txtToPath->setObjectName(QStringLiteral("txtToPath"));
    // Editable, so a folder can be typed as well as picked from the history.
    txtToPath->setEditable(true);
    txtToPath->setMinimumWidth(320);
    cmdSelectPath = named(new QPushButton(QStringLiteral("...")), "cmdSelectPath", page);
    cmdSelectPath->setToolTip(QStringLiteral("Select a new directory"));
    lblOpenDestinationDestinationFolder = NewRunLink(page, "lblOpenDestinationDestinationFolder",
                                                     QStringLiteral("Open destination folder"));
    cboScens = new QComboBox(page);
    cboScens->setObjectName(QStringLiteral("cboScens"));
    cboScens->setMaxVisibleItems(50);
    lblSetAsDefaultFormat = NewRunLink(page, "lblSetAsDefaultFormat", QStringLiteral("Set as default"));
    lblSetAsDefaultFormat->setToolTip(QStringLiteral("Set as default format"));
    lblScenInfo = NewRunLink(page, "lblScenInfo", QStringLiteral("Scenario Properties"));
    lblScenInfo->setToolTip(QStringLiteral("Scenario properties"));
    cmdEditScen = named(new QPushButton(QStringLiteral("Edit")), "cmdEditScen", page);
    cmdEditScen->setToolTip(QStringLiteral("Converting scenario editor"));
}

void ToolRunWindow::connectDestinationControls()
{
    connect(cmdSelectPath, &QPushButton::clicked, this, &ToolRunWindow::cmdSelectPath_Click);
    connect(cmdEditScen, &QPushButton::clicked, this, &ToolRunWindow::cmdEditScen_Click);
    connect(lblSetAsDefaultFormat, &QLabel::linkActivated, this, &ToolRunWindow::lblSetAsDefaultFormat_Click);
    connect(lblOpenDestinationDestinationFolder, &QLabel::linkActivated, this,
            &ToolRunWindow::lblOpenDestinationDestinationFolder_Click);
    // Any scenario change checks again whether "Set as default" is enabled.
    connect(cboScens, &QComboBox::currentIndexChanged, this, &ToolRunWindow::SetDefaultFormatEna);
}

void ToolRunWindow::loadDestinationControls()
{
    FillCombInLast(txtToPath);
    // An empty history falls back to the application folder.
    if (txtToPath->currentText().isEmpty())
        txtToPath->setEditText(AppPaths::applicationFolder() + QLatin1Char('/'));
    FillScenarioList(cboScens);
    const int stored = cboScens->findText(ReadMainScen());
    if (stored >= 0)
        cboScens->setCurrentIndex(stored);
    // Called directly because no index change fires the connected handler when the stored scenario
    // is not found or is already current.
    SetDefaultFormatEna();
}

QString ToolRunWindow::destinationWithSeparator()
{
    const QString folder = AppPaths::withTrailingSeparator(txtToPath->currentText());
    // Written back so the box shows the same path the caller receives.
    txtToPath->setEditText(folder);
    return folder;
}

void ToolRunWindow::cmdSelectPath_Click()
{
    ChooseDestinationFolder(this, txtToPath);
}

void ToolRunWindow::lblOpenDestinationDestinationFolder_Click()
{
    OpenDestinationFolderLink(this, txtToPath);
}

void ToolRunWindow::lblSetAsDefaultFormat_Click()
{
    SetScenarioAsDefault(cboScens->currentText());
    SetDefaultFormatEna();
}

void ToolRunWindow::SetDefaultFormatEna()
{
    // Disabled when the chosen scenario already is the main one.
    lblSetAsDefaultFormat->setEnabled(cboScens->currentText() != MainScenarioName());
}

void ToolRunWindow::cmdEditScen_Click()
{
    EditScenarioAndRefill(this, cboScens);
    // After editing, the scenario left selected in the box is stored as the default and the link
    // state is refreshed.
    lblSetAsDefaultFormat_Click();
}

QString ToolRunWindow::endEventsFolder() const
{
    // Returned as typed, with no trailing separator added.
    return txtToPath->currentText();
}
