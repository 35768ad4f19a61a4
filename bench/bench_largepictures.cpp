// Opening and printing designs of 1, 4 and 16 flat 8000 x 8000 pictures (256 MB each once
// decoded, about 200 KB each in the file), each drawn 1 x 0.8 inch, 4 x 4 to a 4.25 x 3.5 inch
// label, six labels to a Letter sheet. Each run happens in a process of its own, so its peak
// memory (the whole process's, Qt included) is its own:
//
//   bench_largepictures                  writes the designs into a temporary folder, runs each
//                                        case, prints a table
//   bench_largepictures --write DIR      only writes the designs, into DIR (pictures1.set,
//                                        pictures4.set, pictures16.set)
//   bench_largepictures open FILE        opens FILE in a shown design window as File > Open does
//                                        (read, list, paint the preview); prints
//                                        "wall_seconds cpu_seconds maxrss_kb"
//   bench_largepictures print FILE [PDF] prints one sheet of FILE to a PDF as "Print Labels"
//                                        does; prints "wall_seconds cpu_seconds maxrss_kb pdf_bytes"

#include "app/App.h"
#include "document/ItemRows.h"
#include "document/SetDocument.h"
#include "mainwindow/MainWindow.h"
#include "platform/HeapTuning.h"
#include "platform/PictureBytes.h"
#include "render/PrintRun.h"
#include "support/InstalledFonts.h"
#include "support/ScriptedPlatform.h"

#include "ProcessUsage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

#include <array>
#include <cstdio>

namespace {

constexpr int kColumns = 4;
constexpr double kLabelWidth = 4.25, kLabelHeight = 3.5;

// The CRC of a PNG chunk (ISO 3309, over its type and data).
quint32 pngCrc(const QByteArray &bytes) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (const char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// The same pixels with a comment of their own after the header chunk: bytes no other picture
// of the design has (so no cache can take one picture for another), made without encoding
// 256 MB of pixels again.
QByteArray withComment(const QByteArray &png, int n) {
    const QByteArray body = QByteArray("tEXtComment") + '\0' + "picture " + QByteArray::number(n);
    char length[4], crc[4];
    qToBigEndian<quint32>(quint32(body.size() - 4), length);
    qToBigEndian<quint32>(pngCrc(body), crc);
    const int afterHeader = 8 + 25;  // the signature, then IHDR: length, type, 13 bytes, CRC
    return png.left(afterHeader) + QByteArray(length, 4) + body + QByteArray(crc, 4) + png.mid(afterHeader);
}

bool writeDesign(const QString &path, const QByteArray &png, int pictures) {
    SetDocument doc;
    doc.topMargin = doc.leftMargin = QStringLiteral("0");
    doc.columnSpacing = QString::number(kLabelWidth);
    doc.rowSpacing = QString::number(kLabelHeight);
    doc.columns = QStringLiteral("2");
    doc.rowCount = QStringLiteral("3");
    doc.labelWidth = QString::number(kLabelWidth);
    doc.labelHeight = QString::number(kLabelHeight);
    doc.xScale = doc.yScale = QStringLiteral("1");
    doc.printerLeft = doc.printerTop = QStringLiteral("0");
    for (int i = 0; i < pictures; ++i) {
        const double x = 0.6 + 1.05 * (i % kColumns), y = 0.5 + 0.85 * (i / kColumns);
        doc.rows.append(
            {QStringLiteral("PICTURE\t%1\t%2\t1\t0.8\t0").arg(x).arg(y), PictureBytes::toCell(withComment(png, i))});
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && writeSetDocument(file, doc);
}

int writeDesigns(const QDir &dir) {
    QImage flat(8000, 8000, QImage::Format_RGB32);
    flat.fill(qRgb(70, 130, 180));
    const QByteArray png = PictureBytes::encode(flat);
    flat = QImage();
    if (png.isEmpty())
        return 1;
    for (int n : {1, 4, 16})
        if (!writeDesign(dir.filePath(QStringLiteral("pictures%1.set").arg(n)), png, n))
            return 1;
    return 0;
}

// File > Open: read the design into a shown window, list its rows, paint the list and preview.
int openOnce(const QString &file) {
    ScriptedPlatform platform;
    App application;
    application.quitWhenLastWindowCloses = false;
    QCoreApplication::processEvents();
    const double cpuStart = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    MainWindow *window = application.NewDocument();
    window->LoadSettings(file);
    window->PopulateListBox();
    QCoreApplication::processEvents();
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%.3f %.3f %ld\n", seconds, cpuSeconds() - cpuStart, maxRssKb());
    window->markUnchangedForTest();
    return window->itemRows()->count() > 0 ? 0 : 1;
}

// "Print Labels" of one sheet: the design read as the window reads it, printed to a PDF.
int printOnce(const QString &file, const QString &pdf) {
    QFile in(file);
    SetDocument doc;
    if (!in.open(QIODevice::ReadOnly) || !readSetDocument(in, doc).complete)
        return 1;
    ItemRows items;
    for (const SetDocument::Row &row : std::as_const(doc.rows))
        items.addRow(row.record, QString(), QString(), row.payload);
    doc = SetDocument();
    PrintLayout layout;
    SheetGeometry &geo = layout.geometry;
    geo.unitPixels = 72.0;
    geo.columnSpacing = kLabelWidth;
    geo.rowSpacing = kLabelHeight;
    geo.labelWidth = kLabelWidth;
    geo.labelHeight = kLabelHeight;
    layout.columns = 2;
    layout.rows = 3;
    layout.pages = 1;
    const double cpuStart = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    const PrintOutcome outcome = PrintSheets(items, printer, layout, installedFonts());
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!outcome.ok || outcome.labels != 6)
        return 1;
    std::printf("%.3f %.3f %ld %lld\n", seconds, cpuSeconds() - cpuStart, maxRssKb(),
                static_cast<long long>(QFileInfo(pdf).size()));
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    KeepLargeBlocksInHeap();  // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QStringList args = qapp.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("--write"))
        return writeDesigns(QDir(args[2]));
    if (args.size() >= 3 && args[1] == QLatin1String("open"))
        return openOnce(args[2]);
    if (args.size() >= 3 && args[1] == QLatin1String("print")) {
        QTemporaryDir dir;
        return printOnce(args[2], args.size() >= 4 ? args[3] : dir.filePath(QStringLiteral("bench.pdf")));
    }

    QTemporaryDir temporary;
    const QDir dir(temporary.path());
    if (writeDesigns(dir) != 0)
        return 1;
    QTextStream out(stdout);
    out << "pictures  what     wall s    CPU s   peak MB   PDF MB\n";
    for (int n : {1, 4, 16})
        for (const char *what : {"open", "print"}) {
            QProcess child;
            child.start(qapp.applicationFilePath(),
                        {QString::fromLatin1(what), dir.filePath(QStringLiteral("pictures%1.set").arg(n))});
            if (!child.waitForFinished(-1) || child.exitCode() != 0) {
                out << n << " " << what << ": failed\n";
                continue;
            }
            const QStringList f = QString::fromUtf8(child.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
            if (f.size() < 3)
                continue;
            out << QString("%1  %2 %3 %4 %5 %6\n")
                       .arg(n, 8)
                       .arg(QString::fromLatin1(what), -6)
                       .arg(f[0].toDouble(), 9, 'f', 2)
                       .arg(f[1].toDouble(), 8, 'f', 2)
                       .arg(f[2].toDouble() / 1024.0, 9, 'f', 1)
                       .arg(f.size() > 3 ? QString::number(f[3].toDouble() / 1e6, 'f', 2) : QStringLiteral("-"), 8);
            out.flush();
        }
    return 0;
}
