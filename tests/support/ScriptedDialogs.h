#pragma once

#include "base/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A dialogs service for tests: records every question and gives the answers
// the test queued. With nothing queued a message box answers with its first
// button (OK or Yes, Retry, Abort), the file dialogs are cancelled and the
// colour chooser is cancelled.
class ScriptedDialogs : public Dialogs
{
public:
    struct Question
    {
        QString kind; // "message", "open", "save", "folder", "color"
        QString text; // message text, or the dialog's title
        QString title;
        MsgButtons buttons = MsgButtons::OK;
        MsgIcon icon = MsgIcon::None;
        QString filter;
        QString directory;
    };

    ScriptedDialogs();  // installs itself
    ~ScriptedDialogs() override; // restores the real service

    QList<MsgAnswer> answers;
    QList<QStringList> openAnswers;
    QList<QString> saveAnswers;
    QList<QString> folderAnswers;
    QList<qint64> colorAnswers;

    QList<Question> asked;
    // Runs while a message box is open (before it is answered), so a test
    // can make things happen behind a question; cleared before it runs.
    std::function<void()> whileOpen;
    // Texts of message boxes the program closed without an answer.
    QStringList closed;

    // The message texts asked so far.
    QStringList messages() const;
    int count(const QString &kind) const;

    MsgAnswer messageBox(QWidget *parent, const QString &text, MsgButtons buttons, MsgIcon icon,
                         const QString &title) override;
    QStringList openFiles(QWidget *parent, const QString &title, const QString &directory, const QString &filter,
                          bool multiple) override;
    QString saveFile(QWidget *parent, const QString &title, const QString &initialPath, const QString &filter) override;
    QString browseFolder(QWidget *parent, const QString &title, const QString &startFolder) override;
    qint64 chooseColor(QWidget *parent) override;
    void closeMessageBox(const QString &text) override;

private:
    QStringList m_open; // texts of the boxes open now
    bool m_closedNow = false;
};
