#pragma once
// Pictures as byte strings. A picture's bytes are its PNG encoding; a "PICTURE" item keeps
// them in its payload cell, which holds text, one character per byte (Latin-1), so the bytes
// go into the cell and come back out unchanged.

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

namespace PictureBytes {

// PNG bytes of `image`; empty for a null image.
QByteArray encode(const QImage &image);
// The image of PNG bytes; a null image when they are empty or not a PNG. The format is named,
// never guessed, and Qt's image allocation limit stays in force.
QImage decode(const QByteArray &bytes);

// The picture a device holds from its current position (a file chosen as a picture), in any
// format Qt reads; a null image when it holds none. The format is decided from the bytes, so a
// picture is read whatever its name says; `suffix` (a file name's, lower case) is tried only
// for bytes whose format cannot be told from them. Qt's image allocation limit stays in force.
// The device must allow seeking back.
QImage readAnyFormat(QIODevice *device, const QByteArray &suffix);

// Bytes to payload-cell text and back, losslessly.
QString toCell(const QByteArray &bytes);
QByteArray fromCell(const QString &cell);

}  // namespace PictureBytes
