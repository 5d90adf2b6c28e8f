/*
 * Builds a media engine and a SplitRun and lays out the shared run page with the split mode, the
 * destination format and the destination path. Start checks the destination folder, prepares the
 * selected scenario, takes the item selected in the grid, reads the part count or the seconds per
 * part from the box that matches the checked mode, and hands everything to the run. The destructor
 * aborts a running job before shutting the engine down. ShowSplitterModal gives beforeShow the
 * window before it runs modally.
 */
#include "tools/ui/g_frmVideoSplitter.h"

#include "base/ProductProfile.h"
#include "base/ui/NumberKeyFilter.h"
#include "engine/MediaEngine.h"
#include "lists/ItemsGrid.h"
#include "options/ui/WindowLook.h"
#include "run/ItemsRunSource.h"
#include "run/RunNumbers.h"
#include "scenarios/ui/ScenarioBoxes.h"
#include "scenarios/ui/frmConvertProperites.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

g_frmVideoSplitter::g_frmVideoSplitter(ItemsGrid &grid, QWidget *mainWindow)
    : ToolRunWindow(mainWindow, QStringLiteral("Split and Cut many types of Video Files"),
                    QStringLiteral("Video Splitter"), QStringLiteral("Start"))
    , m_grid(grid)
{
    setObjectName(QStringLiteral("g_frmVideoSplitter"));
    cVideo1 = CreateMediaEngine(this);
    m_run = new SplitRun(*cVideo1, *this, this);
    buildRunLayout(buildPropertiesPage());
    connectDestinationControls();
    connect(cmdStart, &QPushButton::clicked, this, &g_frmVideoSplitter::cmdStart_Click);
    connect(cmdAbort, &QPushButton::clicked, this, &g_frmVideoSplitter::cmdAbort_Click);
    // Here the info link opens the scenario editor through cmdEditScen_Click.
    connect(lblScenInfo, &QLabel::linkActivated, this, &g_frmVideoSplitter::cmdEditScen_Click);
    Form_Load();
}

g_frmVideoSplitter::~g_frmVideoSplitter()
{
    if (m_run->isRunning())
        m_run->AbortNow();
    cVideo1->Shutdown();
}

QWidget *g_frmVideoSplitter::buildPropertiesPage()
{
    auto *page = new QWidget(this);
    buildDestinationControls(page);
    Label1 = named(new QLabel(QStringLiteral("Splitter Mode:")), "Label1", page);
    SetLabelBold(Label1, true);
    ptnSplitByParts = named(new QRadioButton(QStringLiteral("Split to") + QString(25, QLatin1Char(' '))
                                             + QStringLiteral("parts")),
                            "ptnSplitByParts", page);
    ptnSplitByParts->setChecked(true);
    // The defaults are 6 parts or 60 seconds per part, with split by parts checked.
    txtSplitParts = named(new QLineEdit(QStringLiteral("6")), "txtSplitParts", page);
    ptnSplitBySecs = named(new QRadioButton(QStringLiteral("Split each") + QString(20, QLatin1Char(' '))
                                            + QStringLiteral("seconds")),
                           "ptnSplitBySecs", page);
    txtSplitSecs = named(new QLineEdit(QStringLiteral("60")), "txtSplitSecs", page);
    for (QLineEdit *box : {txtSplitParts, txtSplitSecs}) {
        box->setAlignment(Qt::AlignCenter);
        box->setMaximumWidth(60);
        // Both boxes get the number key filter; Start still reads them with LenientWholeNumber.
        InstallNumberKeyFilter(box);
    }

    auto *grid = new QGridLayout(page);
    grid->addWidget(Label1, 0, 0, 1, 3);
    grid->addWidget(ptnSplitByParts, 1, 0);
    grid->addWidget(txtSplitParts, 1, 1);
    grid->addWidget(ptnSplitBySecs, 2, 0);
    grid->addWidget(txtSplitSecs, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Destination Format:"), page), 3, 0, 1, 3);
    grid->addWidget(cboScens, 4, 0, 1, 2);
    grid->addWidget(cmdEditScen, 4, 2);
    auto *links = new QHBoxLayout;
    links->addWidget(lblSetAsDefaultFormat);
    links->addStretch();
    links->addWidget(lblScenInfo);
    grid->addLayout(links, 5, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Destination Path:"), page), 6, 0, 1, 3);
    grid->addWidget(txtToPath, 7, 0, 1, 2);
    grid->addWidget(cmdSelectPath, 7, 2);
    grid->addWidget(lblOpenDestinationDestinationFolder, 8, 0, 1, 3, Qt::AlignRight);
    return page;
}

void g_frmVideoSplitter::Form_Load()
{
    ApplyAppearance();
    setWindowTitle(QStringLiteral("(") + XP_ProgressBar1->format() + QStringLiteral(") ") + ApplicationTitle());
    LoadEndEventChecks();
    AddLogLine(QStringLiteral("Loading properties..."));
    loadDestinationControls();
    // The total reads 0/0 at load, while the log line below reports every row of the grid.
    lblProgressTotal->setText(QStringLiteral("Total (0/0)"));
    AddLogLine(QStringLiteral("Ready."));
    AddLogLine(QString::number(m_grid.Rows()) + QStringLiteral(" items to convert."));
}

RunItem g_frmVideoSplitter::sourceItem() const
{
    // SelectedRow values above zero are used as they are; 0 or less falls back to row 1, so a grid
    // with row 3 selected splits item 3, and one with nothing selected splits item 1.
    const int selected = m_grid.SelectedRow();
    // A new ItemsRunSource over the grid's model is built on each call to read that single row.
    return ItemsRunSource(*m_grid.model()).runItem(selected > 0 ? selected : 1);
}

void g_frmVideoSplitter::cmdStart_Click()
{
    if (m_run->isRunning())
        return;
    // CheckDestinationFolder may rewrite folder; the result goes back into the box even when the
    // check stops the start.
    QString folder = txtToPath->currentText();
    const bool goOn = CheckDestinationFolder(folder, dialogParent());
    txtToPath->setEditText(folder);
    if (!goOn)
        return;
    // The scenario is prepared before the settings are read, because CurrentScenarioSettings below
    // returns the prepared scenario's fields.
    lblSetAsDefaultFormat_Click();
    PrepareScenarioEditor(cboScens->currentIndex());
    SplitRun::Settings settings;
    settings.destinationFolder = folder;
    settings.source = sourceItem();
    settings.byParts = ptnSplitByParts->isChecked();
    // Only the box that matches the checked mode is read.
    settings.number = LenientWholeNumber(settings.byParts ? txtSplitParts->text() : txtSplitSecs->text());
    settings.destinationFormat = CurrentScenarioSettings().value(QStringLiteral("ConvertTo"));
    settings.applyScenario = [](MediaEngine &engine) { ApplyScenarioToEngine(engine); };
    m_run->Start(settings);
}

void g_frmVideoSplitter::cmdAbort_Click()
{
    m_run->Abort();
}

void ShowSplitterModal(ItemsGrid &grid, QWidget *mainWindow, const std::function<void(g_frmVideoSplitter &)> &beforeShow)
{
    // The window lives on the stack; exec blocks, and the destructor runs when this function
    // returns.
    g_frmVideoSplitter splitter(grid, mainWindow);
    if (beforeShow)
        beforeShow(splitter);
    splitter.exec();
}
