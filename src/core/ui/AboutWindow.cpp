/*
 * Builds the About dialog in one pass: a bold title at one and a half times the default font size,
 * the version line, a wrapped description and an OK button whose accepted signal closes the dialog
 * through accept.
 */
#include "core/ui/AboutWindow.h"

#include "base/ProductProfile.h"
#include "options/ui/WindowLook.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

AboutWindow::AboutWindow(QWidget *parent)
    : QDialog(parent)
{
    // Object names on the window and its labels let tests find them.
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(QStringLiteral("About ") + ApplicationTitle());
    SetWindowIconNamed(this);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(ApplicationTitle());
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.5);
    title->setFont(font);
    auto *version = new QLabel(QStringLiteral("Version ") + g_sAppFullVersion);
    version->setObjectName(QStringLiteral("lblVersion"));
    auto *about = new QLabel(QStringLiteral(
        "Converts audio and video files into other formats in one run: collect the files in an items list, "
        "choose a converting scenario and a destination folder, and press Convert.\n\n"
        "Built on Qt and the FFmpeg libraries."));
    about->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(title);
    layout->addWidget(version);
    layout->addWidget(about);
    layout->addWidget(buttons);
    // The width is fixed at 380 pixels, so the description wraps to that width and the dialog's
    // height follows the text.
    setFixedWidth(380);
}
