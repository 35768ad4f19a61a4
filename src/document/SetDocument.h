#pragma once
// The set document: one label design in a file. The texts of the page-settings fields exactly
// as typed, the three popup selections as decimal text, the output file reference and every
// item row (its record and, by kind, its payload). Written and read whole, front to back.
//
// Byte layout (longs are signed 32-bit big-endian, strings are counted UTF-8 strings, file
// references are a long length and a FileReference record):
//
//    1 format version "1.3.0"     6 units index           11 output file reference
//    2 orientation index          7 top margin            12 "DATA_FOLLOWS" (readers skip up
//    3 paper-size index           8 left margin              to 16 MiB of strings before it)
//    4 paper size x, always "0"   9 column spacing        13 long: number of item rows
//    5 paper size y, always "0"  10 row spacing           14 per row: record string, then
//                                                            TEXT: string; PICTURE: long n and
//                                                            n bytes; SERIAL: file reference
//   15 columns  16 rows  17 label width  18 label height  19 x scale  20 y scale
//   21 printer left  22 printer top

#include <QIODevice>
#include <QString>
#include <QVector>

#include <array>

#include "platform/Trace.h"

namespace SetDocumentFormat {
constexpr const char *Version = "1.3.0";
constexpr const char *Marker = "DATA_FOLLOWS";
constexpr const char *Extension = "set";
// The most item rows a design may hold. Every row is drawn on every preview paint and on every
// label of a print run, and a label is at most a sheet of paper: hand-made designs hold dozens
// of items, and a generated one that draws the largest QR code module by module (177 x 177,
// about 31,000 rectangles) still stays well below. A larger count is a damaged or hostile file,
// and reading it would only cost memory and time; it is refused before any row is read.
constexpr int MaxRows = 100000;
// The most bytes read in search of the marker. This program writes the marker right after the
// output file; a later writer's extra fields would be a few short strings. A file of zeros reads
// as one empty string per byte, and a file's size costs nothing to fake (a sparse file of
// 100 GiB takes no room), so without a bound the search would hold the program up for as long
// as the file is large. A file whose marker lies further in is read as a damaged one.
constexpr qint64 MaxSkippedBytes = 16 * 1024 * 1024;
}  // namespace SetDocumentFormat

struct SetDocument {
    struct Row {
        QString record;   // cell 0
        QString payload;  // cell 3: text, picture bytes (one char per byte) or serial file path
    };

    QString version = QString::fromLatin1(SetDocumentFormat::Version);
    QString orientation = QStringLiteral("0");
    QString paperSize = QStringLiteral("0");
    QString paperSizeX = QStringLiteral("0");
    QString paperSizeY = QStringLiteral("0");
    QString units = QStringLiteral("0");
    QString topMargin, leftMargin, columnSpacing, rowSpacing;
    QString outputFile;  // absolute path, or empty for none
    QVector<Row> rows;
    QString columns, rowCount, labelWidth, labelHeight, xScale, yScale, printerLeft, printerTop;

    // The fields in file order, numbered as in the layout above.
    enum Field {
        VersionField = 1,
        OrientationField,
        PaperSizeField,
        PaperSizeXField,
        PaperSizeYField,
        UnitsField,
        TopMarginField,
        LeftMarginField,
        ColumnSpacingField,
        RowSpacingField,
        OutputFileField,
        MarkerField,
        NumRowsField,
        RowsField,
        ColumnsField,
        RowCountField,
        LabelWidthField,
        LabelHeightField,
        XScaleField,
        YScaleField,
        PrinterLeftField,
        PrinterTopField
    };
    static constexpr int FieldCount = PrinterTopField;

    // How a field is stored.
    enum class Kind {
        Text,        // a counted string
        OutputFile,  // a file reference
        Marker,      // the counted string "DATA_FOLLOWS", which readers skip strings up to
        RowCount,    // a long: how many item rows follow
        Rows         // the item rows
    };
    // One field of the file. The reader, the writer and the overflow check go through the
    // fields in this order and name none of them: a field is described once, in the table
    // behind fields().
    struct FieldSpec {
        Field field;
        Kind kind;
        QString SetDocument::*member;  // where a Text or OutputFile field is kept; null for the others
        const char *stored;            // the text always written, whatever the document holds; null: member
        const char *caption;           // how the design window names the field
    };
    // Every field in file order: fields()[i].field is i + 1.
    static const std::array<FieldSpec, FieldCount> &fields();
    static const FieldSpec &spec(Field field) { return fields()[size_t(field) - 1]; }

    // The text of a Text or OutputFile field.
    QString &text(Field field) { return this->*spec(field).member; }
    const QString &text(Field field) const { return this->*spec(field).member; }
};

// Which payload follows an item record: decided by the record's first field, upper-cased.
enum class PayloadKind { None, Text, Picture, Serial };
PayloadKind payloadKindOf(const QString &record);

// What a read got through.
struct SetDocumentReadResult {
    int fieldsRead = 0;        // fields 1..fieldsRead were read whole (rows: all of them)
    bool markerFound = false;  // "DATA_FOLLOWS" was met
    bool complete = false;     // every field was read and the marker was met: a design
    qint32 declaredRows = -1;  // the row count as stored, once it was read
    bool tooManyRows = false;  // that count is above SetDocumentFormat::MaxRows: no row was read
};

// The item record as it is stored. A record stands in a counted string of at most 255 bytes;
// a "SERIAL" record can grow longer through the path in its serial-file field, which no reader
// uses (the file is the row's reference), so that field is left empty when the record would
// not fit otherwise. Nothing else is ever taken out of a record.
QString recordForStorage(const QString &record);

// Whether the file keeps a record whole: its storage form fits a counted string.
bool recordFitsFile(const QString &record);

// A text of a design that the file cannot keep whole: the field it belongs to and, for the
// item rows (RowsField), the row and whether it is the row's text payload or its record.
struct SetDocumentOverflow {
    SetDocument::Field field = SetDocument::RowsField;
    int row = -1;
    bool payload = false;
};
// Every text of `doc` that is longer than a counted string holds (records in their storage
// form), in file order. Empty when the whole design can be written.
QVector<SetDocumentOverflow> setDocumentOverflows(const SetDocument &doc);

// Writes `doc` to `device`. Returns false, with a reason in `error`, when a write failed, and
// also, writing nothing, when a text of `doc` would not be kept whole (setDocumentOverflows,
// listed in `overflows` for a caller that names them): a design is never stored with a
// record, a text or a field cut short.
bool writeSetDocument(QIODevice &device, const SetDocument &doc, QString *error = nullptr,
                      QVector<SetDocumentOverflow> *overflows = nullptr);

// Reads `device` into `doc`, field by field; fields that could not be read keep the values
// `doc` had. Rows are appended to doc.rows as they are read (doc.rows is cleared first when
// the row count was read and accepted). Never reads outside the device or allocates beyond
// its size; takes time in proportion to the bytes it reads, and reads no more than
// SetDocumentFormat::MaxSkippedBytes in search of the marker. Passes each value it reads to
// `trace`, and builds those texts only when `trace` is set.
SetDocumentReadResult readSetDocument(QIODevice &device, SetDocument &doc, const TraceSink &trace = TraceSink());

// The name a design is saved under: `path` itself when its file name ends in "set" (any
// letter case, with or without a point before it: "Sunset" stays "Sunset"), otherwise
// `path` + ".set".
QString setDocumentPath(const QString &path);

// A popup index stored as text: the lenient parse truncated toward zero, kept within
// 0..rowCount-1 (0 when the popup has no rows).
int popupIndexFromText(const QString &text, int rowCount);
