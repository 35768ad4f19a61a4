/*
 * Builds the editor of text items by filling a Description with the controls of the generated form
 * and handing it to setUp. Reading and loading the thirteen record fields goes through
 * FontItemEditor's helpers and ItemRecords, while the payload is the plain text of EditText.
 */
#include "editors/EditTextWindow.h"

#include "ui_EditTextWindow.h"

EditTextWindow::EditTextWindow(QWidget *parent) : FontItemEditor(parent), ui(new Ui::EditTextWindow) {
    ui->setupUi(this);

    Description d;
    describeTextFields(d, {ui->EditStartX, ui->EditStartY, ui->EditSize, ui->EditRotation, ui->PopupFont,
                           ui->CheckCentered, ui->CheckBold, ui->CheckItalic, ui->CheckUnderlined});
    // UpdateInfo writes the cells in this order: the record, then the display text (built from the
    // record and EditText), the payload and the colour.
    d.cellOrder = {RecordCell, DisplayCell, PayloadCell, ColourCell};
    d.payloadEdit = ui->EditText;
    d.captions = {ui->StaticText8, ui->StaticText9};
    d.wheelSteps = {{ui->EditStartX, 0.001}, {ui->EditStartY, 0.001}, {ui->EditSize, 1}};
    // OK refuses while any of these is empty, but PushButton1_Action skips a hidden field such as
    // rotation.
    d.blankCheck = {ui->EditStartX, ui->EditStartY, ui->EditSize, ui->EditRotation};
    d.okWriteBack = true;
    d.revertSet = {ui->EditText,        ui->PopupFont, ui->CheckBold,  ui->CheckCentered, ui->CheckItalic,
                   ui->CheckUnderlined, ui->EditSize,  ui->EditStartX, ui->EditStartY};
    d.swatch = ui->LineColorCanvas1;

    d.limitNote = ui->StaticLimitNote;
    d.ok = ui->PushButton1;
    d.cancel = ui->PushButton2;
    d.revert = ui->PushButtonRevert;
    // setUp reads every part of d, so this call comes after all of them are filled: it connects
    // the buttons and puts a FieldLimit on each record field and on EditText.
    setUp(d);
}

EditTextWindow::~EditTextWindow() = default;

QString EditTextWindow::buildRecord() const {
    ItemRecords::TextItem item;
    readTextFields(item);
    return ItemRecords::TextRecord(item);
}

void EditTextWindow::loadRecord(const QString &record) { loadTextFields(ItemRecords::ReadText(record)); }

QString EditTextWindow::buildPayload() const { return ui->EditText->text(); }

// setFieldText also moves the field's FieldLimit baseline, so a loaded text already over the limit
// is still accepted.
void EditTextWindow::loadPayload(const QString &text) { setFieldText(ui->EditText, text); }
