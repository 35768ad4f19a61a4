#include "editors/ItemEditorFactory.h"

#include "editors/EditCircleWindow.h"
#include "editors/EditLineWindow.h"
#include "editors/EditPictureWindow.h"
#include "editors/EditRectangleWindow.h"
#include "editors/EditSerialNumberWindow.h"
#include "editors/EditTextWindow.h"
#include "mainwindow/MainWindow.h"

QWidget *CreateItemEditor(const QString &kind, MainWindow *wind, int row, bool newRow) {
    const QString k = kind.toUpper();
    ItemEditor *editor = nullptr;
    if (k == QLatin1String("LINE"))
        editor = new EditLineWindow;
    else if (k == QLatin1String("CIRCLE"))
        editor = new EditCircleWindow;
    else if (k == QLatin1String("RECTANGLE"))
        editor = new EditRectangleWindow;
    else if (k == QLatin1String("TEXT"))
        editor = new EditTextWindow;
    else if (k == QLatin1String("PICTURE"))
        editor = new EditPictureWindow;
    else if (k == QLatin1String("SERIAL"))
        editor = new EditSerialNumberWindow;
    if (!editor)
        return nullptr;
    // The form shows at once; init then binds it.
    editor->show();
    editor->init(wind ? wind->itemRows() : nullptr, row, newRow, wind);
    return editor;
}
