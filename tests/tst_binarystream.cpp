/*
 * Checks the byte layout and the failure behaviour of the stream and of the counted strings, file
 * references and picture bytes built on it. Each test either writes through the `written` helper
 * or builds bytes by hand, then reads them back through a fresh stream over a QBuffer, comparing
 * both raw bytes and values. The failure tests check that a bad read or write clears ok() and that
 * later reads give zeros or empties instead of leftover data. One test reads a real file while a
 * second handle appends to it.
 */
#include <QtTest>

#include "platform/BinaryStream.h"
#include "platform/FileReference.h"
#include "platform/PictureBytes.h"

#include <QBuffer>
#include <QTemporaryDir>

// The byte-level pieces every stored file is made of: big-endian numbers, counted strings,
// file references and picture bytes. Damaged input must end reading, never overrun.
class TestBinaryStream : public QObject {
    Q_OBJECT

    static QByteArray written(const std::function<void(BinaryStream &)> &fill) {
        // Collects whatever `fill` writes through a stream over an in-memory buffer and returns
        // those bytes.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        BinaryStream s(&buffer);
        fill(s);
        return bytes;
    }

private slots:
    void numbersAreBigEndian() {
        const QByteArray bytes = written([](BinaryStream &s) {
            s.WriteLong(1);
            s.WriteLong(-2);
            s.WriteByte(0xAB);
            s.WriteDouble(0.1);
        });
        // Each number goes most significant byte first: 1 as 00000001, -2 in two's complement as
        // fffffffe, the byte as ab, and 0.1 as the eight bytes of its IEEE 754 double.
        QCOMPARE(bytes.toHex(), QByteArray("00000001"
                                           "fffffffe"
                                           "ab"
                                           "3fb999999999999a"));

        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        BinaryStream s(&in);
        QCOMPARE(s.ReadLong(), 1);
        QCOMPARE(s.ReadLong(), -2);
        QCOMPARE(s.ReadByte(), quint8(0xAB));
        QCOMPARE(s.ReadDouble(), 0.1);
        QVERIFY(s.ok());
        // Being at the end after 4 + 4 + 1 + 8 = 17 bytes shows that reading took no more than
        // writing put down.
        QVERIFY(s.atEnd());
    }

    void readingPastTheEndEndsReading_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("count");
        // The rows cover a count far past 100 bytes, a negative count, and one byte past 10.
        QTest::newRow("length beyond the data") << QByteArray(100, 'x') << qint64(0x7FFFFFFF);
        QTest::newRow("negative length") << QByteArray(10, 'x') << qint64(-5);
        QTest::newRow("one too many") << QByteArray(10, 'x') << qint64(11);
    }
    void readingPastTheEndEndsReading() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, count);
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        BinaryStream s(&in);
        // A read that cannot be met returns nothing, not the part that was there, and leaves the
        // stream failed and at its end.
        QVERIFY(s.Read(count).isEmpty());
        QVERIFY(!s.ok());
        QVERIFY(s.atEnd());
        // Whatever remained is no longer handed out.
        QCOMPARE(s.ReadByte(), quint8(0));
        QCOMPARE(s.ReadLong(), 0);
        QVERIFY(s.Read(1).isEmpty());
    }

    // The stream keeps the file's size between reads (asking for it costs a system call on
    // every byte otherwise), but asks again before it calls a read short: bytes a file gained
    // while it was read are still read.
    void aFileThatGrowsIsReadToItsNewEnd() {
        QTemporaryDir dir;
        const QString path = dir.filePath("growing");
        QFile writer(path);
        QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        // Unbuffered, so each write reaches the file at once and the reader sees it without a
        // flush.
        writer.write("\x01\x02", 2);
        QFile reader(path);
        QVERIFY(reader.open(QIODevice::ReadOnly));
        BinaryStream s(&reader);
        QCOMPARE(s.ReadByte(), quint8(1));
        // One byte is left by the size the stream last learned, two bytes.
        QCOMPARE(s.remaining(), qint64(1));
        writer.write("\x03\x04\x05", 3);
        // Four bytes are asked for with one known to remain, so the stream must look at the size
        // again; the file now holds 5 bytes, and 02 03 04 05 make 0x02030405.
        QCOMPARE(s.ReadLong(), qint32(0x02030405));
        QVERIFY(s.ok());
        QVERIFY(s.atEnd());
        writer.write("\x06", 1);
        // atEnd turns false again once the file gains a byte.
        QVERIFY(!s.atEnd());
        QCOMPARE(s.ReadByte(), quint8(6));
    }

    void shortNumbersReadAsZero() {
        QBuffer in;
        // Three bytes cannot make a four-byte number: the read gives 0 and fails instead of
        // returning a partial value.
        in.setData(QByteArray::fromHex("000001"));
        in.open(QIODevice::ReadOnly);
        BinaryStream s(&in);
        QCOMPARE(s.ReadLong(), 0);
        QVERIFY(!s.ok());
    }

    void failedWritesAreNoticed() {
        QBuffer readOnly;
        // Writing to a buffer opened read-only fails, which must clear ok() and give a reason.
        readOnly.open(QIODevice::ReadOnly);
        BinaryStream s(&readOnly);
        s.WriteLong(5);
        QVERIFY(!s.ok());
        QVERIFY(!s.errorString().isEmpty());
    }

    void countedStrings_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lengthByte");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("empty") << QString() << 0 << QString();
        QTest::newRow("ascii") << "1.3.0" << 5 << "1.3.0";
        // "Größe €" is 7 letters but 11 UTF-8 bytes: ö and ß take 2 each and € takes 3, so the
        // length byte counts bytes, not letters.
        QTest::newRow("non-ascii counts bytes") << QString::fromUtf8("Größe €") << 11 << QString::fromUtf8("Größe €");
        QTest::newRow("exactly 255 bytes") << QString(255, 'a') << 255 << QString(255, 'a');
        // The count is a single byte, so 255 bytes is the most a string keeps; a 256th byte is
        // dropped.
        QTest::newRow("256 bytes cut to 255") << QString(256, 'a') << 255 << QString(255, 'a');
        // 127 two-byte letters are 254 bytes; the 128th would need 256: it is left out whole.
        QTest::newRow("no split two-byte letter") << QString(130, QChar(0xE9)) << 254 << QString(127, QChar(0xE9));
        // 'a' then 85 euro signs (3 bytes each) = 256 bytes; the last sign does not fit.
        QTest::newRow("no split three-byte letter")
            << QString("a") + QString(85, QChar(0x20AC)) << 253 << QString("a") + QString(84, QChar(0x20AC));
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // 4 bytes, a surrogate pair
        // 252 letters plus the 4-byte pair would need 256 bytes, so the whole pair is dropped,
        // never half of it.
        QTest::newRow("no split surrogate pair") << QString(252, 'a') + emoji << 252 << QString(252, 'a');
    }
    void countedStrings() {
        QFETCH(QString, text);
        QFETCH(int, lengthByte);
        QFETCH(QString, readBack);
        const QByteArray bytes = written([&](BinaryStream &s) { CountedString::write(s, text); });
        // The first byte is the count, and exactly that many bytes follow it.
        QCOMPARE(int(quint8(bytes[0])), lengthByte);
        QCOMPARE(bytes.size(), lengthByte + 1);
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        BinaryStream s(&in);
        QCOMPARE(CountedString::read(s), readBack);
        QVERIFY(s.ok());
    }

    void countedStringLongerThanTheFile() {
        QBuffer in;
        in.setData(
            QByteArray("\x10"
                       "abc"));
        in.open(QIODevice::ReadOnly);
        BinaryStream s(&in);
        // With a count of 16 and only 3 bytes behind it, no partial text is returned and the
        // stream fails.
        QCOMPARE(CountedString::read(s), QString());
        QVERIFY(!s.ok());
    }

    void fileReferences() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromUtf8("Zähler liste.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        // The record as laid down: magic, version, UTF-8 absolute path.
        const QByteArray record = FileReference::recordFor(path);
        // The temporary path is absolute and holds non-ASCII letters, so this checks it is stored
        // as UTF-8 straight after the five header bytes.
        QCOMPARE(record, QByteArray("QREF\x01") + path.toUtf8());
        QCOMPARE(FileReference::resolve(record), path);

        const QByteArray bytes = written([&](BinaryStream &s) {
            FileReference::write(s, path);
            FileReference::write(s, QString());
            FileReference::write(s, dir.filePath("never-there"));
        });
        // Each reference is a four-byte big-endian length and then the record; the test expects
        // the record to fit in the last length byte.
        QCOMPARE(bytes.left(4), QByteArray::fromHex("000000") + char(record.size()));
        // The empty path and the path to no file are each stored as a bare zero length, 4 bytes
        // apiece.
        QCOMPARE(bytes.size(), 4 + record.size() + 4 + 4);

        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        BinaryStream s(&in);
        qint32 length = -1;
        QCOMPARE(FileReference::read(s, &length), path);
        QCOMPARE(length, qint32(record.size()));
        QCOMPARE(FileReference::read(s), QString());
        // The reference to a file that never existed reads back with length 0: no record was
        // stored for it.
        QCOMPARE(FileReference::read(s, &length), QString());
        QCOMPARE(length, 0);
        QVERIFY(s.ok());
        QVERIFY(s.atEnd());

        // A file deleted after its reference was made is no file.
        QVERIFY(QFile::remove(path));
        QCOMPARE(FileReference::resolve(record), QString());
    }

    void foreignRecordsResolveToNothing_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("magic only") << QByteArray("QREF\x01");
        QTest::newRow("wrong magic") << QByteArray("XREF\x01/tmp");
        QTest::newRow("unknown version") << QByteArray("QREF\x02/tmp");
        QTest::newRow("relative path") << QByteArray("QREF\x01tmp");
        // The size 11 keeps the bytes after the nul; a path holding a nul must not resolve.
        QTest::newRow("embedded nul") << QByteArray("QREF\x01/tmp\0/x", 11);
    }
    void foreignRecordsResolveToNothing() {
        QFETCH(QByteArray, record);
        QCOMPARE(FileReference::resolve(record), QString());
    }

    void pictureBytes() {
        QImage image(3, 2, QImage::Format_ARGB32);
        image.fill(QColor(10, 20, 30, 128));
        const QByteArray png = PictureBytes::encode(image);
        // Encoded pictures are PNG, whose data starts with the byte 0x89 followed by "PNG".
        QVERIFY(png.startsWith("\x89PNG"));
        // Every byte value survives the payload cell.
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        // All 256 byte values, nul and high bytes included, must come back unchanged from a cell.
        QCOMPARE(PictureBytes::fromCell(PictureBytes::toCell(all)), all);
        QCOMPARE(PictureBytes::fromCell(PictureBytes::toCell(png)), png);
        const QImage back = PictureBytes::decode(png);
        QCOMPARE(back.size(), QSize(3, 2));
        // The half-transparent colour survives encoding and decoding exactly.
        QCOMPARE(back.pixelColor(1, 1), QColor(10, 20, 30, 128));
        // Empty or non-picture input decodes to a null image.
        QVERIFY(PictureBytes::decode(QByteArray()).isNull());
        QVERIFY(PictureBytes::decode("not a picture").isNull());
    }
};

// Only a QCoreApplication is made, so these tests need no display.
QTEST_GUILESS_MAIN(TestBinaryStream)
#include "tst_binarystream.moc"
