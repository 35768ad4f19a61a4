#include "editors/ItemEditorFactory.h"

QWidget *CreateItemEditor(const QString &, MainWindow *, int, bool) {
    return nullptr;
}
