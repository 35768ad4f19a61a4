#include "editors/EditSerialNumberWindow.h"

#include <QFileInfo>

#include "app/App.h"
#include "editors/FontPopup.h"
#include "platform/NumberText.h"
#include "platform/PlatformServices.h"
#include "ui_EditSerialNumberWindow.h"

namespace {
void trace(const QString &text) {
    if (App *a = app())
        a->WriteDebugMessage(text);
}
}  // namespace

EditSerialNumberWindow::EditSerialNumberWindow(QWidget *parent)
    : FontItemEditor(parent), ui(new Ui::EditSerialNumberWindow) {
    ui->setupUi(this);

    m_kind = QStringLiteral("SERIAL");
    describeTextFields({ui->EditStartX, ui->EditStartY, ui->EditSize, ui->EditRotation,
                        ui->PopupFont, ui->CheckCentered, ui->CheckBold, ui->CheckItalic,
                        ui->CheckUnderlined});

    RecordField type;
    type.text = [this] { return NumberText::Str(ui->PopupType->currentIndex()); };
    type.load = [this](const QString &v) {
        // Only the two entries exist; a value naming neither keeps to the nearer one.
        const qint64 n = NumberText::ToInt64(NumberText::Val(v));
        ui->PopupType->setCurrentIndex(int(qBound(qint64(0), n, qint64(ui->PopupType->count()) - 1)));
        PopupType_Change();
    };
    RecordField file;
    file.text = [this] { return serialFile; };  // not read: the payload cell decides
    m_record << type << file << textField(ui->EditStarting) << textField(ui->EditFormat);

    m_cellOrder = {PayloadCell, RecordCell, DisplayCell, ColourCell};
    m_payload = [this] { return serialFile; };
    m_loadPayload = [this](const QString &path) {
        QFileInfo info(path);
        if (!path.isEmpty() && info.isAbsolute()) {
            serialFile = info.absoluteFilePath();
            ui->StaticFile->setText(info.fileName());
        } else {
            serialFile.clear();
            ui->StaticFile->setText(QString());
        }
    };
    m_displayText = [this] {
        const double starting = NumberText::Val(ui->EditStarting->text());
        return QStringLiteral("Serial ") + ui->EditStartX->text() + QStringLiteral(" , ") +
               ui->EditStartY->text() + QStringLiteral(" ") + QStringLiteral(" , ") +
               NumberText::Format(starting, ui->EditFormat->text());
    };
    m_captions = {ui->StaticText10, ui->StaticText11};
    m_wheelSteps = {{ui->EditStarting, 1}, {ui->EditStartX, 0.001}, {ui->EditStartY, 0.001},
                    {ui->EditSize, 1}};
    m_blankCheck = {ui->EditStartX, ui->EditStartY, ui->EditSize, ui->EditRotation};
    // Every change was written when it was made: OK only closes.
    m_okWriteBack = false;
    m_revertSet = {ui->EditStarting, ui->EditFormat,  ui->PopupType,   ui->PopupFont,
                   ui->CheckBold,    ui->CheckCentered, ui->CheckItalic, ui->CheckUnderlined,
                   ui->EditSize,     ui->EditStartX,  ui->EditStartY};
    m_swatch = ui->LineColorCanvas1;

    setUp(ui->PushButton1, ui->PushButton2, ui->PushButtonRevert);
    // The type and the file reach the row only with the next write-back another control causes.
    connect(ui->PopupType, &QComboBox::currentIndexChanged, this,
            &EditSerialNumberWindow::PopupType_Change);
    connect(ui->ButtonFile, &QPushButton::clicked, this, &EditSerialNumberWindow::ButtonFile_Action);
}

EditSerialNumberWindow::~EditSerialNumberWindow() = default;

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
    const QString path = platform().openFileDialog(this, QString(), QString());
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
