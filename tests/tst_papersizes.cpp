#include "document/PaperSizes.h"

#include <QtTest>
#include <limits>

class TestPaperSizes : public QObject {
    Q_OBJECT
private slots:
    void table_data();
    void table();
    void customIsLastAndHasNoPreset();
    void customPoints_data();
    void customPoints();
    void pointsAsUnitText_data();
    void pointsAsUnitText();
};

void TestPaperSizes::table_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    const struct {
        const char *c;
        qint64 w, h;
    } rows[] = {{"Letter", 612, 792}, {"Legal", 612, 1008}, {"Ledger", 1224, 792}, {"A0", 2380, 3368},
                {"A1", 1684, 2380},   {"A2", 1190, 1684},   {"A3", 842, 1190},     {"A4", 595, 842},
                {"A5", 421, 595},     {"A6", 297, 421},     {"B5", 501, 709},      {"B (USA)", 1224, 792}};
    for (int i = 0; i < 12; ++i)
        QTest::newRow(rows[i].c) << i << QString(rows[i].c) << rows[i].w << rows[i].h;
}

void TestPaperSizes::table() {
    QFETCH(int, row);
    QFETCH(QString, caption);
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QCOMPARE(PaperSizes::Captions().at(row), caption);
    qint64 w = -1, h = -1;
    QVERIFY(PaperSizes::PresetSize(row, w, h));
    QCOMPARE(w, width);
    QCOMPARE(h, height);
}

void TestPaperSizes::customIsLastAndHasNoPreset() {
    QCOMPARE(PaperSizes::Captions().size(), PaperSizes::Count);
    QCOMPARE(PaperSizes::Count, 13);
    QCOMPARE(PaperSizes::CustomRow, PaperSizes::Count - 1);
    QCOMPARE(PaperSizes::Captions().last(), QStringLiteral("Custom"));
    qint64 w = 7, h = 9;
    for (int row : {PaperSizes::CustomRow, -1, 13, 1000}) {
        QVERIFY(!PaperSizes::PresetSize(row, w, h));
        QCOMPARE(w, qint64(7));
        QCOMPARE(h, qint64(9));
    }
    QVERIFY(PaperSizes::Row(-1) == nullptr);
    QVERIFY(PaperSizes::Row(13) == nullptr);
}

void TestPaperSizes::customPoints_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inches");
    QTest::addColumn<qint64>("points");
    QTest::newRow("21 cm") << "21" << false << qint64(595);
    QTest::newRow("29.7 cm truncates") << "29.7" << false << qint64(841);
    QTest::newRow("8.5 in") << "8.5" << true << qint64(612);
    QTest::newRow("not a number") << "abc" << true << qint64(0);
    QTest::newRow("negative") << "-1.5" << true << qint64(-108);
    QTest::newRow("huge saturates") << "1e300" << true << std::numeric_limits<qint64>::max();
    QTest::newRow("huge negative") << "-1e300" << false << std::numeric_limits<qint64>::min();
}

void TestPaperSizes::customPoints() {
    QFETCH(QString, text);
    QFETCH(bool, inches);
    QFETCH(qint64, points);
    QCOMPARE(PaperSizes::CustomPoints(text, inches), points);
}

void TestPaperSizes::pointsAsUnitText_data() {
    QTest::addColumn<qint64>("points");
    QTest::addColumn<bool>("inches");
    QTest::addColumn<QString>("text");
    QTest::newRow("letter width in") << qint64(612) << true << "8.5";
    QTest::newRow("letter height in") << qint64(792) << true << "11";
    QTest::newRow("letter width cm") << qint64(612) << false << "21.59";
    QTest::newRow("letter height cm") << qint64(792) << false << "27.94";
    QTest::newRow("A4 height cm") << qint64(842) << false << "29.703888888888887";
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
