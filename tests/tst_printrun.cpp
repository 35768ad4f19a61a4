#include <QtTest>

#include "PdfProbe.h"
#include "document/ItemRows.h"
#include "platform/Graphics.h"
#include "platform/NumberText.h"
#include "platform/PictureBytes.h"
#include "platform/PrinterSettingsText.h"
#include "render/LabelRenderer.h"
#include "render/PrintRun.h"
#include "support/InstalledFonts.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

// The print loop and its arithmetic, without a window: runs print into PDF files that poppler
// reads back, so every position is checked on the printed page itself.
class TestPrintRun : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_file = 0;

    // A numeric serial number at (x, y) in sheet units, 12 points, starting at `start`.
    static QString serialRecord(const QString &x, const QString &y, const QString &start) {
        return QStringList{"SERIAL", x,   y,   "12", "DejaVu Sans", "0", "0",   "0", "0",
                           "0",      "0", "0", "0",  "0",           "",  start, ""}
            .join('\t');
    }

    static PrintLayout letterInches(double columns, double rows, qint64 pages) {
        PrintLayout layout;
        layout.geometry.unitPixels = 72.0;
        layout.geometry.leftMargin = 0.125;
        layout.geometry.topMargin = 0.5;
        layout.geometry.columnSpacing = 2.78125;
        layout.geometry.rowSpacing = 1;
        layout.geometry.labelWidth = 2.625;
        layout.geometry.labelHeight = 1;
        layout.columns = columns;
        layout.rows = rows;
        layout.pages = pages;
        return layout;
    }

    // Prints into a fresh PDF file on Letter paper and returns its path.
    QString printToPdf(const ItemRows &items, const PrintLayout &layout, PrintOutcome *outcome) {
        const QString path = m_dir.filePath(QString("run%1.pdf").arg(++m_file));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        *outcome = PrintSheets(items, printer, layout, installedFonts());
        return path;
    }

    static QVector<PdfProbe::Word> numbersOnly(const QVector<PdfProbe::Word> &words) {
        QVector<PdfProbe::Word> out;
        for (const auto &w : words) {
            bool ok = false;
            w.text.toLongLong(&ok);
            if (ok)
                out.append(w);
        }
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        if (!PdfProbe::toolsAvailable())
            QSKIP("poppler-utils (pdftotext, pdftoppm) are not installed");
    }

    void sheetsForLabels_data() {
        QTest::addColumn<QString>("labels");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<qint64>("perSheet");
        QTest::addColumn<qint64>("sheets");
        QTest::newRow("30 on 3x10") << "30"
                                    << "3"
                                    << "10" << qint64(30) << qint64(1);
        QTest::newRow("31 on 3x10") << "31"
                                    << "3"
                                    << "10" << qint64(30) << qint64(2);
        QTest::newRow("30.5 on 3x10") << "30.5"
                                      << "3"
                                      << "10" << qint64(30) << qint64(2);
        QTest::newRow("0 on 3x10") << "0"
                                   << "3"
                                   << "10" << qint64(30) << qint64(0);
        QTest::newRow("empty on 3x10") << ""
                                       << "3"
                                       << "10" << qint64(30) << qint64(0);
        QTest::newRow("not a number") << "many"
                                      << "3"
                                      << "10" << qint64(30) << qint64(0);
        QTest::newRow("rows 0") << "30"
                                << "3"
                                << "0" << qint64(0) << qint64(0);
        QTest::newRow("rows empty") << "30"
                                    << "3"
                                    << "" << qint64(0) << qint64(0);
        QTest::newRow("2.5 columns, 14") << "14"
                                         << "2.5"
                                         << "3" << qint64(7) << qint64(2);
        QTest::newRow("2.5 columns, 15") << "15"
                                         << "2.5"
                                         << "3" << qint64(7) << qint64(3);
        QTest::newRow("negative labels") << "-31"
                                         << "3"
                                         << "10" << qint64(30) << qint64(-1);
        QTest::newRow("absurd count saturates") << "1e300"
                                                << "3"
                                                << "10" << qint64(30) << std::numeric_limits<qint64>::max();
    }
    void sheetsForLabels() {
        QFETCH(QString, labels);
        QFETCH(QString, columns);
        QFETCH(QString, rows);
        QFETCH(qint64, perSheet);
        QFETCH(qint64, sheets);
        const double c = NumberText::Val(columns), r = NumberText::Val(rows);
        QCOMPARE(LabelsPerSheet(c, r), perSheet);
        QCOMPARE(SheetsForLabels(NumberText::Val(labels), c, r), sheets);
    }

    // Typed counts must not hang the program: beyond the limits a run is refused.
    void refusal_data() {
        QTest::addColumn<double>("columns");
        QTest::addColumn<double>("rows");
        QTest::addColumn<qint64>("pages");
        QTest::addColumn<bool>("refused");
        QTest::newRow("3x10, 1000 pages") << 3.0 << 10.0 << qint64(1000) << false;
        QTest::newRow("100x100 per sheet") << 100.0 << 100.0 << qint64(1) << false;
        QTest::newRow("100x100.9 counts 100 rows") << 100.0 << 100.9 << qint64(1) << false;
        QTest::newRow("100x101 per sheet") << 100.0 << 101.0 << qint64(1) << true;
        QTest::newRow("a million labels") << 100.0 << 100.0 << qint64(100) << false;
        QTest::newRow("a million and one sheet") << 100.0 << 100.0 << qint64(101) << true;
        QTest::newRow("saturated sheets") << 3.0 << 10.0 << std::numeric_limits<qint64>::max() << true;
        QTest::newRow("huge rows, no columns") << 0.0 << 1e300 << qint64(5) << false;
        QTest::newRow("half a column, saturated sheets") << 0.5 << 4.0 << std::numeric_limits<qint64>::max() << true;
        QTest::newRow("no columns, a million and one sheets") << 0.0 << 4.0 << qint64(1000001) << true;
        QTest::newRow("huge rows") << 1.0 << 1e300 << qint64(1) << true;
        QTest::newRow("no pages") << 1e6 << 1e6 << qint64(0) << true;
    }
    void refusal() {
        QFETCH(double, columns);
        QFETCH(double, rows);
        QFETCH(qint64, pages);
        QFETCH(bool, refused);
        PrintLayout layout;
        layout.columns = columns;
        layout.rows = rows;
        layout.pages = pages;
        QCOMPARE(!PrintRunRefusal(layout).isEmpty(), refused);
    }

    // The serial advance changes the start value and nothing else of the record, and never
    // makes a record the design file cannot keep whole.
    void advanceSerialRecord_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<qint64>("labels");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("outcome");
        const int advanced = int(SerialAdvance::Advanced), notSerial = int(SerialAdvance::NotSerial),
                  noRoom = int(SerialAdvance::NoRoom);
        const QString head = "SERIAL\t1\t0.5\t12\tCourier\t0\t0\t0\t0\t0\t0\t0\t0\t0\t/home/me/Numbers.txt\t";
        QTest::newRow("100 + 30") << head + "100\tNo. 000" << qint64(30) << head + "130\tNo. 000" << advanced;
        QTest::newRow("12.7 + 30") << head + "12.7\t" << qint64(30) << head + "42\t" << advanced;
        QTest::newRow("-3.5 + 0") << head + "-3.5\t#" << qint64(0) << head + "-3\t#" << advanced;
        QTest::newRow("kind in lower case")
            << "serial" + head.mid(6) + "7\tx" << qint64(60) << "serial" + head.mid(6) + "67\tx" << advanced;
        QTest::newRow("16 fields: start becomes n") << head + "100" << qint64(30) << head + "30" << advanced;
        QTest::newRow("short record padded")
            << "SERIAL\t1" << qint64(5) << "SERIAL\t1" + QString(13, '\t') + "\t5" << advanced;
        QTest::newRow("saturates") << head + "9223372036854775800\t" << qint64(60) << head + "9223372036854775807\t"
                                   << advanced;
        // A record at the file's 255 bytes has no room for a longer number: it stays whole, as it
        // was. One that is that long through its serial-file path, which the file does not keep
        // when it makes the record too long, has room once the path is left out.
        const QString noPath = head.left(head.lastIndexOf("\t/") + 1) + "\t";
        const QString full = noPath + "99\t" + QString(255 - int(noPath.size()) - 3, '0');  // ASCII: 255 bytes
        QTest::newRow("full record, 99 + 30") << full << qint64(30) << full << noRoom;
        QTest::newRow("full record, 99 + 0") << full << qint64(0) << full << advanced;
        const QString fullWithPath = head + "99\t" + QString(255 - int(head.size()) - 3, '0');
        QTest::newRow("full with a path, 99 + 30")
            << fullWithPath << qint64(30) << noPath + "129\t" + fullWithPath.mid(head.size() + 3) << advanced;
        QTest::newRow("long path, 99 + 30") << head.left(head.size() - 1) + QString(300, 'p') + "\t99\t000"
                                            << qint64(30) << noPath + "129\t000" << advanced;
        QTest::newRow("text row untouched")
            << "TEXT\t1\t1\t12\tCourier" << qint64(30) << "TEXT\t1\t1\t12\tCourier" << notSerial;
        QTest::newRow("blank row untouched") << " " << qint64(30) << " " << notSerial;
    }
    void advanceSerialRecord() {
        QFETCH(QString, record);
        QFETCH(qint64, labels);
        QFETCH(QString, expected);
        QFETCH(int, outcome);
        SerialAdvance did = SerialAdvance(outcome == 0 ? 1 : 0);
        QCOMPARE(AdvanceSerialRecord(record, labels, &did), expected);
        QCOMPARE(int(did), outcome);
    }

    // One sheet of 3 x 10: the labels carry 100 to 129 row by row, each at its place; the
    // third label of a row sits at 0.125 - 0.25 + 2 x 2.78125 = 5.4375 inches (the number
    // starts a quarter inch into its label).
    void sheetCountsRowByRow() {
        ItemRows items;
        items.addRow(serialRecord("0.25", "0.5", "100"));
        PrintLayout layout = letterInches(3, 10, 1);
        layout.geometry.printerLeft = 0.25;
        layout.geometry.printerTop = 0.125;
        PrintOutcome outcome;
        const QString pdf = printToPdf(items, layout, &outcome);
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.labels, qint64(30));

        int pages = 0;
        const auto words = numbersOnly(PdfProbe::words(pdf, &pages));
        QCOMPARE(pages, 1);
        QCOMPARE(words.size(), 30);
        for (int i = 0; i < 30; ++i) {
            const int r = i / 3, c = i % 3;
            const double x = (0.125 - 0.25 + c * 2.78125 + 0.25) * 72;
            const double baseline = (0.5 - 0.125 + r * 1.0 + 0.5) * 72;
            QCOMPARE(words[i].text, QString::number(100 + i));
            QVERIFY2(qAbs(words[i].xMin - x) < 0.5,
                     qPrintable(QString("label %1 at x %2, not %3").arg(i).arg(words[i].xMin).arg(x)));
            QVERIFY(words[i].yMin < baseline && words[i].yMax > baseline - 2);
        }
        QVERIFY(qAbs(words[2].xMin - (5.4375 + 0.25) * 72) < 0.01);
    }

    // Every kind of item lands on the printed page where its record places it, the label's
    // origin being the margins less the printer offsets: a line between its end points with
    // its pen centred on it, a rectangle around its centre and a circle below and right of its
    // corner (outlines inside their boxes), a picture stretched around its centre.
    void shapesLandWherePlaced() {
        ItemRows items;
        items.addRow("LINE\t0.5\t0.25\t2\t0.25\t2\t0\t0\t0");
        items.addRow("RECTANGLE\t1\t0.6\t1\t0.2\t1\t0\t0\t0\t0");
        items.addRow("CIRCLE\t1.75\t0.5\t0.5\t0.2\t1\t0\t0\t0\t1");
        QImage ink(4, 4, QImage::Format_ARGB32);
        ink.fill(Qt::black);
        items.addRow("PICTURE\t2.6\t0.6\t0.4\t0.2\t0", QString(), QString(),
                     PictureBytes::toCell(PictureBytes::encode(ink)));
        PrintLayout layout = letterInches(1, 1, 1);
        layout.geometry.printerLeft = 0.0625;
        layout.geometry.printerTop = 0.03125;  // origin (0.0625, 0.46875) inches: (4.5, 33.75) points
        PrintOutcome outcome;
        const QString pdf = printToPdf(items, layout, &outcome);
        QVERIFY(outcome.ok);

        const int dpi = 720;  // ten pixels a point
        const QImage page = PdfProbe::renderArea(pdf, 1, dpi, QRect(0, 0, 2200, 900));
        QVERIFY(!page.isNull());
        // The dark runs along a row (`across`) or a column, in points.
        auto runs = [&](bool across, double at) {
            QVector<QPair<double, double>> out;
            const int n = across ? page.width() : page.height(), fixed = int(at * 10);
            int start = -1;
            for (int i = 0; i <= n; ++i) {
                const bool dark = i < n && qGray(across ? page.pixel(i, fixed) : page.pixel(fixed, i)) < 200;
                if (dark && start < 0)
                    start = i;
                if (!dark && start >= 0) {
                    out.append({start / 10.0, i / 10.0});
                    start = -1;
                }
            }
            return out;
        };
        auto expect = [](const QVector<QPair<double, double>> &got, const QVector<QPair<double, double>> &want) {
            if (got.size() != want.size())
                return false;
            for (int i = 0; i < got.size(); ++i)
                if (qAbs(got[i].first - want[i].first) > 0.15 || qAbs(got[i].second - want[i].second) > 0.15)
                    return false;
            return true;
        };
        auto show = [](const QVector<QPair<double, double>> &r) {
            QStringList parts;
            for (const auto &p : r)
                parts << QString("%1..%2").arg(p.first).arg(p.second);
            return parts.join(' ');
        };
        const QVector<QPair<double, double>> lineAcross{{40.5, 148.5}};
        const QVector<QPair<double, double>> lineDown{{50.75, 52.75}, {69.75, 70.75}, {83.15, 84.15}};
        const QVector<QPair<double, double>> band{{40.5, 41.5}, {111.5, 112.5}, {130.5, 166.5}, {177.3, 206.1}};
        const QVector<QPair<double, double>> boxDown{{69.75, 84.15}};
        QVERIFY2(expect(runs(true, 51.75), lineAcross), qPrintable(show(runs(true, 51.75))));
        QVERIFY2(expect(runs(false, 76.5), lineDown), qPrintable(show(runs(false, 76.5))));
        QVERIFY2(expect(runs(true, 77), band), qPrintable(show(runs(true, 77))));
        QVERIFY2(expect(runs(false, 148.5), boxDown), qPrintable(show(runs(false, 148.5))));
        QVERIFY2(expect(runs(false, 190), boxDown), qPrintable(show(runs(false, 190))));
    }

    // A picture drawn on every label of a run goes into the PDF once, compressed without loss:
    // at its own resolution when the printer's dots are finer, reduced to them when they are
    // not (0.8 x 0.5 inch at 1200 dpi: 960 x 600).
    void picturesEmbeddedOnce() {
        ItemRows items;
        const QSize sizes[] = {QSize(120, 80), QSize(90, 60), QSize(1600, 1000)};
        for (int i = 0; i < 3; ++i) {
            QImage picture(sizes[i], QImage::Format_RGB32);
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    picture.setPixel(x, y, qRgb(x * 2, y * 3, i * 200));
            items.addRow(QStringList{"PICTURE", QString::number(0.5 + i), "0.5", "0.8", "0.5", "0"}.join('\t'),
                         QString(), QString(), PictureBytes::toCell(PictureBytes::encode(picture)));
        }
        PrintOutcome outcome;
        QFile pdf(printToPdf(items, letterInches(3, 10, 2), &outcome));
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.labels, qint64(60));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        // The object dictionaries are plain text; only the streams are compressed.
        QStringList images;
        static const QRegularExpression image(R"(/Subtype\s*/Image\s*/Width\s+(\d+)\s*/Height\s+(\d+))");
        for (auto it = image.globalMatch(QString::fromLatin1(bytes)); it.hasNext();) {
            const auto m = it.next();
            images << m.captured(1) + "x" + m.captured(2);
        }
        QCOMPARE(images, (QStringList{"120x80", "90x60", "960x600"}));
        QVERIFY(!bytes.contains("/DCTDecode"));
    }

    // Pages continue the running number; rows and columns count while i <= n - 1; no page
    // break after the last page.
    void pagesAndPartialCounts_data() {
        QTest::addColumn<double>("columns");
        QTest::addColumn<double>("rows");
        QTest::addColumn<qint64>("pages");
        QTest::addColumn<qint64>("labels");
        QTest::addColumn<int>("pdfPages");
        QTest::newRow("two sheets of 3x10") << 3.0 << 10.0 << qint64(2) << qint64(60) << 2;
        QTest::newRow("2.5 columns by 3, two sheets") << 2.5 << 3.0 << qint64(2) << qint64(12) << 2;
        QTest::newRow("rows 0") << 3.0 << 0.0 << qint64(1) << qint64(0) << 1;
        QTest::newRow("rows 0.9") << 3.0 << 0.9 << qint64(3) << qint64(0) << 3;
        // Not refused, since the sheet holds no label: its rows must not be walked through.
        QTest::newRow("no columns, 1e300 rows") << 0.0 << 1e300 << qint64(2) << qint64(0) << 2;
        QTest::newRow("no sheets: no job") << 3.0 << 10.0 << qint64(0) << qint64(0) << 0;
        QTest::newRow("negative sheets: no job") << 3.0 << 10.0 << qint64(-4) << qint64(0) << 0;
    }
    void pagesAndPartialCounts() {
        QFETCH(double, columns);
        QFETCH(double, rows);
        QFETCH(qint64, pages);
        QFETCH(qint64, labels);
        QFETCH(int, pdfPages);
        ItemRows items;
        items.addRow(serialRecord("0.25", "0.5", "0"));
        PrintOutcome outcome;
        const QString pdf = printToPdf(items, letterInches(columns, rows, pages), &outcome);
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.labels, labels);
        QCOMPARE(QFile::exists(pdf), pdfPages > 0);
        int printed = 0;
        const auto words = numbersOnly(PdfProbe::words(pdf, &printed));
        QCOMPARE(printed, pdfPages);
        QCOMPARE(qint64(words.size()), labels);
        const qint64 perPage = pages > 0 ? labels / pages : 0;
        for (int i = 0; i < words.size(); ++i) {
            QCOMPARE(words[i].text, QString::number(i));
            QCOMPARE(qint64(words[i].page), i / perPage + 1);
        }
    }

    // Texts print at the size typed, fractions of a point included, and as wide as the preview
    // draws them: twenty "H" measured on the page at ten pixels a point keep the proportions
    // of their sizes, and match the same label drawn the way the preview draws it. Centred
    // texts are measured at that size too, so their ink is centred on the label in both.
    void textsPrintAtTheirSize() {
        const QVector<double> sizes{10, 10.25, 10.5, 10.75, 4.3, 36.5};
        const QString text(20, QLatin1Char('H'));
        ItemRows items;
        QVector<double> baselines;  // points from the label's top
        double y = 0;
        const QVector<double> centred{10.5, 4.3};
        for (int i = 0; i < sizes.size() + centred.size(); ++i) {
            const bool centre = i >= sizes.size();
            const double size = centre ? centred[i - sizes.size()] : sizes[i];
            y += size + 6;
            baselines << y;
            items.addRow(QStringList{"TEXT", "0.05", NumberText::Str(y / 72), NumberText::Str(size), "DejaVu Sans", "0",
                                     "0", "0", "0", centre ? "1" : "0", "0", "0", "0"}
                             .join('\t'),
                         QString(), QString(), centre ? text.left(8) : text);
        }
        PrintLayout layout = letterInches(1, 1, 1);
        layout.geometry.leftMargin = 0.05;
        layout.geometry.topMargin = 0.05;  // the label's origin 3.6 points from the corner
        PrintOutcome outcome;
        const QString pdf = printToPdf(items, layout, &outcome);
        QVERIFY(outcome.ok);
        const QImage page = PdfProbe::renderArea(pdf, 1, 720, QRect(0, 0, 6000, int((y + 20) * 10)));
        QVERIFY(!page.isNull());

        // The label as the preview draws it: ten pixels a point, texts for a screen.
        QImage preview(6000, int((y + 20) * 10), QImage::Format_ARGB32_Premultiplied);
        preview.fill(Qt::white);
        {
            QPainter painter(&preview);
            ImageReductions reductions;
            Graphics g(&painter, installedFonts());
            g.setAntiAliased(true);
            g.setForScreen(&reductions);
            LabelPlacement place;
            place.xScale = place.yScale = 10;
            place.width = layout.geometry.labelWidth;
            place.height = layout.geometry.labelHeight;
            place.unitPixels = 72;
            DrawLabel(items, g, place, nullptr, nullptr);
        }

        // The dark columns' span within the band of a text, in points.
        const auto inkSpan = [](const QImage &image, double top, double bottom) {
            int left = image.width(), right = -1;
            for (int py = std::max(0, int(top * 10)); py < std::min(image.height(), int(bottom * 10)); ++py)
                for (int px = 0; px < image.width(); ++px)
                    if (qGray(image.pixel(px, py)) < 128) {
                        left = std::min(left, px);
                        right = std::max(right, px);
                    }
            return right < left ? QPair<double, double>(0, 0) : QPair<double, double>(left / 10.0, (right + 1) / 10.0);
        };
        const auto band = [&](int i) {
            const double size = i < sizes.size() ? sizes[i] : centred[i - sizes.size()];
            return QPair<double, double>(baselines[i] - size - 2, baselines[i] + 2);
        };
        QVector<double> printed, drawn;
        for (int i = 0; i < sizes.size(); ++i) {
            const auto [top, bottom] = band(i);
            const auto onPaper = inkSpan(page, top + 3.6, bottom + 3.6), inPreview = inkSpan(preview, top, bottom);
            printed << onPaper.second - onPaper.first;
            drawn << inPreview.second - inPreview.first;
        }
        QVERIFY(printed[0] > 100);
        for (int i = 0; i < sizes.size(); ++i) {
            const double wanted = printed[0] * sizes[i] / sizes[0];
            QVERIFY2(
                qAbs(printed[i] / wanted - 1) < 0.005,
                qPrintable(
                    QString("%1 pt: %2 points wide on paper, %3 wanted").arg(sizes[i]).arg(printed[i]).arg(wanted)));
            QVERIFY2(qAbs(drawn[i] / printed[i] - 1) < 0.005,
                     qPrintable(QString("%1 pt: %2 points wide in the preview, %3 on paper")
                                    .arg(sizes[i])
                                    .arg(drawn[i])
                                    .arg(printed[i])));
        }
        // "H" is as wide on both sides of its stems, so its ink centres where its advance does.
        const double middle = 2.625 * 72 / 2;
        for (int i = sizes.size(); i < baselines.size(); ++i) {
            const auto [top, bottom] = band(i);
            const auto onPaper = inkSpan(page, top + 3.6, bottom + 3.6), inPreview = inkSpan(preview, top, bottom);
            const double paperMiddle = (onPaper.first + onPaper.second) / 2 - 3.6;
            const double previewMiddle = (inPreview.first + inPreview.second) / 2;
            QVERIFY2(qAbs(paperMiddle - middle) < 0.15 && qAbs(previewMiddle - middle) < 0.15,
                     qPrintable(QString("centred text at %1 on paper and %2 in the preview, not %3")
                                    .arg(paperMiddle)
                                    .arg(previewMiddle)
                                    .arg(middle)));
        }
    }

    // Markers go over the labels, on every page, with the pen the last item left.
    void markersAfterLabelsWithLastPen() {
        ItemRows items;
        // A filled grey rectangle where the markers cross, then a line of weight 4.
        items.addRow("RECTANGLE\t1\t1\t1.5\t1.5\t1\t0.5\t0.5\t0.5\t1");
        items.addRow("LINE\t0\t0\t0.1\t0\t4\t0\t0\t0");
        PrintLayout layout = letterInches(1, 1, 2);
        layout.geometry.leftMargin = 0;
        layout.geometry.topMargin = 0;
        layout.printMarkers = true;
        PrintOutcome outcome;
        const QString pdf = printToPdf(items, layout, &outcome);
        QVERIFY(outcome.ok);
        int pages = 0;
        PdfProbe::words(pdf, &pages);
        QCOMPARE(pages, 2);
        for (int page = 1; page <= 2; ++page) {
            const QImage img = PdfProbe::renderPage(pdf, page, 72);
            QVERIFY(!img.isNull());
            QCOMPARE(img.width(), 612);
            auto grey = [&](int x, int y) { return qGray(img.pixel(x, y)); };
            // Marker 1 across the page at y 72 and marker 4 down at x 540, 4 points wide.
            QVERIFY(grey(300, 72) < 60);
            QVERIFY(grey(300, 70) < 60 && grey(300, 73) < 60);
            QVERIFY(grey(300, 66) > 200 && grey(300, 78) > 200);
            QVERIFY(grey(540, 300) < 60);
            QVERIFY(grey(72, 720) < 60);
            // Over the grey rectangle (36..144) the marker is black, the rectangle grey beside it.
            QVERIFY(grey(100, 72) < 60);
            QVERIFY(grey(100, 100) > 80 && grey(100, 100) < 180);
        }
    }

    // The settings text reads back exactly.
    void settingsTextRoundTrip_data() {
        QTest::addColumn<int>("paper");
        QTest::addColumn<QSizeF>("custom");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QMarginsF>("margins");
        QTest::addColumn<int>("units");
        QTest::newRow("letter portrait") << int(QPageSize::Letter) << QSizeF() << false << QMarginsF(0, 0, 0, 0)
                                         << int(QPageLayout::Point);
        QTest::newRow("a4 landscape mm") << int(QPageSize::A4) << QSizeF() << true << QMarginsF(3.5, 4.25, 5, 6.125)
                                         << int(QPageLayout::Millimeter);
        QTest::newRow("custom points") << int(QPageSize::Custom) << QSizeF(200.5, 300.25) << false
                                       << QMarginsF(0.1, 0.2, 0.3, 0.4) << int(QPageLayout::Inch);
        QTest::newRow("ledger landscape")
            << int(QPageSize::Ledger) << QSizeF() << true << QMarginsF(18, 18, 18, 18) << int(QPageLayout::Point);
    }
    void settingsTextRoundTrip() {
        QFETCH(int, paper);
        QFETCH(QSizeF, custom);
        QFETCH(bool, landscape);
        QFETCH(QMarginsF, margins);
        QFETCH(int, units);
        QPrinter first(QPrinter::HighResolution);
        first.setOutputFormat(QPrinter::PdfFormat);
        first.setFullPage(true);
        const QPageSize size = paper == int(QPageSize::Custom)
                                   ? QPageSize(custom, QPageSize::Point, QString(), QPageSize::ExactMatch)
                                   : QPageSize(QPageSize::PageSizeId(paper));
        QVERIFY(first.setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                                margins, QPageLayout::Unit(units))));
        const QString text = PrinterSettingsText::Of(first);

        QPrinter second(QPrinter::HighResolution);
        second.setFullPage(true);
        QVERIFY(PrinterSettingsText::Apply(text, second));
        QCOMPARE(PrinterSettingsText::Of(second), text);
        QCOMPARE(second.outputFormat(), QPrinter::PdfFormat);
        const QPageLayout got = second.pageLayout();
        QCOMPARE(got.orientation(), landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        QCOMPARE(got.pageSize().sizePoints(), size.sizePoints());
        QCOMPARE(got.units(), QPageLayout::Unit(units));
        QCOMPARE(got.margins(), margins);
    }

    // A named paper prints the way its orientation says, also Ledger, which Qt defines wider
    // than tall; a typed size prints as typed. The page's corner is where the loop draws from,
    // and the printer's page setup is as it was after the run.
    void pageFollowsOrientation_data() {
        QTest::addColumn<QPageSize>("paper");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QSizeF>("page");
        const QPageSize typed(QSizeF(300, 200), QPageSize::Point, QString(), QPageSize::ExactMatch);
        QTest::newRow("Ledger portrait") << QPageSize(QPageSize::Ledger) << false << QSizeF(792, 1224);
        QTest::newRow("Ledger landscape") << QPageSize(QPageSize::Ledger) << true << QSizeF(1224, 792);
        QTest::newRow("Tabloid landscape") << QPageSize(QPageSize::Tabloid) << true << QSizeF(1224, 792);
        QTest::newRow("Letter portrait") << QPageSize(QPageSize::Letter) << false << QSizeF(612, 792);
        QTest::newRow("Letter landscape") << QPageSize(QPageSize::Letter) << true << QSizeF(792, 612);
        QTest::newRow("typed wide, portrait") << typed << false << QSizeF(300, 200);
        QTest::newRow("typed wide, landscape") << typed << true << QSizeF(200, 300);
    }
    void pageFollowsOrientation() {
        QFETCH(QPageSize, paper);
        QFETCH(bool, landscape);
        QFETCH(QSizeF, page);
        const QPageLayout chosen(paper, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
        const QPageLayout printed = PageAsPrinted(chosen);
        QCOMPARE(printed.fullRect(QPageLayout::Point).size(), page);
        QCOMPARE(printed.pageSize(), paper);

        // A box 10 points in from the left and 20 down, and one as far right and down as the
        // page reaches: both where they are drawn, on a page of the right shape.
        ItemRows items;
        items.addRow("RECTANGLE\t0.25\t0.125\t0.5\t0.25\t1\t0\t0\t0\t1");
        PrintLayout layout;
        layout.geometry.unitPixels = 72;
        layout.geometry.leftMargin = 10 / 72.0;
        layout.geometry.topMargin = 20 / 72.0;
        layout.geometry.columnSpacing = (page.width() - 10 - 36) / 72.0;
        layout.geometry.rowSpacing = (page.height() - 20 - 18) / 72.0;
        layout.columns = 2;
        layout.rows = 2;
        layout.pages = 1;
        const QString path = m_dir.filePath(QString("page%1.pdf").arg(++m_file));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QVERIFY(printer.setPageLayout(chosen));
        QVERIFY(PrintSheets(items, printer, layout, installedFonts()).ok);
        QCOMPARE(printer.pageLayout().orientation(), chosen.orientation());
        QCOMPARE(PdfProbe::mediaBox(path, 1), QRectF(QPointF(0, 0), page));
        const QImage img = PdfProbe::renderPage(path, 1, 72);
        QCOMPARE(img.size(), page.toSize());
        auto dark = [&](double x, double y) { return qGray(img.pixel(int(x), int(y))) < 128; };
        for (const QPointF &corner : {QPointF(10, 20), QPointF(page.width() - 36, page.height() - 18)}) {
            QVERIFY2(dark(corner.x() + 1, corner.y() + 1) && dark(corner.x() + 35, corner.y() + 17) &&
                         !dark(corner.x() - 1, corner.y() + 9) && !dark(corner.x() + 18, corner.y() - 1),
                     qPrintable(QString("no box at %1, %2").arg(corner.x()).arg(corner.y())));
        }
    }

    // Texts as the window keeps them, read by a PDF file printer: a printer's own paper comes
    // back as the paper of that size, and texts of the first form read as they always did.
    void settingsTextPapers_data() {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<int>("id");
        QTest::addColumn<QSizeF>("points");
        QTest::newRow("Qt's key") << "Ledger" << int(QPageSize::Ledger) << QSizeF(1224, 792);
        QTest::newRow("typed") << "custom 200 300 pt" << int(QPageSize::Custom) << QSizeF(200, 300);
        QTest::newRow("printer's key for Letter") << "AnsiA 8.5 11 in" << int(QPageSize::Letter) << QSizeF(612, 792);
        QTest::newRow("printer's own size") << "11x14 792 1008 pt" << int(QPageSize::Custom) << QSizeF(792, 1008);
        QTest::newRow("JIS B5") << "JISB5 182 257 mm" << int(QPageSize::JisB5) << QSizeF(516, 729);
    }
    void settingsTextPapers() {
        QFETCH(QString, paper);
        QFETCH(int, id);
        QFETCH(QSizeF, points);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setFullPage(true);
        QVERIFY(PrinterSettingsText::Apply(
            "Quillet page setup 1\nprinter=\npaper=" + paper + "\norientation=landscape\nmargins=0 0 0 0 pt", printer));
        const QPageLayout got = printer.pageLayout();
        QCOMPARE(int(got.pageSize().id()), id);
        QCOMPARE(QSizeF(got.pageSize().sizePoints()), points);
        QCOMPARE(got.orientation(), QPageLayout::Landscape);
    }

    // A damaged or foreign text changes only what it states properly.
    void settingsTextDamaged() {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QPageSize::A5));
        const QString before = PrinterSettingsText::Of(printer);
        QVERIFY(!PrinterSettingsText::Apply("", printer));
        QVERIFY(!PrinterSettingsText::Apply("paper=A4", printer));
        QCOMPARE(PrinterSettingsText::Of(printer), before);
        QVERIFY(
            PrinterSettingsText::Apply("Quillet page setup 1\nprinter=No Such Printer\npaper=Nonsense\n"
                                       "paper=AnsiA 8.5 -11 in\npaper=AnsiA 8.5 11\n"
                                       "paper=custom -5 nan pt\norientation=sideways\nmargins=1 2 3\n"
                                       "margins=1 2 3 -4 pt",
                                       printer));
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A5);
        QVERIFY(PrinterSettingsText::Apply("Quillet page setup 1\norientation=landscape", printer));
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A5);
    }
};

QTEST_MAIN(TestPrintRun)
#include "tst_printrun.moc"
