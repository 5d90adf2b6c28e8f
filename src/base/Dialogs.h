#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class QWidget;

// Message box icons and button sets, as the program's windows ask for them.
enum class MsgIcon { None, Information, Question, Exclamation, Critical };
enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgAnswer { OK, Cancel, Yes, No, Retry, Abort, Ignore };

// Every question the program puts to the user goes through this service:
// message boxes, the open and save dialogs, the folder browser and the
// colour chooser. Tests install a scripted double.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // An empty title gives the application title.
    virtual MsgAnswer messageBox(QWidget *parent, const QString &text, MsgButtons buttons, MsgIcon icon,
                                 const QString &title = QString()) = 0;

    // Filter in the file dialog's syntax ("Desc (*.a *.b);;Desc2 (*.c)").
    // Returns the chosen files; empty when cancelled.
    virtual QStringList openFiles(QWidget *parent, const QString &title, const QString &directory,
                                  const QString &filter, bool multiple) = 0;
    // Returns the chosen path; empty when cancelled.
    virtual QString saveFile(QWidget *parent, const QString &title, const QString &initialPath, const QString &filter) = 0;
    // Returns the chosen folder; empty when cancelled.
    virtual QString browseFolder(QWidget *parent, const QString &title, const QString &startFolder) = 0;

    // The colour chooser: starts at white, the sixteen custom colours set on
    // first use. Returns the colour in the system colour value form (red in
    // the low byte), or -1 when cancelled.
    virtual qint64 chooseColor(QWidget *parent) = 0;
    // Closes a message box with this text that is still open (a question the
    // program no longer needs answered), as if its last button (No, Cancel)
    // were pressed. Services that never keep a box open do nothing.
    virtual void closeMessageBox(const QString & /*text*/) {}
};

// The service in use: the one a test installed, else the desktop's dialogs
// the window program installed at start, else HeadlessDialogs.
Dialogs &dialogs();
// Installs a service (nullptr restores the one in use before). Not owned.
void setDialogs(Dialogs *service);
// The window program's real dialogs (QtDialogs), installed once at start.
// Not owned.
void setDesktopDialogs(Dialogs *service);

// Without a window (quorvane-convert, tools run from a script): nobody can
// answer, so a message goes to the standard error stream and every
// question takes the answer that changes nothing (No, Cancel, Abort;
// OK for a plain message); file and colour choices come back empty.
class HeadlessDialogs : public Dialogs
{
public:
    MsgAnswer messageBox(QWidget *parent, const QString &text, MsgButtons buttons, MsgIcon icon,
                         const QString &title) override;
    QStringList openFiles(QWidget *parent, const QString &title, const QString &directory, const QString &filter,
                          bool multiple) override;
    QString saveFile(QWidget *parent, const QString &title, const QString &initialPath, const QString &filter) override;
    QString browseFolder(QWidget *parent, const QString &title, const QString &startFolder) override;
    qint64 chooseColor(QWidget *parent) override;
};

// The sixteen custom colours the colour chooser starts with.
QVector<quint32> DefaultCustomColorsRgb();
