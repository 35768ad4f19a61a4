/*
 * Tests reading and writing of the set document format through in-memory QBuffers. Expected files
 * are put together with SetBytes, whose chained calls each append one piece of the file;
 * readSetDocument fills a SetDocument and returns a SetDocumentReadResult saying how far it got
 * and why it stopped, and writeSetDocument writes a document back. Many tests read a file, write
 * it and compare bytes, so any change in field order or encoding shows up as a byte mismatch.
 * Limits from SetDocumentFormat and CountedString bound how much damaged input is searched or
 * allocated, and the damaged-input tests check those bounds.
 */
#include <QtTest>

#include "SetDocumentFixture.h"
#include "document/SetDocument.h"
#include "platform/BinaryStream.h"
#include "platform/PictureBytes.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryDir>

// The set document without any window: the reader against files made by hand from the byte
// layout, the writer against the same bytes, and the reader against damaged and foreign data.
class TestSetDocument : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of an empty file made in initTestCase; its name has a space and a non-ASCII letter, and
    // the fixtures use it both as the output file and as the SERIAL row's file.
    QString m_serialFile;

    // Wraps the bytes in a read-only QBuffer so readSetDocument runs on a QIODevice as it would on
    // a file.
    static SetDocumentReadResult readBytes(const QByteArray &bytes, SetDocument &doc) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        return readSetDocument(buffer, doc);
    }
    // Writes into a local array; Q_ASSERT only checks the result in debug builds, so callers pass
    // only documents that must write.
    static QByteArray writeBytes(const SetDocument &doc) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const bool ok = writeSetDocument(buffer, doc);
        Q_ASSERT(ok);
        Q_UNUSED(ok);
        return bytes;
    }
    // The eight texts after the rows, in file order: columns, row count, label width and height, x
    // and y scale, printer left and top. The last holds a comma and a non-ASCII letter, so the
    // reader must keep it as written, not parse it as a number.
    static QStringList tailTexts() { return {"3", "10", "2.675", "1", "1", "1", "0.25", QString::fromUtf8("0,5é")}; }
    // A 4 by 3 red image encoded by PictureBytes; tests compare these bytes after a round trip.
    static QByteArray pngBytes() {
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return PictureBytes::encode(image);
    }

    // A design with one row of each kind, as bytes laid down by hand.
    QByteArray fullFixture() const {
        const QByteArray png = pngBytes();
        SetBytes b;
        // head takes the seven page-settings texts and the output file, then marker writes the
        // marker the reader searches for.
        b.head("1", "12", "1", "1.27", "0.3175", "7.064375", "2.54", m_serialFile).marker();
        // The row count comes first, then each row as a record string and, for the kinds that have
        // one, a payload.
        b.lng(7);
        b.str("LINE\t1\t2\t3\t4\t1\t0\t0\t0");
        // A TEXT row's payload is a string; this one holds multi-byte UTF-8.
        b.str("TEXT\t0.5\t0.5\t12\tDejaVu Sans\t0\t1\t0\t0\t0\t1\t0\t0").str(QString::fromUtf8("Grüße, 東京"));
        // A PICTURE row's payload is a length followed by that many raw bytes.
        b.str("PICTURE\t1\t1\t2\t2\t0").lng(png.size()).raw(png);
        // A SERIAL row's payload is a file reference written by ref.
        b.str("SERIAL\t1\t1\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t17\tNo. 000").ref(m_serialFile);
        // A record of one space is a blank row and takes no payload.
        b.str(" ");
        // Kinds in lower case still work: circle takes no payload, text takes one.
        b.str("circle\t0\t0\t1\t1\t1\t0\t0\t0\t1");
        b.str("text\t0\t0\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0").str("lower-case kind");
        b.tail(tailTexts());
        return b.bytes;
    }

private slots:
    // Creates the empty file named by m_serialFile; references read back as a path only when the
    // file exists, as the serial file gone row shows.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_serialFile = m_dir.filePath(QString::fromUtf8("serial numbers ü.txt"));
        QFile f(m_serialFile);
        // Opening for writing creates the file; the QFile closes it when it goes out of scope.
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    // The full fixture reads as complete, with every header text in its own member and the tail in
    // order.
    void handBuiltFileReadsFieldByField() {
        SetDocument doc;
        const SetDocumentReadResult r = readBytes(fullFixture(), doc);
        QVERIFY(r.complete);
        QVERIFY(r.markerFound);
        // fieldsRead names the last field read in full; PrinterTopField is the last in the file.
        QCOMPARE(r.fieldsRead, int(SetDocument::PrinterTopField));
        // head was given no version, so it writes 1.3.0 itself, and that is what reads back.
        QCOMPARE(doc.version, QString("1.3.0"));
        QCOMPARE(doc.orientation, QString("1"));
        QCOMPARE(doc.paperSize, QString("12"));
        QCOMPARE(doc.units, QString("1"));
        QCOMPARE(doc.topMargin, QString("1.27"));
        QCOMPARE(doc.leftMargin, QString("0.3175"));
        QCOMPARE(doc.columnSpacing, QString("7.064375"));
        QCOMPARE(doc.rowSpacing, QString("2.54"));
        // The output file reference resolves to the existing file's path.
        QCOMPARE(doc.outputFile, m_serialFile);
        QCOMPARE(doc.rows.size(), 7);
        // A LINE row has no payload.
        QCOMPARE(doc.rows[0].payload, QString());
        QCOMPARE(doc.rows[1].payload, QString::fromUtf8("Grüße, 東京"));
        // The picture payload is held as cell text; fromCell turns it back into the encoded image
        // bytes.
        QCOMPARE(PictureBytes::fromCell(doc.rows[2].payload), pngBytes());
        QCOMPARE(doc.rows[3].payload, m_serialFile);
        // The blank row keeps its single space as its record.
        QCOMPARE(doc.rows[4].record, QString(" "));
        QCOMPARE(doc.rows[4].payload, QString());
        QCOMPARE(doc.rows[6].payload, QString("lower-case kind"));
        const QStringList tail{doc.columns, doc.rowCount, doc.labelWidth,  doc.labelHeight,
                               doc.xScale,  doc.yScale,   doc.printerLeft, doc.printerTop};
        QCOMPARE(tail, tailTexts());
    }

    // Reading the full fixture and writing it gives the very same bytes, lower-case kinds and
    // blank row included, so the writer follows the reader's layout.
    void writerLaysDownTheSameBytes() {
        SetDocument doc;
        QVERIFY(readBytes(fullFixture(), doc).complete);
        QCOMPARE(writeBytes(doc), fullFixture());
    }

    // Each field has its own place in the file: a document whose texts all differ is written
    // as the layout lays them down, and each reads back into its own member. The format version
    // and the two paper size texts are written as the format fixes them, whatever the document
    // holds.
    void everyFieldHasItsOwnPlace() {
        // The fifteen texts that must round trip; the version and the two paper size texts are
        // left out because the writer does not write what the document holds for them.
        const auto texts = [](const SetDocument &d) {
            return QStringList{d.orientation,   d.paperSize,  d.units,   d.topMargin,   d.leftMargin,
                               d.columnSpacing, d.rowSpacing, d.columns, d.rowCount,    d.labelWidth,
                               d.labelHeight,   d.xScale,     d.yScale,  d.printerLeft, d.printerTop};
        };
        SetDocument doc;
        // Values the writer must ignore.
        doc.version = "9.9.9";
        doc.paperSizeX = "612";
        doc.paperSizeY = "792";
        // Numbers 1 to 15 in separate fields make any swap show up as a mismatch.
        doc.orientation = "1";
        doc.paperSize = "2";
        doc.units = "3";
        doc.topMargin = "4";
        doc.leftMargin = "5";
        doc.columnSpacing = "6";
        doc.rowSpacing = "7";
        doc.outputFile = m_serialFile;
        doc.rows = {{"TEXT\t1", "row"}};
        doc.columns = "8";
        doc.rowCount = "9";
        doc.labelWidth = "10";
        doc.labelHeight = "11";
        doc.xScale = "12";
        doc.yScale = "13";
        doc.printerLeft = "14";
        doc.printerTop = "15";
        const QByteArray bytes = SetBytes()
                                     .head("1", "2", "3", "4", "5", "6", "7", m_serialFile)
                                     .marker()
                                     .lng(1)
                                     .str("TEXT\t1")
                                     .str("row")
                                     .tail({"8", "9", "10", "11", "12", "13", "14", "15"})
                                     .bytes;
        // The written bytes must match the hand-built layout exactly, with 9.9.9, 612 and 792
        // nowhere in them.
        QCOMPARE(writeBytes(doc), bytes);

        SetDocument back;
        QVERIFY(readBytes(bytes, back).complete);
        QCOMPARE(texts(back), texts(doc));
        // Read back, the version is 1.3.0 and both paper size texts are 0, whatever was set before
        // writing.
        QCOMPARE(back.version, QString("1.3.0"));
        QCOMPARE(back.paperSizeX, QString("0"));
        QCOMPARE(back.paperSizeY, QString("0"));
        QCOMPARE(back.outputFile, m_serialFile);
        QCOMPARE(back.rows.size(), 1);
        QCOMPARE(back.rows[0].payload, QString("row"));
    }

    // Each row gives a file, the rows expected in the document, the first row's payload and
    // whether the read is complete.
    void edgeCases_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("payload0");
        QTest::addColumn<bool>("complete");
        const QStringList tail = tailTexts();
        // Zero rows and no output file make a complete design.
        QTest::newRow("no rows")
            << SetBytes().head("0", "0", "0", "0.5", "0.125", "2.75", "1").marker().lng(0).tail(tail).bytes << 0
            << QString() << true;
        // A picture of length 0 reads as an empty payload.
        QTest::newRow("picture of length 0") << SetBytes()
                                                    .head("0", "0", "0", "0.5", "0.125", "2.75", "1")
                                                    .marker()
                                                    .lng(1)
                                                    .str("PICTURE\t1\t1\t1\t1\t0")
                                                    .lng(0)
                                                    .tail(tail)
                                                    .bytes
                                             << 1 << QString() << true;
        // A reference to a file that no longer exists still reads as complete, with an empty
        // payload.
        QTest::newRow("serial file gone") << SetBytes()
                                                 .head("0", "0", "0", "0.5", "0.125", "2.75", "1")
                                                 .marker()
                                                 .lng(1)
                                                 .str("SERIAL\t1")
                                                 .ref(m_dir.filePath("deleted.txt"))
                                                 .tail(tail)
                                                 .bytes
                                          << 1 << QString() << true;
        // A blank record alone is one row with no payload.
        QTest::newRow("blank record")
            << SetBytes().head("0", "0", "0", "0.5", "0.125", "2.75", "1").marker().lng(1).str(" ").tail(tail).bytes
            << 1 << QString() << true;
        // Unknown strings between the head and the marker, including empty and 255-character ones,
        // are skipped.
        QTest::newRow("extra strings before the marker") << SetBytes()
                                                                .head("0", "0", "0", "0.5", "0.125", "2.75", "1")
                                                                .str("future")
                                                                .str("")
                                                                .str(QString(255, 'x'))
                                                                .marker()
                                                                .lng(1)
                                                                .str("TEXT\t1")
                                                                .str("hi")
                                                                .tail(tail)
                                                                .bytes
                                                         << 1 << QString("hi") << true;
        // Without a marker the read is incomplete and no row is read.
        QTest::newRow("no marker")
            << SetBytes().head("0", "0", "0", "0.5", "0.125", "2.75", "1").str("a").str("b").bytes << 0 << QString()
            << false;
        // A length of the largest 32-bit value with only 100 bytes present must fail without
        // allocating that much.
        QTest::newRow("picture length of 2 GB in a short file") << SetBytes()
                                                                       .head("0", "0", "0", "0.5", "0.125", "2.75", "1")
                                                                       .marker()
                                                                       .lng(1)
                                                                       .str("PICTURE\t1")
                                                                       .lng(0x7FFFFFFF)
                                                                       .raw(QByteArray(100, 'p'))
                                                                       .bytes
                                                                << 1 << QString() << false;
        // A negative picture length is refused.
        QTest::newRow("negative picture length") << SetBytes()
                                                        .head("0", "0", "0", "0.5", "0.125", "2.75", "1")
                                                        .marker()
                                                        .lng(1)
                                                        .str("PICTURE\t1")
                                                        .lng(-4)
                                                        .tail(tail)
                                                        .bytes
                                                 << 1 << QString() << false;
        // Strings may stand before the marker, as many as begin within the first
        // SetDocumentFormat::MaxSkippedBytes: the search ends at the marker, at the end of
        // the file or at that bound.
        SetBytes manyStrings;
        // 10,001 strings, empty for even i and short for odd i; all of them begin within the bytes
        // searched, so the marker is still found.
        manyStrings.head("0", "0", "0", "0.5", "0.125", "2.75", "1");
        for (int i = 0; i < 10001; ++i)
            manyStrings.str(i % 2 ? QString("later field %1").arg(i) : QString());
        QTest::newRow("10,001 strings before the marker")
            << manyStrings.marker().lng(1).str("TEXT\t1").str("found").tail(tail).bytes << 1 << QString("found")
            << true;
        // A megabyte of zero bytes reads as that many empty strings, and the marker after them is
        // still found.
        QTest::newRow("a megabyte of empty strings before the marker")
            << SetBytes()
                   .head("0", "0", "0", "0.5", "0.125", "2.75", "1")
                   .raw(QByteArray(1 << 20, 0))
                   .marker()
                   .lng(0)
                   .tail(tail)
                   .bytes
            << 0 << QString() << true;
        // The bound counts bytes after the head: with bound - 1 zeros the marker's first byte is
        // the last byte searched and is found; with bound zeros it begins one byte past and the
        // read is incomplete.
        const int bound = int(SetDocumentFormat::MaxSkippedBytes);
        QTest::newRow("the marker begins on the last byte searched")
            << SetBytes()
                   .head("0", "0", "0", "0.5", "0.125", "2.75", "1")
                   .raw(QByteArray(bound - 1, 0))
                   .marker()
                   .lng(0)
                   .tail(tail)
                   .bytes
            << 0 << QString() << true;
        QTest::newRow("the marker begins just past the bytes searched")
            << SetBytes()
                   .head("0", "0", "0", "0.5", "0.125", "2.75", "1")
                   .raw(QByteArray(bound, 0))
                   .marker()
                   .lng(0)
                   .tail(tail)
                   .bytes
            << 0 << QString() << false;
        // The search ends at the file's end, and the read is incomplete.
        QTest::newRow("a megabyte of empty strings and no marker")
            << SetBytes().head("0", "0", "0", "0.5", "0.125", "2.75", "1").raw(QByteArray(1 << 20, 0)).bytes << 0
            << QString() << false;
        // Declaring the largest 32-bit count of rows with one row present fails before any row
        // reaches the document.
        QTest::newRow("2 billion rows")
            << SetBytes().head("0", "0", "0", "0.5", "0.125", "2.75", "1").marker().lng(0x7FFFFFFF).str("LINE").bytes
            << 0 << QString() << false;
        // A negative row count is refused the same way.
        QTest::newRow("negative row count")
            << SetBytes().head("0", "0", "0", "0.5", "0.125", "2.75", "1").marker().lng(-1).tail(tail).bytes << 0
            << QString() << false;
        // Ten header strings written one by one, then an alias length of -100, which the reader
        // refuses.
        QTest::newRow("negative alias length") << SetBytes()
                                                      .str("1.3.0")
                                                      .str("0")
                                                      .str("0")
                                                      .str("0")
                                                      .str("0")
                                                      .str("0")
                                                      .str("a")
                                                      .str("b")
                                                      .str("c")
                                                      .str("d")
                                                      .lng(-100)
                                                      .bytes
                                               << 0 << QString() << false;
        // A six-byte alias record that names no file the reader finds is passed over: the read
        // completes with no output file.
        QTest::newRow("foreign alias record") << SetBytes()
                                                     .str("1.3.0")
                                                     .str("0")
                                                     .str("0")
                                                     .str("0")
                                                     .str("0")
                                                     .str("0")
                                                     .str("a")
                                                     .str("b")
                                                     .str("c")
                                                     .str("d")
                                                     .lng(6)
                                                     .raw("alias!")
                                                     .marker()
                                                     .lng(0)
                                                     .tail(tail)
                                                     .bytes
                                              << 0 << QString() << true;
    }
    // The document starts with outputFile set to kept; a complete read must clear it, since no
    // row's header names an existing file.
    void edgeCases() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rows);
        QFETCH(QString, payload0);
        QFETCH(bool, complete);
        SetDocument doc;
        doc.outputFile = "kept";
        const SetDocumentReadResult r = readBytes(bytes, doc);
        QCOMPARE(r.complete, complete);
        QCOMPARE(doc.rows.size(), rows);
        // Only rows that expect rows check the first payload, so an empty document is never
        // indexed.
        if (rows > 0)
            QCOMPARE(doc.rows[0].payload, payload0);
        if (complete) {
            // Complete means the tail was read through printerTop.
            QCOMPARE(doc.printerTop, tailTexts().last());
            QCOMPARE(doc.outputFile, QString());
            // What reads whole writes back to the same design.
            SetDocument again;
            QVERIFY(readBytes(writeBytes(doc), again).complete);
            // A second write must match the first byte for byte.
            QCOMPARE(writeBytes(again), writeBytes(doc));
        }
    }

    // A file of zeros reads as one empty string per byte, and its size costs nothing to fake
    // (a sparse file): the search for the marker stops after a bounded number of bytes and the
    // file reads as damaged, whatever its size.
    void hugeFileOfZerosIsReadOnlyToTheBound() {
        // A device that reports 2 GiB of zeros without storing them: readData fills each request
        // with zeros up to the reported size.
        class Zeros : public QIODevice {
        public:
            qint64 size() const override { return 2LL * 1024 * 1024 * 1024; }
            bool isSequential() const override { return false; }
            qint64 readData(char *data, qint64 maxlen) override {
                // Clamped at zero so a read past the end gives 0 bytes, not a negative count.
                const qint64 n = qMax<qint64>(0, qMin(maxlen, size() - pos()));
                memset(data, 0, size_t(n));
                return n;
            }
            // Writes fail; the device is only ever opened for reading.
            qint64 writeData(const char *, qint64) override { return -1; }
        } zeros;
        QVERIFY(zeros.open(QIODevice::ReadOnly));
        SetDocument doc;
        const SetDocumentReadResult r = readSetDocument(zeros, doc);
        QVERIFY(!r.markerFound);
        QVERIFY(!r.complete);
        // The last field read in full is the output file reference; nothing after it was read,
        // since the marker was never found.
        QCOMPARE(r.fieldsRead, int(SetDocument::OutputFileField));
        // Eleven fields of 1 to 4 bytes, the bytes searched, and at most one string beyond.
        QVERIFY2(zeros.pos() <= 14 + SetDocumentFormat::MaxSkippedBytes + CountedString::MaxBytes,
                 qPrintable(QString::number(zeros.pos())));
    }

    // A count of rows beyond what a design can hold is refused before any row is read; the
    // fields before it stay read. Exactly the most rows is a design like any other.
    void rowLimit_data() {
        QTest::addColumn<qint32>("declared");
        QTest::addColumn<int>("present");
        QTest::addColumn<bool>("refused");
        // most is SetDocumentFormat::MaxRows; each file really holds the declared count of rows,
        // except the last row, so refusal can come only from the count check, not from running out
        // of data.
        const int most = SetDocumentFormat::MaxRows;
        QTest::newRow("exactly the most rows") << qint32(most) << most << false;
        QTest::newRow("one row too many") << qint32(most + 1) << most + 1 << true;
        QTest::newRow("2 billion rows, one present") << qint32(0x7FFFFFFF) << 1 << true;
    }
    void rowLimit() {
        QFETCH(qint32, declared);
        QFETCH(int, present);
        QFETCH(bool, refused);
        SetBytes b;
        b.head("1", "3", "1", "0.9", "0.1", "2.5", "1").marker().lng(declared);
        // present - 1 zero bytes are that many empty records, then a TEXT row whose payload is
        // last.
        b.raw(QByteArray(present - 1, '\0')).str("TEXT\t1").str("last");  // empty records, then one text
        b.tail(tailTexts());
        SetDocument doc;
        // The document starts with one LINE row and a set printerTop, to show that a refused read
        // changes neither.
        doc.rows = {{"LINE", ""}};
        doc.printerTop = "unchanged";
        const SetDocumentReadResult r = readBytes(b.bytes, doc);
        QCOMPARE(r.tooManyRows, refused);
        QCOMPARE(r.complete, !refused);
        // The top margin, read before the row count, is kept either way.
        QCOMPARE(doc.topMargin, QString("0.9"));
        if (refused) {
            // A refused read stops with the marker as the last field read and reports the count it
            // declared.
            QCOMPARE(r.fieldsRead, int(SetDocument::MarkerField));
            QCOMPARE(r.declaredRows, declared);
            QCOMPARE(doc.rows.size(), 1);  // as it was: no row was read
            QCOMPARE(doc.rows[0].record, QString("LINE"));
            QCOMPARE(doc.printerTop, QString("unchanged"));
        } else {
            // Accepted, every row is read and the tail follows.
            QCOMPARE(doc.rows.size(), present);
            QCOMPARE(doc.rows.last().payload, QString("last"));
            QCOMPARE(doc.printerTop, tailTexts().last());
        }
    }

    void unreadFieldsKeepTheirValues() {
        SetDocument doc;
        doc.printerTop = "unchanged";
        doc.leftMargin = "unchanged";
        // Seven strings through the top margin, then too few bytes for a whole left margin.
        const QByteArray bytes = SetBytes()
                                     .str("1.3.0")
                                     .str("1")
                                     .str("3")
                                     .str("0")
                                     .str("0")
                                     .str("1")
                                     .str("0.9")
                                     .raw(
                                         "\x09"
                                         "abc")
                                     .bytes;
        // Reading stops at the top margin; later members keep what they held before the read.
        const SetDocumentReadResult r = readBytes(bytes, doc);
        QVERIFY(!r.complete);
        QCOMPARE(r.fieldsRead, int(SetDocument::TopMarginField));
        QCOMPARE(doc.topMargin, QString("0.9"));
        QCOMPARE(doc.leftMargin, QString("unchanged"));
        QCOMPARE(doc.printerTop, QString("unchanged"));
    }

    // Every row kind, non-ASCII and empty texts, a 255-byte payload and a negative printer offset
    // all survive a write, a read and a second write byte for byte.
    void roundTripOfEveryKind() {
        SetDocument doc;
        doc.orientation = "1";
        doc.paperSize = "7";
        doc.units = "1";
        doc.topMargin = QString::fromUtf8("½");
        doc.leftMargin = "0.3175";
        doc.columnSpacing = "";
        doc.rowSpacing = "2.54";
        doc.outputFile = m_serialFile;
        // 125 letters of two bytes each plus five ASCII letters make 255 bytes, the most a counted
        // string holds.
        const QString longText = QString(125, QChar(0xE9)) + "abcde";  // 255 bytes exactly
        QCOMPARE(longText.toUtf8().size(), 255);
        doc.rows = {{"LINE\t1\t2\t3\t4\t1\t0\t0\t0", ""},
                    {"CIRCLE\t1\t1\t2\t3\t1\t0.5019607843137255\t0\t1\t1", ""},
                    {"RECTANGLE\t1\t1\t2\t3\t1\t0\t0\t0\t0", ""},
                    {"TEXT\t0.5\t0.5\t12\tDejaVu Sans\t0\t0\t0\t0\t1\t0\t0\t0", longText},
                    {"PICTURE\t1\t1\t2\t2\t0", PictureBytes::toCell(pngBytes())},
                    {"SERIAL\t1\t1\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t17\t000", m_serialFile},
                    {" ", ""}};
        doc.columns = "3";
        doc.rowCount = "10";
        doc.labelWidth = "2.675";
        doc.labelHeight = "1";
        doc.xScale = "1";
        doc.yScale = "1";
        doc.printerLeft = "-0.1";
        doc.printerTop = QString::fromUtf8("日本");
        const QByteArray first = writeBytes(doc);
        SetDocument back;
        QVERIFY(readBytes(first, back).complete);
        QCOMPARE(back.orientation, doc.orientation);
        QCOMPARE(back.topMargin, doc.topMargin);
        // The empty column spacing reads back empty.
        QCOMPARE(back.columnSpacing, QString());
        QCOMPARE(back.outputFile, m_serialFile);
        QCOMPARE(back.rows.size(), doc.rows.size());
        for (int i = 0; i < doc.rows.size(); ++i) {
            QCOMPARE(back.rows[i].record, doc.rows[i].record);
            QCOMPARE(back.rows[i].payload, doc.rows[i].payload);
        }
        QCOMPARE(back.printerTop, doc.printerTop);
        // The second write matches the first, so reading lost nothing the writer puts down.
        QCOMPARE(writeBytes(back), first);
    }

    // A record longer than a counted string holds. A "SERIAL" record gets that long through
    // the path in its serial-file field, which nothing reads back: that field goes, the
    // starting number and the mask after it stay. Any other text too long for the file is
    // never cut to fit: the writer refuses the design, naming each such text, and writes
    // nothing.
    void overlongRecords() {
        // Putting this path in the serial-file field makes the first record too long for a counted
        // string.
        const QString longPath = "/" + QString(230, QChar(0xFC));  // 461 bytes in UTF-8
        SetDocument doc;
        doc.rows = {
            {"SERIAL\t1\t1\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0\t0\t" + longPath + "\t41\tNo. 000", m_serialFile},
            {"SERIAL\t1\t1\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t5\t000", QString()}};
        doc.printerTop = "end";
        // No overflow is reported, since the writer drops the path field.
        QVERIFY(setDocumentOverflows(doc).isEmpty());
        SetDocument back;
        QVERIFY(readBytes(writeBytes(doc), back).complete);
        QCOMPARE(back.rows.size(), 2);
        // Read back, the path field is empty, and the number 41 and the mask after it are
        // unchanged.
        QCOMPARE(back.rows[0].record,
                 QString("SERIAL\t1\t1\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t41\tNo. 000"));
        QCOMPARE(back.rows[0].payload, m_serialFile);
        QCOMPARE(back.rows[1].record, doc.rows[1].record);
        QCOMPARE(back.printerTop, QString("end"));

        // One byte over, wherever it is: a record (a "SERIAL" one whose path is not what makes
        // it long among them), a text payload, a page-settings field.
        const QString over(128, QChar(0xE9));  // 256 bytes
        // A SERIAL record of exactly 256 bytes with its path field already empty: dropping the
        // path cannot shorten it, so it overflows.
        const QString serialFull =
            "SERIAL\t1\t1\t12\tx" + QString(109, QChar(0xE9)) + "\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\t5\t0";
        QCOMPARE(serialFull.toUtf8().size(), 256);
        // A TEXT record of 12 ASCII bytes plus 122 two-byte letters, 256 bytes.
        doc.rows.append({"TEXT\t1\t1\t12\t" + QString(122, QChar(0xE9)), "fits"});  // 256 bytes
        doc.rows.append({"TEXT\t1\t1\t12\tCourier", over});
        doc.rows.append({serialFull, m_serialFile});
        doc.rows.append({"LINE\t0\t0\t1\t1\t1\t0\t0\t0", over});  // a payload no kind stores
        doc.leftMargin = over;
        doc.printerTop = over;
        const QVector<SetDocumentOverflow> overflows = setDocumentOverflows(doc);
        // Five overflows: the left margin, the record at row 2, the payload at row 3, the SERIAL
        // record at row 4 and printerTop; the LINE payload at row 5 is not counted. They come in
        // file order, header first, rows by index, tail last.
        QCOMPARE(overflows.size(), 5);
        // row is -1 for a field outside the rows; payload tells a row's payload from its record.
        auto is = [](const SetDocumentOverflow &o, SetDocument::Field field, int row, bool payload) {
            return o.field == field && o.row == row && o.payload == payload;
        };
        QVERIFY(is(overflows[0], SetDocument::LeftMarginField, -1, false));
        QVERIFY(is(overflows[1], SetDocument::RowsField, 2, false));
        QVERIFY(is(overflows[2], SetDocument::RowsField, 3, true));
        QVERIFY(is(overflows[3], SetDocument::RowsField, 4, false));
        QVERIFY(is(overflows[4], SetDocument::PrinterTopField, -1, false));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QString error;
        // The write fails, the error names the 255-byte limit, and the buffer stays empty, so the
        // check runs before any byte is written.
        QVERIFY(!writeSetDocument(buffer, doc, &error));
        QVERIFY(error.contains("255"));
        QCOMPARE(bytes.size(), 0);
    }

    // Bytes that are no UTF-8 read as replacement characters of three bytes each: a record of
    // 255 such bytes cannot go back into the file whole, and is not cut to fit.
    void recordThatGrewWhenRead() {
        SetBytes b;
        b.head("1", "12", "1", "1", "1", "1", "1", QString()).marker();
        b.lng(1);
        // The 12-byte TEXT prefix padded with 0xFF to 255 bytes; each 0xFF reads as a three-byte
        // replacement character, so the text grows to 12 + 243 * 3 = 741 bytes.
        QByteArray record = "TEXT\t1\t1\t12\t";
        record += QByteArray(255 - record.size(), char(0xFF));
        // Written by hand as one length byte and the raw record, since str would encode a QString
        // as valid UTF-8.
        b.raw(QByteArray(1, char(record.size()))).raw(record);
        b.str("text");
        b.tail(tailTexts());
        SetDocument doc;
        QVERIFY(readBytes(b.bytes, doc).complete);
        QVERIFY(doc.rows[0].record.toUtf8().size() > 255);
        // That record is the only overflow, and the writer refuses the document without writing.
        QCOMPARE(setDocumentOverflows(doc).size(), 1);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(!writeSetDocument(buffer, doc));
        QCOMPARE(bytes.size(), 0);
    }

    // Every prefix of a good file, and the good file with any one byte changed, reads without
    // a crash, an overrun or a huge allocation; only the whole good file reads as complete.
    void damagedFilesNeverCrash() {
        const QByteArray good = fullFixture();
        // Every strict prefix, down to the empty file, must read as incomplete.
        for (int cut = 0; cut < good.size(); ++cut) {
            SetDocument doc;
            const SetDocumentReadResult r = readBytes(good.left(cut), doc);
            QVERIFY2(!r.complete, qPrintable(QString("cut at %1").arg(cut)));
        }
        for (int i = 0; i < good.size(); ++i) {
            // Three flips per byte: all bits, the top bit, the lowest bit.
            for (char mask : {char(0xFF), char(0x80), char(0x01)}) {
                QByteArray bad = good;
                bad[i] = char(bad[i] ^ mask);
                SetDocument doc;
                readBytes(bad, doc);
                // However the byte was changed, the rows read never outnumber the file's bytes.
                QVERIFY(doc.rows.size() <= bad.size());
            }
        }
        // A fixed seed makes the 300 random inputs, each under 2000 bytes, the same on every run;
        // only that reading returns is checked.
        QRandomGenerator random(12345);
        for (int n = 0; n < 300; ++n) {
            QByteArray junk(int(random.bounded(2000)), Qt::Uninitialized);
            for (char &c : junk)
                c = char(random.bounded(256));
            SetDocument doc;
            readBytes(junk, doc);
        }
    }

    void failedWriteIsReported() {
        // A device that takes only the first 50 bytes, as a full disk would.
        class Full : public QBuffer {
        public:
            // Once the buffer is full, writeData returns -1, and the writer must turn that into
            // false with an error text.
            qint64 writeData(const char *data, qint64 len) override {
                if (size() >= 20)
                    return -1;
                return QBuffer::writeData(data, qMin<qint64>(len, 20 - size()));
            }
        } full;
        full.open(QIODevice::WriteOnly);
        SetDocument doc;
        QString error;
        // Even an empty document is more than the device takes, so the write fails.
        QVERIFY(!writeSetDocument(full, doc, &error));
        QVERIFY(!error.isEmpty());
    }

    // setDocumentPath looks only at the last path element: Labels gains .set, LABELS.SET shows
    // that case is ignored, my.labels gains .set after its own extension, Sunset is kept as
    // chosen, and a folder named set changes nothing.
    void saveNames_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain name") << "/d/Labels"
                                    << "/d/Labels.set";
        QTest::newRow("already .set") << "/d/Labels.set"
                                      << "/d/Labels.set";
        QTest::newRow("Sunset keeps its name") << "/d/Sunset"
                                               << "/d/Sunset";
        QTest::newRow("upper case") << "/d/LABELS.SET"
                                    << "/d/LABELS.SET";
        QTest::newRow("other extension") << "/d/my.labels"
                                         << "/d/my.labels.set";
        QTest::newRow("folder named set") << "/set/a"
                                          << "/set/a.set";
    }
    void saveNames() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(setDocumentPath(chosen), written);
    }

    // popupIndexFromText turns a stored text into an index into a list of rows entries: 1.9 gives
    // 1, text that is no number, a negative number or an empty text gives 0, and 13 or 1e300 with
    // 13 rows is clamped to the last entry, 12.
    void popupIndexes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("index");
        QTest::newRow("1.9 selects 1") << "1.9" << 2 << 1;
        QTest::newRow("not a number") << "Landscape" << 2 << 0;
        QTest::newRow("negative") << "-3" << 13 << 0;
        QTest::newRow("beyond the rows") << "13" << 13 << 12;
        QTest::newRow("huge") << "1e300" << 13 << 12;
        QTest::newRow("custom") << "12" << 13 << 12;
        QTest::newRow("empty") << "" << 2 << 0;
    }
    void popupIndexes() {
        QFETCH(QString, text);
        QFETCH(int, rows);
        QFETCH(int, index);
        QCOMPARE(popupIndexFromText(text, rows), index);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSetDocument)
#include "tst_setdocument.moc"
