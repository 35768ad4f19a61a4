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

QString toCell(const QByteArray &bytes) { return QString::fromLatin1(bytes); }

QByteArray fromCell(const QString &cell) { return cell.toLatin1(); }

}  // namespace PictureBytes
