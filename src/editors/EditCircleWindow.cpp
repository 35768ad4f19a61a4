#include "editors/EditCircleWindow.h"

#include "document/ItemRecords.h"
#include "ui_EditCircleWindow.h"

EditCircleWindow::EditCircleWindow(QWidget *parent)
    : ItemEditor(parent), ui(new Ui::EditCircleWindow) {
    ui->setupUi(this);

    describeBoxFields(ui->EditStartX, ui->EditStartY, ui->EditWidth, ui->EditHeight, ui->EditWeight,
                      ui->CheckFill, &ItemRecords::CircleRecord);
    m_cellOrder = {RecordCell, DisplayCell, ColourCell};
    m_captions = {ui->StaticText7, ui->StaticText8};
    m_wheelSteps = {{ui->EditStartX, 0.001}, {ui->EditStartY, 0.001}, {ui->EditWeight, 0.001},
                    {ui->EditWidth, 0.001},  {ui->EditHeight, 0.001}};
    m_blankCheck = {ui->EditStartX, ui->EditStartY, ui->EditWidth, ui->EditHeight, ui->EditWeight};
    // Every change was written when it was made: OK only closes.
    m_okWriteBack = false;
    // Fill is not restored: Revert leaves the box, and the row's Fill, as they stand.
    m_revertSet = {ui->EditStartX, ui->EditStartY, ui->EditWidth, ui->EditHeight, ui->EditWeight};
    m_swatch = ui->LineColorCanvas1;

    m_limitNote = ui->StaticLimitNote;
    setUp(ui->PushButton1, ui->PushButton2, ui->PushButtonRevert);
}

EditCircleWindow::~EditCircleWindow() = default;
