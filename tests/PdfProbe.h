#pragma once
// Reads printed PDF files back for the printing tests with poppler's command-line tools:
// the words with their boxes (pdftotext -bbox, points from the page's top-left corner), the
// page count, a page's MediaBox (pdfinfo), and a page rendered to an image at a chosen
// resolution (pdftoppm).

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

namespace PdfProbe {

struct Word {
    int page = 0;  // from 1
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString text;
};

inline bool toolsAvailable() {
    return !QStandardPaths::findExecutable("pdftotext").isEmpty() &&
           !QStandardPaths::findExecutable("pdftoppm").isEmpty() &&
           !QStandardPaths::findExecutable("pdfinfo").isEmpty();
}

// The tool's output once it has ended, however long a loaded machine makes that (a tool that
// hangs is stopped by CTest's guard); empty when it failed.
inline QByteArray run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QByteArray();
    return p.readAllStandardOutput();
}

// Every word of the file, page by page in reading order; pageCount gets the number of pages.
inline QVector<Word> words(const QString &pdf, int *pageCount = nullptr) {
    const QString xml = QString::fromUtf8(run("pdftotext", {"-bbox", pdf, "-"}));
    QVector<Word> out;
    int page = 0;
    static const QRegularExpression token(
        R"re(<page\b|<word xMin="([^"]+)" yMin="([^"]+)" xMax="([^"]+)" yMax="([^"]+)">([^<]*)</word>)re");
    auto it = token.globalMatch(xml);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(0).startsWith("<page")) {
            ++page;
            continue;
        }
        Word w;
        w.page = page;
        w.xMin = m.captured(1).toDouble();
        w.yMin = m.captured(2).toDouble();
        w.xMax = m.captured(3).toDouble();
        w.yMax = m.captured(4).toDouble();
        w.text = m.captured(5);
        out.append(w);
    }
    if (pageCount)
        *pageCount = page;
    return out;
}

// The MediaBox of page `page` (from 1) in points; empty when it cannot be read.
inline QRectF mediaBox(const QString &pdf, int page) {
    const QString info =
        QString::fromUtf8(run("pdfinfo", {"-box", "-f", QString::number(page), "-l", QString::number(page), pdf}));
    static const QRegularExpression box(R"(Page\s+(\d+)\s+MediaBox:\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+))");
    auto it = box.globalMatch(info);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(1).toInt() == page)
            return QRectF(QPointF(m.captured(2).toDouble(), m.captured(3).toDouble()),
                          QPointF(m.captured(4).toDouble(), m.captured(5).toDouble()));
    }
    return QRectF();
}

// Page `page` (from 1) rendered in grey at `dpi`; a null image when it cannot be rendered.
inline QImage renderPage(const QString &pdf, int page, int dpi) {
    QTemporaryDir dir;
    const QString stem = dir.filePath("page");
    run("pdftoppm", {"-gray", "-r", QString::number(dpi), "-f", QString::number(page), "-l", QString::number(page),
                     "-singlefile", "-png", pdf, stem});
    return QImage(stem + ".png").convertToFormat(QImage::Format_Grayscale8);
}

// The part `area` (pixels at `dpi`, from the page's top-left corner) of page `page` in grey.
inline QImage renderArea(const QString &pdf, int page, int dpi, const QRect &area) {
    QTemporaryDir dir;
    const QString stem = dir.filePath("area");
    run("pdftoppm",
        {"-gray", "-r", QString::number(dpi), "-f", QString::number(page), "-l", QString::number(page), "-x",
         QString::number(area.x()), "-y", QString::number(area.y()), "-W", QString::number(area.width()), "-H",
         QString::number(area.height()), "-singlefile", "-png", pdf, stem});
    return QImage(stem + ".png").convertToFormat(QImage::Format_Grayscale8);
}

}  // namespace PdfProbe
