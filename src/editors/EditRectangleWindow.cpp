/*
 * Sets up the RECTANGLE editor. BoxItemEditor does the record work through RectangleRecord, so
 * this constructor only describes the controls before setUp.
 */
#include "editors/EditRectangleWindow.h"

#include "document/ItemRecords.h"
#include "ui_EditRectangleWindow.h"

EditRectangleWindow::EditRectangleWindow(QWidget *parent)
    : BoxItemEditor(&ItemRecords::RectangleRecord, parent), ui(new Ui::EditRectangleWindow) {
    ui->setupUi(this);

    Description d;
    // Must come before setUp, because it fills d's record edits and trigger and stores the
    // controls that buildRecord reads.
    describeBoxFields(d,
                      {ui->EditStartX, ui->EditStartY, ui->EditWidth, ui->EditHeight, ui->EditWeight, ui->CheckFill});
    d.cellOrder = {RecordCell, DisplayCell, ColourCell};
    d.captions = {ui->StaticText7, ui->StaticText8};
    d.wheelSteps = {{ui->EditStartX, 0.001},
                    {ui->EditStartY, 0.001},
                    {ui->EditWidth, 0.001},
                    {ui->EditHeight, 0.001},
                    {ui->EditWeight, 0.001}};
    d.blankCheck = {ui->EditStartX, ui->EditStartY, ui->EditWidth, ui->EditHeight, ui->EditWeight};
    // OK writes the record back, unlike the circle editor, which otherwise shares this layout.
    d.okWriteBack = true;
    // Fill is not restored: Revert leaves the box, and the row's Fill, as they stand.
    d.revertSet = {ui->EditWeight, ui->EditHeight, ui->EditWidth, ui->EditStartX, ui->EditStartY};
    d.swatch = ui->LineColorCanvas1;

    d.limitNote = ui->StaticLimitNote;
    d.ok = ui->PushButton1;
    d.cancel = ui->PushButton2;
    d.revert = ui->PushButtonRevert;
    setUp(d);
}

EditRectangleWindow::~EditRectangleWindow() = default;
