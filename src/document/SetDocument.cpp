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

using Kind = SetDocument::Kind;
using FieldSpec = SetDocument::FieldSpec;

constexpr std::array<FieldSpec, SetDocument::FieldCount> kFields{{
    {SetDocument::VersionField, Kind::Text, &SetDocument::version, SetDocumentFormat::Version, "Format Version"},
    {SetDocument::OrientationField, Kind::Text, &SetDocument::orientation, nullptr, "Orientation"},
    {SetDocument::PaperSizeField, Kind::Text, &SetDocument::paperSize, nullptr, "Paper Size"},
    // Always "0": the paper's size follows from the paper-size popup.
    {SetDocument::PaperSizeXField, Kind::Text, &SetDocument::paperSizeX, "0", "Paper Size X"},
    {SetDocument::PaperSizeYField, Kind::Text, &SetDocument::paperSizeY, "0", "Paper Size Y"},
    {SetDocument::UnitsField, Kind::Text, &SetDocument::units, nullptr, "Units"},
    {SetDocument::TopMarginField, Kind::Text, &SetDocument::topMargin, nullptr, "TopMargin"},
    {SetDocument::LeftMarginField, Kind::Text, &SetDocument::leftMargin, nullptr, "LeftMargin"},
    {SetDocument::ColumnSpacingField, Kind::Text, &SetDocument::columnSpacing, nullptr, "Column Spacing"},
    {SetDocument::RowSpacingField, Kind::Text, &SetDocument::rowSpacing, nullptr, "Row Spacing"},
    {SetDocument::OutputFileField, Kind::OutputFile, &SetDocument::outputFile, nullptr, "Output File"},
    {SetDocument::MarkerField, Kind::Marker, nullptr, SetDocumentFormat::Marker, "Marker"},
    {SetDocument::NumRowsField, Kind::RowCount, nullptr, nullptr, "Number of Items"},
    {SetDocument::RowsField, Kind::Rows, nullptr, nullptr, "Items"},
    {SetDocument::ColumnsField, Kind::Text, &SetDocument::columns, nullptr, "Columns"},
    {SetDocument::RowCountField, Kind::Text, &SetDocument::rowCount, nullptr, "Rows"},
    {SetDocument::LabelWidthField, Kind::Text, &SetDocument::labelWidth, nullptr, "Label Width"},
    {SetDocument::LabelHeightField, Kind::Text, &SetDocument::labelHeight, nullptr, "Label Height"},
    {SetDocument::XScaleField, Kind::Text, &SetDocument::xScale, nullptr, "Horizontal Scale"},
    {SetDocument::YScaleField, Kind::Text, &SetDocument::yScale, nullptr, "Vertical Scale"},
    {SetDocument::PrinterLeftField, Kind::Text, &SetDocument::printerLeft, nullptr, "Left Offset"},
    {SetDocument::PrinterTopField, Kind::Text, &SetDocument::printerTop, nullptr, "Top Offset"},
}};

constexpr bool inFileOrder() {
    for (size_t i = 0; i < kFields.size(); ++i)
        if (size_t(kFields[i].field) != i + 1)
            return false;
    return true;
}
static_assert(inFileOrder(), "entry i of the field table is field i + 1");

// `prefix` followed by the UTF-8 text of `bytes`, built in one piece when they are ASCII.
QString skippedText(const QString &prefix, const char *bytes, int n) {
    if (n == 0)
        return prefix;
    if (std::all_of(bytes, bytes + n, [](char c) { return quint8(c) < 0x80; }))
        return prefix % QLatin1String(bytes, n);
    return prefix % QString::fromUtf8(bytes, n);
}

bool fitsCountedString(const QString &text) { return text.toUtf8().size() <= CountedString::MaxBytes; }

}  // namespace

const std::array<FieldSpec, SetDocument::FieldCount> &SetDocument::fields() { return kFields; }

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
    for (const FieldSpec &field : SetDocument::fields()) {
        // A field the format writes as a fixed text never overflows, whatever the document holds.
        if (field.kind == Kind::Text && !field.stored && !fitsCountedString(doc.*field.member))
            found.append({field.field, -1, false});
        if (field.kind != Kind::Rows)
            continue;
        for (int i = 0; i < doc.rows.size(); ++i) {
            const SetDocument::Row &row = doc.rows.at(i);
            if (!recordFitsFile(row.record))
                found.append({SetDocument::RowsField, i, false});
            if (payloadKindOf(row.record) == PayloadKind::Text && !fitsCountedString(row.payload))
                found.append({SetDocument::RowsField, i, true});
        }
    }
    return found;
}

namespace {

void writeRow(BinaryStream &s, const SetDocument::Row &row) {
    CountedString::write(s, recordForStorage(row.record));
    switch (payloadKindOf(row.record)) {
    case PayloadKind::Text: CountedString::write(s, row.payload); break;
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

void writeField(BinaryStream &s, const SetDocument &doc, const FieldSpec &field) {
    switch (field.kind) {
    case Kind::Text:
    case Kind::Marker:
        CountedString::write(s, field.stored ? QString::fromLatin1(field.stored) : doc.*field.member);
        break;
    case Kind::OutputFile: FileReference::write(s, doc.*field.member); break;
    case Kind::RowCount: s.WriteLong(qint32(doc.rows.size())); break;
    case Kind::Rows:
        for (const SetDocument::Row &row : doc.rows)
            writeRow(s, row);
        break;
    }
}

}  // namespace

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
    for (const FieldSpec &field : SetDocument::fields())
        writeField(s, doc, field);
    if (!s.ok() && error)
        *error = s.errorString();
    return s.ok();
}

namespace {

// One read of a set document, field by field in file order. Each step reads one field into
// the document and says whether it was there whole; the read ends at the first that was not,
// and a field that was not read leaves the document's value alone. A trace text is built only
// when the sink is set: a text for every row that nobody reads makes a read a quarter longer.
class SetDocumentReader {
public:
    SetDocumentReader(QIODevice &device, SetDocument &doc, const TraceSink &trace)
        : m_stream(&device), m_doc(doc), m_trace(trace) {}

    SetDocumentReadResult read() {
        for (const FieldSpec &field : SetDocument::fields()) {
            if (!readField(field))
                return m_result;
            ++m_result.fieldsRead;
        }
        m_result.complete = true;
        return m_result;
    }

private:
    bool readField(const FieldSpec &field) {
        switch (field.kind) {
        case Kind::Text: return readText(field);
        case Kind::OutputFile: return readOutputFile(field);
        case Kind::Marker: return skipToMarker(field);
        case Kind::RowCount: return readRowCount();
        case Kind::Rows: return readRows();
        }
        return false;
    }

    bool readText(const FieldSpec &field) {
        QString value = CountedString::read(m_stream);
        if (!m_stream.ok())
            return false;
        if (m_trace)
            m_trace(QLatin1String(field.caption) % QLatin1Char(' ') % value);
        m_doc.*field.member = std::move(value);
        return true;
    }

    bool readOutputFile(const FieldSpec &field) {
        qint32 aliasLength = 0;
        QString path = FileReference::read(m_stream, &aliasLength);
        if (m_trace)
            m_trace(QStringLiteral("alias length ") + QString::number(aliasLength));
        if (!m_stream.ok())
            return false;
        if (m_trace)
            m_trace(path.isEmpty() ? QStringLiteral("outputFile nil !")
                                   : QStringLiteral("outputFile ") + QDir::toNativeSeparators(path));
        m_doc.*field.member = std::move(path);
        return true;
    }

    // Skips whatever strings a later writer may have put before the marker, up to
    // SetDocumentFormat::MaxSkippedBytes of them: the file's end or that bound ends the search.
    // Strings are compared as bytes, so a long run of them costs little more than its bytes.
    bool skipToMarker(const FieldSpec &field) {
        const QByteArrayView marker(field.stored);
        const QString skipping = QStringLiteral("Skipping: ");
        char skipped[CountedString::MaxBytes];
        qint64 skippedBytes = 0;
        while (!m_stream.atEnd() && skippedBytes < SetDocumentFormat::MaxSkippedBytes) {
            const int n = CountedString::read(m_stream, skipped);
            if (!m_stream.ok())
                return false;
            skippedBytes += 1 + n;
            if (m_trace)
                m_trace(skippedText(skipping, skipped, n));
            if (QByteArrayView(skipped, n) == marker) {
                m_result.markerFound = true;
                return true;
            }
        }
        return false;
    }

    // The row count, refused when impossible or above SetDocumentFormat::MaxRows; then the
    // document's rows make room for what follows.
    bool readRowCount() {
        const qint32 count = m_stream.ReadLong();
        if (!m_stream.ok())
            return false;
        if (count < 0) {
            m_stream.Read(-1);  // an impossible count ends reading like any impossible length
            return false;
        }
        m_result.declaredRows = count;
        if (count > SetDocumentFormat::MaxRows) {
            m_result.tooManyRows = true;
            return false;
        }
        if (m_trace)
            m_trace(QStringLiteral("numRows ") + QString::number(count));
        m_doc.rows.clear();
        // Each row takes at least its length byte: no more rows can follow than bytes remain.
        m_doc.rows.reserve(int(qMin<qint64>(count, m_stream.remaining())));
        return true;
    }

    // Every row is appended as it is read, so a read that ends inside the rows keeps those before.
    bool readRows() {
        for (qint32 i = 0; i < m_result.declaredRows; ++i)
            if (!readRow(i))
                return false;
        return true;
    }

    bool readRow(qint32 index) {
        QString record = CountedString::read(m_stream);
        if (!m_stream.ok())
            return false;
        if (m_trace)
            m_trace(QString::number(index) % QLatin1Char(':') % record % QLatin1Char('|'));
        const PayloadKind kind = payloadKindOf(record);
        m_doc.rows.append({std::move(record), QString()});
        return readPayload(kind, m_doc.rows.last().payload);
    }

    bool readPayload(PayloadKind kind, QString &payload) {
        switch (kind) {
        case PayloadKind::Text: return keepPayloadText(CountedString::read(m_stream), payload);
        case PayloadKind::Picture: {
            const qint32 n = m_stream.ReadLong();
            if (m_trace)
                m_trace(QStringLiteral("Read picture of length ") + QString::number(n));
            const QByteArray bytes = m_stream.Read(n);
            if (!m_stream.ok())
                return false;
            payload = PictureBytes::toCell(bytes);
            return true;
        }
        case PayloadKind::Serial: return keepPayloadText(FileReference::read(m_stream), payload);
        case PayloadKind::None: break;
        }
        return true;
    }

    // A text or serial file payload just read, kept when it was there whole.
    bool keepPayloadText(QString text, QString &payload) {
        if (!m_stream.ok())
            return false;
        if (m_trace)
            m_trace(QLatin1Char(':') % text % QLatin1Char('|'));
        payload = std::move(text);
        return true;
    }

    BinaryStream m_stream;
    SetDocument &m_doc;
    const TraceSink &m_trace;
    SetDocumentReadResult m_result;
};

}  // namespace

SetDocumentReadResult readSetDocument(QIODevice &device, SetDocument &doc, const TraceSink &trace) {
    return SetDocumentReader(device, doc, trace).read();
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
