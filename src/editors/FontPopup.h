#pragma once
// The font popup of the text and serial-number editors: the installed font families, a family
// selected by name, and the wheel moving the selection.

#include <QString>

class QComboBox;

namespace FontPopup {

// Removes every entry and adds the installed families, in the desktop's order, each once by
// its plain name: a family two foundries make is one entry, and a design stores a name that
// any machine with the family knows.
void Fill(QComboBox *popup);

// Selects the entry named `name`: the first entry equal to it, else the first equal without
// regard to case or a foundry tag (records may hold the name upper-cased, and designs made
// where the popup listed tagged names store one). An empty name selects the first
// entry. A name that no entry matches is a font not installed here: it is added as an extra
// entry and selected, so that an unrelated edit does not silently change the item's font.
// Returns the index selected, -1 when the popup is empty.
int Select(QComboBox *popup, const QString &name);

// The wheel: the selection moves by deltaY (the other way when `invert`), held to the list.
// Returns true when the selection changed.
bool Wheel(QComboBox *popup, int deltaY, bool invert);

// The text of the selected entry, empty when none is selected.
QString SelectedName(const QComboBox *popup);

// The most UTF-8 bytes an entry of the popup has.
int LongestEntryBytes(const QComboBox *popup);

}  // namespace FontPopup
