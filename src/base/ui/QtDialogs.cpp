/*
 * Implements the dialog service on Qt's message boxes, file dialogs and colour dialog. Message
 * boxes run modally and stay listed in m_open while open, so closeMessageBox can end one by its
 * text. The button pressed is mapped back to a MsgAnswer; a box ended without a button is answered
 * by the set of buttons it offered. chooseColor loads the default custom colours once per process.
 */
#include "base/ui/QtDialogs.h"

#include "base/ProductProfile.h"
#include "base/ui/Colors.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QVector>

namespace {

QMessageBox::StandardButtons standardButtons(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK:
        return QMessageBox::Ok;
    case MsgButtons::OKCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    // Reached only for a value outside the enum's listed cases.
    return QMessageBox::Ok;
}

QMessageBox::Icon messageIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

MsgAnswer answerOf(int button, MsgButtons buttons)
{
    switch (button) {
    case QMessageBox::Ok:
        return MsgAnswer::OK;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    case QMessageBox::Retry:
        return MsgAnswer::Retry;
    case QMessageBox::Abort:
        return MsgAnswer::Abort;
    case QMessageBox::Ignore:
        return MsgAnswer::Ignore;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    // Any other result, including the -1 from closeMessageBox: an OK-only box answers OK, Yes/No
    // answers No and all others answer Cancel.
    default:
        // Closed with Escape or the close box.
        if (buttons == MsgButtons::OK)
            return MsgAnswer::OK;
        if (buttons == MsgButtons::YesNo)
            return MsgAnswer::No;
        return MsgAnswer::Cancel;
    }
}

} // namespace

MsgAnswer QtDialogs::messageBox(QWidget *parent, const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title)
{
    QMessageBox box(messageIcon(icon), title.isEmpty() ? ApplicationTitle() : title, text, standardButtons(buttons),
                    parent);
    // The box is listed only while exec runs. The QPointer turns null if the box is destroyed
    // while listed, and closeMessageBox skips null entries.
    m_open << QPointer<QMessageBox>(&box);
    const int button = box.exec();
    m_open.removeAll(QPointer<QMessageBox>(&box));
    return answerOf(button, buttons);
}

void QtDialogs::closeMessageBox(const QString &text)
{
    // Every open box with exactly that text is ended, not only the innermost; its exec then
    // returns -1, which answerOf maps.
    for (const QPointer<QMessageBox> &box : std::as_const(m_open))
        if (box && box->text() == text)
            box->done(-1); // answered as Escape would be: No or Cancel
}

QStringList QtDialogs::openFiles(QWidget *parent, const QString &title, const QString &directory, const QString &filter,
                                 bool multiple)
{
    if (multiple)
        return QFileDialog::getOpenFileNames(parent, title, directory, filter);
    const QString file = QFileDialog::getOpenFileName(parent, title, directory, filter);
    // A cancelled single selection returns an empty list rather than a list holding one empty
    // name.
    return file.isEmpty() ? QStringList() : QStringList{file};
}

QString QtDialogs::saveFile(QWidget *parent, const QString &title, const QString &initialPath, const QString &filter)
{
    // The program asks its own overwrite question where it needs one.
    return QFileDialog::getSaveFileName(parent, title, initialPath, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

QString QtDialogs::browseFolder(QWidget *parent, const QString &title, const QString &startFolder)
{
    return QFileDialog::getExistingDirectory(parent, title, startFolder);
}

qint64 QtDialogs::chooseColor(QWidget *parent)
{
    // Set once per process, so custom colours the user changed stay for later calls; at most
    // QColorDialog::customCount() defaults are used.
    static bool customSet = false;
    if (!customSet) {
        const QVector<quint32> custom = DefaultCustomColorsRgb();
        for (int i = 0; i < custom.size() && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, QColor::fromRgb(custom[i]));
        customSet = true;
    }
    QColorDialog dialog(Qt::white, parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog, false);
    // Cancel gives -1, which no colour value from ColorRefFromQColor can be, since those are never
    // negative.
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return ColorRefFromQColor(dialog.selectedColor());
}
