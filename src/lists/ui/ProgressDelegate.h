#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QPainter;

// Draws the items grid's "Progress" cells as a bar: the cell rectangle
// shrunk by 2 pixels on the left, top and right and 1 at the bottom; the bar
// as wide as the row's progress fraction (column 25) of it, filled with a
// gradient from white to the application colour; the cell text centred on one
// line with "..." at the end when it does not fit; a 1-pixel black frame.
// Other cells draw as usual. Install with setItemDelegate on the grid view.
class ProgressDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ProgressDelegate(QObject *parent = nullptr);

    // The application colour (the right end of the gradient).
    void setBarColor(const QColor &color) { m_barColor = color; }
    QColor barColor() const { return m_barColor; }

    // Hot tracking: the row under the mouse pointer gets a light highlight
    // in the view's highlight colour.
    void setHotTrack(QAbstractItemView *view, bool on);
    bool hotTrack() const { return m_hotTrack; }
    // The row (0-based) under the pointer while hot tracking, else -1.
    int hotRow() const { return m_hotRow; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The framed rectangle of a cell and the filled part of it for a
    // fraction (clamped to 0..1).
    static QRect FrameRect(const QRect &cell);
    static QRect BarRect(const QRect &cell, double fraction);

    // Paints one progress cell; also usable outside a view.
    static void DrawProgressCell(QPainter *painter, const QRect &cell, double fraction, const QString &text,
                                 const QColor &barColor, const QFont &font, const QColor &textColor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHotRow(int row);

    QColor m_barColor = Qt::black;
    QPointer<QAbstractItemView> m_view;
    // The view's viewport, watched for hover; kept apart from the view so
    // its events during the view's destruction never touch the view.
    QPointer<QWidget> m_viewport;
    bool m_hotTrack = false;
    int m_hotRow = -1;
};
