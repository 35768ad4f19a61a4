#include "editors/ItemEditorFactory.h"

#include "editors/EditCircleWindow.h"
#include "editors/EditLineWindow.h"
#include "editors/EditPictureWindow.h"
#include "editors/EditRectangleWindow.h"
#include "editors/EditSerialNumberWindow.h"
#include "editors/EditTextWindow.h"

namespace {

// Every kind is named here, with no default: a kind added to the records without an editor is
// a compiler warning.
ItemEditor *newEditor(ItemRecords::Kind kind) {
    switch (kind) {
    case ItemRecords::Kind::Line: return new EditLineWindow;
    case ItemRecords::Kind::Circle: return new EditCircleWindow;
    case ItemRecords::Kind::Rectangle: return new EditRectangleWindow;
    case ItemRecords::Kind::Text: return new EditTextWindow;
    case ItemRecords::Kind::Picture: return new EditPictureWindow;
    case ItemRecords::Kind::Serial: return new EditSerialNumberWindow;
    case ItemRecords::Kind::Unknown: return nullptr;
    }
    return nullptr;
}

}  // namespace

ItemEditor *CreateItemEditor(ItemRecords::Kind kind, ItemRows *rows, int row, bool newRow,
                             const ItemEditorSettings &settings) {
    ItemEditor *editor = newEditor(kind);
    if (!editor)
        return nullptr;
    // The form shows at once; init then binds it.
    editor->show();
    editor->init(rows, row, newRow, settings);
    return editor;
}
