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
        // Destination and scenario boxes run almost the full window width.
        QCOMPARE(out.txtToPath.width(), 14205 - 975 - 900);
        QCOMPARE(out.cboScens.width(), 14205 - 975 - 900);
        QCOMPARE(out.cmdSelectPathLeft, 120 + out.txtToPath.width() + 40);
        QCOMPARE(out.picButtom.left(), 20);
        QCOMPARE(out.grid.width(), 14205 - (3615 + 400));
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
        QCOMPARE(out.txtToPath.width(), 14205 - 975 - 900 - 2535);
        QCOMPARE(out.picTitleProject.width(), 2535);
        QCOMPARE(out.picTitleProject.top(), 120 + 900);
        QCOMPARE(out.tree.top(), out.grid.top());
        QCOMPARE(out.tree.height(), out.grid.height() + 2415 - 375 - 60);
        QCOMPARE(out.treeControl.top(), out.tree.top() + out.tree.height() - 40);
    }

    void verticalArithmetic_data()
    {
        QTest::addColumn<bool>("title");
        QTest::addColumn<int>("toolbar");
        QTest::addColumn<int>("gridTop");
        QTest::addColumn<int>("gridHeight");
        QTest::newRow("large tool bar, no title") << false << 900 << 1060 << 7935 - (900 + 2415 + 375 + 740);
        QTest::newRow("compact tool bar, title") << true << 600 << 1135 << 7935 - (600 + 375 + 2415 + 375 + 740);
    }

    void verticalArithmetic()
    {
        QFETCH(bool, title);
        QFETCH(int, toolbar);
        QFETCH(int, gridTop);
        QFETCH(int, gridHeight);
        MainLayoutInput in;
        in.displayTitle = title;
        in.toolbarHeight = toolbar;
        const MainLayout out = ComputeMainLayout(in);
        QCOMPARE(out.grid.top(), gridTop);
        QCOMPARE(out.grid.height(), gridHeight);
        QCOMPARE(out.picButtom.top(), gridTop + gridHeight + 20);
        QCOMPARE(out.picTitle.height(), title ? 375 : 0);
        QCOMPARE(out.picControl.top(), gridTop);
        QCOMPARE(out.picControl.height(), gridHeight - 20);
        QCOMPARE(out.picControl.left(), out.grid.left() + out.grid.width() + 40);
        QCOMPARE(out.picButtom.width(), out.grid.width() + 3615);
        QCOMPARE(out.picTitle.width(), out.picButtom.width());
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
        MainLayout out = ComputeMainLayout(in);
        QVERIFY(!out.playerVisible);
        QCOMPARE(out.gridInfo.top(), 0);
        QCOMPARE(out.gridInfo.height(), 7935 - (0 + 2415 + 375 + 900 + 900));
        in.displayPlayer = true;
        out = ComputeMainLayout(in);
        QVERIFY(out.playerVisible);
        QCOMPARE(out.gridInfo.top(), 2805 + 500 + 80);
        QCOMPARE(out.gridInfo.height(), 7935 - (2415 + 500 + 2415 + 375 + 900 + 940));
    }

    void tinyWindowGivesNoNegativeSizes()
    {
        MainLayoutInput in;
        in.width = 1000;
        in.height = 1000;
        in.listsTree = true;
        const MainLayout out = ComputeMainLayout(in);
        for (const QRect &r : {out.grid, out.tree, out.gridInfo, out.txtToPath, out.picControl})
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
