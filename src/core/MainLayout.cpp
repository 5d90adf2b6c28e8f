#include "core/MainLayout.h"

#include <algorithm>

namespace {

using namespace MainLayoutDesign;

// A rectangle whose negative sizes are taken as 0: a part that cannot take
// the size keeps no negative extent.
QRect box(int left, int top, int width, int height)
{
    return QRect(left, top, std::max(0, width), std::max(0, height));
}

void placeRightPanel(const MainLayoutInput &in, int titleHeight, MainLayout &out)
{
    const int S = in.statusHeight;
    const int H = in.toolbarHeight;
    int infoTop = 0;
    int infoHeight = 0;
    if (in.displayPlayer) {
        infoTop = in.playerToolbarTop + in.playerToolbarHeight + 80;
        infoHeight = in.height - (in.playerHeight + in.playerToolbarHeight + in.bottomHeight + S + H + 940 + titleHeight);
    } else {
        infoHeight = in.height - (titleHeight + in.bottomHeight + S + H + 900);
    }
    out.gridInfo = box(0, infoTop, in.picControlWidth, infoHeight);
}

void placeBottomPanel(const MainLayoutInput &in, int treeWidth, MainLayout &out)
{
    const int W = in.width;
    out.lineRight = W - 600;
    out.cboScens = box(kBoxesLeft, kScenarioTop, W - in.editScenWidth - 900 - treeWidth, 0);
    out.txtToPath = box(kBoxesLeft, kDestinationTop, W - in.selectPathWidth - 900 - treeWidth, 0);
    out.cmdSelectPathLeft = out.txtToPath.left() + out.txtToPath.width() + 40;
    out.cmdEditScenLeft = out.cmdSelectPathLeft;
    const int destRight = out.txtToPath.left() + out.txtToPath.width();
    const int scenRight = out.cboScens.left() + out.cboScens.width();
    out.destinationLink = box(destRight - in.linkWidth, kDestinationLinkTop, in.linkWidth, kLinkHeight);
    out.scenarioLink = box(scenRight - in.linkWidth, kScenarioLinkTop, in.linkWidth, kLinkHeight);
    out.destinationIcon = box(out.destinationLink.left() - 60 - in.linkIconWidth, kDestinationLinkTop, in.linkIconWidth,
                              kLinkHeight);
    out.scenarioIcon = box(out.scenarioLink.left() - 60 - in.linkIconWidth, kScenarioLinkTop, in.linkIconWidth,
                           kLinkHeight);
}

} // namespace

MainLayout ComputeMainLayout(const MainLayoutInput &in)
{
    MainLayout out;
    const int H = in.toolbarHeight;
    const int S = in.statusHeight;
    const int W = in.width;
    out.treeVisible = in.listsTree;
    const int treeWidth = in.listsTree ? in.treeWidth : 0;
    const int resizerWidth = in.listsTree ? in.resizerWidth : 0;
    out.titleVisible = in.displayTitle;
    const int titleHeight = in.displayTitle ? 375 : 0;
    out.playerVisible = in.displayPlayer;
    placeRightPanel(in, titleHeight, out);

    const int titleTop = in.toolbarTop + H;
    const int gridTop = H + titleHeight + 160;
    const int gridHeight = in.height - (H + titleHeight + in.bottomHeight + S + 740);
    const int gridLeft = in.treeLeft + treeWidth + resizerWidth + 20;
    const int gridWidth = W - (treeWidth + in.picControlWidth + resizerWidth + 400);
    out.grid = box(gridLeft, gridTop, gridWidth, gridHeight);
    const int bottomWidth = out.grid.width() + in.picControlWidth;
    out.picButtom = box(gridLeft, gridTop + out.grid.height() + 20, bottomWidth, in.bottomHeight);
    out.picTitle = box(gridLeft, titleTop, bottomWidth, titleHeight);
    out.picTitleProject = box(in.treeLeft, titleTop, treeWidth, in.picTitleProjectHeight);
    out.picTitleProjectVisible = in.displayTitle && in.listsTree;
    placeBottomPanel(in, treeWidth, out);

    out.picControl = box(gridLeft + out.grid.width() + 40, gridTop, in.picControlWidth, out.grid.height() - 20);
    out.resizer = box(in.treeLeft + treeWidth + 20, gridTop, resizerWidth, out.grid.height() + in.bottomHeight);
    const int treeHeight = out.grid.height() + in.bottomHeight - in.picTitleProjectHeight - 60;
    out.tree = box(in.treeLeft, gridTop, treeWidth, treeHeight);
    out.treeControl = box(in.treeLeft, gridTop + out.tree.height() - 40, treeWidth, 0);

    const int emptyLeft = gridLeft + out.grid.width() / 2 - in.emptyMsgWidth / 2 + 200;
    out.emptyMsg = box(emptyLeft, gridTop + kEmptyMsgTopOffset, in.emptyMsgWidth, in.emptyMsgHeight);
    if (in.height < 6000)
        out.emptyMsgVisible = false;
    else
        out.emptyMsgVisible = in.gridHasRows ? in.emptyMsgVisible : true;
    return out;
}

int SplitterTreeWidth(SplitterDropTarget target, int x, int treeLeft, int treeWidth)
{
    switch (target) {
    case SplitterDropTarget::Grid:
    case SplitterDropTarget::Bottom:
        return x + treeLeft + treeWidth - 60;
    case SplitterDropTarget::Tree:
        return x < 1000 ? 1000 : x + treeLeft - 120;
    default:
        return treeWidth;
    }
}

QRect FitWindowIntoArea(const QRect &frame, const QRect &area)
{
    if (area.isEmpty())
        return frame;
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() - fitted.height() + 1));
    return fitted;
}
