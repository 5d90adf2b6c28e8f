/*
 * Builds the items list properties dialog: a title strip, one "Information" tab with the list's
 * name, item count and file path, and OK/Cancel buttons. The owner calls LoadList, which fills the
 * boxes, counts the items by reading and parsing the list file, and turns on name editing. OK
 * passes the path, the name the window was filled with and the edited name to
 * ItemsLists::RenameList, shows its message if it has one, and on a rename updates the path and
 * the remembered name and emits listRenamed before closing. The link opens the folder that holds
 * the list file.
 */
#include "lists/ui/g_frmDirProperties.h"

#include "base/Dialogs.h"
#include "base/ProductProfile.h"
#include "base/Shell.h"
#include "base/ui/Colors.h"
#include "lists/ListFile.h"
#include "lists/ListsFolder.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Sizes below are given in twips and divided by this to get pixels, for example 5160 / 15 = 344
// and 4185 / 15 = 279 with integer division.
constexpr int kTwipsPerPixel = 15;
}

g_frmDirProperties::g_frmDirProperties(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("g_frmDirProperties"));
    setWindowTitle(QStringLiteral("Items List Properties"));
    resize(5160 / kTwipsPerPixel, 4185 / kTwipsPerPixel);
    setSizeGripEnabled(true);
    // The profile's background is used only when its text parses to a colour; otherwise the
    // style's window colour stays.
    if (const auto back = ColorFromText(g_sBackColor)) {
        QPalette p = palette();
        p.setColor(QPalette::Window, *back);
        setPalette(p);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    buildTitle();
    layout->addWidget(picTitle);

    cTabControl1 = new QTabWidget(this);
    cTabControl1->setObjectName(QStringLiteral("cTabControl1"));
    cTabControl1->addTab(buildGeneralPage(), QStringLiteral("Information"));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 0);
    body->addWidget(cTabControl1);
    layout->addLayout(body, 1);

    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    QFont bold = cmdOk->font();
    bold.setBold(true);
    cmdOk->setFont(bold);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    connect(cmdOk, &QPushButton::clicked, this, &g_frmDirProperties::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &g_frmDirProperties::cmdCancel_Click);
}

void g_frmDirProperties::buildTitle()
{
    picTitle = new QWidget(this);
    picTitle->setObjectName(QStringLiteral("picTitle"));
    // Auto fill is needed for the Window colour set by SetTitleColors to be painted on this plain
    // widget.
    picTitle->setAutoFillBackground(true);
    // 375 / 15 gives a fixed strip height of 25 pixels.
    picTitle->setFixedHeight(375 / kTwipsPerPixel);
    lblTitle = new QLabel(QStringLiteral("Properties"), picTitle);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont font = lblTitle->font();
    font.setBold(true);
    lblTitle->setFont(font);
    auto *strip = new QHBoxLayout(picTitle);
    strip->setContentsMargins(8, 0, 8, 0);
    strip->addWidget(lblTitle);
    // The strip is black with white text until the owner calls SetTitleColors with its own
    // colours.
    SetTitleColors(Qt::black, Qt::white);
}

QWidget *g_frmDirProperties::buildGeneralPage()
{
    TabGeneral = new QWidget;
    TabGeneral->setObjectName(QStringLiteral("TabGeneral"));
    auto *grid = new QGridLayout(TabGeneral);
    txtFolderName = new QLineEdit(TabGeneral);
    txtFolderName->setObjectName(QStringLiteral("txtFolderName"));
    lblContain = new QLabel(TabGeneral);
    lblContain->setObjectName(QStringLiteral("lblContain"));
    lblContain->setAlignment(Qt::AlignCenter);
    txtPath = new QPlainTextEdit(TabGeneral);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    txtPath->setReadOnly(true);
    // Button roles on both the edit and its viewport make the read-only path look like a static
    // field rather than an editable box.
    txtPath->setBackgroundRole(QPalette::Button);
    txtPath->viewport()->setBackgroundRole(QPalette::Button);
    // The href text is not used; any activation of the link runs lblOpenDestinationFolder_Click.
    lblOpenDestinationFolder = new QLabel(QStringLiteral("<a href=\"open\">Open destination folder</a>"), TabGeneral);
    lblOpenDestinationFolder->setObjectName(QStringLiteral("lblOpenDestinationFolder"));
    lblOpenDestinationFolder->setToolTip(QStringLiteral("Open destination folder"));
    lblOpenDestinationFolder->setCursor(Qt::PointingHandCursor);
    connect(lblOpenDestinationFolder, &QLabel::linkActivated, this, &g_frmDirProperties::lblOpenDestinationFolder_Click);
    auto *icon = new QLabel(TabGeneral);
    icon->setPixmap(QIcon::fromTheme(QStringLiteral("folder-open")).pixmap(16, 16));

    grid->addWidget(new QLabel(QStringLiteral("Items List Name:"), TabGeneral), 0, 0);
    grid->addWidget(txtFolderName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("This items list contains:"), TabGeneral), 1, 0);
    grid->addWidget(lblContain, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Path:"), TabGeneral), 2, 0, Qt::AlignTop);
    grid->addWidget(txtPath, 2, 1);
    auto *link = new QHBoxLayout;
    link->addStretch(1);
    link->addWidget(icon);
    link->addWidget(lblOpenDestinationFolder);
    grid->addLayout(link, 3, 0, 1, 2);
    grid->setRowStretch(2, 1);
    return TabGeneral;
}

// Only the strip's Window role and the label's WindowText role change; all other palette roles
// stay as they were.
void g_frmDirProperties::SetTitleColors(const QColor &application, const QColor &font)
{
    QPalette strip = picTitle->palette();
    strip.setColor(QPalette::Window, application);
    picTitle->setPalette(strip);
    QPalette label = lblTitle->palette();
    label.setColor(QPalette::WindowText, font);
    lblTitle->setPalette(label);
}

void g_frmDirProperties::LoadList(const QString &key, const QString &text)
{
    // Kept apart from the box so OK can give RenameList the name as it was before the user edited
    // it.
    m_nodeText = text;
    txtFolderName->setText(text);
    txtPath->setPlainText(key);
    // The count is the number of entries ParseListText returns for the file's text, read again
    // each time the window is filled.
    const int items = int(ListFile::ParseListText(ListFile::ReadTextFile(key)).size());
    lblContain->setText(QString::number(items) + QStringLiteral(" Items."));
    // Without a LoadList call bEditFolderName stays false, and OK then only closes the window.
    bEditFolderName = true;
    txtFolderName->setEnabled(true);
}

void g_frmDirProperties::cmdOk_Click()
{
    if (!bEditFolderName) {
        close();
        return;
    }
    QString name = txtFolderName->text();
    QString newPath;
    // RenameList gets the current path, the name at load time and the edited name, and may fill
    // newPath.
    const auto result = ItemsLists::RenameList(txtPath->toPlainText(), m_nodeText, name, &newPath);
    if (result != ItemsLists::RenameResult::Empty)
        txtFolderName->setText(name);
    const QString message = ItemsLists::RenameMessage(result);
    // A non-empty message is shown and the window stays open with focus on the name, whatever the
    // result.
    if (!message.isEmpty()) {
        dialogs().messageBox(this, message, MsgButtons::OK, MsgIcon::Information);
        txtFolderName->setFocus();
        return;
    }
    // A failure without a message also keeps the window open for another try.
    if (result == ItemsLists::RenameResult::Failed) {
        txtFolderName->setFocus();
        return;
    }
    // Only a real rename updates the shown path and the remembered name and notifies listeners;
    // the old path is read before the box is overwritten. Any other result simply closes.
    if (result == ItemsLists::RenameResult::Renamed) {
        const QString oldPath = txtPath->toPlainText();
        txtPath->setPlainText(newPath);
        m_nodeText = name;
        emit listRenamed(oldPath, newPath, name);
    }
    close();
}

void g_frmDirProperties::cmdCancel_Click()
{
    close();
}

void g_frmDirProperties::lblOpenDestinationFolder_Click()
{
    const QString path = txtPath->toPlainText();
    // absolutePath of the list file is the folder that contains it, so the shell opens that
    // folder. An empty path does nothing.
    if (!path.isEmpty())
        shell().openPath(QFileInfo(path).absolutePath());
}
