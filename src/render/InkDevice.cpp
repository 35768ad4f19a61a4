/*
 * Records, instead of drawing, where each primitive a QPainter hands the engine would put pixels,
 * as one growing device rectangle. Each draw call turns its shape into a bounding rectangle in
 * painter units; addStroked widens it for the current pen, and add maps it through the current
 * transform, pads it and unites it into m_ink. Only pen and transform changes are tracked, so
 * state reaching updateState is what all later calls rely on. InkDevice supplies image-like
 * metrics so fonts resolve as on a picture.
 */
#include "render/InkDevice.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QTextItem>
#include <QVector>
#include <algorithm>
#include <cmath>

// Only the flags marked dirty carry valid values, so each one is read only when its flag is set.
void InkEngine::updateState(const QPaintEngineState &state) {
    const QPaintEngine::DirtyFlags dirty = state.state();
    if (dirty & QPaintEngine::DirtyTransform)
        m_transform = state.transform();
    if (dirty & QPaintEngine::DirtyPen)
        m_pen = state.pen();
}

// A curve never leaves the hull of its control points, so their rectangle is a cheap bound that
// may exceed the drawn curve.
void InkEngine::drawPath(const QPainterPath &path) { addStroked(path.controlPointRect()); }

void InkEngine::drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) {
    const QRectF r = QPolygonF(QVector<QPointF>(points, points + count)).boundingRect();
    addStroked(r, mode == PolylineMode);
}

void InkEngine::drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) {
    QPolygonF polygon;
    for (int i = 0; i < count; ++i)
        polygon << QPointF(points[i]);
    addStroked(polygon.boundingRect(), mode == PolylineMode);
}

void InkEngine::drawRects(const QRectF *rects, int count) {
    for (int i = 0; i < count; ++i)
        addStroked(rects[i]);
}

void InkEngine::drawRects(const QRect *rects, int count) {
    for (int i = 0; i < count; ++i)
        addStroked(QRectF(rects[i]));
}

// A line's endpoints give a rectangle that may have zero width or height; it is flagged open like
// a polyline.
void InkEngine::drawLines(const QLineF *lines, int count) {
    for (int i = 0; i < count; ++i)
        addStroked(QRectF(lines[i].p1(), lines[i].p2()).normalized(), true);
}

void InkEngine::drawLines(const QLine *lines, int count) {
    for (int i = 0; i < count; ++i)
        addStroked(QRectF(QPointF(lines[i].p1()), QPointF(lines[i].p2())).normalized(), true);
}

void InkEngine::drawEllipse(const QRectF &r) { addStroked(r.normalized()); }

// A point is a zero-size rectangle at its position, widened by the pen as an open shape.
void InkEngine::drawPoints(const QPointF *points, int count) {
    for (int i = 0; i < count; ++i)
        addStroked(QRectF(points[i], QSizeF(0, 0)), true);
}

// Images ignore the pen: only their target rectangle plus add's antialiasing margin counts.
void InkEngine::drawPixmap(const QRectF &r, const QPixmap &, const QRectF &) { add(r.normalized(), 0); }

void InkEngine::drawImage(const QRectF &r, const QImage &, const QRectF &, Qt::ImageConversionFlags) {
    add(r.normalized(), 0);
}

void InkEngine::drawTiledPixmap(const QRectF &r, const QPixmap &, const QPointF &) { add(r.normalized(), 0); }

// The base engine turns the glyphs into outlines and passes them to drawPath.
void InkEngine::drawTextItem(const QPointF &p, const QTextItem &item) { QPaintEngine::drawTextItem(p, item); }

// A shape's rectangle, widened by how far its pen's stroke can reach: half the pen's width,
// and at a mitred corner up to the miter limit in pen widths.
void InkEngine::addStroked(const QRectF &r, bool open) {
    if (m_pen.style() == Qt::NoPen) {
        add(r, open ? 1 : 0);
        return;
    }
    // A cosmetic or zero-width pen is measured in device pixels, so its margin bypasses the
    // painter units: width 0 gives 1 + 1 = 2 pixels.
    if (m_pen.isCosmetic() || m_pen.widthF() <= 0) {
        add(r, 1 + std::max(1.0, m_pen.widthF()));
        return;
    }
    // Width 3 with miter limit 4 reaches 12 units on each side; below a limit of 2, the factor
    // stays 2.
    const double reach = m_pen.widthF() * std::max(m_pen.miterLimit(), 2.0);
    add(r.adjusted(-reach, -reach, reach, reach), 0);
}

// `r` in the painter's units, plus `devicePixels` and two more for antialiasing and for
// glyphs placed on the pixel grid, on the device.
void InkEngine::add(const QRectF &r, double devicePixels) {
    // A NaN or infinite edge would poison the union, so such a shape is dropped.
    if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.right()) || !std::isfinite(r.bottom()))
        return;
    const double d = devicePixels + 2;
    // A rectangle with no area (a line along an axis) still covers its edge.
    const QRectF device = m_transform.mapRect(r.normalized()).adjusted(-d, -d, d, d);
    // The padding of at least 2 pixels keeps any added rectangle non-null, so null means nothing
    // drawn.
    m_ink = m_ink.isNull() ? device : m_ink.united(device);
}

InkDevice::InkDevice(QSize size) : m_size(size), m_like(1, 1, QImage::Format_ARGB32_Premultiplied) {}

int InkDevice::metric(PaintDeviceMetric m) const {
    switch (m) {
    case PdmWidth: return m_size.width();
    case PdmHeight: return m_size.height();
    // Millimetres follow from pixels and the image's DPI: 960 pixels at 96 dpi give 254 mm.
    case PdmWidthMM: return qRound(m_size.width() * 25.4 / std::max(1, m_like.logicalDpiX()));
    case PdmHeightMM: return qRound(m_size.height() * 25.4 / std::max(1, m_like.logicalDpiY()));
    case PdmNumColors: return 0;
    case PdmDepth: return m_like.depth();
    case PdmDpiX: return m_like.logicalDpiX();
    case PdmDpiY: return m_like.logicalDpiY();
    case PdmPhysicalDpiX: return m_like.physicalDpiX();
    case PdmPhysicalDpiY: return m_like.physicalDpiY();
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    default: return QPaintDevice::metric(m);
    }
}
