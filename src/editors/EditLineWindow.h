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

    QString buildRecord() const override;

protected:
    void loadRecord(const QString &record) override;

private:
    std::unique_ptr<Ui::EditLineWindow> ui;
};
