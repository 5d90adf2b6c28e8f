/*
 * Builds a media engine and a JoinRun over the live items of the grid's model, then lays out the
 * shared run page with an added bridging scenario row and a joined file name template. Start
 * collects the destination folder, list name, template, destination format and the destination
 * scenario's frame-rate fields into the run's settings, together with two callbacks the run uses
 * to load and apply a scenario for each stage. The run's stageChanged signal drives which stage
 * label is bold. Work files are removed when a close is accepted and again on destruction, after
 * any running job is aborted and the engine shut down.
 */
#include "tools/ui/g_frmVideoJoiner.h"

#include "base/ProductProfile.h"
#include "engine/MediaEngine.h"
#include "lists/ItemsGrid.h"
#include "options/ui/WindowLook.h"
#include "scenarios/mdlScens.h"
#include "scenarios/ui/ScenarioBoxes.h"
#include "scenarios/ui/frmConvertProperites.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

g_frmVideoJoiner::g_frmVideoJoiner(ItemsGrid &grid, const QString &listName, QWidget *mainWindow)
    : ToolRunWindow(mainWindow, QStringLiteral("Join and Merge many types of Video Files"),
                    QStringLiteral("Video Joiner"), QStringLiteral("Join"))
    , m_items(*grid.model())
    , m_listName(listName)
{
    setObjectName(QStringLiteral("g_frmVideoJoiner"));
    cVideo1 = CreateMediaEngine(this);
    // The run takes the engine and the item source by reference, so the engine has to be created
    // first.
    m_run = new JoinRun(*cVideo1, m_items, *this, this);
    connect(m_run, &JoinRun::stageChanged, this, &g_frmVideoJoiner::ShowStage);
    buildStageLabels();
    buildRunLayout(buildPropertiesPage());
    connectDestinationControls();
    connect(cmdStart, &QPushButton::clicked, this, &g_frmVideoJoiner::cmdStart_Click);
    connect(cmdAbort, &QPushButton::clicked, this, &g_frmVideoJoiner::cmdAbort_Click);
    connect(cmdEditBridge, &QPushButton::clicked, this, &g_frmVideoJoiner::cmdEditBridge_Click);
    // Form_Load comes last because it fills cboBridges and the total label, which the build steps
    // above create.
    Form_Load();
}

g_frmVideoJoiner::~g_frmVideoJoiner()
{
    // Any running job is stopped and the engine shut down before the work files are removed.
    if (m_run->isRunning())
        m_run->AbortNow();
    cVideo1->Shutdown();
    m_run->RemoveWorkFiles();
}

void g_frmVideoJoiner::buildStageLabels()
{
    lblBridge = named(new QLabel(QStringLiteral("Bridging")), "lblBridge", picTitle);
    lblJoining = named(new QLabel(QStringLiteral("Joining")), "lblJoining", picTitle);
    lblConverting = named(new QLabel(QStringLiteral("Converting")), "lblConverting", picTitle);
    // picTitle's layout is taken as a horizontal strip; the stretch pushes the three stage labels
    // to its right end.
    auto *strip = static_cast<QHBoxLayout *>(picTitle->layout());
    strip->addStretch();
    for (QLabel *label : {lblBridge, lblJoining, lblConverting})
        strip->addWidget(label);
    // Bridging is bold from the start because it is the first stage a run goes through.
    SetLabelBold(lblBridge, true);
}

QWidget *g_frmVideoJoiner::buildPropertiesPage()
{
    auto *page = new QWidget(this);
    buildDestinationControls(page);
    cboBridges = new QComboBox(page);
    cboBridges->setObjectName(QStringLiteral("cboBridges"));
    // The box is not user-editable; SelectBridge sets its entry, and Edit still opens the editor
    // at its current index.
    cboBridges->setEnabled(false);
    cboBridges->setMaxVisibleItems(50);
    cmdEditBridge = named(new QPushButton(QStringLiteral("Edit")), "cmdEditBridge", page);
    cmdEditBridge->setToolTip(QStringLiteral("Converting scenario editor"));
    // The text is passed to the run unchanged as settings.nameTemplate; the bracketed tags are
    // left for the run to fill.
    txtJoinedFileName = new QLineEdit(QStringLiteral("Joined_File-[date]-[time].[dest_extension]"), page);
    txtJoinedFileName->setObjectName(QStringLiteral("txtJoinedFileName"));

    // Rows 0 to 9 run top-down: destination, bridging scenario, destination format, the
    // default/info links, then the file name template.
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Destination:"), page), 0, 0, 1, 3);
    grid->addWidget(txtToPath, 1, 0, 1, 2);
    grid->addWidget(cmdSelectPath, 1, 2);
    grid->addWidget(lblOpenDestinationDestinationFolder, 2, 0, 1, 3, Qt::AlignRight);
    grid->addWidget(new QLabel(QStringLiteral("Bridging Scenario - This should be an MPEG format:"), page), 3, 0, 1, 3);
    grid->addWidget(cboBridges, 4, 0, 1, 2);
    grid->addWidget(cmdEditBridge, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("Destination Format:"), page), 5, 0, 1, 3);
    grid->addWidget(cboScens, 6, 0, 1, 2);
    grid->addWidget(cmdEditScen, 6, 2);
    auto *links = new QHBoxLayout;
    links->addWidget(lblSetAsDefaultFormat);
    links->addStretch();
    links->addWidget(lblScenInfo);
    grid->addLayout(links, 7, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("File Name Format:"), page), 8, 0, 1, 3);
    grid->addWidget(txtJoinedFileName, 9, 0, 1, 3);
    return page;
}

void g_frmVideoJoiner::Form_Load()
{
    ApplyAppearance();
    // The caption shows the progress bar's format text in parentheses before the application
    // title.
    setWindowTitle(QStringLiteral("(") + XP_ProgressBar1->format() + QStringLiteral(") ") + ApplicationTitle());
    LoadEndEventChecks();
    AddLogLine(QStringLiteral("Loading properties..."));
    loadDestinationControls();
    FillScenarioList(cboBridges);
    // The count is read once at load, so a list of 3 items shows "Total (0/3)" and "3 items to
    // convert."
    const int n = m_items.itemCount();
    lblProgressTotal->setText(QStringLiteral("Total (0/%1)").arg(n));
    AddLogLine(QStringLiteral("Ready."));
    AddLogLine(QString::number(n) + QStringLiteral(" items to convert."));
    // SelectBridge needs the box filled first, since it searches the entries FillScenarioList just
    // added.
    SelectBridge();
}

// Selects the bridging scenario among the box's entries; the selection
// stays when there is none.
void g_frmVideoJoiner::SelectBridge()
{
    QStringList names;
    for (int i = 0; i < cboBridges->count(); ++i)
        names << cboBridges->itemText(i);
    // A negative index means no entry qualifies, and then the box keeps whatever index it already
    // had.
    if (const int bridge = BridgingScenarioIndex(names); bridge >= 0)
        cboBridges->setCurrentIndex(bridge);
}

void g_frmVideoJoiner::cmdStart_Click()
{
    // A second Start while a run is going does nothing.
    if (m_run->isRunning())
        return;
    JoinRun::Settings settings;
    settings.destinationFolder = destinationWithSeparator();
    settings.listName = m_listName;
    settings.nameTemplate = txtJoinedFileName->text();
    settings.destinationFormat = ReadScenarioField(QStringLiteral("ConvertTo"), cboScens->currentText());
    // What the bridge reads of the destination scenario: its frame rate.
    for (const QString &tag : {QStringLiteral("VideoFPS"), QStringLiteral("VideoFPSx")})
        settings.destination.setValue(tag, ReadScenarioField(tag, cboScens->currentText()));
    // The run calls this once per stage; the Bridging stage loads the bridge scenario, and every
    // other stage loads the destination scenario.
    settings.loadScenario = [this](Stage stage) {
        lblSetAsDefaultFormat_Click();
        PrepareScenarioEditor(stage == Stage::Bridging ? cboBridges->currentIndex() : cboScens->currentIndex());
    };
    // ApplyScenarioToEngine gets no scenario argument, so it relies on the one loadScenario
    // prepared just before for the same stage.
    settings.applyScenario = [](Stage, MediaEngine &engine) { ApplyScenarioToEngine(engine); };
    m_run->Start(settings);
}

void g_frmVideoJoiner::cmdAbort_Click()
{
    m_run->Abort();
}

void g_frmVideoJoiner::cmdEditBridge_Click()
{
    // After the editor closes, cboScens is refilled so that edits made there show in the
    // destination format list.
    ExecScenarioEditor(this, cboBridges->currentIndex());
    FillScenarioList(cboScens);
}

void g_frmVideoJoiner::ShowStage(Stage stage)
{
    // Each stage value makes at most one label bold and leaves the other two plain.
    SetLabelBold(lblBridge, stage == Stage::Bridging);
    SetLabelBold(lblJoining, stage == Stage::Joining);
    SetLabelBold(lblConverting, stage == Stage::Converting);
}

void g_frmVideoJoiner::closeEvent(QCloseEvent *event)
{
    // The base class decides whether the close is allowed; work files are removed only when it
    // accepts the event.
    RunWindow::closeEvent(event);
    if (event->isAccepted())
        m_run->RemoveWorkFiles();
}

void ShowJoinerModal(ItemsGrid &grid, const QString &listName, QWidget *mainWindow,
                     const std::function<void(g_frmVideoJoiner &)> &beforeShow)
{
    // The window lives on the stack, so exec blocks until it closes and its destructor runs on
    // return.
    g_frmVideoJoiner joiner(grid, listName, mainWindow);
    if (beforeShow)
        beforeShow(joiner);
    joiner.exec();
}
