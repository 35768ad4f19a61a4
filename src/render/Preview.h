#pragma once
// The design window's preview of one label: the view scale, the painting through an
// off-screen picture, the double-click detection and the hit test over the item bounds of
// the latest painting. Everything here works without a window, so tests and benchmarks drive
// it directly.

#include <QSize>
#include <QString>
#include <QtGlobal>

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

// Picture pixels per label point of the off-screen picture: ten, unless the visible part of a
// very large label would need more pixels than the budget allows.
constexpr double PreviewPixelsPerPoint = 10.0;
// Pixels of the off-screen picture at most (four bytes each).
constexpr qint64 PreviewPixelBudget = 8'000'000;

struct PreviewPaint {
    bool drawn = false;
    double pixelsPerPoint = PreviewPixelsPerPoint;  // the factor the bounds were recorded at
    QSize picture;                                   // size of the off-screen picture made
};

// Paints the label into `canvas`, whose visible area is `canvasSize` pixels, at `scale` canvas
// pixels per point. The label is drawn into a fresh off-screen picture at ten pixels per point
// (fewer for a label too large for the budget), framed with a one-pixel black outline, and
// shown scaled with its top-left corner at the canvas's (0, 0); the label's edges are then
// framed again one device pixel wide, so the outline stays visible at every scale. Only the
// part of the label the canvas can show is drawn. Item bounds go to `bounds`, in the picture's
// pixels. Nothing is drawn when the label's width, height or unitPixels is 0, or its picture
// would be smaller than one pixel.
PreviewPaint PaintPreview(QPainter &canvas, QSize canvasSize, const ItemRows &rows, double labelWidth,
                          double labelHeight, double unitPixels, double scale, ItemBounds &bounds,
                          RenderCache *cache);

// Whether a click at (x, y) and tick `now` is the second click of a double click after the
// remembered click (all limits inclusive; the distance is up to 5 pixels on each axis).
bool IsDoubleClick(qint64 now, qint64 x, qint64 y, qint64 lastTicks, qint64 lastX, qint64 lastY,
                   qint64 intervalTicks);

// The row whose bounds hold the canvas point (x, y) at view `scale`, when the bounds were
// recorded at `pixelsPerPoint`: the lowest such row below `rowCount`, or -1 for none.
int PreviewHitTest(double x, double y, double scale, double pixelsPerPoint, const ItemBounds &bounds,
                   int rowCount);
