#pragma once
// The font families a drawing context may use, found by name without regard to case: records
// hold font names upper-cased, the families are installed in their own case. Built from the
// list the editors offer (PlatformServices::fontFamilies), handed to whoever draws, so the
// preview, the printer and the font menus agree on which names are fonts.

#include <QHash>
#include <QString>
#include <QStringList>

class FontIndex {
public:
    // No families: every name is unknown and texts keep the default family.
    FontIndex() = default;
    explicit FontIndex(const QStringList &families);

    // The family named `name` (blanks around it ignored, case disregarded); empty when the
    // list has none. Of families differing only in case, the first in the list is found.
    QString family(const QString &name) const;
    bool isEmpty() const { return m_byFoldedName.isEmpty(); }

private:
    QHash<QString, QString> m_byFoldedName;  // implicitly shared: copies are cheap
};
