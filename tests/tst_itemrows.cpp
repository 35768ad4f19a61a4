#include <QtTest>

#include "document/ItemRows.h"

// Row ids are what keeps an open editor on its own item after other rows come and go.
class TestItemRows : public QObject {
    Q_OBJECT
private slots:
    void idsAreStableAndNeverReused() {
        ItemRows rows;
        rows.addRow("LINE");
        rows.addRow("TEXT");
        rows.addRow("CIRCLE");
        const quint64 textId = rows.idOf(1);
        const quint64 circleId = rows.idOf(2);
        QVERIFY(rows.removeRowAt(0));
        QCOMPARE(rows.rowOf(textId), 0);
        QCOMPARE(rows.rowOf(circleId), 1);
        QVERIFY(rows.removeRowAt(0));
        QCOMPARE(rows.rowOf(textId), -1);
        rows.addRow("SERIAL");
        QVERIFY(rows.idOf(1) != textId);
        QVERIFY(rows.idOf(1) > circleId);
    }
    void outOfRangeIsHarmless() {
        ItemRows rows;
        QCOMPARE(rows.cell(0, 0), QString());
        QVERIFY(!rows.setCell(0, 0, "x"));
        QVERIFY(!rows.setCell(-1, 0, "x"));
        QVERIFY(!rows.removeRowAt(3));
        QCOMPARE(rows.idOf(-1), quint64(0));
        rows.addRow(" ");
        QVERIFY(!rows.setCell(0, 4, "x"));
        QVERIFY(rows.setCell(0, 3, "payload"));
        QCOMPARE(rows.cell(0, ItemRows::PayloadCell), QString("payload"));
    }
};

QTEST_GUILESS_MAIN(TestItemRows)
#include "tst_itemrows.moc"
