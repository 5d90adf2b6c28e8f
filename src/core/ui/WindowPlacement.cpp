/*
 * Keeps top-level windows inside the available area of their screen. FitWindowToScreen fits the
 * window's frame with FitWindowIntoArea, then resizes the client area by the fitted size minus the
 * borders and moves the frame. KeepWindowOnScreen installs a ShowWatcher that fits the window
 * again after each show. The fit is delayed to the event loop, so it runs once the frame is known.
 */
#include "core/ui/WindowPlacement.h"

#include "core/MainLayout.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

class ShowWatcher : public QObject
{
public:
    explicit ShowWatcher(QWidget *window)
        : QObject(window)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // The window manager adds the frame after the show: fit once it
            // is known.
            QPointer<QWidget> window = qobject_cast<QWidget *>(watched);
            // The QPointer turns null if the window is deleted before the timer fires. The timer's
            // context is the watcher, and the watcher is a child of the window.
            QTimer::singleShot(0, this, [window] {
                if (window)
                    FitWindowToScreen(window);
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void FitWindowToScreen(QWidget *window)
{
    // A maximized or full-screen window keeps the geometry its state gives it.
    if (!window || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QRect fitted = FitWindowIntoArea(frame, screen->availableGeometry());
    if (fitted == frame)
        return;
    // If the frame is 820x640 and the client area 800x600, the borders are 20x40. A fitted frame
    // of 1000x700 then gives a client area of 980x660.
    const QSize borders = frame.size() - client.size();
    window->resize(fitted.size() - borders);
    window->move(fitted.topLeft());
}

void KeepWindowOnScreen(QWidget *window)
{
    if (window)
        window->installEventFilter(new ShowWatcher(window));
}
