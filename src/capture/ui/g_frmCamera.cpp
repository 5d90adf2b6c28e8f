/*
 * Connects a capture device chosen from a list, lets cVidCam1 show its format, source, compression
 * and audio dialogs, captures into the AVI path in txtFile and adds the finished file to the items
 * grid. The constructor builds and wires the controls. Form_Load then fills the device list,
 * connects the first device and restores the last path from UserSettings. bConnected keeps
 * ConectCam from connecting a connected driver again, and bLoading makes cboDrivers_Click and
 * showEvent do nothing while Form_Load runs. Form_Unload, reached from closeEvent or the
 * destructor, runs once: it saves the path, stops any capture and disconnects.
 */
#include "capture/ui/g_frmCamera.h"

#include "base/Dialogs.h"
#include "base/Shell.h"
#include "base/UserSettings.h"
#include "capture/CameraSession.h"
#include "capture/CaptureFiles.h"
#include "capture/ui/cVidCam.h"
#include "lists/ui/frmStat.h"
#include "options/ui/WindowLook.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Sizes below are written in twips and divided by this to get pixels, so 7635 / 15 gives a width
// of 509.
constexpr int kTwips = 15;

// Builds a label whose only content is one link, so handlers connect to its linkActivated signal.
// The text is HTML-escaped, so a caption holding & or < shows literally instead of being read as
// markup.
QLabel *Link(const QString &text, const char *name, QWidget *parent)
{
    // Blue and underlined with a hand pointer; a click activates the link.
    QLabel *link = named(new QLabel(QStringLiteral("<a href=\"#\" style=\"color:blue\">") + text.toHtmlEscaped()
                                    + QStringLiteral("</a>")),
                         name, parent);
    // Keyboard access as well as mouse, so the link can also be focused and activated without the
    // mouse.
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setCursor(Qt::PointingHandCursor);
    link->setToolTip(text);
    return link;
}

} // namespace

// Parented to the main window but flagged Qt::Window, so it is a separate top-level window that is
// deleted along with the main window. The controls must exist before connectControls wires them,
// and both must come before Form_Load, which uses cVidCam1 and the combo box.
g_frmCamera::g_frmCamera(QWidget *mainWindow, ItemsGrid *grid, MediaEngine *engine)
    : QWidget(mainWindow, Qt::Window)
    , m_mainWindow(mainWindow)
    , m_grid(grid)
    , m_engine(engine)
{
    setObjectName(QStringLiteral("g_frmCamera"));
    setWindowTitle(QStringLiteral("Camera Capture"));
    buildControls();
    connectControls();
    // 509 by 477 pixels.
    resize(7635 / kTwips, 7155 / kTwips);
    CentreWindow(this, mainWindow);
    Form_Load();
}

g_frmCamera::~g_frmCamera()
{
    // Form_Unload also runs from closeEvent; its m_unloaded guard turns this call into a no-op
    // when the window was closed first.
    Form_Unload();
}

void g_frmCamera::buildControls()
{
    title = BuildTitleBand(this, QStringLiteral("Camera Capture"),
                           QStringLiteral("Capture videos from the selected camera device to AVI video format."));
    cVidCam1 = new cVidCam(this);
    cmdAdd = named(new QPushButton(QStringLiteral("Add")), "cmdAdd", this);
    MakeBold(cmdAdd);
    cmdExit = named(new QPushButton(QStringLiteral("Exit")), "cmdExit", this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    // No margin at the top or sides, so the title band reaches the window edges; 8 pixels stay
    // below the buttons.
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(title.picTitle);
    layout->addWidget(buildChoices());
    // Stretch 1 gives the preview all extra height when the window grows.
    layout->addWidget(cVidCam1, 1);
    layout->addLayout(buttons);
}

QWidget *g_frmCamera::buildChoices()
{
    auto *part = new QWidget(this);
    cboDrivers = named(new QComboBox(part), "cboDrivers", part);
    lblConnect = Link(QStringLiteral("Connect"), "lblConnect", part);
    lblDisconnect = Link(QStringLiteral("Disconnect"), "lblDisconnect", part);
    txtFile = named(new QLineEdit(part), "txtFile", part);
    lblSelectFile = Link(QStringLiteral("Select File"), "lblSelectFile", part);
    cmdFormat = named(new QPushButton(QStringLiteral("Format"), part), "cmdFormat", part);
    cmdSource = named(new QPushButton(QStringLiteral("Source"), part), "cmdSource", part);
    cmdCompression = named(new QPushButton(QStringLiteral("Compression"), part), "cmdCompression", part);
    cmdAudioFormat = named(new QPushButton(QStringLiteral("Audio Format"), part), "cmdAudioFormat", part);
    cmdCapture = named(new QPushButton(QStringLiteral("Capture"), part), "cmdCapture", part);
    MakeBold(cmdCapture);
    chkIncludeAudio = named(new QCheckBox(QStringLiteral("Include Audio"), part), "chkIncludeAudio", part);
    // Audio is on by default; cmdCapture_Click reads this box each time a capture starts.
    chkIncludeAudio->setChecked(true);
    auto *grid = new QGridLayout(part);
    grid->addWidget(new QLabel(QStringLiteral("Devices:"), part), 0, 0);
    grid->addWidget(cboDrivers, 0, 1);
    grid->addWidget(lblConnect, 0, 2);
    grid->addWidget(lblDisconnect, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Destination AVI File:"), part), 1, 0);
    grid->addWidget(txtFile, 1, 1);
    // The Select File link spans both link columns, under Connect and Disconnect.
    grid->addWidget(lblSelectFile, 1, 2, 1, 2);
    auto *row = new QHBoxLayout;
    for (QPushButton *b : {cmdFormat, cmdSource, cmdCompression, cmdAudioFormat, cmdCapture})
        row->addWidget(b);
    row->addWidget(chkIncludeAudio);
    grid->addLayout(row, 2, 0, 1, 4);
    // Only the middle column stretches, so the device list and the path field take the extra
    // width.
    grid->setColumnStretch(1, 1);
    return part;
}

void g_frmCamera::connectControls()
{
    connect(cboDrivers, &QComboBox::activated, this, &g_frmCamera::cboDrivers_Click);
    // linkActivated passes the link target, which these slots do not take; Qt drops the extra
    // argument.
    connect(lblConnect, &QLabel::linkActivated, this, &g_frmCamera::ConectCam);
    connect(lblDisconnect, &QLabel::linkActivated, this, &g_frmCamera::DisConectCam);
    connect(lblSelectFile, &QLabel::linkActivated, this, &g_frmCamera::lblSelectFile_Click);
    // The four settings buttons open cVidCam1's dialogs directly, with no handler in this window.
    connect(cmdFormat, &QPushButton::clicked, cVidCam1, &cVidCam::ShowFormatDialog);
    connect(cmdSource, &QPushButton::clicked, cVidCam1, &cVidCam::ShowSourceDialog);
    connect(cmdCompression, &QPushButton::clicked, cVidCam1, &cVidCam::ShowCompressionDialog);
    connect(cmdAudioFormat, &QPushButton::clicked, cVidCam1, &cVidCam::ShowAudioFormatDialog);
    connect(cmdCapture, &QPushButton::clicked, this, &g_frmCamera::cmdCapture_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &g_frmCamera::cmdAdd_Click);
    connect(cmdExit, &QPushButton::clicked, this, &g_frmCamera::cmdExit_Click);
    connect(title.cmdHelp, &QPushButton::clicked, this, &g_frmCamera::cmdHelp_Click);
    connect(cVidCam1, &cVidCam::CaptureError, this, &g_frmCamera::cVidCam1_CaptureError);
}

void g_frmCamera::Form_Load()
{
    // While this is set, cboDrivers_Click and showEvent skip their connect and refill.
    bLoading = true;
    ApplyCaptureLook(this, title);
    FillDrivers();
    // Starts from no connected driver. bConnected is still false, so the ConectCam below goes
    // ahead.
    cVidCam1->DisconnectDriver();
    // With no devices, nothing is connected.
    if (cboDrivers->count() > 0)
        ConectCam();
    txtFile->setText(UserSettings::CaptureFile());
    bLoading = false;
}

void g_frmCamera::FillDrivers()
{
    // The driver chosen before stays chosen when it is still there.
    const QString chosen = cboDrivers->currentText();
    cboDrivers->clear();
    cboDrivers->addItems(cVidCam1->CaptureDrivers());
    // findText returns -1 for a device that has gone, and std::max turns it into row 0. For
    // example, with Cam A kept but only Cam B and Cam C listed now, Cam B is chosen. An empty
    // earlier choice, as on the first fill, also picks row 0.
    if (cboDrivers->count() > 0)
        cboDrivers->setCurrentIndex(std::max(0, chosen.isEmpty() ? 0 : cboDrivers->findText(chosen)));
}

void g_frmCamera::ConectCam()
{
    // Returns at once while bConnected is set, so a Connect click or a driver choice while
    // connected leaves the current driver in place until DisConectCam clears the flag.
    if (bConnected)
        return;
    // The wait cursor shows for the length of ConnectDriver; each setOverrideCursor needs its
    // matching restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The list row is passed as the driver number; with an empty list it is -1.
    cVidCam1->ConnectDriver(cboDrivers->currentIndex());
    bConnected = true;
    QApplication::restoreOverrideCursor();
}

void g_frmCamera::DisConectCam()
{
    cVidCam1->DisconnectDriver();
    // Cleared even when nothing was connected, so the next ConectCam always connects.
    bConnected = false;
}

void g_frmCamera::cboDrivers_Click()
{
    // activated fires only on a user choice; the flag also keeps out calls made while Form_Load
    // runs.
    if (!bLoading)
        ConectCam();
}

void g_frmCamera::info(const QString &text)
{
    dialogs().messageBox(this, text, MsgButtons::OK, MsgIcon::Information);
}

void g_frmCamera::lblSelectFile_Click()
{
    QString path = dialogs().saveFile(this, QStringLiteral("Save as AVI file"), txtFile->text(),
                                      QStringLiteral("Audio Video Interleave (*.avi)"));
    // An empty path means the dialog was cancelled, and the field keeps its text.
    if (path.isEmpty())
        return;
    // A name with no extension gets .avi: clip becomes clip.avi, while clip.mpg stays as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".avi");
    // Answering No to the overwrite leaves txtFile unchanged.
    if (QFileInfo::exists(path)
        && dialogs().messageBox(this,
                                QStringLiteral("The file ") + path + QStringLiteral(" is already exists, overwrite it?"),
                                MsgButtons::YesNo, MsgIcon::Information)
               != MsgAnswer::Yes)
        return;
    txtFile->setText(path);
}

void g_frmCamera::cmdCapture_Click()
{
    QString path = txtFile->text();
    // Checked again here, since the field may have been typed into or the file created after it
    // was chosen.
    if (QFileInfo::exists(path)
        && dialogs().messageBox(this,
                                QStringLiteral("The file:") + path + QStringLiteral(" already exists.\n\nOverwrite it?"),
                                MsgButtons::YesNo, MsgIcon::Information)
               != MsgAnswer::Yes)
        return;
    // SetCaptureFile runs only when the path differs from the one last passed. An empty path on
    // the first capture matches the empty sLastCaptureFile and is not passed.
    if (path != sLastCaptureFile) {
        sLastCaptureFile = path;
        cVidCam1->SetCaptureFile(path);
    }
    // Cancel here starts no capture.
    if (dialogs().messageBox(this,
                             QStringLiteral("Click OK to start capture of sequence video to:\n") + path
                                 + QStringLiteral("\n\n* Mouse click on the 'camera preview' will stop the capture mode *"),
                             MsgButtons::OKCancel, MsgIcon::Information)
        != MsgAnswer::OK)
        return;
    bool includeAudio = chkIncludeAudio->isChecked();
    // Only the audio flag comes from the form; the other arguments are the same for every capture.
    cVidCam1->StartCapture(15, false, 30, includeAudio, false, true, true, true, -1);
}

void g_frmCamera::cVidCam1_CaptureError(qint32 code, const QString &text)
{
    // A device that failed may be gone, or back under another number.
    if (!cVidCam1->IsCapturing())
        FillDrivers();
    // Shows the text followed by the code in brackets: text "no signal" with code 3 gives "Error:
    // no signal(3)".
    dialogs().messageBox(this,
                         QStringLiteral("Error: ") + text + QStringLiteral("(") + QString::number(code)
                             + QStringLiteral(")"),
                         MsgButtons::OK, MsgIcon::None);
}

void g_frmCamera::cmdAdd_Click()
{
    // A running capture is finished first, so the list gets a complete file;
    // one that could not be saved was reported, and what is at the path is
    // not this capture.
    const bool capturing = cVidCam1->IsCapturing();
    // Called whether or not a capture runs. capturing was read before this call, because
    // IsCapturing cannot tell afterwards.
    cVidCam1->StopCapture();
    if (capturing && cVidCam1->Session()->savedPath().isEmpty())
        return;
    const QString path = txtFile->text();
    // A missing or empty file is reported and the window stays open, so another path can be tried.
    switch (CaptureFiles::CheckRecordedFile(path)) {
    case CaptureFiles::AddCheck::Missing:
        info(QStringLiteral("The source file:") + path + QStringLiteral(" was not found."));
        return;
    case CaptureFiles::AddCheck::Empty:
        info(QStringLiteral("The file:") + path + QStringLiteral(" is empty."));
        return;
    case CaptureFiles::AddCheck::Ok:
        break;
    }
    // Without a grid the file is checked but not added; the window closes either way.
    if (m_grid)
        AddVideoFilesToList({path}, m_grid, m_mainWindow, m_engine);
    // close() goes through closeEvent, so Form_Unload saves the path and disconnects the device.
    close();
}

void g_frmCamera::cmdHelp_Click()
{
    shell().openHelp(QStringLiteral("Camera Capture"));
}

void g_frmCamera::cmdExit_Click()
{
    close();
}

void g_frmCamera::Form_Unload()
{
    // Reached from both closeEvent and the destructor; the flag keeps the second call away from
    // the device.
    if (m_unloaded)
        return;
    m_unloaded = true;
    // Form_Load reads this back, so the next window opens on the same path.
    UserSettings::SetCaptureFile(txtFile->text());
    // The capture is stopped before the driver is disconnected.
    cVidCam1->StopCapture();
    DisConectCam();
}

// Refills the device list on each show, except during Form_Load and while a capture runs, then
// passes the event to QWidget.
void g_frmCamera::showEvent(QShowEvent *event)
{
    // Devices come and go while the window is hidden.
    if (!bLoading && !cVidCam1->IsCapturing())
        FillDrivers();
    QWidget::showEvent(event);
}

void g_frmCamera::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    // Always accepted, so Exit, Add and the close button always close the window.
    event->accept();
}

g_frmCamera *ShowCamera(QWidget *mainWindow, ItemsGrid *grid, MediaEngine *engine)
{
    auto *window = new g_frmCamera(mainWindow, grid, engine);
    // The window deletes itself once closed, so the returned pointer must not be used after that;
    // the destructor's Form_Unload then returns early.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}
