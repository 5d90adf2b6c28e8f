#include "core/MainLayout.h"

#include <QtTest>

class TestMainLayout : public QObject
{
    Q_OBJECT

private slots:
    void withoutTreeGridStartsAtTheLeftEdge()
    {
        MainLayoutInput in;
        in.listsTree = false;
        const MainLayout out = ComputeMainLayout(in);
        QVERIFY(!out.treeVisible);
        QVERIFY(!out.picTitleProjectVisible);
        QCOMPARE(out.grid.left(), 20);
        QCOMPARE(out.tree.width(), 0);
        QCOMPARE(out.resizer.width(), 0);
        QCOMPARE(out.picButtom.left(), 20);
        // The grid and the panel beside it take the width; the panel ends
        // 60 twips from the client area's right edge, and the bottom panel
        // ends with it.
        QCOMPARE(out.picControl.left(), out.grid.left() + out.grid.width() + 40);
        QCOMPARE(out.picControl.left() + out.picControl.width(), 14205 - 60);
        QCOMPARE(out.picButtom.left() + out.picButtom.width(), 14205 - 60);
        QCOMPARE(out.grid.width(), 14205 - (20 + 40 + 3615 + 60));
        // Destination and scenario boxes run the bottom panel's width: their
        // buttons end where the lines end, 120 twips from its right edge.
        QCOMPARE(out.lineRight, out.picButtom.width() - 120);
        QCOMPARE(out.txtToPath.width(), out.lineRight - 120 - 40 - 975);
        QCOMPARE(out.cboScens.width(), out.txtToPath.width());
        QCOMPARE(out.cmdSelectPathLeft, 120 + out.txtToPath.width() + 40);
        QCOMPARE(out.cmdEditScenLeft, out.cmdSelectPathLeft);
        QCOMPARE(out.destinationLink.left() + out.destinationLink.width(), 120 + out.txtToPath.width());
    }

    void withTreeGridFollowsTreeAndSplitter()
    {
        MainLayoutInput in;
        in.listsTree = true;
        in.displayTitle = true;
        const MainLayout out = ComputeMainLayout(in);
        QVERIFY(out.treeVisible && out.picTitleProjectVisible);
        QCOMPARE(out.grid.left(), 2535 + 100 + 20);
        QCOMPARE(out.resizer.left(), 2535 + 20);
        QCOMPARE(out.grid.width(), 14205 - (2535 + 100 + 20 + 40 + 3615 + 60));
        QCOMPARE(out.picTitleProject.width(), 2535);
        QCOMPARE(out.picTitleProject.top(), 120 + 900);
        QCOMPARE(out.tree.top(), out.grid.top());
        QCOMPARE(out.tree.height(), out.grid.height() + 2355 - 375 - 60);
        QCOMPARE(out.treeControl.top(), out.tree.top() + out.tree.height() - 40);
    }

    // From the top: tool bar, title band, grid; from the bottom: the status
    // bar, and the bottom panel 30 twips above it. The grid takes what is
    // between them, so no band of empty space is left above the status bar.
    void verticalArithmetic_data()
    {
        QTest::addColumn<bool>("title");
        QTest::addColumn<int>("toolbar");
        QTest::addColumn<int>("gridTop");
        QTest::newRow("large tool bar, no title") << false << 900 << 1060;
        QTest::newRow("compact tool bar, title") << true << 600 << 1135;
    }

    void verticalArithmetic()
    {
        QFETCH(bool, title);
        QFETCH(int, toolbar);
        QFETCH(int, gridTop);
        MainLayoutInput in;
        in.displayTitle = title;
        in.toolbarHeight = toolbar;
        const MainLayout out = ComputeMainLayout(in);
        QCOMPARE(out.grid.top(), gridTop);
        QCOMPARE(out.picButtom.top() + out.picButtom.height(), 7935 - 375 - 30);
        QCOMPARE(out.picButtom.height(), 2355);
        QCOMPARE(out.grid.height(), out.picButtom.top() - 20 - gridTop);
        QCOMPARE(out.picTitle.height(), title ? 375 : 0);
        QCOMPARE(out.picControl.top(), gridTop);
        QCOMPARE(out.picControl.height(), out.grid.height() - 20);
        QCOMPARE(out.picTitle.width(), out.picButtom.width());
    }

    // The layout is a function of the client area alone: the same client
    // size gives the same layout whatever frame the window manager adds.
    void clientAreaAloneDecides()
    {
        MainLayoutInput in;
        in.displayPlayer = true;
        const MainLayout a = ComputeMainLayout(in);
        in.height += 375;
        const MainLayout b = ComputeMainLayout(in);
        QCOMPARE(b.grid.height(), a.grid.height() + 375);
        QCOMPARE(b.picButtom.top(), a.picButtom.top() + 375);
        QCOMPARE(b.grid.top(), a.grid.top());
    }
    void emptyPanelHiddenInShortWindows_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("visible");
        QTest::newRow("short, empty list") << 5999 << false << true << false;
        QTest::newRow("tall again, empty list") << 6000 << false << false << true;
        QTest::newRow("tall, list with rows stays hidden") << 8000 << true << false << false;
        QTest::newRow("tall, rows leave it unchanged") << 8000 << true << true << true;
    }

    void emptyPanelHiddenInShortWindows()
    {
        QFETCH(int, height);
        QFETCH(bool, rows);
        QFETCH(bool, before);
        QFETCH(bool, visible);
        MainLayoutInput in;
        in.height = height;
        in.gridHasRows = rows;
        in.emptyMsgVisible = before;
        const MainLayout out = ComputeMainLayout(in);
        QCOMPARE(out.emptyMsgVisible, visible);
        QCOMPARE(out.emptyMsg.left(), out.grid.left() + out.grid.width() / 2 - 3615 / 2 + 200);
    }

    void playerOffInfoGridTakesTheWholePanel()
    {
        MainLayoutInput in;
        in.displayPlayer = false;
        const MainLayout out = ComputeMainLayout(in);
        QVERIFY(!out.playerVisible);
        QCOMPARE(out.gridInfo, QRect(0, 0, 3615, out.picControl.height()));
    }

    // With the player: the video area, the slider with the time at its
    // right, the buttons' row, then the information grid down to the
    // panel's bottom. Nothing overlaps; the grid keeps room for its header
    // and first three rows by taking height from the video area, which is
    // never taller than designed nor shorter than its minimum.
    void playerPartsStackWithoutOverlap_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("screenHeight");
        QTest::newRow("default window") << 7935 << -1;
        QTest::newRow("tall window: designed video height") << 12000 << 2415;
        QTest::newRow("short window: smallest video") << 6000 << 900;
    }
    void playerPartsStackWithoutOverlap()
    {
        QFETCH(int, height);
        QFETCH(int, screenHeight);
        MainLayoutInput in;
        in.height = height;
        in.displayPlayer = true;
        const MainLayout out = ComputeMainLayout(in);
        QVERIFY(out.playerVisible);
        QCOMPARE(out.picScreen.left(), 60);
        QCOMPARE(out.picScreen.width(), 3495);
        if (screenHeight > 0)
            QCOMPARE(out.picScreen.height(), screenHeight);
        QCOMPARE(out.slider.top(), out.picScreen.bottom() + 1 + 30);
        QCOMPARE(out.timeText.top(), out.slider.top());
        QCOMPARE(out.timeText.left() + out.timeText.width(), 3615 - 60);
        QCOMPARE(out.timeText.width(), in.timeWidth);
        QVERIFY(out.slider.right() < out.timeText.left());
        QCOMPARE(out.playerToolbar.top(), out.slider.bottom() + 1 + 30);
        QCOMPARE(out.playerToolbar.size(), QSize(in.playerToolbarWidth, in.playerToolbarHeight));
        QVERIFY(out.gridInfo.top() > out.playerToolbar.bottom());
        QCOMPARE(out.gridInfo.top() + out.gridInfo.height(), out.picControl.height());
        if (screenHeight != 900)
            QVERIFY(out.gridInfo.height() >= in.infoHeaderHeight + 3 * in.infoRowHeight);
        if (screenHeight == -1) {
            // The default window gives the grid exactly its first rows.
            QVERIFY(out.picScreen.height() < 2415 && out.picScreen.height() > 900);
            QVERIFY(out.gridInfo.height() < in.infoHeaderHeight + 4 * in.infoRowHeight);
        }
    }

    void tinyWindowGivesNoNegativeSizes()
    {
        MainLayoutInput in;
        in.width = 1000;
        in.height = 1000;
        in.listsTree = true;
        in.displayPlayer = true;
        const MainLayout out = ComputeMainLayout(in);
        for (const QRect &r : {out.grid, out.tree, out.gridInfo, out.txtToPath, out.picControl, out.slider, out.picScreen})
            QVERIFY(r.width() >= 0 && r.height() >= 0);
    }

    void splitterDrop()
    {
        QCOMPARE(SplitterTreeWidth(SplitterDropTarget::Grid, 500, 0, 2535), 500 + 2535 - 60);
        QCOMPARE(SplitterTreeWidth(SplitterDropTarget::Bottom, 300, 0, 2535), 300 + 2535 - 60);
        QCOMPARE(SplitterTreeWidth(SplitterDropTarget::Tree, 900, 0, 2535), 1000);
        QCOMPARE(SplitterTreeWidth(SplitterDropTarget::Tree, 1800, 0, 2535), 1680);
        QCOMPARE(SplitterTreeWidth(SplitterDropTarget::Other, 1800, 0, 2535), 2535);
    }

    // A restored window never exceeds the screen's available area and never
    // lies outside it; a window that fits stays where it is.
    void windowFitsTheScreen_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("fitted");
        const QRect small(0, 0, 800, 600);
        QTest::newRow("fits, unchanged") << QRect(50, 40, 700, 500) << small << QRect(50, 40, 700, 500);
        QTest::newRow("stored size larger than the screen") << QRect(100, 50, 1600, 1200) << small << small;
        QTest::newRow("too wide only") << QRect(0, 20, 947, 529) << small << QRect(0, 20, 800, 529);
        QTest::newRow("status bar below the screen") << QRect(10, 300, 700, 500) << small << QRect(10, 100, 700, 500);
        QTest::newRow("off to the left and above") << QRect(-900, -700, 700, 500) << small << QRect(0, 0, 700, 500);
        QTest::newRow("panel on top of the area")
            << QRect(0, 0, 700, 700) << QRect(0, 32, 800, 568) << QRect(0, 32, 700, 568);
        QTest::newRow("second screen") << QRect(3000, 0, 900, 700) << QRect(1920, 0, 1280, 1024)
                                       << QRect(2300, 0, 900, 700);
        QTest::newRow("no screen known") << QRect(5, 5, 100, 100) << QRect() << QRect(5, 5, 100, 100);
    }

    void windowFitsTheScreen()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, area);
        QFETCH(QRect, fitted);
        QCOMPARE(FitWindowIntoArea(frame, area), fitted);
    }
};

QTEST_GUILESS_MAIN(TestMainLayout)
#include "tst_mainlayout.moc"
