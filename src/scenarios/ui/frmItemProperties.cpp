/*
 * Runs the modal item properties window over one row of an items grid. The constructor builds the
 * three tabs and the button row, connects the reactions and then shows the grid's selected row.
 * ShowItem and LoadItem fill the Information, Tags and Range tabs from the row's model cells, and
 * m_loading holds off change marking while the code sets the controls itself. The enabled state of
 * Apply is the window's only "unsaved changes" flag: user edits turn it on, and a successful save
 * or a newly loaded item turns it off. OK, Apply and a "Yes" when moving to another item all save
 * through SaveItemProperties.
 */
#include "scenarios/ui/frmItemProperties.h"

#include "base/Dialogs.h"
#include "base/Shell.h"
#include "base/ui/NumberKeyFilter.h"
#include "lists/ItemsGrid.h"
#include "options/ui/WindowLook.h"
#include "player/ui/PlaybackObject.h"
#include "scenarios/DestinationNaming.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace ItemProperties;

namespace {

// Sets the object name and returns the same pointer, so a widget can be created and named in one
// expression.
template <typename W>
W *Named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A read-only value on the Information tab. The mouse can select its text, and the minimum width
// keeps the value column from collapsing when a value is empty.
QLabel *ValueLabel(const char *name)
{
    auto *label = Named(new QLabel, name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(220);
    return label;
}

// Uses the shared TimeFormat() and starts at 00:00:00, the value that GetFileInfo and "Go to
// start" also use for the start picker.
QTimeEdit *TimePicker(const char *name)
{
    auto *picker = Named(new QTimeEdit, name);
    picker->setDisplayFormat(TimeFormat());
    picker->setTime(QTime(0, 0));
    return picker;
}

// autoDefault is off, so Enter never presses one of these small buttons; Enter goes to OK, the
// only default button.
QPushButton *SmallButton(const char *name, const QString &text, const QString &toolTip)
{
    auto *button = Named(new QPushButton(text), name);
    button->setToolTip(toolTip);
    button->setAutoDefault(false);
    button->setMaximumWidth(40);
    return button;
}

// Uses the desktop theme's icon when the theme has one, and otherwise the style's standard pixmap.
QIcon TabIcon(const char *themeName, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(themeName), QApplication::style()->standardIcon(fallback));
}

} // namespace

// Emits only for a left button released inside the label, so a press that is dragged off the label
// before release does not open the file.
void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// The row is checked before any window is built, so an invalid row returns false with nothing
// shown. The wait cursor covers building and loading the window and is restored before exec, so
// the modal loop runs with the normal cursor. bSaved is read after exec returns, while the stack
// window still exists.
bool ShowItemProperties(ItemsGrid *grid, int row, QWidget *owner, const QString &tab)
{
    if (!grid || row < 1 || row > grid->Rows())
        return false;
    grid->SelectRow(row);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    frmItemProperties window(grid, owner);
    window.SelectTab(tab);
    QApplication::restoreOverrideCursor();
    window.exec();
    return window.bSaved;
}

// connectReactions must run after the build calls because it connects to the widgets they create.
// Form_Load comes last, so the first item loads with every reaction already connected and
// m_loading guarding them.
frmItemProperties::frmItemProperties(ItemsGrid *grid, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("frmItemProperties"));
    setWindowTitle(QStringLiteral("Item Properties"));
    setModal(true);

    cTabControl1 = Named(new QTabWidget, "cTabControl1");
    TabInfo = buildInfoTab();
    TabRange = buildRangeTab();
    TabIDvTags = buildTagsTab();
    cTabControl1->addTab(TabInfo, TabIcon("dialog-information", QStyle::SP_MessageBoxInformation),
                         QStringLiteral("Information"));
    // addTab returns the new tab's index, which is needed to give only the Range tab a tooltip.
    const int range = cTabControl1->addTab(TabRange, TabIcon("media-seek-forward", QStyle::SP_MediaSeekForward),
                                           QStringLiteral("Range"));
    cTabControl1->setTabToolTip(range, QStringLiteral("Range To Convert"));
    cTabControl1->addTab(TabIDvTags, TabIcon("document-properties", QStyle::SP_FileDialogDetailedView),
                         QStringLiteral("IDv Tags"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cTabControl1);
    layout->addWidget(buildButtons());
    // SetFixedSize makes the window take its layout's size hint and stay that size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connectReactions();
    Form_Load();
}

// The file name is drawn blue and underlined, like a link, because clicking it plays the file.
// Captions go in column 0 and values in column 1, one row per pair in list order.
QWidget *frmItemProperties::buildInfoTab()
{
    auto *page = Named(new QWidget, "TabInfo");
    auto *grid = new QGridLayout(page);
    lblFileName = Named(new ClickLabel, "lblFileName");
    lblFileName->setToolTip(QStringLiteral("Open file with the external player"));
    lblFileName->setCursor(Qt::PointingHandCursor);
    QFont font = lblFileName->font();
    font.setUnderline(true);
    lblFileName->setFont(font);
    SetTextColor(lblFileName, QColor(Qt::blue));
    lblTotalTime = ValueLabel("lblTotalTime");
    lblVideoCodec = ValueLabel("lblVideoCodec");
    lblVideoResolution = ValueLabel("lblVideoResolution");
    lblVideoFPS = ValueLabel("lblVideoFPS");
    lblBitrate = ValueLabel("lblBitrate");
    lblAudioCodec = ValueLabel("lblAudioCodec");
    lblAudioSample = ValueLabel("lblAudioSample");
    lblAudioBitrate = ValueLabel("lblAudioBitrate");
    const QList<QPair<const char *, QLabel *>> pairs{
        {"File Name:", lblFileName},         {"Total Time:", lblTotalTime},
        {"Video Codec:", lblVideoCodec},     {"Video Resolution:", lblVideoResolution},
        {"Video FPS:", lblVideoFPS},         {"Bitrate:", lblBitrate},
        {"Audio Codec:", lblAudioCodec},     {"Audio Sample:", lblAudioSample},
        {"Audio Bitrate:", lblAudioBitrate},
    };
    for (int i = 0; i < pairs.size(); ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(pairs[i].first)), i, 0);
        grid->addWidget(pairs[i].second, i, 1);
    }
    // A stretch on the row after the last pair keeps all the rows packed at the top of the tab.
    grid->setRowStretch(int(pairs.size()), 1);
    return page;
}

QWidget *frmItemProperties::buildRangeTab()
{
    auto *page = Named(new QWidget, "TabRange");
    ptnAllFile = Named(new QRadioButton(QStringLiteral("Convert all the file range")), "ptnAllFile");
    ptnAllFile->setChecked(true);
    ptnConvertByTime = Named(new QRadioButton(QStringLiteral("Convert range by time")), "ptnConvertByTime");
    ptnConvertBySize = Named(new QRadioButton(QStringLiteral("Convert range by size")), "ptnConvertBySize");
    lblStartAfter = Named(new QLabel(QStringLiteral("Start after:")), "lblStartAfter");
    dtStartAfter = TimePicker("dtStartAfter");
    cmdGoTSoStart = SmallButton("cmdGoTSoStart", QStringLiteral("<<"), QStringLiteral("Go to start"));
    lblUntil = Named(new QLabel(QStringLiteral("Until:")), "lblUntil");
    dtUntil = TimePicker("dtUntil");
    cmdGoToEnd = SmallButton("cmdGoToEnd", QStringLiteral(">>"), QStringLiteral("Go to end"));
    lblFileSizeLimit = Named(new QLabel(QStringLiteral("File size limit (MB):")), "lblFileSizeLimit");
    txtFileSizeLimit = Named(new QLineEdit, "txtFileSizeLimit");
    InstallNumberKeyFilter(txtFileSizeLimit);
    cboFileSize = Named(new QComboBox, "cboFileSize");
    for (const SizePreset &preset : SizePresets())
        cboFileSize->addItem(preset.entry);
    // No preset is shown until the user picks one. LoadItem resets the list to this same empty
    // state for every item.
    cboFileSize->setCurrentIndex(-1);

    auto *grid = new QGridLayout(page);
    grid->addWidget(ptnAllFile, 0, 0, 1, 3);
    grid->addWidget(ptnConvertByTime, 1, 0, 1, 3);
    grid->addWidget(lblStartAfter, 2, 0);
    grid->addWidget(dtStartAfter, 2, 1);
    grid->addWidget(cmdGoTSoStart, 2, 2);
    grid->addWidget(lblUntil, 3, 0);
    grid->addWidget(dtUntil, 3, 1);
    grid->addWidget(cmdGoToEnd, 3, 2);
    grid->addWidget(ptnConvertBySize, 4, 0, 1, 3);
    grid->addWidget(lblFileSizeLimit, 5, 0);
    grid->addWidget(txtFileSizeLimit, 5, 1);
    grid->addWidget(cboFileSize, 6, 1);
    grid->setRowStretch(7, 1);
    return page;
}

// Each tag box is given this window as its event filter, so a mouse press in a box marks a change
// (see eventFilter).
QWidget *frmItemProperties::buildTagsTab()
{
    auto *page = Named(new QWidget, "TabIDvTags");
    auto *grid = new QGridLayout(page);
    txtIDvTitle = Named(new QLineEdit, "txtIDvTitle");
    txtIDvAuthor = Named(new QLineEdit, "txtIDvAuthor");
    txtIDvComment = Named(new QLineEdit, "txtIDvComment");
    const QList<QPair<const char *, QLineEdit *>> boxes{{"Tag Title:", txtIDvTitle},
                                                        {"Tag Author:", txtIDvAuthor},
                                                        {"Tag Comment:", txtIDvComment}};
    for (int i = 0; i < boxes.size(); ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(boxes[i].first)), i, 0);
        grid->addWidget(boxes[i].second, i, 1);
        boxes[i].second->installEventFilter(this);
    }
    grid->setRowStretch(int(boxes.size()), 1);
    return page;
}

// Apply starts disabled because its enabled state means "unsaved changes", and a freshly built
// window has none.
QWidget *frmItemProperties::buildButtons()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    cmdBack = SmallButton("cmdBack", QStringLiteral("<<"), QStringLiteral("Previous item"));
    cmdNext = SmallButton("cmdNext", QStringLiteral(">>"), QStringLiteral("Next item"));
    cmdOK = Named(new QPushButton(QStringLiteral("OK")), "cmdOK");
    cmdOK->setDefault(true);
    cmdApply = Named(new QPushButton(QStringLiteral("Apply")), "cmdApply");
    cmdApply->setEnabled(false);
    cmdApply->setAutoDefault(false);
    cmdCancel = Named(new QPushButton(QStringLiteral("Cancel")), "cmdCancel");
    cmdCancel->setAutoDefault(false);
    layout->addWidget(cmdBack);
    layout->addWidget(cmdNext);
    layout->addStretch(1);
    layout->addWidget(cmdOK);
    layout->addWidget(cmdApply);
    layout->addWidget(cmdCancel);
    return row;
}

// activated, clicked and textEdited fire only for user actions. Because of that, the programmatic
// setCurrentIndex, setChecked and setText calls made while loading do not mark changes.
void frmItemProperties::connectReactions()
{
    connect(cmdOK, &QPushButton::clicked, this, &frmItemProperties::cmdOK_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmItemProperties::cmdApply_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmItemProperties::cmdCancel_Click);
    connect(cmdBack, &QPushButton::clicked, this, &frmItemProperties::cmdBack_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmItemProperties::cmdNext_Click);
    connect(cmdGoTSoStart, &QPushButton::clicked, this, &frmItemProperties::cmdGoTSoStart_Click);
    connect(cmdGoToEnd, &QPushButton::clicked, this, &frmItemProperties::cmdGoToEnd_Click);
    connect(cboFileSize, &QComboBox::activated, this, &frmItemProperties::cboFileSize_Click);
    connect(lblFileName, &ClickLabel::clicked, this, &frmItemProperties::lblFileName_Click);
    for (QRadioButton *option : {ptnAllFile, ptnConvertByTime, ptnConvertBySize})
        connect(option, &QRadioButton::clicked, this, &frmItemProperties::RangeOption_Click);
    // timeChanged also fires when the code calls setTime. These lambdas therefore depend on Edited
    // ignoring calls while m_loading is true, and on the clamp in Picker_Change.
    connect(dtStartAfter, &QTimeEdit::timeChanged, this, [this] { Picker_Change(dtStartAfter); });
    connect(dtUntil, &QTimeEdit::timeChanged, this, [this] { Picker_Change(dtUntil); });
    // Any edit by the user counts as a change, so that moving to another
    // item asks before dropping it.
    for (QLineEdit *box : {txtFileSizeLimit, txtIDvTitle, txtIDvAuthor, txtIDvComment})
        connect(box, &QLineEdit::textEdited, this, &frmItemProperties::Edited);
}

// Always opens on the Information tab; ShowItemProperties may switch to another tab afterwards
// through SelectTab. The grid's selected row is the row ShowItemProperties has just selected.
void frmItemProperties::Form_Load()
{
    cTabControl1->setCurrentWidget(TabInfo);
    ApplyProfileBackground(this);
    SetWindowIconNamed(this);
    if (m_grid)
        ShowItem(m_grid->SelectedRow());
}

// Text must match exactly. An empty or unknown text matches no tab and leaves the current one,
// which is Information right after loading.
void frmItemProperties::SelectTab(const QString &tabText)
{
    for (int i = 0; i < cTabControl1->count(); ++i)
        if (cTabControl1->tabText(i) == tabText)
            cTabControl1->setCurrentIndex(i);
}

// The bounds check makes a move past either end do nothing. Selecting the row keeps the grid in
// step with the window, and both row fields are set together so the move buttons step from the
// item that is shown.
void frmItemProperties::ShowItem(int row)
{
    if (!m_grid || row < 1 || row > m_grid->Rows())
        return;
    m_grid->SelectRow(row);
    setWindowTitle(FileNameOfPath(m_grid->model()->CellText(row, ItemCol::File)));
    lItem = l_lGridRowNum = row;
    LoadItem();
}

// The order matters. GetFileInfo sets m_total before anything touches the pickers, and
// GetRangeOptions only sets values, so the reset above is what clears them. Apply is disabled at
// the end so each item starts with no pending change.
void frmItemProperties::LoadItem()
{
    m_loading = true;
    // Each item starts from the window's opening state, so nothing of the
    // item shown before stays behind when this one names no range.
    ptnAllFile->setChecked(true);
    txtFileSizeLimit->clear();
    cboFileSize->setCurrentIndex(-1);
    GetFileInfo();
    SetIDvTags();
    UpdateRangeControls();
    GetRangeOptions();
    EnableMoveButtons();
    cmdApply->setEnabled(false);
    m_loading = false;
}

// With no grid the row count is 0, so Next is off. For example, with row 1 of 5, Back is off and
// Next is on; with row 5 of 5, only Back is on.
void frmItemProperties::EnableMoveButtons()
{
    const int rows = m_grid ? m_grid->Rows() : 0;
    cmdBack->setEnabled(l_lGridRowNum > 1);
    cmdNext->setEnabled(l_lGridRowNum < rows);
}

// Reads the cells of lItem and dereferences m_grid without a check. It is reached only through
// ShowItem, which has already checked the grid and the row.
void frmItemProperties::GetFileInfo()
{
    const ItemsModel &model = *m_grid->model();
    auto cell = [&](int column) { return model.CellText(lItem, column); };
    lblFileName->setText(ShortDisplayName(cell(ItemCol::File)));
    lblTotalTime->setText(cell(ItemCol::Time));
    lblBitrate->setText(cell(ItemCol::VideoBitrate));
    lblVideoCodec->setText(cell(ItemCol::VideoCodec));
    lblVideoResolution->setText(cell(ItemCol::VideoResolution));
    lblVideoFPS->setText(cell(ItemCol::VideoFps));
    lblAudioCodec->setText(cell(ItemCol::AudioCodec));
    lblAudioSample->setText(cell(ItemCol::AudioSample));
    lblAudioBitrate->setText(cell(ItemCol::AudioBitrate));
    // m_total is stored before the pickers are set, so the clamp in Picker_Change compares against
    // this item's total and not the previous item's total.
    m_total = TotalTime(model, lItem);
    dtStartAfter->setTime(QTime(0, 0));
    dtUntil->setTime(m_total);
}

void frmItemProperties::SetIDvTags()
{
    const ItemsModel &model = *m_grid->model();
    txtIDvTitle->setText(model.CellText(lItem, ItemCol::TagTitle));
    txtIDvAuthor->setText(model.CellText(lItem, ItemCol::TagAuth));
    txtIDvComment->setText(model.CellText(lItem, ItemCol::TagComment));
}

// With "all the file" chosen, neither group is enabled.
void frmItemProperties::UpdateRangeControls()
{
    const bool byTime = ptnConvertByTime->isChecked();
    const bool bySize = ptnConvertBySize->isChecked();
    for (QWidget *w :
         std::initializer_list<QWidget *>{dtStartAfter, dtUntil, cmdGoTSoStart, cmdGoToEnd, lblStartAfter, lblUntil})
        w->setEnabled(byTime);
    for (QWidget *w : std::initializer_list<QWidget *>{lblFileSizeLimit, txtFileSizeLimit, cboFileSize})
        w->setEnabled(bySize);
}

// Passes the controls' current values, which are the reset state, to Load. Only when Load reports
// a stored choice are its values applied; otherwise the reset state stays.
void frmItemProperties::GetRangeOptions()
{
    const Stored stored = Load(*m_grid->model(), lItem, CurrentInput());
    if (stored.chosen)
        SetInput(stored.input);
    UpdateRangeControls();
}

// Radio buttons in one group exclude each other, so at most one kind applies; the kind is All when
// neither size nor time is checked. Every field is read whatever the kind is.
Input frmItemProperties::CurrentInput() const
{
    Input in;
    in.kind = ptnConvertBySize->isChecked()   ? RangeKind::BySize
              : ptnConvertByTime->isChecked() ? RangeKind::ByTime
                                              : RangeKind::All;
    in.start = dtStartAfter->time();
    in.until = dtUntil->time();
    in.sizeText = txtFileSizeLimit->text();
    in.title = txtIDvTitle->text();
    in.author = txtIDvAuthor->text();
    in.comment = txtIDvComment->text();
    return in;
}

// Only the range controls are set here; the tag boxes are filled by SetIDvTags. Checking one radio
// button unchecks the others in its group, and a programmatic check does not emit clicked.
void frmItemProperties::SetInput(const Input &input)
{
    QRadioButton *option = input.kind == RangeKind::BySize   ? ptnConvertBySize
                           : input.kind == RangeKind::ByTime ? ptnConvertByTime
                                                             : ptnAllFile;
    option->setChecked(true);
    dtStartAfter->setTime(input.start);
    dtUntil->setTime(input.until);
    txtFileSizeLimit->setText(input.sizeText);
}

// A refused save shows the message and leaves bSaved as it was. Once bSaved is true it stays true,
// even if the window is later cancelled.
bool frmItemProperties::SaveItemProperties()
{
    if (!m_grid)
        return false;
    const Refusal refusal = Save(*m_grid->model(), lItem, CurrentInput());
    if (refusal != Refusal::None) {
        dialogs().messageBox(this, RefusalMessage(refusal), MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    bSaved = true;
    return true;
}

// The window closes only after a successful save; after a refusal it stays open with the user's
// values.
void frmItemProperties::cmdOK_Click()
{
    if (SaveItemProperties())
        accept();
}

// Disabling Apply after a save clears the unsaved-changes mark, so moving on afterwards asks
// nothing.
void frmItemProperties::cmdApply_Click()
{
    if (SaveItemProperties())
        cmdApply->setEnabled(false);
}

// Saves already made with Apply or on a move stay in the model, and bSaved still reports them.
void frmItemProperties::cmdCancel_Click()
{
    reject();
}

void frmItemProperties::cmdBack_Click()
{
    MoveBy(-1);
}

void frmItemProperties::cmdNext_Click()
{
    MoveBy(1);
}

// An enabled Apply means unsaved changes. Cancel stays on the item, Yes saves first, and No drops
// the edits because ShowItem reloads the next item from its cells. The end buttons are disabled,
// so the new row is always inside the list.
void frmItemProperties::MoveBy(int step)
{
    if (cmdApply->isEnabled()) {
        const MsgAnswer answer = dialogs().messageBox(this, SaveChangesQuestion(), MsgButtons::YesNoCancel,
                                                      MsgIcon::Information);
        if (answer == MsgAnswer::Cancel)
            return;
        // A refused save keeps the window on this item with the user's
        // values, so the message can be acted on.
        if (answer == MsgAnswer::Yes && !SaveItemProperties())
            return;
        cmdApply->setEnabled(false);
    }
    ShowItem(l_lGridRowNum + step);
}

// The change goes through timeChanged to Picker_Change and marks the item as edited.
void frmItemProperties::cmdGoTSoStart_Click()
{
    dtStartAfter->setTime(QTime(0, 0));
}

// Sets the until picker exactly to the total, which is the clamp's limit, so it is accepted.
void frmItemProperties::cmdGoToEnd_Click()
{
    dtUntil->setTime(m_total);
}

// An entry for which SizePresetNumber returns an empty text leaves the size box unchanged. Edited
// is called directly because setText does not emit textEdited.
void frmItemProperties::cboFileSize_Click(int index)
{
    const QString number = SizePresetNumber(cboFileSize->itemText(index));
    if (number.isEmpty())
        return;
    txtFileSizeLimit->setText(number);
    Edited();
}

// The source cell comes from the model and not from the shortened name on the label. It is wrapped
// in double quotes before it is passed on, and the player is released right after the call.
void frmItemProperties::lblFileName_Click()
{
    const QString source = m_grid ? m_grid->model()->CellText(lItem, ItemCol::Source) : QString();
    if (source.isEmpty())
        return;
    PlaybackObject player;
    player.PlayExternal(QLatin1Char('"') + source + QLatin1Char('"'));
    player.ReleasePlayer();
}

// Enables only the group for the chosen option and marks a change.
void frmItemProperties::RangeOption_Click()
{
    UpdateRangeControls();
    cmdApply->setEnabled(true);
}

// Clamps to the item's total. For example, with a total of 00:10:00, typing 00:12:00 sets
// 00:10:00. That set emits timeChanged again, and the second call, now in range, reaches Edited;
// the early return stops the change from being marked twice.
void frmItemProperties::Picker_Change(QTimeEdit *picker)
{
    if (picker->time() > m_total) {
        picker->setTime(m_total);
        return;
    }
    Edited();
}

// Changes made while an item loads are not user edits, so they do not enable Apply.
void frmItemProperties::Edited()
{
    if (!m_loading)
        cmdApply->setEnabled(true);
}

// A mouse press in a tag box marks a change before anything is typed. The event is passed on to
// QDialog::eventFilter, so the box still receives the press.
bool frmItemProperties::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress
        && (watched == txtIDvTitle || watched == txtIDvAuthor || watched == txtIDvComment)) {
        UpdateRangeControls();
        cmdApply->setEnabled(true);
    }
    return QDialog::eventFilter(watched, event);
}
