#include "mainwindow/PreviewCanvas.h"

#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>

#include "desktop/DesktopServices.h"
#include "document/ItemRows.h"
#include "render/PreviewPainter.h"

PreviewCanvas::PreviewCanvas(QWidget *parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void PreviewCanvas::setRows(const ItemRows *rows) {
    if (m_rows)
        disconnect(m_rows, nullptr, this, nullptr);
    m_rows = rows;
    // The preview follows the rows, whoever changed them (an editor's write, its Cancel of a
    // just-added row, a load, a Cut).
    if (rows) {
        connect(rows, &QAbstractItemModel::dataChanged, this, [this] { update(); });
        connect(rows, &QAbstractItemModel::rowsInserted, this, [this] { update(); });
        connect(rows, &QAbstractItemModel::rowsRemoved, this, [this] { update(); });
        connect(rows, &QAbstractItemModel::modelReset, this, [this] { update(); });
    }
    update();
}

void PreviewCanvas::setRenderCache(RenderCache *cache) {
    m_renderCache = cache;
    update();
}

void PreviewCanvas::setView(const LabelView &view) {
    m_view = view;
    update();
}

void PreviewCanvas::paintEvent(QPaintEvent *) {
    if (!m_rows)
        return;
    QPainter p(this);
    paintPreview(p);
}

void PreviewCanvas::paintPreview(QPainter &p) {
    if (!m_rows)
        return;
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QPaintDevice *device = p.device();
    const QSize shown = device ? QSize(device->width(), device->height()) : size();
    LabelView view = m_view;
    view.devicePixelRatio = CanvasPixelRatio(p);
    const PreviewPaint painted = PaintPreview(p, shown, *m_rows, view, m_bounds, m_renderCache, &m_previewCache);
    if (painted.drawn)
        m_boundsPixelsPerPoint = painted.pixelsPerPoint;
}

void PreviewCanvas::mousePressEvent(QMouseEvent *event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void PreviewCanvas::mouseReleaseEvent(QMouseEvent *event) {
    // A release counts only after a press of the left button on the canvas.
    if (m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        const QPoint at = event->position().toPoint();
        clicked(at.x(), at.y());
    }
    event->accept();
}

// A second click soon after and near the first activates the item under it, at the view scale
// the canvas shows now, over the item bounds of its latest paint.
void PreviewCanvas::clicked(int x, int y) {
    DesktopServices &services = desktop();
    const qint64 now = services.ticks();
    if (IsDoubleClick(now, x, y, m_lastClickTicks, m_lastClickX, m_lastClickY, services.doubleClickTicks())) {
        const int row =
            PreviewHitTest(x, y, m_view.scale, m_boundsPixelsPerPoint, m_bounds, m_rows ? m_rows->count() : 0);
        if (row >= 0) {
            // The first click stays remembered, so a third click soon after activates another.
            emit itemActivated(row);
            return;
        }
    }
    m_lastClickTicks = now;
    m_lastClickX = x;
    m_lastClickY = y;
}
