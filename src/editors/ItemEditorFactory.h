#pragma once
// Creates the item editor of an item kind, shows it and binds it to a row of a design window.

#include <QString>

class MainWindow;
class QWidget;

// `kind` is compared without regard to case ("LINE", "CIRCLE", "RECTANGLE", "TEXT",
// "PICTURE", "SERIAL"). Returns the editor, or nullptr for any other kind. The editor is a
// top-level window that deletes itself when closed.
QWidget *CreateItemEditor(const QString &kind, MainWindow *wind, int row, bool newRow);
