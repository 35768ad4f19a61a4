#pragma once
// The editor of "TEXT" item rows: the text, its position, font, size, colour and style.

#include <memory>

#include "editors/FontItemEditor.h"

namespace Ui {
class EditTextWindow;
}

class EditTextWindow : public FontItemEditor {
    Q_OBJECT
public:
    explicit EditTextWindow(QWidget *parent = nullptr);
    ~EditTextWindow() override;

private:
    std::unique_ptr<Ui::EditTextWindow> ui;
};
