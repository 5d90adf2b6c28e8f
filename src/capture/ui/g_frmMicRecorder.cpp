/*
 * Records a chosen sound input into a wave file whose bits, rate and channels come from three
 * lists, plays the file back and adds it to the main window's items grid. cWave1 does all the
 * sound work. The buttons call into it, and it reports the input level, the end of a recording and
 * record errors through signals that drive the meter and the status bar. During playback tmSlider
 * polls cWave1 every 100 ms for the slider and the position label. Form_Load sets the meter
 * colours, the default path and the device list; Form_Unload runs once, from closeEvent or the
 * destructor.
 */
#include "capture/ui/g_frmMicRecorder.h"

#include "base/Dialogs.h"
#include "base/ProductProfile.h"
#include "base/Shell.h"
#include "base/ui/Colors.h"
#include "capture/CaptureFiles.h"
#include "capture/ui/cWave.h"
#include "lists/ui/frmStat.h"
#include "options/OptionsRecord.h"
#include "options/ui/WindowLook.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Sizes below are in twips and are turned into pixels by dividing by this, so 7380 / 15 gives 492.
constexpr int kTwips = 15;
// Buffer sizes the recorder and the player ask the sound devices for.
constexpr qint32 kRecordBuffer = 1600;
constexpr qint32 kPlayBuffer = 8000;

// A button with an icon and no caption; the tooltip carries the name a caption would have shown.
QPushButton *IconButton(QWidget *parent, const char *name, const char *icon, QStyle::StandardPixmap fallback,
                        const QString &tip)
{
    auto *button = named(new QPushButton(parent), name, parent);
    button->setIcon(ThemeIcon(icon, fallback));
    button->setToolTip(tip);
    return button;
}

// Fills a fixed list and selects initial by its text. initial must be one of the entries, since
// setCurrentText on a non-editable list only selects an existing item.
QComboBox *PickList(QWidget *parent, const char *name, const QStringList &entries, const QString &initial)
{
    auto *list = named(new QComboBox(parent), name, parent);
    list->addItems(entries);
    list->setCurrentText(initial);
    return list;
}

// Bold caption for the recorder and player sections.
QLabel *Heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    MakeBold(label);
    return label;
}

} // namespace

// CustomizeWindowHint with only the title and close hints leaves no minimize or maximize button;
// the size is fixed further down.
g_frmMicRecorder::g_frmMicRecorder(QWidget *mainWindow, ItemsGrid *grid, MediaEngine *engine)
    : QWidget(mainWindow, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                              | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_mainWindow(mainWindow)
    , m_grid(grid)
    , m_engine(engine)
{
    setObjectName(QStringLiteral("g_frmMicRecorder"));
    setWindowTitle(QStringLiteral("Audio Recorder"));
    // cWave1 and tmSlider are created before connectControls, which wires their signals.
    cWave1 = new cWave(this);
    cWave1->setObjectName(QStringLiteral("cWave1"));
    tmSlider = named(new QTimer(this), "tmSlider");
    // Ten position updates per second during playback.
    tmSlider->setInterval(100);
    buildControls();
    connectControls();
    Form_Load();
    // Fixed at 492 by 513 pixels.
    setFixedSize(7380 / kTwips, 7695 / kTwips);
    CentreWindow(this, nullptr);
}

g_frmMicRecorder::~g_frmMicRecorder()
{
    // Form_Unload also runs from closeEvent; after a close, this call finds m_unloaded set and
    // does nothing.
    Form_Unload();
}

void g_frmMicRecorder::buildControls()
{
    title = BuildTitleBand(this, QStringLiteral("AudioRecorder"),
                           QStringLiteral("Record audio from any audio device to a standard PCM wav files."));
    auto *form = new QWidget(this);
    cboDevices = named(new QComboBox(form), "cboDevices", form);
    txtAudioFile = named(new QLineEdit(form), "txtAudioFile", form);
    cmdPath = named(new QPushButton(QStringLiteral("..."), form), "cmdPath", form);
    cmdPath->setFixedWidth(32);
    auto *grid = new QGridLayout(form);
    // A two-column grid: the path field and the narrow ... button share row 3, and every other row
    // spans both columns.
    grid->addWidget(new QLabel(QStringLiteral("Devices:"), form), 0, 0, 1, 2);
    grid->addWidget(cboDevices, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Destination Wave File:"), form), 2, 0, 1, 2);
    grid->addWidget(txtAudioFile, 3, 0);
    grid->addWidget(cmdPath, 3, 1);
    grid->addWidget(buildRecorderPart(), 4, 0, 1, 2);
    grid->addWidget(buildPlayerPart(), 5, 0, 1, 2);

    cmdAdd = named(new QPushButton(QStringLiteral("Add")), "cmdAdd", this);
    MakeBold(cmdAdd);
    cmdExit = named(new QPushButton(QStringLiteral("Exit")), "cmdExit", this);
    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    // No size grip, since the window cannot be resized.
    StatusBar1->setSizeGripEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    // No margins, so the title band and the status bar reach the window edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title.picTitle);
    // The form takes any spare height, which keeps the buttons and the status bar at the bottom.
    layout->addWidget(form, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
}

QWidget *g_frmMicRecorder::buildRecorderPart()
{
    auto *part = new QWidget(this);
    // Defaults are 16 bits, 44100 samples per second and stereo; RecordingFormat reads these texts
    // exactly as shown.
    cboBitPerSample = PickList(part, "cboBitPerSample", {QStringLiteral("8"), QStringLiteral("16")}, QStringLiteral("16"));
    cboSamplesPerSec = PickList(part, "cboSamplesPerSec",
                                {QStringLiteral("8000"), QStringLiteral("11025"), QStringLiteral("22050"),
                                 QStringLiteral("44100")},
                                QStringLiteral("44100"));
    cboChannels = PickList(part, "cboChannels", {QStringLiteral("Mono"), QStringLiteral("Stereo")},
                           QStringLiteral("Stereo"));
    cmdRecord = IconButton(part, "cmdRecord", "media-record", QStyle::SP_DialogYesButton, QStringLiteral("Record"));
    cmdStopRec = IconButton(part, "cmdStopRec", "media-playback-stop", QStyle::SP_MediaStop, QStringLiteral("Stop"));
    cmdPauseIn = named(new QPushButton(QStringLiteral("Pause Record"), part), "cmdPauseIn", part);
    cmdUnPauseIn = named(new QPushButton(QStringLiteral("Unpause Record"), part), "cmdUnPauseIn", part);
    prgMeter = named(new QProgressBar(part), "prgMeter", part);
    // Scale for cWave1_LevelReport. A level outside 0..120 leaves the bar where it was, because
    // QProgressBar ignores out-of-range values.
    prgMeter->setRange(0, 120);
    prgMeter->setValue(0);
    prgMeter->setTextVisible(false);
    auto *grid = new QGridLayout(part);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(Heading(QStringLiteral("Recorder:"), part), 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Bits per sample:"), part), 1, 0);
    grid->addWidget(cboBitPerSample, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Samples per second:"), part), 2, 0);
    grid->addWidget(cboSamplesPerSec, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Channels:"), part), 3, 0);
    grid->addWidget(cboChannels, 3, 1);
    auto *row = new QHBoxLayout;
    for (QPushButton *b : {cmdRecord, cmdStopRec, cmdPauseIn, cmdUnPauseIn})
        row->addWidget(b);
    grid->addLayout(row, 4, 0, 1, 4);
    grid->addWidget(prgMeter, 5, 0, 1, 4);
    return part;
}

QWidget *g_frmMicRecorder::buildPlayerPart()
{
    auto *part = new QWidget(this);
    cmdPlay = IconButton(part, "cmdPlay", "media-playback-start", QStyle::SP_MediaPlay, QStringLiteral("Play"));
    cmdStop = IconButton(part, "cmdStop", "media-playback-stop", QStyle::SP_MediaStop, QStringLiteral("Stop"));
    cmdPauseOut = named(new QPushButton(QStringLiteral("Pause Play"), part), "cmdPauseOut", part);
    cmdUnPauseOut = named(new QPushButton(QStringLiteral("Unpause Play"), part), "cmdUnPauseOut", part);
    cSlider1 = named(new QSlider(Qt::Horizontal, part), "cSlider1", part);
    // Percent scale, matching PositionPercent in tmSlider_Timer.
    cSlider1->setRange(0, 100);
    // Both times start at zero; cmdPlay_Click sets the total and tmSlider_Timer sets the position.
    lblCurrentPositionSec = named(new QLabel(QStringLiteral("0:00:00"), part), "lblCurrentPositionSec", part);
    lbTotalLengthSec = named(new QLabel(QStringLiteral("0:00:00"), part), "lbTotalLengthSec", part);
    auto *layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Heading(QStringLiteral("Player:"), part));
    auto *row = new QHBoxLayout;
    for (QPushButton *b : {cmdPlay, cmdStop, cmdPauseOut, cmdUnPauseOut})
        row->addWidget(b);
    layout->addLayout(row);
    layout->addWidget(cSlider1);
    auto *times = new QHBoxLayout;
    times->addWidget(lblCurrentPositionSec);
    times->addStretch(1);
    times->addWidget(lbTotalLengthSec);
    layout->addLayout(times);
    return part;
}

void g_frmMicRecorder::connectControls()
{
    // Shorthand for connecting a button's clicked signal to a handler that takes no arguments.
    const auto click = [this](QPushButton *button, void (g_frmMicRecorder::*handler)()) {
        connect(button, &QPushButton::clicked, this, handler);
    };
    click(cmdRecord, &g_frmMicRecorder::cmdRecord_Click);
    click(cmdStopRec, &g_frmMicRecorder::cmdStopRec_Click);
    click(cmdPauseIn, &g_frmMicRecorder::cmdPauseIn_Click);
    click(cmdUnPauseIn, &g_frmMicRecorder::cmdUnPauseIn_Click);
    click(cmdPlay, &g_frmMicRecorder::cmdPlay_Click);
    click(cmdStop, &g_frmMicRecorder::cmdStop_Click);
    click(cmdPauseOut, &g_frmMicRecorder::cmdPauseOut_Click);
    click(cmdUnPauseOut, &g_frmMicRecorder::cmdUnPauseOut_Click);
    click(cmdPath, &g_frmMicRecorder::cmdPath_Click);
    click(cmdAdd, &g_frmMicRecorder::cmdAdd_Click);
    click(cmdExit, &g_frmMicRecorder::cmdExit_Click);
    click(title.cmdHelp, &g_frmMicRecorder::cmdHelp_Click);
    connect(tmSlider, &QTimer::timeout, this, &g_frmMicRecorder::tmSlider_Timer);
    // LevelReport drives the meter; DoneRecord and RecordError both lead to showRecordingEnded.
    connect(cWave1, &cWave::LevelReport, this, &g_frmMicRecorder::cWave1_LevelReport);
    connect(cWave1, &cWave::DoneRecord, this, &g_frmMicRecorder::cWave1_DoneRecord);
    connect(cWave1, &cWave::RecordError, this, &g_frmMicRecorder::cWave1_RecordError);
}

void g_frmMicRecorder::Form_Load()
{
    ApplyCaptureLook(this, title);
    // The bar fill takes the application colour. The groove takes the background colour only when
    // g_sBackColor parses; otherwise the style's base colour stays.
    QPalette meter = prgMeter->palette();
    meter.setColor(QPalette::Highlight, QColorFromColorRef(g_Options.lAppColor));
    if (const auto back = ColorFromText(g_sBackColor))
        meter.setColor(QPalette::Base, *back);
    prgMeter->setPalette(meter);
    cWave1->setMeterIn(true);
    // Each window starts on the default path from CaptureFiles.
    txtAudioFile->setText(CaptureFiles::DefaultWavePath());
    FillDevices();
}

void g_frmMicRecorder::FillDevices()
{
    // The device chosen before stays chosen when it is still there.
    const QVariant chosen = cboDevices->currentData();
    cboDevices->clear();
    // Each row reads index - name - number, so device 1 named Mic with number 2 shows "1 - Mic -
    // 2". The name is stored as item data for matching.
    const int count = cWave1->DeviceCount(cWave::kInputDevices);
    for (int i = 0; i < count; ++i) {
        WaveDeviceCaps caps;
        // A device whose capabilities cannot be read gets no row.
        if (cWave1->DeviceCaps(i, caps, cWave::kInputDevices))
            cboDevices->addItem(QStringLiteral("%1 - %2 - %3").arg(i).arg(caps.szPname).arg(caps.lNumber), caps.szPname);
    }
    // The earlier choice is matched by device name, so it survives renumbering. A name no longer
    // listed gives -1, which std::max turns into the first row. An invalid earlier value, left by
    // an empty list, also picks row 0. With two devices of one name, the first one listed wins.
    if (cboDevices->count() > 0)
        cboDevices->setCurrentIndex(std::max(0, chosen.isValid() ? cboDevices->findData(chosen) : 0));
}

WAVEFORMATEX g_frmMicRecorder::RecordingFormat() const
{
    // Passes the shown texts, such as "16", "44100" and "Stereo".
    return WaveFormatFromChoices(cboBitPerSample->currentText(), cboSamplesPerSec->currentText(),
                                 cboChannels->currentText());
}

void g_frmMicRecorder::info(const QString &text)
{
    dialogs().messageBox(this, text, MsgButtons::OK, MsgIcon::Information);
}

void g_frmMicRecorder::cmdRecord_Click()
{
    cWave1->setMeterIn(true);
    cWave1->PreScreenClose();
    const WAVEFORMATEX format = RecordingFormat();
    // The device number is the list row, or -1 when the list is empty. The path is taken from the
    // field as typed, with no overwrite prompt here.
    const qint32 result = cWave1->StartRecord(cboDevices->currentIndex(), txtAudioFile->text(), format, kRecordBuffer);
    if (result != cWave::NoError) {
        // A stale list (a microphone unplugged, the sound server restarted)
        // would fail every attempt again: the next one uses the list as it
        // is now.
        FillDevices();
        info(QStringLiteral("Could not start recording: %1").arg(cWave1->LastError()));
        return;
    }
    // The status changes only after StartRecord reports NoError.
    StatusBar1->showMessage(QStringLiteral("Recording to %1").arg(txtAudioFile->text()));
}

void g_frmMicRecorder::cmdStopRec_Click()
{
    cWave1->StopRecord();
}

void g_frmMicRecorder::cmdPauseIn_Click()
{
    cWave1->PauseRecord();
    // The status changes only when the pause took effect.
    if (cWave1->IsRecordPaused())
        StatusBar1->showMessage(QStringLiteral("Recording paused"));
}

void g_frmMicRecorder::cmdUnPauseIn_Click()
{
    // Does nothing when the recording is not paused, so the status cannot claim a recording that
    // is not running.
    if (!cWave1->IsRecordPaused())
        return;
    cWave1->ResumeRecord();
    StatusBar1->showMessage(QStringLiteral("Recording to %1").arg(txtAudioFile->text()));
}

void g_frmMicRecorder::cWave1_LevelReport(short level)
{
    // The level goes straight onto the meter's 0..120 scale.
    prgMeter->setValue(level);
}

void g_frmMicRecorder::showRecordingEnded()
{
    prgMeter->setValue(0);
    // RecordSaved tells a finished file from a failed one. Both messages name RecordPath, not the
    // field, which may have been edited since.
    if (cWave1->RecordSaved())
        StatusBar1->showMessage(QStringLiteral("Recorded %1").arg(cWave1->RecordPath()));
    else
        StatusBar1->showMessage(QStringLiteral("The recording to %1 failed").arg(cWave1->RecordPath()));
}

void g_frmMicRecorder::cWave1_DoneRecord()
{
    showRecordingEnded();
}

void g_frmMicRecorder::cWave1_RecordError(const QString &text)
{
    // The error comes before the end of the recording is announced: the
    // window behind the message already shows the recording as over, not
    // its last level and "Recording to ..." or "Recording paused".
    showRecordingEnded();
    info(text);
}

void g_frmMicRecorder::cmdPlay_Click()
{
    const QString path = txtAudioFile->text();
    // isFile is false both for a missing path and for a directory.
    if (!QFileInfo(path).isFile()) {
        info(QStringLiteral("The audio file ") + path + QStringLiteral(" doesn't exists"));
        return;
    }
    // Play while already playing does nothing.
    if (cWave1->IsPlaying())
        return;
    WaveFileDescription description;
    // The description is read before playback; its length fills the total label only once
    // StartPlay succeeds.
    cWave1->WaveFileInfo(path, description);
    // Plays on the device at the selected row of the input list, with the larger play buffer.
    if (cWave1->StartPlay(path, cboDevices->currentIndex(), kPlayBuffer) != cWave::NoError) {
        info(QStringLiteral("Could not play the file: %1").arg(cWave1->LastError()));
        return;
    }
    lbTotalLengthSec->setText(cWave1->FormatSeconds(description.lengthSeconds));
    // The timer runs until Stop or Form_Unload; pausing leaves it running.
    tmSlider->start();
}

void g_frmMicRecorder::tmSlider_Timer()
{
    // Each tick reads the percent for the slider and the seconds for the label from cWave1.
    cSlider1->setValue(cWave1->PositionPercent());
    lblCurrentPositionSec->setText(cWave1->FormatSeconds(cWave1->PositionSeconds()));
}

void g_frmMicRecorder::cmdStop_Click()
{
    cWave1->StopPlay();
    tmSlider->stop();
    // The slider returns to the start; the position label keeps the last time shown.
    cSlider1->setValue(0);
}

void g_frmMicRecorder::cmdPauseOut_Click()
{
    // The slider timer keeps polling while playback is paused.
    cWave1->PausePlay();
}

void g_frmMicRecorder::cmdUnPauseOut_Click()
{
    cWave1->ResumePlay();
}

void g_frmMicRecorder::cmdPath_Click()
{
    QString path = dialogs().saveFile(this, QStringLiteral("Save as WAV file"), txtAudioFile->text(),
                                      QStringLiteral("Audio Wav File (*.wav)"));
    // Cancel returns an empty path, and the field keeps its text.
    if (path.isEmpty())
        return;
    // take1 becomes take1.wav, while take1.wave keeps its own extension.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".wav");
    // Refusing the overwrite keeps the old path.
    if (QFileInfo::exists(path)
        && dialogs().messageBox(this,
                                QStringLiteral("The file ") + path + QStringLiteral(" is already exists, overwrite it?"),
                                MsgButtons::YesNo, MsgIcon::Information)
               != MsgAnswer::Yes)
        return;
    txtAudioFile->setText(path);
}

void g_frmMicRecorder::cmdAdd_Click()
{
    const QString path = txtAudioFile->text();
    // A missing or empty file is reported and the window stays open.
    switch (CaptureFiles::CheckRecordedFile(path)) {
    case CaptureFiles::AddCheck::Missing:
        info(QStringLiteral("The file:") + path + QStringLiteral(" was not found."));
        return;
    case CaptureFiles::AddCheck::Empty:
        info(QStringLiteral("The file:") + path + QStringLiteral(" is empty."));
        return;
    case CaptureFiles::AddCheck::Ok:
        break;
    }
    // The file must be complete before the list reads it.
    if (cWave1->IsRecording() && QFileInfo(cWave1->RecordPath()) == QFileInfo(path)) {
        // Paths are compared as QFileInfo objects rather than as text.
        cWave1->StopRecord();
        // A recording that could not be saved was reported; what is at the
        // path now is the earlier file, not this recording.
        if (!cWave1->RecordSaved())
            return;
    }
    // Without a grid nothing is added, but the window still closes.
    if (m_grid)
        AddVideoFilesToList({path}, m_grid, m_mainWindow, m_engine);
    close();
}

void g_frmMicRecorder::cmdHelp_Click()
{
    shell().openHelp(QStringLiteral("Audio Recorder"));
}

void g_frmMicRecorder::cmdExit_Click()
{
    close();
}

void g_frmMicRecorder::Form_Unload()
{
    // The flag keeps the second call, from the destructor after closeEvent, away from cWave1.
    if (m_unloaded)
        return;
    m_unloaded = true;
    // Stops the timer, then playback and recording, and calls CloseWave last, after both have
    // ended.
    tmSlider->stop();
    cWave1->StopPlay();
    cWave1->StopRecord();
    cWave1->CloseWave();
}

// Refills the device list on each show except while recording, then passes the event to QWidget.
void g_frmMicRecorder::showEvent(QShowEvent *event)
{
    // Devices come and go while the window is hidden.
    if (!cWave1->IsRecording())
        FillDevices();
    QWidget::showEvent(event);
}

void g_frmMicRecorder::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    // Always accepted; Form_Unload has run by the time the window goes away.
    event->accept();
}

g_frmMicRecorder *ShowMicRecorder(QWidget *mainWindow, ItemsGrid *grid, MediaEngine *engine)
{
    auto *window = new g_frmMicRecorder(mainWindow, grid, engine);
    // The window deletes itself once closed, so the returned pointer must not be used after that;
    // the destructor's Form_Unload then returns early.
    window->setAttribute(Qt::WA_DeleteOnClose);
    CentreWindow(window, nullptr);
    window->show();
    return window;
}
