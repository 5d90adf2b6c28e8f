/*
 * Keeps a child widget at its host's full size through an event filter on the host's resizes, and
 * paints the latest picture given to setPicture.
 */
#include "player/ui/VideoSurface.h"

#include <QEvent>
#include <QImage>
#include <QPainter>

VideoSurface::VideoSurface(QWidget *host)
    : QWidget(host)
{
    setObjectName(QStringLiteral("VideoSurface"));
    // paintEvent fills every pixel itself, so Qt need not erase the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (host) {
        setGeometry(host->rect());
        host->installEventFilter(this);
    }
}

void VideoSurface::setPicture(player::VideoImagePtr picture)
{
    m_picture = std::move(picture);
    update();
}

void VideoSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_picture || m_picture->width <= 0 || m_picture->height <= 0)
        return;
    // The QImage wraps the picture's pixels without copying them; m_picture keeps those pixels
    // alive during the draw.
    const QImage image(m_picture->pixels.data(), m_picture->width, m_picture->height, m_picture->stride,
                       QImage::Format_RGB32);
    int width = 0, height = 0;
    player::FitInto(image.width(), image.height(), this->width(), this->height(), &width, &height);
    // The fitted size is centred: a 400x300 fit in an 800x300 surface starts at x = 200, leaving
    // black bars on both sides.
    const QRect target((this->width() - width) / 2, (this->height() - height) / 2, width, height);
    // Smoothing is only asked for when the picture is drawn at a size other than its own.
    if (target.size() != image.size())
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}

void VideoSurface::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

bool VideoSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
