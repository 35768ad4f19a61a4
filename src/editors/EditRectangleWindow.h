#pragma once
// The editor of "RECTANGLE" item rows: position, size, pen weight, colour and fill.

#include <memory>

#include "editors/BoxItemEditor.h"

namespace Ui {
class EditRectangleWindow;
}

class EditRectangleWindow : public BoxItemEditor {
    Q_OBJECT
public:
    explicit EditRectangleWindow(QWidget *parent = nullptr);
    ~EditRectangleWindow() override;

private:
    std::unique_ptr<Ui::EditRectangleWindow> ui;
};
