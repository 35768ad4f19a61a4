#pragma once
// The design window's preview of one label: the view scale, the painting through an
// off-screen picture, the double-click detection and the hit test over the item bounds of
// the latest painting. Everything here works without a window, so tests and benchmarks drive
// it directly.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include "platform/Graphics.h"

class ItemRows;
class RenderCache;
class QPainter;
struct ItemBounds;

namespace ViewScale {

constexpr int SliderMinimum = 0;
constexpr int SliderMaximum = 800;

// The view scale factor of the field's text: its lenient parse, limited to 10 .. 800 percent,
// divided by 100. An empty field or one that is not a number shows at 10 %.
double Factor(const QString &fieldText);

// The slider value for the field's text: the integer part of its lenient parse, limited to
// the slider's range.
int SliderValue(const QString &fieldText);

}  // namespace ViewScale

// Pixels per label point of the item bounds the hit test compares clicks with, whatever the
// resolution the label is drawn at; also the finest resolution the label is drawn at.
constexpr double PreviewPixelsPerPoint = 10.0;
// Pixels per point the label is drawn at, at least: a coarser picture is drawn at a multiple of
// its resolution and averaged down.
constexpr double MinimumDrawingResolution = 2.0;
// Pixels of the off-screen picture at most (four bytes each).
constexpr qint64 PreviewPixelBudget = 8'000'000;

struct PreviewPaint {
    bool drawn = false;
    double pixelsPerPoint = PreviewPixelsPerPoint;  // the factor the bounds were recorded at
    double picturePixelsPerPoint = 0;               // the resolution the picture was drawn at
    QSize picture;                                  // size of the off-screen picture
    QSize drawing;                                  // of the finer one averaged into it, if any
    bool redrawn = false;                           // drawn anew, not taken from the cache
};

// What the preview keeps between paints of one canvas: the label as last drawn, with what it
// was drawn from, and for each row (known by its stable id) its item bounds with the cells they
// were measured from and the pixels of the picture its drawing touched. A paint measures only
// the rows whose cells changed or that are new; it draws the label again only when a row, the
// label's geometry, the view scale, the device pixel ratio or the part of the label the canvas
// shows has changed, and where only a few rows changed, were added or went, only the pixels
// they touched before and touch now.
class PreviewCache {
public:
    void clear();
    int pictureDraws() const { return m_pictureDraws; }  // pictures drawn whole since made
    int partDraws() const { return m_partDraws; }        // parts of pictures drawn since made
    int rowMeasures() const { return m_rowMeasures; }    // rows measured since made
    int reductionCount() const { return m_reductions.reductions(); }

private:
    friend class PreviewPainter;  // one paint, step by step (Preview.cpp)
    struct Row {
        quint64 id = 0;           // the row's stable id: rows are matched by it, wherever they moved
        QString record, payload;  // the cells measured; held, so their buffers stay ours
        bool measured = false;
        bool recorded = false;  // whether drawing the row records bounds (its kind is known)
        qint64 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool inked = false;  // whether `ink` is known for the kept picture
        QRect ink;           // the pixels of the kept picture drawing the row touched
    };
    QVector<Row> m_rows;
    double m_measuredWidth = 0, m_measuredUnit = 0;  // the geometry the rows were measured at
    bool m_measured = false;

    QImage m_picture;
    ImageReductions m_reductions;  // pictures as small as the label shows them
    double m_width = 0, m_height = 0, m_unit = 0, m_resolution = 0;
    int m_pictureDraws = 0, m_partDraws = 0, m_rowMeasures = 0;
};

// Paints the label into `canvas`, whose visible area is `canvasSize` pixels, at `scale` canvas
// pixels per point. The label is drawn, with smoothing, into an off-screen picture at the
// resolution the canvas shows it (the view scale times the device pixel ratio, at most ten
// pixels per point, fewer for a label too large for the budget), framed with a one-pixel black
// outline, and shown with its top-left corner at the canvas's (0, 0); the label's edges are
// then framed again one device pixel wide, so the outline stays visible at every scale. Only
// the part of the label the canvas can show is drawn. Item bounds go to `bounds`, at ten
// pixels per point. Nothing is drawn when the label's width, height or unitPixels is 0, or its
// ten-to-a-point picture would be smaller than one pixel. With a `previewCache` the picture
// and the bounds are kept for the next paint.
PreviewPaint PaintPreview(QPainter &canvas, QSize canvasSize, const ItemRows &rows, double labelWidth,
                          double labelHeight, double unitPixels, double scale, ItemBounds &bounds, RenderCache *cache,
                          PreviewCache *previewCache = nullptr);

// Whether a click at (x, y) and tick `now` is the second click of a double click after the
// remembered click (all limits inclusive; the distance is up to 5 pixels on each axis).
bool IsDoubleClick(qint64 now, qint64 x, qint64 y, qint64 lastTicks, qint64 lastX, qint64 lastY, qint64 intervalTicks);

// The row whose bounds hold the canvas point (x, y) at view `scale`, when the bounds were
// recorded at `pixelsPerPoint`: the lowest such row below `rowCount`, or -1 for none.
int PreviewHitTest(double x, double y, double scale, double pixelsPerPoint, const ItemBounds &bounds, int rowCount);
