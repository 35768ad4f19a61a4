#include "render/Preview.h"

#include "document/ItemRows.h"
#include "platform/Graphics.h"
#include "platform/NumberText.h"
#include "render/LabelRenderer.h"

#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextItem>
#include <algorithm>
#include <cmath>
#include <optional>

static_assert(PictureCache::MaxCopyPixels >= PreviewPixelBudget,
              "a picture's copy may need every pixel of the off-screen picture");

namespace ViewScale {

double Factor(const QString &fieldText) {
    double v = NumberText::Val(fieldText);
    if (!(v >= 10))  // also a parse that is not a number
        v = 10;
    if (v > 800)
        v = 800;
    return v / 100;
}

int SliderValue(const QString &fieldText) {
    const qint64 v = NumberText::ToInt64(NumberText::Val(fieldText));
    return int(std::clamp<qint64>(v, SliderMinimum, SliderMaximum));
}

}  // namespace ViewScale

namespace {

// Where drawing really lands: a paint device that draws nothing and keeps the device rectangle
// every primitive reaches, pens, text overhang and antialiasing included. The renderer draws a
// row on it exactly as it draws the row on the picture (same code, same fonts, same tab stops,
// same transforms), so the rectangle holds every pixel the row paints there.
class InkEngine : public QPaintEngine {
public:
    InkEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override {
        const QPaintEngine::DirtyFlags dirty = state.state();
        if (dirty & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
        if (dirty & QPaintEngine::DirtyPen)
            m_pen = state.pen();
    }
    void drawPath(const QPainterPath &path) override { addStroked(path.controlPointRect()); }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override {
        const QRectF r = QPolygonF(QVector<QPointF>(points, points + count)).boundingRect();
        addStroked(r, mode == PolylineMode);
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon << QPointF(points[i]);
        addStroked(polygon.boundingRect(), mode == PolylineMode);
    }
    void drawRects(const QRectF *rects, int count) override {
        for (int i = 0; i < count; ++i)
            addStroked(rects[i]);
    }
    void drawRects(const QRect *rects, int count) override {
        for (int i = 0; i < count; ++i)
            addStroked(QRectF(rects[i]));
    }
    void drawLines(const QLineF *lines, int count) override {
        for (int i = 0; i < count; ++i)
            addStroked(QRectF(lines[i].p1(), lines[i].p2()).normalized(), true);
    }
    void drawLines(const QLine *lines, int count) override {
        for (int i = 0; i < count; ++i)
            addStroked(QRectF(QPointF(lines[i].p1()), QPointF(lines[i].p2())).normalized(), true);
    }
    void drawEllipse(const QRectF &r) override { addStroked(r.normalized()); }
    void drawPoints(const QPointF *points, int count) override {
        for (int i = 0; i < count; ++i)
            addStroked(QRectF(points[i], QSizeF(0, 0)), true);
    }
    void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &) override { add(r.normalized(), 0); }
    void drawImage(const QRectF &r, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {
        add(r.normalized(), 0);
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &, const QPointF &) override { add(r.normalized(), 0); }
    // A run of glyphs: drawn as Qt draws text on any device that takes no text of its own, as
    // the outlines of the very glyphs the run holds, each at its place in the run. So the ink
    // is what the glyphs paint, wherever they sit: marks stacked far above or below their
    // letter, marks a fallback font places, slanted and emboldened glyphs of a style the font
    // lacks. The outlines arrive in drawPath.
    void drawTextItem(const QPointF &p, const QTextItem &item) override { QPaintEngine::drawTextItem(p, item); }

    void clear() { m_ink = QRectF(); }
    QRectF ink() const { return m_ink; }

private:
    // A shape's rectangle, widened by how far its pen's stroke can reach: half the pen's
    // width, and at a mitred corner up to the miter limit in pen widths.
    void addStroked(const QRectF &r, bool open = false) {
        if (m_pen.style() == Qt::NoPen) {
            add(r, open ? 1 : 0);
            return;
        }
        if (m_pen.isCosmetic() || m_pen.widthF() <= 0) {
            add(r, 1 + std::max(1.0, m_pen.widthF()));
            return;
        }
        const double reach = m_pen.widthF() * std::max(m_pen.miterLimit(), 2.0);
        add(r.adjusted(-reach, -reach, reach, reach), 0);
    }
    // `r` in the painter's units, plus `devicePixels` and two more for antialiasing and for
    // glyphs placed on the pixel grid, on the device.
    void add(const QRectF &r, double devicePixels) {
        if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.right()) ||
            !std::isfinite(r.bottom()))
            return;
        const double d = devicePixels + 2;
        // A rectangle with no area (a line along an axis) still covers its edge.
        const QRectF device = m_transform.mapRect(r.normalized()).adjusted(-d, -d, d, d);
        m_ink = m_ink.isNull() ? device : m_ink.united(device);
    }
    QTransform m_transform;
    QPen m_pen;
    QRectF m_ink;
};

class InkDevice : public QPaintDevice {
public:
    // A device of `size` pixels at the resolution of an image, so fonts come out at the size
    // they have on the picture.
    explicit InkDevice(QSize size) : m_size(size), m_like(1, 1, QImage::Format_ARGB32_Premultiplied) {}
    ~InkDevice() override = default;
    QPaintEngine *paintEngine() const override { return &m_engine; }
    InkEngine &engine() const { return m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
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

private:
    QSize m_size;
    QImage m_like;
    mutable InkEngine m_engine;
};

// Whether two cells hold the same text; an unchanged cell hands back the same buffer.
bool sameText(const QString &a, const QString &b) {
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// The picture's side in pixels for `points` at `resolution`: every pixel the label touches.
double pictureSide(double points, double resolution) { return std::max(1.0, std::ceil(points * resolution - 1e-6)); }

}  // namespace

void PreviewCache::clear() {
    const int draws = m_pictureDraws, parts = m_partDraws, measures = m_rowMeasures;
    *this = PreviewCache();
    m_pictureDraws = draws;
    m_partDraws = parts;
    m_rowMeasures = measures;
}

PreviewPaint PaintPreview(QPainter &canvas, QSize canvasSize, const ItemRows &rows, double labelWidth,
                          double labelHeight, double unitPixels, double scale, ItemBounds &bounds, RenderCache *cache,
                          PreviewCache *previewCache) {
    PreviewPaint result;
    if (labelWidth == 0 || labelHeight == 0 || unitPixels == 0)
        return result;
    const double widthPoints = labelWidth * unitPixels, heightPoints = labelHeight * unitPixels;
    // A label below one pixel of the ten-to-a-point picture (a negative or tiny size) shows
    // nothing; so does one whose size is not a number at all.
    if (!(std::trunc(widthPoints * PreviewPixelsPerPoint) >= 1) ||
        !(std::trunc(heightPoints * PreviewPixelsPerPoint) >= 1) || !(scale > 0))
        return result;

    // The canvas neither scrolls nor shows anything past its edges: draw only the part of the
    // label it can show.
    const double shownWidth = std::min(widthPoints, canvasSize.width() / scale);
    const double shownHeight = std::min(heightPoints, canvasSize.height() / scale);
    if (!(shownWidth > 0) || !(shownHeight > 0))
        return result;

    PreviewCache callCache;
    PreviewCache &kept = previewCache ? *previewCache : callCache;
    RenderCache callRenderCache;
    RenderCache *render = cache ? cache : &callRenderCache;
    // One paint is one label for the picture cache: nothing is given up while rows are
    // measured and drawn, and at the end what this paint no longer needs goes.
    struct PaintScope {
        RenderCache &cache;
        explicit PaintScope(RenderCache &c) : cache(c) { cache.beginLabel(); }
        ~PaintScope() { cache.endLabel(); }
    } paintScope(*render);

    // Rows, matched with those kept by their ids: where rows were added or went, the others
    // keep what was measured of them. The rows kept in the same order as before need nothing
    // but a look at their cells.
    const int count = rows.count();
    const bool geometryChanged =
        !kept.m_measured || kept.m_measuredWidth != labelWidth || kept.m_measuredUnit != unitPixels;
    // What the rows that went or changed touched before: known, or to be found from the cells
    // they were drawn from.
    QVector<QRect> oldInk;
    QVector<std::pair<QString, QString>> oldCells;
    bool reordered = false;
    bool sameRows = kept.m_rows.size() == count;
    for (int i = 0; sameRows && i < count; ++i)
        sameRows = kept.m_rows.at(i).id == rows.idOf(i);
    QVector<bool> isNew;
    if (!sameRows) {
        QHash<quint64, int> before;
        before.reserve(kept.m_rows.size());
        for (int j = 0; j < kept.m_rows.size(); ++j)
            before.insert(kept.m_rows.at(j).id, j);
        QVector<PreviewCache::Row> next(count);
        QVector<bool> taken(kept.m_rows.size(), false);
        isNew.fill(false, count);
        int last = -1;
        for (int i = 0; i < count; ++i) {
            const quint64 id = rows.idOf(i);
            const int j = before.value(id, -1);
            if (id != 0 && j >= 0 && !taken.at(j)) {
                taken[j] = true;
                next[i] = std::move(kept.m_rows[j]);
                reordered = reordered || j < last;
                last = j;
            } else {
                next[i].id = id;
                isNew[i] = true;
            }
        }
        for (int j = 0; j < kept.m_rows.size(); ++j)
            if (!taken.at(j)) {
                const PreviewCache::Row &row = kept.m_rows.at(j);
                if (row.inked)
                    oldInk << row.ink;
                else
                    oldCells.append({row.record, row.payload});
            }
        kept.m_rows = std::move(next);
    }

    // Their item bounds at ten pixels per point, whatever the picture's resolution, measured
    // only for rows whose cells changed since the last paint (all of them when the label's
    // width or unit changed: centred texts and every position depend on it).
    QVector<int> changedRows;  // rows that draw differently now, new ones included
    QImage measureDevice;
    std::optional<QPainter> measurePainter;
    std::optional<Graphics> measure;
    ItemBounds measured;
    // The label at `pixelsPerPoint`, as the preview draws it. Whatever the view scale, a picture
    // shows at no more than ten pixels a point: a copy of that size serves every repaint,
    // however large the picture's own pixels.
    const auto placementAt = [&](double pixelsPerPoint) {
        LabelPlacement p;
        p.xScale = p.yScale = pixelsPerPoint;
        p.width = labelWidth;
        p.height = labelHeight;
        p.labelIndex = 0;
        p.unitPixels = unitPixels;
        p.picturePixelsPerPoint = PreviewPixelsPerPoint;
        return p;
    };
    const LabelPlacement measurePlace = placementAt(PreviewPixelsPerPoint);
    for (int i = 0; i < count; ++i) {
        PreviewCache::Row &row = kept.m_rows[i];
        const QString record = rows.cell(i, ItemRows::RecordCell);
        const QString payload = rows.cell(i, ItemRows::PayloadCell);
        const bool fresh = !isNew.isEmpty() && isNew.at(i);
        const bool same = !fresh && sameText(record, row.record) && sameText(payload, row.payload);
        if (!same) {
            changedRows << i;
            if (row.inked)
                oldInk << row.ink;
            else if (!fresh)
                oldCells.append({row.record, row.payload});
            row.inked = false;
        }
        if (same && row.measured && !geometryChanged)
            continue;
        if (!measure) {
            // Text is measured on an image, as it was drawn on one: the same resolution.
            measureDevice = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
            measurePainter.emplace(&measureDevice);
            measure.emplace(&*measurePainter, render->fonts());
            measure->setMeasuring(true);
        }
        // The row records its bounds past the end of `measured` when its kind records any.
        for (QVector<qint64> *a : {&measured.x1, &measured.y1, &measured.x2, &measured.y2})
            a->resize(i);
        DrawLabelRows(rows, *measure, measurePlace, &measured, render, i, i + 1);
        row.record = record;
        row.payload = payload;
        row.measured = true;
        row.recorded = measured.size() > i;
        if (row.recorded) {
            row.x1 = measured.x1[i];
            row.y1 = measured.y1[i];
            row.x2 = measured.x2[i];
            row.y2 = measured.y2[i];
        }
        ++kept.m_rowMeasures;
    }
    kept.m_measured = true;
    kept.m_measuredWidth = labelWidth;
    kept.m_measuredUnit = unitPixels;
    // Every row that records bounds writes them, in list order, as drawing them would; a row
    // of an unknown kind leaves its entry as it was.
    for (int i = 0; i < count; ++i) {
        const PreviewCache::Row &row = kept.m_rows.at(i);
        if (row.recorded)
            bounds.SetItemBounds(i, row.x1, row.y1, row.x2, row.y2);
    }

    // The picture: as many pixels per point as the canvas shows on its device (up to ten),
    // fewer when even the shown part would be too large.
    const double density = canvas.device() ? std::max(1.0, canvas.device()->devicePixelRatioF()) : 1.0;
    const double budgetResolution = std::sqrt(double(PreviewPixelBudget) / (shownWidth * shownHeight));
    const double resolution = std::min({PreviewPixelsPerPoint, scale * density, budgetResolution});
    const QSize pictureSize(int(pictureSide(shownWidth, resolution)), int(pictureSide(shownHeight, resolution)));
    // Below two pixels to the point a text is a few pixels tall, fonts are made in whole
    // pixels and glyphs sit on whole pixels: the label is drawn at a whole multiple of the
    // resolution, at least two pixels to the point, and averaged down, as the ten-times
    // picture was. The larger picture and the kept one stay within the budget together.
    int factor = 1;
    if (resolution < MinimumDrawingResolution)
        factor = int(std::max(1.0, std::min(std::ceil(MinimumDrawingResolution / resolution - 1e-9),
                                            std::floor(budgetResolution * 0.8 / resolution))));
    const double drawingResolution = resolution * factor;
    const QRect whole(QPoint(0, 0), pictureSize);
    const LabelPlacement place = placementAt(drawingResolution);

    // What a row's drawing touches is found by drawing it, as it is drawn on the picture, on a
    // device that only notes where the drawing lands.
    std::optional<InkDevice> inkDevice;
    std::optional<QPainter> inkPainter;
    std::optional<Graphics> inkGraphics;
    const auto inkOf = [&](const ItemRows &from, int i, RenderCache *cache) {
        if (!inkGraphics) {
            inkDevice.emplace(pictureSize * factor);
            inkPainter.emplace(&*inkDevice);
            inkGraphics.emplace(&*inkPainter, render->fonts());
            inkGraphics->setAntiAliased(true);
            inkGraphics->setForScreen(&kept.m_reductions);
        }
        inkDevice->engine().clear();
        DrawLabelRows(from, *inkGraphics, place, nullptr, cache, i, i + 1);
        // Clipped to the picture before it becomes whole pixels, however far off the label the
        // item lies; a pixel more each way for the averaging of a finer drawing.
        const QRectF drawn = inkDevice->engine().ink();
        const QRectF clipped = QRectF(drawn.topLeft() / factor, drawn.size() / factor) & QRectF(whole);
        if (clipped.isEmpty())
            return QRect();
        return clipped.toAlignedRect().adjusted(-1, -1, 1, 1) & whole;
    };

    // What to draw: nothing when the picture shows the rows as they are; the pixels the changed
    // rows touched before and touch now when that is small; otherwise the whole.
    const bool pictureFits = !kept.m_picture.isNull() && kept.m_picture.size() == pictureSize &&
                             kept.m_width == labelWidth && kept.m_height == labelHeight && kept.m_unit == unitPixels &&
                             kept.m_resolution == resolution;
    QRect region;
    bool inkKnown = false;  // every row's ink found for the picture as it is
    if (!previewCache || !pictureFits || geometryChanged || reordered) {
        region = whole;
    } else if (!changedRows.isEmpty() || !oldInk.isEmpty() || !oldCells.isEmpty()) {
        // A picture drawn whole leaves the rows' ink to be found when a row first changes:
        // then for every row, as it was drawn (the rows that went or changed from the cells
        // they were drawn from), so that a part drawn again holds every row that touches it.
        for (int i = 0; i < count; ++i) {
            PreviewCache::Row &row = kept.m_rows[i];
            if (!row.inked) {
                row.ink = inkOf(rows, i, render);
                row.inked = true;
            }
        }
        inkKnown = true;
        if (!oldCells.isEmpty()) {
            RenderCache oldCache;
            oldCache.setFonts(render->fonts());
            for (const auto &[record, payload] : std::as_const(oldCells)) {
                ItemRows old;
                old.addRow(record, QString(), QString(), payload);
                oldInk << inkOf(old, 0, &oldCache);
            }
        }
        for (const QRect &r : std::as_const(oldInk))
            region |= r;
        for (int i : std::as_const(changedRows))
            region |= kept.m_rows.at(i).ink;
        // Beyond a third of the picture, drawing rows one by one to find the part saves little.
        if (qint64(region.width()) * region.height() * 3 > qint64(whole.width()) * whole.height())
            region = whole;
    }

    if (!region.isEmpty()) {
        const bool all = region == whole;
        if (all && kept.m_picture.size() != pictureSize)
            kept.m_picture = QImage();  // the old one goes before the new one is made
        if (kept.m_picture.isNull())
            kept.m_picture = QImage(pictureSize, QImage::Format_ARGB32_Premultiplied);
        // At a multiple of the resolution the drawing is a picture of its own; otherwise the
        // kept picture itself. Either is drawn in the coordinates of the whole picture, cleared
        // and clipped where it is drawn again. Qt cuts a glyph's position to 64ths of a pixel
        // toward zero before it rounds it to the pixel the glyph is placed on, so a glyph left
        // of or above the origin of a part drawn from an origin of its own now and then lands
        // a pixel away from where the whole picture has it, and a text that begins before the
        // part was drawn there a pixel off.
        const QRect part(region.topLeft() * factor, region.size() * factor);
        QImage larger;
        if (factor > 1)
            larger = QImage((region.right() + 1) * factor, (region.bottom() + 1) * factor,
                            QImage::Format_ARGB32_Premultiplied);
        if (kept.m_picture.isNull() || (factor > 1 && larger.isNull())) {
            kept.clear();
            return result;
        }
        QImage &drawing = factor > 1 ? larger : kept.m_picture;
        QPainter painter(&drawing);
        if (!all)
            painter.setClipRect(part);
        painter.fillRect(part, Qt::white);
        Graphics g(&painter, render->fonts());
        g.setAntiAliased(true);
        g.setForScreen(&kept.m_reductions);
        // Rows in list order: all of them, or those that touch the part drawn.
        for (int i = 0; i < count; ++i)
            if (all || kept.m_rows.at(i).ink.intersects(region))
                DrawLabelRows(rows, g, place, nullptr, render, i, i + 1);
        // The label's outline on top of the items, a tenth of a point wide as in a picture of
        // ten pixels to the point; where that is less than a pixel the frame drawn on the
        // canvas covers it.
        if (drawingResolution >= PreviewPixelsPerPoint) {
            g.setColor(0, 0, 0);
            g.setPenWidth(drawingResolution / PreviewPixelsPerPoint);
            g.setPenHeight(drawingResolution / PreviewPixelsPerPoint);
            g.drawRect(0, 0, widthPoints * drawingResolution, heightPoints * drawingResolution);
        }
        painter.end();
        if (factor > 1) {
            // Smooth scaling by a whole factor averages each block of pixels into one.
            const QImage reduced = (all ? larger : larger.copy(part))
                                       .scaled(region.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (reduced.isNull()) {
                kept.clear();
                return result;
            }
            QPainter into(&kept.m_picture);
            into.setCompositionMode(QPainter::CompositionMode_Source);
            into.drawImage(region.topLeft(), reduced);
        }
        // Drawn whole, the rows' ink is found when a row first changes (above).
        if (all && !inkKnown)
            for (PreviewCache::Row &row : kept.m_rows)
                row.inked = false;
        kept.m_width = labelWidth;
        kept.m_height = labelHeight;
        kept.m_unit = unitPixels;
        kept.m_resolution = resolution;
        ++(all ? kept.m_pictureDraws : kept.m_partDraws);
        result.redrawn = true;
        result.drawing = larger.size();
    }
    const QImage &picture = kept.m_picture;

    // Device pixel for device pixel at the resolution the canvas shows, scaled up with
    // smoothing where the label is drawn at fewer pixels than that. The picture's last
    // pixels reach past the label's edge: they lie under the frame or outside the clip.
    const double labelRight = std::ceil(widthPoints * scale * density - 1e-6) / density;
    const double labelBottom = std::ceil(heightPoints * scale * density - 1e-6) / density;
    const double right = std::min(labelRight, double(canvasSize.width()));
    const double bottom = std::min(labelBottom, double(canvasSize.height()));
    const QRectF target(0, 0, picture.width() * scale / resolution, picture.height() * scale / resolution);
    canvas.save();
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.save();
    canvas.setClipRect(QRectF(0, 0, right, bottom), Qt::IntersectClip);
    canvas.drawImage(target, picture);
    canvas.restore();
    // The picture's outline is a tenth of a canvas pixel at 100 % and would fade to a faint
    // grey: frame the label at the canvas's own resolution, one device pixel wide, on the same
    // edges. Edges past the canvas are not drawn.
    const double t = 1.0 / density;
    canvas.fillRect(QRectF(0, 0, right, t), Qt::black);
    canvas.fillRect(QRectF(0, 0, t, bottom), Qt::black);
    if (labelRight <= canvasSize.width())
        canvas.fillRect(QRectF(labelRight - t, 0, t, bottom), Qt::black);
    if (labelBottom <= canvasSize.height())
        canvas.fillRect(QRectF(0, labelBottom - t, right, t), Qt::black);
    canvas.restore();

    result.drawn = true;
    result.pixelsPerPoint = PreviewPixelsPerPoint;
    result.picturePixelsPerPoint = resolution;
    result.picture = picture.size();
    return result;
}

bool IsDoubleClick(qint64 now, qint64 x, qint64 y, qint64 lastTicks, qint64 lastX, qint64 lastY, qint64 intervalTicks) {
    const auto distance = [](qint64 a, qint64 b) { return std::abs(double(a) - double(b)); };
    return double(now) - double(lastTicks) <= double(intervalTicks) && distance(x, lastX) <= 5 &&
           distance(y, lastY) <= 5;
}

int PreviewHitTest(double x, double y, double scale, double pixelsPerPoint, const ItemBounds &bounds, int rowCount) {
    if (!(scale > 0))
        return -1;
    const double px = x * pixelsPerPoint / scale, py = y * pixelsPerPoint / scale;
    const int n = std::min(bounds.size(), rowCount);
    for (int i = 0; i < n; ++i)
        if (double(bounds.x1[i]) <= px && px <= double(bounds.x2[i]) && double(bounds.y1[i]) <= py &&
            py <= double(bounds.y2[i]))
            return i;
    return -1;
}
