#pragma once
// Item records: the text form of one item of a design, and the texts derived from it.
//
// An item record is the item's fields joined by single TABs, the kind word first ("LINE",
// "CIRCLE", "RECTANGLE", "TEXT", "PICTURE", "SERIAL"); numbers stay as the user typed them.
// Field n (counted from 1) past the end reads as empty; numbers are read leniently, so an
// empty or malformed number is 0. The kind is the kind word the first field gives when
// upper-cased ("serial" is a SERIAL), the way the renderer, the file format and the serial
// advance have always read it; any other first field (the blank record " " of a just-added
// row, a damaged file) is an unknown kind.
//
// Colour fields (Red, Green, Blue, fields 7-9 of every kind but PICTURE) hold each component
// 0-255 divided by 255, written with NumberText::Str; editors read a component back as the
// integer part of 255 times the parsed field (ComponentFromFraction).
//
// The colour cell (column 1 of an item row) uses the same scale: three fractions of full
// intensity (component / 255) written with NumberText::mystring and joined by TAB. Every
// writer goes through ColourCell*, and the swatch painter through ColourFromCell, which turns
// each fraction back with ComponentFromFraction, so the swatch shows exactly the components an
// editor shows for the same record. An empty cell (a just-added row) reads as black.
//
// Display text (column 2) comes in two forms: the editor form shows each number exactly as
// typed; the list form shows each number normalised (Str of its lenient parse) from the
// upper-cased record. They differ in their pieces only for SERIAL: the editor form has " " and
// then " , " before the number (two blanks before the comma), the list form one blank.

#include <QColor>
#include <QString>
#include <QStringList>

namespace ItemRecords {

enum class Kind { Unknown, Line, Circle, Rectangle, Text, Picture, Serial };

// Field numbers of each layout (counted from 1, as ItemRecord::field counts).
namespace LineField {
enum { Kind = 1, StartX, StartY, EndX, EndY, Weight, Red, Green, Blue, Count = Blue };
}
// CIRCLE (StartX, StartY: top-left corner of the oval's box) and RECTANGLE (the centre).
namespace BoxField {
enum { Kind = 1, StartX, StartY, Width, Height, Weight, Red, Green, Blue, Fill, Count = Fill };
}
namespace PictureField {
enum { Kind = 1, StartX, StartY, Width, Height, Transparent, Count = Transparent };
}
// TEXT; SERIAL has these thirteen, then four of its own.
namespace TextField {
enum {
    Kind = 1,
    StartX,
    StartY,
    Size,
    Font,
    Rotation,
    Red,
    Green,
    Blue,
    Centered,
    Bold,
    Italic,
    Underlined,
    Count = Underlined
};
}
namespace SerialField {
enum { SerialType = TextField::Count + 1, SerialFile, Starting, FormatMask, Count = FormatMask };
}

// The TAB that joins the fields of a record (and the three fractions of a colour cell). The
// program's one definition of it: whatever reads or writes records uses this.
inline constexpr QChar FieldSeparator = u'\t';

// The record a just-added row holds until its editor first writes it: a single blank.
inline QString BlankRecord() { return QStringLiteral(" "); }

// --- Kinds ---
QString KindWord(Kind kind);  // "LINE", ...; empty for Unknown
// The kind a word names: the word upper-cased is the kind word ("line", "Serial").
Kind KindFromWord(const QString &word);
int FieldCount(Kind kind);  // 9, 10, 10, 13, 6, 17; 0 for Unknown
bool HasColour(Kind kind);  // every known kind but PICTURE

// --- Reading ---
// A record's fields are read, and one of them changed, through ItemRecord (below).

// Flags: written "1" or "0". Centered, Bold, Italic, Underlined are on when their parsed
// value is not 0; Fill and Transparent when the integer part of it is not 0.
inline QString FlagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
bool FlagOn(const QString &field);
bool IntegerFlagOn(const QString &field);

// --- Colours ---
// Component 0-255 from a fraction (component / 255): the integer part of 255 times it,
// kept within 0..255 (a damaged record may hold anything).
int ComponentFromFraction(double fraction);
// A colour field's text for a component: Str(component / 255).
QString ComponentField(int component);

// The colour cell of a colour (editors), of three fractions, and of a stored row (the list
// rebuild: the record's own fractions for kinds with a colour, white for PICTURE, black for
// an unknown kind).
QString ColourCell(const QColor &colour);
QString ColourCell(double redFraction, double greenFraction, double blueFraction);
QString ColourCellOfRecord(const QString &record);
// The swatch colour of a colour cell; fields past the end and non-numbers read as 0.
QColor ColourFromCell(const QString &cell);

// --- Field texts ---
// A field's text as it may go into a record: every TAB replaced by a blank, since a TAB
// would end the field early and shift every later field.
QString FieldText(const QString &typed);

// --- Building records (what an editor writes on every change) ---
// Texts are the editor fields as typed; the builders keep TABs out of them.
struct LineItem {
    QString startX, startY, endX, endY, weight = QStringLiteral("1");
    QColor colour = Qt::black;
};
struct BoxItem {  // CIRCLE and RECTANGLE
    QString startX, startY, width, height, weight = QStringLiteral("1");
    QColor colour = Qt::black;
    bool fill = false;
};
struct PictureItem {
    QString startX, startY, width, height;
    bool transparent = false;
};
struct TextItem {
    QString startX, startY, size = QStringLiteral("12"), font, rotation = QStringLiteral("0");
    QColor colour = Qt::black;
    bool centered = false, bold = false, italic = false, underlined = false;
};
struct SerialItem : TextItem {
    int serialType = 0;  // 0 numeric, 1 from a file (read back kept within 0..1)
    QString serialFile;  // absolute path or empty
    QString starting, formatMask;
};

QString LineRecord(const LineItem &item);
QString CircleRecord(const BoxItem &item);
QString RectangleRecord(const BoxItem &item);
QString PictureRecord(const PictureItem &item);
QString TextRecord(const TextItem &item);
QString SerialRecord(const SerialItem &item);

// --- Reading records back into editor values (fields as stored, not upper-cased) ---
LineItem ReadLine(const QString &record);
BoxItem ReadBox(const QString &record);
PictureItem ReadPicture(const QString &record);
TextItem ReadText(const QString &record);
SerialItem ReadSerial(const QString &record);

// --- Display texts ---
// Editor form, from the record the editor has just built (its fields are the texts as typed)
// and, for TEXT, the text itself. Empty for an unknown kind.
QString EditorDisplayText(const QString &record, const QString &text = QString());
// List form, as the list rebuild writes it: numbers normalised from the upper-cased record;
// `payload` is the payload cell as stored (used for TEXT). Empty for an unknown kind (the
// list rebuild then leaves the row's display text as it was).
QString ListDisplayText(const QString &record, const QString &payload = QString());

}  // namespace ItemRecords

// One item record seen through its fields: the one way the program reads a record's kind and
// fields and changes a field. It holds the record's text (shared, not copied) and finds a field
// when asked; fields() splits the whole record at once for readers of many fields.
class ItemRecord {
public:
    ItemRecord() = default;
    explicit ItemRecord(const QString &text) : m_text(text) {}

    const QString &text() const { return m_text; }
    // The kind its first field names (KindFromWord); Unknown for any other first field.
    ItemRecords::Kind kind() const;
    // Field n, counted from 1 as the field numbers above count; empty past the end and for n < 1.
    QString field(int n) const;
    // Lenient parse of field n: an empty or malformed number is 0.
    double number(int n) const;
    // One more than the TABs in the record: an empty record has one field, itself empty.
    int fieldCount() const;
    // Every field in order, padded with empty texts to at least `count` entries.
    QStringList fields(int count = 0) const;
    // The record with field n replaced by `text` (its TABs turned into blanks), empty fields
    // added first when the record is shorter; every other field is kept exactly. For n < 1 the
    // record is returned as it is.
    QString withField(int n, const QString &text) const;

private:
    QString m_text;
};
