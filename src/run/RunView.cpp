#include "run/RunView.h"

#include "base/Dialogs.h"

#include <QLocale>

namespace {

QString AbortQuestion()
{
    return QStringLiteral("Abort operation?") + QString(33, QLatin1Char(' '));
}

} // namespace

bool RunView::confirmAbort()
{
    return dialogs().messageBox(dialogParent(), AbortQuestion(), MsgButtons::YesNo, MsgIcon::Information)
        == MsgAnswer::Yes;
}

void RunView::closeAbortQuestion()
{
    dialogs().closeMessageBox(AbortQuestion());
}

void RunView::showMessage(const QString &text)
{
    dialogs().messageBox(dialogParent(), text, MsgButtons::OK, MsgIcon::Information);
}

QString LogLineText(const QDateTime &when, const QString &text)
{
    return QLocale::system().toString(when, QLocale::ShortFormat) + QLatin1Char(':') + text;
}
