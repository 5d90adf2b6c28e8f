#pragma once

#include <QRect>

// The main window's layout arithmetic, apart from the widgets: from the
// window's client area and the view flags to the rectangle of every part.
// All values are twips (15 to the pixel); rectangles of the parts inside
// picButtom and PicControl are relative to those panels, the others to the
// window's client area.
//
// Only the client area counts, never the frame the window manager draws
// around it: the frame is unknown until some time after the window is
// shown, and a layout that used it would move as soon as it is known.
struct MainLayoutInput
{
    int width = 14205;  // client area width
    int height = 7935;  // client area height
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
    int bottomHeight = 2355;    // picButtom: its rows down to the Convert row
    int picControlWidth = 3615; // PicControl
    int picTitleProjectHeight = 375;
    int resizerWidth = 100;
    int editScenWidth = 975;    // cmdEditScen
    int selectPathWidth = 975;  // cmdSelectPath
    int linkWidth = 1800;       // the two links
    int linkIconWidth = 240;
    int emptyMsgWidth = 3615;
    int emptyMsgHeight = 735;
    // The preview player inside PicControl: the tool bar's and the time
    // labels' own sizes, and the rows of the information grid.
    int playerToolbarWidth = 2190;
    int playerToolbarHeight = 585;
    int timeWidth = 1500;        // lblPos, Label1 and lblTotal side by side
    int infoHeaderHeight = 345;  // cGridInfo's column headers
    int infoRowHeight = 300;     // one row of cGridInfo
    int infoScrollBarHeight = 0; // its horizontal scroll bar, when its columns need one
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
    // Inside PicControl.
    QRect picScreen;       // the video area (and cMoviePlayer1)
    QRect slider;          // Slider1
    QRect timeText;        // lblPos, Label1 and lblTotal, right of the slider
    QRect playerToolbar;   // cToolbarHostPlayer
    QRect gridInfo;        // cGridInfo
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

// Where a part sits at design time (twips).
namespace MainLayoutDesign {
constexpr int kBoxesLeft = 120;
constexpr int kDestinationTop = 800;
constexpr int kScenarioTop = 1440;
constexpr int kLinkHeight = 240;
constexpr int kDestinationLinkTop = 555;
constexpr int kScenarioLinkTop = 1200;
constexpr int kEmptyMsgTopOffset = 600; // below the grid's top
constexpr int kJobButtonsTop = 1920;    // the Convert row inside picButtom
constexpr int kJobButtonsHeight = 375;
// The preview's video area at its designed size; it gives up height (down
// to kMinScreenHeight) so the information grid keeps kInfoRows rows.
constexpr int kScreenWidth = 3495;
constexpr int kScreenHeight = 2415;
constexpr int kMinScreenHeight = 900;
constexpr int kSliderHeight = 300;
constexpr int kInfoRows = 3;
// Client heights below this hide the empty-list panel.
constexpr int kEmptyMsgMinHeight = 6000;
} // namespace MainLayoutDesign

MainLayout ComputeMainLayout(const MainLayoutInput &in);

// The empty-list panel shows only in a client area at least this tall
// (twips).
bool EmptyMsgFits(int clientHeight);

// Tree width after the splitter bar is dropped at x (twips, coordinates of
// the control dropped on): on the grid or picButtom, or on the tree.
enum class SplitterDropTarget { Grid, Bottom, Tree, Other };
int SplitterTreeWidth(SplitterDropTarget target, int x, int treeLeft, int treeWidth);

// A window's outer rectangle fitted into the available screen area: never
// larger than the area, and moved inside it when any part lies outside.
QRect FitWindowIntoArea(const QRect &frame, const QRect &area);
