#include "editors/EditLineWindow.h"

#include "document/ItemRecords.h"
#include "ui_EditLineWindow.h"

EditLineWindow::EditLineWindow(QWidget *parent) : ItemEditor(parent), ui(new Ui::EditLineWindow) {
    ui->setupUi(this);

    m_buildRecord = [this] {
        ItemRecords::LineItem item;
        item.startX = ui->EditStartX->text();
        item.startY = ui->EditStartY->text();
        item.endX = ui->EditEndX->text();
        item.endY = ui->EditEndY->text();
        item.weight = ui->EditWeight->text();
        item.colour = lineColor();
        return ItemRecords::LineRecord(item);
    };
    m_loadRecord = [this](const QString &record) {
        const ItemRecords::LineItem item = ItemRecords::ReadLine(record);
        setFieldText(ui->EditStartX, item.startX);
        setFieldText(ui->EditStartY, item.startY);
        setFieldText(ui->EditEndX, item.endX);
        setFieldText(ui->EditEndY, item.endY);
        setFieldText(ui->EditWeight, item.weight);
        loadColour(item.colour);
    };
    m_recordEdits = {ui->EditStartX, ui->EditStartY, ui->EditEndX, ui->EditEndY, ui->EditWeight};
    m_cellOrder = {RecordCell, DisplayCell, ColourCell};
    m_captions = {ui->StaticText7, ui->StaticText8};
    m_wheelSteps = {{ui->EditStartX, 0.001}, {ui->EditStartY, 0.001}, {ui->EditEndX, 0.001},
                    {ui->EditEndY, 0.001},   {ui->EditWeight, 0.001}};
    m_blankCheck = {ui->EditStartX, ui->EditStartY, ui->EditEndX, ui->EditEndY, ui->EditWeight};
    m_okWriteBack = true;
    m_revertSet = {ui->EditStartX, ui->EditStartY, ui->EditEndX, ui->EditEndY, ui->EditWeight};
    m_swatch = ui->LineColorCanvas1;

    m_limitNote = ui->StaticLimitNote;
    setUp(ui->PushButton1, ui->PushButton2, ui->PushButtonRevert);
}

EditLineWindow::~EditLineWindow() = default;
