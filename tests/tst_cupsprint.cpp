#include <QtTest>

#include "PdfProbe.h"
#include "document/ItemRows.h"
#include "platform/PrinterSettingsText.h"
#include "render/PrintRun.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPrinter>
#include <QPrinterInfo>

#include <pwd.h>
#include <unistd.h>

// Prints a sheet through a real CUPS queue (cups-pdf) and measures the PDF that comes out.
// The queue is the one scripts/cups-queue.sh sets up; the test runs that script itself when
// the queue is missing, and skips only when CUPS cannot be started here.
class TestCupsPrint : public QObject {
    Q_OBJECT

    static constexpr const char *Queue = "QuilletPDF";

    static bool queueReady() { return QPrinterInfo::availablePrinterNames().contains(QString(Queue)); }

    // Where cups-pdf writes the jobs of this user: the "Out" setting of its configuration,
    // with ${HOME} and ${USER} of the job's owner.
    static QString outputFolder() {
        QString out = QStringLiteral("${HOME}/PDF");
        QFile conf("/etc/cups/cups-pdf.conf");
        if (conf.open(QIODevice::ReadOnly | QIODevice::Text)) {
            const QStringList lines = QString::fromUtf8(conf.readAll()).split('\n');
            for (const QString &raw : lines) {
                const QString line = raw.trimmed();
                if (line.startsWith("Out ") || line.startsWith("Out\t"))
                    out = line.mid(4).trimmed();
            }
        }
        const passwd *pw = getpwuid(getuid());
        if (pw) {
            out.replace("${HOME}", QString::fromLocal8Bit(pw->pw_dir));
            out.replace("${USER}", QString::fromLocal8Bit(pw->pw_name));
        }
        return out;
    }

    // The finished PDF whose name carries `token`, waiting up to `seconds` for cups-pdf.
    static QString waitForOutput(const QString &folder, const QString &token, int seconds, int pages) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < seconds * 1000) {
            const QFileInfoList files = QDir(folder).entryInfoList({"*" + token + "*.pdf"}, QDir::Files);
            for (const QFileInfo &f : files) {
                int count = 0;
                PdfProbe::words(f.absoluteFilePath(), &count);
                if (count == pages)
                    return f.absoluteFilePath();
            }
            QTest::qWait(250);
        }
        return QString();
    }

    // Dark runs of a scan line: [start, end) pixel pairs where grey is below `threshold`.
    template <typename Grey>
    static QVector<QPair<int, int>> runs(int length, Grey grey, int threshold) {
        QVector<QPair<int, int>> out;
        int start = -1;
        for (int i = 0; i <= length; ++i) {
            const bool dark = i < length && grey(i) < threshold;
            if (dark && start < 0)
                start = i;
            if (!dark && start >= 0) {
                out.append({start, i});
                start = -1;
            }
        }
        return out;
    }

private slots:
    void initTestCase() {
        if (!queueReady()) {
            QProcess::execute("bash", {QString(QUILLET_SOURCE_DIR) + "/scripts/cups-queue.sh"});
            QTest::qWait(500);
        }
    }

    void init() {
        if (!queueReady())
            QSKIP("CUPS cannot be started here or has no QuilletPDF queue (cups-pdf); "
                  "run scripts/cups-queue.sh as root to print through a real queue");
    }

    // The settings text of a real printer names it and reads back exactly.
    void settingsTextOfQueue() {
        QPrinter printer(QPrinter::HighResolution);
        printer.setFullPage(true);
        printer.setPrinterName(Queue);
        QVERIFY(printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                                  QMarginsF(10, 12, 14, 16), QPageLayout::Point)));
        const QString text = PrinterSettingsText::Of(printer);
        QVERIFY(text.contains(QString("\nprinter=") + Queue + "\n"));

        QPrinter other(QPrinter::HighResolution);
        other.setFullPage(true);
        other.setOutputFormat(QPrinter::PdfFormat);
        QVERIFY(PrinterSettingsText::Apply(text, other));
        QCOMPARE(other.printerName(), QString(Queue));
        QCOMPARE(other.outputFormat(), QPrinter::NativeFormat);
        QCOMPARE(PrinterSettingsText::Of(other), text);
        QCOMPARE(other.pageLayout().pageSize().id(), QPageSize::A4);
        QCOMPARE(other.pageLayout().orientation(), QPageLayout::Landscape);
    }

    void printSheetThroughQueue() {
        if (!PdfProbe::toolsAvailable())
            QSKIP("poppler-utils (pdftotext, pdftoppm) are not installed");

        // 3 x 10 labels of 2.625 x 0.875 inches on Letter: each label a grey box with a black "H"
        // of 72 points, on two sheets.
        ItemRows items;
        items.addRow("RECTANGLE\t1.3125\t0.4375\t2.625\t0.875\t1\t0.75\t0.75\t0.75\t1");
        items.addRow("TEXT\t1.5\t0.9\t72\tDejaVu Sans\t0\t0\t0\t0\t0\t0\t0\t0", QString(), QString(), "H");
        PrintLayout layout;
        SheetGeometry &geo = layout.geometry;
        geo.unitPixels = 72;
        geo.leftMargin = 0.1875;
        geo.topMargin = 0.5;
        geo.columnSpacing = 2.75;
        geo.rowSpacing = 1;
        geo.labelWidth = 2.625;
        geo.labelHeight = 0.875;
        layout.columns = 3;
        layout.rows = 10;
        layout.pages = 2;

        const QString token = QString("QuilletCupsTest%1x%2").arg(getpid()).arg(QDateTime::currentMSecsSinceEpoch());
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(Queue);
        QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
        printer.setDocName(token);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        const PrintOutcome outcome = PrintSheets(items, printer, layout);
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.labels, qint64(60));

        const QString folder = outputFolder();
        const QString pdf = waitForOutput(folder, token, 90, 2);
        QVERIFY2(!pdf.isEmpty(), qPrintable("no two-page PDF named after " + token + " appeared in " + folder));
        const auto removePdf = qScopeGuard([&] { QFile::remove(pdf); });

        const int dpi = 288;  // four pixels a point
        const double px = dpi / 72.0;
        for (int page = 1; page <= 2; ++page) {
            const QImage img = PdfProbe::renderPage(pdf, page, dpi);
            QVERIFY(!img.isNull());
            QCOMPARE(img.width(), 612 * 4);
            QCOMPARE(img.height(), 792 * 4);
            const uchar *bits = img.constBits();
            const qsizetype stride = img.bytesPerLine();
            auto grey = [&](int x, int y) { return int(bits[y * stride + x]); };

            for (int r = 0; r < 10; ++r) {
                const double top = (0.5 + r) * 72;
                // Across, five points below the label's top: three grey boxes at their places.
                const int y = int((top + 5) * px);
                const auto across = runs(img.width(), [&](int x) { return grey(x, y); }, 230);
                QCOMPARE(across.size(), 3);
                for (int c = 0; c < 3; ++c) {
                    const double left = (0.1875 + c * 2.75) * 72, right = left + 2.625 * 72;
                    QVERIFY2(qAbs(across[c].first / px - left) <= 0.5 && qAbs(across[c].second / px - right) <= 0.5,
                             qPrintable(QString("page %1 label %2,%3: %4..%5, expected %6..%7")
                                            .arg(page).arg(r).arg(c).arg(across[c].first / px)
                                            .arg(across[c].second / px).arg(left).arg(right)));
                }
                // Down the first column, right of the text: the box's top and bottom edges.
                const int x = int((0.1875 * 72 + 170) * px);
                const int y0 = int((top - 4) * px), y1 = int((top + 68) * px);
                const auto down = runs(y1 - y0, [&](int i) { return grey(x, y0 + i); }, 230);
                QCOMPARE(down.size(), 1);
                QVERIFY2(qAbs((y0 + down[0].first) / px - top) <= 0.5
                             && qAbs((y0 + down[0].second) / px - (top + 63)) <= 0.5,
                         qPrintable(QString("page %1 row %2: %3..%4, expected %5..%6")
                                        .arg(page).arg(r).arg((y0 + down[0].first) / px)
                                        .arg((y0 + down[0].second) / px).arg(top).arg(top + 63)));
            }

            // The 72-point "H" of the first label: its cap height is that of the font at 72
            // points, and its baseline sits 0.9 inch below the label's top.
            QFont font("DejaVu Sans");
            font.setPixelSize(72);
            const double capHeight = QFontMetricsF(font).capHeight();
            const double stemX = (0.1875 + 1.5) * 72 + 0.15 * 72;  // inside the left stem
            const int sx = int(stemX * px);
            const int ys = int(36 * px), ye = int(108 * px);
            const auto stem = runs(ye - ys, [&](int i) { return grey(sx, ys + i); }, 100);
            QCOMPARE(stem.size(), 1);
            const double glyphTop = (ys + stem[0].first) / px, baseline = (ys + stem[0].second) / px;
            QVERIFY2(qAbs(baseline - (0.5 + 0.9) * 72) <= 0.5, qPrintable(QString("baseline at %1").arg(baseline)));
            QVERIFY2(qAbs((baseline - glyphTop) - capHeight) <= 0.5,
                     qPrintable(QString("H is %1 points tall, expected %2").arg(baseline - glyphTop).arg(capHeight)));
        }
    }

    // Page setup's paper and orientation reach the queue: an A5 landscape job comes out as
    // an A5 landscape page, with the label at its place from the paper's corner.
    void landscapePaperThroughQueue() {
        if (!PdfProbe::toolsAvailable())
            QSKIP("poppler-utils (pdftotext, pdftoppm) are not installed");
        ItemRows items;
        items.addRow("RECTANGLE\t1\t0.5\t2\t1\t1\t0\t0\t0\t1");
        PrintLayout layout;
        layout.geometry.unitPixels = 72;
        layout.geometry.leftMargin = 1;
        layout.geometry.topMargin = 2;
        layout.geometry.labelWidth = 2;
        layout.geometry.labelHeight = 1;
        layout.columns = 1;
        layout.rows = 1;
        layout.pages = 1;
        const QString token = QString("QuilletCupsA5x%1x%2").arg(getpid()).arg(QDateTime::currentMSecsSinceEpoch());
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(Queue);
        printer.setDocName(token);
        printer.setFullPage(true);
        QVERIFY(printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF())));
        QVERIFY(PrintSheets(items, printer, layout).ok);
        const QString pdf = waitForOutput(outputFolder(), token, 90, 1);
        QVERIFY2(!pdf.isEmpty(), qPrintable("no PDF named after " + token + " appeared"));
        const auto removePdf = qScopeGuard([&] { QFile::remove(pdf); });
        const QImage img = PdfProbe::renderPage(pdf, 1, 144);
        QVERIFY(!img.isNull());
        auto grey = [&](int x, int y) { return qGray(img.pixel(x, y)); };
        // The box: 72..216 across and 144..216 down the landscape page.
        if (img.width() > img.height()) {
            QVERIFY(qAbs(img.width() - 595 * 2) <= 4 && qAbs(img.height() - 420 * 2) <= 4);
            const auto across = runs(img.width(), [&](int x) { return grey(x, 2 * 180); }, 128);
            QCOMPARE(across.size(), 1);
            QVERIFY(qAbs(across[0].first / 2.0 - 72) <= 0.5 && qAbs(across[0].second / 2.0 - 216) <= 0.5);
        } else {
            // The queue feeds the sheet portrait and turns the page a quarter turn: the
            // landscape page's top runs down the sheet's left edge.
            QVERIFY(qAbs(img.width() - 420 * 2) <= 4 && qAbs(img.height() - 595 * 2) <= 4);
            const double sheetHeight = img.height() / 2.0;
            const auto across = runs(img.width(), [&](int x) { return grey(x, int(2 * (sheetHeight - 144))); }, 128);
            const auto down = runs(img.height(), [&](int y) { return grey(2 * 180, y); }, 128);
            QCOMPARE(across.size(), 1);
            QCOMPARE(down.size(), 1);
            QVERIFY2(qAbs(across[0].first / 2.0 - 144) <= 0.5 && qAbs(across[0].second / 2.0 - 216) <= 0.5
                         && qAbs(down[0].first / 2.0 - (sheetHeight - 216)) <= 0.5
                         && qAbs(down[0].second / 2.0 - (sheetHeight - 72)) <= 0.5,
                     qPrintable(QString("box at %1..%2 across, %3..%4 down")
                                    .arg(across[0].first / 2.0).arg(across[0].second / 2.0)
                                    .arg(down[0].first / 2.0).arg(down[0].second / 2.0)));
        }
    }
};

QTEST_MAIN(TestCupsPrint)
#include "tst_cupsprint.moc"
