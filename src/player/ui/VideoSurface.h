#pragma once

// Paints the built-in player's pictures into a window: scaled to fit with
// their aspect kept, black bars around, black before the first picture.
// Placed as a child over the window it plays into and kept at its size.

#include "player/MediaPlayback.h"

#include <QWidget>

class VideoSurface : public QWidget
{
    Q_OBJECT

public:
    explicit VideoSurface(QWidget *host);

    void setPicture(player::VideoImagePtr picture);
    bool hasPicture() const { return bool(m_picture); }
    // The area in the host it paints into.
    QSize areaSize() const { return size(); }

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    player::VideoImagePtr m_picture;
};
