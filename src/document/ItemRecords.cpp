/*
 * Turns the item structs into TAB-joined records and back, and derives the colour cell and the two
 * display texts from a record. Writers go through Join, which passes every field through
 * FieldText, so typed text never adds a TAB to a record. Readers split through ItemRecord::fields,
 * padded to the kind's field count, so indexing by the layout numbers stays in range on short or
 * damaged records. The kind table kKinds is the single source for kind words and field counts.
 */
#include "document/ItemRecords.h"

#include "platform/NumberText.h"

#include <algorithm>

using NumberText::Str;
using NumberText::Val;

namespace ItemRecords {

namespace {

struct KindName {
    Kind kind;
    const char *word;
    int fields;
};
// One row per known kind, giving its word and field count. KindWord, KindFromWord and FieldCount
// all scan it; Kind::Unknown has no row, which is why they fall through to empty, Unknown and 0.
const KindName kKinds[] = {
    {Kind::Line, "LINE", LineField::Count},          {Kind::Circle, "CIRCLE", BoxField::Count},
    {Kind::Rectangle, "RECTANGLE", BoxField::Count}, {Kind::Text, "TEXT", TextField::Count},
    {Kind::Picture, "PICTURE", PictureField::Count}, {Kind::Serial, "SERIAL", SerialField::Count},
};

// Joins fields with TAB, keeping TABs out of each.
QString Join(const QStringList &fields) {
    QStringList clean;
    clean.reserve(fields.size());
    for (const QString &f : fields)
        clean << FieldText(f);
    return clean.join(FieldSeparator);
}

QStringList ColourFields(const QColor &colour) {
    return {ComponentField(colour.red()), ComponentField(colour.green()), ComponentField(colour.blue())};
}

// redField is a 1-based field number, hence the -1: for 7 the components come from list indices 6,
// 7 and 8. value() gives an empty text past the end, which reads as 0.
QColor ColourFromFields(const QStringList &fields, int redField) {
    return QColor(ComponentFromFraction(Val(fields.value(redField - 1))),
                  ComponentFromFraction(Val(fields.value(redField))),
                  ComponentFromFraction(Val(fields.value(redField + 1))));
}

// The order must match BoxField: the colour lands in fields 7-9 and Fill in field 10, where
// ReadBox reads them back by those numbers.
QStringList BoxFields(const QString &kindWord, const BoxItem &item) {
    return QStringList{kindWord, item.startX, item.startY, item.width, item.height, item.weight} +
           ColourFields(item.colour) + QStringList{FlagText(item.fill)};
}

QStringList TextFields(const QString &kindWord, const TextItem &item) {
    return QStringList{kindWord, item.startX, item.startY, item.size, item.font, item.rotation} +
           ColourFields(item.colour) +
           QStringList{FlagText(item.centered), FlagText(item.bold), FlagText(item.italic), FlagText(item.underlined)};
}

// f must already hold at least TextField::Count entries; ReadText and ReadSerial get that from
// fields(Count), and ReadSerial reuses this for its first thirteen fields.
void ReadTextInto(const QStringList &f, TextItem &item) {
    item.startX = f[TextField::StartX - 1];
    item.startY = f[TextField::StartY - 1];
    item.size = f[TextField::Size - 1];
    item.font = f[TextField::Font - 1];
    item.rotation = f[TextField::Rotation - 1];
    item.colour = ColourFromFields(f, TextField::Red);
    item.centered = FlagOn(f[TextField::Centered - 1]);
    item.bold = FlagOn(f[TextField::Bold - 1]);
    item.italic = FlagOn(f[TextField::Italic - 1]);
    item.underlined = FlagOn(f[TextField::Underlined - 1]);
}

// The pieces of a display text. `number` gives the shown text of field n; `serialGap` is what
// stands between StartY and the serial number.
template <typename NumberOf>
QString DisplayText(Kind kind, const QStringList &f, NumberOf number, const QString &text, const QString &serialGap) {
    const QString sep = QStringLiteral(" , ");
    // number(n) takes 1-based layout numbers, and Serial reuses TextField's StartX and StartY
    // because they sit at the same positions in a SERIAL record. Unknown returns empty before any
    // field is indexed, so its unpadded list is never read out of range.
    switch (kind) {
    case Kind::Line:
        return QStringLiteral("Line ") + number(LineField::StartX) + sep + number(LineField::StartY) +
               QStringLiteral(" - ") + number(LineField::EndX) + sep + number(LineField::EndY);
    case Kind::Circle:
        return QStringLiteral("Circle ") + number(BoxField::StartX) + sep + number(BoxField::StartY) +
               QStringLiteral(" Width ") + number(BoxField::Width) + QStringLiteral(" Height ") +
               number(BoxField::Height);
    case Kind::Rectangle:
        return QStringLiteral("Rectangle ") + number(BoxField::StartX) + sep + number(BoxField::StartY) + sep +
               number(BoxField::Width) + sep + number(BoxField::Height);
    case Kind::Picture:
        return QStringLiteral("Picture ") + number(PictureField::StartX) + sep + number(PictureField::StartY) + sep +
               number(PictureField::Width) + sep + number(PictureField::Height);
    case Kind::Text:
        return QStringLiteral("Text ") + number(TextField::StartX) + sep + number(TextField::StartY) +
               QStringLiteral(" ") + text;
    case Kind::Serial:
        // The shown number is the starting number itself, formatted by the mask.
        return QStringLiteral("Serial ") + number(TextField::StartX) + sep + number(TextField::StartY) + serialGap +
               NumberText::Format(Val(f[SerialField::Starting - 1]), f[SerialField::FormatMask - 1]);
    case Kind::Unknown: break;
    }
    return QString();
}

}  // namespace

QString KindWord(Kind kind) {
    for (const KindName &k : kKinds)
        if (k.kind == kind)
            return QString::fromLatin1(k.word);
    return QString();
}

Kind KindFromWord(const QString &word) {
    // Upper-cased, not compared case-blind: "lıne" (dotless i) upper-cases to "LINE", and is
    // drawn, stored and advanced as a LINE, so its editor opens too.
    const QString upper = word.toUpper();
    for (const KindName &k : kKinds)
        if (upper == QLatin1String(k.word))
            return k.kind;
    return Kind::Unknown;
}

int FieldCount(Kind kind) {
    for (const KindName &k : kKinds)
        if (k.kind == kind)
            return k.fields;
    return 0;
}

bool HasColour(Kind kind) { return kind != Kind::Unknown && kind != Kind::Picture; }

// FlagOn tests the parsed value and IntegerFlagOn its integer part: "0.5" is on for the first and
// off for the second.
bool FlagOn(const QString &field) { return Val(field) != 0; }

bool IntegerFlagOn(const QString &field) { return NumberText::ToInt64(Val(field)) != 0; }

int ComponentFromFraction(double fraction) {
    // 0.5 gives 127 (127.5 without its fraction); 2 gives 510, which is held to 255, and a
    // negative fraction gives 0.
    const qint64 component = NumberText::ToInt64(255 * fraction);
    return int(std::clamp<qint64>(component, 0, 255));
}

// The component is bounded first, so 300 is written as Str(1) rather than as a fraction above 1.
QString ComponentField(int component) { return Str(qBound(0, component, 255) / 255.0); }

QString ColourCell(const QColor &colour) {
    return ColourCell(colour.red() / 255.0, colour.green() / 255.0, colour.blue() / 255.0);
}

QString ColourCell(double redFraction, double greenFraction, double blueFraction) {
    return NumberText::mystring(redFraction) + FieldSeparator + NumberText::mystring(greenFraction) + FieldSeparator +
           NumberText::mystring(blueFraction);
}

QString ColourCellOfRecord(const QString &record) {
    const ItemRecord upper(record.toUpper());
    const Kind kind = upper.kind();
    // Red, Green and Blue are fields 7, 8 and 9 in the LINE, box and TEXT layouts alike, so
    // TextField's numbers serve every kind that has a colour.
    if (kind == Kind::Picture)
        return ColourCell(1, 1, 1);
    if (!HasColour(kind))
        return ColourCell(0, 0, 0);
    // The record's own fractions, so the swatch reads them exactly as an editor would.
    return ColourCell(upper.number(TextField::Red), upper.number(TextField::Green), upper.number(TextField::Blue));
}

QColor ColourFromCell(const QString &cell) {
    // Three fractions joined as a record's fields are; missing ones read as empty.
    return ColourFromFields(cell.split(FieldSeparator), 1);
}

QString FieldText(const QString &typed) {
    // Texts without a TAB come back untouched; otherwise each TAB becomes one blank, so "a<TAB>b"
    // stays a single field, "a b".
    if (!typed.contains(FieldSeparator))
        return typed;
    QString clean = typed;
    clean.replace(FieldSeparator, QLatin1Char(' '));
    return clean;
}

QString LineRecord(const LineItem &item) {
    return Join(QStringList{KindWord(Kind::Line), item.startX, item.startY, item.endX, item.endY, item.weight} +
                ColourFields(item.colour));
}

QString CircleRecord(const BoxItem &item) { return Join(BoxFields(KindWord(Kind::Circle), item)); }

QString RectangleRecord(const BoxItem &item) { return Join(BoxFields(KindWord(Kind::Rectangle), item)); }

QString PictureRecord(const PictureItem &item) {
    // Six fields and no colour fields: PICTURE is the one known kind without them, as HasColour
    // also says.
    return Join(
        {KindWord(Kind::Picture), item.startX, item.startY, item.width, item.height, FlagText(item.transparent)});
}

QString TextRecord(const TextItem &item) { return Join(TextFields(KindWord(Kind::Text), item)); }

// The thirteen TEXT fields come first, then serial type, file, starting number and mask, making
// the seventeen of SerialField::Count.
QString SerialRecord(const SerialItem &item) {
    return Join(TextFields(KindWord(Kind::Serial), item) +
                QStringList{Str(item.serialType), item.serialFile, item.starting, item.formatMask});
}

LineItem ReadLine(const QString &record) {
    // fields(Count) pads a short record with empty texts, so every index below is in range; extra
    // fields in a longer record are ignored.
    const QStringList f = ItemRecord(record).fields(LineField::Count);
    LineItem item;
    item.startX = f[LineField::StartX - 1];
    item.startY = f[LineField::StartY - 1];
    item.endX = f[LineField::EndX - 1];
    item.endY = f[LineField::EndY - 1];
    item.weight = f[LineField::Weight - 1];
    item.colour = ColourFromFields(f, LineField::Red);
    return item;
}

BoxItem ReadBox(const QString &record) {
    const QStringList f = ItemRecord(record).fields(BoxField::Count);
    BoxItem item;
    item.startX = f[BoxField::StartX - 1];
    item.startY = f[BoxField::StartY - 1];
    item.width = f[BoxField::Width - 1];
    item.height = f[BoxField::Height - 1];
    item.weight = f[BoxField::Weight - 1];
    item.colour = ColourFromFields(f, BoxField::Red);
    item.fill = IntegerFlagOn(f[BoxField::Fill - 1]);
    return item;
}

PictureItem ReadPicture(const QString &record) {
    const QStringList f = ItemRecord(record).fields(PictureField::Count);
    PictureItem item;
    item.startX = f[PictureField::StartX - 1];
    item.startY = f[PictureField::StartY - 1];
    item.width = f[PictureField::Width - 1];
    item.height = f[PictureField::Height - 1];
    item.transparent = IntegerFlagOn(f[PictureField::Transparent - 1]);
    return item;
}

TextItem ReadText(const QString &record) {
    TextItem item;
    ReadTextInto(ItemRecord(record).fields(TextField::Count), item);
    return item;
}

SerialItem ReadSerial(const QString &record) {
    const QStringList f = ItemRecord(record).fields(SerialField::Count);
    SerialItem item;
    ReadTextInto(f, item);
    // The stored type is clamped, so "5" reads back as 1 and "-3" as 0.
    item.serialType = int(std::clamp<qint64>(NumberText::ToInt64(Val(f[SerialField::SerialType - 1])), 0, 1));
    item.serialFile = f[SerialField::SerialFile - 1];
    item.starting = f[SerialField::Starting - 1];
    item.formatMask = f[SerialField::FormatMask - 1];
    return item;
}

QString EditorDisplayText(const QString &record, const QString &text) {
    const ItemRecord r(record);
    const Kind kind = r.kind();
    // Padded to the kind's field count so that number(n) never indexes past the end; the lambda
    // gives each field's text exactly as typed.
    const QStringList f = r.fields(FieldCount(kind));
    // A blank, then " , ": two blanks stand before the serial number's comma.
    return DisplayText(
        kind, f, [&f](int n) { return f[n - 1]; }, text, QStringLiteral("  , "));
}

QString ListDisplayText(const QString &record, const QString &payload) {
    const ItemRecord upper(record.toUpper());
    const Kind kind = upper.kind();
    // The fields come from the upper-cased record. Besides the normalised numbers, this means the
    // SERIAL mask handed to Format is upper-cased here but as typed in the editor form. TEXT shows
    // `payload`, which is not upper-cased.
    const QStringList f = upper.fields(FieldCount(kind));
    return DisplayText(
        kind, f, [&f](int n) { return Str(Val(f[n - 1])); }, payload, QStringLiteral(" "));
}

}  // namespace ItemRecords

using ItemRecords::FieldSeparator;

ItemRecords::Kind ItemRecord::kind() const { return ItemRecords::KindFromWord(field(1)); }

QString ItemRecord::field(int n) const {
    static const QString separator(FieldSeparator);
    return NumberText::NthField(m_text, separator, n);
}

double ItemRecord::number(int n) const { return Val(field(n)); }

int ItemRecord::fieldCount() const {
    static const QString separator(FieldSeparator);
    return NumberText::CountFields(m_text, separator);
}

QStringList ItemRecord::fields(int count) const {
    // Splitting an empty record still gives one empty field, as fieldCount() counts; the padding
    // only ever adds entries and never trims any.
    QStringList fields = m_text.split(FieldSeparator);
    while (fields.size() < count)
        fields << QString();
    return fields;
}

QString ItemRecord::withField(int n, const QString &text) const {
    if (n < 1)
        return m_text;
    // fields(n) makes sure that index n-1 exists: "LINE<TAB>1" with field 4 set to "9" becomes
    // "LINE<TAB>1<TAB><TAB>9". Splitting and joining on the same TAB keeps every other field
    // exactly.
    QStringList all = fields(n);
    all[n - 1] = ItemRecords::FieldText(text);
    return all.join(FieldSeparator);
}
