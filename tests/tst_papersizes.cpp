// The custom paper size: a length typed in the sheet unit as whole points, and points shown in
// the unit. (Which papers the popup offers, and their sizes, is the design window's test.)

#include "document/PaperSizes.h"

#include <QtTest>
#include <limits>

class TestPaperSizes : public QObject {
    Q_OBJECT
private slots:
    void customPoints_data();
    void customPoints();
    void pointsAsUnitText_data();
    void pointsAsUnitText();
};

// The text is read as a number ("abc" gives 0), turned into points at 72 per inch, or 72/2.54 per
// cm, then truncated toward zero with saturation. For example, 29.7 cm × 72/2.54 = 841.89 gives
// 841, and -1.5 in gives -108.
void TestPaperSizes::customPoints_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inches");
    QTest::addColumn<qint64>("points");
    QTest::newRow("21 cm") << "21" << false << qint64(595);
    QTest::newRow("29.7 cm truncates") << "29.7" << false << qint64(841);
    QTest::newRow("8.5 in") << "8.5" << true << qint64(612);
    QTest::newRow("not a number") << "abc" << true << qint64(0);
    QTest::newRow("negative") << "-1.5" << true << qint64(-108);
    // 1e300 inches in points is far beyond qint64, so the result is its largest value.
    QTest::newRow("huge saturates") << "1e300" << true << std::numeric_limits<qint64>::max();
    QTest::newRow("huge negative") << "-1e300" << false << std::numeric_limits<qint64>::min();
}

void TestPaperSizes::customPoints() {
    QFETCH(QString, text);
    QFETCH(bool, inches);
    QFETCH(qint64, points);
    QCOMPARE(PaperSizes::CustomPoints(text, inches), points);
}

// Points are divided by 72 for inches, or multiplied by 2.54/72 for centimetres, and written with
// full precision. For example, 842 × 2.54/72 = 29.703888888888887.
void TestPaperSizes::pointsAsUnitText_data() {
    QTest::addColumn<qint64>("points");
    QTest::addColumn<bool>("inches");
    QTest::addColumn<QString>("text");
    QTest::newRow("letter width in") << qint64(612) << true << "8.5";
    QTest::newRow("letter height in") << qint64(792) << true << "11";
    QTest::newRow("letter width cm") << qint64(612) << false << "21.59";
    QTest::newRow("letter height cm") << qint64(792) << false << "27.94";
    QTest::newRow("A4 height cm") << qint64(842) << false << "29.703888888888887";
    // 240 × 2.54/72 = 8.466666666666667, printed with every digit rather than rounded.
    QTest::newRow("custom 8.5in as cm") << qint64(240) << false << "8.466666666666667";
}

void TestPaperSizes::pointsAsUnitText() {
    QFETCH(qint64, points);
    QFETCH(bool, inches);
    QFETCH(QString, text);
    QCOMPARE(PaperSizes::PointsAsUnitText(points, inches), text);
}

QTEST_GUILESS_MAIN(TestPaperSizes)
#include "tst_papersizes.moc"
