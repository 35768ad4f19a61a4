#include "editors/EditCircleWindow.h"

#include "document/ItemRecords.h"
#include "ui_EditCircleWindow.h"

EditCircleWindow::EditCircleWindow(QWidget *parent)
    : BoxItemEditor(&ItemRecords::CircleRecord, parent), ui(new Ui::EditCircleWindow) {
    ui->setupUi(this);

    Description d;
    describeBoxFields(d,
                      {ui->EditStartX, ui->EditStartY, ui->EditWidth, ui->EditHeight, ui->EditWeight, ui->CheckFill});
    d.cellOrder = {RecordCell, DisplayCell, ColourCell};
    d.captions = {ui->StaticText7, ui->StaticText8};
    d.wheelSteps = {{ui->EditStartX, 0.001},
                    {ui->EditStartY, 0.001},
                    {ui->EditWeight, 0.001},
                    {ui->EditWidth, 0.001},
                    {ui->EditHeight, 0.001}};
    d.blankCheck = {ui->EditStartX, ui->EditStartY, ui->EditWidth, ui->EditHeight, ui->EditWeight};
    // Every change was written when it was made: OK only closes.
    d.okWriteBack = false;
    // Fill is not restored: Revert leaves the box, and the row's Fill, as they stand.
    d.revertSet = {ui->EditStartX, ui->EditStartY, ui->EditWidth, ui->EditHeight, ui->EditWeight};
    d.swatch = ui->LineColorCanvas1;

    d.limitNote = ui->StaticLimitNote;
    d.ok = ui->PushButton1;
    d.cancel = ui->PushButton2;
    d.revert = ui->PushButtonRevert;
    setUp(d);
}

EditCircleWindow::~EditCircleWindow() = default;
