/*
 * Helpers that work on any QComboBox used as a font popup. Fill lists the desktop's families
 * through FontIndex::plainFamilies. Select matches a name exactly first, then by FontIndex::key,
 * and appends any name it cannot match. Wheel moves the selection within the list, and the last
 * two helpers read the selection and entry sizes.
 */
#include "editors/FontPopup.h"

#include <QComboBox>

#include "platform/FontIndex.h"
#include "desktop/DesktopServices.h"

namespace FontPopup {

void Fill(QComboBox *popup) {
    popup->clear();
    popup->addItems(FontIndex::plainFamilies(desktop().fontFamilies()));
}

int Select(QComboBox *popup, const QString &name) {
    if (!name.isEmpty()) {
        // The exact, case-sensitive match is tried first, so an exact entry wins over an earlier
        // entry that only shares the key.
        int found = popup->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found < 0) {
            const QString wanted = FontIndex::key(name);
            for (int i = 0; i < popup->count(); ++i) {
                if (FontIndex::key(popup->itemText(i)) == wanted) {
                    found = i;
                    break;
                }
            }
        }
        if (found < 0) {
            // The added entry is then a normal entry, so LongestEntryBytes counts it too.
            popup->addItem(name);
            found = popup->count() - 1;
        }
        popup->setCurrentIndex(found);
        return found;
    }
    // With an empty name, the first entry is selected, or none (-1) when the popup is empty.
    popup->setCurrentIndex(popup->count() > 0 ? 0 : -1);
    return popup->currentIndex();
}

bool Wheel(QComboBox *popup, int deltaY, bool invert) {
    const int count = popup->count();
    if (count == 0)
        return false;
    const int current = popup->currentIndex();
    // The sum is taken in qint64 so that a large deltaY cannot overflow int before clamping. For
    // example, with count 5, current 3 and deltaY 4, the result is 7, which is clamped to 4; with
    // invert it is -1, which is clamped to 0.
    const qint64 wanted = invert ? qint64(current) - deltaY : qint64(current) + deltaY;
    const int next = int(qBound(qint64(0), wanted, qint64(count) - 1));
    // When the index does not change, the popup is left alone, so it emits no currentIndexChanged.
    if (next == current)
        return false;
    popup->setCurrentIndex(next);
    return true;
}

QString SelectedName(const QComboBox *popup) { return popup->currentIndex() >= 0 ? popup->currentText() : QString(); }

int LongestEntryBytes(const QComboBox *popup) {
    int most = 0;
    for (int i = 0; i < popup->count(); ++i)
        most = qMax(most, int(popup->itemText(i).toUtf8().size()));
    return most;
}

}  // namespace FontPopup
