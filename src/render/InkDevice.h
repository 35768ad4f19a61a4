#pragma once
// Where drawing really lands: a paint device that draws nothing and keeps the device rectangle
// every primitive reaches, pens, text overhang and antialiasing included. The renderer draws a
// row on it exactly as it draws the row on a picture (same code, same fonts, same tab stops,
// same transforms), so the rectangle holds every pixel the row paints there.

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <QRectF>
#include <QSize>
#include <QTransform>

class InkEngine : public QPaintEngine {
public:
    InkEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override;
    void drawPath(const QPainterPath &path) override;
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override;
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override;
    void drawRects(const QRectF *rects, int count) override;
    void drawRects(const QRect *rects, int count) override;
    void drawLines(const QLineF *lines, int count) override;
    void drawLines(const QLine *lines, int count) override;
    void drawEllipse(const QRectF &r) override;
    void drawPoints(const QPointF *points, int count) override;
    void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &) override;
    void drawImage(const QRectF &r, const QImage &, const QRectF &, Qt::ImageConversionFlags) override;
    void drawTiledPixmap(const QRectF &r, const QPixmap &, const QPointF &) override;
    // A run of glyphs: drawn as Qt draws text on any device that takes no text of its own, as
    // the outlines of the very glyphs the run holds, each at its place in the run. So the ink
    // is what the glyphs paint, wherever they sit: marks stacked far above or below their
    // letter, marks a fallback font places, slanted and emboldened glyphs of a style the font
    // lacks. The outlines arrive in drawPath.
    void drawTextItem(const QPointF &p, const QTextItem &item) override;

    void clear() { m_ink = QRectF(); }
    // The device rectangle reached since the last clear(); null when nothing was drawn.
    QRectF ink() const { return m_ink; }

private:
    void addStroked(const QRectF &r, bool open = false);
    void add(const QRectF &r, double devicePixels);
    QTransform m_transform;
    QPen m_pen;
    QRectF m_ink;
};

class InkDevice : public QPaintDevice {
public:
    // A device of `size` pixels at the resolution of an image, so fonts come out at the size
    // they have on the picture.
    explicit InkDevice(QSize size);
    ~InkDevice() override = default;
    QPaintEngine *paintEngine() const override { return &m_engine; }
    InkEngine &engine() const { return m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override;

private:
    QSize m_size;
    QImage m_like;
    mutable InkEngine m_engine;
};
