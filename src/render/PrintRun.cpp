#include "render/PrintRun.h"

#include "document/ItemRecords.h"
#include "document/ItemRows.h"
#include "document/SetDocument.h"
#include "platform/Graphics.h"
#include "platform/NumberText.h"
#include "platform/PrinterSettingsText.h"
#include "render/LabelRenderer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QScopeGuard>
#include <QPrinter>
#include <QStringList>
#include <algorithm>
#include <cmath>

qint64 LabelsPerSheet(double columns, double rows) { return NumberText::ToInt64(columns * rows); }

qint64 SheetsForLabels(double labels, double columns, double rows) {
    const qint64 perSheet = LabelsPerSheet(columns, rows);
    if (perSheet == 0)
        return 0;
    return NumberText::ToInt64(std::ceil(labels / double(perSheet)));
}

double LabelsAcross(double count) {
    // Indices 0, 1, ... while i <= count - 1.
    if (!(count >= 1))
        return 0;
    return std::floor(count);
}

QString PrintRunRefusal(const PrintLayout &layout) {
    const double perSheet = LabelsAcross(layout.columns) * LabelsAcross(layout.rows);
    if (perSheet > MaxLabelsPerSheet)
        return QStringLiteral(
                   "A sheet of %1 columns and %2 rows is too large to print. "
                   "Please enter at most %3 labels per sheet.")
            .arg(NumberText::Str(layout.columns), NumberText::Str(layout.rows), NumberText::Str(MaxLabelsPerSheet));
    // A sheet that holds no label still costs a page: a count of pages no run may hold is
    // refused however few labels each carries (half a column asks for blank sheets).
    if (layout.pages > 0 && std::max(perSheet, 1.0) * double(layout.pages) > MaxLabelsPerRun)
        return QStringLiteral(
                   "%1 sheets of %2 labels are too many to print at once. "
                   "Please print at most %3 labels at a time.")
            .arg(NumberText::Str(double(layout.pages)), NumberText::Str(perSheet), NumberText::Str(MaxLabelsPerRun));
    return QString();
}

namespace {

void drawMarkers(Graphics &g) {
    // The pen is whatever the last item left: markers are only a guide for lining up the sheet.
    g.drawLine(0, 72, 9999, 72);
    g.drawLine(72, 0, 72, 9999);
    g.drawLine(0, 720, 9999, 720);
    g.drawLine(540, 0, 540, 9999);
}

}  // namespace

PrintOutcome DrawPrintRun(const ItemRows &items, Graphics &g, const PrintLayout &layout,
                          const std::function<bool()> &newPage, ItemBounds *bounds, RenderCache *cache) {
    PrintOutcome outcome;
    if (!PrintRunRefusal(layout).isEmpty()) {
        outcome.ok = false;
        return outcome;
    }
    const SheetGeometry &geo = layout.geometry;
    const double columns = LabelsAcross(layout.columns);
    // A sheet without columns holds no label however many rows it has, and the limits let it
    // through: its rows are not walked (1e300 of them would never end).
    const double rows = columns > 0 ? LabelsAcross(layout.rows) : 0;

    LabelPlacement place;
    place.xScale = 1;
    place.yScale = 1;
    place.width = geo.labelWidth;
    place.height = geo.labelHeight;
    place.unitPixels = geo.unitPixels;

    qint64 n = 0;
    for (qint64 p = 1; p <= layout.pages; ++p) {
        for (double r = 0; r < rows; ++r) {
            for (double c = 0; c < columns; ++c) {
                place.x = (geo.leftMargin - geo.printerLeft) + c * geo.columnSpacing;
                place.y = (geo.topMargin - geo.printerTop) + r * geo.rowSpacing;
                place.labelIndex = n;
                DrawLabel(items, g, place, bounds, cache);
                ++n;
                g.setColor(0, 0, 0);
            }
        }
        g.setColor(0, 0, 0);
        if (layout.printMarkers)
            drawMarkers(g);
        if (p < layout.pages && !newPage()) {
            outcome.ok = false;
            break;
        }
    }
    outcome.labels = n;
    return outcome;
}

QPageLayout PageAsPrinted(const QPageLayout &chosen) {
    const QPageSize paper = chosen.pageSize();
    const QSizeF size = paper.sizePoints();
    if (!paper.isValid() || PrinterSettingsText::IsTypedSize(paper) || size.width() <= size.height())
        return chosen;
    QPageLayout page = chosen;
    page.setOrientation(chosen.orientation() == QPageLayout::Landscape ? QPageLayout::Portrait
                                                                       : QPageLayout::Landscape);
    return page;
}

PrintOutcome PrintSheets(const ItemRows &items, QPrinter &printer, const PrintLayout &layout, const FontIndex &fonts) {
    PrintOutcome outcome;
    if (!PrintRunRefusal(layout).isEmpty()) {
        outcome.ok = false;
        return outcome;
    }
    // No sheets: no job at all, rather than a blank sheet out of the printer.
    if (layout.pages < 1)
        return outcome;
    printer.setFullPage(true);
    const QPageLayout::Orientation chosen = printer.pageLayout().orientation();
    printer.setPageOrientation(PageAsPrinted(printer.pageLayout()).orientation());
    const auto restore = qScopeGuard([&printer, chosen] { printer.setPageOrientation(chosen); });
    QPainter painter;
    if (!painter.begin(&printer)) {
        outcome.ok = false;
        return outcome;
    }
    // One unit is one point from the paper's corner, whatever the printer's resolution.
    const double perPoint = printer.resolution() / 72.0;
    painter.scale(perPoint, perPoint);
    // Pictures go into the PDF as they are, not re-encoded as JPEG: a logo or a barcode
    // picture must not come out with compression artefacts.
    painter.setRenderHint(QPainter::LosslessImageRendering, true);

    Graphics g(&painter, fonts);
    g.setAntiAliased(true);
    // Each picture is decoded once for the whole run, reduced to what the printer's dots show
    // of it, and drawn from that one image, so the PDF embeds it once. The item bounds of
    // printed labels are of no use to anyone (the preview keeps its own), so none are
    // measured.
    RenderCache cache;
    outcome = DrawPrintRun(
        items, g, layout, [&printer] { return printer.newPage(); }, nullptr, &cache);
    if (!painter.end())
        outcome.ok = false;
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        outcome.ok = false;
    return outcome;
}

QString AdvanceSerialRecord(const QString &record, qint64 labels, SerialAdvance *outcome, qint64 *next) {
    using ItemRecords::SerialField::Starting;
    auto result = [outcome](SerialAdvance what) {
        if (outcome)
            *outcome = what;
    };
    result(SerialAdvance::NotSerial);
    const ItemRecord serial(record);
    if (serial.kind() != ItemRecords::Kind::Serial)
        return record;
    // A record cut short before its last field counts from 0, whatever its start field holds.
    const qint64 old =
        serial.fieldCount() >= ItemRecords::SerialField::Count ? NumberText::ToInt64(serial.number(Starting)) : 0;
    const qint64 start = SerialNumberAfter(old, labels);
    if (next)
        *next = start;
    // The record becomes what the file keeps of it, so it never grows past what a save writes
    // whole. More digits may not fit a record that was full: it keeps its start, and a save
    // then still writes it whole.
    const QString advanced = recordForStorage(serial.withField(Starting, QString::number(start)));
    if (!recordFitsFile(advanced)) {
        result(SerialAdvance::NoRoom);
        return record;
    }
    result(SerialAdvance::Advanced);
    return advanced;
}
