#pragma once

#include <QColor>

class QTableView;
class GridInfoModel;
class ItemsGrid;
class ProgressDelegate;

// Puts the items grid on a table view: the model and its selection, the
// shown columns with their widths scaled to the font (the others hidden; the
// last shown one takes the remaining width; a cut cell shows its full text
// as tool tip), rows 28 pixels high,
// whole-row and multi-row selection, and the progress cell drawing in the
// application colour. Returns the delegate (owned by the view) so the colour
// can change later.
ProgressDelegate *SetUpItemsGridView(QTableView *view, ItemsGrid *grid, const QColor &applicationColor);

// Puts the information panel's model on its view: "Property" as wide as
// its longest label, "Value" the rest, rows 20 pixels high, grid lines, no
// header buttons; a cut value shows its full text as tool tip.
void SetUpGridInfoView(QTableView *view, GridInfoModel *model);
