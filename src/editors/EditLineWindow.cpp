#include "editors/EditLineWindow.h"

#include "ui_EditLineWindow.h"

EditLineWindow::EditLineWindow(QWidget *parent) : ItemEditor(parent), ui(new Ui::EditLineWindow) {
    ui->setupUi(this);

    m_kind = QStringLiteral("LINE");
    m_record = {textField(ui->EditStartX), textField(ui->EditStartY), textField(ui->EditEndX),
                textField(ui->EditEndY),   textField(ui->EditWeight), colourField(0),
                colourField(1),            colourField(2)};
    m_cellOrder = {RecordCell, DisplayCell, ColourCell};
    m_displayText = [this] {
        return QStringLiteral("Line ") + ui->EditStartX->text() + QStringLiteral(" , ") +
               ui->EditStartY->text() + QStringLiteral(" - ") + ui->EditEndX->text() +
               QStringLiteral(" , ") + ui->EditEndY->text();
    };
    m_captions = {ui->StaticText7, ui->StaticText8};
    m_wheelSteps = {{ui->EditStartX, 0.001}, {ui->EditStartY, 0.001}, {ui->EditEndX, 0.001},
                    {ui->EditEndY, 0.001},   {ui->EditWeight, 0.001}};
    m_blankCheck = {ui->EditStartX, ui->EditStartY, ui->EditEndX, ui->EditEndY, ui->EditWeight};
    m_okWriteBack = true;
    m_revertSet = {ui->EditStartX, ui->EditStartY, ui->EditEndX, ui->EditEndY, ui->EditWeight};
    m_swatch = ui->LineColorCanvas1;

    setUp(ui->PushButton1, ui->PushButton2, ui->PushButtonRevert);
}

EditLineWindow::~EditLineWindow() = default;
