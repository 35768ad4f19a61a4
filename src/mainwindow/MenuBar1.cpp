/*
 * Holds the program's menu table and the one set of actions shared by every design window.
 * instance builds it once, running Untitled0 and Untitled1 through add, which records each entry
 * in order and, for entries other than menus and the five window items, makes an application-wide
 * action whose trigger calls the handler later bound under that name. buildMenuBar walks the
 * recorded entries to assemble a fresh QMenuBar for each window, mixing these shared actions with
 * that window's own.
 */
#include "mainwindow/MenuBar1.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

MenuBar1 *MenuBar1::instance() {
    // A function-local static is initialised once, on the first call, so Constructor runs once and
    // every window shares the same entries and actions.
    static MenuBar1 *shared = [] {
        auto *bar = new MenuBar1;
        bar->Constructor();
        return bar;
    }();
    return shared;
}

// Parented to the application object, so it and the actions it owns live until that object is
// destroyed.
MenuBar1::MenuBar1() : QObject(qApp) {}

void MenuBar1::Constructor() {
    // File before Edit fixes the order of the menus on every bar, since buildMenuBar adds them as
    // it meets them.
    Untitled0();
    Untitled1();
}

void MenuBar1::Untitled0() {
    using K = MenuEntry;
    const QString e = QStringLiteral("\u2026");
    // Each menu entry comes before its items: buildMenuBar files an item under a menu only if that
    // menu has already been met.
    add({}, "FileMenu", "&File", {}, true, K::Menu);
    add("FileMenu", "FileNew", "New", "Cmd+N", true, K::Plain);
    add("FileMenu", "FileOpen", "Open" + e, "Cmd+O", true, K::Plain);
    add("FileMenu", "FileSave", "Save" + e, "Cmd+S", false, K::Plain);
    add("FileMenu", "FileSaveAs", "Save As" + e, "Cmd+Shift+S", false, K::Plain);
    add("FileMenu", "UntitledSeparator", "-", {}, true, K::Separator);
    add("FileMenu", "FilePageSetup", "Page Setup" + e, "Cmd+Shift+P", false, K::Plain);
    add("FileMenu", "FilePrint", "Print" + e, "Cmd+P", false, K::Plain);
    add("FileMenu", "FileQuit", "&Quit", "Cmd+Q", true, K::QuitItem);
}

void MenuBar1::Untitled1() {
    using K = MenuEntry;
    add({}, "EditMenu", "&Edit", {}, true, K::Menu);
    add("EditMenu", "EditUndo", "&Undo", "Cmd+Z", false, K::Plain);
    add("EditMenu", "UntitledMenu1", "-", {}, true, K::Separator);
    add("EditMenu", "EditCut", "Cu&t", "Cmd+X", false, K::Plain);
    add("EditMenu", "EditCopy", "&Copy", "Cmd+C", false, K::Plain);
    add("EditMenu", "EditPaste", "&Paste", "Cmd+V", false, K::Plain);
    add("EditMenu", "EditClear", "&Delete", {}, false, K::Plain);
    add("EditMenu", "UntitledMenu0", "-", {}, true, K::Separator);
    add("EditMenu", "EditSelectAll", "Select &All", "Cmd+A", false, K::Plain);
    // Linux has no application menu: these stay in the Edit menu, in this order.
    add("EditMenu", "EditAboutBrindle", "About Quillet...", {}, true, K::AppMenuItem);
    add("EditMenu", "EditVisitWebsite", "Visit Website", {}, true, K::AppMenuItem);
    add("EditMenu", "EditCheckForLatestVersion", "Check For Latest Version", {}, true, K::AppMenuItem);
    add("EditMenu", "EditHelp", "Help", "Cmd+H", true, K::Plain);
}

void MenuBar1::add(const QString &menu, const QString &name, const QString &caption, const QString &shortcut,
                   bool autoEnable, MenuEntry::Kind kind) {
    // Every entry is recorded, menus and window items included, since buildMenuBar and item() read
    // the table; only the other kinds get a shared action here.
    m_items.append(MenuEntry{menu, name, caption, shortcut, autoEnable, kind});
    if (kind == MenuEntry::Menu || isWindowItem(name))
        return;
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    if (kind == MenuEntry::Separator) {
        // Qt's styles show a separator's text as a section title: keep "-" out of it.
        action->setText(QString());
        action->setSeparator(true);
    }
    if (!shortcut.isEmpty()) {
        action->setShortcut(QKeySequence(qtShortcut(shortcut)));
        // Application items answer their keys in every window of the program, as a menu bar
        // shared by all windows would (Help from an item editor, say). Disabled items give
        // their keys back to the focused control.
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    switch (kind) {
    case MenuEntry::QuitItem: action->setMenuRole(QAction::QuitRole); break;
    case MenuEntry::AppMenuItem:
        action->setMenuRole(name == "EditAboutBrindle" ? QAction::AboutRole : QAction::ApplicationSpecificRole);
        break;
    default: action->setMenuRole(QAction::NoRole); break;
    }
    // Items without auto-enable are enabled by no step of the program unless bound to a
    // window; the enabling of FileOpen by the application object keeps it on.
    action->setEnabled(autoEnable || name == "FileOpen");
    // The handler is looked up when the item fires, not when it is added, so bind may come after
    // construction; an unbound name or a disabled action does nothing, and the handler's bool is
    // discarded.
    connect(action, &QAction::triggered, this, [this, name] {
        auto handler = m_handlers.value(name);
        if (handler && m_shared.value(name) && m_shared.value(name)->isEnabled())
            handler();
    });
    m_shared.insert(name, action);
}

const MenuEntry *MenuBar1::item(const QString &name) const {
    // A linear search returning the first match, or null; the pointer points into m_items, so a
    // later add may move what it points at.
    for (const MenuEntry &entry : m_items)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

const QStringList &MenuBar1::windowItemNames() {
    static const QStringList names{"FilePrint", "FilePageSetup", "FileSave", "FileSaveAs", "EditCut"};
    return names;
}

bool MenuBar1::isWindowItem(const QString &name) { return windowItemNames().contains(name); }

// Every occurrence is replaced: "Cmd+Shift+S" becomes "Ctrl+Shift+S", and a shortcut without Cmd
// comes back unchanged.
QString MenuBar1::qtShortcut(const QString &tableShortcut) {
    QString s = tableShortcut;
    s.replace("Cmd", "Ctrl");
    return s;
}

void MenuBar1::bind(const QString &name, std::function<bool()> handler) { m_handlers.insert(name, std::move(handler)); }

QMenuBar *MenuBar1::buildMenuBar(QWidget *window, const QHash<QString, QAction *> &windowActions,
                                 QHash<QString, QAction *> *all) const {
    auto *bar = new QMenuBar(window);
    bar->setObjectName("MenuBar1");
    QHash<QString, QMenu *> menus;
    for (const MenuEntry &entry : m_items) {
        QAction *action = nullptr;
        if (entry.kind == MenuEntry::Menu) {
            QMenu *menu = bar->addMenu(entry.caption);
            menu->setObjectName(entry.name);
            menus.insert(entry.name, menu);
            action = menu->menuAction();
        } else {
            // One shared action may sit in the menus of many windows' bars at once; window items
            // come from the caller's hash, and an item is skipped if its menu or its action is
            // missing.
            action = isWindowItem(entry.name) ? windowActions.value(entry.name) : m_shared.value(entry.name);
            if (QMenu *menu = menus.value(entry.menu); menu && action)
                menu->addAction(action);
        }
        if (all && action)
            all->insert(entry.name, action);
    }
    return bar;
}
