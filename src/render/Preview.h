#pragma once
// What the preview of one label is made of, besides its painting: the view scale, the label
// as shown (LabelView), what a canvas keeps between paints (PreviewCache), the double-click
// detection and the hit test over the item bounds of the latest paint. The painting itself,
// through an off-screen picture, is PreviewPainter.h's (PaintPreview). The widget that shows
// the preview holds these values and paints through PaintPreview; everything here works
// without a window, so tests and benchmarks drive it directly.

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include "platform/FontIndex.h"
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

// The label as the preview shows it: its size in sheet units, the points per unit, the view
// scale in canvas pixels per point and the device pixels per canvas pixel of the screen.
struct LabelView {
    double width = 0, height = 0;
    double unitPixels = 0;
    double scale = 1;
    double devicePixelRatio = 1;
};

// The device pixels per pixel of the device `canvas` paints on (1 without a device).
double CanvasPixelRatio(const QPainter &canvas);

// What the preview keeps between paints of one canvas: the label as last drawn, with what it
// was drawn from, and for each row (known by its stable id) its item bounds with the cells they
// were measured from and the pixels its drawing touches. A paint measures only the rows whose
// cells changed or that are new; it draws the label again only when a row, the label's
// geometry, the view scale, the device pixel ratio, the fonts or the part of the label the
// canvas shows has changed, and where only a few rows changed, were added or went, only the
// pixels they touched before and touch now. What a row touches is kept until the row, the
// drawing's resolution, the label's geometry or the fonts change, whole drawings in between.
class PreviewCache {
public:
    // What is kept of one row.
    struct Row {
        quint64 id = 0;           // the row's stable id: rows are matched by it, wherever they moved
        QString record, payload;  // the cells measured; held, so their buffers stay ours
        bool measured = false;
        bool recorded = false;  // whether drawing the row records bounds (its kind is known)
        qint64 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool inked = false;  // whether `ink` is known for the drawing kept
        QRectF ink;          // where drawing the row lands, in pixels of the picture, not clipped to it
        QRect pixels;        // the pixels `ink` covers on a picture of the size `pixelsOf`
        QSize pixelsOf;
    };
    // What a picture and its rows' ink are drawn from: the label, the picture's pixels per
    // point, the whole multiple of them it is drawn at, the fonts.
    struct Drawing {
        double width = 0, height = 0, unitPixels = 0;
        double resolution = 0;
        int factor = 1;
        FontIndex fonts;
        bool operator==(const Drawing &o) const {
            return width == o.width && height == o.height && unitPixels == o.unitPixels && resolution == o.resolution &&
                   factor == o.factor && fonts == o.fonts;
        }
        bool operator!=(const Drawing &o) const { return !(*this == o); }
    };

    void clear();
    int pictureDraws() const { return m_pictureDraws; }  // pictures drawn whole since made
    int partDraws() const { return m_partDraws; }        // parts of pictures drawn since made
    int rowMeasures() const { return m_rowMeasures; }    // rows measured since made
    int reductionCount() const { return m_reductions.reductions(); }

    // The rows, in list order as last matched.
    int rowCount() const { return int(m_rows.size()); }
    Row &row(int i) { return m_rows[i]; }
    const Row &row(int i) const { return m_rows.at(i); }
    // Puts the rows kept in the order of `rows`, matched by their ids; a row without a match
    // starts anew. `isNew` is set for each row when the rows were not those kept in their order
    // (and left as it is when they were); `reordered` when the rows kept came in another order.
    // Returns the rows kept that went.
    QVector<Row> match(const ItemRows &rows, QVector<bool> &isNew, bool &reordered);

    // Whether the rows were measured for a label of this width and unit.
    bool measuredFor(double width, double unitPixels) const {
        return m_measured && m_measuredWidth == width && m_measuredUnit == unitPixels;
    }
    void setMeasuredFor(double width, double unitPixels);
    void rowMeasured() { ++m_rowMeasures; }

    // The picture as last drawn, and whether it is one of `size` drawn from `drawing`.
    const QImage &picture() const { return m_picture; }
    bool fits(QSize size, const Drawing &drawing) const {
        return !m_picture.isNull() && m_picture.size() == size && m_drawing == drawing;
    }
    // The picture to draw into at `size`: when it is drawn whole at another size, the old one
    // goes before the new one is made. Null when no picture could be made.
    QImage *pictureToDraw(QSize size, bool whole);
    // The picture was drawn from `drawing`, whole or in part. Drawn whole from something
    // else, what the rows touched is no longer known.
    void pictureDrawn(const Drawing &drawing, bool whole);
    ImageReductions &reductions() { return m_reductions; }  // pictures as small as the label shows them

private:
    QVector<Row> m_rows;
    double m_measuredWidth = 0, m_measuredUnit = 0;  // the geometry the rows were measured at
    bool m_measured = false;

    QImage m_picture;
    Drawing m_drawing;  // what the picture and the rows' ink were drawn from
    ImageReductions m_reductions;
    int m_pictureDraws = 0, m_partDraws = 0, m_rowMeasures = 0;
};

// Whether a click at (x, y) and tick `now` is the second click of a double click after the
// remembered click (all limits inclusive; the distance is up to 5 pixels on each axis).
bool IsDoubleClick(qint64 now, qint64 x, qint64 y, qint64 lastTicks, qint64 lastX, qint64 lastY, qint64 intervalTicks);

// The row whose bounds hold the canvas point (x, y) at view `scale`, when the bounds were
// recorded at `pixelsPerPoint`: the lowest such row below `rowCount`, or -1 for none.
int PreviewHitTest(double x, double y, double scale, double pixelsPerPoint, const ItemBounds &bounds, int rowCount);
