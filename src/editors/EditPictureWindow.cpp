#include "editors/EditPictureWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>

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

namespace {

QString count(qint64 n) {
    QLocale numbers = QLocale::c();
    numbers.setNumberOptions(QLocale::DefaultNumberOptions);  // with thousands separators
    return numbers.toString(n);
}

// Why the file named `name` gave no picture, in the user's words, for a picture that is one
// but larger than can be taken. A file that cannot be read as a picture (no picture, damaged,
// gone, a pipe or a folder) is passed over without a word, the picture shown before staying.
QString refusal(const QString &name, const PictureBytes::Picture &picture) {
    if (picture.status != PictureBytes::Picture::Status::TooLarge)
        return QString();
    const QSize size = picture.size;
    const QSize largest = PictureBytes::largestOfShape(size, picture.mostPixels);
    QLocale numbers = QLocale::c();
    return QStringLiteral(
               "The picture \"%1\" was not taken, because it is too large: %2 x %3 pixels. The largest "
               "picture of its shape that can be taken is %4 x %5 pixels (%6 megapixels).")
        .arg(name, count(size.width()), count(size.height()), count(largest.width()), count(largest.height()),
             numbers.toString(double(picture.mostPixels) / 1e6, 'f', 1));
}

// The picture of the file at `path` and its payload; or, when it gives none, the message for
// the user (empty when the file is passed over without a word).
QString takePicture(const QString &path, QImage *picture, QString *payload) {
    const QString name = QFileInfo(path).fileName();
    PictureBytes::Picture read;
    QFile file;
    if (RegularFile::open(path, file) != RegularFile::Status::Opened)
        return QString();  // gone, unreadable, or no regular file: no picture
    read = PictureBytes::readAnyFormat(&file, QFileInfo(path).suffix().toLower().toLatin1());
    if (read.image.isNull())
        return refusal(name, read);
    const QByteArray bytes = PictureBytes::encode(read.image);
    if (bytes.isEmpty()) {
        // A picture read whole that there is no memory to store: unlike a damaged file, the
        // user could not tell why nothing happened.
        return QStringLiteral(
                   "The picture \"%1\" (%2 x %3 pixels) was not taken, because there is not enough "
                   "memory to store it.")
            .arg(name, count(read.image.width()), count(read.image.height()));
    }
    *payload = PictureBytes::toCell(bytes);
    *picture = read.image;
    return QString();
}

}  // namespace

void EditPictureWindow::BevelButton1_Action() {
    const QString path = desktop().openFileDialog(this, QString(), QString());
    if (path.isEmpty())
        return;
    // Any format Qt reads, told by the content and not by the name. A file that gives no
    // picture changes nothing; a picture too large to take says so.
    QImage picture;
    QString payload;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);  // a phone's photo takes seconds
    const QString refused = takePicture(path, &picture, &payload);
    QGuiApplication::restoreOverrideCursor();
    if (picture.isNull()) {
        if (!refused.isEmpty())
            desktop().messageBox(this, refused);
        return;
    }
    showPicture(picture, payload);
    UpdateInfo();
}

void EditPictureWindow::SetPictureInfo(const QImage &picture) {
    const QString mask = QStringLiteral("##.##");
    ui->StaticPictureInfo->setText(QStringLiteral("Width: ") + NumberText::Format(picture.width() / 72.0, mask) +
                                   QStringLiteral("  Height: ") + NumberText::Format(picture.height() / 72.0, mask));
}
