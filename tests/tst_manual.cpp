#include <QtTest>

#include "platform/NumberText.h"

#include <QFile>
#include <QRegularExpression>

// The manual promises what a format mask prints; the program's formatter must keep the promise.
class TestManual : public QObject {
    Q_OBJECT

private slots:
    void maskExamplesPrintAsTheManualSays() {
        QFile file(QStringLiteral(QUILLET_SOURCE_DIR "/docs/manual.md"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        const qsizetype start = text.indexOf(QStringLiteral("<!-- mask examples"));
        const qsizetype end = text.indexOf(QStringLiteral("<!-- end of mask examples -->"));
        QVERIFY(start >= 0 && end > start);

        int checked = 0;
        const QStringList lines = text.mid(start, end - start).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (!line.startsWith(QLatin1Char('|')) || line.startsWith(QStringLiteral("|---")) ||
                line.contains(QStringLiteral("Format mask")))
                continue;
            const QStringList cells = line.split(QLatin1Char('|'));
            QCOMPARE(cells.size(), 5);  // empty, mask, number, printed, empty
            QString mask = cells[1].trimmed();
            if (mask == QStringLiteral("(empty)"))
                mask.clear();
            mask.remove(QLatin1Char('`'));
            const double number = cells[2].trimmed().toDouble();
            const QString printed = cells[3].trimmed();
            // Printing reads the mask in capitals.
            QCOMPARE(NumberText::Format(number, mask.toUpper()), printed);
            ++checked;
        }
        QVERIFY(checked >= 6);
    }
};

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
