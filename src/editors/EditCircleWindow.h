#pragma once
// The editor of "CIRCLE" item rows: position, size, pen weight, colour and fill.

#include <memory>

#include "editors/BoxItemEditor.h"

namespace Ui {
class EditCircleWindow;
}

class EditCircleWindow : public BoxItemEditor {
    Q_OBJECT
public:
    explicit EditCircleWindow(QWidget *parent = nullptr);
    ~EditCircleWindow() override;

private:
    std::unique_ptr<Ui::EditCircleWindow> ui;
};
