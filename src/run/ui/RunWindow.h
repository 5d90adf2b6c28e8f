#pragma once

#include "run/DefaultRunView.h"
#include "run/EndEvents.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

// The part every run window shares (converter, joiner, splitter, burner):
// the title strip, the tab strip with the window's own properties page and
// the log, the progress area (current and total labels and bars, time
// left, frames per second), the error link, the "Events when done:" group
// and the Start/Abort/Exit buttons; and the handlers they have in common.
// It shows what the run reports through its run view (DefaultRunView). A window derives from it,
// builds its properties page, calls buildRunLayout and adds only what
// differs: its own controls, its run and the start of the run.
class RunWindow : public QDialog, public DefaultRunView
{
    Q_OBJECT

public:
    // mainWindow: the window whose caption shows the run's progress and that
    // owns the questions while this window is hidden (may be null).
    RunWindow(QWidget *mainWindow, const QString &caption, const QString &title, const QString &startText);

    void cmdExit_Click();
    // Opens the last error file.
    void lblError_Click();
    // Appends the time-stamped line to the log and keeps the caret at its end.
    void AddLogLine(const QString &text);
    // Colours, icon and title picture from the product profile and the options.
    void ApplyAppearance();

    QFrame *picTitle = nullptr;
    QLabel *lblTitle = nullptr;
    QTabWidget *cTabControl1 = nullptr;
    QPlainTextEdit *txtLog = nullptr;
    QLabel *lblProgressCurrent = nullptr;
    QProgressBar *XP_ProgressBarCurrent = nullptr;
    QLabel *lblTimeLeft = nullptr;
    QLabel *lblProgressTotal = nullptr;
    QProgressBar *XP_ProgressBar1 = nullptr;
    QLabel *lblFPS = nullptr;
    QLabel *lblError = nullptr;
    QCheckBox *chkPlaySound = nullptr;
    QCheckBox *chkOpenDestinationFolder = nullptr;
    QCheckBox *chkTurnOffComputer = nullptr;
    QPushButton *cmdStart = nullptr;
    QPushButton *cmdAbort = nullptr;
    QPushButton *cmdExit = nullptr;

protected:
    // Lays the window out: title strip, tabs (the page as "Properties", then
    // "Log"), progress area, events group, buttons.
    void buildRunLayout(QWidget *propertiesPage);
    // The end-of-job check boxes from the options.
    void LoadEndEventChecks();
    EndEventChecks endEventChecks() const;
    // The folder the end-of-job events open; empty by default.
    virtual QString endEventsFolder() const { return QString(); }
    QWidget *mainWindow() const { return m_main; }

    // Escape and the window's close are refused while Exit is disabled.
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

    // What the run shows.
    void currentLabel(const QString &text) override;
    void totalLabel(const QString &text) override;
    void itemBar(int value, const QString &text) override;
    void runBar(int value, int maximum, const QString &text) override;
    void fpsText(const QString &text) override;
    void timeLeftText(const QString &text) override;
    void windowCaption(const QString &text) override;
    void mainCaption(const QString &text) override;
    void logLine(const QString &text) override { AddLogLine(text); }
    void errorLinkVisible(bool visible) override;
    void buttons(bool start, bool abort, bool exit) override;
    // At the run's end a minimised or maximised window returns to normal;
    // unless the run was aborted, the end-of-job events of the checked boxes
    // run (endEventsRun).
    void runEvent(const RunEvent &event) override;
    virtual void endEventsRun(bool runError);
    // This window while it is shown (or when there is no main window), the
    // main window otherwise.
    QWidget *dialogParent() const override;

private:
    QFrame *buildTitleStrip(const QString &title);
    QWidget *buildProgressArea(const QString &startText);

    QWidget *m_main = nullptr;
    QWidget *m_progressArea = nullptr;
};

// The links of the run windows: a named label whose text is a link, acting
// through its linkActivated signal (mouse and keyboard).
QLabel *NewRunLink(QWidget *parent, const char *name, const QString &text);
