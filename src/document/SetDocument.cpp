#include "document/SetDocument.h"

#include "document/ItemRecords.h"
#include "platform/BinaryStream.h"
#include "platform/FileReference.h"
#include "platform/NumberText.h"
#include "platform/PictureBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QStringBuilder>
#include <QStringList>

#include <algorithm>

namespace {

void traceTo(const TraceSink &trace, const QString &text) {
    if (trace)
        trace(text);
}

// `prefix` followed by the UTF-8 text of `bytes`, built in one piece when they are ASCII.
QString skippedText(const QString &prefix, const char *bytes, int n) {
    if (n == 0)
        return prefix;
    if (std::all_of(bytes, bytes + n, [](char c) { return quint8(c) < 0x80; }))
        return prefix % QLatin1String(bytes, n);
    return prefix % QString::fromUtf8(bytes, n);
}

}  // namespace

PayloadKind payloadKindOf(const QString &record) {
    switch (ItemRecord(record).kind()) {
    case ItemRecords::Kind::Text: return PayloadKind::Text;
    case ItemRecords::Kind::Picture: return PayloadKind::Picture;
    case ItemRecords::Kind::Serial: return PayloadKind::Serial;
    case ItemRecords::Kind::Line:
    case ItemRecords::Kind::Circle:
    case ItemRecords::Kind::Rectangle:
    case ItemRecords::Kind::Unknown: break;
    }
    return PayloadKind::None;
}

QString recordForStorage(const QString &record) {
    if (payloadKindOf(record) != PayloadKind::Serial || record.toUtf8().size() <= CountedString::MaxBytes)
        return record;
    // The serial-file field is carried only: the file itself travels as the row's reference.
    using ItemRecords::SerialField::SerialFile;
    const ItemRecord r(record);
    return r.fieldCount() >= SerialFile ? r.withField(SerialFile, QString()) : record;
}

bool recordFitsFile(const QString &record) {
    return recordForStorage(record).toUtf8().size() <= CountedString::MaxBytes;
}

QVector<SetDocumentOverflow> setDocumentOverflows(const SetDocument &doc) {
    QVector<SetDocumentOverflow> found;
    auto field = [&found](SetDocument::Field f, const QString &text) {
        if (text.toUtf8().size() > CountedString::MaxBytes)
            found.append({f, -1, false});
    };
    field(SetDocument::OrientationField, doc.orientation);
    field(SetDocument::PaperSizeField, doc.paperSize);
    field(SetDocument::UnitsField, doc.units);
    field(SetDocument::TopMarginField, doc.topMargin);
    field(SetDocument::LeftMarginField, doc.leftMargin);
    field(SetDocument::ColumnSpacingField, doc.columnSpacing);
    field(SetDocument::RowSpacingField, doc.rowSpacing);
    for (int i = 0; i < doc.rows.size(); ++i) {
        const SetDocument::Row &row = doc.rows.at(i);
        if (!recordFitsFile(row.record))
            found.append({SetDocument::RowsField, i, false});
        if (payloadKindOf(row.record) == PayloadKind::Text && row.payload.toUtf8().size() > CountedString::MaxBytes)
            found.append({SetDocument::RowsField, i, true});
    }
    field(SetDocument::ColumnsField, doc.columns);
    field(SetDocument::RowCountField, doc.rowCount);
    field(SetDocument::LabelWidthField, doc.labelWidth);
    field(SetDocument::LabelHeightField, doc.labelHeight);
    field(SetDocument::XScaleField, doc.xScale);
    field(SetDocument::YScaleField, doc.yScale);
    field(SetDocument::PrinterLeftField, doc.printerLeft);
    field(SetDocument::PrinterTopField, doc.printerTop);
    return found;
}

bool writeSetDocument(QIODevice &device, const SetDocument &doc, QString *error,
                      QVector<SetDocumentOverflow> *overflows) {
    const QVector<SetDocumentOverflow> tooLong = setDocumentOverflows(doc);
    if (overflows)
        *overflows = tooLong;
    if (!tooLong.isEmpty()) {
        if (error)
            *error = QStringLiteral("a text of the design is longer than the %1 bytes the file keeps for it")
                         .arg(CountedString::MaxBytes);
        return false;
    }
    BinaryStream s(&device);
    using CountedString::write;
    write(s, QString::fromLatin1(SetDocumentFormat::Version));
    write(s, doc.orientation);
    write(s, doc.paperSize);
    write(s, QStringLiteral("0"));
    write(s, QStringLiteral("0"));
    write(s, doc.units);
    write(s, doc.topMargin);
    write(s, doc.leftMargin);
    write(s, doc.columnSpacing);
    write(s, doc.rowSpacing);
    FileReference::write(s, doc.outputFile);
    write(s, QString::fromLatin1(SetDocumentFormat::Marker));
    s.WriteLong(qint32(doc.rows.size()));
    for (const SetDocument::Row &row : doc.rows) {
        write(s, recordForStorage(row.record));
        switch (payloadKindOf(row.record)) {
        case PayloadKind::Text: write(s, row.payload); break;
        case PayloadKind::Picture: {
            const QByteArray bytes = PictureBytes::fromCell(row.payload);
            s.WriteLong(qint32(bytes.size()));
            s.Write(bytes);
            break;
        }
        case PayloadKind::Serial: FileReference::write(s, row.payload); break;
        case PayloadKind::None: break;
        }
    }
    write(s, doc.columns);
    write(s, doc.rowCount);
    write(s, doc.labelWidth);
    write(s, doc.labelHeight);
    write(s, doc.xScale);
    write(s, doc.yScale);
    write(s, doc.printerLeft);
    write(s, doc.printerTop);
    if (!s.ok() && error)
        *error = s.errorString();
    return s.ok();
}

SetDocumentReadResult readSetDocument(QIODevice &device, SetDocument &doc, const TraceSink &trace) {
    SetDocumentReadResult result;
    BinaryStream s(&device);

    // Reads one counted string into `target`; true when it was there whole.
    auto text = [&](QString &target) {
        const QString value = CountedString::read(s);
        if (!s.ok())
            return false;
        target = value;
        ++result.fieldsRead;
        return true;
    };

    QString version, sizeX, sizeY;
    if (!text(version))
        return result;
    traceTo(trace, version);
    doc.version = version;
    if (!text(doc.orientation) || !text(doc.paperSize) || !text(sizeX) || !text(sizeY))
        return result;
    doc.paperSizeX = sizeX;
    doc.paperSizeY = sizeY;
    traceTo(trace, QStringLiteral("paperSizeX ") + sizeX);
    traceTo(trace, QStringLiteral("paperSizeY ") + sizeY);
    if (!text(doc.units) || !text(doc.topMargin) || !text(doc.leftMargin) || !text(doc.columnSpacing) ||
        !text(doc.rowSpacing))
        return result;

    qint32 aliasLength = 0;
    const QString output = FileReference::read(s, &aliasLength);
    traceTo(trace, QStringLiteral("alias length ") + QString::number(aliasLength));
    if (!s.ok())
        return result;
    doc.outputFile = output;
    ++result.fieldsRead;
    traceTo(trace, output.isEmpty() ? QStringLiteral("outputFile nil !")
                                    : QStringLiteral("outputFile ") + QDir::toNativeSeparators(output));

    // Skip whatever strings a later writer may have put before the marker, up to
    // SetDocumentFormat::MaxSkippedBytes of them: the file's end or that bound ends the search.
    // Strings are compared as bytes, and a text for the trace is made only when there is a
    // trace, so a long run of strings costs little more than its bytes.
    const QByteArrayView marker(SetDocumentFormat::Marker);
    const QString skipping = QStringLiteral("Skipping: ");
    char skipped[CountedString::MaxBytes];
    bool found = false;
    qint64 skippedBytes = 0;
    while (!found && !s.atEnd() && skippedBytes < SetDocumentFormat::MaxSkippedBytes) {
        const int n = CountedString::read(s, skipped);
        if (!s.ok())
            return result;
        skippedBytes += 1 + n;
        found = QByteArrayView(skipped, n) == marker;
        if (trace)
            trace(skippedText(skipping, skipped, n));
    }
    if (!found)
        return result;
    result.markerFound = true;
    ++result.fieldsRead;

    const qint32 numRows = s.ReadLong();
    if (!s.ok() || numRows < 0) {
        if (numRows < 0)
            s.Read(-1);  // an impossible count ends reading like any impossible length
        return result;
    }
    result.declaredRows = numRows;
    if (numRows > SetDocumentFormat::MaxRows) {
        result.tooManyRows = true;
        return result;
    }
    traceTo(trace, QStringLiteral("numRows ") + QString::number(numRows));
    ++result.fieldsRead;
    doc.rows.clear();
    // Each row takes at least its length byte: no more rows can follow than bytes remain.
    doc.rows.reserve(int(qMin<qint64>(numRows, s.remaining())));

    for (qint32 i = 0; i < numRows; ++i) {
        SetDocument::Row row;
        row.record = CountedString::read(s);
        if (!s.ok())
            return result;
        // Per-row trace texts are built in one piece, and only when someone listens.
        if (trace)
            trace(QString::number(i) % QLatin1Char(':') % row.record % QLatin1Char('|'));
        doc.rows.append(row);
        SetDocument::Row &added = doc.rows.last();
        switch (payloadKindOf(row.record)) {
        case PayloadKind::Text: {
            const QString payload = CountedString::read(s);
            if (!s.ok())
                return result;
            added.payload = payload;
            if (trace)
                trace(QLatin1Char(':') % payload % QLatin1Char('|'));
            break;
        }
        case PayloadKind::Picture: {
            const qint32 n = s.ReadLong();
            traceTo(trace, QStringLiteral("Read picture of length ") + QString::number(n));
            const QByteArray bytes = s.Read(n);
            if (!s.ok())
                return result;
            added.payload = PictureBytes::toCell(bytes);
            break;
        }
        case PayloadKind::Serial: {
            const QString path = FileReference::read(s);
            if (!s.ok())
                return result;
            added.payload = path;
            if (trace)
                trace(QLatin1Char(':') % path % QLatin1Char('|'));
            break;
        }
        case PayloadKind::None: break;
        }
    }
    ++result.fieldsRead;

    if (!text(doc.columns) || !text(doc.rowCount) || !text(doc.labelWidth) || !text(doc.labelHeight) ||
        !text(doc.xScale) || !text(doc.yScale) || !text(doc.printerLeft) || !text(doc.printerTop))
        return result;
    result.complete = true;
    return result;
}

QString setDocumentPath(const QString &path) {
    const QString name = QFileInfo(path).fileName();
    if (name.right(3).compare(QLatin1String(SetDocumentFormat::Extension), Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + QLatin1String(SetDocumentFormat::Extension);
}

int popupIndexFromText(const QString &text, int rowCount) {
    if (rowCount <= 0)
        return 0;
    const qint64 index = NumberText::ToInt64(NumberText::Val(text));
    return int(qBound(qint64(0), index, qint64(rowCount - 1)));
}
