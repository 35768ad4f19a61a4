#include "platform/PictureBytes.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace PictureBytes {

namespace {

std::atomic<int> decodes{0};

// A reader of `device` as every picture here is read: turned as its orientation tag says,
// and within the limit. Qt keeps the limit for the whole process; it is set again before each
// read so that nothing else can have lowered or lifted it meanwhile.
void prepare(QImageReader &reader) {
    QImageReader::setAllocationLimit(MaxDecodedMegabytes);
    reader.setAutoTransform(true);
}

// Bytes one pixel of a picture in `format` takes once decoded: at least four, as most pictures
// are decoded to 32 bits and shown, reduced and printed as such.
int bytesPerPixel(QImage::Format format) {
    const int bits = format == QImage::Format_Invalid ? 32 : int(QImage::toPixelFormat(format).bitsPerPixel());
    return std::max(4, (bits + 7) / 8);
}

Picture readWith(QIODevice *device, const QByteArray &format) {
    Picture result;
    QImageReader reader(device, format);
    reader.setDecideFormatFromContent(format.isEmpty());
    prepare(reader);
    if (!reader.canRead())
        return result;
    QSize size = reader.size();
    if (size.isValid()) {
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            size.transpose();
        result.size = size;
        result.mostPixels = MaxDecodedBytes / bytesPerPixel(reader.imageFormat());
        if (double(size.width()) * double(size.height()) > double(result.mostPixels)) {
            result.status = Picture::Status::TooLarge;
            return result;
        }
    }
    result.image = reader.read();
    if (!result.image.isNull()) {
        result.status = Picture::Status::Read;
        result.size = result.image.size();
        return result;
    }
    // With its size read and allowed, the decoding failed for want of whole data or of memory.
    if (size.isValid())
        result.status = Picture::Status::Unreadable;
    return result;
}

}  // namespace

int decodeCount() { return decodes.load(); }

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

namespace {

// A reader of the PNG `bytes` in `buffer`, with the picture's size and format read from its
// header; false when they hold no picture, or one larger than a file chosen as a picture may be.
bool openPng(const QByteArray &bytes, QBuffer &buffer, QImageReader &reader, QSize *size) {
    if (bytes.isEmpty())
        return false;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    reader.setFormat("PNG");
    reader.setDecideFormatFromContent(false);
    prepare(reader);
    *size = reader.size();
    if (size->isEmpty())
        return false;
    const qint64 mostPixels = MaxDecodedBytes / bytesPerPixel(reader.imageFormat());
    return double(size->width()) * double(size->height()) <= double(mostPixels);
}

}  // namespace

QImage decode(const QByteArray &bytes) {
    QBuffer buffer;
    QImageReader reader;
    QSize size;
    if (!openPng(bytes, buffer, reader, &size))
        return QImage();
    ++decodes;
    return reader.read();
}

QSize reducedSize(QSize original, QSize atMost) {
    return QSize(std::min(original.width(), std::max(1, atMost.width())),
                 std::min(original.height(), std::max(1, atMost.height())));
}

QImage decodeReduced(const QByteArray &bytes, QSize atMost, QSize *original) {
    QBuffer buffer;
    QImageReader reader;
    QSize size;
    if (original)
        *original = QSize();
    if (!openPng(bytes, buffer, reader, &size))
        return QImage();
    const QSize reduced = reducedSize(size, atMost);
    ++decodes;
    QImage image;
    // Qt reduces eight-bit colour without transparency as it decodes, averaging whole rows and
    // columns of the picture into each pixel: what smooth scaling of the whole gives, to a level
    // of a colour component. It would reduce colour with transparency the same way, mixing the
    // colour of invisible pixels into visible ones, so that is reduced from the whole instead,
    // as are the other kinds of picture, which Qt decodes whole in any case, and a picture its
    // orientation tag turns (the reduction would apply before the turn).
    if (reduced != size && reader.imageFormat() == QImage::Format_RGB32 &&
        reader.transformation() == QImageIOHandler::TransformationNone)
        reader.setScaledSize(reduced);
    image = reader.read();
    if (image.isNull())
        return QImage();
    // What the reader hands back need not be what the header said (a damaged or foreign
    // payload, a turned picture): the size asked for holds all the same.
    if (original)
        *original = reduced == size ? image.size() : size;
    const QSize most = reducedSize(image.size(), atMost);
    if (most != image.size())
        image = image.scaled(most, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

Picture readAnyFormat(QIODevice *device, const QByteArray &suffix) {
    if (!device)
        return Picture();
    const qint64 start = device->pos();
    Picture picture = readWith(device, QByteArray());
    if (picture.status == Picture::Status::NotAPicture && !suffix.isEmpty() && device->seek(start)) {
        // A few formats carry no mark of their own (a Targa file, among others): the name
        // is all there is to go by.
        picture = readWith(device, suffix);
    }
    return picture;
}

QSize largestOfShape(QSize size, qint64 mostPixels) {
    if (size.isEmpty() || mostPixels <= 0)
        return QSize();
    const double most = double(mostPixels);
    const double aspect = double(size.width()) / double(size.height());
    const double w = std::clamp(std::floor(std::sqrt(most * aspect)), 1.0, std::min(most, 2e9));
    const double h = std::clamp(std::min(std::floor(w / aspect), std::floor(most / w)), 1.0, 2e9);
    return QSize(int(w), int(h));
}

QString toCell(const QByteArray &bytes) { return QString::fromLatin1(bytes); }

QByteArray fromCell(const QString &cell) { return cell.toLatin1(); }

}  // namespace PictureBytes
