/*
 * Swallows typed characters other than digits and minus in number boxes and shows a short tooltip
 * at the box. One shared event filter object serves every box; it checks each key press through
 * FilterNumberKey, which counts the keys it swallows.
 */
#include "base/ui/NumberKeyFilter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

namespace {

// Counts swallowed keys for the whole process; nothing resets it.
int g_swallowed = 0;

bool passes(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace)
        return true;
    // Checked before the text, so Ctrl, Alt and Meta shortcuts pass even when they carry a
    // printable character.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return true; // navigation, Delete, Tab, Enter: they type nothing
    // Every character of the text must be a digit or '-', so a key event carrying "1a" is
    // swallowed whole.
    for (QChar c : text)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('-'))
            return false;
    return true;
}

void showBalloon(QWidget *box)
{
    // The tip appears at the bottom centre of the box, in screen coordinates, and stays for 3000
    // ms.
    const QPoint at = box->mapToGlobal(QPoint(box->width() / 2, box->height()));
    QToolTip::showText(at, NumberKeyBalloonText(), box, QRect(), 3000);
}

} // namespace

QString NumberKeyBalloonText()
{
    return QStringLiteral("Numbers only.");
}

bool FilterNumberKey(QWidget *box, QKeyEvent *event)
{
    if (!event || passes(event))
        return false;
    ++g_swallowed;
    if (box)
        showBalloon(box);
    return true;
}

NumberKeyFilter *NumberKeyFilter::instance()
{
    static NumberKeyFilter *filter = new NumberKeyFilter(QCoreApplication::instance());
    return filter;
}

int NumberKeyFilter::swallowedCount()
{
    return g_swallowed;
}

bool NumberKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // A combo box's edit field shows the balloon at the combo box itself.
    if (widget && qobject_cast<QComboBox *>(widget->parentWidget()))
        widget = widget->parentWidget();
    return FilterNumberKey(widget, static_cast<QKeyEvent *>(event));
}

void InstallNumberKeyFilter(QWidget *box)
{
    if (!box)
        return;
    if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(NumberKeyFilter::instance());
    box->installEventFilter(NumberKeyFilter::instance());
}
