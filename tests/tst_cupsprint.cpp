#include <QTimer>
#include <QtTest>

#include "PdfProbe.h"
#include "document/ItemRows.h"
#include "mainwindow/MainWindow.h"
#include "platform/PrinterSettingsText.h"
#include "app/QtPlatform.h"
#include "render/PrintRun.h"
#include "support/InstalledFonts.h"
#include "support/ScriptedPlatform.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

// Prints a sheet through a real CUPS queue (cups-pdf) and measures the PDF that comes out.
// The queue is the one scripts/cups-queue.sh sets up; the test runs that script itself when
// the queue is missing, and skips only when CUPS cannot be started here.
class TestCupsPrint : public QObject {
    Q_OBJECT

    static constexpr const char *Queue = "QuilletPDF";

    static bool queueReady() { return QPrinterInfo::availablePrinterNames().contains(QString(Queue)); }

    // Whether the CUPS scheduler itself knows the queue.
    static bool schedulerHasQueue() {
        QProcess lpstat;
        lpstat.setStandardOutputFile(QProcess::nullDevice());
        lpstat.setStandardErrorFile(QProcess::nullDevice());
        lpstat.start("lpstat", {"-p", Queue});
        return lpstat.waitForFinished(30000) && lpstat.exitStatus() == QProcess::NormalExit && lpstat.exitCode() == 0;
    }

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

    // The queue is shared with whatever else prints here: a job waits behind every job sent
    // before it, of this test or of anyone. Five minutes is far beyond what the queue needs for
    // the jobs of one run of this test, and well inside CTest's guard: a queue that does not
    // get to the test's job fails the test with what the queue holds, instead of holding it up.
    static constexpr int JobDeadlineMs = 5 * 60 * 1000;

    // The scheduler's requests the test makes with ipptool, in files of their own: the ids of
    // the queue's jobs, and one job's state and name (Get-Jobs leaves the name out of a job the
    // scheduler has put away, Get-Job-Attributes reads it back).
    static QString ippRequest(const QString &name) {
        static const QTemporaryDir dir;
        static const bool written = [] {
            const QByteArray head =
                "  GROUP operation-attributes-tag\n"
                "  ATTR charset attributes-charset utf-8\n"
                "  ATTR naturalLanguage attributes-natural-language en\n"
                "  ATTR uri printer-uri $uri\n"
                "  ATTR name requesting-user-name $user\n";
            const QHash<QString, QByteArray> requests{
                {"jobs", "{\n  OPERATION Get-Jobs\n" + head +
                             "  ATTR keyword which-jobs all\n"
                             "  ATTR keyword requested-attributes job-id\n"
                             "  STATUS successful-ok\n  DISPLAY job-id\n}\n"},
                {"job", "{\n  OPERATION Get-Job-Attributes\n" + head +
                            "  ATTR integer job-id $job\n"
                            "  ATTR keyword requested-attributes job-id,job-state,job-state-reasons,job-name\n"
                            "  STATUS successful-ok\n"
                            "  DISPLAY job-state\n  DISPLAY job-state-reasons\n  DISPLAY job-name\n}\n"}};
            for (auto it = requests.begin(); it != requests.end(); ++it) {
                QFile file(dir.filePath(it.key() + ".test"));
                if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
                    return false;
            }
            return true;
        }();
        return written ? dir.filePath(name + ".test") : QString();
    }

    // The queue's address on the scheduler lpstat asks (a local socket's path goes into the
    // host part, escaped).
    static QString queueUri() {
        QProcess lpstat;
        lpstat.start("lpstat", {"-H"});
        QString server = "localhost";
        if (lpstat.waitForFinished(-1) && lpstat.exitStatus() == QProcess::NormalExit && lpstat.exitCode() == 0)
            server = QString::fromLocal8Bit(lpstat.readAllStandardOutput()).trimmed();
        if (server.startsWith('/'))
            server = QString::fromLatin1(QUrl::toPercentEncoding(server));
        return "ipp://" + server + "/printers/" + Queue;
    }

    // The rows of a request's answer (ipptool's CSV, its head left out), each split into its
    // fields; false with `error` saying why when the request failed.
    static bool askScheduler(const QString &request, const QStringList &variables, QList<QStringList> *rows,
                             QString *error) {
        static const QString uri = queueUri();
        const QString file = ippRequest(request);
        if (QStandardPaths::findExecutable("ipptool").isEmpty() || file.isEmpty()) {
            *error = "ipptool (cups-ipp-utils) is needed to follow the test's jobs";
            return false;
        }
        QStringList arguments{"-c", "-T", "30"};
        for (const QString &variable : variables)
            arguments << "-d" << variable;
        QProcess ipptool;
        ipptool.start("ipptool", arguments << uri << file);
        const bool ok =
            ipptool.waitForFinished(-1) && ipptool.exitStatus() == QProcess::NormalExit && ipptool.exitCode() == 0;
        const QString output = QString::fromUtf8(ipptool.readAllStandardOutput());
        if (!ok) {
            *error = QString("ipptool %1 asked for %2: %3 %4")
                         .arg(request, variables.join(' '), output.trimmed(),
                              QString::fromUtf8(ipptool.readAllStandardError()).trimmed());
            return false;
        }
        QStringList lines = output.split('\n', Qt::SkipEmptyParts);
        if (!lines.isEmpty())
            lines.removeFirst();
        for (const QString &line : std::as_const(lines)) {
            // Fields are split at commas outside quotes; a backslash keeps the next character.
            QStringList fields{QString()};
            bool quoted = false;
            for (qsizetype i = 0; i < line.size(); ++i) {
                if (line[i] == '\\' && i + 1 < line.size())
                    fields.last() += line[++i];
                else if (line[i] == '"')
                    quoted = !quoted;
                else if (line[i] == ',' && !quoted)
                    fields << QString();
                else
                    fields.last() += line[i];
            }
            rows->append(fields);
        }
        return true;
    }

    // A job as the scheduler reports it.
    struct Job {
        int id = 0;
        QString state;  // IPP's word: pending, pending-held, processing, ..., completed
        QString reasons;
        QString name;
        QString error;  // why the scheduler could not be asked; the rest is then empty
        QString text() const {
            return error.isEmpty() ? QString("job %1 \"%2\": %3 (%4)").arg(id).arg(name, state, reasons) : error;
        }
    };

    static Job job(int id) {
        Job job;
        job.id = id;
        QList<QStringList> rows;
        if (askScheduler("job", {QString("job=%1").arg(id)}, &rows, &job.error) && rows.size() == 1 &&
            rows[0].size() == 3) {
            job.state = rows[0][0];
            job.reasons = rows[0][1];
            job.name = rows[0][2];
        } else if (job.error.isEmpty()) {
            job.error = QString("the scheduler gave no state of job %1").arg(id);
        }
        return job;
    }

    // The newest job the queue holds or has held, 0 for none; -1 when the scheduler cannot be
    // asked, with `error` saying why. A job sent after this call has a higher id.
    static int newestJob(QString *error = nullptr) {
        QList<QStringList> rows;
        QString failure;
        if (!askScheduler("jobs", {}, &rows, &failure)) {
            if (error)
                *error = failure;
            return -1;
        }
        int newest = 0;
        for (const QStringList &row : std::as_const(rows))
            newest = qMax(newest, row.value(0).toInt());
        return newest;
    }

    // What the queue holds, for a failure's message: its state and the jobs it has not
    // finished, whoever sent them.
    static QString queueState() {
        QString state;
        for (const QStringList &arguments : {QStringList{"-p", Queue}, QStringList{"-o", Queue}}) {
            QProcess lpstat;
            lpstat.setProcessChannelMode(QProcess::MergedChannels);
            lpstat.start("lpstat", arguments);
            lpstat.waitForFinished(-1);
            state += "\nlpstat " + arguments.join(' ') + ":\n" + QString::fromLocal8Bit(lpstat.readAll()).trimmed();
        }
        return state;
    }

    // A job this test sent: the token its name and its PDF's name carry, and the job as the
    // scheduler reported it when it was found (its id 0 and `error` set when it was not).
    struct SentJob {
        QString token;
        Job job;
    };

    // The job this test sent as `token`, which came no earlier than job `firstId` (the newest
    // job before it was sent, plus one): the first job from there on whose name carries it.
    static SentJob sentJob(const QString &token, int firstId) {
        SentJob sent{token, Job()};
        const int newest = newestJob(&sent.job.error);
        for (int id = qMax(firstId, 1); id <= newest; ++id) {
            const Job candidate = job(id);
            if (candidate.name.contains(token)) {
                sent.job = candidate;
                return sent;
            }
        }
        if (newest >= 0)
            sent.job.error =
                QString("no job named after %1 among the jobs %2 to %3").arg(token).arg(firstId).arg(newest);
        return sent;
    }

    // The finished PDF of `sent`, or why there is none. The job is followed by its id until it
    // has ended: cups-pdf has written the file then. A job canceled or aborted, and one not
    // ended within JobDeadlineMs, fail at once, with what the queue holds.
    struct Output {
        QString pdf;
        QString failure;
    };
    static Output waitForOutput(const QString &folder, const SentJob &sent, int pages) {
        if (sent.job.id <= 0)
            return {QString(), sent.job.error + queueState()};
        const QDeadlineTimer deadline(JobDeadlineMs);
        Job now = job(sent.job.id);
        while (now.error.isEmpty() && now.state != "completed") {
            if (now.state == "canceled" || now.state == "aborted")
                return {QString(), "the job ended unprinted: " + now.text() + queueState()};
            if (deadline.hasExpired())
                return {QString(), QString("the job has not ended after %1 s: ").arg(JobDeadlineMs / 1000) +
                                       now.text() + queueState()};
            QTest::qWait(200);
            now = job(sent.job.id);
        }
        if (!now.error.isEmpty())
            return {QString(), now.error + queueState()};
        QStringList found;
        for (const QFileInfo &f : QDir(folder).entryInfoList({"*" + sent.token + "*.pdf"}, QDir::Files)) {
            int count = 0;
            PdfProbe::words(f.absoluteFilePath(), &count);
            if (count == pages)
                return {f.absoluteFilePath(), QString()};
            found << QString("%1 (%2 pages)").arg(f.fileName()).arg(count);
        }
        return {QString(), QString("%1 ended, but %2 holds no PDF of %3 pages named after it%4")
                               .arg(now.text(), folder)
                               .arg(pages)
                               .arg(found.isEmpty() ? QString() : ": only " + found.join(", "))};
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

    // The dark box of `pdf`'s page 1 inside `area` (points from the top-left corner), measured
    // at four pixels a point; empty when the area holds nothing dark.
    static QRectF darkBox(const QString &pdf, const QRectF &area) {
        const double px = 4;
        const QRect pixels(int(area.x() * px), int(area.y() * px), int(area.width() * px), int(area.height() * px));
        const QImage img = PdfProbe::renderArea(pdf, 1, 288, pixels);
        int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.constScanLine(y)[x] < 128) {
                    x0 = qMin(x0, x);
                    y0 = qMin(y0, y);
                    x1 = qMax(x1, x);
                    y1 = qMax(y1, y);
                }
        if (x1 < 0)
            return QRectF();
        return QRectF(QPointF((pixels.x() + x0) / px, (pixels.y() + y0) / px),
                      QPointF((pixels.x() + x1 + 1) / px, (pixels.y() + y1 + 1) / px));
    }

    // A page of `paper` the way `orientation` says: portrait taller than wide, landscape wider.
    static QSizeF orientedSize(const QPageSize &paper, QPageLayout::Orientation orientation) {
        const QSizeF s = paper.sizePoints();
        const double shortSide = qMin(s.width(), s.height()), longSide = qMax(s.width(), s.height());
        return orientation == QPageLayout::Landscape ? QSizeF(longSide, shortSide) : QSizeF(shortSide, longSide);
    }

    static QPageSize queuePaper(const QString &key) {
        const QList<QPageSize> papers = QPrinterInfo::printerInfo(Queue).supportedPageSizes();
        for (const QPageSize &paper : papers)
            if (paper.key() == key)
                return paper;
        return QPageSize();
    }

    // The papers printed through the queue: US and ISO sizes, Ledger (which Qt defines wider
    // than tall) and Tabloid (the same sheet the other way round), papers the queue names in
    // its own way (ANSI A for Letter, 11 x 14 which Qt has no name for), an envelope, and two
    // whose size the queue and Qt disagree on.
    inline static const QStringList PaperKeys = {"Letter", "Legal", "Ledger", "Tabloid", "AnsiA", "11x14",
                                                 "A4",     "A5",    "ISOB5",  "Env10",   "RA4",   "JISB5"};
    QHash<QString, SentJob> m_paperJobs;  // data tag of papersThroughQueue: its job

    // The boxes of the paper test, in points from the page's top-left corner: 36 x 18, the
    // first 36 in from the left and 24 down, the last 60 in from the right and 48 up from the
    // bottom, so that no turn or mirror of the page maps them onto each other.
    static QVector<QRectF> boxesOf(const QSizeF &page) {
        return {QRectF(36, 24, 36, 18), QRectF(page.width() - 96, 24, 36, 18), QRectF(36, page.height() - 66, 36, 18),
                QRectF(page.width() - 96, page.height() - 66, 36, 18)};
    }

    // Sends the job of every row of papersThroughQueue: page setup's choice kept as text, the
    // text applied to the printer of the print command, and the boxes printed on it.
    void sendPaperJobs() {
        ItemRows items;
        items.addRow("RECTANGLE\t0.25\t0.125\t0.5\t0.25\t1\t0\t0\t0\t1");
        const QString stamp = QString("%1x%2").arg(getpid()).arg(QDateTime::currentMSecsSinceEpoch());
        int firstId = newestJob() + 1;
        for (const QString &key : PaperKeys) {
            const QPageSize paper = queuePaper(key);
            if (!paper.isValid())
                continue;
            for (const bool landscape : {false, true}) {
                const auto orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
                const QSizeF page = orientedSize(paper, orientation);
                PrintLayout layout;
                layout.geometry.unitPixels = 72;
                layout.geometry.leftMargin = 36 / 72.0;
                layout.geometry.topMargin = 24 / 72.0;
                layout.geometry.columnSpacing = (page.width() - 36 - 60 - 36) / 72.0;
                layout.geometry.rowSpacing = (page.height() - 24 - 48 - 18) / 72.0;
                layout.geometry.labelWidth = 0.5;
                layout.geometry.labelHeight = 0.25;
                layout.columns = 2;
                layout.rows = 2;
                layout.pages = 1;

                QPrinter chosen(QPrinter::HighResolution);
                chosen.setFullPage(true);
                chosen.setPrinterName(Queue);
                if (!chosen.setPageLayout(QPageLayout(paper, orientation, QMarginsF())))
                    continue;
                QPrinter printer(QPrinter::HighResolution);
                printer.setFullPage(true);
                if (!PrinterSettingsText::Apply(PrinterSettingsText::Of(chosen), printer))
                    continue;
                const QString tag = key + (landscape ? " landscape" : " portrait");
                const QString token = QString("QuilletPaper%1%2x%3").arg(key, landscape ? "L" : "P", stamp);
                printer.setDocName(token);
                if (PrintSheets(items, printer, layout, installedFonts()).ok) {
                    const SentJob sent = sentJob(token, firstId);
                    firstId = qMax(firstId, sent.job.id + 1);
                    m_paperJobs.insert(tag, sent);
                }
            }
        }
    }

private slots:
    void initTestCase() {
        if (!queueReady()) {
            QProcess::execute("bash", {QString(QUILLET_SOURCE_DIR) + "/scripts/cups-queue.sh"});
            // A queue the scheduler has just added may take a moment to be offered; where the
            // script could not add it, init() skips at once.
            if (schedulerHasQueue())
                QTRY_VERIFY_WITH_TIMEOUT(queueReady(), 10000);
        }
    }

    void init() {
        if (!queueReady())
            QSKIP(
                "CUPS cannot be started here or has no QuilletPDF queue (cups-pdf); "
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

    // Every paper page setup offers for the queue, in either orientation, comes back from the
    // settings text as the same paper of the queue, and the print run lays it out the way the
    // orientation says.
    void everyPaperOfTheQueue() {
        const QList<QPageSize> papers = QPrinterInfo::printerInfo(Queue).supportedPageSizes();
        QVERIFY(papers.size() > 10);
        QStringList wrong;
        for (const QPageSize &paper : papers) {
            for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
                // What page setup leaves on its printer, and the text the window keeps of it.
                QPrinter chosen(QPrinter::HighResolution);
                chosen.setFullPage(true);
                chosen.setPrinterName(Queue);
                QVERIFY(chosen.setPageLayout(QPageLayout(paper, orientation, QMarginsF())));
                const QString text = PrinterSettingsText::Of(chosen);
                // What a print command makes of that text.
                QPrinter printer(QPrinter::HighResolution);
                printer.setFullPage(true);
                QVERIFY(PrinterSettingsText::Apply(text, printer));
                const QPageLayout page = PageAsPrinted(printer.pageLayout());
                const QSizeF full = page.fullRect(QPageLayout::Point).size();
                const QSizeF expected = orientedSize(paper, orientation);
                if (printer.printerName() != Queue || page.pageSize().key() != paper.key() ||
                    qAbs(full.width() - expected.width()) > 0.01 || qAbs(full.height() - expected.height()) > 0.01)
                    wrong << QString("%1 %2 comes out as %3 %4 x %5")
                                 .arg(paper.key(), orientation == QPageLayout::Landscape ? "landscape" : "portrait",
                                      page.pageSize().key())
                                 .arg(full.width())
                                 .arg(full.height());
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    }

    // Page setup opened again shows the page it was given, and OK keeps it: Qt's dialog by
    // itself opens a CUPS printer at the printer's default paper.
    void pageSetupKeepsPage_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("Ledger landscape") << "Ledger" << true;
        QTest::newRow("AnsiA portrait") << "AnsiA" << false;
        QTest::newRow("11x14 landscape") << "11x14" << true;
        QTest::newRow("typed size") << QString() << false;
    }
    void pageSetupKeepsPage() {
        QFETCH(QString, key);
        QFETCH(bool, landscape);
        const QPageSize paper = key.isEmpty()
                                    ? QPageSize(QSizeF(300, 200), QPageSize::Point, QString(), QPageSize::ExactMatch)
                                    : queuePaper(key);
        QVERIFY(paper.isValid());
        QPrinter printer(QPrinter::HighResolution);
        printer.setFullPage(true);
        printer.setPrinterName(Queue);
        const QPageLayout given(paper, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                QMarginsF(10, 12, 14, 16), QPageLayout::Point);
        QVERIFY(printer.setPageLayout(given));
        QTimer::singleShot(0, [] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->accept();
        });
        QtPlatform qt;
        QVERIFY(qt.pageSetupDialog(nullptr, printer));
        const QPageLayout got = printer.pageLayout();
        if (key.isEmpty())
            QVERIFY(PrinterSettingsText::IsTypedSize(got.pageSize()));
        else
            QCOMPARE(got.pageSize().key(), key);
        QCOMPARE(got.orientation(), given.orientation());
        const QRectF full = got.fullRect(QPageLayout::Point), expected = given.fullRect(QPageLayout::Point);
        QVERIFY2(qAbs(full.width() - expected.width()) < 0.05 && qAbs(full.height() - expected.height()) < 0.05,
                 qPrintable(QString("page %1 x %2").arg(full.width()).arg(full.height())));
        const QMarginsF margins = got.margins(QPageLayout::Point);
        QVERIFY2(qAbs(margins.left() - 10) < 0.05 && qAbs(margins.top() - 12) < 0.05 &&
                     qAbs(margins.right() - 14) < 0.05 && qAbs(margins.bottom() - 16) < 0.05,
                 qPrintable(QString("margins %1 %2 %3 %4")
                                .arg(margins.left())
                                .arg(margins.top())
                                .arg(margins.right())
                                .arg(margins.bottom())));
    }

    // Papers of the queue printed through it in both orientations: a 2 x 2 sheet of black boxes
    // whose last box reaches close to the far corner. The sheet that comes out is the paper as
    // the queue defines it; a page whose shape differs is turned on it a quarter turn to the
    // left (the queue's landscape turn), so its top runs down the sheet's left edge. Every box
    // lands within a point of its place, measured from the page's top-left corner. The jobs
    // are all sent with the first row, so the queue works through them while rows wait.
    void papersThroughQueue_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("landscape");
        for (const QString &key : PaperKeys) {
            QTest::newRow(qPrintable(key + " portrait")) << key << false;
            QTest::newRow(qPrintable(key + " landscape")) << key << true;
        }
    }
    void papersThroughQueue() {
        QFETCH(QString, key);
        QFETCH(bool, landscape);
        if (!PdfProbe::toolsAvailable())
            QSKIP("poppler-utils (pdftotext, pdftoppm, pdfinfo) are not installed");
        if (m_paperJobs.isEmpty())
            sendPaperJobs();
        const QPageSize paper = queuePaper(key);
        if (!paper.isValid())
            QSKIP(qPrintable("the queue offers no paper " + key));
        QVERIFY2(m_paperJobs.contains(QTest::currentDataTag()), "the job was not sent");
        const QSizeF page = orientedSize(paper, landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        const Output output = waitForOutput(outputFolder(), m_paperJobs.value(QTest::currentDataTag()), 1);
        QVERIFY2(output.failure.isEmpty(), qPrintable(output.failure));
        const QString pdf = output.pdf;
        const auto removePdf = qScopeGuard([&] { QFile::remove(pdf); });

        // The sheet: the paper as the queue defines it (to the point the queue rounds it to).
        // Where the queue's sheet differs from Qt's size of the paper, CUPS centres Qt's page
        // on it, and nothing in Qt tells the program the queue's size.
        if (key == "RA4")
            QEXPECT_FAIL("", "Qt takes RA4 (609 x 864 points) for 8.5 x 12 inches (612 x 864)", Abort);
        if (key == "JISB5")
            QEXPECT_FAIL("", "the queue's JIS B5 is 518 x 727 points, Qt's 516 x 729", Abort);
        const QRectF media = PdfProbe::mediaBox(pdf, 1);
        const QSizeF sheet = paper.sizePoints();
        QVERIFY2(qAbs(media.width() - sheet.width()) <= 1.5 && qAbs(media.height() - sheet.height()) <= 1.5,
                 qPrintable(QString("sheet %1 x %2, expected %3 x %4")
                                .arg(media.width())
                                .arg(media.height())
                                .arg(sheet.width())
                                .arg(sheet.height())));
        const bool turned = (media.width() > media.height()) != (page.width() > page.height());

        for (const QRectF &box : boxesOf(page)) {
            // Where the box lies on the sheet: turned left, the page's (x, y) is at
            // (y, sheet height - x).
            const QRectF expected =
                turned ? QRectF(box.top(), media.height() - box.right(), box.height(), box.width()) : box;
            const QRectF found = darkBox(pdf, expected.adjusted(-6, -6, 6, 6));
            QVERIFY2(!found.isEmpty() && qAbs(found.left() - expected.left()) <= 1 &&
                         qAbs(found.top() - expected.top()) <= 1 && qAbs(found.right() - expected.right()) <= 1 &&
                         qAbs(found.bottom() - expected.bottom()) <= 1,
                     qPrintable(QString("box at %1,%2 of the page: %3,%4 .. %5,%6 on the sheet, "
                                        "expected %7,%8 .. %9,%10")
                                    .arg(box.left())
                                    .arg(box.top())
                                    .arg(found.left())
                                    .arg(found.top())
                                    .arg(found.right())
                                    .arg(found.bottom())
                                    .arg(expected.left())
                                    .arg(expected.top())
                                    .arg(expected.right())
                                    .arg(expected.bottom())));
        }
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
        const int firstId = newestJob() + 1;
        const PrintOutcome outcome = PrintSheets(items, printer, layout, installedFonts());
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.labels, qint64(60));

        const QString folder = outputFolder();
        const Output output = waitForOutput(folder, sentJob(token, firstId), 2);
        QVERIFY2(output.failure.isEmpty(), qPrintable(output.failure));
        const QString pdf = output.pdf;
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
                const auto across = runs(
                    img.width(), [&](int x) { return grey(x, y); }, 230);
                QCOMPARE(across.size(), 3);
                for (int c = 0; c < 3; ++c) {
                    const double left = (0.1875 + c * 2.75) * 72, right = left + 2.625 * 72;
                    QVERIFY2(qAbs(across[c].first / px - left) <= 0.5 && qAbs(across[c].second / px - right) <= 0.5,
                             qPrintable(QString("page %1 label %2,%3: %4..%5, expected %6..%7")
                                            .arg(page)
                                            .arg(r)
                                            .arg(c)
                                            .arg(across[c].first / px)
                                            .arg(across[c].second / px)
                                            .arg(left)
                                            .arg(right)));
                }
                // Down the first column, right of the text: the box's top and bottom edges.
                const int x = int((0.1875 * 72 + 170) * px);
                const int y0 = int((top - 4) * px), y1 = int((top + 68) * px);
                const auto down = runs(
                    y1 - y0, [&](int i) { return grey(x, y0 + i); }, 230);
                QCOMPARE(down.size(), 1);
                QVERIFY2(qAbs((y0 + down[0].first) / px - top) <= 0.5 &&
                             qAbs((y0 + down[0].second) / px - (top + 63)) <= 0.5,
                         qPrintable(QString("page %1 row %2: %3..%4, expected %5..%6")
                                        .arg(page)
                                        .arg(r)
                                        .arg((y0 + down[0].first) / px)
                                        .arg((y0 + down[0].second) / px)
                                        .arg(top)
                                        .arg(top + 63)));
            }

            // The 72-point "H" of the first label: its cap height is that of the font at 72
            // points, and its baseline sits 0.9 inch below the label's top.
            QFont font("DejaVu Sans");
            font.setPixelSize(72);
            const double capHeight = QFontMetricsF(font).capHeight();
            const double stemX = (0.1875 + 1.5) * 72 + 0.15 * 72;  // inside the left stem
            const int sx = int(stemX * px);
            const int ys = int(36 * px), ye = int(108 * px);
            const auto stem = runs(
                ye - ys, [&](int i) { return grey(sx, ys + i); }, 100);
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
        const int firstId = newestJob() + 1;
        QVERIFY(PrintSheets(items, printer, layout, installedFonts()).ok);
        const Output output = waitForOutput(outputFolder(), sentJob(token, firstId), 1);
        QVERIFY2(output.failure.isEmpty(), qPrintable(output.failure));
        const QString pdf = output.pdf;
        const auto removePdf = qScopeGuard([&] { QFile::remove(pdf); });
        const QImage img = PdfProbe::renderPage(pdf, 1, 144);
        QVERIFY(!img.isNull());
        auto grey = [&](int x, int y) { return qGray(img.pixel(x, y)); };
        // The box: 72..216 across and 144..216 down the landscape page.
        if (img.width() > img.height()) {
            QVERIFY(qAbs(img.width() - 595 * 2) <= 4 && qAbs(img.height() - 420 * 2) <= 4);
            const auto across = runs(
                img.width(), [&](int x) { return grey(x, 2 * 180); }, 128);
            QCOMPARE(across.size(), 1);
            QVERIFY(qAbs(across[0].first / 2.0 - 72) <= 0.5 && qAbs(across[0].second / 2.0 - 216) <= 0.5);
        } else {
            // The queue feeds the sheet portrait and turns the page a quarter turn: the
            // landscape page's top runs down the sheet's left edge.
            QVERIFY(qAbs(img.width() - 420 * 2) <= 4 && qAbs(img.height() - 595 * 2) <= 4);
            const double sheetHeight = img.height() / 2.0;
            const auto across = runs(
                img.width(), [&](int x) { return grey(x, int(2 * (sheetHeight - 144))); }, 128);
            const auto down = runs(
                img.height(), [&](int y) { return grey(2 * 180, y); }, 128);
            QCOMPARE(across.size(), 1);
            QCOMPARE(down.size(), 1);
            QVERIFY2(qAbs(across[0].first / 2.0 - 144) <= 0.5 && qAbs(across[0].second / 2.0 - 216) <= 0.5 &&
                         qAbs(down[0].first / 2.0 - (sheetHeight - 216)) <= 0.5 &&
                         qAbs(down[0].second / 2.0 - (sheetHeight - 72)) <= 0.5,
                     qPrintable(QString("box at %1..%2 across, %3..%4 down")
                                    .arg(across[0].first / 2.0)
                                    .arg(across[0].second / 2.0)
                                    .arg(down[0].first / 2.0)
                                    .arg(down[0].second / 2.0)));
        }
    }

    // Jobs printed from design windows carry the designs' names, so the queue writes each
    // design's job to a file of its own instead of the second over the first.
    void windowJobsNamedAfterDesigns() {
        if (!PdfProbe::toolsAvailable())
            QSKIP("poppler-utils (pdftotext, pdftoppm) are not installed");
        ScriptedPlatform sp;
        const QString stamp = QString("%1x%2").arg(getpid()).arg(QDateTime::currentMSecsSinceEpoch());
        QStringList pdfs;
        const auto removePdfs = qScopeGuard([&] {
            for (const QString &pdf : pdfs)
                QFile::remove(pdf);
        });
        for (const QString &design : {"QuilletJobOne" + stamp, "QuilletJobTwo" + stamp}) {
            MainWindow w;
            w.openDocument(QDir::temp().filePath(design + ".set"));  // bound to a file not written yet
            w.EditColumns()->setText("1");
            w.EditRows()->setText("1");
            w.EditLabelWidth()->setText("2");
            w.EditLabelHeight()->setText("1");
            w.itemRows()->addRow("RECTANGLE\t1\t0.5\t2\t1\t1\t0\t0\t0\t1");
            sp.pageSetupAnswers << ScriptedPlatform::accept();
            sp.printAnswers << [](QPrinter &printer) {
                printer.setPrinterName(Queue);
                return true;
            };
            const int firstId = newestJob() + 1;
            w.PrintButton()->click();
            const Output output = waitForOutput(outputFolder(), sentJob(design, firstId), 1);
            QVERIFY2(output.failure.isEmpty(), qPrintable(output.failure));
            pdfs << output.pdf;
        }
        QCOMPARE(pdfs.size(), 2);
        QVERIFY(pdfs[0] != pdfs[1]);
        QVERIFY(QFile::exists(pdfs[0]));
    }
};

QTEST_MAIN(TestCupsPrint)
#include "tst_cupsprint.moc"
