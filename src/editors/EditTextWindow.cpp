#include "editors/EditTextWindow.h"

#include "ui_EditTextWindow.h"

EditTextWindow::EditTextWindow(QWidget *parent) : FontItemEditor(parent), ui(new Ui::EditTextWindow) {
    ui->setupUi(this);

    describeTextFields({ui->EditStartX, ui->EditStartY, ui->EditSize, ui->EditRotation,
                        ui->PopupFont, ui->CheckCentered, ui->CheckBold, ui->CheckItalic,
                        ui->CheckUnderlined});
    m_buildRecord = [this] {
        ItemRecords::TextItem item;
        readTextFields(item);
        return ItemRecords::TextRecord(item);
    };
    m_loadRecord = [this](const QString &record) { loadTextFields(ItemRecords::ReadText(record)); };
    m_cellOrder = {RecordCell, DisplayCell, PayloadCell, ColourCell};
    m_payloadEdit = ui->EditText;
    m_payload = [this] { return ui->EditText->text(); };
    m_loadPayload = [this](const QString &text) { setFieldText(ui->EditText, text); };
    m_captions = {ui->StaticText8, ui->StaticText9};
    m_wheelSteps = {{ui->EditStartX, 0.001}, {ui->EditStartY, 0.001}, {ui->EditSize, 1}};
    m_blankCheck = {ui->EditStartX, ui->EditStartY, ui->EditSize, ui->EditRotation};
    m_okWriteBack = true;
    m_revertSet = {ui->EditText, ui->PopupFont, ui->CheckBold, ui->CheckCentered, ui->CheckItalic,
                   ui->CheckUnderlined, ui->EditSize, ui->EditStartX, ui->EditStartY};
    m_swatch = ui->LineColorCanvas1;

    m_limitNote = ui->StaticLimitNote;
    setUp(ui->PushButton1, ui->PushButton2, ui->PushButtonRevert);
}

EditTextWindow::~EditTextWindow() = default;
