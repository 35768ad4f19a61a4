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

// One paint of the preview, step by step: the rows matched with those kept, the changed ones
// measured, the region of the picture to draw again found, that region drawn, and the picture
// copied onto the canvas.
class PreviewPainter {
public:
    PreviewPainter(QPainter &canvas, QSize canvasSize, const ItemRows &rows, double labelWidth, double labelHeight,
                   double unitPixels, double scale, ItemBounds &bounds, RenderCache *cache, PreviewCache *kept)
        : m_canvas(canvas),
          m_canvasSize(canvasSize),
          m_rows(rows),
          m_labelWidth(labelWidth),
          m_labelHeight(labelHeight),
          m_unitPixels(unitPixels),
          m_scale(scale),
          m_bounds(bounds),
          m_render(cache ? *cache : m_callRenderCache),
          m_kept(kept ? *kept : m_callCache),
          m_keeping(kept != nullptr),
          m_count(rows.count()) {}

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
    QRect inkOf(const ItemRows &from, int row, RenderCache *cache);
    // A row that went or changed: what its drawing touched on the kept picture, known or to
    // be found from the cells it was drawn from.
    void forget(const PreviewCache::Row &row) {
        if (row.inked)
            m_oldInk << row.ink;
        else
            m_oldCells.append({row.record, row.payload});
    }

    QPainter &m_canvas;
    const QSize m_canvasSize;
    const ItemRows &m_rows;
    const double m_labelWidth, m_labelHeight, m_unitPixels, m_scale;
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
    QVector<QRect> m_oldInk;                          // what the rows that went or changed touched before
    QVector<std::pair<QString, QString>> m_oldCells;  // or the cells they were drawn from

    // The picture: its resolution, size and the whole multiple it is drawn at.
    double m_density = 1, m_resolution = 0, m_budgetResolution = 0, m_drawingResolution = 0;
    int m_factor = 1;
    QSize m_pictureSize;
    QRect m_whole;
    LabelPlacement m_place;
    bool m_inkKnown = false;  // every row's ink found for the picture as it is
    QSize m_drawing;          // of the finer picture averaged into the kept one, if any

    // The device that notes where drawing lands, made when first needed.
    std::optional<InkDevice> m_inkDevice;
    std::optional<QPainter> m_inkPainter;
    std::optional<Graphics> m_inkGraphics;
};

PreviewPaint PreviewPainter::paint() {
    PreviewPaint result;
    if (!labelShown())
        return result;
    // One paint is one label for the picture cache: nothing is given up while rows are
    // measured and drawn, and at the end what this paint no longer needs goes.
    struct PaintScope {
        RenderCache &cache;
        explicit PaintScope(RenderCache &c) : cache(c) { cache.beginLabel(); }
        ~PaintScope() { cache.endLabel(); }
    } paintScope(m_render);

    matchRows();
    measureChangedRows();
    choosePicture();
    const QRect region = findRegion();
    if (!region.isEmpty()) {
        if (!redraw(region)) {
            m_kept.clear();
            return result;
        }
        result.redrawn = true;
        result.drawing = m_drawing;
    }
    copy();

    result.drawn = true;
    result.pixelsPerPoint = PreviewPixelsPerPoint;
    result.picturePixelsPerPoint = m_resolution;
    result.picture = m_kept.m_picture.size();
    return result;
}

// Whether the canvas shows any of the label: none when the label's width, height or unit is
// 0, when its ten-to-a-point picture would be below one pixel (a negative or tiny size) or its
// size is not a number at all. The canvas neither scrolls nor shows anything past its edges:
// only the part of the label it can show is drawn.
bool PreviewPainter::labelShown() {
    if (m_labelWidth == 0 || m_labelHeight == 0 || m_unitPixels == 0)
        return false;
    m_widthPoints = m_labelWidth * m_unitPixels;
    m_heightPoints = m_labelHeight * m_unitPixels;
    if (!(std::trunc(m_widthPoints * PreviewPixelsPerPoint) >= 1) ||
        !(std::trunc(m_heightPoints * PreviewPixelsPerPoint) >= 1) || !(m_scale > 0))
        return false;
    m_shownWidth = std::min(m_widthPoints, m_canvasSize.width() / m_scale);
    m_shownHeight = std::min(m_heightPoints, m_canvasSize.height() / m_scale);
    return m_shownWidth > 0 && m_shownHeight > 0;
}

// Rows, matched with those kept by their ids: where rows were added or went, the others keep
// what was measured of them. The rows kept in the same order as before need nothing but a look
// at their cells.
void PreviewPainter::matchRows() {
    QVector<PreviewCache::Row> &kept = m_kept.m_rows;
    m_geometryChanged =
        !m_kept.m_measured || m_kept.m_measuredWidth != m_labelWidth || m_kept.m_measuredUnit != m_unitPixels;
    bool sameRows = kept.size() == m_count;
    for (int i = 0; sameRows && i < m_count; ++i)
        sameRows = kept.at(i).id == m_rows.idOf(i);
    if (sameRows)
        return;
    QHash<quint64, int> before;
    before.reserve(kept.size());
    for (int j = 0; j < kept.size(); ++j)
        before.insert(kept.at(j).id, j);
    QVector<PreviewCache::Row> next(m_count);
    QVector<bool> taken(kept.size(), false);
    m_isNew.fill(false, m_count);
    int last = -1;
    for (int i = 0; i < m_count; ++i) {
        const quint64 id = m_rows.idOf(i);
        const int j = before.value(id, -1);
        if (id != 0 && j >= 0 && !taken.at(j)) {
            taken[j] = true;
            next[i] = std::move(kept[j]);
            m_reordered = m_reordered || j < last;
            last = j;
        } else {
            next[i].id = id;
            m_isNew[i] = true;
        }
    }
    for (int j = 0; j < kept.size(); ++j)
        if (!taken.at(j))
            forget(kept.at(j));
    kept = std::move(next);
}

// The label at `pixelsPerPoint`, as the preview draws it. Whatever the view scale, a picture
// shows at no more than ten pixels a point: a copy of that size serves every repaint, however
// large the picture's own pixels.
LabelPlacement PreviewPainter::placementAt(double pixelsPerPoint) const {
    LabelPlacement p;
    p.xScale = p.yScale = pixelsPerPoint;
    p.width = m_labelWidth;
    p.height = m_labelHeight;
    p.labelIndex = 0;
    p.unitPixels = m_unitPixels;
    p.picturePixelsPerPoint = PreviewPixelsPerPoint;
    return p;
}

// Their item bounds at ten pixels per point, whatever the picture's resolution, measured only
// for rows whose cells changed since the last paint (all of them when the label's width or
// unit changed: centred texts and every position depend on it).
void PreviewPainter::measureChangedRows() {
    QImage measureDevice;
    std::optional<QPainter> measurePainter;
    std::optional<Graphics> measure;
    ItemBounds measured;
    const LabelPlacement measurePlace = placementAt(PreviewPixelsPerPoint);
    for (int i = 0; i < m_count; ++i) {
        PreviewCache::Row &row = m_kept.m_rows[i];
        const QString record = m_rows.cell(i, ItemRows::RecordCell);
        const QString payload = m_rows.cell(i, ItemRows::PayloadCell);
        const bool fresh = !m_isNew.isEmpty() && m_isNew.at(i);
        const bool same = !fresh && sameText(record, row.record) && sameText(payload, row.payload);
        if (!same) {
            m_changedRows << i;
            if (!fresh)
                forget(row);
            row.inked = false;
        }
        if (same && row.measured && !m_geometryChanged)
            continue;
        if (!measure) {
            // Text is measured on an image, as it was drawn on one: the same resolution.
            measureDevice = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
            measurePainter.emplace(&measureDevice);
            measure.emplace(&*measurePainter, m_render.fonts());
            measure->setMeasuring(true);
        }
        // The row records its bounds past the end of `measured` when its kind records any.
        for (QVector<qint64> *a : {&measured.x1, &measured.y1, &measured.x2, &measured.y2})
            a->resize(i);
        DrawLabelRows(m_rows, *measure, measurePlace, &measured, &m_render, i, i + 1);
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
        ++m_kept.m_rowMeasures;
    }
    m_kept.m_measured = true;
    m_kept.m_measuredWidth = m_labelWidth;
    m_kept.m_measuredUnit = m_unitPixels;
    // Every row that records bounds writes them, in list order, as drawing them would; a row
    // of an unknown kind leaves its entry as it was.
    for (int i = 0; i < m_count; ++i) {
        const PreviewCache::Row &row = m_kept.m_rows.at(i);
        if (row.recorded)
            m_bounds.SetItemBounds(i, row.x1, row.y1, row.x2, row.y2);
    }
}

// The picture: as many pixels per point as the canvas shows on its device (up to ten), fewer
// when even the shown part would be too large. Below two pixels to the point a text is a few
// pixels tall, fonts are made in whole pixels and glyphs sit on whole pixels: the label is
// drawn at a whole multiple of the resolution, at least two pixels to the point, and averaged
// down, as the ten-times picture was. The larger picture and the kept one stay within the
// budget together.
void PreviewPainter::choosePicture() {
    m_density = m_canvas.device() ? std::max(1.0, m_canvas.device()->devicePixelRatioF()) : 1.0;
    m_budgetResolution = std::sqrt(double(PreviewPixelBudget) / (m_shownWidth * m_shownHeight));
    m_resolution = std::min({PreviewPixelsPerPoint, m_scale * m_density, m_budgetResolution});
    m_pictureSize = QSize(int(pictureSide(m_shownWidth, m_resolution)), int(pictureSide(m_shownHeight, m_resolution)));
    m_factor = 1;
    if (m_resolution < MinimumDrawingResolution)
        m_factor = int(std::max(1.0, std::min(std::ceil(MinimumDrawingResolution / m_resolution - 1e-9),
                                              std::floor(m_budgetResolution * 0.8 / m_resolution))));
    m_drawingResolution = m_resolution * m_factor;
    m_whole = QRect(QPoint(0, 0), m_pictureSize);
    m_place = placementAt(m_drawingResolution);
}

// What a row's drawing touches is found by drawing it, as it is drawn on the picture, on a
// device that only notes where the drawing lands.
QRect PreviewPainter::inkOf(const ItemRows &from, int row, RenderCache *cache) {
    if (!m_inkGraphics) {
        m_inkDevice.emplace(m_pictureSize * m_factor);
        m_inkPainter.emplace(&*m_inkDevice);
        m_inkGraphics.emplace(&*m_inkPainter, m_render.fonts());
        m_inkGraphics->setAntiAliased(true);
        m_inkGraphics->setForScreen(&m_kept.m_reductions);
    }
    m_inkDevice->engine().clear();
    DrawLabelRows(from, *m_inkGraphics, m_place, nullptr, cache, row, row + 1);
    // Clipped to the picture before it becomes whole pixels, however far off the label the
    // item lies; a pixel more each way for the averaging of a finer drawing.
    const QRectF drawn = m_inkDevice->engine().ink();
    const QRectF clipped = QRectF(drawn.topLeft() / m_factor, drawn.size() / m_factor) & QRectF(m_whole);
    if (clipped.isEmpty())
        return QRect();
    return clipped.toAlignedRect().adjusted(-1, -1, 1, 1) & m_whole;
}

// What to draw: nothing when the picture shows the rows as they are; the pixels the changed
// rows touched before and touch now when that is small; otherwise the whole.
QRect PreviewPainter::findRegion() {
    PreviewCache &kept = m_kept;
    const bool pictureFits = !kept.m_picture.isNull() && kept.m_picture.size() == m_pictureSize &&
                             kept.m_width == m_labelWidth && kept.m_height == m_labelHeight &&
                             kept.m_unit == m_unitPixels && kept.m_resolution == m_resolution;
    if (!m_keeping || !pictureFits || m_geometryChanged || m_reordered)
        return m_whole;
    if (m_changedRows.isEmpty() && m_oldInk.isEmpty() && m_oldCells.isEmpty())
        return QRect();
    // A picture drawn whole leaves the rows' ink to be found when a row first changes: then
    // for every row, as it was drawn (the rows that went or changed from the cells they were
    // drawn from), so that a part drawn again holds every row that touches it.
    for (int i = 0; i < m_count; ++i) {
        PreviewCache::Row &row = kept.m_rows[i];
        if (!row.inked) {
            row.ink = inkOf(m_rows, i, &m_render);
            row.inked = true;
        }
    }
    m_inkKnown = true;
    if (!m_oldCells.isEmpty()) {
        RenderCache oldCache;
        oldCache.setFonts(m_render.fonts());
        for (const auto &[record, payload] : std::as_const(m_oldCells)) {
            ItemRows old;
            old.addRow(record, QString(), QString(), payload);
            m_oldInk << inkOf(old, 0, &oldCache);
        }
    }
    QRect region;
    for (const QRect &r : std::as_const(m_oldInk))
        region |= r;
    for (int i : std::as_const(m_changedRows))
        region |= kept.m_rows.at(i).ink;
    // Beyond a third of the picture, drawing rows one by one to find the part saves little.
    if (qint64(region.width()) * region.height() * 3 > qint64(m_whole.width()) * m_whole.height())
        region = m_whole;
    return region;
}

// Draws `region` of the picture again: the whole picture, or only the rows that touch the
// part. False when no picture could be made.
bool PreviewPainter::redraw(const QRect &region) {
    PreviewCache &kept = m_kept;
    const bool all = region == m_whole;
    if (all && kept.m_picture.size() != m_pictureSize)
        kept.m_picture = QImage();  // the old one goes before the new one is made
    if (kept.m_picture.isNull())
        kept.m_picture = QImage(m_pictureSize, QImage::Format_ARGB32_Premultiplied);
    // At a multiple of the resolution the drawing is a picture of its own; otherwise the
    // kept picture itself. Either is drawn in the coordinates of the whole picture, cleared
    // and clipped where it is drawn again. Qt cuts a glyph's position to 64ths of a pixel
    // toward zero before it rounds it to the pixel the glyph is placed on, so a glyph left
    // of or above the origin of a part drawn from an origin of its own now and then lands
    // a pixel away from where the whole picture has it, and a text that begins before the
    // part was drawn there a pixel off.
    const int factor = m_factor;
    const QRect part(region.topLeft() * factor, region.size() * factor);
    QImage larger;
    if (factor > 1)
        larger =
            QImage((region.right() + 1) * factor, (region.bottom() + 1) * factor, QImage::Format_ARGB32_Premultiplied);
    if (kept.m_picture.isNull() || (factor > 1 && larger.isNull()))
        return false;
    QImage &drawing = factor > 1 ? larger : kept.m_picture;
    QPainter painter(&drawing);
    if (!all)
        painter.setClipRect(part);
    painter.fillRect(part, Qt::white);
    Graphics g(&painter, m_render.fonts());
    g.setAntiAliased(true);
    g.setForScreen(&kept.m_reductions);
    // Rows in list order: all of them, or those that touch the part drawn.
    for (int i = 0; i < m_count; ++i)
        if (all || kept.m_rows.at(i).ink.intersects(region))
            DrawLabelRows(m_rows, g, m_place, nullptr, &m_render, i, i + 1);
    // The label's outline on top of the items, a tenth of a point wide as in a picture of
    // ten pixels to the point; where that is less than a pixel the frame drawn on the
    // canvas covers it.
    if (m_drawingResolution >= PreviewPixelsPerPoint) {
        g.setColor(0, 0, 0);
        g.setPenWidth(m_drawingResolution / PreviewPixelsPerPoint);
        g.setPenHeight(m_drawingResolution / PreviewPixelsPerPoint);
        g.drawRect(0, 0, m_widthPoints * m_drawingResolution, m_heightPoints * m_drawingResolution);
    }
    painter.end();
    if (factor > 1) {
        // Smooth scaling by a whole factor averages each block of pixels into one.
        const QImage reduced =
            (all ? larger : larger.copy(part)).scaled(region.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (reduced.isNull())
            return false;
        QPainter into(&kept.m_picture);
        into.setCompositionMode(QPainter::CompositionMode_Source);
        into.drawImage(region.topLeft(), reduced);
    }
    // Drawn whole, the rows' ink is found when a row first changes (findRegion).
    if (all && !m_inkKnown)
        for (PreviewCache::Row &row : kept.m_rows)
            row.inked = false;
    kept.m_width = m_labelWidth;
    kept.m_height = m_labelHeight;
    kept.m_unit = m_unitPixels;
    kept.m_resolution = m_resolution;
    ++(all ? kept.m_pictureDraws : kept.m_partDraws);
    m_drawing = larger.size();
    return true;
}

// The picture onto the canvas, device pixel for device pixel at the resolution the canvas
// shows, scaled up with smoothing where the label is drawn at fewer pixels than that. The
// picture's last pixels reach past the label's edge: they lie under the frame or outside the
// clip.
void PreviewPainter::copy() {
    const QImage &picture = m_kept.m_picture;
    const double density = m_density, scale = m_scale;
    const double labelRight = std::ceil(m_widthPoints * scale * density - 1e-6) / density;
    const double labelBottom = std::ceil(m_heightPoints * scale * density - 1e-6) / density;
    const double right = std::min(labelRight, double(m_canvasSize.width()));
    const double bottom = std::min(labelBottom, double(m_canvasSize.height()));
    const QRectF target(0, 0, picture.width() * scale / m_resolution, picture.height() * scale / m_resolution);
    m_canvas.save();
    m_canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_canvas.setRenderHint(QPainter::Antialiasing, false);
    m_canvas.save();
    m_canvas.setClipRect(QRectF(0, 0, right, bottom), Qt::IntersectClip);
    m_canvas.drawImage(target, picture);
    m_canvas.restore();
    // The picture's outline is a tenth of a canvas pixel at 100 % and would fade to a faint
    // grey: frame the label at the canvas's own resolution, one device pixel wide, on the same
    // edges. Edges past the canvas are not drawn.
    const double t = 1.0 / density;
    m_canvas.fillRect(QRectF(0, 0, right, t), Qt::black);
    m_canvas.fillRect(QRectF(0, 0, t, bottom), Qt::black);
    if (labelRight <= m_canvasSize.width())
        m_canvas.fillRect(QRectF(labelRight - t, 0, t, bottom), Qt::black);
    if (labelBottom <= m_canvasSize.height())
        m_canvas.fillRect(QRectF(0, labelBottom - t, right, t), Qt::black);
    m_canvas.restore();
}

PreviewPaint PaintPreview(QPainter &canvas, QSize canvasSize, const ItemRows &rows, double labelWidth,
                          double labelHeight, double unitPixels, double scale, ItemBounds &bounds, RenderCache *cache,
                          PreviewCache *previewCache) {
    return PreviewPainter(canvas, canvasSize, rows, labelWidth, labelHeight, unitPixels, scale, bounds, cache,
                          previewCache)
        .paint();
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
