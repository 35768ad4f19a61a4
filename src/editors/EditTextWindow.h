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

    QString buildRecord() const override;
    QString buildPayload() const override;  // the text

protected:
    void loadRecord(const QString &record) override;
    void loadPayload(const QString &text) override;

private:
    std::unique_ptr<Ui::EditTextWindow> ui;
};
