#pragma once
// Pictures as byte strings. A picture's bytes are its PNG encoding; a "PICTURE" item keeps
// them in its payload cell, which holds text, one character per byte (Latin-1), so the bytes
// go into the cell and come back out unchanged.
//
// Every picture read here, from a file or from a payload, is read as a viewer shows it (a
// photo's orientation tag applied), and within one limit on the memory a decoded picture may
// take, so that bytes from outside never make the program allocate more than that for one
// picture.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

namespace PictureBytes {

// The most megabytes (of 1,048,576 bytes) one decoded picture may take: 67 million pixels
// of four bytes, so a phone's full-size photo (12 to 64 megapixels, 200 MB for 50) is taken.
// Set as Qt's image allocation limit by every reader here.
constexpr int MaxDecodedMegabytes = 256;
constexpr qint64 MaxDecodedBytes = qint64(MaxDecodedMegabytes) * 1024 * 1024;

// PNG bytes of `image`; empty for a null image (or when there is no memory to encode it).
QByteArray encode(const QImage &image);
// The image of PNG bytes; a null image when they are empty, not a PNG, or too large. The
// format is named, never guessed.
QImage decode(const QByteArray &bytes);
// The size of `original` reduced to at most `atMost` pixels on each side: never enlarged, so a
// side already within it keeps its size.
QSize reducedSize(QSize original, QSize atMost);
// The image of PNG bytes reduced to at most `atMost` pixels on each side (reducedSize), the
// whole picture averaged into each pixel; a null image as for decode, and for a picture too
// large to decode whole even when it would be reduced. A picture of eight-bit colour without
// transparency (what a photo or a flat picture is stored as) is reduced row by row as it is
// decoded, so the picture as decoded is never held; any other is decoded whole, reduced, and
// let go. `original` receives the picture's own size.
QImage decodeReduced(const QByteArray &bytes, QSize atMost, QSize *original = nullptr);
// How many pictures decode has decoded in this process (tests and benchmarks count with it).
int decodeCount();

// What reading a file chosen as a picture came to.
struct Picture {
    enum class Status {
        Read,         // `image` holds the picture
        NotAPicture,  // no reader knows the bytes, or they end before the picture's size
        TooLarge,     // the picture would take more than MaxDecodedBytes
        Unreadable    // its size was read, the picture itself could not be: its data are
                      // damaged or cut short, or there was no memory to decode it
    };
    Status status = Status::NotAPicture;
    QImage image;  // the picture as shown (a null image unless Read)
    QSize size;    // its size in pixels as shown, when it was read from the file
    // The most pixels a picture of its kind (its bytes per pixel) may have; 0 when unknown.
    qint64 mostPixels = 0;
};

// The picture a device holds from its current position (a file chosen as a picture), in any
// format Qt reads. The format is decided from the bytes, so a picture is read whatever its
// name says; `suffix` (a file name's, lower case) is tried only for bytes whose format cannot
// be told from them. A picture that would take more than MaxDecodedBytes is not decoded: its
// size is read from its header alone. The device must allow seeking back.
Picture readAnyFormat(QIODevice *device, const QByteArray &suffix);

// The largest size, in whole pixels, of the shape of `size` that has at most `mostPixels`.
QSize largestOfShape(QSize size, qint64 mostPixels);

// Bytes to payload-cell text and back, losslessly.
QString toCell(const QByteArray &bytes);
QByteArray fromCell(const QString &cell);

}  // namespace PictureBytes
