#include <QAbstractItemModelTester>
#include <QtTest>

#include "document/ItemRows.h"

// Row ids are what keeps an open editor on its own item after other rows come and go.
class TestItemRows : public QObject {
    Q_OBJECT
private slots:
    void idsAreStableAndNeverReused() {
        ItemRows rows;
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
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
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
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

    // A record the design rewrites itself is announced by the row's id, after the cell holds it
    // (an editor that follows it reads the cell then); outside the rows nothing is said.
    void rewriteRecordNamesTheRow() {
        ItemRows rows;
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rows.addRow("LINE");
        rows.addRow("SERIAL\t1");
        QSignalSpy rewritten(&rows, &ItemRows::recordRewritten);
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        QString seen;
        connect(&rows, &ItemRows::recordRewritten, this, [&](quint64 id) { seen = rows.cell(rows.rowOf(id), 0); });
        QVERIFY(rows.rewriteRecord(1, "SERIAL\t2"));
        QCOMPARE(rewritten.size(), 1);
        QCOMPARE(rewritten.first().first().toULongLong(), rows.idOf(1));
        QCOMPARE(seen, QString("SERIAL\t2"));
        QCOMPARE(changed.size(), 1);
        QVERIFY(!rows.rewriteRecord(2, "SERIAL"));
        QVERIFY(!rows.rewriteRecord(-1, "SERIAL"));
        QCOMPARE(rewritten.size(), 1);
        // An editor's own writes are not announced.
        QVERIFY(rows.setCell(1, 0, "SERIAL\t3"));
        QCOMPARE(rewritten.size(), 1);
    }

    // Every change the windows make to a design's rows keeps the model consistent for its views
    // (the tester checks the signals, indexes and row counts around each change).
    void changesKeepTheModelConsistent() {
        ItemRows rows;
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int i = 0; i < 5; ++i)
            rows.addRow("LINE\t1\t2\t3\t4\t1\t0\t0\t0", "0\t0\t0", "Line", QString());
        QVERIFY(rows.setCell(2, ItemRows::PayloadCell, "payload"));
        QVERIFY(rows.setCell(4, 0, "TEXT"));
        QVERIFY(rows.removeRowAt(0));
        QVERIFY(rows.removeRowAt(3));
        QCOMPARE(rows.count(), 3);
        QCOMPARE(rows.cell(1, ItemRows::PayloadCell), QString("payload"));
        rows.removeAll();
        QCOMPARE(rows.count(), 0);
        rows.addRow("SERIAL");
        QCOMPARE(rows.rowCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestItemRows)
#include "tst_itemrows.moc"
