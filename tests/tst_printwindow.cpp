#include <QAction>
#include <QtTest>

#include "PdfProbe.h"
#include "document/ItemRecords.h"
#include "document/ItemRows.h"
#include "document/SetDocument.h"
#include "mainwindow/MainWindow.h"
#include "support/ScriptedPlatform.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>

// The three print commands of the design window, with the scripted dialogs: page setup first
// in a new window, cancelling, the number of sheets, the serial advance after a run and what
// the settings text carries from page setup to the print job.
class TestPrintWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_file = 0;

    static QString serialRecord(const QString &start) {
        return QStringList{"SERIAL", "0.25",   "0.5", "12", "Courier",
                           "0",      "0",      "0",   "0",  "0",
                           "0",      "0",      "0",   "0",  "/home/me/Numbers.txt",
                           start,    "No. 000"}
            .join('\t');
    }

    // A window with a 3 x 10 sheet in inches and one serial number starting at `start`.
    static void setUp(MainWindow &w, const QString &start) {
        w.EditColumns()->setText("3");
        w.EditRows()->setText("10");
        w.EditLeftMargin()->setText("0.125");
        w.EditTopMargin()->setText("0.5");
        w.EditColumnSpacing()->setText("2.78125");
        w.EditRowSpacing()->setText("1");
        w.EditLabelWidth()->setText("2.625");
        w.EditLabelHeight()->setText("1");
        w.EditPrinterLeft()->setText("0.25");
        w.EditPrinterTop()->setText("0");
        w.itemRows()->addRow(serialRecord(start));
        w.markUnchangedForTest();
    }

    // The same, with the counts for "Print Labels" and "Increment Serial" ticked.
    static void setUpLabels(MainWindow &w, const QString &columns, const QString &rows, const QString &labels) {
        setUp(w, "100");
        w.EditColumns()->setText(columns);
        w.EditRows()->setText(rows);
        w.NumLabelsToPrintTextField()->setText(labels);
        w.IncrementSerialCheckbox()->setChecked(true);
    }

    QString nextPdf() { return m_dir.filePath(QString("window%1.pdf").arg(++m_file)); }

    // A print dialog answer that prints into `pdf`.
    static ScriptedPlatform::PrinterAnswer toPdf(const QString &pdf) {
        return [pdf](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
    }

    static QString startOf(MainWindow &w) { return w.itemRows()->cell(0, 0).split('\t').value(15); }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        if (!PdfProbe::toolsAvailable())
            QSKIP("poppler-utils (pdftotext, pdftoppm) are not installed");
    }

    // "Print Labels" prints whole sheets; the advance counts every label printed and nothing
    // when no label went out.
    void printLabels_data() {
        QTest::addColumn<QString>("labels");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("newStart");
        QTest::newRow("30 labels") << "30"
                                   << "3"
                                   << "10" << 1 << "130";
        QTest::newRow("31 labels") << "31"
                                   << "3"
                                   << "10" << 2 << "160";
        QTest::newRow("30.5 labels") << "30.5"
                                     << "3"
                                     << "10" << 2 << "160";
        QTest::newRow("0 labels") << "0"
                                  << "3"
                                  << "10" << 0 << "100";
        QTest::newRow("empty field") << ""
                                     << "3"
                                     << "10" << 0 << "100";
        QTest::newRow("rows 0") << "30"
                                << "3"
                                << "0" << 0 << "100";
        QTest::newRow("2.5 columns, 14 labels") << "14"
                                                << "2.5"
                                                << "3" << 2 << "112";
    }
    void printLabels() {
        QFETCH(QString, labels);
        QFETCH(QString, columns);
        QFETCH(QString, rows);
        QFETCH(int, pages);
        QFETCH(QString, newStart);
        ScriptedPlatform sp;
        MainWindow w;
        setUpLabels(w, columns, rows, labels);
        const QString pdf = nextPdf();
        sp.pageSetupAnswers << ScriptedPlatform::accept();
        sp.printAnswers << toPdf(pdf);
        w.PrintLabelsButton()->click();

        // Both dialogs appear even when there is nothing to print.
        QCOMPARE(sp.count("pageSetupDialog"), 1);
        QCOMPARE(sp.count("printDialog"), 1);
        QCOMPARE(sp.count("messageBox"), 0);
        int printed = 0;
        PdfProbe::words(pdf, &printed);
        QCOMPARE(printed, pages);
        QCOMPARE(startOf(w), newStart);
        QCOMPARE(w.isDirty(), pages > 0);
    }

    // "Print Sheet": numbers 100 to 129 row by row, each label at its place with the printer
    // offset taken off; afterwards the start is 130, the rest of the record as stored, and the
    // design dirty.
    void printSheetAdvancesSerial() {
        ScriptedPlatform sp;
        MainWindow w;
        setUp(w, "100");
        w.IncrementSerialCheckbox()->setChecked(true);
        const QString pdf = nextPdf();
        sp.pageSetupAnswers << ScriptedPlatform::accept();
        sp.printAnswers << toPdf(pdf);
        w.PrintButton()->click();

        int pages = 0;
        QVector<PdfProbe::Word> numbers;
        for (const auto &word : PdfProbe::words(pdf, &pages))
            if (word.text.size() == 3 && word.text.toInt() >= 100)
                numbers << word;
        QCOMPARE(pages, 1);
        QCOMPARE(numbers.size(), 30);
        for (int i = 0; i < 30; ++i)
            QCOMPARE(numbers[i].text, QString::number(100 + i));
        // The third label of a row: 0.125 - 0.25 + 2 x 2.78125 = 5.4375 inches, the number a
        // quarter inch into it, after "NO. ".
        const double label3 = 5.4375 * 72;
        QVERIFY(numbers[2].xMin > label3 + 18 && numbers[2].xMin < label3 + 18 + 40);
        QVERIFY(qAbs((numbers[2].xMin - numbers[1].xMin) - 2.78125 * 72) < 0.01);

        QCOMPARE(w.itemRows()->cell(0, 0), serialRecord("130"));
        QVERIFY(w.isDirty());
    }

    // The first print command of a window asks for page setup; cancelling it ends the command
    // without the print dialog, and the next command asks again. An accepted page setup holds.
    void pageSetupFirst() {
        ScriptedPlatform sp;
        MainWindow w;
        setUp(w, "100");
        w.IncrementSerialCheckbox()->setChecked(true);
        QVERIFY(w.pageSetupSettings().isEmpty());

        w.FilePrint()->trigger();
        QCOMPARE(sp.count("pageSetupDialog"), 1);
        QCOMPARE(sp.count("printDialog"), 0);
        QVERIFY(w.pageSetupSettings().isEmpty());

        sp.pageSetupAnswers << ScriptedPlatform::accept();
        w.PrintButton()->click();  // print dialog cancelled: nothing printed, nothing advanced
        QCOMPARE(sp.count("pageSetupDialog"), 2);
        QCOMPARE(sp.count("printDialog"), 1);
        QVERIFY(!w.pageSetupSettings().isEmpty());
        QCOMPARE(startOf(w), QString("100"));
        QVERIFY(!w.isDirty());

        const QString pdf = nextPdf();
        sp.printAnswers << toPdf(pdf);
        w.PrintButton()->click();
        QCOMPARE(sp.count("pageSetupDialog"), 2);
        QCOMPARE(sp.count("printDialog"), 2);
        QCOMPARE(startOf(w), QString("130"));
    }

    // What page setup chose reaches the next page setup and the print job; a cancelled page
    // setup keeps the earlier choice; the settings never touch the dirty flag.
    void pageSetupCarriesToPrintJob() {
        ScriptedPlatform sp;
        MainWindow w;
        setUp(w, "1");
        sp.pageSetupAnswers << [](QPrinter &printer) {
            printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(5, 6, 7, 8),
                                              QPageLayout::Millimeter));
            return true;
        };
        w.FilePageSetup()->trigger();
        const QString chosen = w.pageSetupSettings();
        QVERIFY(chosen.contains("A5"));

        QPageLayout seen;
        sp.pageSetupAnswers << [&seen](QPrinter &printer) {
            seen = printer.pageLayout();
            printer.setPageOrientation(QPageLayout::Portrait);
            return false;
        };
        w.FilePageSetup()->trigger();
        QCOMPARE(w.pageSetupSettings(), chosen);
        QCOMPARE(seen.pageSize().id(), QPageSize::A5);
        QCOMPARE(seen.orientation(), QPageLayout::Landscape);
        QCOMPARE(seen.margins(QPageLayout::Millimeter), QMarginsF(5, 6, 7, 8));

        // The print dialog puts the paper back to the printer's default (as Qt's does for a
        // CUPS printer); the job still prints on page setup's paper.
        const QString pdf = nextPdf();
        sp.printAnswers << [pdf](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            return true;
        };
        w.PrintButton()->click();
        QCOMPARE(sp.count("pageSetupDialog"), 2);
        QVERIFY(!w.isDirty());
        // The page of the PDF is A5 landscape: 595 x 420 points.
        const QImage page = PdfProbe::renderPage(pdf, 1, 72);
        QCOMPARE(page.size(), QSize(595, 420));
    }

    // Counts that would keep the program busy are refused before any dialog; a job that cannot
    // be written is reported and advances nothing.
    void refusedAndFailedRuns_data() {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("labels");
        QTest::addColumn<bool>("unwritable");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("101 x 100 per sheet") << "101"
                                             << "100"
                                             << "1" << false << 0;
        QTest::newRow("1e300 labels") << "3"
                                      << "10"
                                      << "1e300" << false << 0;
        QTest::newRow("two million labels") << "3"
                                            << "10"
                                            << "2000000" << false << 0;
        QTest::newRow("unwritable file") << "3"
                                         << "10"
                                         << "30" << true << 2;
    }
    void refusedAndFailedRuns() {
        QFETCH(QString, columns);
        QFETCH(QString, rows);
        QFETCH(QString, labels);
        QFETCH(bool, unwritable);
        QFETCH(int, dialogs);
        ScriptedPlatform sp;
        MainWindow w;
        setUpLabels(w, columns, rows, labels);
        sp.pageSetupAnswers << ScriptedPlatform::accept();
        sp.printAnswers << toPdf(unwritable ? m_dir.filePath("no/such/folder/x.pdf") : nextPdf());
        w.PrintLabelsButton()->click();
        QCOMPARE(sp.count("pageSetupDialog") + sp.count("printDialog"), dialogs);
        QCOMPARE(sp.count("messageBox"), 1);
        QVERIFY(!sp.lastMessage().isEmpty());
        QCOMPARE(startOf(w), QString("100"));
        QVERIFY(!w.isDirty());
    }

    // "Print Sheet" with an empty rows field: a page with the markers alone, drawn with the
    // context's first pen, and no advance.
    void markersOnlyPage() {
        ScriptedPlatform sp;
        MainWindow w;
        setUp(w, "100");
        w.EditRows()->setText("");
        w.CheckBoxPrintMarkers()->setChecked(true);
        w.IncrementSerialCheckbox()->setChecked(true);
        const QString pdf = nextPdf();
        sp.pageSetupAnswers << ScriptedPlatform::accept();
        sp.printAnswers << toPdf(pdf);
        w.PrintButton()->click();
        int pages = 0;
        QVERIFY(PdfProbe::words(pdf, &pages).isEmpty());
        QCOMPARE(pages, 1);
        const QImage page = PdfProbe::renderPage(pdf, 1, 144);
        QVERIFY(!page.isNull());
        auto grey = [&](double x, double y) { return qGray(page.pixel(int(x * 2), int(y * 2))); };
        QVERIFY(grey(300, 72) < 128 && grey(72, 300) < 128 && grey(300, 720) < 128 && grey(540, 300) < 128);
        QVERIFY(grey(300, 74) > 200 && grey(300, 300) > 200);
        QCOMPARE(startOf(w), QString("100"));
        QVERIFY(!w.isDirty());
    }

    // The print job draws texts in the families the platform lists, as the preview does: a
    // family missing from that list prints in the default family, installed or not.
    void printsInThePlatformsFonts_data() {
        QTest::addColumn<QStringList>("fonts");
        QTest::addColumn<bool>("serif");
        QTest::newRow("listed") << QStringList{"DejaVu Sans", "DejaVu Serif"} << true;
        QTest::newRow("not listed") << QStringList{"DejaVu Sans"} << false;
        // Where two foundries make a family the platform lists it once for each, tagged.
        QTest::newRow("listed with foundry tags")
            << QStringList{"DejaVu Sans", "DejaVu Serif [PfEd]", "DejaVu Serif [UKWN]"} << true;
    }
    void printsInThePlatformsFonts() {
        QFETCH(QStringList, fonts);
        QFETCH(bool, serif);
        ScriptedPlatform sp;
        sp.fonts = fonts;
        MainWindow w;
        setUp(w, "100");
        w.itemRows()->addRow("TEXT\t0.25\t0.5\t12\tDEJAVU SERIF\t0\t0\t0\t0\t0\t0\t0\t0", QString(), QString(),
                             "Serif");
        const QString pdf = nextPdf();
        sp.pageSetupAnswers << ScriptedPlatform::accept();
        sp.printAnswers << toPdf(pdf);
        w.PrintButton()->click();
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // The embedded font's name, outside the compressed streams.
        QCOMPARE(bytes.contains("DejaVuSerif"), serif);
    }

    // A job is named after its design, so that a queue writing each job to a file named
    // after it keeps one file a design.
    void jobNamedAfterDesign_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::newRow("untitled") << QString() << "Untitled";
        QTest::newRow("saved") << "/home/me/Spring Fair.set"
                               << "Spring Fair.set";
        QTest::newRow("saved without a suffix") << "/home/me/labels"
                                                << "labels";
        // A file name may hold control characters; a queue's job list shown in a terminal
        // would pass them on. Each becomes a space, and the rest of the name stays.
        QTest::newRow("line break, escape sequence and bell")
            << "/home/me/Fair\n\x1b[2J\x1b]0;pwned\x07 \u00e9t\u00e9.set"
            << QString::fromUtf8("Fair  [2J ]0;pwned  \u00e9t\u00e9.set");
        QTest::newRow("tab, delete and the C1 controls")
            << QString::fromUtf8("/home/me/a\tb\x7f\u009b31m\u0085c.set") << "a b  31m c.set";
    }
    void jobNamedAfterDesign() {
        QFETCH(QString, file);
        QFETCH(QString, name);
        ScriptedPlatform sp;
        MainWindow w;
        setUp(w, "100");
        if (!file.isEmpty())
            w.openDocument(file);  // bound to it, as a design named on the command line
        const QString pdf = nextPdf();
        QString atDialog;
        sp.pageSetupAnswers << ScriptedPlatform::accept();
        sp.printAnswers << [pdf, &atDialog](QPrinter &printer) {
            atDialog = printer.docName();
            return toPdf(pdf)(printer);
        };
        w.PrintButton()->click();
        QCOMPARE(atDialog, name);
        const QString info = QString::fromUtf8(PdfProbe::run("pdfinfo", {pdf}));
        QCOMPARE(QRegularExpression("^Title:\\s*(.*)$", QRegularExpression::MultilineOption).match(info).captured(1),
                 name);
    }

    // A serial record at the design file's 255 bytes (the longest colour fields, a long font
    // name, the mask typed full, start 99) has no room for 129. The sheet still prints, no
    // serial number advances (not even one that had room), the user is told once which item
    // and why, the design is as it was, and a save keeps the record whole.
    void fullSerialRecordDoesNotAdvance() {
        ScriptedPlatform sp;
        MainWindow w;
        setUpLabels(w, "3", "10", "30");
        const QString worst = ItemRecords::ComponentField(1);  // 1/255, the longest text
        QStringList fields{
            "SERIAL", "0.25", "0.5", "12", "DejaVu Sans Mono Bold Oblique", "0", worst, worst, worst, "0", "0", "0",
            "0",      "0",    "",    "99"};
        const QString head = fields.join('\t') + '\t';
        const QString full = head + "No. " + QString(255 - int(head.size()) - 4, '0');
        QCOMPARE(full.toUtf8().size(), 255);
        w.itemRows()->addRow(full);
        w.markUnchangedForTest();
        const QString pdf = nextPdf();
        sp.pageSetupAnswers << ScriptedPlatform::accept();
        sp.printAnswers << toPdf(pdf);
        w.PrintLabelsButton()->click();

        int pages = 0;
        PdfProbe::words(pdf, &pages);
        QCOMPARE(pages, 1);
        QCOMPARE(sp.count("messageBox"), 1);
        const QString told = sp.lastMessage();
        QVERIFY2(told.contains("item 2 in the list") && told.contains("129") && told.contains("255"), qPrintable(told));
        QCOMPARE(w.itemRows()->cell(0, 0), serialRecord("100"));
        QCOMPARE(w.itemRows()->cell(1, 0), full);
        QVERIFY(!w.isDirty());

        QString file = m_dir.filePath("full.set");
        QVERIFY(w.SaveSettings(file));
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        SetDocument stored;
        QVERIFY(readSetDocument(in, stored).complete);
        QCOMPARE(stored.rows.value(1).record, full);
    }

    // The advance of the window: every serial row, no other row, once.
    void setSerialToNewNumber() {
        ScriptedPlatform sp;
        MainWindow w;
        w.itemRows()->addRow("TEXT\t1\t1\t12\tCourier\t0\t0\t0\t0\t0\t0\t0\t0", QString(), QString(), "Hello");
        w.itemRows()->addRow(serialRecord("12.7"));
        w.itemRows()->addRow(" ");
        w.itemRows()->addRow("serial\t1\t1\t12\tCourier\t0\t0\t0\t0\t0\t0\t0\t0\t1\t/x/Y.txt\t5\t");
        w.markUnchangedForTest();
        w.SetSerialToNewNumber(30);
        QCOMPARE(w.itemRows()->cell(0, 0), QString("TEXT\t1\t1\t12\tCourier\t0\t0\t0\t0\t0\t0\t0\t0"));
        QCOMPARE(w.itemRows()->cell(1, 0), serialRecord("42"));
        QCOMPARE(w.itemRows()->cell(2, 0), QString(" "));
        QCOMPARE(w.itemRows()->cell(3, 0),
                 QString("serial\t1\t1\t12\tCourier\t0\t0\t0\t0\t0\t0\t0\t0\t1\t/x/Y.txt\t35\t"));
        QVERIFY(w.isDirty());

        MainWindow plain;
        plain.itemRows()->addRow("LINE\t0\t0\t1\t1\t1\t0\t0\t0");
        plain.markUnchangedForTest();
        plain.SetSerialToNewNumber(30);
        QVERIFY(!plain.isDirty());
    }
};

QTEST_MAIN(TestPrintWindow)
#include "tst_printwindow.moc"
