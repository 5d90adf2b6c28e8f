/*
 * Builds the options window: a tree of four pages (General, Events, View, IDv Tags) beside a stack
 * of frames. It moves options between the settings store, its controls and g_Options. GetOptions
 * loads the store on top of what the controls show, shows the result and makes it g_Options. OK
 * writes the shown options through OptionsStore::Save and then reloads, so the window and
 * g_Options match the store. A main-window target registered with SetOptionsViewTarget is told of
 * folder, colour and view changes, and one window at a time is kept in a guarded pointer that
 * unloading clears.
 */
#include "options/ui/frmOptions.h"

#include "base/AppPaths.h"
#include "base/Dialogs.h"
#include "base/PathHistory.h"
#include "base/ProductProfile.h"
#include "base/Shell.h"
#include "base/ui/Colors.h"
#include "base/ui/FolderLink.h"
#include "options/OptionsKeys.h"
#include "options/OptionsRecord.h"
#include "options/OptionsStore.h"
#include "options/ui/WindowLook.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// QPointer turns null when the window is deleted, so a window freed by deleteLater is not reached
// through it again.
QPointer<frmOptions> g_frmOptions;
// The main window's callbacks; while this is null, no target is told of changes.
OptionsViewTarget *g_optionsView = nullptr;

// Twips per pixel, for example 9180 / 15 = 612 and 5715 / 15 = 381 for the fixed window size.
constexpr int kTwips = 15;

QFrame *separator()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QString fileNamePart(const QString &path)
{
    // Returns the text after the last '/'. A path with no slash is returned whole, because
    // lastIndexOf gives -1 and mid(0) keeps everything.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

frmOptions::frmOptions(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("preferences-system"), QIcon(QStringLiteral(":/icons/quorvane.svg"))));
    setFixedSize(9180 / kTwips, 5715 / kTwips);

    // Every control must exist before GetOptions, which reads them through shownOptions and fills
    // them through showOptions.
    buildTreeAndButtons();
    buildGeneralPage();
    buildEventsPage();
    buildViewPage();
    buildIDvTagsPage();
    // These are the colours of g_Options as it stands before loading; GetOptions applies them
    // again after the load.
    applyTitleColors();
    ApplyProfileBackground(this);

    GetOptions();
    SelectPage(QStringLiteral("General"));
    // The box keeps the folder GetOptions gave it; its list is the history.
    const QString folder = txtToPath->currentText();
    // Filling the history may change the edit text, so the folder read before it is put back, or
    // the default folder when that text was empty.
    FillCombInLast(txtToPath);
    txtToPath->setEditText(folder.isEmpty() ? OptionsStore::DefaultItemsListsFolder() : folder);
}

frmOptions::~frmOptions() = default;

void frmOptions::buildTreeAndButtons()
{
    auto *outer = new QVBoxLayout(this);
    picTitle = named(new QFrame, "picTitle");
    picTitle->setAutoFillBackground(true);
    lblTitle = named(new QLabel, "lblTitle");
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(12);
    lblTitle->setFont(titleFont);
    auto *titleLayout = new QHBoxLayout(picTitle);
    titleLayout->addWidget(lblTitle);
    outer->addWidget(picTitle);

    auto *middle = new QHBoxLayout;
    cTreeView1 = named(new QTreeWidget, "cTreeView1");
    cTreeView1->setHeaderHidden(true);
    cTreeView1->setFixedWidth(150);
    const struct
    {
        const char *text;
        const char *icon;
    } nodes[] = {{"General", "preferences-system"},
                 {"Events", "appointment-new"},
                 {"View", "preferences-desktop-theme"},
                 {"IDv Tags", "text-x-generic"}};
    for (const auto &node : nodes) {
        auto *item = new QTreeWidgetItem(cTreeView1, {QLatin1String(node.text)});
        item->setData(0, Qt::UserRole, QLatin1String(node.text)); // key equals text
        item->setIcon(0, QIcon::fromTheme(QLatin1String(node.icon)));
    }
    // A lambda is used because itemClicked also passes a column that the slot does not take.
    connect(cTreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { cTreeView1_NodeClick(item); });
    middle->addWidget(cTreeView1);

    // The four pages share one place and one size.
    auto *pages = new QWidget;
    // All four frames sit in cell 0,0 of one grid, so they overlap; cTreeView1_NodeClick hides all
    // of them and shows one.
    auto *stack = new QGridLayout(pages);
    stack->setContentsMargins(0, 0, 0, 0);
    froGeneral = named(new QFrame, "froGeneral");
    froEvents = named(new QFrame, "froEvents");
    froView = named(new QFrame, "froView");
    froIDvTags = named(new QFrame, "froIDvTags");
    for (QFrame *page : {froGeneral, froEvents, froView, froIDvTags})
        stack->addWidget(page, 0, 0);
    middle->addWidget(pages, 1);
    outer->addLayout(middle, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdCancel = named(new QPushButton(QStringLiteral("Cancel")), "cmdCancel");
    cmdOK = named(new QPushButton(QStringLiteral("OK")), "cmdOK");
    // As the default button, OK runs when Enter is pressed in a box.
    cmdOK->setDefault(true);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);
    outer->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
}

void frmOptions::buildGeneralPage()
{
    auto *layout = new QVBoxLayout(froGeneral);
    layout->addWidget(new QLabel(QStringLiteral("General:")));
    layout->addWidget(new QLabel(QStringLiteral("Items List Main Directory:")));
    auto *row = new QHBoxLayout;
    txtToPath = named(new QComboBox, "txtToPath");
    txtToPath->setEditable(true);
    cmdSelectPath = named(new QPushButton(QStringLiteral("...")), "cmdSelectPath");
    cmdSelectPath->setToolTip(QStringLiteral("Select a new directory"));
    row->addWidget(txtToPath, 1);
    row->addWidget(cmdSelectPath);
    layout->addLayout(row);
    lblOpenDestinationDestinationFolder = named(MakeLinkLabel(QStringLiteral("Open destination folder")),
                                                "lblOpenDestinationDestinationFolder");
    lblOpenDestinationDestinationFolder->setToolTip(QStringLiteral("Select a new directory"));
    // A QLabel emits no click, so the event filter turns a left-button release on it into
    // lblOpenDestinationDestinationFolder_Click.
    lblOpenDestinationDestinationFolder->installEventFilter(this);
    auto *linkRow = new QHBoxLayout;
    auto *folderIcon = new QLabel;
    folderIcon->setPixmap(QIcon::fromTheme(QStringLiteral("folder")).pixmap(16, 16));
    linkRow->addWidget(folderIcon);
    linkRow->addWidget(lblOpenDestinationDestinationFolder);
    linkRow->addStretch();
    layout->addLayout(linkRow);
    chkOpenAddMenu = named(new QCheckBox(QStringLiteral("Open Add menu when click on \u2018Add\u2019")), "chkOpenAddMenu");
    chkDisplaySplash = named(new QCheckBox(QStringLiteral("Display splash screen")), "chkDisplaySplash");
    chkCloseAddWindowAfterAddingFiles = named(new QCheckBox(QStringLiteral("Close 'Add' window after adding files")),
                                              "chkCloseAddWindowAfterAddingFiles");
    layout->addWidget(chkOpenAddMenu);
    layout->addWidget(chkDisplaySplash);
    layout->addWidget(chkCloseAddWindowAfterAddingFiles);
    layout->addWidget(separator());
    layout->addWidget(new QLabel(QStringLiteral("Video Player:")));
    ptnDirectShow = named(new QRadioButton(QStringLiteral("Based on MS-DirectShow")), "ptnDirectShow");
    ptnFFMPEG = named(new QRadioButton(QStringLiteral("Based on FFMPEG")), "ptnFFMPEG");
    layout->addWidget(ptnDirectShow);
    layout->addWidget(ptnFFMPEG);
    layout->addStretch();
    connect(cmdSelectPath, &QPushButton::clicked, this, &frmOptions::cmdSelectPath_Click);
}

void frmOptions::buildEventsPage()
{
    auto *layout = new QVBoxLayout(froEvents);
    layout->addWidget(new QLabel(QStringLiteral("The default events when the converting process has done:")));
    chkPlaySound = named(new QCheckBox(QStringLiteral("Play sound")), "chkPlaySound");
    layout->addWidget(chkPlaySound);
    auto *soundRow = new QHBoxLayout;
    txtPlayAtEnd = named(new QLineEdit, "txtPlayAtEnd");
    // The box is read-only: the file changes only through Add, and the box shows the file name
    // while the full path lives in the "tag" property.
    txtPlayAtEnd->setReadOnly(true);
    cmdAddSound = named(new QPushButton(QStringLiteral("Add")), "cmdAddSound");
    cmdTestSound = named(new QPushButton(QStringLiteral("Test")), "cmdTestSound");
    soundRow->addWidget(txtPlayAtEnd, 1);
    soundRow->addWidget(cmdAddSound);
    soundRow->addWidget(cmdTestSound);
    layout->addLayout(soundRow);
    layout->addWidget(separator());
    chkNoticeApp = named(new QCheckBox(QStringLiteral("Notice application ")), "chkNoticeApp");
    layout->addWidget(chkNoticeApp);
    auto *appRow = new QHBoxLayout;
    txtAppNotice = named(new QPlainTextEdit, "txtAppNotice");
    txtAppNotice->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtAppNotice->setFixedHeight(48);
    cmdTestApp = named(new QPushButton(QStringLiteral("Test")), "cmdTestApp");
    appRow->addWidget(txtAppNotice, 1);
    appRow->addWidget(cmdTestApp, 0, Qt::AlignTop);
    layout->addLayout(appRow);
    layout->addWidget(separator());
    chkOpenDestFolder = named(new QCheckBox(QStringLiteral("Open destination folder")), "chkOpenDestFolder");
    chkTurnOffComputer = named(new QCheckBox(QStringLiteral("Turn off computer")), "chkTurnOffComputer");
    layout->addWidget(chkOpenDestFolder);
    layout->addWidget(chkTurnOffComputer);
    layout->addStretch();
    connect(chkPlaySound, &QCheckBox::clicked, this, &frmOptions::chkPlaySound_Click);
    connect(cmdAddSound, &QPushButton::clicked, this, &frmOptions::cmdAddSound_Click);
    connect(cmdTestSound, &QPushButton::clicked, this, &frmOptions::cmdTestSound_Click);
    connect(cmdTestApp, &QPushButton::clicked, this, &frmOptions::cmdTestApp_Click);
}

void frmOptions::buildViewPage()
{
    auto *layout = new QVBoxLayout(froView);
    layout->addWidget(new QLabel(QStringLiteral("General view settings:")));
    chkDisplayTitle = named(new QCheckBox(QStringLiteral("Display Title")), "chkDisplayTitle");
    chkDisplayPlayer = named(new QCheckBox(QStringLiteral("Display player")), "chkDisplayPlayer");
    // Hidden, yet still read and written along with the other flags.
    chkDisplayPlayer->setVisible(false);
    chkDisplayGridHotTrack = named(new QCheckBox(QStringLiteral("Display grid hot track")), "chkDisplayGridHotTrack");
    chkDisplayGridLine = named(new QCheckBox(QStringLiteral("Display grid lines")), "chkDisplayGridLine");
    for (QCheckBox *box : {chkDisplayTitle, chkDisplayPlayer, chkDisplayGridHotTrack, chkDisplayGridLine})
        layout->addWidget(box);
    layout->addWidget(separator());
    auto *colors = new QGridLayout;
    colors->addWidget(new QLabel(QStringLiteral("Application Color")), 0, 0);
    colors->addWidget(new QLabel(QStringLiteral("Font Color")), 0, 1);
    picColor = named(new QLabel, "picColor");
    picTextColor = named(new QLabel, "picTextColor");
    for (QLabel *box : {picColor, picTextColor}) {
        box->setFixedSize(60, 22);
        box->setFrameShape(QFrame::Box);
        box->setAutoFillBackground(true);
        box->setCursor(Qt::PointingHandCursor);
        // The colour boxes are labels too, so clicks reach picColor_Click and picTextColor_Click
        // through eventFilter.
        box->installEventFilter(this);
    }
    colors->addWidget(picColor, 1, 0);
    colors->addWidget(picTextColor, 1, 1);
    colors->setColumnStretch(2, 1);
    layout->addLayout(colors);
    layout->addStretch();
}

void frmOptions::buildIDvTagsPage()
{
    auto *layout = new QGridLayout(froIDvTags);
    layout->addWidget(new QLabel(QStringLiteral("Default IDv tags:")), 0, 0, 1, 2);
    txtIDvTitle = named(new QLineEdit, "txtIDvTitle");
    txtIDvAuthor = named(new QLineEdit, "txtIDvAuthor");
    txtIDvComment = named(new QLineEdit, "txtIDvComment");
    layout->addWidget(new QLabel(QStringLiteral("Tag Title:")), 1, 0);
    layout->addWidget(txtIDvTitle, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Tag Author:")), 2, 0);
    layout->addWidget(txtIDvAuthor, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("Tag Comment:")), 3, 0);
    layout->addWidget(txtIDvComment, 3, 1);
    lblTagsExplanation = named(new QLabel, "lblTagsExplanation");
    lblTagsExplanation->setFont(QFont(QStringLiteral("Arial"), 8));
    lblTagsExplanation->setText(QStringLiteral("Explanation:\r\n\r\n"
                                               "[file_name] - The source file name.\r\n"
                                               "[source_extension] - The source file extension.\r\n"
                                               "[convert_extension] - The destination file extension.\r\n"
                                               "[123] - The item to convert number.\r\n"));
    layout->addWidget(lblTagsExplanation, 4, 0, 1, 2);
    layout->setRowStretch(5, 1);
}

void frmOptions::applyTitleColors()
{
    SetBackground(picTitle, QColorFromColorRef(g_Options.lAppColor));
    SetTextColor(lblTitle, TitleTextColor());
}

void frmOptions::SelectPage(const QString &page)
{
    for (int i = 0; i < cTreeView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = cTreeView1->topLevelItem(i);
        // Matches by the node's text; a page name that is not in the tree does nothing.
        if (node->text(0) == page) {
            cTreeView1_NodeClick(node);
            return;
        }
    }
}

void frmOptions::cTreeView1_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // Hiding all four first leaves at most one page visible. A text that matches no page leaves
    // all of them hidden, while the title still shows the text.
    for (QFrame *p : {froGeneral, froEvents, froView, froIDvTags})
        p->hide();
    lblTitle->setText(node->text(0));
    const QString key = node->text(0);
    if (key == QLatin1String("General"))
        froGeneral->show();
    else if (key == QLatin1String("Events"))
        froEvents->show();
    else if (key == QLatin1String("View"))
        froView->show();
    else if (key == QLatin1String("IDv Tags"))
        froIDvTags->show();
    // Also selects the node when the page was chosen through SelectPage.
    cTreeView1->setCurrentItem(node);
}

void frmOptions::GetOptions()
{
    // A stored flag that is no number leaves its box as it is.
    OptionsRecord record = shownOptions();
    const OptionsStore::Loaded loaded = OptionsStore::Load(record);
    showOptions(record);
    // When the stored folder was unusable and the default was taken, the folder is created and the
    // history lists are updated. The box then gets the folder back, since refilling may change its
    // text.
    if (loaded.defaultItemsListsFolder) {
        const QString folder = txtToPath->currentText();
        QDir().mkpath(folder);
        RangeComboLast(txtToPath);
        FillCombInLast(txtToPath);
        txtToPath->setEditText(folder);
    }
    // The record holds the texts as the boxes keep them.
    record.sItemsListsFolder = txtToPath->currentText();
    record.sNoticeApp = txtAppNotice->toPlainText();
    record.sTagTitle = txtIDvTitle->text();
    record.sTagAuthor = txtIDvAuthor->text();
    record.sTagComment = txtIDvComment->text();
    // The record, with the main window's size freshly read from the store, replaces g_Options. The
    // title colours and the main window's view then follow it.
    g_Options = record;
    applyTitleColors();
    if (OptionsViewTarget *main = OptionsView())
        main->ApplyOptionsView();
}

// The options as the controls show them; the main window's size is the
// record's.
OptionsRecord frmOptions::shownOptions() const
{
    // Copying g_Options first keeps the fields that have no control, which are the main window's
    // width and height.
    OptionsRecord o = g_Options;
    o.bCloseAddWindow = chkCloseAddWindowAfterAddingFiles->isChecked();
    o.bDisplayPlayer = chkDisplayPlayer->isChecked();
    o.bDisplayGridHotTrack = chkDisplayGridHotTrack->isChecked();
    o.bDisplayTitle = chkDisplayTitle->isChecked();
    o.bDisplayGridLines = chkDisplayGridLine->isChecked();
    o.bDisplaySplash = chkDisplaySplash->isChecked();
    o.bOpenAddMenu = chkOpenAddMenu->isChecked();
    // Colours come from the "colorValue" property set by setColorBox, not from the painted
    // background; a box whose property was never set gives 0.
    o.lAppColor = picColor->property("colorValue").toLongLong();
    o.lFontColor = picTextColor->property("colorValue").toLongLong();
    // Mode 1 when the first radio button is checked, otherwise 0.
    o.lPlayerMode = ptnDirectShow->isChecked() ? 1 : 0;
    o.sItemsListsFolder = txtToPath->currentText();
    o.bOpenDestFolder = chkOpenDestFolder->isChecked();
    o.bTurnOffComputer = chkTurnOffComputer->isChecked();
    o.bPlaySound = chkPlaySound->isChecked();
    // The full path comes from the "tag" property; the box itself shows only the file name.
    o.sSoundFile = txtPlayAtEnd->property("tag").toString();
    o.bNoticeApp = chkNoticeApp->isChecked();
    o.sNoticeApp = txtAppNotice->toPlainText();
    o.sTagTitle = txtIDvTitle->text();
    o.sTagAuthor = txtIDvAuthor->text();
    o.sTagComment = txtIDvComment->text();
    return o;
}

void frmOptions::showOptions(const OptionsRecord &o)
{
    chkCloseAddWindowAfterAddingFiles->setChecked(o.bCloseAddWindow);
    chkDisplayPlayer->setChecked(o.bDisplayPlayer);
    chkDisplayGridHotTrack->setChecked(o.bDisplayGridHotTrack);
    chkDisplayTitle->setChecked(o.bDisplayTitle);
    chkDisplayGridLine->setChecked(o.bDisplayGridLines);
    chkDisplaySplash->setChecked(o.bDisplaySplash);
    chkOpenAddMenu->setChecked(o.bOpenAddMenu);
    setColorBox(picColor, o.lAppColor);
    setColorBox(picTextColor, o.lFontColor);
    (o.lPlayerMode == 1 ? ptnDirectShow : ptnFFMPEG)->setChecked(true);
    txtToPath->setEditText(o.sItemsListsFolder);
    chkOpenDestFolder->setChecked(o.bOpenDestFolder);
    chkTurnOffComputer->setChecked(o.bTurnOffComputer);
    chkPlaySound->setChecked(o.bPlaySound);
    setSoundFile(o.sSoundFile);
    // setChecked does not emit clicked, so the enabled state of the sound controls is brought in
    // line by hand.
    chkPlaySound_Click();
    chkNoticeApp->setChecked(o.bNoticeApp);
    txtAppNotice->setPlainText(o.sNoticeApp);
    txtIDvTitle->setText(o.sTagTitle);
    txtIDvAuthor->setText(o.sTagAuthor);
    txtIDvComment->setText(o.sTagComment);
}

void frmOptions::setSoundFile(const QString &fullPath)
{
    // Example: "/music/notify.wav" is kept in the "tag" property and the tooltip, while the box
    // shows "notify.wav".
    txtPlayAtEnd->setProperty("tag", fullPath);
    txtPlayAtEnd->setToolTip(fullPath);
    txtPlayAtEnd->setText(fileNamePart(fullPath));
}

void frmOptions::setColorBox(QLabel *box, qint64 value)
{
    // The value is kept as a property so that shownOptions reads back the exact number rather than
    // a converted colour.
    box->setProperty("colorValue", value);
    SetBackground(box, QColorFromColorRef(value));
}

void frmOptions::cmdOK_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The options are written first; GetOptions then reloads from the store, so the window and
    // g_Options show what was stored. After a failed write they show the options stored before.
    writeOptions();
    GetOptions();
    // The folder in g_Options is set from the box once more after the reload.
    g_Options.sItemsListsFolder = txtToPath->currentText();
    // The main window target then gets Form_Resize and SetAppView so that it follows the reloaded
    // g_Options.
    if (OptionsViewTarget *main = OptionsView()) {
        main->Form_Resize();
        main->SetAppView();
    }
    // The wait cursor is restored before unloading, because unloading deletes the window.
    QApplication::restoreOverrideCursor();
    Form_Unload();
}

// Stores the shown options; the main window takes a new items lists folder
// first. A failed write is said and stores nothing.
void frmOptions::writeOptions()
{
    const OptionsRecord chosen = shownOptions();
    // The player mode and folder go into g_Options before the main window is told, so
    // ItemsListsFolderChanged already sees the new folder.
    g_Options.lPlayerMode = chosen.lPlayerMode;
    // Compared before g_Options is overwritten; an unchanged folder does not notify the main
    // window.
    const bool folderChanged = chosen.sItemsListsFolder != g_Options.sItemsListsFolder;
    g_Options.sItemsListsFolder = chosen.sItemsListsFolder;
    if (folderChanged)
        if (OptionsViewTarget *main = OptionsView())
            main->ItemsListsFolderChanged();
    const SaveResult saved = OptionsStore::Save(chosen);
    if (!saved)
        dialogs().messageBox(this, SaveFailureMessage(QStringLiteral("the options"), saved), MsgButtons::OK,
                             MsgIcon::Exclamation);
}

void frmOptions::cmdCancel_Click()
{
    Form_Unload();
}

void frmOptions::Form_Unload()
{
    // A sound started by Test is stopped so that it does not outlive the window.
    if (m_soundStarted)
        shell().stopSound();
    m_soundStarted = false;
    // The global is cleared only when it points to this window, so another window stays
    // registered.
    if (g_frmOptions == this)
        g_frmOptions = nullptr;
    hide();
    // A modal run ends with Rejected, while a modeless window only hides. Deletion is deferred so
    // that this call can still return through the window's own slots.
    if (isModal())
        done(QDialog::Rejected);
    deleteLater();
}

void frmOptions::closeEvent(QCloseEvent *event)
{
    // The close is accepted and goes through Form_Unload, the same path as Cancel.
    event->accept();
    Form_Unload();
}

void frmOptions::cmdSelectPath_Click()
{
    ChooseDestinationFolder(this, txtToPath);
}

void frmOptions::lblOpenDestinationDestinationFolder_Click()
{
    OpenDestinationFolderLink(this, txtToPath);
}

void frmOptions::chkPlaySound_Click()
{
    const bool on = chkPlaySound->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(txtPlayAtEnd), static_cast<QWidget *>(cmdAddSound),
                       static_cast<QWidget *>(cmdTestSound)})
        w->setEnabled(on);
}

void frmOptions::cmdAddSound_Click()
{
    // The dialog opens in the folder of the current sound file.
    const QStringList files = dialogs().openFiles(this, QStringLiteral("Select files"),
                                                  QFileInfo(txtPlayAtEnd->property("tag").toString()).absolutePath(),
                                                  QStringLiteral("wav (*.wav);;mp3 (*.mp3);;media files (*.wav *.mp3)"),
                                                  false);
    // A cancelled dialog returns no files and leaves the sound as it was; only the first chosen
    // file is taken.
    if (!files.isEmpty())
        setSoundFile(files.first());
}

void frmOptions::cmdTestSound_Click()
{
    // Once a play has succeeded the flag stays true, so unloading still stops the sound even if a
    // later Test fails.
    m_soundStarted = shell().playSound(txtPlayAtEnd->property("tag").toString()) || m_soundStarted;
}

void frmOptions::cmdTestApp_Click()
{
    const QString command = txtAppNotice->toPlainText().trimmed();
    // A blank command is ignored. A command runs from the application folder, and a failure to
    // start it is reported.
    if (command.isEmpty())
        return;
    if (!shell().startCommand(command, AppPaths::applicationFolder()))
        dialogs().messageBox(this, QStringLiteral("The application cannot be started:\r\n") + command, MsgButtons::OK,
                             MsgIcon::Information);
}

void frmOptions::picColor_Click()
{
    const qint64 color = dialogs().chooseColor(this);
    // A negative value means no colour was chosen. The box and the title band preview the pick,
    // which is stored only on OK.
    if (color < 0)
        return;
    setColorBox(picColor, color);
    SetBackground(picTitle, QColorFromColorRef(color));
}

void frmOptions::picTextColor_Click()
{
    const qint64 color = dialogs().chooseColor(this);
    if (color < 0)
        return;
    setColorBox(picTextColor, color);
    // Unlike the application colour, the font colour is also previewed on the main window's title.
    SetTextColor(lblTitle, QColorFromColorRef(color));
    if (OptionsViewTarget *main = OptionsView())
        main->SetTitleTextColor(QColorFromColorRef(color));
}

bool frmOptions::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release counts as a click; the event then goes on to the base filter,
    // which decides whether it is consumed.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == picColor)
            picColor_Click();
        else if (watched == picTextColor)
            picTextColor_Click();
        else if (watched == lblOpenDestinationDestinationFolder)
            lblOpenDestinationDestinationFolder_Click();
    }
    return QDialog::eventFilter(watched, event);
}

OptionsViewTarget *OptionsView()
{
    return g_optionsView;
}

void SetOptionsViewTarget(OptionsViewTarget *target)
{
    g_optionsView = target;
}

void SaveWidthHeight(long l_Width, long l_Height)
{
    const SaveResult saved = OptionsStore::SaveMainSize(l_Width, l_Height);
    // A failed size write is reported with no parent window.
    if (!saved)
        dialogs().messageBox(nullptr, SaveFailureMessage(QStringLiteral("the window size"), saved), MsgButtons::OK,
                             MsgIcon::Exclamation);
}

frmOptions *LoadOptionsWindow(QWidget *owner)
{
    // The window is created only when none exists, so owner is used only by the call that creates
    // it.
    if (!g_frmOptions)
        g_frmOptions = new frmOptions(owner);
    return g_frmOptions;
}

frmOptions *LoadedOptionsWindow()
{
    // Null when no window is loaded; this call never creates one.
    return g_frmOptions;
}

void UnloadOptionsWindow()
{
    if (g_frmOptions) {
        frmOptions *window = g_frmOptions;
        // The global is cleared before deletion so nothing reaches the window through it while it
        // is destroyed. The window is deleted at once, not deferred.
        g_frmOptions = nullptr;
        window->hide();
        delete window;
    }
}
