// The set document reader over any bytes, as when a design file of unknown origin is opened:
// it never reads outside the bytes, never keeps more rows than there are bytes, and whatever it
// read survives saving: the saved design reads back whole, and saving that again gives the
// very same bytes. A text that grew past what the file holds (bytes that are no UTF-8 read as
// replacement characters) is never cut to fit: such a design is refused whole.
//
// Input: the bytes of a set document (layout in src/document/SetDocument.h).

#include "FuzzSupport.h"

#include "document/SetDocument.h"

#include <QBuffer>

namespace {

SetDocumentReadResult readBytes(const QByteArray &bytes, SetDocument &doc, const TraceSink &trace = TraceSink()) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readSetDocument(buffer, doc, trace);
}

QByteArray writeBytes(const SetDocument &doc) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QString error;
    FUZZ_CHECK(writeSetDocument(buffer, doc, &error), error);
    return bytes;
}

QString describe(const SetDocumentReadResult &r) {
    return QStringLiteral("fieldsRead %1, marker %2, complete %3").arg(r.fieldsRead).arg(r.markerFound).arg(r.complete);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input = Fuzz::bytes(data, size);

    // Traced as a listening sink sees it, so the text of every field and row is made too.
    qint64 traced = 0;
    SetDocument doc;
    const SetDocumentReadResult result =
        readBytes(input, doc, [&traced](const QString &line) { traced += line.size(); });
    FUZZ_CHECK(result.fieldsRead >= 0 && result.fieldsRead <= SetDocument::PrinterTopField, describe(result));
    FUZZ_CHECK(!result.complete || (result.markerFound && result.fieldsRead == SetDocument::PrinterTopField),
               describe(result));
    FUZZ_CHECK(result.markerFound == (result.fieldsRead >= SetDocument::MarkerField), describe(result));
    // Every row takes at least its length byte.
    FUZZ_CHECK(qsizetype(doc.rows.size()) <= input.size(), QString::number(doc.rows.size()));
    for (const SetDocument::Row &row : std::as_const(doc.rows))
        FUZZ_CHECK(payloadKindOf(row.record) != PayloadKind::None || row.payload.isEmpty(), row.record);

    // The popups take their selection from the stored texts.
    for (const QString &text : {doc.orientation, doc.paperSize, doc.units}) {
        for (int rows : {0, 2, 20}) {
            const int index = popupIndexFromText(text, rows);
            FUZZ_CHECK(index >= 0 && (rows == 0 ? index == 0 : index < rows), text);
        }
    }

    // A design with a text too long for the file is refused, and nothing is written.
    if (!setDocumentOverflows(doc).isEmpty()) {
        QByteArray refused;
        QBuffer buffer(&refused);
        buffer.open(QIODevice::WriteOnly);
        FUZZ_CHECK(!writeSetDocument(buffer, doc), QStringLiteral("an overlong text was written"));
        FUZZ_CHECK(refused.isEmpty(), QString::number(refused.size()));
        return 0;
    }

    // Saved, what was read reads back whole, and a second save changes nothing.
    const QByteArray saved = writeBytes(doc);
    SetDocument again;
    const SetDocumentReadResult reread = readBytes(saved, again);
    FUZZ_CHECK(reread.complete, describe(reread));
    FUZZ_CHECK(again.rows.size() == doc.rows.size(),
               QStringLiteral("%1 rows saved, %2 read back").arg(doc.rows.size()).arg(again.rows.size()));
    const QByteArray savedAgain = writeBytes(again);
    FUZZ_CHECK(savedAgain == saved, QStringLiteral("%1 bytes, then %2").arg(saved.size()).arg(savedAgain.size()));
    return 0;
}
