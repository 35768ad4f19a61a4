// The renderer, the preview and the print loop drawing the rows of any design with its sheet
// geometry, however absurd: no crash, no hang and no unbounded allocation; drawing with the
// design's cache records the same item bounds as drawing without one, and the hit test only
// ever names a row of the design.
//
// Input: the bytes of a set document (layout in src/document/SetDocument.h). What the reader
// got through is used as the design window would: the rows, and the sheet fields read as the
// window reads them (units popup, margins, label size, printer offsets, columns and rows); the
// x and y scale fields give the drawing scales and the y scale field the preview's view scale.

#include "FuzzSupport.h"

#include "document/ItemRows.h"
#include "document/SetDocument.h"
#include "document/SheetGeometry.h"
#include "platform/Graphics.h"
#include "platform/NumberText.h"
#include "render/LabelRenderer.h"
#include "render/Preview.h"
#include "render/PreviewPainter.h"
#include "render/PrintRun.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

using NumberText::Val;

namespace {

// Labels times rows drawn by one print run here at most: a sheet of thousands of labels of
// many rows is slow to draw, not wrong, and the preview and a single label cover the rows.
constexpr double kMaxPrintedDraws = 2000;

QString describe(const ItemBounds &b, int i) {
    return QStringLiteral("row %1: %2 %3 %4 %5").arg(i).arg(b.x1[i]).arg(b.y1[i]).arg(b.x2[i]).arg(b.y2[i]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    Fuzz::needGui();
    // Resolve the installed fonts once, before any input, as the program does at its first
    // drawing.
    QImage warm(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&warm);
    Graphics g(&painter);
    g.setTextFont(QStringLiteral("DEJAVU SANS"));
    g.drawString(QStringLiteral("Quillet"), 0, 8, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SetDocument doc;
    {
        QBuffer buffer;
        buffer.setData(Fuzz::bytes(data, size));
        buffer.open(QIODevice::ReadOnly);
        readSetDocument(buffer, doc);
    }
    ItemRows rows;
    for (const SetDocument::Row &row : std::as_const(doc.rows)) {
        const int i = rows.addRow(row.record);
        rows.setCell(i, ItemRows::PayloadCell, row.payload);
    }

    SheetGeometry geo;
    geo.unitPixels = popupIndexFromText(doc.units, 2) == 0 ? Units::PointsPerInch : Units::PointsPerCmGeometry;
    geo.leftMargin = Val(doc.leftMargin);
    geo.topMargin = Val(doc.topMargin);
    geo.columnSpacing = Val(doc.columnSpacing);
    geo.rowSpacing = Val(doc.rowSpacing);
    geo.labelWidth = Val(doc.labelWidth);
    geo.labelHeight = Val(doc.labelHeight);
    geo.printerLeft = Val(doc.printerLeft);
    geo.printerTop = Val(doc.printerTop);

    // One label, as a print run places it, without and with a cache: the same bounds.
    LabelPlacement place;
    place.x = geo.leftMargin - geo.printerLeft;
    place.y = geo.topMargin - geo.printerTop;
    place.xScale = Val(doc.xScale);
    place.yScale = Val(doc.yScale);
    place.width = geo.labelWidth;
    place.height = geo.labelHeight;
    place.labelIndex = NumberText::ToInt64(Val(doc.rowCount));
    place.unitPixels = geo.unitPixels;
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    ItemBounds uncached, cached;
    RenderCache cache;
    {
        QPainter painter(&image);
        Graphics g(&painter);
        g.setAntiAliased(true);
        DrawLabel(rows, g, place, &uncached, nullptr);
        DrawLabel(rows, g, place, &cached, &cache);
        DrawLabel(rows, g, place, &cached, &cache);
    }
    FUZZ_CHECK(uncached.size() == cached.size(),
               QStringLiteral("%1 and %2 bounds").arg(uncached.size()).arg(cached.size()));
    for (int i = 0; i < uncached.size(); ++i)
        FUZZ_CHECK(uncached.x1[i] == cached.x1[i] && uncached.y1[i] == cached.y1[i] && uncached.x2[i] == cached.x2[i] &&
                       uncached.y2[i] == cached.y2[i],
                   describe(uncached, i) + QStringLiteral(", cached ") + describe(cached, i));

    // The preview on a small canvas, and clicks on it.
    {
        QImage canvasImage(8, 8, QImage::Format_ARGB32_Premultiplied);
        canvasImage.fill(Qt::white);
        QPainter canvas(&canvasImage);
        ItemBounds bounds;
        const double scale = ViewScale::Factor(doc.yScale);
        const PreviewPaint paint =
            PaintPreview(canvas, canvasImage.size(), rows,
                         LabelView{geo.labelWidth, geo.labelHeight, geo.unitPixels, scale}, bounds, &cache);
        for (const QPointF &click : {QPointF(0, 0), QPointF(3, 4), QPointF(7.5, 7.5)}) {
            const int hit = PreviewHitTest(click.x(), click.y(), scale, paint.pixelsPerPoint, bounds, rows.count());
            FUZZ_CHECK(hit >= -1 && hit < rows.count(), QString::number(hit));
        }
    }

    // One sheet of the print run, with the markers, when it is of a size worth drawing here.
    PrintLayout layout;
    layout.geometry = geo;
    layout.columns = Val(doc.columns);
    layout.rows = Val(doc.rowCount);
    layout.pages = 1;
    layout.printMarkers = true;
    const double draws = LabelsAcross(layout.columns) * LabelsAcross(layout.rows) * qMax(rows.count(), 1);
    if (draws <= kMaxPrintedDraws) {
        QImage page(32, 32, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        QPainter painter(&page);
        Graphics g(&painter);
        const PrintOutcome outcome = DrawPrintRun(
            rows, g, layout, [] { return true; }, nullptr, &cache);
        FUZZ_CHECK(outcome.ok && double(outcome.labels) == LabelsAcross(layout.columns) * LabelsAcross(layout.rows),
                   QStringLiteral("%1 labels").arg(outcome.labels));
    }
    return 0;
}
