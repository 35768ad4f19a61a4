#pragma once
// The font families a drawing context may use, found by name without regard to case or to a
// foundry tag: records hold font names upper-cased, the families are installed in their own
// case, and where two foundries make a family Qt lists it once for each, as "Family [foundry]".
// Built from the list the editors offer (the installed families), handed to whoever
// draws, so the preview, the printer and the font menus agree on which names are fonts.

#include <QHash>
#include <QString>
#include <QStringList>

class FontIndex {
public:
    // No families: every name is unknown and texts keep the default family.
    FontIndex() = default;
    explicit FontIndex(const QStringList &families);

    // The family named `name` (blanks around it, a foundry tag and case disregarded), as the
    // list spells it without its tag; empty when the list has none. Of families differing only
    // in case, the first in the list is found.
    QString family(const QString &name) const;
    bool isEmpty() const { return m_byFoldedName.isEmpty(); }
    bool operator==(const FontIndex &o) const { return m_byFoldedName == o.m_byFoldedName; }
    bool operator!=(const FontIndex &o) const { return !(*this == o); }

    // `name` without a trailing foundry tag ("Nimbus Sans [urw]" gives "Nimbus Sans") and
    // without blanks around it.
    static QString plainFamily(const QString &name);
    // The key two names share when they name the same family.
    static QString key(const QString &name);
    // The families of `families` by their plain names, each once, in the order of their first
    // appearance: what a font menu offers and what a record stores.
    static QStringList plainFamilies(const QStringList &families);

private:
    QHash<QString, QString> m_byFoldedName;  // implicitly shared: copies are cheap
};
