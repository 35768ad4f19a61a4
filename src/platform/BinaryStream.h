#pragma once
// A big-endian binary stream over a file or buffer: bytes, 32-bit longs, doubles, raw bytes.
// Writing remembers the first failed write, so a caller can refuse to treat a short write as
// a saved document. Reading never reads outside the device and never allocates more than the
// bytes that remain: a read past the end, or a length that is negative or runs past the end,
// ends reading for good (every later read gives zero or empty and atEnd() is true), so a
// damaged or foreign file can only ever give values that are zero, empty or short.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QIODevice;

class BinaryStream {
public:
    // `device` is not owned and must be open in the mode used.
    explicit BinaryStream(QIODevice *device);

    // Writing. A failed write makes ok() false; later writes are not attempted.
    void WriteByte(quint8 value);
    void WriteLong(qint32 value);
    void WriteDouble(double value);
    void Write(const QByteArray &bytes);

    // Reading. Values past the end read as 0 / empty.
    quint8 ReadByte();
    qint32 ReadLong();
    double ReadDouble();
    // `count` bytes; a negative count or one beyond remaining() gives nothing and ends reading.
    QByteArray Read(qint64 count);
    // The same into `out`, which holds at least `count` bytes; false when they were not there.
    bool Read(char *out, qint64 count);

    // True when nothing more can be read: the device is exhausted or reading has ended.
    bool atEnd() const;
    // Bytes that can still be read (0 once reading has ended).
    qint64 remaining() const;
    // False once a write failed or a read found less than it needed.
    bool ok() const { return m_ok; }
    // Why ok() is false, for a message to the user (empty while ok()).
    QString errorString() const { return m_error; }

private:
    bool readExact(char *out, qint64 count);
    void fail(const QString &why);
    // Bytes left before the end; `askDevice` asks the device for its size again.
    qint64 left(bool askDevice) const;

    QIODevice *m_device;
    bool m_sequential = false;  // asked once: a device does not change its nature
    bool m_ok = true;
    QString m_error;
    // The device's size as last asked. A file answers that with a system call, and a design
    // is read a byte at a time, so it is asked again only when a read seems to need more
    // than it said (the file may have grown); a file that shrank ends in a short read.
    mutable qint64 m_size = -1;
};

// Counted strings: one length byte n, then n bytes of UTF-8 text. A text longer than 255
// bytes is cut at the last whole character that fits, so the length byte always agrees with
// the bytes after it and no character is split.
namespace CountedString {
constexpr int MaxBytes = 255;
// The UTF-8 bytes of `text`, cut to at most `maxBytes` at a character boundary.
QByteArray utf8Limited(const QString &text, int maxBytes = MaxBytes);
void write(BinaryStream &stream, const QString &text);
QString read(BinaryStream &stream);
// The bytes of a counted string into `buffer` (MaxBytes long), undecoded; returns their number
// (0 as well when reading failed).
int read(BinaryStream &stream, char *buffer);
}  // namespace CountedString
