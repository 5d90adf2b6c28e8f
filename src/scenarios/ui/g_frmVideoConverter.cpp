/*
 * Builds and drives the conversion window. It turns the rows of an items grid into converted files
 * under a chosen destination folder, using a scenario picked from a list. The constructor creates
 * a media engine and a ConversionRun bound to that engine, the grid's model and this dialog. It
 * then builds the widgets, wires them and fills them from stored options in Form_Load. The dialog
 * is passed to the run as its view: methods such as itemState, runBar, buttons and runEnded set
 * the labels, bars, grid progress and button states a run reports. The free functions at the end
 * keep one loaded instance behind a QPointer, so commands from the main window reuse it until it
 * deletes itself on close.
 */
#include "scenarios/ui/g_frmVideoConverter.h"

#include "core/ui/FolderLink.h"
#include "core/PathHistory.h"
#include "core/ProductProfile.h"
#include "core/ui/WindowLook.h"
#include "lists/ItemsGrid.h"
#include "options/OptionsRecord.h"
#include "platform/AppPaths.h"
#include "platform/ui/Colors.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "scenarios/DestinationNaming.h"
#include "scenarios/MediaEngine.h"
#include "scenarios/ui/frmConvertProperties.h"
#include "scenarios/ui/ScenarioBoxes.h"
#include "tools/EndEvents.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QIcon>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Creates a label owned by parent and sets its object name; the link and bar helpers build on the
// same pattern.
QLabel *NewLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Wraps the escaped text in an anchor with a placeholder target, so the label shows a link whose
// linkActivated signal connectControls wires to a handler. Escaping keeps characters such as < or
// & in the text from being read as markup.
QLabel *NewLink(QWidget *parent, const char *name, const QString &text)
{
    QLabel *l = NewLabel(parent, name, QStringLiteral("<a href=\"#\">") + text.toHtmlEscaped() + QStringLiteral("</a>"));
    // Keyboard access is added so the link can be reached with Tab and activated without a mouse.
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return l;
}

QPushButton *NewButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Every bar starts on a 0..100 range showing "0 %". runBar later changes the maximum of the
// overall bar, while the current item's bar keeps this range.
QProgressBar *NewBar(QWidget *parent, const char *name)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setFormat(QStringLiteral("0 %"));
    bar->setTextVisible(true);
    return bar;
}

// The file the error link opens, kept in the application folder.
QString LastErrorFile()
{
    return AppPaths::inApplicationFolder(QStringLiteral("last_error.txt"));
}

} // namespace

// The order matters: the engine must exist before the run that holds a reference to it, and the
// widgets must be built and connected before Form_Load fills them. The window flags give title,
// close and minimize buttons but no maximize button.
g_frmVideoConverter::g_frmVideoConverter(cItemsGrid &grid, QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                              | Qt::WindowMinimizeButtonHint)
    , m_grid(grid)
    , m_main(mainWindow)
    , m_items(*grid.model())
{
    setObjectName(QStringLiteral("g_frmVideoConverter"));
    setWindowTitle(QStringLiteral("Convert many types of Video Files"));
    m_engine = CreateMediaEngine(this);
    m_run = new ConversionRun(*m_engine, m_items, *this, this);
    buildControls();
    connectControls();
    Form_Load();
}

// If the dialog is destroyed mid-run, the run is stopped with AbortNow rather than the Abort used
// by the Abort button.
g_frmVideoConverter::~g_frmVideoConverter()
{
    if (m_run->isRunning())
        m_run->AbortNow();
}

// Stacks the title strip, the tab widget and the progress area. The fixed size constraint makes
// the window take exactly the size its layout asks for, so the user cannot resize it.
void g_frmVideoConverter::buildControls()
{
    picTitle = new QFrame(this);
    picTitle->setObjectName(QStringLiteral("picTitle"));
    // Needed so the frame paints its palette's Window brush, which ApplyAppearance sets to the
    // application color or a title picture.
    picTitle->setAutoFillBackground(true);
    lblTitle = NewLabel(picTitle, "lblTitle", QStringLiteral("Video Converter"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    auto *titleLayout = new QHBoxLayout(picTitle);
    titleLayout->addWidget(lblTitle);

    cTabControl1 = new QTabWidget(this);
    cTabControl1->setObjectName(QStringLiteral("cTabControl1"));
    cTabControl1->addTab(buildPropertiesPage(), QStringLiteral("Properties"));
    txtLog = new QPlainTextEdit(this);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The log is the second tab, index 1, which the tab-change handler in connectControls relies
    // on.
    cTabControl1->addTab(txtLog, QStringLiteral("Log"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(picTitle);
    layout->addWidget(cTabControl1);
    layout->addWidget(buildProgressArea());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget *g_frmVideoConverter::buildPropertiesPage()
{
    auto *page = new QWidget(this);
    // Editable, so a path can be typed as well as picked from the history that Form_Load fills
    // with FillCombInLast.
    txtToPath = new QComboBox(page);
    txtToPath->setObjectName(QStringLiteral("txtToPath"));
    txtToPath->setEditable(true);
    txtToPath->setMinimumWidth(320);
    cmdSelectPath = NewButton(page, "cmdSelectPath", QStringLiteral("..."));
    cmdSelectPath->setToolTip(QStringLiteral("Select a new directory"));
    lblOpenDestinationDestinationFolder = NewLink(page, "lblOpenDestinationDestinationFolder", QStringLiteral("Open destination folder"));
    cboScens = new QComboBox(page);
    cboScens->setObjectName(QStringLiteral("cboScens"));
    lblSetAsDefaultFormat = NewLink(page, "lblSetAsDefaultFormat", QStringLiteral("Set as default"));
    lblSetAsDefaultFormat->setToolTip(QStringLiteral("Set as default format"));
    lblScenInfo = NewLink(page, "lblScenInfo", QStringLiteral("Scenario Properties"));
    cmdEditScen = NewButton(page, "cmdEditScen", QStringLiteral("Edit"));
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

// The Abort button starts disabled and the error link hidden; buttons and errorLinkVisible switch
// them as a run reports its state.
QWidget *g_frmVideoConverter::buildProgressArea()
{
    auto *area = new QWidget(this);
    lblProgressCurrent = NewLabel(area, "lblProgressCurrent", QStringLiteral("Ready"));
    XP_ProgressBarCurrent = NewBar(area, "XP_ProgressBarCurrent");
    lblTimeLeft = NewLabel(area, "lblTimeLeft", QStringLiteral("Time Left: 00:00:00"));
    lblProgressTotal = NewLabel(area, "lblProgressTotal", QStringLiteral("Total (0/0)"));
    XP_ProgressBar1 = NewBar(area, "XP_ProgressBar1");
    lblFPS = NewLabel(area, "lblFPS", QStringLiteral("FPS:0"));
    lblFPS->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblError = NewLink(area, "lblError", QStringLiteral("An error appears, click here for more details."));
    lblError->hide();
    auto *events = new QGroupBox(QStringLiteral("Events when done:"), area);
    chkPlaySound = new QCheckBox(QStringLiteral("Play sound"), events);
    chkPlaySound->setObjectName(QStringLiteral("chkPlaySound"));
    chkOpenDestinationFolder = new QCheckBox(QStringLiteral("Open destination folder"), events);
    chkOpenDestinationFolder->setObjectName(QStringLiteral("chkOpenDestinationFolder"));
    chkTurnOffComputer = new QCheckBox(QStringLiteral("Turn off computer"), events);
    chkTurnOffComputer->setObjectName(QStringLiteral("chkTurnOffComputer"));
    auto *eventsLayout = new QHBoxLayout(events);
    eventsLayout->addWidget(chkPlaySound);
    eventsLayout->addWidget(chkOpenDestinationFolder);
    eventsLayout->addWidget(chkTurnOffComputer);
    cmdStart = NewButton(area, "cmdStart", QStringLiteral("Start"));
    QFont bold = cmdStart->font();
    bold.setBold(true);
    cmdStart->setFont(bold);
    // As the default button, Start is pressed by Enter.
    cmdStart->setDefault(true);
    cmdAbort = NewButton(area, "cmdAbort", QStringLiteral("Abort"));
    cmdAbort->setEnabled(false);
    cmdExit = NewButton(area, "cmdExit", QStringLiteral("Exit"));

    auto *grid = new QGridLayout(area);
    grid->addWidget(lblProgressCurrent, 0, 0);
    grid->addWidget(lblTimeLeft, 0, 1, Qt::AlignRight);
    grid->addWidget(XP_ProgressBarCurrent, 1, 0, 1, 2);
    grid->addWidget(lblProgressTotal, 2, 0);
    grid->addWidget(lblFPS, 2, 1);
    grid->addWidget(XP_ProgressBar1, 3, 0, 1, 2);
    grid->addWidget(lblError, 4, 0, 1, 2);
    grid->addWidget(events, 5, 0, 1, 2);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(cmdStart);
    buttonRow->addWidget(cmdAbort);
    buttonRow->addWidget(cmdExit);
    grid->addLayout(buttonRow, 6, 0, 1, 2);
    return area;
}

void g_frmVideoConverter::connectControls()
{
    connect(cmdStart, &QPushButton::clicked, this, &g_frmVideoConverter::cmdStart_Click);
    connect(cmdAbort, &QPushButton::clicked, this, &g_frmVideoConverter::cmdAbort_Click);
    connect(cmdExit, &QPushButton::clicked, this, &g_frmVideoConverter::cmdExit_Click);
    connect(cmdSelectPath, &QPushButton::clicked, this, &g_frmVideoConverter::cmdSelectPath_Click);
    connect(cmdEditScen, &QPushButton::clicked, this, &g_frmVideoConverter::cmdEditScen_Click);
    // Both the Edit button and the Scenario Properties link open the scenario editor.
    connect(lblScenInfo, &QLabel::linkActivated, this, &g_frmVideoConverter::cmdEditScen_Click);
    connect(lblSetAsDefaultFormat, &QLabel::linkActivated, this, &g_frmVideoConverter::lblSetAsDefaultFormat_Click);
    connect(lblOpenDestinationDestinationFolder, &QLabel::linkActivated, this,
            &g_frmVideoConverter::lblOpenDestinationDestinationFolder_Click);
    connect(lblError, &QLabel::linkActivated, this, &g_frmVideoConverter::lblError_Click);
    // Each change of scenario re-evaluates whether Set as default is worth enabling.
    connect(cboScens, &QComboBox::currentIndexChanged, this, &g_frmVideoConverter::SetDefaultFormatEna);
    // Switching to the Log tab scrolls it to the newest line.
    connect(cTabControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            txtLog->moveCursor(QTextCursor::End);
    });
}

void g_frmVideoConverter::ApplyAppearance()
{
    setWindowIcon(QIcon(QStringLiteral(":/icons/quorvane.svg")));
    // The background color is applied only when ColorFromText yields a value from the stored text;
    // otherwise the default palette stays.
    if (const auto back = ColorFromText(g_sBackColor)) {
        QPalette p = palette();
        p.setColor(QPalette::Window, *back);
        setPalette(p);
    }
    QPalette title = picTitle->palette();
    title.setColor(QPalette::Window, QColorFromColorRef(g_Options.lAppColor));
    title.setColor(QPalette::WindowText, TitleTextColor());
    // A title picture from the View folder replaces the plain application color as the Window
    // brush. This happens only when a picture is named and loads.
    const QPixmap picture = g_sPicTitle.isEmpty()
                                ? QPixmap()
                                : QPixmap(AppPaths::inApplicationFolder(QStringLiteral("View/") + g_sPicTitle));
    if (!picture.isNull())
        title.setBrush(QPalette::Window, QBrush(picture));
    picTitle->setPalette(title);
    // The label gets the same palette so its text color matches the strip.
    lblTitle->setPalette(title);
}

// Fills the form from stored state. The destination comes from history, falling back to the
// application folder with a trailing slash when history is empty. The stored main scenario is
// selected only if it is still listed. The end-event checkboxes come from options, and the item
// count goes into the totals label.
void g_frmVideoConverter::Form_Load()
{
    ApplyAppearance();
    AddLogLine(QStringLiteral("Loading properties..."));
    FillCombInLast(txtToPath);
    if (txtToPath->currentText().isEmpty())
        txtToPath->setEditText(AppPaths::applicationFolder() + QLatin1Char('/'));
    FillScenarioList(cboScens);
    const int stored = cboScens->findText(ReadMainScen());
    if (stored >= 0)
        cboScens->setCurrentIndex(stored);
    SetDefaultFormatEna();
    const EndEventChecks checks = EndEventChecksFromOptions();
    chkPlaySound->setChecked(checks.playSound);
    chkOpenDestinationFolder->setChecked(checks.openDestination);
    chkTurnOffComputer->setChecked(checks.turnOff);
    const int n = m_items.itemCount();
    lblProgressTotal->setText(QStringLiteral("Total (0/%1)").arg(n));
    // The caption begins with the overall bar's format, which is "0 %" right after construction,
    // e.g. "(0 %) " followed by the application title.
    setWindowTitle(QStringLiteral("(") + XP_ProgressBar1->format() + QStringLiteral(") ") + ApplicationTitle());
    AddLogLine(QStringLiteral("Ready."));
    AddLogLine(QString::number(n) + QStringLiteral(" items to convert."));
}

bool g_frmVideoConverter::isRunning() const
{
    return m_run->isRunning();
}

// Selects the named scenario if the list has it, otherwise keeps the current selection, then
// starts as if Start were pressed.
void g_frmVideoConverter::ConvertList(const QString &scenarioName)
{
    const int index = cboScens->findText(scenarioName);
    if (index >= 0)
        cboScens->setCurrentIndex(index);
    cmdStart_Click();
}

void g_frmVideoConverter::cmdStart_Click()
{
    if (m_run->isRunning())
        return;
    // CheckDestinationFolder may change the folder text, so the result is written back to the
    // combo even when it refuses to go on.
    QString folder = txtToPath->currentText();
    const bool goOn = CheckDestinationFolder(folder, dialogParent());
    txtToPath->setEditText(folder);
    if (!goOn)
        return;
    // The chosen scenario becomes the main one before the run. The editor is loaded with it so
    // CurrentScenarioSettings reads its Prefix and ConvertTo values.
    lblSetAsDefaultFormat_Click();
    PrepareScenarioEditor(cboScens->currentIndex());
    const ScenarioSettings settings = CurrentScenarioSettings();
    // The lambda hands the run's engine to ApplyScenarioToEngine, so the scenario loaded above is
    // applied to whatever engine the run passes in.
    m_run->Start({folder, settings.value(QStringLiteral("Prefix")), settings.value(QStringLiteral("ConvertTo")),
                  [](MediaEngine &engine) { ApplyScenarioToEngine(engine); }});
}

void g_frmVideoConverter::cmdAbort_Click()
{
    m_run->Abort();
}

void g_frmVideoConverter::cmdExit_Click()
{
    close();
}

// The Exit button's enabled state decides whether leaving is allowed. While buttons() keeps it
// disabled, the window refuses to close.
void g_frmVideoConverter::closeEvent(QCloseEvent *event)
{
    if (!cmdExit->isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape calls reject, which would close the dialog, so it is held back under the same rule as
// closeEvent.
void g_frmVideoConverter::reject()
{
    if (cmdExit->isEnabled())
        QDialog::reject();
}

void g_frmVideoConverter::cmdSelectPath_Click()
{
    ChooseDestinationFolder(this, txtToPath);
}

void g_frmVideoConverter::lblOpenDestinationDestinationFolder_Click()
{
    OpenDestinationFolderLink(this, txtToPath);
}

// Prefers the main window's scenario list when one exists, and falls back to the stored name
// otherwise.
QString g_frmVideoConverter::mainScenarioName() const
{
    QComboBox *main = MainScenarioList();
    return main ? main->currentText() : ReadMainScen();
}

// Stores the current scenario as the main one and mirrors it in the main window's list when that
// list has it. The final check then normally disables the link; it stays enabled if the main
// window's list lacks the name.
void g_frmVideoConverter::lblSetAsDefaultFormat_Click()
{
    const QString name = cboScens->currentText();
    WriteMainScen(name);
    if (QComboBox *main = MainScenarioList()) {
        const int index = main->findText(name);
        if (index >= 0)
            main->setCurrentIndex(index);
    }
    SetDefaultFormatEna();
}

void g_frmVideoConverter::SetDefaultFormatEna()
{
    lblSetAsDefaultFormat->setEnabled(cboScens->currentText() != mainScenarioName());
}

// After the editor returns, the list is refilled. The index passed to FillScenarioList comes from
// the main window's list when it exists, otherwise from the stored main name's position here (-1
// if absent). The result is then made the main scenario.
void g_frmVideoConverter::cmdEditScen_Click()
{
    ExecScenarioEditor(this, cboScens->currentIndex());
    QComboBox *main = MainScenarioList();
    FillScenarioList(cboScens, main ? main->currentIndex() : cboScens->findText(ReadMainScen()));
    lblSetAsDefaultFormat_Click();
}

void g_frmVideoConverter::lblError_Click()
{
    shell().openPath(LastErrorFile());
}

// Moving to the end first puts the line after existing text even if the user clicked elsewhere in
// the log; moving again afterwards keeps the newest line in view.
void g_frmVideoConverter::AddLogLine(const QString &text)
{
    txtLog->moveCursor(QTextCursor::End);
    txtLog->insertPlainText(LogLineText(QDateTime::currentDateTime(), text) + QLatin1Char('\n'));
    txtLog->moveCursor(QTextCursor::End);
}

void g_frmVideoConverter::itemState(int row, const QString &text, bool percent)
{
    m_grid.DrowProgress(row, text, percent);
}

void g_frmVideoConverter::currentLabel(const QString &text)
{
    lblProgressCurrent->setText(text);
}

void g_frmVideoConverter::totalLabel(const QString &text)
{
    lblProgressTotal->setText(text);
}

void g_frmVideoConverter::itemBar(int value, const QString &text)
{
    // Values outside 0..100 are clamped, e.g. 130 shows as 100.
    XP_ProgressBarCurrent->setValue(qBound(0, value, 100));
    XP_ProgressBarCurrent->setFormat(text);
}

// A maximum of 0 or less becomes 1 so the bar never gets an empty range, and the value is clamped
// into it: runBar(5, 0, text) shows 1 of 1.
void g_frmVideoConverter::runBar(int value, int maximum, const QString &text)
{
    XP_ProgressBar1->setMaximum(qMax(1, maximum));
    XP_ProgressBar1->setValue(qBound(0, value, qMax(1, maximum)));
    XP_ProgressBar1->setFormat(text);
}

void g_frmVideoConverter::fpsText(const QString &text)
{
    lblFPS->setText(text);
}

void g_frmVideoConverter::timeLeftText(const QString &text)
{
    lblTimeLeft->setText(text);
}

void g_frmVideoConverter::windowCaption(const QString &text)
{
    setWindowTitle(text);
}

void g_frmVideoConverter::mainCaption(const QString &text)
{
    // The main window pointer may be null, and then only this dialog's caption is kept up to date.
    if (m_main)
        m_main->setWindowTitle(text);
}

void g_frmVideoConverter::errorLinkVisible(bool visible)
{
    lblError->setVisible(visible);
}

void g_frmVideoConverter::buttons(bool start, bool abort, bool exit)
{
    cmdStart->setEnabled(start);
    cmdAbort->setEnabled(abort);
    cmdExit->setEnabled(exit);
    // Listeners of convertEnabledChanged learn whether a new conversion could start now.
    emit convertEnabledChanged(start);
}

void g_frmVideoConverter::runEnded(bool aborted)
{
    // A minimized or maximized window is restored so the end of the run is seen.
    if (isMinimized() || isMaximized())
        showNormal();
    // An aborted run skips the end events, so sound, opening the folder and turning off follow
    // only a run that ended on its own.
    if (aborted)
        return;
    const EndEventChecks checks{chkPlaySound->isChecked(), chkOpenDestinationFolder->isChecked(),
                                chkTurnOffComputer->isChecked()};
    DoEndEvents(checks, txtToPath->currentText(), dialogParent());
}

QWidget *g_frmVideoConverter::dialogParent() const
{
    // Message boxes go over this dialog while it is shown, or when there is no main window; a
    // hidden dialog uses the main window instead.
    return isVisible() || !m_main ? const_cast<g_frmVideoConverter *>(this) : m_main;
}

namespace {
// Tracks the single loaded converter. QPointer becomes null when the dialog deletes itself on
// close, so the next command builds a new one.
QPointer<g_frmVideoConverter> g_converter;
}

g_frmVideoConverter *LoadedConverter()
{
    return g_converter.data();
}

// Returns the loaded converter, creating it on first use. The grid and mainWindow of later calls
// are ignored while one exists.
g_frmVideoConverter &LoadConverter(cItemsGrid &grid, QWidget *mainWindow)
{
    if (!g_converter) {
        g_converter = new g_frmVideoConverter(grid, mainWindow);
        g_converter->setAttribute(Qt::WA_DeleteOnClose); // Exit unloads it
    }
    return *g_converter;
}

// Returns true at once when the grid has rows. Otherwise it tells the user the list is empty, lets
// addFiles add some if it is set, and reports whether rows exist afterwards.
bool ListHasItemsOrAdd(const cItemsGrid &grid, QWidget *parent, const std::function<void()> &addFiles)
{
    if (grid.Rows() > 0)
        return true;
    dialogs().messageBox(parent, QStringLiteral("The video files list is empty.") + QString(48, QLatin1Char(' ')),
                         MsgButtons::OK, MsgIcon::Information);
    if (addFiles)
        addFiles();
    return grid.Rows() > 0;
}

g_frmVideoConverter *ConvertCommand(cItemsGrid &grid, QWidget *mainWindow, const QString &scenarioName,
                                    const QString &destination, const std::function<void()> &addFiles)
{
    // Returns null when the list stays empty. A converter that is already running is returned
    // untouched, so the destination and scenario given here are dropped.
    if (!ListHasItemsOrAdd(grid, mainWindow, addFiles))
        return nullptr;
    g_frmVideoConverter &converter = LoadConverter(grid, mainWindow);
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

void ShowConverterModal(cItemsGrid &grid, QWidget *mainWindow)
{
    // Blocks until the dialog closes; since it deletes itself on close, a later call builds a new
    // one.
    LoadConverter(grid, mainWindow).exec();
}
