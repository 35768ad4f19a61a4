// Print runs of 30, 3,000 and 30,000 labels (1, 100 and 1,000 sheets of 3 x 10) of a design
// with a text, a serial number, a rectangle, a circle, a line and a picture, into PDF files;
// and runs of a design with three 6000 x 4000 pictures (an ordinary camera's size).
// Reports wall time, peak memory and PDF size of each run. Each run happens in a process of
// its own so that its peak memory is its own:
//
//   bench_print                        runs the small design and prints a table
//   bench_print photos                 the same for the design with three large pictures
//   bench_print [photos] LABELS [PDF]  one run (used by the above); prints
//                                      "wall_seconds cpu_seconds maxrss_kb pdf_bytes"

#include "document/ItemRows.h"
#include "platform/PictureBytes.h"
#include "render/PrintRun.h"
#include "platform/HeapTuning.h"
#include "support/InstalledFonts.h"

#include "ProcessUsage.h"

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

QString pictureCell() {
    // A 256 x 256 picture with some structure, so it does not compress to nothing.
    QImage image(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, (x * y) & 0xff));
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 8));
    p.drawEllipse(40, 40, 176, 176);
    p.end();
    return PictureBytes::toCell(PictureBytes::encode(image));
}

void fillDesign(ItemRows &items) {
    const QString t("\t");
    items.addRow(
        QStringList{"TEXT", "0.15", "0.3", "12", "DejaVu Sans", "0", "0", "0", "0.5019607843137255", "0", "1", "0", "0"}
            .join(t),
        QString(), QString(), "Quillet sample label");
    items.addRow(QStringList{"SERIAL", "0.15", "0.65", "14", "DejaVu Sans Mono", "0", "0.5", "0", "0", "0", "0", "0",
                             "0", "0", "", "1000", "No. 00000"}
                     .join(t));
    items.addRow(QStringList{"RECTANGLE", "1.3125", "0.5", "2.5", "0.9", "1", "0", "0", "0", "0"}.join(t));
    items.addRow(QStringList{"CIRCLE", "1.6", "0.45", "0.3", "0.3", "1", "0.8", "0.2", "0.2", "1"}.join(t));
    items.addRow(QStringList{"LINE", "0.15", "0.75", "1.8", "0.75", "0.5", "0", "0", "1"}.join(t));
    items.addRow(QStringList{"PICTURE", "2.2", "0.5", "0.6", "0.6", "0"}.join(t), QString(), QString(), pictureCell());
}

// A 6000 x 4000 picture of plain bands and a circle: as large as a camera's photo once
// decoded, but quick to encode, so the benchmark does not spend its time making its input.
QString photoCell(QRgb background) {
    QImage image(6000, 4000, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    for (int band = 0; band < 8; ++band)
        p.fillRect(0, band * 500, 6000, 120, QColor::fromHsv(band * 45, 200, 230));
    p.setPen(QPen(Qt::black, 40));
    p.drawEllipse(1000, 500, 4000, 3000);
    p.end();
    return PictureBytes::toCell(PictureBytes::encode(image));
}

// The three pictures side by side on a 2.625 x 1 inch label, each 0.8 x 0.53 inch.
void fillPhotoDesign(ItemRows &items) {
    const QString t("\t");
    const QRgb backgrounds[] = {qRgb(250, 240, 220), qRgb(220, 240, 250), qRgb(230, 250, 220)};
    for (int i = 0; i < 3; ++i)
        items.addRow(QStringList{"PICTURE", QString::number(0.45 + i * 0.86), "0.5", "0.8", "0.53", "0"}.join(t),
                     QString(), QString(), photoCell(backgrounds[i]));
}

// Forgets the peak so far, so that the peak reported is that of the run and not of making
// its pictures (the process keeps what it holds now in the count).
void resetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

int runOnce(bool photos, qint64 labels, const QString &pdf) {
    ItemRows items;
    photos ? fillPhotoDesign(items) : fillDesign(items);
    PrintLayout layout;
    SheetGeometry &geo = layout.geometry;
    geo.unitPixels = 72.0;
    geo.leftMargin = 0.1875;
    geo.topMargin = 0.5;
    geo.columnSpacing = 2.75;
    geo.rowSpacing = 1;
    geo.labelWidth = 2.625;
    geo.labelHeight = 1;
    layout.columns = 3;
    layout.rows = 10;
    layout.pages = SheetsForLabels(double(labels), layout.columns, layout.rows);

    resetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    const PrintOutcome outcome = PrintSheets(items, printer, layout, installedFonts());
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuStart;
    if (!outcome.ok || outcome.labels != labels) {
        std::fprintf(stderr, "run failed: %lld labels\n", static_cast<long long>(outcome.labels));
        return 1;
    }
    std::printf("%.3f %.3f %ld %lld\n", seconds, cpu, maxRssKb(), static_cast<long long>(QFileInfo(pdf).size()));
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    KeepLargeBlocksInHeap();  // as the program does
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool photos = args.size() >= 2 && args[1] == QLatin1String("photos");
    if (photos)
        args.removeAt(1);
    if (args.size() >= 2) {
        QTemporaryDir dir;
        const QString pdf = args.size() >= 3 ? args[2] : dir.filePath("bench.pdf");
        return runOnce(photos, args[1].toLongLong(), pdf);
    }

    QTextStream out(stdout);
    out << "labels    sheets   wall s    CPU s   peak MB   PDF MB   ms/label\n";
    const QList<qint64> runs = photos ? QList<qint64>{30, 3000} : QList<qint64>{30, 3000, 30000};
    for (qint64 labels : runs) {
        QStringList childArgs{QString::number(labels)};
        if (photos)
            childArgs.prepend(QStringLiteral("photos"));
        QProcess child;
        child.start(app.applicationFilePath(), childArgs);
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            out << labels << ": failed: " << child.readAllStandardError() << "\n";
            return 1;
        }
        const QStringList f = QString::fromUtf8(child.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
        if (f.size() < 4)
            return 1;
        out << QString("%1 %2 %3 %4 %5 %6 %7\n")
                   .arg(labels, 6)
                   .arg(labels / 30, 9)
                   .arg(f[0].toDouble(), 9, 'f', 3)
                   .arg(f[1].toDouble(), 8, 'f', 3)
                   .arg(f[2].toDouble() / 1024.0, 9, 'f', 1)
                   .arg(f[3].toDouble() / 1e6, 8, 'f', 2)
                   .arg(f[0].toDouble() * 1000 / double(labels), 10, 'f', 2);
        out.flush();
    }
    return 0;
}
