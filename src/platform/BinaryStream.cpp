/*
 * Reads and writes big-endian bytes, 32-bit longs and IEEE doubles over a QIODevice it does not
 * own, with counted UTF-8 strings built on top. Every write passes through Write and every read
 * through readExact, and both stop once the shared ok flag is cleared. fail clears that flag and
 * keeps the first reason only. After that, Write does nothing and left() reports 0, so each later
 * read fails and gives zero or empty. For a random-access device, left() keeps the device size it
 * last asked for and asks again only when a read seems to need more.
 */
#include "platform/BinaryStream.h"

#include <QIODevice>
#include <QtEndian>
#include <cstring>
#include <limits>

// A null or closed device fails the stream at once, so nothing is ever read from or written to it.
BinaryStream::BinaryStream(QIODevice *device) : m_device(device) {
    if (!m_device || !m_device->isOpen())
        fail(QStringLiteral("the file is not open"));
    else
        m_sequential = m_device->isSequential();
}

// Only the first reason is kept. Every read after the end calls fail again and would otherwise
// replace the message meant for the user.
void BinaryStream::fail(const QString &why) {
    if (m_ok) {
        m_ok = false;
        m_error = why;
    }
}

void BinaryStream::WriteByte(quint8 value) { Write(QByteArray(1, char(value))); }

void BinaryStream::WriteLong(qint32 value) {
    char bytes[4];
    qToBigEndian<qint32>(value, bytes);
    Write(QByteArray(bytes, 4));
}

void BinaryStream::WriteDouble(double value) {
    quint64 bits;
    static_assert(sizeof bits == sizeof value, "IEEE double expected");
    // memcpy takes the double's bit pattern without breaking aliasing rules, and the eight bytes
    // go out most significant first.
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToBigEndian<quint64>(bits, bytes);
    Write(QByteArray(bytes, 8));
}

void BinaryStream::Write(const QByteArray &bytes) {
    if (!m_ok || bytes.isEmpty())
        return;
    qint64 done = 0;
    // write may accept fewer bytes than it was given, so the loop goes on from where it stopped. A
    // result of zero or less ends the stream, with a fixed message when the device gives none.
    while (done < bytes.size()) {
        const qint64 n = m_device->write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            fail(m_device->errorString().isEmpty() ? QStringLiteral("the file could not be written")
                                                   : m_device->errorString());
            return;
        }
        done += n;
    }
}

// A sequential device has no size, so what it has buffered is the answer. The difference is
// clamped at 0, so a file that shrank below the position reads as exhausted, not negative.
qint64 BinaryStream::left(bool askDevice) const {
    if (!m_ok)
        return 0;
    if (m_sequential)
        return m_device->bytesAvailable();
    if (askDevice || m_size < 0)
        m_size = m_device->size();
    return qMax<qint64>(0, m_size - m_device->pos());
}

qint64 BinaryStream::remaining() const {
    const qint64 known = left(false);
    // The device is asked again only when the cached size says nothing is left, since the file may
    // have grown.
    return known > 0 ? known : left(true);
}

bool BinaryStream::atEnd() const { return remaining() <= 0; }

bool BinaryStream::readExact(char *out, qint64 count) {
    // Short-circuiting asks the device only when the cached size falls short. With a cached size
    // of 100, position 98 and a count of 4, left(false) is 2, so the device is asked; if it still
    // says 2, the stream fails.
    if (count < 0 || (count > left(false) && count > left(true))) {
        fail(QStringLiteral("the file ends early or holds an impossible length"));
        return false;
    }
    qint64 done = 0;
    while (done < count) {
        const qint64 n = m_device->read(out + done, count - done);
        if (n <= 0) {
            fail(QStringLiteral("the file could not be read"));
            return false;
        }
        done += n;
    }
    return true;
}

quint8 BinaryStream::ReadByte() {
    char c = 0;
    return readExact(&c, 1) ? quint8(c) : 0;
}

qint32 BinaryStream::ReadLong() {
    char bytes[4];
    return readExact(bytes, 4) ? qFromBigEndian<qint32>(bytes) : 0;
}

double BinaryStream::ReadDouble() {
    char bytes[8];
    if (!readExact(bytes, 8))
        return 0;
    const quint64 bits = qFromBigEndian<quint64>(bytes);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool BinaryStream::Read(char *out, qint64 count) { return readExact(out, count); }

QByteArray BinaryStream::Read(qint64 count) {
    // A zero count returns at once, neither reading nor failing.
    if (count == 0)
        return QByteArray();
    // Checked before allocating: the length comes from the file and may be anything.
    if (count < 0 || (count > left(false) && count > left(true)) ||
        count > qint64(std::numeric_limits<qsizetype>::max())) {
        fail(QStringLiteral("the file ends early or holds an impossible length"));
        return QByteArray();
    }
    QByteArray bytes(qsizetype(count), Qt::Uninitialized);
    if (!readExact(bytes.data(), count))
        return QByteArray();
    return bytes;
}

namespace CountedString {

QByteArray utf8Limited(const QString &text, int maxBytes) {
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    // bytes[cut] is the first byte dropped. While it is a continuation byte, its character began
    // earlier, so the cut moves back to that lead byte. Example: 254 ASCII bytes and then "é" (two
    // bytes) gives 256 bytes. cut 255 lands on the continuation byte, moves back to 254, and the
    // whole "é" is dropped. A negative maxBytes gives an empty array.
    int cut = qMax(0, maxBytes);
    // Back off over continuation bytes (10xxxxxx) so the cut falls before a lead byte.
    while (cut > 0 && (quint8(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    return bytes;
}

void write(BinaryStream &stream, const QString &text) {
    const QByteArray bytes = utf8Limited(text);
    // utf8Limited keeps the size at 255 or below, so the length byte cannot wrap.
    stream.WriteByte(quint8(bytes.size()));
    stream.Write(bytes);
}

QString read(BinaryStream &stream) {
    const quint8 n = stream.ReadByte();
    return QString::fromUtf8(stream.Read(n));
}

int read(BinaryStream &stream, char *buffer) {
    const quint8 n = stream.ReadByte();
    // This gives 0 both for an empty string and for a failed read; ok() tells the two apart.
    return n > 0 && stream.Read(buffer, n) ? n : 0;
}

}  // namespace CountedString
