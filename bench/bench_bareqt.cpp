// The yardstick for bench_print: a bare Qt loop that prints the same labels (a bold text, a
// serial number, a rectangle, a filled circle, a line and a 256 x 256 picture, 3 x 10 labels on
// each Letter sheet) straight through QPainter into a PDF file, with none of the program's
// records, renderer or drawing context. What bench_print takes beyond this is the program's.
//
//   bench_bareqt LABELS [PDF]   one run; prints "wall_seconds cpu_seconds maxrss_kb pdf_bytes"

#include "platform/HeapTuning.h"

#include "ProcessUsage.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QImage picture() {
    QImage image(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, (x * y) & 0xff));
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 8));
    p.drawEllipse(40, 40, 176, 176);
    p.end();
    return image;
}

}  // namespace

int main(int argc, char **argv) {
    KeepLargeBlocksInHeap();  // as bench_print does
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_bareqt LABELS [PDF]\n");
        return 2;
    }
    const qint64 labels = args[1].toLongLong();
    QTemporaryDir dir;
    const QString pdf = args.size() >= 3 ? args[2] : dir.filePath("bare.pdf");
    const QImage image = picture();

    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setFullPage(true);
    QPainter painter(&printer);
    const double perPoint = printer.resolution() / 72.0;
    painter.scale(perPoint, perPoint);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::LosslessImageRendering);
    // Fonts in points on the printer: sizes divided by its resolution, as the program does.
    const double dpi = printer.logicalDpiY();
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPointSizeF(12 * 72.0 / dpi);
    title.setBold(true);
    QFont serial(QStringLiteral("DejaVu Sans Mono"));
    serial.setPointSizeF(14 * 72.0 / dpi);
    for (QFont *font : {&title, &serial})
        font->setHintingPreference(QFont::PreferNoHinting);  // outlines as the program draws them
    const QString titleText = QStringLiteral("Quillet sample label");

    const qint64 pages = (labels + 29) / 30;
    qint64 n = 0;
    for (qint64 page = 0; page < pages; ++page) {
        if (page > 0)
            printer.newPage();
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 3; ++c, ++n) {
                const double x = (0.1875 + c * 2.75) * 72, y = (0.5 + r) * 72;
                painter.setFont(title);
                painter.setPen(QColor(0, 0, 128));
                painter.drawText(QPointF(x + 0.15 * 72, y + 0.3 * 72), titleText);
                painter.setFont(serial);
                painter.setPen(QColor(128, 0, 0));
                painter.drawText(QPointF(x + 0.15 * 72, y + 0.65 * 72),
                                 QStringLiteral("No. %1").arg(1000 + n, 5, 10, QLatin1Char('0')));
                painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(QRectF(x + 0.0625 * 72 + 0.5, y + 0.05 * 72 + 0.5, 2.5 * 72 - 1, 0.9 * 72 - 1));
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(204, 51, 51));
                painter.drawEllipse(QRectF(x + 1.6 * 72, y + 0.45 * 72, 0.3 * 72, 0.3 * 72));
                painter.setPen(QPen(QColor(0, 0, 255), 0.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
                painter.drawLine(QPointF(x + 0.15 * 72, y + 0.75 * 72), QPointF(x + 1.8 * 72, y + 0.75 * 72));
                painter.drawImage(QRectF(x + 1.9 * 72, y + 0.2 * 72, 0.6 * 72, 0.6 * 72), image);
            }
    }
    painter.end();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuStart;
    std::printf("%.3f %.3f %ld %lld\n", seconds, cpu, maxRssKb(), static_cast<long long>(QFileInfo(pdf).size()));
    return n == pages * 30 ? 0 : 1;
}
