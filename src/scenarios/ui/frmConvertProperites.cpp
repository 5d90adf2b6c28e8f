/*
 * The scenario editor dialog: one window per run, built on first use by ScenarioEditor and hidden
 * rather than closed. Its combo boxes, number boxes and Manual button hold the current converting
 * settings. A combo box with a reaction runs it on every non-negative index change, and
 * selectEntry also runs it when the index stays the same. Reactions fill number boxes from the
 * engine's presets and enable or disable the video and audio controls. gl_bLoad silences cboScens
 * while the list is filled; PrepareScenarioEditor fills, selects and loads before the window
 * shows.
 */
#include "scenarios/ui/frmConvertProperites.h"

#include "base/AppPaths.h"
#include "base/ProductProfile.h"
#include "base/ui/Colors.h"
#include "base/ui/NumberKeyFilter.h"
#include "engine/MediaEngine.h"
#include "options/OptionsRecord.h"
#include "options/ui/WindowLook.h"
#include "scenarios/ScenarioEngine.h"
#include "scenarios/ScenarioLists.h"
#include "scenarios/ui/ScenarioBoxes.h"
#include "scenarios/ui/frmNewScenario.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Guarded pointer to the single editor; it becomes null when UnloadScenarioEditor deletes the
// window, so the next ScenarioEditor call builds a new one.
QPointer<frmConvertProperites> g_editor;

// Codec entry text meaning no stream. It is compared with == against both codec lists and looked
// up by cboConvertTo_Click.
const QLatin1String kEmpty("Empty");

void setBold(QWidget *widget)
{
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

QString longText(long value)
{
    return QString::number(value);
}

} // namespace

frmConvertProperites::frmConvertProperites(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmConvertProperites"));
    setWindowTitle(QStringLiteral("Converting Scenarios Ediitor"));
    // The engine exists before the controls are built because Form_Load's reactions read its
    // presets; each preset reaction returns early while m_engine is null.
    m_engine = CreateMediaEngine(this);
    buildWindow();
    Form_Load();
}

frmConvertProperites::~frmConvertProperites() = default;

QLabel *frmConvertProperites::makeLabel(const QString &text)
{
    return new QLabel(text, this);
}

// The reaction is stored per list and run through runReaction. Index -1, which clear() and
// setCurrentIndex(-1) emit, is ignored, so an empty selection never triggers a reaction.
QComboBox *frmConvertProperites::makeList(const QString &name, const QStringList &items, Reaction reaction)
{
    auto *list = new QComboBox(this);
    list->setObjectName(name);
    list->addItems(items);
    if (reaction) {
        m_reactions.insert(list, reaction);
        connect(list, &QComboBox::currentIndexChanged, this, [this, list](int index) {
            if (index >= 0)
                runReaction(list);
        });
    }
    return list;
}

QLineEdit *frmConvertProperites::makeNumberBox(const QString &name)
{
    auto *box = new QLineEdit(this);
    box->setObjectName(name);
    box->setMaximumWidth(70);
    box->setText(QStringLiteral("-1")); // "not set" until a reaction fills it
    InstallNumberKeyFilter(box);
    return box;
}

void frmConvertProperites::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    // The dialog is sized to its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    picTitle = new QFrame(this);
    picTitle->setObjectName(QStringLiteral("picTitle"));
    picTitle->setAutoFillBackground(true);
    auto *titleLayout = new QHBoxLayout(picTitle);
    lblTitle = new QLabel(QStringLiteral("Converting Scenarios Editor"), picTitle);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    setBold(lblTitle);
    titleLayout->addWidget(lblTitle);
    layout->addWidget(picTitle);

    layout->addWidget(buildScenarioRow());
    layout->addWidget(buildVideoFrame());
    layout->addWidget(buildAudioFrame());

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    setBold(cmdOK);
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setAutoDefault(false);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    // Runs last because every listed combo box must already exist.
    for (QComboBox *list : {cboScens, cboConvertTo, cboVideoCodec, cboVideoResolution, cboVideoAspect, cboVideoFPS,
                            cboVideoRate, cboAudioCodec, cboAudioRate, cboAudioSample})
        list->setMaxVisibleItems(30);
}

QWidget *frmConvertProperites::buildScenarioRow()
{
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    cboScens = makeList(QStringLiteral("cboScens"), {}, &frmConvertProperites::cboScens_Click);
    setBold(cboScens);
    cboScens->setMinimumWidth(320);
    // The toolbar must exist before the grid adds it, spanning rows 0 and 1 of column 2.
    buildToolBar();
    grid->addWidget(makeLabel(QStringLiteral("Converting Scenarios:")), 0, 0);
    grid->addWidget(cboScens, 0, 1);
    grid->addWidget(tlbrConvertButtons, 0, 2, 2, 1);
    cboConvertTo = makeList(QStringLiteral("cboConvertTo"), ScenarioLists::ConvertTo(),
                            &frmConvertProperites::cboConvertTo_Click);
    // Lists built with nullptr have no reaction; their selection only changes what settings()
    // reads.
    cboPrefix = makeList(QStringLiteral("cboPrefix"), ScenarioLists::Prefix(), nullptr);
    grid->addWidget(makeLabel(QStringLiteral("Destination Format:")), 1, 0);
    grid->addWidget(cboConvertTo, 1, 1);
    grid->addWidget(makeLabel(QStringLiteral("File Name:")), 2, 0);
    grid->addWidget(cboPrefix, 2, 1);
    return panel;
}

QWidget *frmConvertProperites::buildVideoFrame()
{
    fraVideo = new QGroupBox(QStringLiteral("Video"), this);
    fraVideo->setObjectName(QStringLiteral("fraVideo"));
    auto *grid = new QGridLayout(fraVideo);
    cboVideoCodec = makeList(QStringLiteral("cboVideoCodec"), ScenarioLists::VideoCodec(),
                             &frmConvertProperites::cboVideoCodec_Click);
    cboVideoResolution = makeList(QStringLiteral("cboVideoResolution"), ScenarioLists::VideoResolution(),
                                  &frmConvertProperites::cboVideoResolution_Click);
    cboVideoAspect = makeList(QStringLiteral("cboVideoAspect"), ScenarioLists::VideoAspect(), nullptr);
    cboVideoRate = makeList(QStringLiteral("cboVideoRate"), ScenarioLists::VideoRate(),
                            &frmConvertProperites::cboVideoRate_Click);
    cboVideoFPS = makeList(QStringLiteral("cboVideoFPS"), ScenarioLists::VideoFPS(),
                           &frmConvertProperites::cboVideoFPS_Click);

    chkManualRes = new QPushButton(QStringLiteral("Manual"), this);
    chkManualRes->setObjectName(QStringLiteral("chkManualRes"));
    chkManualRes->setCheckable(true);
    chkManualRes->setAutoDefault(false);
    // Checked before the toggled connection exists, so no signal fires here; Form_Load calls
    // chkManualRes_Click once to match the X/Y panel to this state.
    chkManualRes->setChecked(true);
    connect(chkManualRes, &QPushButton::toggled, this, [this] { chkManualRes_Click(); });

    PicManualRes = new QWidget(this);
    PicManualRes->setObjectName(QStringLiteral("PicManualRes"));
    auto *xy = new QHBoxLayout(PicManualRes);
    xy->setContentsMargins(0, 0, 0, 0);
    txtManualResX = makeNumberBox(QStringLiteral("txtManualResX"));
    txtManualResY = makeNumberBox(QStringLiteral("txtManualResY"));
    QLabel *lblX = makeLabel(QStringLiteral("X:"));
    QLabel *lblY = makeLabel(QStringLiteral("Y:"));
    xy->addWidget(lblX);
    xy->addWidget(txtManualResX);
    xy->addWidget(lblY);
    xy->addWidget(txtManualResY);

    QLabel *lblRes = makeLabel(QStringLiteral("Video Resolution:"));
    QLabel *lblAspect = makeLabel(QStringLiteral("Video Aspect:"));
    QLabel *lblRate = makeLabel(QStringLiteral("Video Rate:"));
    QLabel *lblFps = makeLabel(QStringLiteral("Video FPS:"));
    grid->addWidget(makeLabel(QStringLiteral("Video Codec:")), 0, 0);
    grid->addWidget(cboVideoCodec, 0, 1);
    grid->addWidget(lblRes, 1, 0);
    auto *resRow = new QHBoxLayout;
    resRow->addWidget(cboVideoResolution, 1);
    resRow->addWidget(PicManualRes);
    resRow->addWidget(chkManualRes);
    grid->addLayout(resRow, 1, 1);
    grid->addWidget(lblAspect, 2, 0);
    grid->addWidget(cboVideoAspect, 2, 1);
    grid->addWidget(lblRate, 3, 0);
    grid->addWidget(cboVideoRate, 3, 1);
    grid->addWidget(lblFps, 4, 0);
    grid->addWidget(cboVideoFPS, 4, 1);

    auto *numbers = new QGridLayout;
    const QStringList names = {QStringLiteral("txtVideoBitrate"), QStringLiteral("txtVideoMinRate"),
                               QStringLiteral("txtVideoMaxRate"), QStringLiteral("txtVideoBufferSize"),
                               QStringLiteral("txtVideoQMin"),    QStringLiteral("txtVideoQMax"),
                               QStringLiteral("txtVideoFPSx")};
    const QStringList captions = {QStringLiteral("Bitrate:"), QStringLiteral("Minrate:"), QStringLiteral("Maxrate:"),
                                  QStringLiteral("Buffer:"),  QStringLiteral("qMin:"),    QStringLiteral("qMax:"),
                                  QStringLiteral("FPS:")};
    // names, captions and boxes are parallel arrays of seven. The loop writes each new number box
    // into its member through the pointer-to-pointer and puts its caption above it.
    QLineEdit **boxes[] = {&txtVideoBitrate, &txtVideoMinRate, &txtVideoMaxRate, &txtVideoBufferSize,
                           &txtVideoQMin,    &txtVideoQMax,    &txtVideoFPSx};
    for (int i = 0; i < names.size(); ++i) {
        *boxes[i] = makeNumberBox(names[i]);
        QLabel *caption = makeLabel(captions[i]);
        numbers->addWidget(caption, 0, i);
        numbers->addWidget(*boxes[i], 1, i);
        // Each caption and box joins m_videoDependents, the set setVideoEnabled toggles.
        m_videoDependents << caption << *boxes[i];
    }
    grid->addLayout(numbers, 5, 0, 1, 2);

    // The resolution row, including chkManualRes and the X/Y panel, is disabled with the rest when
    // the video codec is Empty; cboVideoCodec itself stays enabled.
    m_videoDependents << lblRes << cboVideoResolution << chkManualRes << PicManualRes << lblX << lblY << txtManualResX
                      << txtManualResY << lblAspect << cboVideoAspect << lblRate << cboVideoRate << lblFps << cboVideoFPS;
    return fraVideo;
}

QWidget *frmConvertProperites::buildAudioFrame()
{
    fraAudio = new QGroupBox(QStringLiteral("Audio"), this);
    fraAudio->setObjectName(QStringLiteral("fraAudio"));
    auto *grid = new QGridLayout(fraAudio);
    cboAudioCodec = makeList(QStringLiteral("cboAudioCodec"), ScenarioLists::AudioCodec(),
                             &frmConvertProperites::cboAudioCodec_Click);
    cboAudioRate = makeList(QStringLiteral("cboAudioRate"), ScenarioLists::AudioRate(),
                            &frmConvertProperites::cboAudioRate_Click);
    cboAudioSample = makeList(QStringLiteral("cboAudioSample"), ScenarioLists::AudioSample(),
                              &frmConvertProperites::cboAudioSample_Click);
    cboAudioChannels = makeList(QStringLiteral("cboAudioChannels"), ScenarioLists::AudioChannels(), nullptr);
    cboAudioProfile = makeList(QStringLiteral("cboAudioProfile"), ScenarioLists::AudioProfile(), nullptr);
    txtAudioBitrate = makeNumberBox(QStringLiteral("txtAudioBitrate"));
    txtAudioSample = makeNumberBox(QStringLiteral("txtAudioSample"));

    QLabel *lblRate = makeLabel(QStringLiteral("Audio Rate:"));
    QLabel *lblBitrate = makeLabel(QStringLiteral("Bitrate:"));
    QLabel *lblSample = makeLabel(QStringLiteral("Audio Sample:"));
    QLabel *lblSampleBox = makeLabel(QStringLiteral("Sample:"));
    QLabel *lblChannels = makeLabel(QStringLiteral("Audio Channels:"));
    m_lblAudioProfile = makeLabel(QStringLiteral("AAC Profile:"));
    grid->addWidget(makeLabel(QStringLiteral("Audio Codec:")), 0, 0);
    grid->addWidget(cboAudioCodec, 0, 1);
    grid->addWidget(lblRate, 1, 0);
    grid->addWidget(cboAudioRate, 1, 1);
    grid->addWidget(lblBitrate, 1, 2);
    grid->addWidget(txtAudioBitrate, 1, 3);
    grid->addWidget(lblSample, 2, 0);
    grid->addWidget(cboAudioSample, 2, 1);
    grid->addWidget(lblSampleBox, 2, 2);
    grid->addWidget(txtAudioSample, 2, 3);
    grid->addWidget(lblChannels, 3, 0);
    grid->addWidget(cboAudioChannels, 3, 1);
    grid->addWidget(m_lblAudioProfile, 4, 0);
    grid->addWidget(cboAudioProfile, 4, 1);
    // Everything but cboAudioCodec is in this set; cboAudioCodec_Click then enables the profile
    // label and list only for MP4-AAC.
    m_audioDependents << lblRate << cboAudioRate << lblBitrate << txtAudioBitrate << lblSample << cboAudioSample
                      << lblSampleBox << txtAudioSample << lblChannels << cboAudioChannels << m_lblAudioProfile
                      << cboAudioProfile;
    return fraAudio;
}

void frmConvertProperites::buildToolBar()
{
    tlbrConvertButtons = new QToolBar(this);
    tlbrConvertButtons->setObjectName(QStringLiteral("tlbrConvertButtons"));
    tlbrConvertButtons->setIconSize(QSize(24, 24));
    tlbrConvertButtons->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    struct Button
    {
        QAction **action;
        const char *name;
        const char *text;
        const char *tip;
        const char *icon;
        int position;
    };
    // position counts actions and separators together, giving 0, 2 and 4, and
    // tlbrConvertButtons_ButtonClick dispatches on the same numbers.
    const Button buttons[] = {
        {&cmdSaveScenario, "cmdSaveScenario", "Save Scenario", "Save current values to current scenario",
         "document-save", 0},
        {&cmdNewScenario, "cmdNewScenario", "New Scenario", "Save current values to a new scenario", "document-new", 2},
        {&cmdEraseScenario, "cmdEraseScenario", "Erase Scenario", "Erase current scenario", "edit-delete", 4},
    };
    for (const Button &b : buttons) {
        // A separator goes before every button but the first, which is why positions step by 2.
        if (b.position > 0)
            tlbrConvertButtons->addSeparator();
        QAction *action = tlbrConvertButtons->addAction(QIcon::fromTheme(QLatin1String(b.icon)), QLatin1String(b.text));
        action->setObjectName(QLatin1String(b.name));
        action->setToolTip(QLatin1String(b.tip));
        const int position = b.position;
        connect(action, &QAction::triggered, this, [this, position] { tlbrConvertButtons_ButtonClick(position); });
        *b.action = action;
    }
}

void frmConvertProperites::ApplyAppearance()
{
    setWindowIcon(QIcon(QStringLiteral(":/icons/quorvane.svg")));
    // When ColorFromText yields no color, the window keeps its current background.
    if (const auto back = ColorFromText(g_sBackColor)) {
        QPalette p = palette();
        p.setColor(QPalette::Window, *back);
        setPalette(p);
    }
    setTitleColors(QColorFromColorRef(g_Options.lAppColor), TitleTextColor());
    // An empty g_sPicTitle, or a picture that fails to load, leaves the solid title color from
    // setTitleColors; a loaded picture replaces it as the Window brush.
    const QPixmap picture = g_sPicTitle.isEmpty()
                                ? QPixmap()
                                : QPixmap(AppPaths::inApplicationFolder(QStringLiteral("View/") + g_sPicTitle));
    if (!picture.isNull()) {
        QPalette p = picTitle->palette();
        p.setBrush(QPalette::Window, QBrush(picture));
        picTitle->setPalette(p);
    }
}

void frmConvertProperites::Form_Load()
{
    ApplyAppearance();
    // gl_bLoad keeps cboScens_Click idle during the initial selections; cboScens is still empty
    // here and is not in the list.
    gl_bLoad = true;
    // A freshly filled combo box already sits on entry 0 and would emit no change, so selectEntry
    // runs each reaction once by hand.
    for (QComboBox *list : {cboConvertTo, cboVideoCodec, cboVideoResolution, cboVideoAspect, cboVideoFPS, cboVideoRate,
                            cboAudioCodec, cboAudioRate, cboAudioSample, cboAudioChannels, cboPrefix})
        selectEntry(list, 0);
    chkManualRes_Click();
    gl_bLoad = false;
}

void frmConvertProperites::selectEntry(QComboBox *list, int index)
{
    // Setting the current index emits nothing, so the reaction is run directly; a different index
    // reaches it through the currentIndexChanged connection.
    if (list->currentIndex() == index)
        runReaction(list);
    else
        list->setCurrentIndex(index);
}

void frmConvertProperites::runReaction(QComboBox *list)
{
    // Lists built without a reaction are not in m_reactions, so value() returns a null member
    // pointer and nothing runs.
    const Reaction reaction = m_reactions.value(list);
    if (reaction)
        (this->*reaction)();
}

ScenarioSettings frmConvertProperites::settings() const
{
    ScenarioSettings s;
    const auto &fields = ScenarioFields();
    // Values are stored by field position. Each control is found by object name: combo boxes and
    // line edits give their text, the Manual button "1" or "0". A control of no such type leaves
    // its slot untouched.
    for (int i = 0; i < fields.size(); ++i) {
        QWidget *control = findChild<QWidget *>(fields[i].control);
        if (auto *list = qobject_cast<QComboBox *>(control))
            s.setValue(i, list->currentText());
        else if (auto *box = qobject_cast<QLineEdit *>(control))
            s.setValue(i, box->text());
        else if (auto *button = qobject_cast<QPushButton *>(control))
            s.setValue(i, button->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return s;
}

void frmConvertProperites::setStoredField(int index, const QString &text)
{
    const auto &fields = ScenarioFields();
    if (index < 0 || index >= fields.size())
        return;
    QWidget *control = findChild<QWidget *>(fields[index].control);
    if (auto *list = qobject_cast<QComboBox *>(control)) {
        // Text that is not an entry is ignored, keeping the selection and skipping the reaction.
        const int entry = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (entry >= 0)
            selectEntry(list, entry);
    } else if (auto *box = qobject_cast<QLineEdit *>(control)) {
        // Number boxes take the text as is and run no reaction, so a stored number stays unless a
        // later list reaction overwrites it.
        box->setText(text);
    } else if (auto *button = qobject_cast<QPushButton *>(control)) {
        // Only a value StrictInt32 accepts as exactly 0 or 1 changes the button; "2" or text it
        // rejects leaves it as it is.
        const auto state = ScenarioNumbers::StrictInt32(text);
        if (state && (*state == 0 || *state == 1))
            button->setChecked(*state == 1);
    }
}

void frmConvertProperites::setTitleColors(const QColor &background, const QColor &text)
{
    QPalette palette = picTitle->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    picTitle->setPalette(palette);
    lblTitle->setPalette(palette);
}

void frmConvertProperites::cboScens_Click()
{
    // Idle while gl_bLoad is set, so filling the list in PrepareScenarioEditor loads nothing; the
    // caller loads once afterwards.
    if (gl_bLoad)
        return;
    LoadScenario(cboScens);
    // After loading, the three preset reactions run again and overwrite the sample, video-rate and
    // audio-bitrate boxes with the loaded presets' numbers.
    cboAudioSample_Click();
    cboVideoRate_Click();
    cboAudioRate_Click();
    ApplyEraseRule();
}

void frmConvertProperites::cboConvertTo_Click()
{
    // The first three characters without blanks decide: "MP3 Audio" gives "MP3", which is
    // audio-only, and "MP4 Video" gives "MP4", which is not.
    const QString token = cboConvertTo->currentText().left(3).remove(QLatin1Char(' '));
    const bool audioOnly = token == QLatin1String("MP3") || token == QLatin1String("WAV") || token == QLatin1String("OGG");
    // An audio-only destination selects the Empty video codec, whose reaction disables the video
    // controls; any other destination selects "As Default".
    const int index = cboVideoCodec->findText(audioOnly ? QString(kEmpty) : QStringLiteral("As Default"));
    selectEntry(cboVideoCodec, index);
}

void frmConvertProperites::setVideoEnabled(bool enabled)
{
    for (QWidget *widget : std::as_const(m_videoDependents))
        widget->setEnabled(enabled);
}

void frmConvertProperites::cboVideoCodec_Click()
{
    setVideoEnabled(cboVideoCodec->currentText() != kEmpty);
}

void frmConvertProperites::cboAudioCodec_Click()
{
    const bool enabled = cboAudioCodec->currentText() != kEmpty;
    for (QWidget *widget : std::as_const(m_audioDependents))
        widget->setEnabled(enabled);
    const bool aac = cboAudioCodec->currentText() == QLatin1String("MP4-AAC");
    m_lblAudioProfile->setEnabled(aac);
    cboAudioProfile->setEnabled(aac);
    // Any codec other than MP4-AAC resets the profile to entry 0, and settings() then reads that
    // entry.
    if (!aac)
        cboAudioProfile->setCurrentIndex(0);
}

void frmConvertProperites::cboVideoResolution_Click()
{
    const QString text = cboVideoResolution->currentText();
    // The size is the text before the first blank, or the whole text. "1280x720 HD" gives
    // "1280x720", split at the first 'x' into X 1280 and Y 720.
    const QString size = text.left(text.indexOf(QLatin1Char(' ')) < 0 ? text.size() : text.indexOf(QLatin1Char(' ')));
    // Same writes -1, the not-set value, to both boxes; a size without 'x' leaves them unchanged.
    if (size == QLatin1String("Same")) {
        txtManualResX->setText(QStringLiteral("-1"));
        txtManualResY->setText(QStringLiteral("-1"));
        return;
    }
    const int x = size.indexOf(QLatin1Char('x'));
    if (x < 0)
        return;
    txtManualResX->setText(size.left(x));
    txtManualResY->setText(size.mid(x + 1));
}

void frmConvertProperites::chkManualRes_Click()
{
    PicManualRes->setVisible(chkManualRes->isChecked());
}

void frmConvertProperites::cboVideoFPS_Click()
{
    // Any frame-rate choice resets the custom FPS box to -1.
    txtVideoFPSx->setText(QStringLiteral("-1"));
}

void frmConvertProperites::cboVideoRate_Click()
{
    if (!m_engine)
        return;
    // The list index is zero-based and the code passes index + 1, so entry 0 selects preset 1.
    m_engine->setVideoRatePreset(cboVideoRate->currentIndex() + 1);
    txtVideoBitrate->setText(longText(m_engine->VideoBitrate));
    txtVideoMinRate->setText(longText(m_engine->VideoMinRate));
    txtVideoMaxRate->setText(longText(m_engine->VideoMaxRate));
    txtVideoBufferSize->setText(longText(m_engine->VideoBufferSize));
    txtVideoQMin->setText(longText(m_engine->VideoQMin));
    txtVideoQMax->setText(longText(m_engine->VideoQMax));
}

// Gives the number a preset would put in tag's box, so ScenarioChanged can match a stored -1
// against it. It re-applies the preset of the list's current entry to m_engine. Other tags, or a
// missing engine, give an empty string.
QString frmConvertProperites::presetNumberText(const QString &tag)
{
    if (!m_engine)
        return QString();
    static const QStringList videoRate{QStringLiteral("VideoBitrate"), QStringLiteral("VideoMinRate"),
                                       QStringLiteral("VideoMaxRate"), QStringLiteral("VideoBufferSize"),
                                       QStringLiteral("VideoQMin"),    QStringLiteral("VideoQMax")};
    if (const qsizetype i = videoRate.indexOf(tag); i >= 0) {
        m_engine->setVideoRatePreset(cboVideoRate->currentIndex() + 1);
        const long values[] = {m_engine->VideoBitrate,    m_engine->VideoMinRate, m_engine->VideoMaxRate,
                               m_engine->VideoBufferSize, m_engine->VideoQMin,    m_engine->VideoQMax};
        // i indexes values in videoRate's order: tag "VideoMaxRate" gives i 2 and returns
        // VideoMaxRate.
        return longText(values[i]);
    }
    if (tag == QLatin1String("AudioBitrate")) {
        m_engine->setAudioRatePreset(cboAudioRate->currentIndex() + 1);
        return longText(m_engine->AudioBitrate);
    }
    if (tag == QLatin1String("txtAudioSample")) {
        m_engine->setAudioSamplePreset(cboAudioSample->currentIndex() + 1);
        return longText(m_engine->AudioSampleRate);
    }
    return QString();
}

void frmConvertProperites::cboAudioRate_Click()
{
    if (!m_engine)
        return;
    m_engine->setAudioRatePreset(cboAudioRate->currentIndex() + 1);
    txtAudioBitrate->setText(longText(m_engine->AudioBitrate));
}

void frmConvertProperites::cboAudioSample_Click()
{
    if (!m_engine)
        return;
    m_engine->setAudioSamplePreset(cboAudioSample->currentIndex() + 1);
    txtAudioSample->setText(longText(m_engine->AudioSampleRate));
}

void frmConvertProperites::ApplyEraseRule()
{
    // Erase is disabled for protected names such as "A General"; cmdOK_Click reads this state.
    cmdEraseScenario->setEnabled(!IsProtectedScenario(cboScens->currentText()));
}

void frmConvertProperites::tlbrConvertButtons_ButtonClick(int position)
{
    // Positions match buildToolBar's; position 2 opens the new-scenario dialog modally.
    if (position == 0) {
        SaveScenario(cboScens);
    } else if (position == 2) {
        frmNewScenario window(this);
        window.exec();
    } else if (position == 4) {
        EraseScenario(cboScens);
    }
    // Focus returns to the scenario list after every button.
    cboScens->setFocus();
}

void frmConvertProperites::cmdOK_Click()
{
    // Unchanged settings skip the question. When it is asked, Cancel keeps the editor open, and
    // Yes or No go on.
    if (ScenarioChanged(cboScens) && SaveScenario(cboScens) == MsgAnswer::Cancel)
        return;
    // The main list is refilled at the editor's position only for a scenario that is not
    // protected. A null MainScenarioList makes FillScenarioList return at once.
    if (cmdEraseScenario->isEnabled())
        FillScenarioList(MainScenarioList(), cboScens->currentIndex());
    hide();
}

void frmConvertProperites::cmdExit_Click()
{
    hide();
}

void frmConvertProperites::closeEvent(QCloseEvent *event)
{
    // At program exit the close goes through. Otherwise it only hides the window, so the one
    // editor and its fields survive.
    if (g_bExiting) {
        event->accept();
        return;
    }
    event->ignore();
    hide();
}

// Escape and reject() only hide the window, like Exit.
void frmConvertProperites::reject()
{
    hide();
}

frmConvertProperites &ScenarioEditor()
{
    // Built without a parent on first call, or again after UnloadScenarioEditor.
    if (!g_editor)
        g_editor = new frmConvertProperites(nullptr);
    return *g_editor;
}

bool ScenarioEditorLoaded()
{
    return !g_editor.isNull();
}

frmConvertProperites &LoadScenarioEditor(QWidget *owner)
{
    frmConvertProperites &editor = ScenarioEditor();
    // The current window flags are passed because setParent without them resets the flags and
    // would turn the dialog into a child widget.
    if (owner && editor.parentWidget() != owner)
        editor.setParent(owner, editor.windowFlags());
    return editor;
}

void UnloadScenarioEditor()
{
    // Deleting through the guarded pointer nulls g_editor; deleting a null pointer does nothing.
    delete g_editor.data();
}

void PrepareScenarioEditor(int position)
{
    frmConvertProperites &editor = ScenarioEditor();
    editor.ApplyAppearance();
    // Position 3 with 5 scenarios selects entry 3 without loading; position 9 keeps entry 0 from
    // FillScenarioList.
    editor.gl_bLoad = true;
    FillScenarioList(editor.cboScens, 0);
    if (position >= 0 && position < editor.cboScens->count())
        editor.cboScens->setCurrentIndex(position);
    editor.gl_bLoad = false;
    // LoadScenario alone skips the preset reactions that cboScens_Click adds, so the number boxes
    // keep the stored values.
    LoadScenario(editor.cboScens);
    editor.ApplyEraseRule();
}

frmConvertProperites &OpenScenarioEditor(QWidget *owner, int position)
{
    frmConvertProperites &editor = LoadScenarioEditor(owner);
    PrepareScenarioEditor(position);
    // Shown modeless here, whereas ExecScenarioEditor runs the same prepared editor modally.
    editor.setModal(false);
    editor.show();
    editor.raise();
    editor.activateWindow();
    return editor;
}

void ExecScenarioEditor(QWidget *owner, int position)
{
    // The editor keeps its owner (the main window): a run window that closes
    // must not take the program's one editor with it.
    frmConvertProperites &editor = ScenarioEditor();
    PrepareScenarioEditor(position);
    if (owner) {
        editor.adjustSize();
        // The difference of the two centers is the top-left that places the editor over owner's
        // center; adjustSize first gives rect() its final size.
        editor.move(owner->frameGeometry().center() - editor.rect().center());
    }
    editor.exec();
}
