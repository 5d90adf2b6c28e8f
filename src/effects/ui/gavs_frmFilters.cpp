/*
 * Builds the effects window: a coloured title bar, a hidden tree of page keys and a stack with one
 * panel per EffectPage. Each panel's option buttons and boxes come from kOptions and kBoxes and
 * are kept in maps by object name. Form_Load fills every panel with its initial texts and hides
 * the stack until a tree click or SetFunction shows a page. OK reads the visible page, builds its
 * line and, unless a problem comes back, stores it in the creator; colour boxes reach the colour
 * dialog through the event filter.
 */
#include "effects/ui/gavs_frmFilters.h"

#include "base/Dialogs.h"
#include "base/ui/Colors.h"
#include "base/ui/NumberKeyFilter.h"
#include "effects/EffectsCreator.h"
#include "effects/ui/EffectIcons.h"
#include "options/OptionsRecord.h"
#include "options/ui/CaptureLook.h"
#include "options/ui/WindowLook.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Divisor for the window's fixed size: 5850 / 15 and 5940 / 15 give 390 by 396 pixels.
constexpr int kTwips = 15;

// Decides a box's behaviour in addBoxes: Number boxes get the number key filter, Color boxes
// become read-only and open the colour dialog on click, and Text boxes take any text.
enum class BoxKind { Text, Number, Color };

// One box of a page: page is the EffectPage key it belongs to, name is both the widget's object
// name and its key in EffectFields::fields, and label is the caption shown beside or above it.
struct BoxDef
{
    const char *page;
    const char *name;
    const char *label;
    BoxKind kind;
};

// The boxes of the pages, in page order.
const BoxDef kBoxes[] = {
    {"SubTitle", "txtSubTitleText", "Text", BoxKind::Text},
    {"SubTitle", "txtSubTitleX", "X:", BoxKind::Number},
    {"SubTitle", "txtSubTitleY", "Y:", BoxKind::Number},
    {"SubTitle", "txtSubTitleFont", "Font:", BoxKind::Text},
    {"SubTitle", "txtSubTitleSize", "Size:", BoxKind::Number},
    {"SubTitle", "txtSubTitleColor", "Color:", BoxKind::Color},
    {"SubTitle", "txtSubTitleFirstFrame", "First Frame:", BoxKind::Number},
    {"SubTitle", "txtSubTitleLastFrame", "Last Frame:", BoxKind::Number},
    {"Borders", "txtBroderLeft", "Left:", BoxKind::Number},
    {"Borders", "txtBroderTop", "Top:", BoxKind::Number},
    {"Borders", "txtBroderRight", "Right:", BoxKind::Number},
    {"Borders", "txtBroderBottom", "Bottom:", BoxKind::Number},
    {"Borders", "txtBroderColor", "Color:", BoxKind::Color},
    {"Crop", "txtCropLeft", "Left:", BoxKind::Number},
    {"Crop", "txtCropTop", "Top:", BoxKind::Number},
    {"Crop", "txtCropWidth", "Width:", BoxKind::Number},
    {"Crop", "txtCropHeight", "Height:", BoxKind::Number},
    {"Letterbox", "txtLetterboxTop", "Top:", BoxKind::Number},
    {"Letterbox", "txtLetterboxBottom", "Bottom:", BoxKind::Number},
    {"Letterbox", "txtLetterboxX1", "X1:", BoxKind::Number},
    {"Letterbox", "txtLetterboxX2", "X2:", BoxKind::Number},
    {"Letterbox", "txtLetterboxColor", "Color:", BoxKind::Color},
    {"Blur", "txtBlurAmount", "Amount (-1 to 1.58) :", BoxKind::Number},
    {"Sharpen", "txtSharpenAmount", "Sharpen Amount (-1.58 to 1):", BoxKind::Number},
    {"Fade", "txtFadeFrames", "Frames :", BoxKind::Number},
    {"Fade", "txtFadeColor", "Color :", BoxKind::Color},
    {"Fade", "txtFadeFps", "Fps:", BoxKind::Number},
    {"AudioDub", "txtAudioDubWavFile", "WAV file (standard PCM format)", BoxKind::Text},
};

struct OptionDef
{
    const char *page;
    const char *name;
    const char *caption;
};

// Table order is the order of the buttons on their page; a page's buttons share its panel as
// parent, so Qt's auto-exclusive radio buttons keep at most one checked per page.
const OptionDef kOptions[] = {
    {"Rotates", "ptnTurnLeft", "Turn Left"},
    {"Rotates", "ptnTurnRight", "Turn Right"},
    {"Rotates", "ptnTurn180", "Turn 180"},
    {"Flip", "ptnFlipHorizontal", "Flip Horizontal"},
    {"Flip", "ptnFlipVertical", "Flip Vertical "},
    {"Fade", "ptnFadeIn", "Fade In"},
    {"Fade", "ptnFadeOut", "Fade Out"},
};

// A colour box shows its colour as background.
void paintColorBox(QLineEdit *box, qint64 colorRef)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, QColorFromColorRef(colorRef));
    box->setPalette(palette);
}

} // namespace

gavs_frmFilters::gavs_frmFilters(EffectsCreator *creator, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                         | Qt::CustomizeWindowHint)
    , m_creator(creator)
{
    setObjectName(QStringLiteral("gavs_frmFilters"));
    setWindowTitle(QStringLiteral("Effects"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Controls must exist before Form_Load, which fills them through the maps that buildControls
    // populates.
    buildControls();
    Form_Load();
    setFixedSize(5850 / kTwips, 5940 / kTwips);
    CentreWindow(this, nullptr);
}

void gavs_frmFilters::buildControls()
{
    picTitle = named(new QFrame(this), "picTitle");
    picTitle->setAutoFillBackground(true);
    lblTitle = named(new QLabel(picTitle), "lblTitle", picTitle);
    QFont font = lblTitle->font();
    font.setBold(true);
    font.setPointSize(12);
    lblTitle->setFont(font);
    (new QHBoxLayout(picTitle))->addWidget(lblTitle);

    cTreeView1 = named(new QTreeWidget(this), "cTreeView1");
    cTreeView1->setHeaderHidden(true);
    // The tree is never shown; pages are switched by calling cTreeView1_NodeClick, which also
    // keeps the tree's current item in step.
    cTreeView1->hide();
    pages = named(new QStackedWidget(this), "pages");
    for (const EffectPage &page : EffectPages())
        pages->addWidget(buildPage(page));

    cmdOK = named(new QPushButton(QStringLiteral("OK")), "cmdOK", this);
    cmdOK->setDefault(true);
    cmdCancel = named(new QPushButton(QStringLiteral("Cancel")), "cmdCancel", this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(picTitle);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &gavs_frmFilters::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &gavs_frmFilters::cmdCancel_Click);
    // This connect has to follow the page loop, because cmdPath is only created while the AudioDub
    // page is built.
    connect(cmdPath, &QPushButton::clicked, this, &gavs_frmFilters::cmdPath_Click);
    connect(cTreeView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { cTreeView1_NodeClick(item->text(0)); });
}

QWidget *gavs_frmFilters::buildPage(const EffectPage &page)
{
    const QString key = QLatin1String(page.key);
    auto *panel = new QWidget;
    panel->setObjectName(QLatin1String(page.panel));
    m_panels.insert(key, panel);
    auto *grid = new QGridLayout(panel);
    auto *heading = new QLabel(QLatin1String(page.heading), panel);
    MakeBold(heading);
    auto *description = new QLabel(QLatin1String(page.description), panel);
    description->setWordWrap(true);
    grid->addWidget(heading, 0, 0, 1, 3);
    grid->addWidget(description, 1, 0, 1, 3);
    // Rows 0 and 1 hold the heading and the description, so option buttons and then boxes start at
    // row 2.
    int row = 2;
    for (const OptionDef &def : kOptions) {
        if (key != QLatin1String(def.page))
            continue;
        auto *button = named(new QRadioButton(QLatin1String(def.caption), panel), def.name, panel);
        m_options.insert(QLatin1String(def.name), button);
        // The per-page name lists let CurrentFields read only the buttons and boxes of the visible
        // page.
        m_pageOptions[key] << QLatin1String(def.name);
        grid->addWidget(button, row++, 0, 1, 3);
    }
    addBoxes(key, panel, grid, row);
    if (key == QLatin1String("AudioDub")) {
        cmdPath = named(new QPushButton(QStringLiteral("..."), panel), "cmdPath", panel);
        cmdPath->setToolTip(QStringLiteral("Select WAV file destination."));
        cmdPath->setFixedWidth(32);
        // addBoxes put the AudioDub box in columns 0 and 1 of the last row it used, so row - 1
        // places the "..." button in the free column 2 beside it.
        grid->addWidget(cmdPath, row - 1, 2);
        chkAudioDubEx = named(new QCheckBox(QStringLiteral("AudioDubEx"), panel), "chkAudioDubEx", panel);
        grid->addWidget(chkAudioDubEx, row++, 0, 1, 3);
    }
    grid->setRowStretch(row, 1);
    return panel;
}

void gavs_frmFilters::addBoxes(const QString &pageKey, QWidget *panel, QGridLayout *grid, int &row)
{
    for (const BoxDef &def : kBoxes) {
        if (pageKey != QLatin1String(def.page))
            continue;
        auto *edit = named(new QLineEdit(panel), def.name, panel);
        m_boxes.insert(QLatin1String(def.name), edit);
        m_pageBoxes[pageKey] << QLatin1String(def.name);
        auto *label = new QLabel(QLatin1String(def.label), panel);
        label->setBuddy(edit);
        if (def.kind == BoxKind::Number)
            InstallNumberKeyFilter(edit);
        if (def.kind == BoxKind::Color) {
            edit->setReadOnly(true);
            edit->setCursor(Qt::PointingHandCursor);
            // eventFilter treats a read-only line edit as a colour box, so this read-only setting
            // and the installed filter must stay together.
            edit->installEventFilter(this);
        }
        // The AudioDub label gets its own full-width row and its box only two columns, leaving
        // column 2 for the "..." button; other pages put the label in column 0 and the box across
        // columns 1 and 2.
        if (pageKey == QLatin1String("AudioDub")) {
            grid->addWidget(label, row++, 0, 1, 3);
            grid->addWidget(edit, row++, 0, 1, 2);
        } else {
            grid->addWidget(label, row, 0);
            grid->addWidget(edit, row++, 1, 1, 2);
        }
    }
}

void gavs_frmFilters::Form_Load()
{
    SetWindowIconNamed(this);
    QPalette title = picTitle->palette();
    title.setColor(QPalette::Window, QColorFromColorRef(g_Options.lAppColor));
    title.setColor(QPalette::WindowText, TitleTextColor());
    picTitle->setPalette(title);
    lblTitle->setPalette(title);
    for (const EffectPage &page : EffectPages()) {
        auto *node = new QTreeWidgetItem(cTreeView1, {QLatin1String(page.key)});
        node->setIcon(0, EffectIcon(page.icon));
        // Each page is filled at load, so a page shown later opens with its initial texts; box
        // names are unique across kBoxes, so the pages do not overwrite one another.
        applyFields(InitialEffectFields(QLatin1String(page.key)));
    }
    // While the stack is hidden, VisiblePage gives an empty page key until a page is chosen.
    pages->hide();
}

void gavs_frmFilters::applyFields(const EffectFields &fields)
{
    // An empty or unknown option name finds no button and leaves the checks as they are; field
    // names without a box are skipped the same way.
    if (QRadioButton *button = m_options.value(fields.option))
        button->setChecked(true);
    for (auto it = fields.fields.cbegin(); it != fields.fields.cend(); ++it)
        if (QLineEdit *edit = m_boxes.value(it.key()))
            edit->setText(it.value());
}

void gavs_frmFilters::cTreeView1_NodeClick(const QString &key)
{
    QWidget *panel = m_panels.value(key);
    if (!panel)
        return;
    lblTitle->setText(key);
    pages->setCurrentWidget(panel);
    pages->show();
    for (int i = 0; i < cTreeView1->topLevelItemCount(); ++i)
        if (cTreeView1->topLevelItem(i)->text(0) == key)
            cTreeView1->setCurrentItem(cTreeView1->topLevelItem(i));
}

QString gavs_frmFilters::VisiblePage() const
{
    if (pages->isHidden())
        return QString();
    return m_panels.key(pages->currentWidget());
}

EffectFields gavs_frmFilters::CurrentFields() const
{
    EffectFields fields;
    fields.page = VisiblePage();
    // If several buttons were checked, the last one in table order is kept; an unchecked page
    // leaves option empty.
    for (const QString &name : m_pageOptions.value(fields.page))
        if (m_options.value(name)->isChecked())
            fields.option = name;
    for (const QString &name : m_pageBoxes.value(fields.page))
        fields.fields.insert(name, m_boxes.value(name)->text());
    return fields;
}

void gavs_frmFilters::SetFunction(const QString &sFunValue)
{
    // A line whose filter name matches no page gives an empty page, and the window stays as
    // Form_Load left it.
    const EffectFields fields = ParseEffectLine(sFunValue);
    if (fields.page.isEmpty())
        return;
    cTreeView1_NodeClick(fields.page);
    applyFields(fields);
    if (fields.page == QLatin1String("AudioDub") && m_creator)
        chkAudioDubEx->setChecked(m_creator->g_bAudioDubEx);
}

void gavs_frmFilters::cmdOK_Click()
{
    const EffectFields fields = CurrentFields();
    const BuiltEffectLine built = BuildEffectLine(fields);
    // A problem, such as a SubTitle page with no text, keeps the dialog open: the message is shown
    // and focus moves to the box named in problemBox, if that box exists.
    if (!built.problem.isEmpty()) {
        dialogs().messageBox(this, built.problem, MsgButtons::OK, MsgIcon::Information);
        if (QLineEdit *problemBox = box(built.problemBox))
            problemBox->setFocus();
        return;
    }
    // An empty line stores nothing but still closes the dialog as accepted; without a creator the
    // dialog only closes.
    if (m_creator && !built.line.isEmpty()) {
        if (fields.page == QLatin1String("AudioDub"))
            m_creator->g_bAudioDubEx = chkAudioDubEx->isChecked();
        // g_bEdit chooses between replacing the creator's selected row and appending a new
        // selected row.
        m_creator->StoreEffect(built.line, built.icon, g_bEdit);
    }
    accept();
}

void gavs_frmFilters::cmdCancel_Click()
{
    reject();
}

void gavs_frmFilters::cmdPath_Click()
{
    const QStringList chosen = dialogs().openFiles(this, QStringLiteral("Add WAV file"), QString(),
                                                   QStringLiteral("Audio Wav File (*.wav)"), false);
    if (chosen.isEmpty())
        return;
    box(QStringLiteral("txtAudioDubWavFile"))->setText(chosen.first());
}

void gavs_frmFilters::ColorBox_Click(QLineEdit *colorBox)
{
    const qint64 color = dialogs().chooseColor(this);
    // A negative result means no colour was chosen, and the box keeps its text and background.
    if (color < 0)
        return;
    paintColorBox(colorBox, color);
    // The box shows the colour as its background and holds its RGB number as text, which
    // CurrentFields reads into the line.
    colorBox->setText(QString::number(RgbNumberFromColorRef(color)));
}

bool gavs_frmFilters::eventFilter(QObject *watched, QEvent *event)
{
    // A mouse release on a read-only line edit, which only colour boxes are, opens the colour
    // dialog; returning true keeps the edit from handling the release.
    if (event->type() == QEvent::MouseButtonRelease)
        if (auto *edit = qobject_cast<QLineEdit *>(watched); edit && edit->isReadOnly()) {
            ColorBox_Click(edit);
            return true;
        }
    return QDialog::eventFilter(watched, event);
}
