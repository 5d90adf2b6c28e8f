/*
 * Sizes the grid columns from design widths scaled by the view font's mean letter advance, and
 * decides whether a cell's text is cut by comparing the width it needs with its visual rectangle.
 * ApplyItemsGridColumnWidths and ApplyGridInfoColumnWidths set the widths once and attach a
 * ColumnWatcher to the view, which reruns the same function on each font change.
 * InstallCutCellToolTips attaches another watcher to the viewport that answers tool tip events
 * through CellTextIsCut. All watchers are children of the view, so they go with it.
 */
#include "lists/ui/GridColumnWidths.h"

#include "lists/ItemsModel.h"
#include "lists/ui/GridInfoModel.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QIcon>
#include <QStyle>
#include <QTableView>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// The horizontal padding the style puts on each side of a cell's text: the focus frame margin plus
// one pixel.
int textMargin(const QAbstractItemView *view)
{
    return view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
}

// Applies the widths again when the view's font changes, and shows the tool
// tips of cut cells.
class ColumnWatcher : public QObject
{
public:
    // ItemsGrid and GridInfo pick which width function a font change reruns; ToolTips handles only
    // tool tip events on the viewport.
    enum class Kind { ItemsGrid, GridInfo, ToolTips };
    ColumnWatcher(QAbstractItemView *view, Kind kind)
        : QObject(view)
        , m_view(view)
        , m_kind(kind)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Tool tip events are consumed in every case, so a cell whose text fits shows no tool tip
        // and any earlier one is hidden.
        if (m_kind == Kind::ToolTips && event->type() == QEvent::ToolTip && watched == m_view->viewport())
            return showToolTip(static_cast<QHelpEvent *>(event));
        if (event->type() == QEvent::FontChange && watched == m_view) {
            if (auto *table = qobject_cast<QTableView *>(m_view))
                m_kind == Kind::ItemsGrid ? ApplyItemsGridColumnWidths(table) : ApplyGridInfoColumnWidths(table);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool showToolTip(QHelpEvent *help)
    {
        const QModelIndex index = m_view->indexAt(help->pos());
        if (!index.isValid() || !CellTextIsCut(m_view, index)) {
            QToolTip::hideText();
            return true;
        }
        QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), m_view->viewport(),
                           m_view->visualRect(index));
        return true;
    }

    QAbstractItemView *m_view;
    Kind m_kind;
};

void watchFont(QTableView *view, ColumnWatcher::Kind kind)
{
    // A dynamic property on the view marks that a font watcher is installed, so applying the
    // widths again does not add a second filter.
    const char *property = "quorvaneColumnWatcher";
    if (view->property(property).toBool())
        return;
    view->setProperty(property, true);
    view->installEventFilter(new ColumnWatcher(view, kind));
}

} // namespace

double FontWidthRatio(const QFont &font)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Example: letters whose advances sum to 364 pixels give 364 / 52 = 7.0 and a ratio of 7.0 /
    // 5.6 = 1.25; a font that measures zero falls back to 1.0.
    const double average = QFontMetricsF(font).horizontalAdvance(letters) / letters.size();
    return average > 0 ? average / kDesignAverageCharWidth : 1.0;
}

int ScaledColumnWidth(int designWidth, double ratio)
{
    // Rounded up so a column is never narrower than its scaled width: 90 at ratio 1.25 gives
    // 112.5, set as 113.
    return int(std::ceil(designWidth * ratio));
}

int CellWidthNeeded(const QAbstractItemView *view, const QModelIndex &index)
{
    const int margin = textMargin(view);
    const QString text = index.data(Qt::DisplayRole).toString();
    // Example: text with an advance of 17.2 and a focus margin metric of 2 gives margin 3 and 18 +
    // 6 = 24; empty text needs nothing for itself. A 16-pixel icon adds 16 + 6 = 22, and the frame
    // allowance below makes 50.
    int needed = text.isEmpty() ? 0 : int(std::ceil(QFontMetricsF(view->font()).horizontalAdvance(text))) + 2 * margin;
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.isValid() && !decoration.value<QIcon>().isNull())
        needed += view->iconSize().isValid()
                      ? view->iconSize().width() + 2 * margin
                      : view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view) + 2 * margin;
    // The progress cell draws inside a frame 2 pixels in from each side.
    return needed + 4;
}

bool CellTextIsCut(const QAbstractItemView *view, const QModelIndex &index)
{
    // Empty cells never count as cut, whatever their icon needs.
    if (index.data(Qt::DisplayRole).toString().isEmpty())
        return false;
    return CellWidthNeeded(view, index) > view->visualRect(index).width();
}

void ApplyItemsGridColumnWidths(QTableView *view)
{
    const double ratio = FontWidthRatio(view->font());
    // The 1-based number of the rightmost column not hidden; stays 0 when all are hidden.
    int last = 0;
    for (int number = 1; number <= ItemCol::Count; ++number)
        if (!view->isColumnHidden(number - 1))
            last = number;
    QHeaderView *header = view->horizontalHeader();
    // Stretching is off while widths are set so setColumnWidth acts on the last shown section too,
    // and on again afterwards so that section fills what is left.
    header->setStretchLastSection(false);
    for (int number = 1; number <= ItemCol::Count; ++number) {
        const ItemColumnDef *def = ItemColumn(number);
        if (!def->shown || def->width <= 0)
            continue;
        // The last column stretches over what the others leave; its short
        // state texts need no more than half its design width.
        const int design = number == last ? def->width / 2 : def->width;
        view->setColumnWidth(number - 1, ScaledColumnWidth(design, ratio));
    }
    header->setStretchLastSection(true);
    watchFont(view, ColumnWatcher::Kind::ItemsGrid);
}

void ApplyGridInfoColumnWidths(QTableView *view)
{
    const QFontMetricsF metrics(view->font());
    double longest = metrics.horizontalAdvance(QStringLiteral("Property"));
    for (const QString &name : GridInfoModel::PropertyNames())
        longest = std::max(longest, metrics.horizontalAdvance(name));
    // The "Property" header text is measured as well, so the column never cuts its own header; the
    // same margins and frame allowance as CellWidthNeeded are added.
    view->setColumnWidth(0, int(std::ceil(longest)) + 2 * textMargin(view) + 4);
    view->horizontalHeader()->setStretchLastSection(true);
    watchFont(view, ColumnWatcher::Kind::GridInfo);
}

void InstallCutCellToolTips(QAbstractItemView *view)
{
    // The watcher is parented to the view but filters the viewport's events, where tool tip events
    // arrive.
    view->viewport()->installEventFilter(new ColumnWatcher(view, ColumnWatcher::Kind::ToolTips));
}
