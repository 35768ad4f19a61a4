#include "editors/EditSerialNumberWindow.h"

#include <QFileInfo>

#include "editors/FontPopup.h"
#include "platform/NumberText.h"
#include "desktop/DesktopServices.h"
#include "platform/Trace.h"
#include "ui_EditSerialNumberWindow.h"

EditSerialNumberWindow::EditSerialNumberWindow(QWidget *parent)
    : FontItemEditor(parent), ui(new Ui::EditSerialNumberWindow) {
    ui->setupUi(this);

    Description d;
    describeTextFields(d, {ui->EditStartX, ui->EditStartY, ui->EditSize, ui->EditRotation, ui->PopupFont,
                           ui->CheckCentered, ui->CheckBold, ui->CheckItalic, ui->CheckUnderlined});

    d.recordEdits << ui->EditStarting << ui->EditFormat;
    d.cellOrder = {PayloadCell, RecordCell, DisplayCell, ColourCell};
    d.captions = {ui->StaticText10, ui->StaticText11};
    d.wheelSteps = {{ui->EditStarting, 1}, {ui->EditStartX, 0.001}, {ui->EditStartY, 0.001}, {ui->EditSize, 1}};
    d.blankCheck = {ui->EditStartX, ui->EditStartY, ui->EditSize, ui->EditRotation};
    // Every change was written when it was made: OK only closes.
    d.okWriteBack = false;
    d.revertSet = {ui->EditStarting, ui->EditFormat,    ui->PopupType,   ui->PopupFont,
                   ui->CheckBold,    ui->CheckCentered, ui->CheckItalic, ui->CheckUnderlined,
                   ui->EditSize,     ui->EditStartX,    ui->EditStartY};
    d.swatch = ui->LineColorCanvas1;

    d.limitNote = ui->StaticLimitNote;
    d.ok = ui->PushButton1;
    d.cancel = ui->PushButton2;
    d.revert = ui->PushButtonRevert;
    setUp(d);
    // The type and the file reach the row only with the next write-back another control causes.
    connect(ui->PopupType, &QComboBox::currentIndexChanged, this, &EditSerialNumberWindow::PopupType_Change);
    connect(ui->ButtonFile, &QPushButton::clicked, this, &EditSerialNumberWindow::ButtonFile_Action);
}

EditSerialNumberWindow::~EditSerialNumberWindow() = default;

QString EditSerialNumberWindow::buildRecord() const {
    ItemRecords::SerialItem item;
    readTextFields(item);
    item.serialType = ui->PopupType->currentIndex();
    item.serialFile = serialFile;
    item.starting = ui->EditStarting->text();
    item.formatMask = ui->EditFormat->text();
    return ItemRecords::SerialRecord(item);
}

// The file is not read from the record: the payload cell decides.
void EditSerialNumberWindow::loadRecord(const QString &record) {
    const ItemRecords::SerialItem item = ItemRecords::ReadSerial(record);
    loadTextFields(item);
    ui->PopupType->setCurrentIndex(item.serialType);
    PopupType_Change();
    setFieldText(ui->EditStarting, item.starting);
    setFieldText(ui->EditFormat, item.formatMask);
}

// Only the start value: the advance changes nothing else that counts, and every other control
// holds what this editor last wrote. Shown and kept for Revert, so neither the next edit nor
// Revert writes the old count back.
void EditSerialNumberWindow::followRecord(const QString &record) {
    const ItemRecords::SerialItem item = ItemRecords::ReadSerial(record);
    takeUpFieldText(ui->EditStarting, item.starting);
}

QString EditSerialNumberWindow::buildPayload() const { return serialFile; }

void EditSerialNumberWindow::loadPayload(const QString &path) {
    QFileInfo info(path);
    if (!path.isEmpty() && info.isAbsolute()) {
        serialFile = info.absoluteFilePath();
        ui->StaticFile->setText(info.fileName());
    } else {
        serialFile.clear();
        ui->StaticFile->setText(QString());
    }
}

void EditSerialNumberWindow::SetTheFont(const QString &name) {
    trace(QStringLiteral("SetTheFont ") + name);
    const int index = FontPopup::Select(ui->PopupFont, name);
    trace(QStringLiteral("set to ") + NumberText::Str(qMax(index, 0)));
}

void EditSerialNumberWindow::PopupType_Change() {
    const bool fromFile = ui->PopupType->currentIndex() != 0;
    ui->ButtonFile->setEnabled(fromFile);
    ui->StaticFile->setEnabled(fromFile);
}

void EditSerialNumberWindow::ButtonFile_Action() {
    const QString path = desktop().openFileDialog(this, QString(), QString());
    if (path.isEmpty())
        return;
    const QString chosen = QFileInfo(path).absoluteFilePath();
    // The path is a field of the record: a file whose path would not fit is not taken.
    const QString previous = serialFile;
    serialFile = chosen;
    if (!recordFits()) {
        serialFile = previous;
        return;
    }
    ui->StaticFile->setText(QFileInfo(chosen).fileName());
}
