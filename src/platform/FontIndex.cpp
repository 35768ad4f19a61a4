#include "platform/FontIndex.h"

FontIndex::FontIndex(const QStringList &families) {
    for (const QString &family : families) {
        const QString key = family.toCaseFolded();
        if (!m_byFoldedName.contains(key))
            m_byFoldedName.insert(key, family);
    }
}

QString FontIndex::family(const QString &name) const { return m_byFoldedName.value(name.trimmed().toCaseFolded()); }
