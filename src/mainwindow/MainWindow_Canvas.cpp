#include "mainwindow/MainWindow.h"

#include <QLineEdit>
#include <QPaintDevice>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>

#include "document/ItemRows.h"
#include "mainwindow/PreviewCanvas.h"
#include "platform/Graphics.h"
#include "desktop/DesktopServices.h"
#include "render/Preview.h"

// The label preview: painting, view scale, double-click hit test, DrawLabel and item bounds.

void MainWindow::PaintTheCanvas(Graphics &g) {
    // The label as the fields describe it now. The geometry properties stay as the last
    // ReadGUIValues left them: painting records only what it drew (previewBounds).
    const SheetGeometry sheet = geometryFromFields();
    const QPaintDevice *device = g.painter()->device();
    const QSize shown = device ? QSize(device->width(), device->height()) : Canvas1()->size();
    const LabelView view{sheet.labelWidth, sheet.labelHeight, sheet.unitPixels,
                         ViewScale::Factor(EditViewScale()->text()), CanvasPixelRatio(*g.painter())};
    const PreviewPaint painted =
        PaintPreview(*g.painter(), shown, *m_itemRows, view, previewBounds, &m_renderCache, &Canvas1()->previewCache());
    if (painted.drawn)
        m_previewPixelsPerPoint = painted.pixelsPerPoint;
}

void MainWindow::Canvas1_Paint(QPainter &p) {
    Graphics g(&p);
    g.setAntiAliased(true);
    PaintTheCanvas(g);
}

bool MainWindow::Canvas1_MouseDown(int, int) { return true; }

// A second click soon after and near the first opens the editor of the item under it, the
// lowest row first (the item drawn first, underneath the others).
void MainWindow::Canvas1_MouseUp(int x, int y) {
    DesktopServices &services = desktop();
    const qint64 now = services.ticks();
    if (IsDoubleClick(now, x, y, lastClickTicks, lastClickX, lastClickY, services.doubleClickTicks())) {
        const int row = PreviewHitTest(x, y, ViewScale::Factor(EditViewScale()->text()), m_previewPixelsPerPoint,
                                       previewBounds, m_itemRows->count());
        if (row >= 0) {
            // The first click stays remembered, so a third click soon after opens another.
            DisplayEditWindow(row);
            return;
        }
    }
    lastClickTicks = now;
    lastClickX = x;
    lastClickY = y;
}

void MainWindow::EditViewScale_TextChange() {}

// The slider follows the typed scale without writing back into the field, which may hold a
// fraction ("150.5") or a value beyond the slider's range.
void MainWindow::EditViewScale_KeyUp(const QString &) {
    Canvas1()->update();
    const QSignalBlocker quiet(Slider1());
    Slider1()->setValue(ViewScale::SliderValue(EditViewScale()->text()));
}

void MainWindow::Slider1_ValueChanged() {
    EditViewScale()->setText(QString::number(Slider1()->value()));
    Canvas1()->update();
}

// Draws this design's label with the geometry properties as the last ReadGUIValues left them.
// Neither the preview nor printing comes here: both draw through the renderer themselves
// (render/Preview, render/PrintRun). The bounds it records go to drawBounds, apart from the
// preview's, so the hit test always sees the latest preview painting.
void MainWindow::DrawLabel(Graphics &g, double x, double y, double xScale, double yScale, double width, double height,
                           qint64 labelIndex) {
    LabelPlacement place;
    place.x = x;
    place.y = y;
    place.xScale = xScale;
    place.yScale = yScale;
    place.width = width;
    place.height = height;
    place.labelIndex = labelIndex;
    place.unitPixels = unitPixels;
    ::DrawLabel(*m_itemRows, g, place, &drawBounds, &m_renderCache);
}

void MainWindow::SetItemBounds(qint64 row, qint64 x1, qint64 y1, qint64 x2, qint64 y2) {
    // Rows are what DrawLabel records; an index far past them would only allocate.
    if (row < 0 || (row >= m_itemRows->count() && row >= drawBounds.size()))
        return;
    drawBounds.SetItemBounds(int(row), x1, y1, x2, y2);
}
