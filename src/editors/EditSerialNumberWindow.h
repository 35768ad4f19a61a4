#pragma once
// The editor of "SERIAL" item rows: a number printed on every label, counted up from label to
// label, with its start value, format mask, position, font, size, colour and style. The serial
// type and file are hidden: a row that arrives as "From File" keeps its type and file through
// every write-back.

#include <memory>

#include "editors/FontItemEditor.h"

namespace Ui {
class EditSerialNumberWindow;
}

class EditSerialNumberWindow : public FontItemEditor {
    Q_OBJECT
public:
    explicit EditSerialNumberWindow(QWidget *parent = nullptr);
    ~EditSerialNumberWindow() override;

    QString buildRecord() const override;
    QString buildPayload() const override;  // the serial file

    void SetTheFont(const QString &name) override;
    void PopupType_Change();
    void ButtonFile_Action();

    // The serial file (absolute path), empty for none.
    QString serialFile;

protected:
    void loadRecord(const QString &record) override;
    void loadPayload(const QString &path) override;
    // After a print run's serial advance: the new start value.
    void followRecord(const QString &record) override;

private:
    std::unique_ptr<Ui::EditSerialNumberWindow> ui;
};
