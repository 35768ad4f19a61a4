#pragma once
// The editor of "LINE" item rows: start and end point, pen weight and colour.

#include <memory>

#include "editors/ItemEditor.h"

namespace Ui {
class EditLineWindow;
}

class EditLineWindow : public ItemEditor {
    Q_OBJECT
public:
    explicit EditLineWindow(QWidget *parent = nullptr);
    ~EditLineWindow() override;

private:
    std::unique_ptr<Ui::EditLineWindow> ui;
};
