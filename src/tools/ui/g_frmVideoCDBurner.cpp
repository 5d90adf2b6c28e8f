#include "tools/ui/g_frmVideoCDBurner.h"

#include "base/AppPaths.h"
#include "base/ProductProfile.h"
#include "base/Shell.h"
#include "base/ui/FolderLink.h"
#include "burner/AudioBurner.h"
#include "engine/MediaEngine.h"
#include "lists/ItemFormats.h"
#include "lists/ItemsGrid.h"
#include "lists/ListsFolder.h"
#include "options/ui/WindowLook.h"
#include "run/ui/g_frmVideoConverter.h"
#include "scenarios/DestinationNaming.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <cstring>

namespace {

constexpr int kSizeBarMaximum = 83;
const QColor kReadyColor(0, 128, 0);
const QColor kNotReadyColor(255, 0, 0);

void SetLabelLook(QLabel *label, const QColor &color, bool bold)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    QFont f = label->font();
    f.setBold(bold);
    label->setFont(f);
}

QLabel *NewLabel(QWidget *page, const char *name, const QString &text)
{
    return named(new QLabel(text), name, page);
}

} // namespace

g_frmVideoCDBurner::g_frmVideoCDBurner(ItemsGrid &grid, QWidget *mainWindow)
    : RunWindow(mainWindow, QStringLiteral("Burn an Audio CD from Video Files"),
                QStringLiteral("Video To Audio CD Burner"), QStringLiteral("Start"))
    , m_grid(grid)
    , m_items(*grid.model())
{
    setObjectName(QStringLiteral("g_frmVideoCDBurner"));
    m_engine = CreateMediaEngine(this);
    m_burner = CreateAudioBurner(this);
    m_run = new BurnerRun(*m_engine, *m_burner, m_items, *this, *this, this);
    chkOpenDestinationFolder->setText(QStringLiteral("Open the CD door"));
    chkOpenDestinationFolder->hide();
    buildRunLayout(buildPropertiesPage());
    connectControls();
    Form_Load();
}

g_frmVideoCDBurner::~g_frmVideoCDBurner()
{
    delete m_run; // stops a run that still goes, before the burner and engine go
    m_run = nullptr;
    CleanUp();
}

QWidget *g_frmVideoCDBurner::buildPropertiesPage()
{
    auto *page = new QWidget(this);
    cboDrv = named(new QComboBox, "cboDrv", page);
    cboDrv->setMinimumWidth(280);
    cboSpeed = named(new QComboBox, "cboSpeed", page);
    lblOpenDestinationDestinationFolder = NewRunLink(page, "lblOpenDestinationDestinationFolder",
                                                     QStringLiteral("Browse with explorer"));
    lblOpenDestinationDestinationFolder->setToolTip(QStringLiteral("Browse with the explorer."));
    cmdOpenCD = named(new QPushButton(QStringLiteral("Open CD")), "cmdOpenCD", page);
    cmdClose = named(new QPushButton(QStringLiteral("Close CD")), "cmdClose", page);
    lblDiskSize = NewLabel(page, "lblDiskSize", QString());
    lblDiskCapacity = NewLabel(page, "lblDiskCapacity", QString());
    lblState = NewLabel(page, "lblState", QString());
    lblDataSize = NewLabel(page, "lblDataSize", QStringLiteral("Data Size:"));
    prgSize = named(new QProgressBar, "prgSize", page);
    prgSize->setRange(0, kSizeBarMaximum);
    prgSize->setValue(0);
    prgSize->setTextVisible(false);
    txtToPath = named(new QComboBox, "txtToPath", page);
    txtToPath->setEditable(true);
    txtToPath->hide();

    auto *grid = new QGridLayout(page);
    grid->addWidget(NewLabel(page, "Label1", QStringLiteral("CDs:")), 0, 0);
    grid->addWidget(cboDrv, 0, 1, 1, 3);
    grid->addWidget(NewLabel(page, "Label2", QStringLiteral("Speeds:")), 1, 0);
    grid->addWidget(cboSpeed, 1, 1);
    grid->addWidget(cmdOpenCD, 1, 2);
    grid->addWidget(cmdClose, 1, 3);
    grid->addWidget(lblOpenDestinationDestinationFolder, 2, 1, 1, 3, Qt::AlignRight);
    const struct
    {
        const char *caption, *captionName, *dashName;
        QString text;
        QLabel *value;
    } rows[] = {{"Label3", "Label3", "Label6", QStringLiteral("Disk Size"), lblDiskSize},
                {"Label4", "Label4", "Label7", QStringLiteral("Disk Capacity"), lblDiskCapacity},
                {"Label5", "Label5", "Label8", QStringLiteral("Disk State"), lblState}};
    int row = 3;
    for (const auto &r : rows) {
        grid->addWidget(NewLabel(page, r.captionName, r.text), row, 0);
        grid->addWidget(NewLabel(page, r.dashName, QStringLiteral("-")), row, 1, Qt::AlignLeft);
        grid->addWidget(r.value, row, 2, 1, 2);
        ++row;
    }
    grid->addWidget(lblDataSize, row++, 0, 1, 4);
    grid->addWidget(prgSize, row++, 0, 1, 4);
    auto *marks = new QHBoxLayout;
    marks->addWidget(new QLabel(QStringLiteral("0 MIN"), page));
    marks->addStretch();
    marks->addWidget(new QLabel(QStringLiteral("80 MIN"), page));
    marks->addSpacing(24); // 80 of 83 minutes: the mark stands short of the end
    grid->addLayout(marks, row++, 0, 1, 4);
    grid->addWidget(txtToPath, row, 0);
    return page;
}

void g_frmVideoCDBurner::connectControls()
{
    connect(cmdStart, &QPushButton::clicked, this, &g_frmVideoCDBurner::cmdStart_Click);
    connect(cmdAbort, &QPushButton::clicked, this, &g_frmVideoCDBurner::cmdAbort_Click);
    connect(cmdOpenCD, &QPushButton::clicked, this, &g_frmVideoCDBurner::cmdOpenCD_Click);
    connect(cmdClose, &QPushButton::clicked, this, &g_frmVideoCDBurner::cmdClose_Click);
    connect(lblOpenDestinationDestinationFolder, &QLabel::linkActivated, this,
            &g_frmVideoCDBurner::lblOpenDestinationDestinationFolder_Click);
}

void g_frmVideoCDBurner::Form_Load()
{
    ApplyAppearance();
    setWindowTitle(QStringLiteral("(") + XP_ProgressBar1->format() + QStringLiteral(") ") + ApplicationTitle());
    LoadEndEventChecks();
    AddLogLine(QStringLiteral("Loading properties..."));
    FillCombInLast(txtToPath);
    if (txtToPath->currentText().isEmpty())
        txtToPath->setEditText(AppPaths::applicationFolder() + QLatin1Char('/'));
    const QString destination = AppPaths::withTrailingSeparator(txtToPath->currentText());
    txtToPath->setEditText(destination);
    m_workFolder = destination + QStringLiteral("tmpcd/");
    if (const int error = MakeFolderPath(m_workFolder))
        AddLogLine(QStringLiteral("Cannot create the work folder ") + m_workFolder + QStringLiteral(": ")
                   + QString::fromLocal8Bit(strerror(error)));
    QString listName = FileBaseName(FileNameOfPath(m_grid.sListFile));
    if (listName.isEmpty())
        listName = QStringLiteral("Audio CD");
    listName.replace(QLatin1Char('"'), QLatin1Char('\'')); // the cue sheet quotes the name
    m_imagePath = destination + listName;
    m_burner->ImagePath = m_imagePath;

    for (int i = 1, n = m_burner->DriveCount(); i <= n; ++i)
        cboDrv->addItem(m_burner->DriveName(i));
    connect(cboDrv, &QComboBox::currentIndexChanged, this, &g_frmVideoCDBurner::cboDrv_Click);
    if (cboDrv->count() > 0) {
        cboDrv->setCurrentIndex(0);
        cboDrv_Click();
    }
    const int n = m_items.itemCount();
    lblProgressTotal->setText(QStringLiteral("Total (0/%1)").arg(n));
    AddLogLine(QStringLiteral("Ready."));
    AddLogLine(QString::number(n) + QStringLiteral(" items to convert."));
}

void g_frmVideoCDBurner::ShowDataSize(const ItemsGrid &grid)
{
    double seconds = 0;
    for (int row = 1; row <= grid.Rows(); ++row)
        seconds += double(TimeTextToSeconds(grid.model()->CellText(row, ItemCol::Time)));
    const BurnerDataSize size = DataSizeDisplay(seconds, grid.Rows());
    prgSize->setValue(qBound(0, size.barValue, kSizeBarMaximum));
    lblDataSize->setText(size.text);
    QPalette bar = prgSize->palette();
    bar.setColor(QPalette::Highlight, size.tooBig ? kNotReadyColor : palette().color(QPalette::Highlight));
    prgSize->setPalette(bar);
    SetLabelLook(lblDataSize, palette().color(QPalette::WindowText), size.tooBig);
}

void g_frmVideoCDBurner::cboDrv_Click()
{
    const int drive = selectedDrive();
    if (drive < 1)
        return;
    cboSpeed->clear();
    for (int i = 1, n = m_burner->SpeedCount(drive); i <= n; ++i) {
        const long speed = m_burner->SpeedAt(i).toLong();
        cboSpeed->addItem(SpeedEntryText(speed), QVariant::fromValue<qlonglong>(speed));
    }
    cboSpeed->addItem(QStringLiteral("Max."), QVariant::fromValue<qlonglong>(AudioBurner::kMaxSpeed));
    cboSpeed->setCurrentIndex(cboSpeed->count() - 1);
    lblDiskSize->setText(QString::number(m_burner->DiscSize(drive)));
    lblDiskCapacity->setText(QString::number(CapacityMinutes(m_burner->DiscCapacity(drive))) + QStringLiteral(" Min"));
    const QString state = m_burner->DiscState(drive);
    if (state.isEmpty()) {
        lblState->setText(QStringLiteral("OK - Ready to be burn."));
        SetLabelLook(lblState, kReadyColor, false);
    } else {
        lblState->setText(state);
        SetLabelLook(lblState, kNotReadyColor, true);
    }
}

int g_frmVideoCDBurner::selectedDrive() const
{
    return cboDrv->currentIndex() + 1;
}

long g_frmVideoCDBurner::selectedSpeed() const
{
    const QVariant data = cboSpeed->currentData();
    return data.isValid() ? long(data.toLongLong()) : AudioBurner::kMaxSpeed;
}

void g_frmVideoCDBurner::cmdOpenCD_Click()
{
    m_burner->OpenTray(selectedDrive());
}

void g_frmVideoCDBurner::cmdClose_Click()
{
    m_burner->CloseTray(selectedDrive());
}

void g_frmVideoCDBurner::lblOpenDestinationDestinationFolder_Click()
{
    const QString folder = m_burner->DriveFolder(selectedDrive());
    if (folder.isEmpty())
        AddLogLine(QStringLiteral("The drive holds no mounted disc to browse."));
    else
        shell().openPath(folder);
}

void g_frmVideoCDBurner::cmdStart_Click()
{
    if (m_run->isRunning())
        return;
    MakeFolderPath(m_workFolder); // again, in case it went away since the window loaded
    m_run->Start(m_workFolder, m_imagePath);
}

void g_frmVideoCDBurner::cmdAbort_Click()
{
    m_run->Abort();
}

void g_frmVideoCDBurner::itemState(int row, const QString &text, bool percent)
{
    m_grid.DrowProgress(row, text, percent);
}

void g_frmVideoCDBurner::driveControls(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(cboDrv), static_cast<QWidget *>(cboSpeed), static_cast<QWidget *>(cmdOpenCD),
                       static_cast<QWidget *>(cmdClose), static_cast<QWidget *>(lblOpenDestinationDestinationFolder)})
        w->setEnabled(enabled);
}

void g_frmVideoCDBurner::runEnded(bool aborted)
{
    if (isMinimized() || isMaximized())
        showNormal();
    if (!aborted)
        BurnerEndEvents(endEventChecks(), *m_burner, selectedDrive(), dialogParent());
}

void g_frmVideoCDBurner::done(int result)
{
    if (!cmdExit->isEnabled())
        return;
    CleanUp();
    RunWindow::done(result);
}

void g_frmVideoCDBurner::CleanUp()
{
    if (m_burner && !m_burner->IsBurning())
        m_burner->ReleaseBurner();
    if (!m_workFolder.isEmpty())
        EmptyWorkFolder(m_workFolder);
}

namespace {
QPointer<g_frmVideoCDBurner> g_burner; // one burner window at a time: they share the work folder
}

g_frmVideoCDBurner *ShowBurner(ItemsGrid &grid, QWidget *mainWindow, const std::function<void()> &addFiles)
{
    if (!ListHasItemsOrAdd(grid, mainWindow, addFiles))
        return nullptr;
    if (!g_burner) {
        g_burner = new g_frmVideoCDBurner(grid, mainWindow);
        g_burner->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (!g_burner->run().isRunning())
        g_burner->ShowDataSize(grid);
    g_burner->show();
    g_burner->raise();
    g_burner->activateWindow();
    return g_burner;
}
