// File reference records over any bytes, as stored in a design of unknown origin: a record
// names a file only when it is well formed and the file exists; the record made for that file
// names it again; read from a stream behind its length, a record gives what it gives alone, and
// a fuzzed length never reads past the bytes.
//
// Input: the bytes of one reference record ("QREF", version byte 1, the UTF-8 absolute path;
// layout in src/platform/FileReference.h). The same bytes are also read as a stream that
// starts with the reference's length.

#include "FuzzSupport.h"

#include "platform/BinaryStream.h"
#include "platform/FileReference.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

namespace {

QString readReference(const QByteArray &stream, qint32 *length, bool *ok) {
    QBuffer buffer;
    buffer.setData(stream);
    buffer.open(QIODevice::ReadOnly);
    BinaryStream s(&buffer);
    const QString path = FileReference::read(s, length);
    *ok = s.ok();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray record = Fuzz::bytes(data, size);

    const QString path = FileReference::resolve(record);
    if (!path.isEmpty()) {
        FUZZ_CHECK(QDir::isAbsolutePath(path) && QFileInfo::exists(path), path);
        const QByteArray again = FileReference::recordFor(path);
        FUZZ_CHECK(!again.isEmpty(), path);
        FUZZ_CHECK(FileReference::resolve(again) == FileReference::absolutePath(path), path);
    }

    // Behind its length, as a design stores it.
    char length[4];
    qToBigEndian<qint32>(qint32(record.size()), length);
    qint32 readLength = 0;
    bool ok = false;
    const QString fromStream = readReference(QByteArray(length, 4) + record, &readLength, &ok);
    FUZZ_CHECK(ok && readLength == record.size() && fromStream == path, fromStream);

    // The bytes themselves as a stream: the first four are the length.
    const QString fuzzed = readReference(record, &readLength, &ok);
    const bool fits = record.size() >= 4 && readLength >= 0 && readLength <= record.size() - 4;
    FUZZ_CHECK(ok == fits, QStringLiteral("length %1 of %2 bytes").arg(readLength).arg(record.size()));
    if (fits)
        FUZZ_CHECK(fuzzed == (readLength == 0 ? QString() : FileReference::resolve(record.mid(4, readLength))), fuzzed);
    else
        FUZZ_CHECK(fuzzed.isEmpty(), fuzzed);
    return 0;
}
