/*
 * Builds and parses file-reference records: a magic, a version byte and then an absolute UTF-8
 * path. write and read frame each record with a 32-bit length. recordFor and resolve both require
 * the file to exist now, so a missing file is written as length 0 and read back as empty text.
 */
#include "platform/FileReference.h"

#include "platform/BinaryStream.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QByteArray kMagic("QREF");
const char kVersion = 1;
}  // namespace

namespace FileReference {

QString absolutePath(const QString &path) {
    if (path.isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QByteArray recordFor(const QString &path) {
    const QString absolute = absolutePath(path);
    // With no file, the record is empty, and write then stores the long 0.
    if (absolute.isEmpty() || !QFileInfo::exists(absolute))
        return QByteArray();
    QByteArray record = kMagic;
    record.append(kVersion);
    record.append(absolute.toUtf8());
    return record;
}

QString resolve(const QByteArray &record) {
    const int headerSize = kMagic.size() + 1;
    // At least one path byte must follow the five-byte header; a record of magic and version alone
    // is no file.
    if (record.size() <= headerSize || !record.startsWith(kMagic) || record[kMagic.size()] != kVersion)
        return QString();
    const QByteArray pathBytes = record.mid(headerSize);
    // A path holding a NUL byte is refused outright.
    if (pathBytes.contains('\0'))
        return QString();
    const QString path = QString::fromUtf8(pathBytes);
    if (!QDir::isAbsolutePath(path) || !QFileInfo::exists(path))
        return QString();
    return path;
}

void write(BinaryStream &stream, const QString &path) {
    const QByteArray record = recordFor(path);
    stream.WriteLong(qint32(record.size()));
    stream.Write(record);
}

QString read(BinaryStream &stream, qint32 *length) {
    const qint32 n = stream.ReadLong();
    // The raw length is handed back before any check, so a caller sees a negative or overlong
    // value too.
    if (length)
        *length = n;
    if (n == 0)
        return QString();
    // A negative or overlong length ends reading inside Read().
    return resolve(stream.Read(n));
}

}  // namespace FileReference
