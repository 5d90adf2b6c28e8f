#pragma once

#include <QFont>

class QAbstractItemView;
class QModelIndex;
class QTableView;

// Column widths that stay readable at any font and scale. The grids' design
// widths were measured for an 8-point Tahoma; they are scaled by the ratio
// of the view's font to that font, measured as the mean advance of the
// letters A-Z and a-z.

// The mean letter advance of 8-point Tahoma at 96 dpi, in pixels.
constexpr double kDesignAverageCharWidth = 5.6;

// The ratio of the font's mean letter advance to the design font's.
double FontWidthRatio(const QFont &font);
// A design width (pixels) at that ratio, rounded up.
int ScaledColumnWidth(int designWidth, double ratio);

// The pixels a cell needs to show its text uncut in the view: text advance,
// the style's text margins, and its icon when it has one.
int CellWidthNeeded(const QAbstractItemView *view, const QModelIndex &index);
// True when the cell's text does not fit its column.
bool CellTextIsCut(const QAbstractItemView *view, const QModelIndex &index);

// The items grid's shown columns at their design widths scaled to the view's
// font; the last shown column takes the remaining width (at least half its
// scaled design width). Applied again when the view's font changes.
void ApplyItemsGridColumnWidths(QTableView *view);
// The information panel: its "Property" column as wide as the longest label,
// the "Value" column the rest.
void ApplyGridInfoColumnWidths(QTableView *view);

// Shows a cell's full text as its tool tip when the cell cuts it, and no
// tool tip otherwise. Owned by the view.
void InstallCutCellToolTips(QAbstractItemView *view);
