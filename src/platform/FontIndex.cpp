/*
 * Finds installed font families by a key: the name trimmed, stripped of a trailing foundry tag and
 * case-folded. The constructor stores, for each key, the first family's tag-free spelling;
 * family() looks names up by the same key. plainFamilies applies the same first-wins rule to build
 * a list in order.
 */
#include "platform/FontIndex.h"

#include <QSet>

FontIndex::FontIndex(const QStringList &families) {
    for (const QString &family : families) {
        const QString plain = plainFamily(family);
        const QString folded = key(plain);
        // Blank names give an empty key and are skipped. For example, "Nimbus Sans [urw]" and a
        // later "nimbus sans [ibm]" share the key "nimbus sans", and only "Nimbus Sans" is kept.
        if (!folded.isEmpty() && !m_byFoldedName.contains(folded))
            m_byFoldedName.insert(folded, plain);
    }
}

QString FontIndex::family(const QString &name) const { return m_byFoldedName.value(key(name)); }

QString FontIndex::plainFamily(const QString &name) {
    const QString trimmed = name.trimmed();
    // Qt writes the tag as one blank and the foundry in brackets after the family; a name that
    // is nothing but brackets is left alone.
    if (!trimmed.endsWith(u']'))
        return trimmed;
    const qsizetype open = trimmed.lastIndexOf(u'[');
    // The '[' must come after the first character, and the only ']' after it must end the name. "A
    // [b]" gives "A", while "[b]" and "A [b] c]" stay as they are.
    if (open <= 0 || trimmed.indexOf(u']', open) != trimmed.size() - 1)
        return trimmed;
    const QString family = trimmed.left(open).trimmed();
    return family.isEmpty() ? trimmed : family;
}

QString FontIndex::key(const QString &name) { return plainFamily(name).toCaseFolded(); }

QStringList FontIndex::plainFamilies(const QStringList &families) {
    QStringList plain;
    QSet<QString> seen;
    for (const QString &family : families) {
        const QString name = plainFamily(family);
        if (name.isEmpty())
            continue;
        const QString folded = name.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        plain.append(name);
    }
    return plain;
}
