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
#include "render/PreviewPainter.h"

// The label preview: painting, view scale and the double-click hit test.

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
