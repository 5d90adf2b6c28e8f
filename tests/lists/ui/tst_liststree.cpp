/*
 * Tests ListsTree, which shows the list files of one folder as children of a root node in a
 * QTreeWidget and loads the selected list into an ItemsGrid. The tests cover the first open,
 * creating, removing and renaming lists, the root selection, and the signals sent to the panels.
 * The fixture wires a tree, grid, title label and progress bar into one ListsTree over a folder
 * inside a test environment. setTree builds the nodes, and OpenSelected or a node click loads a
 * list into the grid.
 */
#include "lists/ItemsGrid.h"
#include "lists/ui/ListsTree.h"
#include "lists/ui/g_frmDirProperties.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Returns an empty list when there is no root yet, since the loop checks Root on every pass.
QStringList childTexts(const ListsTree &lists)
{
    QStringList texts;
    for (int i = 0; lists.Root() && i < lists.Root()->childCount(); ++i)
        texts << lists.Root()->child(i)->text(0);
    return texts;
}

} // namespace

class TestListsTree : public QObject
{
    Q_OBJECT

private:
    // Member order matters. tree and grid come before lists, which takes their addresses in its
    // initializer, and folder is built from env, which is declared first.
    struct Fixture
    {
        TestEnvironment env;
        ScriptedDialogs dialogs;
        QTreeWidget tree;
        ItemsGrid grid;
        QLabel title;
        QProgressBar progress;
        ListsTree lists{&tree, &grid};
        QString folder = env.path(QStringLiteral("home/Main/"));

        Fixture()
        {
            // These are set before any test calls setTree, which reads the folder.
            lists.sFolder = folder;
            lists.lblListName = &title;
            lists.prgStatus = &progress;
            QDir().mkpath(folder);
        }
        QString source(const QString &name)
        {
            const QString path = env.path(name);
            // qFail records the failure, but the path is still returned to the caller.
            if (!TestFiles::writeBytes(path, "media"))
                QTest::qFail(qPrintable(QStringLiteral("cannot write ") + path), __FILE__, __LINE__);
            return path;
        }
        // A list file holding one item per source.
        void list(const QString &name, const QStringList &sources)
        {
            // Every record is marked and has type 2, a one-minute Time, the source's file name as
            // Item Name, and the full path as Source.
            QByteArray bytes;
            for (const QString &s : sources)
                bytes += "<ITEM><Inc>1</Inc><Type>2</Type><Item Name>" + QFileInfo(s).fileName().toUtf8()
                         + "</Item Name><Time>00:01:00</Time><Source>" + s.toUtf8() + "</Source></ITEM>";
            // Written straight into the lists folder with a closing CRLF.
            QVERIFY(TestFiles::writeBytes(folder + name, bytes + "\r\n"));
        }
    };

private slots:
    void emptyFolderGivesFirstListOpen()
    {
        Fixture f;
        QSignalSpy empty(&f.lists, &ListsTree::emptyListPanel);
        f.lists.setTree();
        // The folder exists but is empty, yet setTree still shows one new list under the root.
        QCOMPARE(childTexts(f.lists), QStringList{QStringLiteral("New Items List 1")});
        QCOMPARE(f.lists.Root()->text(0), QStringLiteral("Items Lists"));
        f.lists.OpenSelected();
        QCOMPARE(f.grid.sListFile, f.folder + QStringLiteral("New Items List 1.flst"));
        QVERIFY(QFile::exists(f.grid.sListFile));
        QCOMPARE(f.grid.Rows(), 0);
        QCOMPARE(f.title.text(), QStringLiteral("New Items List 1"));
        // For an empty list the panel signal is true, with the "audio items" hint.
        QCOMPARE(empty.last().at(0).toBool(), true);
        QCOMPARE(empty.last().at(1).toString(), QStringLiteral("Add or Drag and Drop audio items to here."));
        QVERIFY(f.progress.isHidden());
    }

    void firstListInSortedOrderOpens()
    {
        Fixture f;
        const QString a = f.source(QStringLiteral("a.avi"));
        const QString b = f.source(QStringLiteral("b.avi"));
        f.list(QStringLiteral("zoo.flst"), {a});
        f.list(QStringLiteral("Beta.flst"), {a, b});
        QSignalSpy empty(&f.lists, &ListsTree::emptyListPanel);
        QSignalSpy status(&f.grid, &ItemsGrid::statusText);
        QSignalSpy info(&f.grid, &ItemsGrid::infoPanelRefresh);
        f.lists.setTree();
        f.lists.OpenSelected();
        // "Beta" sorts before "zoo", so the two-item list is the one opened.
        QCOMPARE(childTexts(f.lists), QStringList({QStringLiteral("Beta"), QStringLiteral("zoo")}));
        QCOMPARE(f.grid.Rows(), 2);
        QCOMPARE(f.grid.SelectedRow(), 1);
        QCOMPARE(empty.last().at(0).toBool(), false);
        QCOMPARE(empty.last().at(1).toString(), QStringLiteral("Add or Drag and Drop files to here."));
        // Two items of one minute each give the two status texts in order, and the info panel
        // refresh carries true.
        QCOMPARE(status.at(0).at(1).toString(), QStringLiteral("2 Items."));
        QCOMPARE(status.at(1).at(1).toString(), QStringLiteral("Total Time Length: 00:02:00"));
        QCOMPARE(info.last().at(0).toBool(), true);

        // The root holds no items; nothing can be saved while it is selected.
        f.lists.cTreeView1_NodeClick(f.lists.Root());
        // Selecting the root empties the grid, and SaveGridToFile refuses while it is selected.
        QCOMPARE(f.grid.Rows(), 0);
        QVERIFY(!f.grid.SaveGridToFile());
        // Selects the first list again and reloads its two items.
        f.lists.EnsureListSelected();
        QCOMPARE(f.grid.sListFile, f.folder + QStringLiteral("Beta.flst"));
        QCOMPARE(f.grid.Rows(), 2);
    }

    void newListTakesNextFreeNumber()
    {
        Fixture f;
        QVERIFY(TestFiles::writeBytes(f.folder + QStringLiteral("New Items List 1.flst"), "\r\n"));
        QVERIFY(TestFiles::writeBytes(f.folder + QStringLiteral("New Items List 2.flst"), "\r\n"));
        f.lists.setTree();
        // Creates "New Items List 3" as an empty file, selects its node and makes it the grid's
        // list.
        f.lists.NewItemsList();
        QCOMPARE(f.tree.currentItem()->text(0), QStringLiteral("New Items List 3"));
        QCOMPARE(f.grid.sListFile, f.folder + QStringLiteral("New Items List 3.flst"));
        QCOMPARE(QFileInfo(f.grid.sListFile).size(), 0);
        QCOMPARE(childTexts(f.lists).size(), 3);
    }

    void lastListCannotBeRemoved()
    {
        Fixture f;
        f.lists.setTree();
        f.lists.OpenSelected();
        // With a single list, removal does nothing and shows no question.
        f.lists.RemoveItemsList(nullptr);
        QCOMPARE(childTexts(f.lists).size(), 1);
        QVERIFY(QFile::exists(f.grid.sListFile));
        QVERIFY(f.dialogs.asked.isEmpty());
    }

    void removeAsksOnlyForListsWithItems()
    {
        Fixture f;
        const QString a = f.source(QStringLiteral("a.avi"));
        f.list(QStringLiteral("full.flst"), {a});
        QVERIFY(TestFiles::writeBytes(f.folder + QStringLiteral("empty.flst"), "\r\n"));
        QVERIFY(TestFiles::writeBytes(f.folder + QStringLiteral("last.flst"), "\r\n"));
        f.lists.setTree(); // empty, full, last
        f.lists.OpenSelected();
        f.lists.RemoveItemsList(nullptr); // the empty list goes without a question
        QVERIFY(f.dialogs.asked.isEmpty());
        QVERIFY(!QFile::exists(f.folder + QStringLiteral("empty.flst")));
        QCOMPARE(f.grid.sListFile, f.folder + QStringLiteral("last.flst")); // the last remaining list opens

        f.lists.cTreeView1_NodeClick(f.lists.ListNode(f.folder + QStringLiteral("full.flst")));
        // Answers are used in order, one per question asked; No keeps the file.
        f.dialogs.answers << MsgAnswer::No;
        f.lists.RemoveItemsList(nullptr);
        QCOMPARE(f.dialogs.messages(),
                 QStringList{QStringLiteral("This operation will erase the 'full.flst', are you sure?")});
        QCOMPARE(f.dialogs.asked.first().buttons, MsgButtons::YesNo);
        QVERIFY(QFile::exists(f.folder + QStringLiteral("full.flst")));
        f.dialogs.answers << MsgAnswer::Yes;
        f.lists.RemoveItemsList(nullptr);
        QVERIFY(!QFile::exists(f.folder + QStringLiteral("full.flst")));
        QCOMPARE(childTexts(f.lists), QStringList{QStringLiteral("last")});
    }

    void propertiesRenameMovesTheNode()
    {
        Fixture f;
        QVERIFY(TestFiles::writeBytes(f.folder + QStringLiteral("alpha.flst"), "\r\n"));
        QVERIFY(TestFiles::writeBytes(f.folder + QStringLiteral("beta.flst"), "\r\n"));
        f.lists.setTree();
        f.lists.OpenSelected();
        // Opens the properties window for the selected list. With the root selected, it returns
        // null.
        g_frmDirProperties *window = f.lists.ItemsListProperties(nullptr);
        QVERIFY(window);
        window->findChild<QLineEdit *>(QStringLiteral("txtFolderName"))->setText(QStringLiteral("zulu"));
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("cmdOk")), Qt::LeftButton);
        // The renamed node is placed in sorted order, and the grid and title follow the new file.
        QCOMPARE(childTexts(f.lists), QStringList({QStringLiteral("beta"), QStringLiteral("zulu")}));
        QCOMPARE(f.grid.sListFile, f.folder + QStringLiteral("zulu.flst"));
        QCOMPARE(f.title.text(), QStringLiteral("zulu"));
        QVERIFY(QFile::exists(f.grid.sListFile));

        f.tree.setCurrentItem(f.lists.Root());
        QVERIFY(f.lists.ItemsListProperties(nullptr) == nullptr);
    }

    void labelEditRenamesWithTheSameChecks()
    {
        Fixture f;
        QVERIFY(TestFiles::writeBytes(f.folder + QStringLiteral("alpha.flst"), "\r\n"));
        QVERIFY(TestFiles::writeBytes(f.folder + QStringLiteral("beta.flst"), "\r\n"));
        f.lists.setTree();
        f.lists.OpenSelected();
        QTreeWidgetItem *node = f.tree.currentItem();
        // Editing a node's text runs the same checks as the properties window. An illegal name
        // shows the message and restores the old text.
        node->setText(0, QStringLiteral("bad/name"));
        QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("Illegal Item Name.") + QString(42, QLatin1Char(' '))});
        QCOMPARE(node->text(0), QStringLiteral("alpha"));
        node->setText(0, QStringLiteral(" gamma "));
        // The node key is the full path of the renamed file, built from the trimmed text.
        QCOMPARE(ListsTree::NodeKey(f.tree.currentItem()), f.folder + QStringLiteral("gamma.flst"));
        QCOMPARE(f.tree.currentItem()->text(0), QStringLiteral("gamma"));
        QCOMPARE(f.grid.sListFile, f.folder + QStringLiteral("gamma.flst"));
        QVERIFY(!QFile::exists(f.folder + QStringLiteral("alpha.flst")));
    }

    void missingListFileOpensEmptyAndIsWrittenAgain()
    {
        Fixture f;
        QVERIFY(TestFiles::writeBytes(f.folder + QStringLiteral("gone.flst"), "\r\n"));
        f.lists.setTree();
        // The file is deleted after the tree is built, so the node still points to it.
        QFile::remove(f.folder + QStringLiteral("gone.flst"));
        f.lists.OpenSelected();
        QCOMPARE(f.grid.Rows(), 0);
        // Marking writes the list file, which creates it again.
        f.grid.MarkAllItems(true);
        QVERIFY(QFile::exists(f.folder + QStringLiteral("gone.flst")));
    }
};

QTEST_MAIN(TestListsTree)
#include "tst_liststree.moc"
