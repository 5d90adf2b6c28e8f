/*
 * Builds the converter window on top of RunWindow: a properties page holding the destination path
 * and the scenario choice, plus a media engine and a ConversionRun over the grid's items, with
 * per-item progress forwarded to the grid. The constructor creates the engine before the run,
 * builds and connects the controls, and then loads the stored settings. Start checks the
 * destination, makes the chosen scenario the default, and hands the folder, prefix, target format
 * and an engine-setup callback to the run. The free functions keep a single window in a QPointer,
 * load it on demand with delete-on-close, and serve the main window's Convert, Abort and modal
 * commands.
 */
#include "run/ui/g_frmVideoConverter.h"

#include "base/AppPaths.h"
#include "base/Dialogs.h"
#include "base/ProductProfile.h"
#include "base/ui/FolderLink.h"
#include "engine/MediaEngine.h"
#include "lists/ItemsGrid.h"
#include "options/ui/WindowLook.h"
#include "scenarios/DestinationNaming.h"
#include "scenarios/ui/ScenarioBoxes.h"
#include "scenarios/ui/frmConvertProperites.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

g_frmVideoConverter::g_frmVideoConverter(ItemsGrid &grid, QWidget *mainWindow)
    : RunWindow(mainWindow, QStringLiteral("Convert many types of Video Files"), QStringLiteral("Video Converter"),
                QStringLiteral("Start"))
    , m_grid(grid)
    , m_items(*grid.model())
{
    setObjectName(QStringLiteral("g_frmVideoConverter"));
    // The engine must exist before the next line, because ConversionRun is given a reference to
    // it.
    m_engine = CreateMediaEngine(this);
    m_run = new ConversionRun(*m_engine, m_items, *this, this);
    // The properties page is built first and then handed to the shared run layout; cmdStart and
    // cmdAbort, which are connected next, must exist by then.
    buildRunLayout(buildPropertiesPage());
    connectControls();
    // Runs last because it fills the controls created above.
    Form_Load();
}

g_frmVideoConverter::~g_frmVideoConverter()
{
    // A run still going when the window is destroyed is stopped with AbortNow, not with the Abort
    // used by the button.
    if (m_run->isRunning())
        m_run->AbortNow();
}

QWidget *g_frmVideoConverter::buildPropertiesPage()
{
    auto *page = new QWidget(this);
    txtToPath = new QComboBox(page);
    txtToPath->setObjectName(QStringLiteral("txtToPath"));
    txtToPath->setEditable(true);
    txtToPath->setMinimumWidth(320);
    cmdSelectPath = named(new QPushButton(QStringLiteral("...")), "cmdSelectPath", page);
    cmdSelectPath->setToolTip(QStringLiteral("Select a new directory"));
    lblOpenDestinationDestinationFolder = NewRunLink(page, "lblOpenDestinationDestinationFolder",
                                                     QStringLiteral("Open destination folder"));
    cboScens = new QComboBox(page);
    cboScens->setObjectName(QStringLiteral("cboScens"));
    lblSetAsDefaultFormat = NewRunLink(page, "lblSetAsDefaultFormat", QStringLiteral("Set as default"));
    lblSetAsDefaultFormat->setToolTip(QStringLiteral("Set as default format"));
    lblScenInfo = NewRunLink(page, "lblScenInfo", QStringLiteral("Scenario Properties"));
    cmdEditScen = named(new QPushButton(QStringLiteral("Edit")), "cmdEditScen", page);
    cmdEditScen->setToolTip(QStringLiteral("Converting scenario editor"));

    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Destination Path:"), page), 0, 0, 1, 3);
    grid->addWidget(txtToPath, 1, 0, 1, 2);
    grid->addWidget(cmdSelectPath, 1, 2);
    grid->addWidget(lblOpenDestinationDestinationFolder, 2, 0, 1, 3, Qt::AlignRight);
    grid->addWidget(new QLabel(QStringLiteral("Converting Scenario:"), page), 3, 0, 1, 3);
    grid->addWidget(cboScens, 4, 0, 1, 2);
    grid->addWidget(cmdEditScen, 4, 2);
    auto *links = new QHBoxLayout;
    links->addWidget(lblSetAsDefaultFormat);
    links->addStretch();
    links->addWidget(lblScenInfo);
    grid->addLayout(links, 5, 0, 1, 3);
    return page;
}

void g_frmVideoConverter::connectControls()
{
    connect(cmdStart, &QPushButton::clicked, this, &g_frmVideoConverter::cmdStart_Click);
    connect(cmdAbort, &QPushButton::clicked, this, &g_frmVideoConverter::cmdAbort_Click);
    connect(cmdSelectPath, &QPushButton::clicked, this, &g_frmVideoConverter::cmdSelectPath_Click);
    connect(cmdEditScen, &QPushButton::clicked, this, &g_frmVideoConverter::cmdEditScen_Click);
    connect(lblScenInfo, &QLabel::linkActivated, this, &g_frmVideoConverter::cmdEditScen_Click);
    connect(lblSetAsDefaultFormat, &QLabel::linkActivated, this, &g_frmVideoConverter::lblSetAsDefaultFormat_Click);
    connect(lblOpenDestinationDestinationFolder, &QLabel::linkActivated, this,
            &g_frmVideoConverter::lblOpenDestinationDestinationFolder_Click);
    // Each change of the selected scenario re-checks whether the "Set as default" link should be
    // enabled.
    connect(cboScens, &QComboBox::currentIndexChanged, this, &g_frmVideoConverter::SetDefaultFormatEna);
}

void g_frmVideoConverter::Form_Load()
{
    ApplyAppearance();
    AddLogLine(QStringLiteral("Loading properties..."));
    FillCombInLast(txtToPath);
    // When the stored history leaves the box empty, the application folder with a trailing "/" is
    // used as the destination.
    if (txtToPath->currentText().isEmpty())
        txtToPath->setEditText(AppPaths::applicationFolder() + QLatin1Char('/'));
    FillScenarioList(cboScens);
    // findText gives -1 when the stored main scenario is not in the list; the combo then keeps the
    // selection FillScenarioList left.
    const int stored = cboScens->findText(ReadMainScen());
    if (stored >= 0)
        cboScens->setCurrentIndex(stored);
    SetDefaultFormatEna();
    LoadEndEventChecks();
    const int n = m_items.itemCount();
    lblProgressTotal->setText(QStringLiteral("Total (0/%1)").arg(n));
    // The caption puts the progress bar's format text in parentheses before the application title.
    setWindowTitle(QStringLiteral("(") + XP_ProgressBar1->format() + QStringLiteral(") ") + ApplicationTitle());
    AddLogLine(QStringLiteral("Ready."));
    AddLogLine(QString::number(n) + QStringLiteral(" items to convert."));
}

bool g_frmVideoConverter::isRunning() const
{
    return m_run->isRunning();
}

void g_frmVideoConverter::ConvertList(const QString &scenarioName)
{
    const int index = cboScens->findText(scenarioName);
    if (index >= 0)
        cboScens->setCurrentIndex(index);
    cmdStart_Click();
}

void g_frmVideoConverter::cmdStart_Click()
{
    // Ignores a second Start, whether from the button or from ConvertList, while a run is going.
    if (m_run->isRunning())
        return;
    QString folder = txtToPath->currentText();
    // The folder text is written back into the box on the next line, whether or not the check lets
    // the run go on.
    const bool goOn = CheckDestinationFolder(folder, dialogParent());
    txtToPath->setEditText(folder);
    if (!goOn)
        return;
    // Starting a run also makes the current scenario the default, just as the link does.
    lblSetAsDefaultFormat_Click();
    PrepareScenarioEditor(cboScens->currentIndex());
    const ScenarioSettings settings = CurrentScenarioSettings();
    // The run receives the folder, the scenario's "Prefix" and "ConvertTo" values, and a
    // capture-free callback that applies the current scenario to whatever engine it is given.
    m_run->Start({folder, settings.value(QStringLiteral("Prefix")), settings.value(QStringLiteral("ConvertTo")),
                  [](MediaEngine &engine) { ApplyScenarioToEngine(engine); }});
}

void g_frmVideoConverter::cmdAbort_Click()
{
    m_run->Abort();
}

void g_frmVideoConverter::cmdSelectPath_Click()
{
    ChooseDestinationFolder(this, txtToPath);
}

void g_frmVideoConverter::lblOpenDestinationDestinationFolder_Click()
{
    OpenDestinationFolderLink(this, txtToPath);
}

void g_frmVideoConverter::lblSetAsDefaultFormat_Click()
{
    SetScenarioAsDefault(cboScens->currentText());
    SetDefaultFormatEna();
}

void g_frmVideoConverter::SetDefaultFormatEna()
{
    // The link is enabled only while the selected scenario differs from the stored main scenario.
    lblSetAsDefaultFormat->setEnabled(cboScens->currentText() != MainScenarioName());
}

void g_frmVideoConverter::cmdEditScen_Click()
{
    EditScenarioAndRefill(this, cboScens);
    // After editing, whatever scenario the refilled combo shows becomes the default.
    lblSetAsDefaultFormat_Click();
}

void g_frmVideoConverter::itemState(int row, const QString &text, bool percent)
{
    m_grid.DrowProgress(row, text, percent);
}

void g_frmVideoConverter::buttons(bool start, bool abort, bool exit)
{
    RunWindow::buttons(start, abort, exit);
    // RunWindow updates its own buttons first, and the signal then passes Start's state on to the
    // main window's "Convert".
    emit convertEnabledChanged(start);
}

QString g_frmVideoConverter::endEventsFolder() const
{
    // End events use the destination text exactly as typed in the box.
    return txtToPath->currentText();
}

namespace {
// A QPointer becomes null when the window is deleted, for instance when it closes under
// WA_DeleteOnClose, so LoadConverter builds a new window the next time.
QPointer<g_frmVideoConverter> g_converter;
}

g_frmVideoConverter *LoadedConverter()
{
    return g_converter.data();
}

g_frmVideoConverter &LoadConverter(ItemsGrid &grid, QWidget *mainWindow)
{
    if (!g_converter) {
        g_converter = new g_frmVideoConverter(grid, mainWindow);
        g_converter->setAttribute(Qt::WA_DeleteOnClose); // Exit unloads it
    }
    return *g_converter;
}

bool ListHasItemsOrAdd(const ItemsGrid &grid, QWidget *parent, const std::function<void()> &addFiles)
{
    if (grid.Rows() > 0)
        return true;
    // The 48 trailing blanks widen the message text.
    dialogs().messageBox(parent, QStringLiteral("The video files list is empty.") + QString(48, QLatin1Char(' ')),
                         MsgButtons::OK, MsgIcon::Information);
    if (addFiles)
        addFiles();
    // Checks the list again, because addFiles may leave it empty.
    return grid.Rows() > 0;
}

g_frmVideoConverter *ConvertCommand(ItemsGrid &grid, QWidget *mainWindow, const QString &scenarioName,
                                    const QString &destination, const std::function<void()> &addFiles,
                                    const std::function<void(g_frmVideoConverter &)> &wire)
{
    if (!ListHasItemsOrAdd(grid, mainWindow, addFiles))
        return nullptr;
    g_frmVideoConverter &converter = LoadConverter(grid, mainWindow);
    // wire runs on every call, also when a run is already going.
    if (wire)
        wire(converter);
    // A converter that is running is returned as it is; its destination and scenario stay
    // unchanged.
    if (converter.isRunning())
        return &converter;
    // A converter kept loaded from an earlier run takes the destination of now.
    if (!destination.isEmpty())
        converter.txtToPath->setEditText(destination);
    converter.ConvertList(scenarioName);
    return &converter;
}

void AbortCommand()
{
    // Does nothing when no converter is loaded or it is idle.
    if (g_converter && g_converter->isRunning())
        g_converter->cmdAbort_Click();
}

void ShowConverterModal(ItemsGrid &grid, QWidget *mainWindow)
{
    // Loads the window first if needed, then runs it modally.
    LoadConverter(grid, mainWindow).exec();
}
