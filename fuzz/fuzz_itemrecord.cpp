// Item records over any text, as rows of a design of unknown origin reach the item list, the
// editors, the renderer and the print run: field access agrees however it is done, the swatch
// shows the colour an editor shows, an editor's record read back and written again is the
// same record, and the serial advance and the storage form keep every other field.
//
// Input: UTF-8 text; its first line is the item record (fields joined by TABs, layouts in
// src/document/ItemRecords.h), the rest the row's payload (a TEXT item's text), also read as a
// colour cell and, leniently, as a count of labels printed.

#include "FuzzSupport.h"

#include "document/ItemRecords.h"
#include "document/SetDocument.h"
#include "platform/NumberText.h"
#include "render/LabelRenderer.h"
#include "render/PrintRun.h"

#include <QStringList>
#include <cstring>

using namespace ItemRecords;

namespace {

// The record accessor's views, named as the checks below read them.
Kind KindOf(const QString &record) { return ItemRecord(record).kind(); }
QStringList Fields(const QString &record, int count = 0) { return ItemRecord(record).fields(count); }
QString Field(const QString &record, int n) { return ItemRecord(record).field(n); }
double Number(const QString &record, int n) { return ItemRecord(record).number(n); }
QString WithField(const QString &record, int n, const QString &text) { return ItemRecord(record).withField(n, text); }

quint64 bitsOf(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

bool sameText(const TextItem &a, const TextItem &b) {
    return a.startX == b.startX && a.startY == b.startY && a.size == b.size && a.font == b.font &&
           a.rotation == b.rotation && a.colour == b.colour && a.centered == b.centered && a.bold == b.bold &&
           a.italic == b.italic && a.underlined == b.underlined;
}

// The colour an editor opened on the record shows: its item as the editor reads it. Black for a
// record without a colour.
QColor EditorColour(const QString &record) {
    switch (KindOf(record)) {
    case Kind::Line: return ReadLine(record).colour;
    case Kind::Circle:
    case Kind::Rectangle: return ReadBox(record).colour;
    case Kind::Text: return ReadText(record).colour;
    case Kind::Serial: return ReadSerial(record).colour;
    case Kind::Picture:
    case Kind::Unknown: break;
    }
    return QColor(0, 0, 0);
}

// An editor opened on the record writes it back in its own form; opened again on that form, it
// shows the same values and writes the same record.
void checkEditorRoundTrip(const QString &record) {
    switch (KindOf(record)) {
    case Kind::Line: {
        const QString once = LineRecord(ReadLine(record));
        const LineItem a = ReadLine(once), b = ReadLine(LineRecord(a));
        FUZZ_CHECK(a.startX == b.startX && a.startY == b.startY && a.endX == b.endX && a.endY == b.endY &&
                       a.weight == b.weight && a.colour == b.colour && LineRecord(b) == once,
                   once);
        break;
    }
    case Kind::Circle:
    case Kind::Rectangle: {
        const bool circle = KindOf(record) == Kind::Circle;
        const auto write = [circle](const BoxItem &item) {
            return circle ? CircleRecord(item) : RectangleRecord(item);
        };
        const QString once = write(ReadBox(record));
        const BoxItem a = ReadBox(once), b = ReadBox(write(a));
        FUZZ_CHECK(a.startX == b.startX && a.startY == b.startY && a.width == b.width && a.height == b.height &&
                       a.weight == b.weight && a.colour == b.colour && a.fill == b.fill && write(b) == once,
                   once);
        break;
    }
    case Kind::Picture: {
        const QString once = PictureRecord(ReadPicture(record));
        const PictureItem a = ReadPicture(once), b = ReadPicture(PictureRecord(a));
        FUZZ_CHECK(a.startX == b.startX && a.startY == b.startY && a.width == b.width && a.height == b.height &&
                       a.transparent == b.transparent && PictureRecord(b) == once,
                   once);
        break;
    }
    case Kind::Text: {
        const QString once = TextRecord(ReadText(record));
        const TextItem a = ReadText(once), b = ReadText(TextRecord(a));
        FUZZ_CHECK(sameText(a, b) && TextRecord(b) == once, once);
        break;
    }
    case Kind::Serial: {
        const QString once = SerialRecord(ReadSerial(record));
        const SerialItem a = ReadSerial(once), b = ReadSerial(SerialRecord(a));
        FUZZ_CHECK(sameText(a, b) && a.serialType == b.serialType && a.serialFile == b.serialFile &&
                       a.starting == b.starting && a.formatMask == b.formatMask && SerialRecord(b) == once,
                   once);
        break;
    }
    case Kind::Unknown: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    const QString record = newline < 0 ? text : text.left(newline);
    const QString payload = newline < 0 ? QString() : text.mid(newline + 1);

    // Fields by number, as a list, and as the renderer splits them (upper-cased) agree.
    const QStringList fields = Fields(record);
    const QString upper = record.toUpper();
    const RecordFields rendered(record);
    for (int n = 0; n <= fields.size() + 1; ++n) {
        const QString field = n >= 1 && n <= fields.size() ? fields[n - 1] : QString();
        FUZZ_CHECK(Field(record, n) == field, QStringLiteral("field %1").arg(n));
        FUZZ_CHECK(rendered.text(n) == Field(upper, n), QStringLiteral("field %1").arg(n));
        FUZZ_CHECK(bitsOf(rendered.number(n)) == bitsOf(Number(upper, n)), QStringLiteral("field %1").arg(n));
    }
    for (int count : {0, 1, 9, 17, 40})
        FUZZ_CHECK(Fields(record, count).size() >= qMax(count, 1), QString::number(count));

    // Replacing one field keeps the others.
    const int at = int(payload.size() % 20) + 1;
    const QString replaced = WithField(record, at, payload);
    FUZZ_CHECK(Field(replaced, at) == FieldText(payload), replaced);
    for (int n = 1; n <= qMax(int(fields.size()), at); ++n)
        if (n != at)
            FUZZ_CHECK(Field(replaced, n) == Field(record, n), QStringLiteral("field %1 of %2").arg(n).arg(replaced));

    // The list rebuild: display texts and the swatch, which shows what an editor shows.
    ListDisplayText(record, payload);
    EditorDisplayText(record, payload);
    const QColor swatch = ColourFromCell(ColourCellOfRecord(record));
    if (HasColour(KindOf(record)) && KindOf(upper) == KindOf(record))
        FUZZ_CHECK(swatch == EditorColour(record),
                   QStringLiteral("swatch %1, editor %2").arg(swatch.name(), EditorColour(record).name()));
    const QColor fromCell = ColourFromCell(payload);
    FUZZ_CHECK(fromCell.isValid(), payload);

    checkEditorRoundTrip(record);

    // After a print run of `labels` labels, a serial item starts that many numbers later; every
    // other field stays. A record the new number would make too long for the file stays as it
    // was.
    const qint64 labels = NumberText::ToInt64(NumberText::Val(payload));
    SerialAdvance outcome = SerialAdvance::NotSerial;
    const QString next = AdvanceSerialRecord(record, labels, &outcome);
    FUZZ_CHECK((outcome != SerialAdvance::NotSerial) == (payloadKindOf(record) == PayloadKind::Serial), record);
    if (outcome == SerialAdvance::NoRoom)
        FUZZ_CHECK(next == record, next);
    if (outcome == SerialAdvance::Advanced) {
        FUZZ_CHECK(recordFitsFile(next), next);
        const int starting = SerialField::Starting;
        const qint64 old = fields.size() >= SerialField::Count ? NumberText::ToInt64(Number(record, starting)) : 0;
        FUZZ_CHECK(Field(next, starting) == QString::number(SerialNumberAfter(old, labels)), next);
        // The serial-file path goes only when the record would not fit with it.
        const bool pathLeftOut =
            Field(next, SerialField::SerialFile).isEmpty() && !Field(record, SerialField::SerialFile).isEmpty();
        FUZZ_CHECK(!pathLeftOut || next.toUtf8().size() + Field(record, SerialField::SerialFile).toUtf8().size() > 255,
                   next);
        for (int n = 1; n <= fields.size(); ++n)
            if (n != starting && !(pathLeftOut && n == SerialField::SerialFile))
                FUZZ_CHECK(Field(next, n) == Field(record, n), QStringLiteral("field %1 of %2").arg(n).arg(next));
    } else {
        FUZZ_CHECK(next == record, next);
    }

    // The storage form of a record keeps its kind, and a record short enough as it is.
    const QString stored = recordForStorage(record);
    FUZZ_CHECK(payloadKindOf(stored) == payloadKindOf(record), stored);
    if (record.toUtf8().size() <= 255)
        FUZZ_CHECK(stored == record, stored);
    return 0;
}
