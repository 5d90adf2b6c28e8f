/*
 * Wires the items grid and the information panel to their table views: models, selection, row
 * heights, column widths and cut-cell tool tips, plus the icon provider the items model asks for
 * its decoration data. The items grid gets a ProgressDelegate parented to the view, which is
 * returned for later colour changes.
 */
#include "lists/ui/ItemsGridView.h"

#include "lists/ItemsGrid.h"
#include "lists/ui/GridColumnWidths.h"
#include "lists/ui/GridInfoModel.h"
#include "lists/ui/ProgressDelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QStyle>
#include <QTableView>

namespace {

// The icon of an icon number: theme icons with a style fallback.
QIcon IconForNumber(int number)
{
    const char *theme = nullptr;
    QStyle::StandardPixmap fallback = QStyle::SP_FileIcon;
    switch (number) {
    case ItemIcon::Video:
        theme = "video-x-generic";
        fallback = QStyle::SP_MediaPlay;
        break;
    case ItemIcon::Audio:
        theme = "audio-x-generic";
        fallback = QStyle::SP_MediaVolume;
        break;
    case ItemIcon::Marked:
        theme = "emblem-default";
        fallback = QStyle::SP_DialogApplyButton;
        break;
    default:
        return QIcon();
    }
    // One icon per number, kept for the life of the process; an icon whose theme lookup and
    // fallback both fail stays null and is looked up again on the next call.
    static QIcon cache[4];
    QIcon &icon = cache[number];
    if (icon.isNull())
        icon = QIcon::fromTheme(QLatin1String(theme));
    // The style fallback needs a QApplication, so a non-widget application gets no icon.
    if (icon.isNull() && qobject_cast<QApplication *>(QCoreApplication::instance()))
        icon = QApplication::style()->standardIcon(fallback);
    return icon;
}

QVariant ItemIconData(int number)
{
    const QIcon icon = IconForNumber(number);
    // A null icon becomes an empty QVariant, so the cell reports no decoration and CellWidthNeeded
    // adds no icon width.
    return icon.isNull() ? QVariant() : QVariant(icon);
}

} // namespace

ProgressDelegate *SetUpItemsGridView(QTableView *view, ItemsGrid *grid, const QColor &applicationColor)
{
    // Set before the model reaches the view, so the first paint already has icons.
    ItemsModel::SetIconProvider(&ItemIconData);
    view->setModel(grid->model());
    // The view shares the grid's selection model, so the grid's selected row follows clicks in the
    // view.
    view->setSelectionModel(grid->selectionModel());
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(28);
    // Columns are hidden before the widths are applied, because ApplyItemsGridColumnWidths finds
    // the last shown column from the hidden state.
    for (int number = 1; number <= ItemCol::Count; ++number)
        view->setColumnHidden(number - 1, !ItemColumn(number)->shown);
    ApplyItemsGridColumnWidths(view);
    InstallCutCellToolTips(view);
    auto *delegate = new ProgressDelegate(view);
    delegate->setBarColor(applicationColor);
    view->setItemDelegate(delegate);
    return delegate;
}

void SetUpGridInfoView(QTableView *view, GridInfoModel *model)
{
    view->setModel(model);
    view->setShowGrid(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(20);
    view->horizontalHeader()->setSectionsClickable(false);
    // Runs after setModel so the widths apply to the model's columns.
    ApplyGridInfoColumnWidths(view);
    InstallCutCellToolTips(view);
}
