#include "editors/EditPictureWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "document/ItemRecords.h"
#include "platform/NumberText.h"
#include "platform/PictureBytes.h"
#include "desktop/DesktopServices.h"
#include "platform/RegularFile.h"
#include "platform/Trace.h"
#include "ui_EditPictureWindow.h"

EditPictureWindow::EditPictureWindow(QWidget *parent) : ItemEditor(parent), ui(new Ui::EditPictureWindow) {
    ui->setupUi(this);

    Description d;
    d.recordEdits = {ui->EditStartX, ui->EditStartY, ui->EditWidth, ui->EditHeight};
    d.cellOrder = {RecordCell, DisplayCell, ColourCell, PayloadCell};
    d.whiteColourCell = true;  // a picture has no colour of its own
    d.captions = {ui->StaticText7, ui->StaticText8, ui->StaticText9, ui->StaticText10};
    d.wheelSteps = {{ui->EditStartX, 0.001}, {ui->EditStartY, 0.001}, {ui->EditWidth, 0.001}, {ui->EditHeight, 0.001}};
    d.blankCheck = {ui->EditStartX, ui->EditStartY, ui->EditWidth, ui->EditHeight};
    // Every change was written when it was made: OK only closes.
    d.okWriteBack = false;
    // The picture is not restored: Revert writes the picture shown at that moment.
    d.revertSet = {ui->EditStartX, ui->EditStartY, ui->EditWidth, ui->EditHeight};

    d.limitNote = ui->StaticLimitNote;
    d.ok = ui->PushButton1;
    d.cancel = ui->PushButton2;
    d.revert = ui->PushButtonRevert;
    setUp(d);
    connect(ui->BevelButton1, &QPushButton::clicked, this, &EditPictureWindow::BevelButton1_Action);
}

EditPictureWindow::~EditPictureWindow() = default;

QString EditPictureWindow::buildRecord() const {
    ItemRecords::PictureItem item;
    item.startX = ui->EditStartX->text();
    item.startY = ui->EditStartY->text();
    item.width = ui->EditWidth->text();
    item.height = ui->EditHeight->text();
    item.transparent = ui->CheckTransparent->isChecked();
    return ItemRecords::PictureRecord(item);
}

void EditPictureWindow::loadRecord(const QString &record) {
    const ItemRecords::PictureItem item = ItemRecords::ReadPicture(record);
    setFieldText(ui->EditStartX, item.startX);
    setFieldText(ui->EditStartY, item.startY);
    setFieldText(ui->EditWidth, item.width);
    setFieldText(ui->EditHeight, item.height);
    // Hidden and without a handler: carried through as "1" or "0".
    ui->CheckTransparent->setChecked(item.transparent);
}

QString EditPictureWindow::buildPayload() const { return m_picturePayload; }

void EditPictureWindow::loadPayload(const QString &payload) {
    if (payload.isEmpty())
        return;
    trace(QStringLiteral("pic len: ") + QString::number(payload.size()));
    const QImage picture = PictureBytes::decode(PictureBytes::fromCell(payload));
    if (picture.isNull()) {
        trace(QStringLiteral("no pic"));
        return;
    }
    // The stored bytes already give this picture: keep them rather than encode it anew.
    showPicture(picture, payload);
}

void EditPictureWindow::showPicture(const QImage &picture, const QString &payload) {
    m_picturePayload = payload;
    ui->Canvas1->setBackdrop(picture);
    SetPictureInfo(picture);
}

void EditPictureWindow::BevelButton1_Action() {
    const QString path = desktop().openFileDialog(this, QString(), QString());
    if (path.isEmpty())
        return;
    // Any format Qt reads, told by the content and not by the name; a file that is no picture
    // (a pipe, a device, a folder among them) changes nothing.
    QFile file;
    if (RegularFile::open(path, file) != RegularFile::Status::Opened)
        return;
    const QImage picture = PictureBytes::readAnyFormat(&file, QFileInfo(path).suffix().toLower().toLatin1());
    if (picture.isNull())
        return;
    const QByteArray bytes = PictureBytes::encode(picture);
    if (bytes.isEmpty())
        return;
    const QString payload = PictureBytes::toCell(bytes);
    showPicture(picture, payload);
    UpdateInfo();
}

void EditPictureWindow::SetPictureInfo(const QImage &picture) {
    const QString mask = QStringLiteral("##.##");
    ui->StaticPictureInfo->setText(QStringLiteral("Width: ") + NumberText::Format(picture.width() / 72.0, mask) +
                                   QStringLiteral("  Height: ") + NumberText::Format(picture.height() / 72.0, mask));
}
