#pragma once
// Creates the item editor of an item kind, shows it and binds it to a row.

#include "document/ItemRecords.h"

class ItemEditor;
class ItemRows;
struct ItemEditorSettings;

// The editor of `kind` on row `row` of `rows` (see ItemEditor::init), or nullptr for
// Kind::Unknown. The editor is a top-level window that deletes itself when closed.
ItemEditor *CreateItemEditor(ItemRecords::Kind kind, ItemRows *rows, int row, bool newRow,
                             const ItemEditorSettings &settings);
