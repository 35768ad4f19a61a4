/*
 * Checks the ItemRecords functions with QtTest. The item structs (line, box, picture, text,
 * serial) are written into TAB-separated records, read back, and checked against hand-made and
 * damaged records. The tests also cover editing single fields, telling the kind from the first
 * field, building editor and list display text, and turning a record's colour into a
 * three-component cell and a swatch colour. Each slot ending in _data fills rows that the slot of
 * the same name without the suffix reads with QFETCH. QTEST_GUILESS_MAIN runs the class without a
 * GUI, and the moc include at the end is needed because the Q_OBJECT class is declared in this
 * .cpp.
 */
#include "document/ItemRecords.h"
#include "platform/NumberText.h"

#include <QtTest>

using namespace ItemRecords;

namespace {
// Joins with TAB, so the expected records below read as their fields.
QString rec(const QStringList &fields) { return fields.join(QLatin1Char('\t')); }

// Colour components are written as fractions of 255, so a full component is written as the text of
// 1.0. Expected records use this text instead of a literal, so they follow whatever
// NumberText::Str prints.
const QString W = NumberText::Str(1.0);             // white component
// This is the text a component of 128 is written as. The orange line below and the half-red cell
// expect it.
const QString Half = NumberText::Str(128 / 255.0);  // 0.5019607843137255
}  // namespace

// Each private slot is one QtTest test function, run in declaration order.
class TestItemRecords : public QObject {
    Q_OBJECT
private slots:
    void buildRecord_data();
    void buildRecord();
    void readBackEveryKind();
    void readDamagedRecords();
    void flags_data();
    void flags();
    void tabsStayOutOfFields();
    void withField();
    void readAndChangeFields_data();
    void readAndChangeFields();
    void kinds_data();
    void kinds();
    void displayText_data();
    void displayText();
    void colourCellRoundTripsEveryComponent();
    void colourCellOfRecord_data();
    void colourCellOfRecord();
    void colourFromDamagedCells_data();
    void colourFromDamagedCells();
};

// Each row pairs a record built by a *Record function with the exact field list it must produce.
void TestItemRecords::buildRecord_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("expected");

    LineItem line;
    line.startX = "1";
    line.startY = "2";
    line.endX = "3";
    line.endY = "4";
    // An untouched LineItem shows the defaults: weight "1" and a black colour written as three "0"
    // fields.
    QTest::newRow("line, default weight, black")
        << LineRecord(line) << rec({"LINE", "1", "2", "3", "4", "1", "0", "0", "0"});

    // Builders copy coordinate texts unchanged, so empty, non-numeric and "0.50" texts are written
    // as typed.
    LineItem typed;
    typed.startX = "0.50";
    typed.startY = "";
    typed.endX = "abc";
    typed.endY = "-1";
    typed.weight = "2.5";
    typed.colour = QColor(255, 128, 0);
    QTest::newRow("line keeps texts as typed")
        << LineRecord(typed) << rec({"LINE", "0.50", "", "abc", "-1", "2.5", W, Half, "0"});

    // CircleRecord and RectangleRecord write the same BoxItem layout. A true fill is written as
    // "1" in the last field.
    BoxItem box;
    box.startX = "1";
    box.startY = "1";
    box.width = "2";
    box.height = "3";
    box.fill = true;
    box.colour = Qt::white;
    QTest::newRow("circle") << CircleRecord(box) << rec({"CIRCLE", "1", "1", "2", "3", "1", W, W, W, "1"});
    // The same box is reused, so the rectangle row differs from the circle row only in fill and
    // weight.
    box.fill = false;
    box.weight = "0.25";
    QTest::newRow("rectangle") << RectangleRecord(box) << rec({"RECTANGLE", "1", "1", "2", "3", "0.25", W, W, W, "0"});

    PictureItem pic;
    pic.startX = "1.5";
    pic.startY = "0.5";
    pic.width = "1";
    pic.height = "0.75";
    QTest::newRow("picture") << PictureRecord(pic) << rec({"PICTURE", "1.5", "0.5", "1", "0.75", "0"});
    pic.transparent = true;
    QTest::newRow("picture transparent") << PictureRecord(pic) << rec({"PICTURE", "1.5", "0.5", "1", "0.75", "1"});

    // The unset size and rotation show up as "12" and "0". The four flags that follow the colour
    // are centered, bold, italic and underlined, so bold plus underlined gives "0","1","0","1".
    TextItem text;
    text.startX = "0.2";
    text.startY = "0.4";
    text.font = "DejaVu Sans";
    text.colour = Qt::white;
    text.bold = true;
    text.underlined = true;
    QTest::newRow("text") << TextRecord(text)
                          << rec({"TEXT", "0.2", "0.4", "12", "DejaVu Sans", "0", W, W, W, "0", "1", "0", "1"});

    // After the text fields, a serial record adds serial type, file, starting value and mask. An
    // unset type is written as "0" with an empty file.
    SerialItem serial;
    serial.startX = "2";
    serial.startY = "3";
    serial.font = "Serif";
    serial.centered = true;
    serial.italic = true;
    serial.starting = "17";
    serial.formatMask = "No. 000";
    QTest::newRow("serial numeric") << SerialRecord(serial)
                                    << rec({"SERIAL", "2", "3", "12", "Serif", "0", "0", "0", "0", "1", "0", "1", "0",
                                            "0", "", "17", "No. 000"});
    // Only the type and file fields change between the two serial rows.
    serial.serialType = 1;
    serial.serialFile = "/home/u/numbers.txt";
    QTest::newRow("serial from file") << SerialRecord(serial)
                                      << rec({"SERIAL", "2", "3", "12", "Serif", "0", "0", "0", "0", "1", "0", "1", "0",
                                              "1", "/home/u/numbers.txt", "17", "No. 000"});
}

// The second check ensures that no builder adds or drops a field: the built record's field count
// must equal FieldCount for the kind read back from its own first field.
void TestItemRecords::buildRecord() {
    QFETCH(QString, record);
    QFETCH(QString, expected);
    QCOMPARE(record, expected);
    QCOMPARE(NumberText::CountFields(record, "\t"), FieldCount(ItemRecord(record).kind()));
}

void TestItemRecords::readBackEveryKind() {
    LineItem line;
    line.startX = "1";
    line.startY = "2";
    line.endX = "3.25";
    line.endY = "4";
    line.weight = "3";
    line.colour = QColor(12, 200, 255);
    // Each reader must return exactly what its builder wrote, including the colour.
    const LineItem l = ReadLine(LineRecord(line));
    QCOMPARE(QStringList({l.startX, l.startY, l.endX, l.endY, l.weight}), QStringList({"1", "2", "3.25", "4", "3"}));
    QCOMPARE(l.colour, line.colour);

    BoxItem box;
    box.startX = "a";
    box.startY = "";
    box.width = "2";
    box.height = "3";
    box.fill = true;
    box.colour = QColor(1, 2, 3);
    // ReadBox reads a circle record, keeps non-numeric and empty texts, and returns the default
    // weight "1" written by the builder.
    const BoxItem b = ReadBox(CircleRecord(box));
    QCOMPARE(QStringList({b.startX, b.startY, b.width, b.height, b.weight}), QStringList({"a", "", "2", "3", "1"}));
    QCOMPARE(b.colour, box.colour);
    QVERIFY(b.fill);

    PictureItem pic;
    pic.startX = "1";
    pic.startY = "2";
    pic.width = "3";
    pic.height = "4";
    pic.transparent = true;
    const PictureItem p = ReadPicture(PictureRecord(pic));
    QCOMPARE(QStringList({p.startX, p.startY, p.width, p.height}), QStringList({"1", "2", "3", "4"}));
    QVERIFY(p.transparent);

    SerialItem serial;
    serial.startX = "2";
    serial.startY = "3";
    serial.size = "18";
    serial.font = "Serif";
    serial.rotation = "0";
    serial.colour = QColor(254, 1, 128);
    serial.bold = true;
    serial.underlined = true;
    serial.serialType = 1;
    serial.serialFile = "/tmp/x";
    serial.starting = "7.9";
    serial.formatMask = "#,##0";
    const SerialItem s = ReadSerial(SerialRecord(serial));
    QCOMPARE(QStringList({s.startX, s.startY, s.size, s.font, s.rotation, s.serialFile, s.starting, s.formatMask}),
             QStringList({"2", "3", "18", "Serif", "0", "/tmp/x", "7.9", "#,##0"}));
    QCOMPARE(s.colour, serial.colour);
    QCOMPARE(QList<bool>({s.centered, s.bold, s.italic, s.underlined}), QList<bool>({false, true, false, true}));
    QCOMPARE(s.serialType, 1);

    // TextRecord is given a SerialItem here, and ReadText still recovers the font and colour from
    // the resulting record.
    const TextItem t = ReadText(TextRecord(serial));
    QCOMPARE(t.font, QStringLiteral("Serif"));
    QCOMPARE(t.colour, serial.colour);
}

// A damaged or hand-made record: missing fields read as empty, their numbers as 0, colours
// outside 0..1 stay within the components' range.
void TestItemRecords::readDamagedRecords() {
    // This record has only two fields, so every later field reads as empty and the colour as
    // black.
    const LineItem l = ReadLine("LINE\t1");
    QCOMPARE(l.startX, QStringLiteral("1"));
    QVERIFY(l.startY.isEmpty() && l.weight.isEmpty());
    QCOMPARE(l.colour, QColor(0, 0, 0));
    // number() of a field past the end of the record is 0.
    QCOMPARE(ItemRecord("LINE\t1").number(LineField::EndY), 0.0);

    // Components 2, -1 and nan become 255, 0 and 0: values are clamped into range, and nan counts
    // as 0. The missing bold field reads as false.
    const TextItem t = ReadText(rec({"TEXT", "1", "1", "12", "F", "0", "2", "-1", "nan"}));
    QCOMPARE(t.colour, QColor(255, 0, 0));
    QVERIFY(!t.bold);

    // Field 14 (serial type) holds "7" here and reads back as type 1. The blank record, with no
    // type field, reads as 0.
    QCOMPARE(ReadSerial(rec({"SERIAL", "", "", "", "", "", "", "", "", "", "", "", "", "7"})).serialType, 1);
    QCOMPARE(ReadSerial(BlankRecord()).serialType, 0);
    QCOMPARE(ReadBox(BlankRecord()).startX, QString());
}

// The two flag rules disagree only on "0.9". Empty and non-numeric text is off under both rules,
// and negative values are on.
void TestItemRecords::flags_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("flagOn");
    QTest::addColumn<bool>("integerFlagOn");
    QTest::newRow("1") << "1" << true << true;
    QTest::newRow("0") << "0" << false << false;
    QTest::newRow("2") << "2" << true << true;
    QTest::newRow("0.9") << "0.9" << true << false;
    QTest::newRow("-1") << "-1" << true << true;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("word") << "yes" << false << false;
}

// Fill 2 ticks the box, Fill 0.9 does not; style flags count any nonzero value.
void TestItemRecords::flags() {
    QFETCH(QString, field);
    QFETCH(bool, flagOn);
    QFETCH(bool, integerFlagOn);
    QCOMPARE(FlagOn(field), flagOn);
    QCOMPARE(IntegerFlagOn(field), integerFlagOn);
    // Field 10 is Fill in a circle record and Centered in a text record, so the two readers can be
    // seen to use the integer rule and the plain nonzero rule respectively.
    QCOMPARE(ReadBox(rec({"CIRCLE", "", "", "", "", "", "", "", "", field})).fill, integerFlagOn);
    QCOMPARE(ReadText(rec({"TEXT", "", "", "", "", "", "", "", "", field})).centered, flagOn);
}

// A TAB pasted into an editor field must not end the field early and shift the rest.
void TestItemRecords::tabsStayOutOfFields() {
    // Each TAB inside an item text is written as one space, so the field count stays
    // TextField::Count.
    TextItem text;
    text.startX = "1\t2";
    text.font = "Odd\tFont";
    const QString record = TextRecord(text);
    QCOMPARE(NumberText::CountFields(record, "\t"), TextField::Count);
    QCOMPARE(ItemRecord(record).field(TextField::StartX), QStringLiteral("1 2"));
    QCOMPARE(ItemRecord(record).field(TextField::Font), QStringLiteral("Odd Font"));
    // Every TAB becomes its own space, so two TABs leave two spaces.
    QCOMPARE(FieldText("a\t\tb"), QStringLiteral("a  b"));

    // The serial file and mask texts are cleaned the same way.
    SerialItem serial;
    serial.formatMask = "0\t0";
    serial.serialFile = "/a\tb";
    QCOMPARE(NumberText::CountFields(SerialRecord(serial), "\t"), SerialField::Count);
}

void TestItemRecords::withField() {
    // The kind word and mask are lower case here, to show that withField keeps them as written.
    const QString r =
        rec({"serial", "2", "3", "12", "f", "0", "0", "0", "0", "0", "0", "0", "0", "0", "", "17", "no. 000"});
    // withField returns a new record text in which only the starting value has changed.
    const ItemRecord advanced(ItemRecord(r).withField(SerialField::Starting, "47"));
    QCOMPARE(advanced.field(SerialField::Starting), QStringLiteral("47"));
    QCOMPARE(advanced.field(SerialField::FormatMask), QStringLiteral("no. 000"));
    QCOMPARE(advanced.field(1), QStringLiteral("serial"));
    // Writing field 3 of a one-field record first adds an empty field 2.
    QCOMPARE(ItemRecord("LINE").withField(3, "x"), rec({"LINE", "", "x"}));
    // A field number below 1 leaves the record as it was.
    QCOMPARE(ItemRecord("LINE").withField(0, "x"), QStringLiteral("LINE"));
    // A TAB in the new value is also replaced by a space.
    QCOMPARE(ItemRecord("A\tB").withField(2, "c\td"), rec({"A", "c d"}));
}

// The record accessor on ordinary, short, empty and TAB-free records: field n is the n-th
// TAB-separated field or empty, the whole split agrees with it, and withField pads a short
// record with empty fields up to n (the serial advance relies on that).
void TestItemRecords::readAndChangeFields_data() {
    // Each row gives a record, a field number, the expected field text, the field count and the
    // record after writing "X" there.
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<QString>("changed");  // withField(n, "X")

    const QString line = rec({"LINE", "1", "2"});
    QTest::newRow("first field") << line << 1 << "LINE" << 3 << rec({"X", "1", "2"});
    QTest::newRow("middle field") << line << 2 << "1" << 3 << rec({"LINE", "X", "2"});
    QTest::newRow("last field") << line << 3 << "2" << 3 << rec({"LINE", "1", "X"});
    QTest::newRow("one past the end") << line << 4 << "" << 3 << rec({"LINE", "1", "2", "X"});
    QTest::newRow("far past the end") << line << 6 << "" << 3 << rec({"LINE", "1", "2", "", "", "X"});
    QTest::newRow("field 0") << line << 0 << "" << 3 << line;
    QTest::newRow("negative field") << line << -1 << "" << 3 << line;
    // An empty record counts as one empty field, so writing field 1 gives just "X".
    QTest::newRow("empty record") << "" << 1 << "" << 1 << "X";
    QTest::newRow("empty record, field 3") << "" << 3 << "" << 1 << rec({"", "", "X"});
    // BlankRecord is one field holding a single space, and it is replaced whole.
    QTest::newRow("blank record") << BlankRecord() << 1 << " " << 1 << "X";
    // Text without any TAB is a single field.
    QTest::newRow("TAB-free payload is one field") << "Hello, World" << 1 << "Hello, World" << 1 << "X";
    QTest::newRow("TAB-free payload, field 2") << "Hello, World" << 2 << "" << 1 << rec({"Hello, World", "X"});
    QTest::newRow("empty fields kept") << rec({"TEXT", "", "3", ""}) << 2 << "" << 4 << rec({"TEXT", "X", "3", ""});
    QTest::newRow("trailing empty field") << rec({"TEXT", "", "3", ""}) << 4 << "" << 4 << rec({"TEXT", "", "3", "X"});
    // This builds the expected short serial record: "SERIAL" and "1" padded with empty fields to
    // just before Starting, with "X" then added at Starting.
    QStringList shortSerial{"SERIAL", "1"};
    while (shortSerial.size() < SerialField::Starting - 1)
        shortSerial << QString();
    QTest::newRow("short serial padded to its start")
        << rec({"SERIAL", "1"}) << int(SerialField::Starting) << "" << 2 << rec(shortSerial + QStringList{"X"});
}

void TestItemRecords::readAndChangeFields() {
    QFETCH(QString, record);
    QFETCH(int, n);
    QFETCH(QString, field);
    QFETCH(int, fieldCount);
    QFETCH(QString, changed);
    const ItemRecord r(record);
    QCOMPARE(r.field(n), field);
    QCOMPARE(r.fieldCount(), fieldCount);
    QCOMPARE(r.fields().size(), fieldCount);
    // QList::value gives an empty string for an index out of range, so rows with field numbers of
    // 0, below 0 or past the end also expect an empty string here.
    QCOMPARE(r.fields(n).value(n - 1), field);
    QCOMPARE(r.withField(n, "X"), changed);
    QCOMPARE(r.text(), record);  // the record itself is never changed
}

// The kind comes from the whole first field, compared without regard to case. A leading blank or a
// partial word gives Unknown.
void TestItemRecords::kinds_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("kind");
    QTest::newRow("LINE") << "LINE\t1" << int(Kind::Line);
    QTest::newRow("lower case") << "circle\t1" << int(Kind::Circle);
    QTest::newRow("mixed case") << "ReCtAnGlE" << int(Kind::Rectangle);
    QTest::newRow("TEXT") << "TEXT" << int(Kind::Text);
    QTest::newRow("PICTURE") << "Picture\t" << int(Kind::Picture);
    QTest::newRow("SERIAL") << "serial\t1\t2" << int(Kind::Serial);
    QTest::newRow("blank record") << BlankRecord() << int(Kind::Unknown);
    QTest::newRow("empty") << "" << int(Kind::Unknown);
    QTest::newRow("leading blank") << " LINE\t1" << int(Kind::Unknown);
    QTest::newRow("other word") << "ARC\t1" << int(Kind::Unknown);
    QTest::newRow("prefix only") << "LIN" << int(Kind::Unknown);
    // Upper-cased, "lıne" (dotless i) is "LINE": the renderer draws it and a saved file holds
    // it as one, so it is one everywhere.
    QTest::newRow("dotless i") << QString::fromUtf8("l\u0131ne\t1") << int(Kind::Line);
    // The long s upper-cases to S, so this word matches SERIAL.
    QTest::newRow("long s") << QString::fromUtf8("\u017Ferial") << int(Kind::Serial);
}

void TestItemRecords::kinds() {
    QFETCH(QString, record);
    QFETCH(int, kind);
    QCOMPARE(int(ItemRecord(record).kind()), kind);
    // For every known kind, the word written by KindWord must map back to the same kind.
    if (Kind(kind) != Kind::Unknown)
        QCOMPARE(KindFromWord(KindWord(Kind(kind))), Kind(kind));
}

// The editor form shows fields as typed. The list form passes numbers through number reading, so
// "" and "x" show as 0, "1e1" as 10 and " 7" as 7. Only the text row shows its payload.
void TestItemRecords::displayText_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("editorForm");
    QTest::addColumn<QString>("listForm");

    QTest::newRow("line") << rec({"LINE", "1", "2", "3", "4", "1", "0", "0", "0"}) << ""
                          << "Line 1 , 2 - 3 , 4"
                          << "Line 1 , 2 - 3 , 4";
    QTest::newRow("line as typed vs normalised") << rec({"LINE", "0.50", "", "1e1", " 7", "1", "0", "0", "0"}) << ""
                                                 << "Line 0.50 ,  - 1e1 ,  7"
                                                 << "Line 0.5 , 0 - 10 , 7";
    QTest::newRow("circle") << rec({"CIRCLE", "1", "1", "2", "3", "1", "0", "0", "0", "0"}) << ""
                            << "Circle 1 , 1 Width 2 Height 3"
                            << "Circle 1 , 1 Width 2 Height 3";
    QTest::newRow("circle typed decimals") << rec({"CIRCLE", "1.0", "1.", "2.000", "x", "1", "0", "0", "0", "0"}) << ""
                                           << "Circle 1.0 , 1. Width 2.000 Height x"
                                           << "Circle 1 , 1 Width 2 Height 0";
    QTest::newRow("rectangle") << rec({"RECTANGLE", "1", "2", "3", "4", "1", "0", "0", "0", "1"}) << ""
                               << "Rectangle 1 , 2 , 3 , 4"
                               << "Rectangle 1 , 2 , 3 , 4";
    QTest::newRow("picture") << rec({"PICTURE", "1.5", "2", "0.75", "1", "0"}) << "\x89PNG"
                             << "Picture 1.5 , 2 , 0.75 , 1"
                             << "Picture 1.5 , 2 , 0.75 , 1";
    QTest::newRow("text keeps its case") << rec({"TEXT", "0.2", "0.4", "12", "Serif", "0", "0", "0", "0", "0", "0", "0",
                                                 "0"})
                                         << "Hello, World"
                                         << "Text 0.2 , 0.4 Hello, World"
                                         << "Text 0.2 , 0.4 Hello, World";
    QTest::newRow("text empty") << rec({"TEXT", "1", "2", "12", "Serif", "0", "0", "0", "0", "0", "0", "0", "0"}) << ""
                                << "Text 1 , 2 "
                                << "Text 1 , 2 ";
    // The starting value is formatted with the mask: 17 with "000" gives "017".
    QTest::newRow("serial: two blanks while edited, one when listed")
        << rec({"SERIAL", "2", "3", "12", "F", "0", "0", "0", "0", "0", "0", "0", "0", "0", "", "17", "000"}) << ""
        << "Serial 2 , 3  , 017"
        << "Serial 2 , 3 017";
    // The editor keeps the mask's case; the list form upper-cases it, giving "NO. 017".
    QTest::newRow("serial mask upper-cased when listed")
        << rec({"SERIAL", "2.0", "3", "12", "F", "0", "0", "0", "0", "0", "0", "0", "0", "0", "", "17", "no. 000"})
        << ""
        << "Serial 2.0 , 3  , no. 017"
        << "Serial 2 , 3 NO. 017";
    // With an empty mask, the starting value is shown as typed, so 7.9 stays 7.9.
    QTest::newRow("serial not truncated, empty mask")
        << rec({"SERIAL", "1", "1", "12", "F", "0", "0", "0", "0", "0", "0", "0", "0", "0", "", "7.9", ""}) << ""
        << "Serial 1 , 1  , 7.9"
        << "Serial 1 , 1 7.9";
    // A starting value of "abc" with mask "00" shows as "00".
    QTest::newRow("serial start not a number")
        << rec({"SERIAL", "1", "1", "12", "F", "0", "0", "0", "0", "0", "0", "0", "0", "0", "", "abc", "00"}) << ""
        << "Serial 1 , 1  , 00"
        << "Serial 1 , 1 00";
    // A lower-case, five-field line record is still shown with the usual "Line" label.
    QTest::newRow("lower-case kind") << rec({"line", "1", "2", "3", "4"}) << ""
                                     << "Line 1 , 2 - 3 , 4"
                                     << "Line 1 , 2 - 3 , 4";
    // Missing rectangle fields show as empty in the editor and as 0 in the list.
    QTest::newRow("short record") << "RECTANGLE\t5"
                                  << ""
                                  << "Rectangle 5 ,  ,  , "
                                  << "Rectangle 5 , 0 , 0 , 0";
    // A blank record and an unknown kind both give empty text in both forms.
    QTest::newRow("blank record") << BlankRecord() << ""
                                  << ""
                                  << "";
    QTest::newRow("unknown kind") << "ARC\t1\t2"
                                  << ""
                                  << ""
                                  << "";
}

void TestItemRecords::displayText() {
    QFETCH(QString, record);
    QFETCH(QString, payload);
    QFETCH(QString, editorForm);
    QFETCH(QString, listForm);
    QCOMPARE(EditorDisplayText(record, payload), editorForm);
    QCOMPARE(ListDisplayText(record, payload), listForm);
}

// Every component 0..255 written into a colour cell comes back as itself in the swatch,
// and a colour written into a record shows the same swatch after the list is rebuilt.
void TestItemRecords::colourCellRoundTripsEveryComponent() {
    // All 256 values of c are tried. Green falls as red rises, and blue steps by 7 modulo 256, so
    // the three components rarely match each other.
    for (int c = 0; c <= 255; ++c) {
        const QColor colour(c, 255 - c, (c * 7) % 256);
        // Three paths are checked: direct cell and back, cell taken from a built line record, and
        // the reader's colour.
        QCOMPARE(ColourFromCell(ColourCell(colour)), colour);
        LineItem line;
        line.colour = colour;
        const QString record = LineRecord(line);
        QCOMPARE(ColourFromCell(ColourCellOfRecord(record)), colour);
        QCOMPARE(ReadLine(record).colour, colour);
    }
}

void TestItemRecords::colourCellOfRecord_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QColor>("swatch");
    // A cell is the record's three colour fields joined by TAB, with the number text normalised.
    QTest::newRow("white text") << rec({"TEXT", "1", "1", "12", "F", "0", W, W, W}) << "1\t1\t1" << QColor(Qt::white);
    // The text of 128/255 turns back into 128 exactly.
    QTest::newRow("line half red") << rec({"LINE", "1", "1", "2", "2", "1", Half, "0", "0"}) << Half + "\t0\t0"
                                   << QColor(128, 0, 0);
    // A picture record has no colour fields, and its cell is white.
    QTest::newRow("picture is white") << rec({"PICTURE", "1", "1", "1", "1", "0"}) << "1\t1\t1" << QColor(Qt::white);
    QTest::newRow("blank is black") << BlankRecord() << "0\t0\t0" << QColor(Qt::black);
    QTest::newRow("unknown is black") << rec({"ARC", "1", "1", "1", "1", "1", "1", "1", "1"}) << "0\t0\t0"
                                      << QColor(Qt::black);
    // A component of 0.5 gives 127, not 128. "1e-3" is written as "0.001" in the cell and is too
    // small to reach 1 in the swatch.
    QTest::newRow("lower-case serial") << rec({"serial", "1", "1", "12", "f", "0", "0.5", "1e-3", "0"})
                                       << "0.5\t0.001\t0" << QColor(127, 0, 0);
    // In a circle record the colour is fields 7 to 9. "0.50" is normalised to "0.5", and empty and
    // "x" give "0".
    QTest::newRow("typed as 0.50") << rec({"CIRCLE", "", "", "", "", "", "0.50", "", "x"}) << "0.5\t0\t0"
                                   << QColor(127, 0, 0);
}

void TestItemRecords::colourCellOfRecord() {
    QFETCH(QString, record);
    QFETCH(QString, cell);
    QFETCH(QColor, swatch);
    QCOMPARE(ColourCellOfRecord(record), cell);
    QCOMPARE(ColourFromCell(cell), swatch);
}

void TestItemRecords::colourFromDamagedCells_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QColor>("swatch");
    // Missing components count as 0, so an empty cell is black and a single "1" gives pure red.
    QTest::newRow("empty: just-added row") << "" << QColor(0, 0, 0);
    QTest::newRow("one field") << "1" << QColor(255, 0, 0);
    // Components above 1 clamp to 255 and those below 0 clamp to 0, even for 1e300.
    QTest::newRow("out of range") << "2\t-1\t1e300" << QColor(255, 0, 255);
    QTest::newRow("words") << "red\tgreen\tblue" << QColor(0, 0, 0);
}

void TestItemRecords::colourFromDamagedCells() {
    QFETCH(QString, cell);
    QFETCH(QColor, swatch);
    QCOMPARE(ColourFromCell(cell), swatch);
}

QTEST_GUILESS_MAIN(TestItemRecords)
#include "tst_itemrecords.moc"
