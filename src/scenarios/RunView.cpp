/*
 * Asks through the platform dialogs whether to abort, shows notices, and stamps log lines with the
 * system locale's short date and time.
 */
#include "scenarios/RunView.h"

#include "platform/Dialogs.h"

#include <QLocale>

bool RunView::confirmAbort()
{
    // Only a Yes answer counts as confirmed.
    return dialogs().messageBox(dialogParent(), QStringLiteral("Abort operation?") + QString(33, QLatin1Char(' ')),
                                MsgButtons::YesNo, MsgIcon::Information)
        == MsgAnswer::Yes;
}

void RunView::showMessage(const QString &text)
{
    dialogs().messageBox(dialogParent(), text, MsgButtons::OK, MsgIcon::Information);
}

QString LogLineText(const QDateTime &when, const QString &text)
{
    return QLocale::system().toString(when, QLocale::ShortFormat) + QLatin1Char(':') + text;
}
