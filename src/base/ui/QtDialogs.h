/*
 * Declares the Qt implementation of the Dialogs service. Besides the overridden dialogs, it keeps
 * guarded pointers to the message boxes shown at the moment, which closeMessageBox searches by
 * text.
 */
#pragma once

#include "base/Dialogs.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>

// The real service on Qt's dialogs.
class QtDialogs : public Dialogs
{
public:
    MsgAnswer messageBox(QWidget *parent, const QString &text, MsgButtons buttons, MsgIcon icon,
                         const QString &title) override;
    QStringList openFiles(QWidget *parent, const QString &title, const QString &directory, const QString &filter,
                          bool multiple) override;
    QString saveFile(QWidget *parent, const QString &title, const QString &initialPath, const QString &filter) override;
    QString browseFolder(QWidget *parent, const QString &title, const QString &startFolder) override;
    qint64 chooseColor(QWidget *parent) override;
    // Ends every shown box whose text matches; each then answers as though it were closed without
    // a button.
    void closeMessageBox(const QString &text) override;

private:
    QList<QPointer<QMessageBox>> m_open; // boxes shown now, innermost last
};
