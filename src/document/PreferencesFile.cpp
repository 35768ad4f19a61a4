#include "document/PreferencesFile.h"

#include "platform/BinaryStream.h"
#include "platform/RegularFile.h"
#include "platform/SafeSave.h"

#include <QBuffer>
#include <QFile>

namespace PreferencesFile {

namespace {

void writeAll(BinaryStream &s, const Offsets &offsets) {
    for (int i = 0; i < LeadingLongs; ++i)
        s.WriteLong(0);
    CountedString::write(s, QString());
    CountedString::write(s, QString());
    s.WriteDouble(offsets.printerLeft);
    s.WriteDouble(offsets.printerTop);
    for (int i = 0; i < TrailingLongs; ++i)
        s.WriteLong(0);
}

bool readFrom(QIODevice &device, Offsets &offsets) {
    BinaryStream s(&device);
    for (int i = 0; i < LeadingLongs; ++i)
        s.ReadLong();
    CountedString::read(s);
    CountedString::read(s);
    const double left = s.ReadDouble();
    const double top = s.ReadDouble();
    if (!s.ok())
        return false;
    offsets.printerLeft = left;
    offsets.printerTop = top;
    return true;
}

}  // namespace

QByteArray encode(const Offsets &offsets) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    BinaryStream s(&buffer);
    writeAll(s, offsets);
    return bytes;
}

bool decode(const QByteArray &bytes, Offsets &offsets) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readFrom(buffer, offsets);
}

ReadStatus read(const QString &path, Offsets &offsets) {
    // Read at every start: a pipe or a device under the name must not hold the program up.
    // The reader stops after the offsets, so a long file costs no more than a short one.
    QFile file;
    switch (RegularFile::open(path, file)) {
    case RegularFile::Status::Opened: break;
    case RegularFile::Status::Missing: return ReadStatus::Missing;
    default: return ReadStatus::Unreadable;
    }
    return readFrom(file, offsets) ? ReadStatus::Read : ReadStatus::Unreadable;
}

bool write(const QString &path, const Offsets &offsets) { return SafeSave::write(path, encode(offsets)); }

}  // namespace PreferencesFile
