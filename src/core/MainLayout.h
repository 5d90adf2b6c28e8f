#pragma once

#include <QRect>

// The main window's layout arithmetic, apart from the widgets: from the
// window's outer size and the view flags to the rectangle of every part.
// All values are twips (15 to the pixel); rectangles of the parts inside
// picButtom and PicControl are relative to those panels, the others to the
// window's client area.
struct MainLayoutInput
{
    int width = 14205;  // window outer width
    int height = 7935;  // window outer height
    bool listsTree = false;     // g_lListsTree == 1
    bool displayTitle = false;  // option chkDisplayTitle
    bool displayPlayer = false; // option chkDisplayPlayer
    bool gridHasRows = false;
    bool emptyMsgVisible = false; // the empty-list panel's state before

    int treeLeft = 0;
    int treeWidth = 2535;       // as last set by the splitter
    int toolbarTop = 120;       // T: top of cToolbarHost1
    int toolbarHeight = 900;    // H: 600 compact, 900 large
    int statusHeight = 375;     // S
    int bottomHeight = 2415;    // picButtom
    int picControlWidth = 3615; // PicControl
    int picTitleProjectHeight = 375;
    int resizerWidth = 100;
    int editScenWidth = 975;    // cmdEditScen
    int selectPathWidth = 975;  // cmdSelectPath
    int linkWidth = 1800;       // the two links
    int linkIconWidth = 240;
    int emptyMsgWidth = 3615;
    int emptyMsgHeight = 735;
    // Preview area inside PicControl.
    int playerTop = 60;
    int playerHeight = 2415;        // picScreen
    int playerToolbarTop = 2805;    // cToolbarHostPlayer
    int playerToolbarHeight = 500;
};

struct MainLayout
{
    bool treeVisible = false;
    bool titleVisible = false;   // picTitle and picTitleProject (project strip also needs the tree)
    bool playerVisible = false;  // picScreen, player tool bar, position labels, slider
    bool emptyMsgVisible = false;
    bool picTitleProjectVisible = false;

    QRect tree;            // cTreeView1
    QRect resizer;         // picResizer
    QRect treeControl;     // froTreeControl (top and width; height kept)
    QRect picTitleProject;
    QRect picTitle;
    QRect grid;            // cGrid1
    QRect picButtom;
    QRect picControl;      // PicControl
    QRect gridInfo;        // cGridInfo, inside PicControl
    QRect emptyMsg;        // picEmptyMsg
    // Inside picButtom.
    int lineRight = 0;     // Line2 and Line3 end here
    QRect txtToPath;       // left and width (top and height kept)
    QRect cboScens;
    int cmdSelectPathLeft = 0;
    int cmdEditScenLeft = 0;
    QRect destinationLink; // lblOpenDestinationDestinationFolder
    QRect destinationIcon; // imgOpenDestFolder
    QRect scenarioLink;    // lblScenInfo
    QRect scenarioIcon;    // imgOpenProperties
};

// Where a part sits inside picButtom at design time (twips).
namespace MainLayoutDesign {
constexpr int kBoxesLeft = 120;
constexpr int kDestinationTop = 800;
constexpr int kScenarioTop = 1440;
constexpr int kLinkHeight = 240;
constexpr int kDestinationLinkTop = 555;
constexpr int kScenarioLinkTop = 1200;
constexpr int kEmptyMsgTopOffset = 600; // below the grid's top
}

MainLayout ComputeMainLayout(const MainLayoutInput &in);

// Tree width after the splitter bar is dropped at x (twips, coordinates of
// the control dropped on): on the grid or picButtom, or on the tree.
enum class SplitterDropTarget { Grid, Bottom, Tree, Other };
int SplitterTreeWidth(SplitterDropTarget target, int x, int treeLeft, int treeWidth);

// A window's outer rectangle fitted into the available screen area: never
// larger than the area, and moved inside it when any part lies outside.
QRect FitWindowIntoArea(const QRect &frame, const QRect &area);
