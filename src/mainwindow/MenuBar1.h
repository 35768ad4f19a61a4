#pragma once
// The program's one menu description. Linux has no shared menu bar, so MenuBar1 is the table
// of menus and items plus the one set of application-level actions; each design window builds
// its own QMenuBar from it and adds its own actions for the five window commands.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMenuBar;
class QWidget;

struct MenuEntry {
    enum Kind { Menu, Plain, Separator, QuitItem, AppMenuItem };
    QString menu;  // name of the menu it belongs to; empty for a menu of the bar
    QString name;  // unique key, used for lookup and binding
    QString caption;
    QString shortcut;  // as written in the table ("Cmd+Shift+S"); empty for none
    bool autoEnable;
    Kind kind;
};

class MenuBar1 : public QObject {
    Q_OBJECT
public:
    // The shared instance, built on the first request.
    static MenuBar1 *instance();

    // Every menu and item, in construction order.
    const QList<MenuEntry> &items() const { return m_items; }
    const MenuEntry *item(const QString &name) const;

    // The five items each design window binds to its own handlers.
    static const QStringList &windowItemNames();
    static bool isWindowItem(const QString &name);

    // "Cmd+Shift+S" as a Qt key sequence text ("Ctrl+Shift+S").
    static QString qtShortcut(const QString &tableShortcut);

    // The shared application-level action of an item (null for menus and window items).
    QAction *sharedAction(const QString &name) const { return m_shared.value(name); }

    // Binds an application-level item name to a handler (replacing an earlier binding).
    void bind(const QString &name, std::function<bool()> handler);

    // Builds a menu bar for `window`: the shared actions for application items and the
    // window's own actions (from `windowActions`) for its five. Fills `all` with every item's
    // action by name (a menu's entry is its menu action).
    QMenuBar *buildMenuBar(QWidget *window, const QHash<QString, QAction *> &windowActions,
                           QHash<QString, QAction *> *all) const;

    // Construction steps: File menu, then Edit menu with the application-menu items and Help.
    void Constructor();
    void Untitled0();
    void Untitled1();

private:
    MenuBar1();
    void add(const QString &menu, const QString &name, const QString &caption, const QString &shortcut, bool autoEnable,
             MenuEntry::Kind kind);

    QList<MenuEntry> m_items;
    QHash<QString, QAction *> m_shared;
    QHash<QString, std::function<bool()>> m_handlers;
};
