/*
 * Drives the audio-CD burner window: a BurnerRun converts the open list's items into tracks and
 * burns them to a drive or writes a cue/bin disc image. The image base path stays tied to the list
 * it was made for (m_imageList), and list changes in the main window are followed only while no
 * run is going. Start copies the items into m_runItems and records the run's list, so progress is
 * drawn only on that list's rows. ShowBurner keeps one window at a time. done and the destructor
 * release the burner and empty the tmpcd work folder.
 */
#include "tools/ui/g_frmVideoCDBurner.h"

#include "base/AppPaths.h"
#include "base/DestinationFolder.h"
#include "base/Dialogs.h"
#include "base/ProductProfile.h"
#include "base/Shell.h"
#include "base/ui/FolderLink.h"
#include "burner/AudioBurner.h"
#include "burner/CdAudio.h"
#include "engine/MediaEngine.h"
#include "lists/ItemFormats.h"
#include "lists/ItemsGrid.h"
#include "lists/ListsFolder.h"
#include "options/OptionsRecord.h"
#include "options/ui/WindowLook.h"
#include "run/ui/g_frmVideoConverter.h"
#include "scenarios/DestinationNaming.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <cstring>

namespace {

// Top of the size bar, in minutes. ShowDataSize clamps the bar value into 0..83.
constexpr int kSizeBarMaximum = 83;
// Used for the ready disc-state text. The red below marks a state that is not ready and a list
// that is too big.
const QColor kReadyColor(0, 128, 0);
const QColor kNotReadyColor(255, 0, 0);

// Sets the label's text color and weight together; used for the state and data-size labels.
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

// The image's files beside each other: "<base>.cue" and "<base>.bin".
QString CueFile(const QString &basePath)
{
    return basePath + QStringLiteral(".cue");
}

QString BinFile(const QString &basePath)
{
    return basePath + QStringLiteral(".bin");
}

// The image's base path of a file chosen in the save dialog: a ".cue" or
// ".bin" at its end is the image's own and goes.
QString ImageBaseOf(const QString &chosen)
{
    // The suffix is compared in lower case but cut by length, so "/cd/Mix.CUE" gives "/cd/Mix".
    // "/cd/Mix.wav" is kept whole and becomes "/cd/Mix.wav.cue" and "/cd/Mix.wav.bin".
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    if (suffix == QLatin1String("cue") || suffix == QLatin1String("bin"))
        return chosen.left(chosen.size() - suffix.size() - 1);
    return chosen;
}

} // namespace

g_frmVideoCDBurner::g_frmVideoCDBurner(ItemsGrid &grid, QWidget *mainWindow)
    : RunWindow(mainWindow, QStringLiteral("Burn an Audio CD from Video Files"),
                QStringLiteral("Video To Audio CD Burner"), QStringLiteral("Start"))
    , m_grid(grid)
    , m_items(*grid.model())
{
    setObjectName(QStringLiteral("g_frmVideoCDBurner"));
    // The engine and the burner exist before BurnerRun, which is built on references to them and
    // to m_runItems.
    m_engine = CreateMediaEngine(this);
    m_burner = CreateAudioBurner(this);
    m_run = new BurnerRun(*m_engine, *m_burner, m_runItems, *this, *this, this);
    chkOpenDestinationFolder->setText(QStringLiteral("Open the CD door"));
    chkOpenDestinationFolder->hide();
    // Form_Load comes last because it reads the drives from m_burner and fills controls made by
    // buildPropertiesPage.
    buildRunLayout(buildPropertiesPage());
    connectControls();
    Form_Load();
}

g_frmVideoCDBurner::~g_frmVideoCDBurner()
{
    delete m_run; // stops a run that still goes, before the burner and engine go
    m_run = nullptr;
    // Releases the burner unless it is still burning, and empties the work folder.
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
    // Hidden; it only supplies the destination from the path history in Form_Load.
    txtToPath->hide();
    lblImage = NewLabel(page, "lblImage", QStringLiteral("Disc image:"));
    txtImagePath = named(new QLineEdit, "txtImagePath", page);
    txtImagePath->setReadOnly(true);
    txtImagePath->setToolTip(QStringLiteral("The image's cue sheet; its .bin file goes beside it."));
    cmdSelectImage = named(new QPushButton(QStringLiteral("...")), "cmdSelectImage", page);
    cmdSelectImage->setToolTip(QStringLiteral("Choose the folder and the name of the disc image"));
    for (QWidget *w :
         {static_cast<QWidget *>(lblImage), static_cast<QWidget *>(txtImagePath), static_cast<QWidget *>(cmdSelectImage)})
        w->hide(); // shown while the image drive is selected

    auto *grid = new QGridLayout(page);
    grid->addWidget(NewLabel(page, "Label1", QStringLiteral("CDs:")), 0, 0);
    grid->addWidget(cboDrv, 0, 1, 1, 3);
    grid->addWidget(NewLabel(page, "Label2", QStringLiteral("Speeds:")), 1, 0);
    grid->addWidget(cboSpeed, 1, 1);
    grid->addWidget(cmdOpenCD, 1, 2);
    grid->addWidget(cmdClose, 1, 3);
    grid->addWidget(lblOpenDestinationDestinationFolder, 2, 1, 1, 3, Qt::AlignRight);
    auto *image = new QHBoxLayout;
    image->addWidget(txtImagePath, 1);
    image->addWidget(cmdSelectImage);
    grid->addWidget(lblImage, 3, 0);
    grid->addLayout(image, 3, 1, 1, 3);
    // Each row has a caption label, a "-" label and the value label that cboDrv_Click fills.
    const struct
    {
        const char *caption, *captionName, *dashName;
        QString text;
        QLabel *value;
    } rows[] = {{"Label3", "Label3", "Label6", QStringLiteral("Disk Size"), lblDiskSize},
                {"Label4", "Label4", "Label7", QStringLiteral("Disk Capacity"), lblDiskCapacity},
                {"Label5", "Label5", "Label8", QStringLiteral("Disk State"), lblState}};
    // Rows 0 to 3 hold the drive, speed, folder link and image rows, so the disk rows start at 4.
    int row = 4;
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
    connect(cmdSelectImage, &QPushButton::clicked, this, &g_frmVideoCDBurner::cmdSelectImage_Click);
    // A list switched during the run is followed once the run is over.
    connect(m_run, &BurnerRun::ended, this, &g_frmVideoCDBurner::FollowList, Qt::QueuedConnection);
    // Another list opened in the main window: follow it once it is loaded.
    connect(m_grid.model(), &QAbstractItemModel::modelReset, this,
            [this] { QMetaObject::invokeMethod(this, &g_frmVideoCDBurner::FollowList, Qt::QueuedConnection); });
}

void g_frmVideoCDBurner::Form_Load()
{
    ApplyAppearance();
    // The title starts with the progress bar's format text in parentheses.
    setWindowTitle(QStringLiteral("(") + XP_ProgressBar1->format() + QStringLiteral(") ") + ApplicationTitle());
    LoadEndEventChecks();
    AddLogLine(QStringLiteral("Loading properties..."));
    FillCombInLast(txtToPath);
    if (txtToPath->currentText().isEmpty())
        txtToPath->setEditText(AppPaths::applicationFolder() + QLatin1Char('/'));
    m_destination = AppPaths::withTrailingSeparator(txtToPath->currentText());
    txtToPath->setEditText(m_destination);
    // The tmpcd work folder sits under the destination, which already ends in a separator.
    m_workFolder = m_destination + QStringLiteral("tmpcd/");
    // A nonzero result is treated as an errno value and only logged; loading goes on.
    if (const int error = MakeFolderPath(m_workFolder))
        AddLogLine(QStringLiteral("Cannot create the work folder ") + m_workFolder + QStringLiteral(": ")
                   + QString::fromLocal8Bit(strerror(error)));
    // Records which list the current image path was made for; FollowList compares against it.
    m_imageList = m_grid.sListFile;
    m_imagePath = DefaultImagePath();
    ShowImagePath();

    // Drives are numbered from 1, matching selectedDrive, which adds 1 to the combo index.
    for (int i = 1, n = m_burner->DriveCount(); i <= n; ++i)
        cboDrv->addItem(m_burner->DriveName(i));
    // Connected after filling, so the first addItem, which makes index 0 current, does not yet run
    // the handler. The direct call below then fills the speeds once.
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

QString g_frmVideoCDBurner::DefaultImagePath() const
{
    // A list with no file name gives the image "<destination>Audio CD".
    QString listName = FileBaseName(FileNameOfPath(m_grid.sListFile));
    if (listName.isEmpty())
        listName = QStringLiteral("Audio CD");
    listName.replace(QLatin1Char('"'), QLatin1Char('\'')); // the cue sheet quotes the name
    return m_destination + listName;
}

void g_frmVideoCDBurner::ShowImagePath()
{
    m_burner->ImagePath = m_imagePath;
    // The box shows the .cue file in native separators, with the start of the path in view.
    txtImagePath->setText(QDir::toNativeSeparators(CueFile(m_imagePath)));
    txtImagePath->setCursorPosition(0);
}

bool g_frmVideoCDBurner::imageDriveSelected() const
{
    return m_burner->WritesImage(selectedDrive());
}

void g_frmVideoCDBurner::FollowList()
{
    // During a run the window keeps its list, and the queued ended connection calls this again
    // after the run. An unchanged list keeps a name chosen with "...".
    if (m_run->isRunning() || m_grid.sListFile == m_imageList)
        return;
    m_imageList = m_grid.sListFile;
    m_imagePath = DefaultImagePath();
    // A new default name has not been asked about yet, so Start checks it again.
    m_confirmedImage.clear();
    ShowImagePath();
    ShowDataSize(m_grid);
    lblProgressTotal->setText(QStringLiteral("Total (0/%1)").arg(m_items.itemCount()));
    AddLogLine(QStringLiteral("List: ") + FileBaseName(FileNameOfPath(m_grid.sListFile)) + QStringLiteral(", ")
               + QString::number(m_items.itemCount()) + QStringLiteral(" items to convert."));
}

bool g_frmVideoCDBurner::MayWriteImage(const QString &basePath)
{
    // The .cue is checked before the .bin. The first file already taken asks once, and the answer
    // stands for both. With neither taken, no question is asked.
    for (const QString &file : {CueFile(basePath), BinFile(basePath)})
        if (OutputNameTaken(file))
            return dialogs().messageBox(dialogParent(),
                                        QStringLiteral("The file ") + file
                                            + QStringLiteral(" is already exists, overwrite it?"),
                                        MsgButtons::YesNo, MsgIcon::Information)
                   == MsgAnswer::Yes;
    return true;
}

void g_frmVideoCDBurner::cmdSelectImage_Click()
{
    if (m_run->isRunning())
        return;
    const QString chosen = dialogs().saveFile(this, QStringLiteral("Save the disc image as"), CueFile(m_imagePath),
                                              QStringLiteral("Disc image cue sheet (*.cue)"));
    if (chosen.isEmpty())
        return;
    const QString base = ImageBaseOf(QDir::fromNativeSeparators(chosen));
    // A choice such as "/cd/.cue" leaves the base "/cd/" with no file name and is dropped. So is a
    // choice the user declines to overwrite.
    if (QFileInfo(base).fileName().isEmpty() || !MayWriteImage(base))
        return;
    m_imagePath = base;
    m_imageList = m_grid.sListFile;
    // Marks this path as confirmed so Start does not ask about it again.
    m_confirmedImage = base;
    ShowImagePath();
    AddLogLine(QStringLiteral("The disc image goes to ") + CueFile(base));
}

void g_frmVideoCDBurner::ShowDataSize(const ItemsGrid &grid)
{
    double seconds = 0;
    // Grid rows are 1-based up to Rows(), and the Time cells are summed as seconds.
    for (int row = 1; row <= grid.Rows(); ++row)
        seconds += double(TimeTextToSeconds(grid.model()->CellText(row, ItemCol::Time)));
    const BurnerDataSize size = DataSizeDisplay(seconds, grid.Rows());
    prgSize->setValue(qBound(0, size.barValue, kSizeBarMaximum));
    lblDataSize->setText(size.text);
    QPalette bar = prgSize->palette();
    // A list that is too big turns the bar red and the label bold. Otherwise the window's own
    // highlight color comes back.
    bar.setColor(QPalette::Highlight, size.tooBig ? kNotReadyColor : palette().color(QPalette::Highlight));
    prgSize->setPalette(bar);
    SetLabelLook(lblDataSize, palette().color(QPalette::WindowText), size.tooBig);
}

void g_frmVideoCDBurner::cboDrv_Click()
{
    const int drive = selectedDrive();
    // With no drive chosen, index -1 gives 0 and nothing is filled.
    if (drive < 1)
        return;
    cboSpeed->clear();
    for (int i = 1, n = m_burner->SpeedCount(drive); i <= n; ++i) {
        const long speed = m_burner->SpeedAt(i).toLong();
        cboSpeed->addItem(SpeedEntryText(speed), QVariant::fromValue<qlonglong>(speed));
    }
    // "Max." ends the list and is preselected, carrying kMaxSpeed as its data.
    cboSpeed->addItem(QStringLiteral("Max."), QVariant::fromValue<qlonglong>(AudioBurner::kMaxSpeed));
    cboSpeed->setCurrentIndex(cboSpeed->count() - 1);
    // The image name controls show only for a drive that writes an image.
    for (QWidget *w :
         {static_cast<QWidget *>(lblImage), static_cast<QWidget *>(txtImagePath), static_cast<QWidget *>(cmdSelectImage)})
        w->setVisible(imageDriveSelected());
    lblDiskSize->setText(QString::number(m_burner->DiscSize(drive)));
    lblDiskCapacity->setText(QString::number(CapacityMinutes(m_burner->DiscCapacity(drive))) + QStringLiteral(" Min"));
    const QString state = m_burner->DiscState(drive);
    // An empty state text means the disc is ready.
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
    // An empty speed box gives no valid data, so the maximum speed is used.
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
    // An empty folder means the drive has nothing mounted, and this is logged instead of opening a
    // path.
    if (folder.isEmpty())
        AddLogLine(QStringLiteral("The drive holds no mounted disc to browse."));
    else
        shell().openPath(folder);
}

void g_frmVideoCDBurner::cmdStart_Click()
{
    if (m_run->isRunning())
        return;
    // Picks up a list switched since the window was shown, so the image path checked below belongs
    // to the current list.
    FollowList();
    // The question comes before the tracks are made, not after minutes of
    // work; a list the run refuses (more items than a CD has tracks) is not
    // asked about.
    const bool refused = m_items.itemCount() > CdAudio::kMaxTracks;
    // Asks only when writing an image to a path not yet confirmed. Declining stops before any run
    // starts.
    if (!refused && imageDriveSelected() && m_confirmedImage != m_imagePath && !MayWriteImage(m_imagePath)) {
        AddLogLine(QStringLiteral("The disc image ") + CueFile(m_imagePath)
                   + QStringLiteral(" is kept; choose another name with \"...\"."));
        return;
    }
    m_confirmedImage.clear(); // asked again once this run wrote the image
    MakeFolderPath(m_workFolder); // again, in case it went away since the window loaded
    // The run works on this copy, filled from rows 1..itemCount, not on the live model.
    m_runItems.items.clear();
    for (int row = 1, n = m_items.itemCount(); row <= n; ++row)
        m_runItems.items << m_items.runItem(row);
    // itemState draws progress only while the grid still shows this list.
    m_runList = m_grid.sListFile;
    m_run->Start(m_workFolder, m_imagePath);
}

void g_frmVideoCDBurner::cmdAbort_Click()
{
    m_run->Abort();
}

void g_frmVideoCDBurner::itemState(int row, const QString &text, bool percent)
{
    if (m_grid.sListFile == m_runList) // the rows of another list are not the run's
        m_grid.DrowProgress(row, text, percent);
}

void g_frmVideoCDBurner::driveControls(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(cboDrv), static_cast<QWidget *>(cboSpeed), static_cast<QWidget *>(cmdOpenCD),
                       static_cast<QWidget *>(cmdClose), static_cast<QWidget *>(lblOpenDestinationDestinationFolder),
                       static_cast<QWidget *>(cmdSelectImage)})
        w->setEnabled(enabled);
}

void g_frmVideoCDBurner::endEventsRun(bool runError)
{
    // The end actions get the run's error flag and the drive chosen in the box.
    BurnerEndEvents(endEventChecks(), g_Options, *m_burner, selectedDrive(), runError, dialogParent());
}

void g_frmVideoCDBurner::done(int result)
{
    // Closing is refused while the run goes. Otherwise the burner is released and the work folder
    // emptied before the dialog closes.
    if (m_run->isRunning())
        return;
    CleanUp();
    RunWindow::done(result);
}

void g_frmVideoCDBurner::reject()
{
    // Escape and other rejects are ignored while a run goes.
    if (!m_run->isRunning())
        QDialog::reject();
}

// The run's state decides, not the Exit button: a window whose run is over
// closes even when a button was left in its run state.
void g_frmVideoCDBurner::closeEvent(QCloseEvent *event)
{
    if (m_run->isRunning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void g_frmVideoCDBurner::CleanUp()
{
    // Runs from both done and the destructor, and each part checks its own state first.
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
    // When the empty-list check refuses, no window is shown and null is returned.
    if (!ListHasItemsOrAdd(grid, mainWindow, addFiles))
        return nullptr;
    if (!g_burner) {
        // WA_DeleteOnClose deletes the window when it closes, and the QPointer then turns null, so
        // the next call builds a new window.
        g_burner = new g_frmVideoCDBurner(grid, mainWindow);
        g_burner->setAttribute(Qt::WA_DeleteOnClose);
    }
    // A running window keeps its list and data size. Otherwise the window follows the current list
    // and recounts the size.
    if (!g_burner->run().isRunning()) {
        g_burner->FollowList();
        g_burner->ShowDataSize(grid);
    }
    g_burner->show();
    g_burner->raise();
    g_burner->activateWindow();
    return g_burner;
}
