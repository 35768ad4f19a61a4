#include "platform/PictureBytes.h"

#include <QBuffer>
#include <QImageReader>

namespace PictureBytes {

QByteArray encode(const QImage &image) {
    if (image.isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return QByteArray();
    return bytes;
}

QImage decode(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

QImage readAnyFormat(QIODevice *device, const QByteArray &suffix) {
    if (!device)
        return QImage();
    const qint64 start = device->pos();
    QImage image;
    {
        QImageReader reader(device);
        reader.setDecideFormatFromContent(true);
        image = reader.read();
    }
    if (image.isNull() && !suffix.isEmpty() && device->seek(start)) {
        // A few formats carry no mark of their own (a Targa file, among others): the name
        // is all there is to go by.
        QImageReader named(device, suffix);
        image = named.read();
    }
    return image;
}

QString toCell(const QByteArray &bytes) { return QString::fromLatin1(bytes); }

QByteArray fromCell(const QString &cell) { return cell.toLatin1(); }

}  // namespace PictureBytes
