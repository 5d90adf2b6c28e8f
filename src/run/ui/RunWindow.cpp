/*
 * Builds the shared run-window widgets in the constructor. A derived window then hands its
 * properties page to buildRunLayout, which adds the tabs and installs the top layout. The RunView
 * overrides write straight to these widgets, and runEvent acts only on RunEnded. Exit's enabled
 * state governs every way of closing: the Exit button, the close box and Escape.
 */
#include "run/ui/RunWindow.h"

#include "base/AppPaths.h"
#include "base/ProductProfile.h"
#include "base/Shell.h"
#include "base/ui/Colors.h"
#include "options/OptionsRecord.h"
#include "options/ui/WindowLook.h"
#include "run/RunTexts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QProgressBar *NewBar(QWidget *parent, const char *name)
{
    // Each bar starts at 0 of 100 with the text "0 %"; runBar later sets the total bar's own
    // maximum.
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setFormat(QStringLiteral("0 %"));
    bar->setTextVisible(true);
    return bar;
}

void SetBold(QWidget *widget)
{
    // Copies the widget's current font, so only the weight changes.
    QFont bold = widget->font();
    bold.setBold(true);
    widget->setFont(bold);
}

} // namespace

QLabel *NewRunLink(QWidget *parent, const char *name, const QString &text)
{
    // The text is HTML-escaped, so characters such as & or < show literally inside the link.
    // lblError_Click does not read the href.
    QLabel *l = named(new QLabel(QStringLiteral("<a href=\"#\">") + text.toHtmlEscaped() + QStringLiteral("</a>")),
                      name, parent);
    // The keyboard flag lets the link be reached with Tab and activated from the keyboard, not
    // only clicked.
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return l;
}

// With the custom hint, only the listed hints apply: title, close and minimise, with no maximise
// button.
RunWindow::RunWindow(QWidget *mainWindow, const QString &caption, const QString &title, const QString &startText)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                              | Qt::WindowMinimizeButtonHint)
    , m_main(mainWindow)
{
    setWindowTitle(caption);
    picTitle = buildTitleStrip(title);
    cTabControl1 = new QTabWidget(this);
    cTabControl1->setObjectName(QStringLiteral("cTabControl1"));
    txtLog = new QPlainTextEdit(this);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    // cmdExit and lblError are created inside buildProgressArea, so their connections must follow
    // this call.
    m_progressArea = buildProgressArea(startText);
    connect(cmdExit, &QPushButton::clicked, this, &RunWindow::cmdExit_Click);
    connect(lblError, &QLabel::linkActivated, this, &RunWindow::lblError_Click);
    // Opening the Log tab scrolls it to the newest line.
    connect(cTabControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (cTabControl1->widget(index) == txtLog)
            txtLog->moveCursor(QTextCursor::End);
    });
}

QFrame *RunWindow::buildTitleStrip(const QString &title)
{
    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("picTitle"));
    strip->setAutoFillBackground(true);
    lblTitle = named(new QLabel(title), "lblTitle", strip);
    SetBold(lblTitle);
    auto *layout = new QHBoxLayout(strip);
    layout->addWidget(lblTitle);
    return strip;
}

QWidget *RunWindow::buildProgressArea(const QString &startText)
{
    auto *area = new QWidget(this);
    lblProgressCurrent = named(new QLabel(QStringLiteral("Ready")), "lblProgressCurrent", area);
    XP_ProgressBarCurrent = NewBar(area, "XP_ProgressBarCurrent");
    lblTimeLeft = named(new QLabel(RunTexts::timeLeftBeforeRun()), "lblTimeLeft", area);
    lblProgressTotal = named(new QLabel(QStringLiteral("Total (0/0)")), "lblProgressTotal", area);
    XP_ProgressBar1 = NewBar(area, "XP_ProgressBar1");
    lblFPS = named(new QLabel(RunTexts::fps(0)), "lblFPS", area);
    lblFPS->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The link stays hidden until errorLinkVisible(true).
    lblError = NewRunLink(area, "lblError", QStringLiteral("An error appears, click here for more details."));
    lblError->hide();
    auto *events = new QGroupBox(QStringLiteral("Events when done:"), area);
    chkPlaySound = named(new QCheckBox(QStringLiteral("Play sound")), "chkPlaySound", events);
    chkOpenDestinationFolder = named(new QCheckBox(QStringLiteral("Open destination folder")),
                                     "chkOpenDestinationFolder", events);
    chkTurnOffComputer = named(new QCheckBox(QStringLiteral("Turn off computer")), "chkTurnOffComputer", events);
    auto *eventsLayout = new QHBoxLayout(events);
    eventsLayout->addWidget(chkPlaySound);
    eventsLayout->addWidget(chkOpenDestinationFolder);
    eventsLayout->addWidget(chkTurnOffComputer);
    cmdStart = named(new QPushButton(startText), "cmdStart", area);
    SetBold(cmdStart);
    // As the dialog's default button, Start is pressed by Enter.
    cmdStart->setDefault(true);
    cmdAbort = named(new QPushButton(QStringLiteral("Abort")), "cmdAbort", area);
    // Abort stays disabled until buttons() enables it.
    cmdAbort->setEnabled(false);
    cmdExit = named(new QPushButton(QStringLiteral("Exit")), "cmdExit", area);

    auto *grid = new QGridLayout(area);
    grid->addWidget(lblProgressCurrent, 0, 0);
    grid->addWidget(lblTimeLeft, 0, 1, Qt::AlignRight);
    grid->addWidget(XP_ProgressBarCurrent, 1, 0, 1, 2);
    grid->addWidget(lblProgressTotal, 2, 0);
    grid->addWidget(lblFPS, 2, 1);
    grid->addWidget(XP_ProgressBar1, 3, 0, 1, 2);
    grid->addWidget(lblError, 4, 0, 1, 2);
    grid->addWidget(events, 5, 0, 1, 2);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(cmdStart);
    buttonRow->addWidget(cmdAbort);
    buttonRow->addWidget(cmdExit);
    grid->addLayout(buttonRow, 6, 0, 1, 2);
    return area;
}

void RunWindow::buildRunLayout(QWidget *propertiesPage)
{
    // The properties page becomes tab 0 and the log tab 1, after it.
    cTabControl1->addTab(propertiesPage, QStringLiteral("Properties"));
    cTabControl1->addTab(txtLog, QStringLiteral("Log"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(picTitle);
    layout->addWidget(cTabControl1);
    layout->addWidget(m_progressArea);
    // The fixed-size constraint holds the window at its layout's size hint, so the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void RunWindow::ApplyAppearance()
{
    setWindowIcon(QIcon(QStringLiteral(":/icons/quorvane.svg")));
    // The window background changes only when ColorFromText yields a colour from g_sBackColor;
    // otherwise the current palette stays.
    if (const auto back = ColorFromText(g_sBackColor)) {
        QPalette p = palette();
        p.setColor(QPalette::Window, *back);
        setPalette(p);
    }
    QPalette title = picTitle->palette();
    title.setColor(QPalette::Window, QColorFromColorRef(g_Options.lAppColor));
    title.setColor(QPalette::WindowText, TitleTextColor());
    // An empty picture name gives a null pixmap without touching the disk. An image that fails to
    // load is null too, and then the application colour remains the strip's background.
    const QPixmap picture = g_sPicTitle.isEmpty()
                                ? QPixmap()
                                : QPixmap(AppPaths::inApplicationFolder(QStringLiteral("View/") + g_sPicTitle));
    if (!picture.isNull())
        title.setBrush(QPalette::Window, QBrush(picture));
    picTitle->setPalette(title);
    // The label gets the same palette, so its text colour matches the strip.
    lblTitle->setPalette(title);
}

void RunWindow::LoadEndEventChecks()
{
    const EndEventChecks checks = EndEventChecksFromOptions(g_Options);
    chkPlaySound->setChecked(checks.playSound);
    chkOpenDestinationFolder->setChecked(checks.openDestination);
    chkTurnOffComputer->setChecked(checks.turnOff);
}

EndEventChecks RunWindow::endEventChecks() const
{
    return {chkPlaySound->isChecked(), chkOpenDestinationFolder->isChecked(), chkTurnOffComputer->isChecked()};
}

void RunWindow::cmdExit_Click()
{
    // close() passes through closeEvent, which refuses while Exit is disabled.
    close();
}

void RunWindow::closeEvent(QCloseEvent *event)
{
    // While Exit is disabled the close is ignored, and the window stays open.
    if (!cmdExit->isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape on a QDialog calls reject, which would hide the window without passing through
// closeEvent, so the same check is needed here.
void RunWindow::reject()
{
    if (cmdExit->isEnabled())
        QDialog::reject();
}

void RunWindow::lblError_Click()
{
    shell().openPath(AppPaths::inApplicationFolder(QStringLiteral("last_error.txt")));
}

void RunWindow::AddLogLine(const QString &text)
{
    // Moving to the end first makes the insert append even when the user has placed the caret
    // elsewhere. The second move scrolls the view to the new line.
    txtLog->moveCursor(QTextCursor::End);
    txtLog->insertPlainText(LogLineText(QDateTime::currentDateTime(), text) + QLatin1Char('\n'));
    txtLog->moveCursor(QTextCursor::End);
}

void RunWindow::currentLabel(const QString &text)
{
    lblProgressCurrent->setText(text);
}

void RunWindow::totalLabel(const QString &text)
{
    lblProgressTotal->setText(text);
}

void RunWindow::itemBar(int value, const QString &text)
{
    // The value is clamped to the bar's 0–100 range; QProgressBar ignores a value outside its
    // range and would keep the old one.
    XP_ProgressBarCurrent->setValue(qBound(0, value, 100));
    XP_ProgressBarCurrent->setFormat(text);
}

void RunWindow::runBar(int value, int maximum, const QString &text)
{
    // The maximum is at least 1, because a 0..0 range makes QProgressBar show a busy indicator.
    // For example, runBar(3, 0, text) sets the maximum to 1 and the value to 1.
    XP_ProgressBar1->setMaximum(qMax(1, maximum));
    XP_ProgressBar1->setValue(qBound(0, value, qMax(1, maximum)));
    XP_ProgressBar1->setFormat(text);
}

void RunWindow::fpsText(const QString &text)
{
    lblFPS->setText(text);
}

void RunWindow::timeLeftText(const QString &text)
{
    lblTimeLeft->setText(text);
}

void RunWindow::windowCaption(const QString &text)
{
    setWindowTitle(text);
}

void RunWindow::mainCaption(const QString &text)
{
    // With no main window, the main caption is not shown anywhere.
    if (m_main)
        m_main->setWindowTitle(text);
}

void RunWindow::errorLinkVisible(bool visible)
{
    lblError->setVisible(visible);
}

void RunWindow::buttons(bool start, bool abort, bool exit)
{
    cmdStart->setEnabled(start);
    cmdAbort->setEnabled(abort);
    cmdExit->setEnabled(exit);
}

void RunWindow::runEvent(const RunEvent &event)
{
    // Every kind is listed without a default, so a new kind shows up as an unhandled case under
    // switch warnings.
    switch (event.kind) {
    case RunEvent::Kind::ItemStarted:
    case RunEvent::Kind::ItemProgress:
    case RunEvent::Kind::Halted:
    case RunEvent::Kind::ItemEnded:
    case RunEvent::Kind::Waiting:
        break;
    case RunEvent::Kind::RunEnded:
        // The window returns to normal before the end events, which may show dialogs over
        // dialogParent().
        if (isMinimized() || isMaximized())
            showNormal();
        // When the event carries no end events, only the restore happens; otherwise the run's
        // error flag is passed on.
        if (event.endEvents)
            endEventsRun(event.tally.runError);
        break;
    }
}

void RunWindow::endEventsRun(bool runError)
{
    // Passes the current state of the check boxes, not the stored options, together with
    // endEventsFolder (empty unless a derived window overrides it).
    DoEndEvents(endEventChecks(), endEventsFolder(), g_Options, runError, dialogParent());
}

QWidget *RunWindow::dialogParent() const
{
    // A hidden window, such as the converter started from the main window, parents its dialogs to
    // the main window. The const_cast is needed because the const method returns a non-const
    // pointer.
    return isVisible() || !m_main ? const_cast<RunWindow *>(this) : m_main;
}
