/*
 * Shows one file in a window of its own, with a picture area, a play/pause button, a position
 * slider, a time label and a volume slider. Playback starts on the first show and goes through
 * PlaybackObject into the picture area. A 4 ms timer does the periodic work and a 250 ms timer
 * refreshes the position display. Reaching the end closes the window. A failure keeps it open with
 * the reason shown and the controls disabled, and emits failed().
 */
#include "player/ui/ExternalPlayerWindow.h"

#include "player/ui/PlaybackObject.h"
#include "player/ui/SeekSlider.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

QString clockText(qint64 seconds)
{
    // Negative times show as zero. Hours are not padded, so 3725 seconds reads "1:02:05".
    seconds = std::max<qint64>(seconds, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

template <typename T>
T *named(T *widget, const char *name)
{
    // Returns the widget, so it can be created and named in one expression.
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

ExternalPlayerWindow *OpenExternalPlayer(const QString &path)
{
    auto *window = new ExternalPlayerWindow(path);
    // The window deletes itself when closed; the caller does not own it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

int PlayFileAlone(const QString &path)
{
    auto *window = new ExternalPlayerWindow(path);
    window->setAttribute(Qt::WA_DeleteOnClose);
    int status = 0;
    QObject::connect(window, &ExternalPlayerWindow::failed, window, [window, &status](const QString &reason) {
        std::fprintf(stderr, "%s\n", reason.toLocal8Bit().constData());
        // Any failure makes the exit status 1, whatever exec() returns.
        status = 1;
        // Closed from the event loop: the failure may come while the window
        // is being shown.
        QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    });
    window->show();
    const int result = QApplication::exec();
    return status != 0 ? status : result;
}

ExternalPlayerWindow::ExternalPlayerWindow(const QString &path, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_path(path)
{
    setObjectName(QStringLiteral("ExternalPlayerWindow"));
    setWindowTitle(QFileInfo(path).fileName());
    resize(640, 420);
    // This widget is both the picture area and the filter target for double-clicks and resizes.
    picVideo = named(new QWidget, "picVideo");
    picVideo->setAutoFillBackground(true);
    QPalette black = picVideo->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    picVideo->setPalette(black);
    picVideo->setMinimumSize(160, 90);
    picVideo->installEventFilter(this);
    // The label is a child of the picture area and stays hidden until a failure is shown.
    lblMessage = named(new QLabel(picVideo), "lblMessage");
    lblMessage->setAlignment(Qt::AlignCenter);
    lblMessage->setWordWrap(true);
    lblMessage->hide();
    m_player = new PlaybackObject(this);
    buildControls();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(picVideo, 1);
    layout->addWidget(fraControls);

    tmrService = named(new QTimer(this), "tmrService");
    // The 4 ms interval keeps the wait between a picture falling due and being shown short. A
    // precise timer keeps Qt from coarsening that interval.
    tmrService->setTimerType(Qt::PreciseTimer);
    tmrService->setInterval(4);
    connect(tmrService, &QTimer::timeout, this, &ExternalPlayerWindow::service);
    tmrPosition = named(new QTimer(this), "tmrPosition");
    tmrPosition->setInterval(250);
    connect(tmrPosition, &QTimer::timeout, this, &ExternalPlayerWindow::showPosition);

    auto shortcut = [this](const QKeySequence &keys, void (ExternalPlayerWindow::*slot)()) {
        auto *s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_Space), &ExternalPlayerWindow::TogglePause);
    auto seekKey = [this](Qt::Key key, double seconds) {
        auto *s = new QShortcut(QKeySequence(key), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, seconds] { SeekBy(seconds); });
    };
    seekKey(Qt::Key_Left, -kKeySeekSeconds);
    seekKey(Qt::Key_Right, kKeySeekSeconds);
    shortcut(QKeySequence(Qt::Key_F), &ExternalPlayerWindow::ToggleFullScreen);
    shortcut(QKeySequence(Qt::Key_Escape), &ExternalPlayerWindow::LeaveFullScreen);
}

ExternalPlayerWindow::~ExternalPlayerWindow()
{
    m_player->ReleasePlayer();
}

void ExternalPlayerWindow::buildControls()
{
    fraControls = named(new QWidget, "fraControls");
    cmdPlayPause = named(new QToolButton, "cmdPlayPause");
    cmdPlayPause->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
    cmdPlayPause->setToolTip(QStringLiteral("Play/Pause (Space)"));
    // No control takes keyboard focus, so Space and the arrow keys always reach the window's
    // shortcuts.
    cmdPlayPause->setFocusPolicy(Qt::NoFocus);
    connect(cmdPlayPause, &QToolButton::clicked, this, &ExternalPlayerWindow::TogglePause);
    sldPosition = named(new QSlider(Qt::Horizontal), "sldPosition");
    sldPosition->setFocusPolicy(Qt::NoFocus);
    MakeClickSeeks(sldPosition);
    connect(sldPosition, &QSlider::actionTriggered, this,
            [this] { QMetaObject::invokeMethod(this, &ExternalPlayerWindow::sldPosition_Moved, Qt::QueuedConnection); });
    lblTime = named(new QLabel(QStringLiteral("0:00:00 / 0:00:00")), "lblTime");
    sldVolume = named(new QSlider(Qt::Horizontal), "sldVolume");
    sldVolume->setRange(0, 100);
    sldVolume->setValue(100);
    sldVolume->setMaximumWidth(100);
    sldVolume->setToolTip(QStringLiteral("Volume"));
    sldVolume->setFocusPolicy(Qt::NoFocus);
    // The slider runs 0 to 100 and the player gets 0.0 to 1.0.
    connect(sldVolume, &QSlider::valueChanged, this, [this](int value) { m_player->SetVolume(value / 100.0); });
    auto *row = new QHBoxLayout(fraControls);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(cmdPlayPause);
    row->addWidget(sldPosition, 1);
    row->addWidget(lblTime);
    row->addWidget(sldVolume);
}

void ExternalPlayerWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Starting only once keeps a later show (after minimizing or leaving full screen) from
    // reopening the file. The first show also gives the picture area its real size.
    if (!m_started) {
        m_started = true;
        start();
    }
}

void ExternalPlayerWindow::start()
{
    if (!m_player->PlayInWindow(m_path, picVideo, picVideo->width(), picVideo->height())) {
        showFailure(m_player->LastError());
        emit failed(m_player->LastError());
        return;
    }
    // The slider counts tenths of a second, so a 90.5 second file gives a range of 0 to 905.
    sldPosition->setRange(0, int(m_player->DurationSeconds() * 10));
    showPosition();
    tmrService->start();
    tmrPosition->start();
}

void ExternalPlayerWindow::showFailure(const QString &reason)
{
    lblMessage->setText(reason);
    // The message is inset 8 pixels from each edge of the picture area.
    lblMessage->setGeometry(picVideo->rect().adjusted(8, 8, -8, -8));
    lblMessage->show();
    for (QWidget *control :
         {static_cast<QWidget *>(cmdPlayPause), static_cast<QWidget *>(sldPosition), static_cast<QWidget *>(sldVolume)})
        control->setEnabled(false);
}

bool ExternalPlayerWindow::IsPlaying() const
{
    const long state = m_player->State();
    // The window treats states 1 and 2 as having something to control. Any other state makes pause
    // and seek do nothing.
    return state == 1 || state == 2;
}

void ExternalPlayerWindow::service()
{
    m_player->ServiceFrame();
    // State 3 is the end. Both timers stop first so no further service runs.
    if (m_player->State() == 3) {
        tmrService->stop();
        tmrPosition->stop();
        if (m_player->EndedWithNothing()) {
            // The reason is taken before the player is released. The window then stays open
            // showing it, instead of closing.
            const QString reason = m_player->LastError();
            m_player->ReleasePlayer();
            showFailure(reason);
            emit failed(reason);
            return;
        }
        emit finished();
        // With WA_DeleteOnClose set, closing also deletes the window.
        close();
    }
}

void ExternalPlayerWindow::showPosition()
{
    const double position = m_player->PositionSeconds();
    // The thumb is left alone while the user holds it, so it does not jump under the mouse.
    if (!sldPosition->isSliderDown())
        sldPosition->setValue(int(position * 10));
    lblTime->setText(clockText(qint64(position)) + QStringLiteral(" / ")
                     + clockText(qint64(std::lround(m_player->DurationSeconds()))));
    cmdPlayPause->setIcon(style()->standardIcon(m_player->State() == 2 ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
}

void ExternalPlayerWindow::sldPosition_Moved()
{
    // Converts tenths back to seconds: a value of 905 seeks to 90.5.
    m_player->Seek(sldPosition->value() / 10.0);
    showPosition();
}

void ExternalPlayerWindow::TogglePause()
{
    if (!IsPlaying())
        return;
    m_player->TogglePause();
    showPosition();
}

void ExternalPlayerWindow::SeekBy(double seconds)
{
    if (!IsPlaying())
        return;
    m_player->SeekBy(seconds);
    showPosition();
}

void ExternalPlayerWindow::ToggleFullScreen()
{
    if (isFullScreen())
        LeaveFullScreen();
    else {
        // The controls are hidden so full screen shows only the picture.
        fraControls->hide();
        showFullScreen();
    }
}

void ExternalPlayerWindow::LeaveFullScreen()
{
    // Escape does nothing outside full screen.
    if (!isFullScreen())
        return;
    showNormal();
    fraControls->show();
}

bool ExternalPlayerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == picVideo) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            ToggleFullScreen();
            // The double-click is consumed so the picture area does not handle it as well.
            return true;
        }
        // Keeps a shown failure message sized to the picture area as it resizes.
        if (event->type() == QEvent::Resize && lblMessage->isVisible())
            lblMessage->setGeometry(picVideo->rect().adjusted(8, 8, -8, -8));
    }
    return QWidget::eventFilter(watched, event);
}
