#pragma once
// Creates the editor window of an item kind for one row of a design window's item list.

#include <QString>

class QWidget;
class MainWindow;

// `kind` is compared without regard to case ("LINE", "CIRCLE", "RECTANGLE", "TEXT", "PICTURE",
// "SERIAL"). The editor is shown and initialised for `row`; null for an unknown kind.
QWidget *CreateItemEditor(const QString &kind, MainWindow *wind, int row, bool newRow);
