/*
 * Edits a LINE row. The constructor describes its five text fields to setUp, and buildRecord and
 * loadRecord turn those fields and the colour into a record and back through ItemRecords.
 */
#include "editors/EditLineWindow.h"

#include "document/ItemRecords.h"
#include "ui_EditLineWindow.h"

EditLineWindow::EditLineWindow(QWidget *parent) : ItemEditor(parent), ui(new Ui::EditLineWindow) {
    ui->setupUi(this);

    Description d;
    d.recordEdits = {ui->EditStartX, ui->EditStartY, ui->EditEndX, ui->EditEndY, ui->EditWeight};
    d.cellOrder = {RecordCell, DisplayCell, ColourCell};
    d.captions = {ui->StaticText7, ui->StaticText8};
    d.wheelSteps = {{ui->EditStartX, 0.001},
                    {ui->EditStartY, 0.001},
                    {ui->EditEndX, 0.001},
                    {ui->EditEndY, 0.001},
                    {ui->EditWeight, 0.001}};
    d.blankCheck = {ui->EditStartX, ui->EditStartY, ui->EditEndX, ui->EditEndY, ui->EditWeight};
    // OK writes back here, whereas the circle and picture editors set this to false so that OK
    // only closes.
    d.okWriteBack = true;
    // Revert covers the same five edits that make up the record.
    d.revertSet = {ui->EditStartX, ui->EditStartY, ui->EditEndX, ui->EditEndY, ui->EditWeight};
    d.swatch = ui->LineColorCanvas1;

    d.limitNote = ui->StaticLimitNote;
    d.ok = ui->PushButton1;
    d.cancel = ui->PushButton2;
    d.revert = ui->PushButtonRevert;
    setUp(d);
}

EditLineWindow::~EditLineWindow() = default;

// Takes each field's text as typed, without parsing it.
QString EditLineWindow::buildRecord() const {
    ItemRecords::LineItem item;
    item.startX = ui->EditStartX->text();
    item.startY = ui->EditStartY->text();
    item.endX = ui->EditEndX->text();
    item.endY = ui->EditEndY->text();
    item.weight = ui->EditWeight->text();
    item.colour = lineColor();
    return ItemRecords::LineRecord(item);
}

// The reverse of buildRecord: ReadLine splits the record, then each field and the swatch colour
// are set from it.
void EditLineWindow::loadRecord(const QString &record) {
    const ItemRecords::LineItem item = ItemRecords::ReadLine(record);
    setFieldText(ui->EditStartX, item.startX);
    setFieldText(ui->EditStartY, item.startY);
    setFieldText(ui->EditEndX, item.endX);
    setFieldText(ui->EditEndY, item.endY);
    setFieldText(ui->EditWeight, item.weight);
    loadColour(item.colour);
}
