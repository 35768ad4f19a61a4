#pragma once
// The editor of "RECTANGLE" item rows: position, size, pen weight, colour and fill.

#include <memory>

#include "editors/ItemEditor.h"

namespace Ui {
class EditRectangleWindow;
}

class EditRectangleWindow : public ItemEditor {
    Q_OBJECT
public:
    explicit EditRectangleWindow(QWidget *parent = nullptr);
    ~EditRectangleWindow() override;

    // The Fill field as init read it (its integer part; only whether it is 0 matters).
    int fill = 0;

private:
    std::unique_ptr<Ui::EditRectangleWindow> ui;
};
