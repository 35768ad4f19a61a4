/*
 * Tests NumberText's conversions between numbers and text. Val reads a leading decimal number from
 * text and, across every row here, returns a finite double. Str writes text that Val reads back to
 * the value. ToInt64 truncates toward zero and saturates. NthField and CountFields split text on a
 * delimiter string, and Format lays a number into a mask of digit places. Each data-driven slot
 * has a matching _data slot that QtTest runs first to build the rows, then QFETCH pulls one row's
 * columns per run.
 */
#include "platform/NumberText.h"

#include <QLocale>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace NumberText;

class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    void colourComponentsRoundTrip();
    void val_data();
    void val();
    void valIgnoresLocale();
    void str_data();
    void str();
    void strRoundTrips_data();
    void strRoundTrips();
    void mystringUsesPoint();
    void nthField_data();
    void nthField();
    void countFields_data();
    void countFields();
    void toInt64_data();
    void toInt64();
    void format_data();
    void format();
};

// A colour component written as c/255 must come back as c when an editor takes the integer
// part of 255 times the parsed text; a shorter text makes colours drift on every edit.
void TestNumberText::colourComponentsRoundTrip() {
    // Every component from 0 to 255 must survive the trip. For example, if c=128 were written as
    // "0.50196", then 255 × 0.50196 = 127.9998, which truncates to 127, so the colour drifts one
    // step on each save.
    for (int c = 0; c <= 255; ++c) {
        const QString text = Str(c / 255.0);
        QCOMPARE(int(ToInt64(255 * Val(text))), c);
        // The smallest non-zero component, 1/255 ≈ 0.0039, lies well inside the plain-decimal
        // range shown in str_data, so no component may come out in exponent form.
        QVERIFY2(!text.contains(QLatin1Char('e')), qPrintable(text));
    }
}

// Val scans blanks (space or tab), then an optional sign, digits with at most one point, and an
// optional exponent. It stops at the first character that does not fit and gives 0 when no digit
// was read. Texts like "nan" and "inf" count as no number.
void TestNumberText::val_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("leading blanks") << " 12" << 12.0;
    QTest::newRow("leading tab") << "\t7" << 7.0;
    QTest::newRow("minus point five") << "-.5" << -0.5;
    QTest::newRow("point five") << ".5" << 0.5;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("exponent signed") << "2.5E-2" << 0.025;
    QTest::newRow("exponent with plus") << "1e+21" << 1e21;
    // An 'e' with no digits after it, even after a sign, is dropped, and the mantissa already read
    // stands.
    QTest::newRow("exponent without digits") << "4e" << 4.0;
    QTest::newRow("exponent sign without digits") << "4e-x" << 4.0;
    QTest::newRow("trailing junk") << "1.5abc" << 1.5;
    QTest::newRow("trailing point") << "3." << 3.0;
    QTest::newRow("no number") << "abc" << 0.0;
    QTest::newRow("nan") << "nan" << 0.0;
    QTest::newRow("inf") << "inf" << 0.0;
    QTest::newRow("minus inf") << "-inf" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("blank") << " " << 0.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("point alone") << "." << 0.0;
    QTest::newRow("plus") << "+3" << 3.0;
    // The comma is never a decimal separator here, so reading ends at it.
    QTest::newRow("comma stops") << "1,5" << 1.0;
    QTest::newRow("second point stops") << "1.2.3" << 1.2;
    // Blanks are allowed only before the sign, so a sign followed by a blank reads as no number.
    QTest::newRow("blank after sign stops") << "- 3" << 0.0;
    QTest::newRow("hex is not read") << "0x10" << 0.0;
    // Only ASCII 0–9 count as digits; other Unicode digits read as no number.
    QTest::newRow("arabic digits are not digits") << QString::fromUtf8("\u0663") << 0.0;
    // Overflow gives the largest finite double with the text's sign, never infinity.
    QTest::newRow("overflow saturates") << "1e400" << std::numeric_limits<double>::max();
    QTest::newRow("overflow negative") << "-1e400" << -std::numeric_limits<double>::max();
    // The exponent applies to the whole mantissa: 0.0001e320 is 1e316, which is above the largest
    // double, so the result is max.
    QTest::newRow("overflow small mantissa") << "0.0001e320" << std::numeric_limits<double>::max();
    QTest::newRow("huge exponent") << "1e99999999999999999999" << std::numeric_limits<double>::max();
    QTest::newRow("underflow") << "1e-400" << 0.0;
    QTest::newRow("huge negative exponent") << "5e-99999999999999999999" << 0.0;
    // Four hundred nines reach about 1e400 without any exponent, so the digits alone must
    // saturate.
    QTest::newRow("long digits") << QString(400, QLatin1Char('9')) << std::numeric_limits<double>::max();
    // A zero mantissa stays zero, however large the exponent.
    QTest::newRow("zeros then e999") << "0.000e999" << 0.0;
    // Exponents at and beyond the limits of a 64-bit integer.
    QTest::newRow("exponent of the largest integer") << "1e9223372036854775807" << std::numeric_limits<double>::max();
    QTest::newRow("negative, exponent of the largest integer")
        << "-5e9223372036854775807" << -std::numeric_limits<double>::max();
    // Three integer digits push the value's magnitude past an exponent that already sits one below
    // the largest qint64.
    QTest::newRow("long mantissa, exponent near the largest integer")
        << "123.5e9223372036854775806" << std::numeric_limits<double>::max();
    // The exponent is the smallest qint64, whose magnitude has no positive qint64 counterpart, and
    // the result must still be 0.
    QTest::newRow("exponent of the smallest integer") << "5e-9223372036854775808" << 0.0;
    QTest::newRow("small mantissa, exponent of the smallest integer") << "0.001e-9223372036854775807" << 0.0;
    // The 40-digit exponent exceeds any 64-bit integer and must saturate rather than wrap.
    QTest::newRow("exponent beyond any integer")
        << "1e" + QString(40, QLatin1Char('9')) << std::numeric_limits<double>::max();
}

void TestNumberText::val() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    const double v = Val(text);
    // Checked separately from the value, so a NaN or infinite result reports as such for any row.
    QVERIFY(std::isfinite(v));
    QCOMPARE(v, expected);
}

// The decimal point is "." even when the program runs in a locale that writes a comma.
void TestNumberText::valIgnoresLocale() {
    // The current default locale is kept so it can be put back at the end and later slots see it
    // again.
    const QLocale saved;
    // German writes a decimal comma and a point for grouping; Val, Str and Format must ignore
    // both.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(Val(QStringLiteral("2.54")), 2.54);
    QCOMPARE(Str(2.54), QStringLiteral("2.54"));
    QCOMPARE(Format(1234.5, QStringLiteral("#,##0.00")), QStringLiteral("1,234.50"));
    QLocale::setDefault(saved);
}

// Str writes plain decimals from 1e-6 up to just below 1e21 and exponent form outside that range,
// with at least two exponent digits ("1e-07"). Negative zero drops its sign.
void TestNumberText::str_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("half") << 0.5 << "0.5";
    QTest::newRow("whole") << 3.0 << "3";
    QTest::newRow("pitch in cm") << 7.064375 << "7.064375";
    QTest::newRow("128/255") << 128 / 255.0 << "0.5019607843137255";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("negative") << -2.25 << "-2.25";
    QTest::newRow("large whole") << 1e15 << "1000000000000000";
    QTest::newRow("1e20") << 1e20 << "100000000000000000000";
    QTest::newRow("1e21") << 1e21 << "1e+21";
    QTest::newRow("small plain") << 0.0001 << "0.0001";
    QTest::newRow("1e-6") << 1e-6 << "0.000001";
    QTest::newRow("1e-7") << 1e-7 << "1e-07";
    // 792 points at 72 per inch times 2.54 cm per inch; the expected text is the short "27.94",
    // not a long tail of digits.
    QTest::newRow("letter height") << 792 * 2.54 / 72 << "27.94";
}

void TestNumberText::str() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(Str(value), expected);
}

// Extremes and edges: the largest, lowest, smallest normal and denormal doubles, values just below
// the 1e21 and 1e-6 switch points, and 2^53+2, where consecutive doubles are 2 apart.
void TestNumberText::strRoundTrips_data() {
    QTest::addColumn<double>("value");
    QTest::newRow("third") << 1.0 / 3;
    QTest::newRow("0.1+0.2") << 0.1 + 0.2;
    QTest::newRow("A4 width cm") << 595 * 2.54 / 72;
    QTest::newRow("max") << std::numeric_limits<double>::max();
    QTest::newRow("lowest") << std::numeric_limits<double>::lowest();
    QTest::newRow("min normal") << std::numeric_limits<double>::min();
    QTest::newRow("denormal") << std::numeric_limits<double>::denorm_min();
    QTest::newRow("2^53+2") << 9007199254740994.0;
    QTest::newRow("just under 1e21") << std::nextafter(1e21, 0.0);
    QTest::newRow("just under 1e-6") << std::nextafter(1e-6, 0.0);
    QTest::newRow("negative tiny") << -1.234e-300;
    QTest::newRow("negative large") << -6.02214076e23;
}

void TestNumberText::strRoundTrips() {
    QFETCH(double, value);
    // QCOMPARE on doubles uses fuzzy comparison, so this checks closeness, not identical bits.
    QCOMPARE(Val(Str(value)), value);
}

void TestNumberText::mystringUsesPoint() {
    QCOMPARE(mystring(0.5), QStringLiteral("0.5"));
    QCOMPARE(mystring(3), QStringLiteral("3"));
    // 612/72 = 8.5, written with a point.
    QCOMPARE(mystring(612 / 72.0), QStringLiteral("8.5"));
}

// Fields count from 1. An n of 0 or below, or past the last field, gives an empty string. The
// record has five fields, and the fourth is empty. An empty delimiter leaves the whole text as
// field 1.
void TestNumberText::nthField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    const QString rec = QStringLiteral("LINE\t1\t2\t\t4");
    QTest::newRow("first") << rec << "\t" << 1 << "LINE";
    QTest::newRow("middle") << rec << "\t" << 3 << "2";
    QTest::newRow("empty field") << rec << "\t" << 4 << "";
    QTest::newRow("last") << rec << "\t" << 5 << "4";
    QTest::newRow("past the end") << rec << "\t" << 6 << "";
    QTest::newRow("zero") << rec << "\t" << 0 << "";
    QTest::newRow("negative") << rec << "\t" << -1 << "";
    QTest::newRow("no delimiter in text") << "abc"
                                          << "\t" << 1 << "abc";
    QTest::newRow("empty text") << ""
                                << "\t" << 1 << "";
    // A delimiter longer than one character is matched as a whole.
    QTest::newRow("long delimiter") << "a::b::c"
                                    << "::" << 2 << "b";
    QTest::newRow("empty delimiter") << "a,b"
                                     << "" << 1 << "a,b";
    QTest::newRow("empty delimiter field 2") << "a,b"
                                             << "" << 2 << "";
    // A trailing delimiter opens an empty last field.
    QTest::newRow("trailing delimiter") << "a\t"
                                        << "\t" << 2 << "";
}

void TestNumberText::nthField() {
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(NthField(text, delimiter, n), expected);
}

// Empty text still counts as one field, in line with NthField returning "" for field 1.
void TestNumberText::countFields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << ""
                           << "\t" << 1;
    QTest::newRow("one") << "LINE"
                         << "\t" << 1;
    QTest::newRow("nine") << "LINE\t1\t2\t3\t4\t1\t0\t0\t0"
                          << "\t" << 9;
    QTest::newRow("trailing") << "a\t"
                              << "\t" << 2;
    QTest::newRow("long delimiter") << "a::b::c"
                                    << "::" << 3;
    // Counted as NthField splits: "aaa" at "aa" is "" and "a".
    QTest::newRow("overlapping delimiter") << "aaa"
                                           << "aa" << 2;
    // Matches are taken left to right without overlap: "::" at 1 ends "a", "::" at 3 ends "", and
    // ":b" has no further match, so there are 3 fields.
    QTest::newRow("overlapping run") << "a:::::b"
                                     << "::" << 3;
    QTest::newRow("empty delimiter") << "a"
                                     << "" << 1;
}

void TestNumberText::countFields() {
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(int, expected);
    QCOMPARE(CountFields(text, delimiter), expected);
}

// Truncates toward zero, NaN gives 0, and values beyond qint64 saturate to its limits.
void TestNumberText::toInt64_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("expected");
    const qint64 maxI = std::numeric_limits<qint64>::max();
    const qint64 minI = std::numeric_limits<qint64>::min();
    QTest::newRow("truncates up") << 841.89 << qint64(841);
    QTest::newRow("truncates toward zero") << -3.99 << qint64(-3);
    QTest::newRow("zero") << 0.0 << qint64(0);
    QTest::newRow("nan") << std::nan("") << qint64(0);
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << maxI;
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << minI;
    // 2^63 is one past the largest qint64 and saturates, while -2^63 is exactly the smallest
    // qint64.
    QTest::newRow("2^63") << 9223372036854775808.0 << maxI;
    QTest::newRow("-2^63") << -9223372036854775808.0 << minI;
    // Near 2^63, doubles are 1024 apart, so the one just below is 2^63 − 1024 =
    // 9223372036854774784, which converts exactly.
    QTest::newRow("largest below 2^63") << std::nextafter(9223372036854775808.0, 0.0) << qint64(9223372036854774784LL);
    QTest::newRow("huge") << 1e300 << maxI;
    QTest::newRow("-huge") << -1e300 << minI;
}

void TestNumberText::toInt64() {
    QFETCH(double, value);
    QFETCH(qint64, expected);
    QCOMPARE(ToInt64(value), expected);
}

// In a mask, 0 is a digit place that always prints and # is a place dropped when it would show a
// leading or trailing zero. A point followed by a place starts the fraction, a comma between
// places groups thousands, and a backslash makes the next character literal. Everything else
// prints as written.
void TestNumberText::format_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");
    QTest::newRow("No. 000") << 17.0 << "No. 000"
                             << "No. 017";
    // Capital letters are not places, so an upper-cased mask prints the same way.
    QTest::newRow("upper-cased mask") << 17.0 << "NO. 000"
                                      << "NO. 017";
    QTest::newRow("thousands") << 1234567.0 << "#,##0"
                               << "1,234,567";
    QTest::newRow("thousands small") << 12.0 << "#,##0"
                                     << "12";
    QTest::newRow("thousands zero") << 0.0 << "#,##0"
                                    << "0";
    QTest::newRow("thousands decimals") << 1234.5 << "#,##0.00"
                                        << "1,234.50";
    QTest::newRow("thousands zero-filled") << 5.0 << "0,000"
                                           << "0,005";
    // A comma with no place after it is not grouping and prints as written.
    QTest::newRow("comma outside places is literal") << 5.0 << "0,"
                                                     << "5,";
    QTest::newRow("picture size") << 2.5 << "##.##"
                                  << "2.5";
    QTest::newRow("picture size rounds") << 8.3333333 << "##.##"
                                         << "8.33";
    QTest::newRow("picture size whole") << 3.0 << "##.##"
                                        << "3";
    // With only # places before the point, a value below one loses its leading 0.
    QTest::newRow("picture size below one") << 0.5 << "##.##"
                                            << ".5";
    QTest::newRow("picture size large") << 123.456 << "##.##"
                                        << "123.46";
    // Zero with only # places still prints one digit, and the point goes with the empty fraction.
    QTest::newRow("picture size zero") << 0.0 << "##.##"
                                       << "0";
    QTest::newRow("zero fraction kept") << 3.0 << "0.00"
                                        << "3.00";
    QTest::newRow("fraction mix") << 3.1 << "0.0#"
                                  << "3.1";
    QTest::newRow("more digits than places") << 123456.0 << "0000"
                                             << "123456";
    QTest::newRow("more digits, hash") << 123456.0 << "#"
                                       << "123456";
    // 7.9 rounds to no fraction places, giving 8, then zero-fills three places to "008".
    QTest::newRow("rounds to places") << 7.9 << "000"
                                      << "008";
    QTest::newRow("escaped hash") << 17.0 << "\\#000"
                                  << "#017";
    QTest::newRow("escaped zero") << 5.0 << "\\00"
                                  << "05";
    QTest::newRow("escaped point") << 5.0 << "0\\.0"
                                   << "0.5";
    // A backslash at the end has nothing to escape and is dropped.
    QTest::newRow("final backslash") << 5.0 << "0\\"
                                     << "5";
    QTest::newRow("empty mask") << 7.9 << ""
                                << "7.9";
    QTest::newRow("empty mask whole") << 42.0 << ""
                                      << "42";
    QTest::newRow("negative") << -17.0 << "000"
                              << "-017";
    QTest::newRow("negative after literal") << -17.0 << "No. 000"
                                            << "No. -017";
    QTest::newRow("negative grouped") << -1234567.0 << "#,##0"
                                      << "-1,234,567";
    QTest::newRow("negative fraction only") << -0.5 << "#.##"
                                            << "-.5";
    // -0.001 rounds to 0.00, so no minus sign is printed.
    QTest::newRow("negative rounds to zero") << -0.001 << "0.00"
                                             << "0.00";
    QTest::newRow("negative empty mask") << -3.5 << ""
                                         << "-3.5";
    // The point in "No." has no place after it, so it stays literal.
    QTest::newRow("point then blank is literal") << 17.0 << "No. 0"
                                                 << "No. 17";
    QTest::newRow("trailing point is literal") << 3.0 << "0."
                                               << "3.";
    QTest::newRow("point then letter is literal") << 3.0 << "0.x"
                                                  << "3.x";
    QTest::newRow("literal suffix") << 3.0 << "0 pcs"
                                    << "3 pcs";
    QTest::newRow("no places") << 3.0 << "abc"
                               << "abc";
    QTest::newRow("only fraction places") << 17.25 << ".00"
                                          << "17.25";
    QTest::newRow("hash zero") << 0.0 << "#"
                               << "0";
    QTest::newRow("hash before zero") << 5.0 << "#0#"
                                      << "05";
    // Digits fill places from the right, so literals land between them: 1234567 becomes 123-4567.
    QTest::newRow("literal between places") << 1234567.0 << "000-0000"
                                            << "123-4567";
    // 42 fills the last two places. The empty # places vanish, but the literal '-' ahead of them
    // still prints.
    QTest::newRow("literal between places short") << 42.0 << "###-##0"
                                                  << "-42";
    // Unlike Str, which writes 1e21 as "1e+21", Format prints all of its digits.
    QTest::newRow("huge value") << 1e21 << "0"
                                << "1000000000000000000000";
    // NaN prints as "nan" whatever the mask.
    QTest::newRow("nan") << std::nan("") << "000"
                         << "nan";
    // A semicolon is not a section separator, so 5 fills the place after it and the 0 before it
    // prints as zero.
    QTest::newRow("semicolon is literal") << 5.0 << "0;0"
                                          << "0;5";
}

void TestNumberText::format() {
    QFETCH(double, value);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    QCOMPARE(Format(value, mask), expected);
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
