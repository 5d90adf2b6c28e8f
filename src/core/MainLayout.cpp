#include "core/MainLayout.h"

#include <algorithm>

namespace {

using namespace MainLayoutDesign;

// Gaps (twips): between the grid and the panels beside and below it, at
// the client area's right edge, above the status bar, and inside PicControl.
constexpr int kGridGap = 20;
constexpr int kPanelGap = 40;
constexpr int kRightMargin = 60;
constexpr int kStatusGap = 30;
constexpr int kPlayerMargin = 60;
constexpr int kPlayerRowGap = 30;
constexpr int kInfoGap = 60;
constexpr int kInfoFrame = 30;

// A rectangle whose negative sizes are taken as 0: a part that cannot take
// the size keeps no negative extent.
QRect box(int left, int top, int width, int height)
{
    return QRect(left, top, std::max(0, width), std::max(0, height));
}

// PicControl's parts: the video area on top, the slider with the time
// beside it, the player's buttons, and the information grid below them
// down to the panel's bottom. The video area is at most its designed
// height and gives up what the grid needs to show its first rows.
void placeRightPanel(const MainLayoutInput &in, MainLayout &out)
{
    const int width = out.picControl.width();
    const int height = out.picControl.height();
    if (!in.displayPlayer) {
        out.gridInfo = box(0, 0, width, height);
        return;
    }
    const int controls = kPlayerMargin + kPlayerRowGap + kSliderHeight + kPlayerRowGap + in.playerToolbarHeight + kInfoGap;
    const int infoRows = in.infoHeaderHeight + kInfoRows * in.infoRowHeight + in.infoScrollBarHeight + kInfoFrame;
    const int screenHeight = std::clamp(height - controls - infoRows, kMinScreenHeight, kScreenHeight);
    const int inner = width - 2 * kPlayerMargin;
    out.picScreen = box(kPlayerMargin, kPlayerMargin, inner, screenHeight);
    const int sliderTop = out.picScreen.top() + screenHeight + kPlayerRowGap;
    out.timeText = box(width - kPlayerMargin - in.timeWidth, sliderTop, in.timeWidth, kSliderHeight);
    out.slider = box(kPlayerMargin, sliderTop, inner - in.timeWidth - kPlayerMargin, kSliderHeight);
    const int toolbarTop = sliderTop + kSliderHeight + kPlayerRowGap;
    out.playerToolbar = box(kPlayerMargin, toolbarTop, std::min(in.playerToolbarWidth, inner), in.playerToolbarHeight);
    const int infoTop = toolbarTop + in.playerToolbarHeight + kInfoGap;
    out.gridInfo = box(0, infoTop, width, height - infoTop);
}

// picButtom's rows: the boxes end with their buttons where the lines end,
// the links sit right-aligned above the boxes.
void placeBottomPanel(const MainLayoutInput &in, MainLayout &out)
{
    const int width = out.picButtom.width();
    out.lineRight = width - kBoxesLeft;
    out.txtToPath = box(kBoxesLeft, kDestinationTop, out.lineRight - kBoxesLeft - 40 - in.selectPathWidth, 0);
    out.cboScens = box(kBoxesLeft, kScenarioTop, out.lineRight - kBoxesLeft - 40 - in.editScenWidth, 0);
    out.cmdSelectPathLeft = out.txtToPath.left() + out.txtToPath.width() + 40;
    out.cmdEditScenLeft = out.cboScens.left() + out.cboScens.width() + 40;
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

    // Top down: tool bar, title band, grid; bottom up: status bar, picButtom.
    // The grid takes the height between them, PicControl stands beside it.
    const int titleTop = in.toolbarTop + H;
    const int gridTop = H + titleHeight + 160;
    const int bottomTop = in.height - S - kStatusGap - in.bottomHeight;
    const int gridHeight = bottomTop - kGridGap - gridTop;
    const int gridLeft = in.treeLeft + treeWidth + resizerWidth + kGridGap;
    const int gridWidth = W - (gridLeft + kPanelGap + in.picControlWidth + kRightMargin);
    out.grid = box(gridLeft, gridTop, gridWidth, gridHeight);
    const int bottomWidth = out.grid.width() + kPanelGap + in.picControlWidth;
    out.picButtom = box(gridLeft, out.grid.top() + out.grid.height() + kGridGap, bottomWidth, in.bottomHeight);
    out.picTitle = box(gridLeft, titleTop, bottomWidth, titleHeight);
    out.picTitleProject = box(in.treeLeft, titleTop, treeWidth, in.picTitleProjectHeight);
    out.picTitleProjectVisible = in.displayTitle && in.listsTree;
    placeBottomPanel(in, out);

    out.picControl = box(gridLeft + out.grid.width() + kPanelGap, gridTop, in.picControlWidth,
                         out.grid.height() - kGridGap);
    placeRightPanel(in, out);
    out.resizer = box(in.treeLeft + treeWidth + 20, gridTop, resizerWidth, out.grid.height() + in.bottomHeight);
    const int treeHeight = out.grid.height() + in.bottomHeight - in.picTitleProjectHeight - 60;
    out.tree = box(in.treeLeft, gridTop, treeWidth, treeHeight);
    out.treeControl = box(in.treeLeft, gridTop + out.tree.height() - 40, treeWidth, 0);

    const int emptyLeft = gridLeft + out.grid.width() / 2 - in.emptyMsgWidth / 2 + 200;
    out.emptyMsg = box(emptyLeft, gridTop + kEmptyMsgTopOffset, in.emptyMsgWidth, in.emptyMsgHeight);
    if (!EmptyMsgFits(in.height))
        out.emptyMsgVisible = false;
    else
        out.emptyMsgVisible = in.gridHasRows ? in.emptyMsgVisible : true;
    return out;
}

bool EmptyMsgFits(int clientHeight)
{
    return clientHeight >= kEmptyMsgMinHeight;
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
