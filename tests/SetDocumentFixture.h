#pragma once
// Set documents built byte by byte from the file layout, independently of the program's
// writer: a hand-made file is what a user's older or foreign document looks like.

#include <QByteArray>
#include <QString>
#include <QtEndian>

struct SetBytes {
    QByteArray bytes;
    // A counted string: length byte, then the UTF-8 bytes.
    SetBytes &str(const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        bytes.append(char(quint8(utf8.size()))).append(utf8);
        return *this;
    }
    // A signed 32-bit big-endian long.
    SetBytes &lng(qint32 value) {
        char b[4];
        qToBigEndian<qint32>(value, b);
        bytes.append(b, 4);
        return *this;
    }
    SetBytes &raw(const QByteArray &data) {
        bytes.append(data);
        return *this;
    }
    // A file reference: long length, then "QREF", version 1 and the UTF-8 path.
    SetBytes &ref(const QString &absolutePath) {
        if (absolutePath.isEmpty())
            return lng(0);
        const QByteArray record = QByteArray("QREF\x01") + absolutePath.toUtf8();
        return lng(qint32(record.size())).raw(record);
    }
    // Fields 1 to 12 with the given sheet texts.
    SetBytes &head(const QString &orientation, const QString &paper, const QString &units, const QString &top,
                   const QString &left, const QString &colSpacing, const QString &rowSpacing,
                   const QString &outputFile = QString()) {
        return str("1.3.0")
            .str(orientation)
            .str(paper)
            .str("0")
            .str("0")
            .str(units)
            .str(top)
            .str(left)
            .str(colSpacing)
            .str(rowSpacing)
            .ref(outputFile);
    }
    SetBytes &marker() { return str("DATA_FOLLOWS"); }
    // Fields 15 to 22.
    SetBytes &tail(const QStringList &texts) {
        for (const QString &t : texts)
            str(t);
        return *this;
    }
};
