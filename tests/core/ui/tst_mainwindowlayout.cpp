// The main window's layout as the user meets it at the stored default size
// on a screen larger than that size: every button of the preview panel can
// be clicked over its whole face, the information grid shows its first
// rows under the player, the bottom panel sits on the status bar, and
// Options OK leaves everything where it was. The screen is an offscreen
// screen of 1366 by 768 pixels, so the default size is not cut down.

#include "base/ProductProfile.h"
#include "core/ui/Startup.h"
#include "core/ui/frmMain.h"
#include "lists/ItemsGrid.h"
#include "options/OptionsRecord.h"
#include "options/ui/frmOptions.h"
#include "support/MediaFixtures.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// A widget's rectangle in the window's coordinates.
QRect inWindow(QWidget *window, QWidget *widget)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The points of `rect` (window coordinates) where a click reaches
// `target` or one of its children, out of all its points.
int clickablePoints(QWidget *window, QWidget *target, const QRect &rect)
{
    int reached = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            QWidget *hit = window->childAt(x, y);
            if (hit && (hit == target || target->isAncestorOf(hit)))
                ++reached;
        }
    return reached;
}

// Where every part of the window sits and whether it is shown.
QStringList layoutSnapshot(frmMain *main)
{
    QStringList parts;
    for (QWidget *w : main->findChildren<QWidget *>()) {
        // Qt's own hidden helpers (scroll bar containers) are not the window's.
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) || w->isWindow())
            continue;
        const QRect r = inWindow(main, w);
        parts << QStringLiteral("%1 %2,%3 %4x%5 %6")
                     .arg(w->objectName())
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height())
                     .arg(w->isVisibleTo(main));
    }
    parts.sort();
    return parts;
}

} // namespace

class TestMainWindowLayout : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    frmMain *m_main = nullptr;

    // The program at its stored default size with the preview panel shown
    // and one clip in its list, selected.
    void start()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_env->writeSettings(QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Delvantic\\Quorvane\\General]\r\n"
                                            "\"chkDisplayPlayer\"=\"1\"\r\n\r\n"));
        QVERIFY(Startup::start(QString()) == -1);
        m_main = MainWindow();
        QVERIFY(m_main);
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        QVERIFY(g_Options.bDisplayPlayer);
        const QString clip = m_env->path(QStringLiteral("Holiday Clip.avi"));
        QVERIFY(MediaFixtures::makeClip(clip, 1, 160, 120, true, true));
        m_main->AddDroppedFiles({clip});
        QCOMPARE(m_main->itemsGrid()->Rows(), 1);
        m_main->itemsGrid()->SelectRow(1);
        QApplication::processEvents();
    }

private slots:
    void cleanup()
    {
        ScriptedDialogs yes;
        yes.answers << MsgAnswer::Yes;
        if (frmMain *main = MainWindow())
            main->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UnloadOptionsWindow();
        g_bExiting = false;
        m_main = nullptr;
        m_env.reset();
    }

    // The stored default size, that size cut to the width an 800 by 600
    // screen leaves, and the default size with a larger desktop font.
    void previewPanelAtItsSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("points");
        QTest::newRow("default size") << QSize() << 0;
        QTest::newRow("default height on an 800 pixel wide screen") << QSize(796, 529) << 0;
        QTest::newRow("default size, 11 point font") << QSize() << 11;
    }
    void previewPanelAtItsSize()
    {
        QFETCH(QSize, size);
        QFETCH(int, points);
        ScriptedDialogs dialogs;
        const QFont font = QApplication::font();
        const auto restoreFont = qScopeGuard([font] { QApplication::setFont(font); });
        if (points > 0) {
            QFont larger = font;
            larger.setPointSize(points);
            QApplication::setFont(larger);
        }
        start();
        if (size.isValid()) {
            m_main->resize(size);
            QApplication::processEvents();
        } else {
            QCOMPARE(m_main->size(), QSize(kDefaultMainWidth / 15, kDefaultMainHeight / 15));
        }

        // Every button of the player's tool bar is reached by a click on
        // any point of its face: nothing covers it, nothing cuts it off.
        int buttons = 0;
        for (QAction *action : m_main->tlbrPlayButtons->actions()) {
            if (action->objectName().isEmpty())
                continue;
            auto *button = qobject_cast<QToolButton *>(m_main->tlbrPlayButtons->widgetForAction(action));
            QVERIFY2(button && button->isVisible(), qPrintable(action->objectName()));
            const QRect face = inWindow(m_main, button);
            QVERIFY2(face.width() >= 20 && face.height() >= 20, qPrintable(action->objectName()));
            const int reached = clickablePoints(m_main, button, face);
            QVERIFY2(reached == face.width() * face.height(), qPrintable(QStringLiteral("%1: %2 of %3 points clickable")
                                                                             .arg(action->objectName())
                                                                             .arg(reached)
                                                                             .arg(face.width() * face.height())));
            ++buttons;
        }
        QCOMPARE(buttons, 4);

        // The slider and the time beside it: whole, readable, apart.
        const QRect slider = inWindow(m_main, m_main->Slider1);
        QVERIFY(slider.width() >= 80);
        QCOMPARE(clickablePoints(m_main, m_main->Slider1, slider), slider.width() * slider.height());
        for (QLabel *label : {m_main->lblPos, m_main->Label1, m_main->lblTotal}) {
            QVERIFY2(label->isVisible() && label->sizeHint().width() <= label->width(), qPrintable(label->objectName()));
            QVERIFY(!inWindow(m_main, label).intersects(slider));
            QVERIFY(inWindow(m_main, m_main->PicControl).contains(inWindow(m_main, label)));
        }
        m_main->lblPos->setText(QStringLiteral("1:23:45"));
        QVERIFY(m_main->lblPos->sizeHint().width() <= m_main->lblPos->width());

        // The video area keeps a useful size.
        QVERIFY2(m_main->picScreen->height() >= 100, qPrintable(QString::number(m_main->picScreen->height())));
        QVERIFY(m_main->picScreen->width() >= 200);

        // The information grid under the player shows its first rows whole
        // and uncovered.
        QTableView *info = m_main->cGridInfo;
        QVERIFY(info->model()->rowCount() >= 3);
        const QRect viewport = inWindow(m_main, info->viewport());
        QVERIFY(inWindow(m_main, m_main->PicControl).contains(inWindow(m_main, info)));
        int wholeRows = 0;
        for (int row = 0; row < info->model()->rowCount(); ++row) {
            const QRect cells = info->visualRect(info->model()->index(row, 0))
                                    .united(info->visualRect(info->model()->index(row, 1)))
                                    .translated(viewport.topLeft());
            if (!viewport.contains(cells))
                break;
            const QRect middle(cells.left(), cells.center().y(), cells.width(), 1);
            QCOMPARE(clickablePoints(m_main, info->viewport(), middle), middle.width());
            ++wholeRows;
        }
        QVERIFY2(wholeRows >= 3, qPrintable(QStringLiteral("%1 whole rows").arg(wholeRows)));

        // The panel beside the grid stops above the bottom panel, which
        // ends with its Convert row just above the status bar.
        const QRect bottom = inWindow(m_main, m_main->picButtom);
        QVERIFY(inWindow(m_main, m_main->PicControl).bottom() < bottom.top());
        QVERIFY(inWindow(m_main, m_main->cGrid1).bottom() < bottom.top());
        const QRect status = inWindow(m_main, m_main->statusBar());
        QVERIFY(bottom.bottom() < status.top());
        const int band = status.top() - inWindow(m_main, m_main->cmdConvert).bottom() - 1;
        QVERIFY2(band >= 0 && band <= 8, qPrintable(QStringLiteral("%1 pixels above the status bar").arg(band)));
        QCOMPARE(clickablePoints(m_main, m_main->cmdConvert, inWindow(m_main, m_main->cmdConvert)),
                 m_main->cmdConvert->width() * m_main->cmdConvert->height());
    }

    // Options OK at the default size lays the window out again where it
    // was: nothing moves, nothing changes size.
    void optionsOkKeepsTheLayout()
    {
        ScriptedDialogs dialogs;
        start();
        const QStringList before = layoutSnapshot(m_main);
        QTimer::singleShot(0, this, [] {
            if (auto *options = qobject_cast<frmOptions *>(QApplication::activeModalWidget()))
                QTest::mouseClick(options->cmdOK, Qt::LeftButton);
        });
        m_main->ShowOptions();
        QApplication::processEvents();
        QVERIFY(!LoadedOptionsWindow());
        QCOMPARE(layoutSnapshot(m_main), before);
    }
};

// An offscreen screen larger than the window's default size.
int main(int argc, char *argv[])
{
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("screen.json"));
    QFile json(file);
    if (!json.open(QIODevice::WriteOnly))
        return 1;
    json.write(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1366, "height": 768,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    json.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + file.toLocal8Bit());
    QApplication app(argc, argv);
    TestMainWindowLayout test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowlayout.moc"
