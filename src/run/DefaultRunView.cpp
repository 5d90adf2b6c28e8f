/*
 * Implements the dialog-backed calls of the view through the dialogs service, each under
 * dialogParent(). closeAbortQuestion passes the same RunTexts::abortQuestion() text that
 * confirmAbort shows.
 */
#include "run/DefaultRunView.h"

#include "base/Dialogs.h"
#include "run/RunTexts.h"

bool DefaultRunView::confirmAbort()
{
    // Only Yes counts as a confirmation; any other answer returns false.
    return dialogs().messageBox(dialogParent(), RunTexts::abortQuestion(), MsgButtons::YesNo, MsgIcon::Information)
           == MsgAnswer::Yes;
}

void DefaultRunView::closeAbortQuestion()
{
    dialogs().closeMessageBox(RunTexts::abortQuestion());
}

void DefaultRunView::showMessage(const QString &text)
{
    dialogs().messageBox(dialogParent(), text, MsgButtons::OK, MsgIcon::Information);
}

OverwriteAnswer DefaultRunView::askOverwrite(const QString &path)
{
    return AskOverwrite(path, dialogParent());
}
