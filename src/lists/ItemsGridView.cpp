/*
 * Prepares the two table views of the lists window: the items grid view shares the grid's model
 * and selection model, selects whole rows, allows several at once and never edits. It takes column
 * visibility and widths from the column table and draws through a progress delegate. The grid
 * information view gets two fixed 100-pixel columns.
 */
#include "lists/ItemsGridView.h"

#include "lists/GridInfo.h"
#include "lists/ItemsGrid.h"
#include "lists/ProgressDelegate.h"

#include <QHeaderView>
#include <QTableView>

cProgressDelegate *SetUpItemsGridView(QTableView *view, cItemsGrid *grid, const QColor &applicationColor)
{
    view->setModel(grid->model());
    view->setSelectionModel(grid->selectionModel());
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(28);
    // Column numbers are 1-based and view sections 0-based; a width of 0 keeps the view's default
    // width.
    for (int number = 1; number <= ItemCol::Count; ++number) {
        const ItemColumnDef *def = ItemColumn(number);
        view->setColumnHidden(number - 1, !def->shown);
        if (def->width > 0)
            view->setColumnWidth(number - 1, def->width);
    }
    // Parented to the view, so the view owns it; it is returned so the caller can reach it
    // afterwards.
    auto *delegate = new cProgressDelegate(view);
    delegate->setBarColor(applicationColor);
    view->setItemDelegate(delegate);
    return delegate;
}

void SetUpGridInfoView(QTableView *view, cGridInfoModel *model)
{
    view->setModel(model);
    view->setShowGrid(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(20);
    view->horizontalHeader()->setSectionsClickable(false);
    view->setColumnWidth(0, 100);
    view->setColumnWidth(1, 100);
}
