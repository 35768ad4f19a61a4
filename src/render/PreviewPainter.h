#pragma once
// One paint of the preview, step by step: the rows matched with those kept, the changed ones
// measured, the region of the picture to draw again found, that region drawn, and the picture
// copied onto the canvas. PaintPreview, below, makes one for each paint: what the preview
// canvas, the tests and the benchmarks call.

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVector>
#include <optional>
#include <utility>

#include "platform/Graphics.h"
#include "render/InkDevice.h"
#include "render/LabelRenderer.h"
#include "render/Preview.h"

class ItemRows;

class PreviewPainter {
public:
    // With no `cache`, the paint uses one of its own; with no `kept`, it keeps nothing.
    PreviewPainter(QPainter &canvas, QSize canvasSize, const ItemRows &rows, const LabelView &view, ItemBounds &bounds,
                   RenderCache *cache, PreviewCache *kept);

    PreviewPaint paint();

private:
    bool labelShown();
    void matchRows();
    void measureChangedRows();
    void choosePicture();
    QRect findRegion();
    bool redraw(const QRect &region);
    void copy();

    LabelPlacement placementAt(double pixelsPerPoint) const;
    QRectF inkOf(const ItemRows &from, int row, RenderCache *cache);
    QRect onPicture(const QRectF &ink) const;
    const QRect &pixelsOf(PreviewCache::Row &row);
    // A row that went or changed: what its drawing touched on the kept picture, known or to
    // be found from the cells it was drawn from.
    void forget(const PreviewCache::Row &row);

    QPainter &m_canvas;
    const QSize m_canvasSize;
    const ItemRows &m_rows;
    const LabelView m_view;
    ItemBounds &m_bounds;
    RenderCache m_callRenderCache;  // for a paint handed no cache of the renderer's
    PreviewCache m_callCache;       // for a paint that keeps nothing
    RenderCache &m_render;
    PreviewCache &m_kept;
    const bool m_keeping;
    const int m_count;

    double m_widthPoints = 0, m_heightPoints = 0;  // the label
    double m_shownWidth = 0, m_shownHeight = 0;    // the part of it the canvas shows

    // From matching and measuring the rows.
    bool m_geometryChanged = false;  // all rows are measured again, the picture drawn whole
    bool m_reordered = false;
    QVector<bool> m_isNew;                            // by row, empty when the rows are those kept, in their order
    QVector<int> m_changedRows;                       // rows that draw differently now, new ones included
    QVector<QRectF> m_oldInk;                         // what the rows that went or changed touched before
    QVector<std::pair<QString, QString>> m_oldCells;  // or the cells they were drawn from

    // The picture: its resolution, size and the whole multiple it is drawn at.
    double m_density = 1, m_resolution = 0, m_budgetResolution = 0, m_drawingResolution = 0;
    int m_factor = 1;
    QSize m_pictureSize;
    QRect m_whole;
    LabelPlacement m_place;
    PreviewCache::Drawing m_drawingFrom;  // what the picture is drawn from
    QSize m_drawing;                      // of the finer picture averaged into the kept one, if any

    // The device that notes where drawing lands, made when first needed.
    std::optional<InkDevice> m_inkDevice;
    std::optional<QPainter> m_inkPainter;
    std::optional<Graphics> m_inkGraphics;
};

// Paints the label `view` describes into `canvas`, whose visible area is `canvasSize` pixels,
// at `view.scale` canvas pixels per point. The label is drawn, with smoothing, into an
// off-screen picture at the resolution the canvas shows it (the view scale times the device
// pixel ratio, at most ten pixels per point, fewer for a label too large for the budget),
// framed with a one-pixel black outline, and shown with its top-left corner at the canvas's
// (0, 0); the label's edges are then framed again one device pixel wide, so the outline stays
// visible at every scale. Only the part of the label the canvas can show is drawn. Item bounds
// go to `bounds`, at ten pixels per point. Nothing is drawn when the label's width, height or
// unitPixels is 0, or its ten-to-a-point picture would be smaller than one pixel. With a
// `previewCache` the picture and the bounds are kept for the next paint.
PreviewPaint PaintPreview(QPainter &canvas, QSize canvasSize, const ItemRows &rows, const LabelView &view,
                          ItemBounds &bounds, RenderCache *cache, PreviewCache *previewCache = nullptr);
