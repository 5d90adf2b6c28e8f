#include "tools/ui/ToolRunWindow.h"

#include "core/ui/FolderLink.h"
#include "core/ui/WindowLook.h"
#include "platform/AppPaths.h"
#include "scenarios/ui/ScenarioBoxes.h"
#include "scenarios/ui/frmConvertProperties.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

void SetLabelBold(QLabel *label, bool bold)
{
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
}

cToolRunWindow::cToolRunWindow(QWidget *mainWindow, const QString &caption, const QString &title,
                               const QString &startText)
    : cRunWindow(mainWindow, caption, title, startText)
{
}

void cToolRunWindow::buildDestinationControls(QWidget *page)
{
    txtToPath = new QComboBox(page);
    txtToPath->setObjectName(QStringLiteral("txtToPath"));
    txtToPath->setEditable(true);
    txtToPath->setMinimumWidth(320);
    cmdSelectPath = named(new QPushButton(QStringLiteral("...")), "cmdSelectPath", page);
    cmdSelectPath->setToolTip(QStringLiteral("Select a new directory"));
    lblOpenDestinationDestinationFolder =
        NewRunLink(page, "lblOpenDestinationDestinationFolder", QStringLiteral("Open destination folder"));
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

void cToolRunWindow::connectDestinationControls()
{
    connect(cmdSelectPath, &QPushButton::clicked, this, &cToolRunWindow::cmdSelectPath_Click);
    connect(cmdEditScen, &QPushButton::clicked, this, &cToolRunWindow::cmdEditScen_Click);
    connect(lblSetAsDefaultFormat, &QLabel::linkActivated, this, &cToolRunWindow::lblSetAsDefaultFormat_Click);
    connect(lblOpenDestinationDestinationFolder, &QLabel::linkActivated, this,
            &cToolRunWindow::lblOpenDestinationDestinationFolder_Click);
    connect(cboScens, &QComboBox::currentIndexChanged, this, &cToolRunWindow::SetDefaultFormatEna);
}

void cToolRunWindow::loadDestinationControls()
{
    FillCombInLast(txtToPath);
    if (txtToPath->currentText().isEmpty())
        txtToPath->setEditText(AppPaths::applicationFolder() + QLatin1Char('/'));
    FillScenarioList(cboScens);
    const int stored = cboScens->findText(ReadMainScen());
    if (stored >= 0)
        cboScens->setCurrentIndex(stored);
    SetDefaultFormatEna();
}

QString cToolRunWindow::destinationWithSeparator()
{
    const QString folder = AppPaths::withTrailingSeparator(txtToPath->currentText());
    txtToPath->setEditText(folder);
    return folder;
}

void cToolRunWindow::cmdSelectPath_Click()
{
    ChooseDestinationFolder(this, txtToPath);
}

void cToolRunWindow::lblOpenDestinationDestinationFolder_Click()
{
    OpenDestinationFolderLink(this, txtToPath);
}

void cToolRunWindow::lblSetAsDefaultFormat_Click()
{
    SetScenarioAsDefault(cboScens->currentText());
    SetDefaultFormatEna();
}

void cToolRunWindow::SetDefaultFormatEna()
{
    lblSetAsDefaultFormat->setEnabled(cboScens->currentText() != MainScenarioName());
}

void cToolRunWindow::cmdEditScen_Click()
{
    EditScenarioAndRefill(this, cboScens);
    lblSetAsDefaultFormat_Click();
}

QString cToolRunWindow::endEventsFolder() const
{
    return txtToPath->currentText();
}
