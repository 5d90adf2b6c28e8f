#pragma once

#include <QColor>

class QTableView;
class cGridInfoModel;
class cItemsGrid;
class cProgressDelegate;

// Puts the items grid on a table view: the model and its selection, the
// shown columns with their widths (the others hidden), rows 28 pixels high,
// whole-row and multi-row selection, and the progress cell drawing in the
// application colour. Returns the delegate (owned by the view) so the colour
// can change later.
cProgressDelegate *SetUpItemsGridView(QTableView *view, cItemsGrid *grid, const QColor &applicationColor);

// Puts the information panel's model on its view: columns "Property" and
// "Value" 100 pixels wide, rows 20 pixels high, grid lines, no header
// buttons.
void SetUpGridInfoView(QTableView *view, cGridInfoModel *model);
