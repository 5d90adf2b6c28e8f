/*
 * Records each dialog request in asked and answers from the queue for its kind, oldest first,
 * falling back to a fixed default when that queue is empty. messageBox can run the test's
 * whileOpen hook while the box counts as open. A closeMessageBox for that text during the hook
 * makes the box end as if Escape were pressed. The constructor installs the object as the dialogs
 * service and the destructor removes it, so one instance per test is expected.
 */
#include "support/ScriptedDialogs.h"

#include <utility>

ScriptedDialogs::ScriptedDialogs()
{
    setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    setDialogs(nullptr);
}

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const Question &q : asked)
        if (q.kind == QLatin1String("message"))
            out << q.text;
    return out;
}

int ScriptedDialogs::count(const QString &kind) const
{
    int n = 0;
    for (const Question &q : asked)
        n += q.kind == kind ? 1 : 0;
    return n;
}

MsgAnswer ScriptedDialogs::messageBox(QWidget *, const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title)
{
    asked << Question{QStringLiteral("message"), text, title, buttons, icon, {}, {}};
    // The hook is taken out before it runs, so a message box that the hook opens itself does not
    // run it a second time.
    if (whileOpen) {
        const std::function<void()> during = std::exchange(whileOpen, nullptr);
        m_open << text;
        m_closedNow = false;
        during();
        m_open.removeLast();
        // A closed box leaves the queued answer in place for a later box; e.g. a YesNo box ends as
        // No and a RetryCancel box as Cancel.
        if (std::exchange(m_closedNow, false)) // closed by the program: answered as Escape
            return buttons == MsgButtons::OK      ? MsgAnswer::OK
                   : buttons == MsgButtons::YesNo ? MsgAnswer::No
                                                  : MsgAnswer::Cancel;
    }
    if (!answers.isEmpty())
        return answers.takeFirst();
    switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
        return MsgAnswer::Yes;
    case MsgButtons::RetryCancel:
        return MsgAnswer::Retry;
    case MsgButtons::AbortRetryIgnore:
        return MsgAnswer::Abort;
    default:
        return MsgAnswer::OK;
    }
}

QStringList ScriptedDialogs::openFiles(QWidget *, const QString &title, const QString &directory, const QString &filter, bool)
{
    // For file and folder dialogs the title fills both text and title, and directory keeps the
    // starting folder or path, so count and messages treat them alike.
    asked << Question{QStringLiteral("open"), title, title, MsgButtons::OK, MsgIcon::None, filter, directory};
    return openAnswers.isEmpty() ? QStringList() : openAnswers.takeFirst();
}

QString ScriptedDialogs::saveFile(QWidget *, const QString &title, const QString &initialPath, const QString &filter)
{
    asked << Question{QStringLiteral("save"), title, title, MsgButtons::OK, MsgIcon::None, filter, initialPath};
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

QString ScriptedDialogs::browseFolder(QWidget *, const QString &title, const QString &startFolder)
{
    asked << Question{QStringLiteral("folder"), title, title, MsgButtons::OK, MsgIcon::None, {}, startFolder};
    return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
}

qint64 ScriptedDialogs::chooseColor(QWidget *)
{
    asked << Question{QStringLiteral("color"), {}, {}, MsgButtons::OK, MsgIcon::None, {}, {}};
    // With nothing queued the colour chooser returns -1, read as cancelled.
    return colorAnswers.isEmpty() ? -1 : colorAnswers.takeFirst();
}

void ScriptedDialogs::closeMessageBox(const QString &text)
{
    // Texts not open now are ignored, so closing a box that has already returned records nothing
    // in closed.
    if (!m_open.contains(text))
        return;
    closed << text;
    m_closedNow = true;
}
