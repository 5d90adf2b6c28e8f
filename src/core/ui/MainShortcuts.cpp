/*
 * Sets up the main window's keyboard shortcuts and its Tab order. addKey makes each key a
 * QShortcut owned by the widget whose scope it covers, and connects it to the handler the window's
 * buttons and menus already use, so a key runs the same code as the mouse command. Grid keys work
 * only while focus is inside the grid. Window keys work anywhere in the window.
 * InstallMainShortcuts runs the grid keys, the window keys and then the Tab chain, and does
 * nothing for a null window.
 */
#include "core/ui/MainShortcuts.h"

#include "core/ui/MainCommands.h"
#include "core/ui/frmMain.h"
#include "lists/ItemsGrid.h"

#include <QComboBox>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

#include <functional>
#include <iterator>
#include <utility>

namespace {

// The shortcut belongs to scope, and scope is also the context of the connection, so the key and
// its action go away together when the widget is destroyed.
QShortcut *addKey(QWidget *scope, const QKeySequence &keys, Qt::ShortcutContext context, const char *name,
                  const std::function<void()> &action)
{
    auto *shortcut = new QShortcut(keys, scope);
    shortcut->setObjectName(QLatin1String(name));
    shortcut->setContext(context);
    QObject::connect(shortcut, &QShortcut::activated, scope, action);
    return shortcut;
}

void installGridKeys(frmMain *w)
{
    QTableView *grid = w->cGrid1;
    // WidgetWithChildrenShortcut keeps Delete and Enter from acting while focus is in the
    // destination box or in any other widget outside the grid.
    const auto inGrid = Qt::WidgetWithChildrenShortcut;
    addKey(grid, QKeySequence(Qt::Key_Delete), inGrid, "keyRemove",
           [w] { w->tlbrTop_ButtonClick(QStringLiteral("Remove")); });
    // Return and the keypad's Enter are separate keys, so each gets its own shortcut and both open
    // "Information".
    for (const auto &[key, name] :
         {std::pair{Qt::Key_Return, "keyProperties"}, std::pair{Qt::Key_Enter, "keyPropertiesPad"}})
        addKey(grid, QKeySequence(key), inGrid, name,
               [w] { w->Commands()->m_cMenu_Click(QStringLiteral("Information")); });
    addKey(grid, QKeySequence(Qt::CTRL | Qt::Key_Up), inGrid, "keyMoveUp",
           [w] { w->tlbrList_ButtonClick(QStringLiteral("Move Up")); });
    addKey(grid, QKeySequence(Qt::CTRL | Qt::Key_Down), inGrid, "keyMoveDown",
           [w] { w->tlbrList_ButtonClick(QStringLiteral("Move Down")); });
    addKey(grid, QKeySequence::SelectAll, inGrid, "keySelectAll", [grid] { grid->selectAll(); });
}

void installWindowKeys(frmMain *w)
{
    // A window shortcut works wherever focus is inside this top-level window, whether that is the
    // grid or the bottom panel.
    const auto inWindow = Qt::WindowShortcut;
    addKey(w, QKeySequence::Open, inWindow, "keyAddFiles",
           [w] { w->tlbrList_ButtonClick(QStringLiteral("AddFromLocal")); });
    addKey(w, QKeySequence(Qt::Key_F1), inWindow, "keyHelp",
           [w] { w->Commands()->m_cMenu_Click(QStringLiteral("HelpTopic")); });
    // close() goes through the window's close event, which asks the exit question before
    // unloading.
    addKey(w, QKeySequence(Qt::CTRL | Qt::Key_Q), inWindow, "keyExit", [w] { w->close(); });
}

void setTabChain(frmMain *w)
{
    // Without this, Tab would move from cell to cell and focus could never leave the grid.
    w->cGrid1->setTabKeyNavigation(false);
    // The information panel is read by mouse; Tab passes it by.
    w->cGridInfo->setFocusPolicy(Qt::ClickFocus);
    QWidget *chain[] = {w->cGrid1,      w->txtToPath,  w->cmdSelectPath, w->cboScens,
                        w->cmdEditScen, w->cmdConvert, w->cmdAbort,      w->cmdWizard};
    // A widget with NoFocus or ClickFocus would leave a gap in the chain, so it gets StrongFocus.
    // TabFocus and WheelFocus widgets keep their own policy.
    for (QWidget *widget : chain)
        if (widget->focusPolicy() == Qt::NoFocus || widget->focusPolicy() == Qt::ClickFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
    // Each widget is linked to the one before it. For example, i = 1 puts txtToPath after cGrid1,
    // and eight widgets give seven links.
    for (size_t i = 1; i < std::size(chain); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

} // namespace

void InstallMainShortcuts(frmMain *window)
{
    if (!window)
        return;
    installGridKeys(window);
    installWindowKeys(window);
    setTabChain(window);
}
