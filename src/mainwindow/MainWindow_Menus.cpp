/*
 * Gives the design window its menu bar and keeps its items' enabled state current. buildMenuBar
 * makes the window's own actions for the five window items, then has the shared MenuBar1
 * description assemble the bar, which fills m_menuItems with every item's action by name.
 * AddMenuHandlers connects those window actions to this window's handlers, so it must run after
 * buildMenuBar. refreshMenuItems runs before any menu opens, and the named accessors read their
 * actions back from m_menuItems.
 */
#include "mainwindow/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>

#include "mainwindow/MenuBar1.h"

// The window's menu bar: built from the shared description, with this window's own actions
// for Save, Save As, Page Setup, Print and Cut.

void MainWindow::buildMenuBar() {
    MenuBar1 *description = MenuBar1::instance();
    for (const QString &name : MenuBar1::windowItemNames()) {
        const MenuEntry *entry = description->item(name);
        auto *action = new QAction(entry->caption, this);
        action->setObjectName(name);
        action->setMenuRole(QAction::NoRole);
        if (!entry->shortcut.isEmpty()) {
            action->setShortcut(QKeySequence(MenuBar1::qtShortcut(entry->shortcut)));
            // WindowShortcut confines each window's keys to that window, so Ctrl+S in one design
            // window saves that design and no other.
            action->setShortcutContext(Qt::WindowShortcut);
        }
        // All five are marked without auto-enable in the table, so they start disabled until an
        // enabling pass runs.
        action->setEnabled(entry->autoEnable);
        m_windowActions.insert(name, action);
    }
    // Cleared first so the lookup holds only this bar's actions; for the five window names the bar
    // records the window actions, so EditCut() and m_windowActions give the same action.
    m_menuItems.clear();
    QMenuBar *bar = description->buildMenuBar(this, m_windowActions, &m_menuItems);
    setMenuBar(bar);
    // The enabling pass runs before a menu shows, as well as on every change that matters.
    for (QMenu *menu : bar->findChildren<QMenu *>())
        connect(menu, &QMenu::aboutToShow, this, [this] { refreshMenuItems(); });
}

void MainWindow::AddMenuHandlers() {
    // A name missing from m_windowActions gives a null action here, which is why buildMenuBar must
    // run first; the handler's bool result is discarded.
    const auto bind = [this](const QString &name, bool (MainWindow::*handler)()) {
        QAction *action = m_windowActions.value(name);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    bind("FilePrint", &MainWindow::_FilePrint_Action);
    bind("FilePageSetup", &MainWindow::_FilePageSetup_Action);
    bind("FileSave", &MainWindow::_FileSave_Action);
    bind("FileSaveAs", &MainWindow::_FileSaveAs_Action);
    bind("EditCut", &MainWindow::_EditCut_Action);
}

void MainWindow::refreshMenuItems() {
    // Items without auto-enable start each pass disabled; the enabling steps switch them on.
    if (QAction *cut = m_windowActions.value("EditCut"))
        cut->setEnabled(false);
    // Cut is cleared before the signal's listeners and the two enabling steps run, so it ends
    // enabled only when one of them switches it on, as a selected row does.
    emit menuItemsEnabling();
    Event_EnableMenuItems();
    if (ListBox1() && ListBox1()->hasFocus())
        ListBox1_EnableMenuItems();
}

void MainWindow::Event_EnableMenuItems() {
    // The four file items are switched on in every pass, whatever the design's state.
    for (const char *name : {"FileSave", "FileSaveAs", "FilePageSetup", "FilePrint"})
        if (QAction *action = m_windowActions.value(name))
            action->setEnabled(true);
    if (selectedRow() >= 0)
        if (QAction *cut = m_windowActions.value("EditCut"))
            cut->setEnabled(true);
}

// QHash::value gives null for a name the bar did not record; for a menu name the result is the
// menu's own action.
QAction *MainWindow::menuItem(const QString &name) const { return m_menuItems.value(name); }
QAction *MainWindow::FileMenu() const { return menuItem("FileMenu"); }
QAction *MainWindow::FileNew() const { return menuItem("FileNew"); }
QAction *MainWindow::FileOpen() const { return menuItem("FileOpen"); }
QAction *MainWindow::FileSave() const { return menuItem("FileSave"); }
QAction *MainWindow::FileSaveAs() const { return menuItem("FileSaveAs"); }
QAction *MainWindow::UntitledSeparator() const { return menuItem("UntitledSeparator"); }
QAction *MainWindow::FilePageSetup() const { return menuItem("FilePageSetup"); }
QAction *MainWindow::FilePrint() const { return menuItem("FilePrint"); }
QAction *MainWindow::FileQuit() const { return menuItem("FileQuit"); }
QAction *MainWindow::EditMenu() const { return menuItem("EditMenu"); }
QAction *MainWindow::EditUndo() const { return menuItem("EditUndo"); }
QAction *MainWindow::UntitledMenu1() const { return menuItem("UntitledMenu1"); }
QAction *MainWindow::EditCut() const { return menuItem("EditCut"); }
QAction *MainWindow::EditCopy() const { return menuItem("EditCopy"); }
QAction *MainWindow::EditPaste() const { return menuItem("EditPaste"); }
QAction *MainWindow::EditClear() const { return menuItem("EditClear"); }
QAction *MainWindow::UntitledMenu0() const { return menuItem("UntitledMenu0"); }
QAction *MainWindow::EditSelectAll() const { return menuItem("EditSelectAll"); }
QAction *MainWindow::EditAboutBrindle() const { return menuItem("EditAboutBrindle"); }
QAction *MainWindow::EditVisitWebsite() const { return menuItem("EditVisitWebsite"); }
QAction *MainWindow::EditCheckForLatestVersion() const { return menuItem("EditCheckForLatestVersion"); }
QAction *MainWindow::EditHelp() const { return menuItem("EditHelp"); }
