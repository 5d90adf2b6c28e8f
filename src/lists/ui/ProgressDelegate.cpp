/*
 * Paints the progress column as a framed gradient bar with centred text and, when enabled, tints
 * the row under the mouse. FrameRect and BarRect give the geometry that DrawProgressCell draws, so
 * a cell can also be painted without a view. For hot tracking, eventFilter watches the view's
 * viewport: mouse moves update m_hotRow, each change repaints the viewport, and paint tints every
 * cell of that row.
 */
#include "lists/ui/ProgressDelegate.h"

#include "lists/ItemsModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

ProgressDelegate::ProgressDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QRect ProgressDelegate::FrameRect(const QRect &cell)
{
    // For example, a 100×20 cell at 0,0 gives a frame at 2,2 that is 96×17.
    return cell.adjusted(2, 2, -2, -1);
}

QRect ProgressDelegate::BarRect(const QRect &cell, double fraction)
{
    const QRect r = FrameRect(cell);
    // NaN and infinities become 0 before clamping. With a 96-pixel frame, 0.5 gives 48, 1.3 gives
    // 96 and -0.2 gives 0.
    if (!std::isfinite(fraction))
        fraction = 0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    QRect bar = r;
    bar.setWidth(int(std::lround(fraction * r.width())));
    return bar;
}

void ProgressDelegate::DrawProgressCell(QPainter *painter, const QRect &cell, double fraction, const QString &text,
                                        const QColor &barColor, const QFont &font, const QColor &textColor)
{
    const QRect r = FrameRect(cell);
    const QRect bar = BarRect(cell, fraction);
    painter->save();
    if (bar.width() > 0) {
        // The gradient spans the bar's own width, so even a short bar runs from white to the full
        // colour.
        QLinearGradient gradient(bar.topLeft(), bar.topRight());
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(1, barColor);
        painter->fillRect(bar, gradient);
    }
    painter->setFont(font);
    painter->setPen(textColor);
    // The text is cut to the frame's width, so it never spills past the frame.
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, r.width());
    painter->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, shown);
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::NoBrush);
    // With a 1-pixel pen, drawRect covers one pixel more than the rectangle, so shrinking by 1
    // keeps the frame inside r.
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    painter->restore();
}

void ProgressDelegate::setHotTrack(QAbstractItemView *view, bool on)
{
    // The old viewport's filter is removed before switching to another view. m_viewport is a
    // QPointer and is null if that viewport is already gone.
    if (m_viewport && m_view != view)
        m_viewport->removeEventFilter(this);
    m_view = view;
    m_viewport = view ? view->viewport() : nullptr;
    // Hot tracking cannot be on without a view.
    m_hotTrack = on && view;
    if (!view)
        return;
    view->setMouseTracking(m_hotTrack);
    if (m_hotTrack)
        view->viewport()->installEventFilter(this);
    else
        view->viewport()->removeEventFilter(this);
    setHotRow(-1);
}

void ProgressDelegate::setHotRow(int row)
{
    // Repaints only when the row changes, so moves within one row cost nothing.
    if (row == m_hotRow)
        return;
    m_hotRow = row;
    if (m_viewport)
        m_viewport->update();
}

bool ProgressDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (m_viewport && watched == m_viewport) {
        if (event->type() == QEvent::MouseMove && m_view)
            setHotRow(m_view->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()).row());
        else if (event->type() == QEvent::Leave)
            setHotRow(-1);
        return false; // the viewport is no editor: leave its events to the view
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

void ProgressDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Selected rows keep their selection look. The tint is drawn first, at alpha 60 of 255, under
    // every cell of the hot row.
    if (m_hotTrack && index.row() == m_hotRow && !(option.state & QStyle::State_Selected)) {
        QColor hot = option.palette.color(QPalette::Highlight);
        hot.setAlpha(60);
        painter->fillRect(option.rect, hot);
    }
    // The view column of the progress cells is ItemCol::Progress minus 1.
    if (index.column() != ItemCol::Progress - 1) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's selection background first, then the bar over it.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);
    // Missing data converts to 0.0 and gives an empty bar; out-of-range values are clamped by
    // BarRect.
    const double fraction = index.data(ItemsModel::PercentRole).toDouble();
    const QColor textColor = option.palette.color(QPalette::Text);
    DrawProgressCell(painter, option.rect, fraction, index.data(Qt::DisplayRole).toString(), m_barColor, option.font,
                     textColor);
}
