#include "render/PreviewPainter.h"

#include "document/ItemRows.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

// Whether two cells hold the same text; an unchanged cell hands back the same buffer.
bool sameText(const QString &a, const QString &b) {
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// The picture's side in pixels for `points` at `resolution`: every pixel the label touches.
double pictureSide(double points, double resolution) { return std::max(1.0, std::ceil(points * resolution - 1e-6)); }

}  // namespace

PreviewPainter::PreviewPainter(QPainter &canvas, QSize canvasSize, const ItemRows &rows, const LabelView &view,
                               ItemBounds &bounds, RenderCache *cache, PreviewCache *kept)
    : m_canvas(canvas),
      m_canvasSize(canvasSize),
      m_rows(rows),
      m_view(view),
      m_bounds(bounds),
      m_render(cache ? *cache : m_callRenderCache),
      m_kept(kept ? *kept : m_callCache),
      m_keeping(kept != nullptr),
      m_count(rows.count()) {}

void PreviewPainter::forget(const PreviewCache::Row &row) {
    if (row.inked)
        m_oldInk << row.ink;
    else
        m_oldCells.append({row.record, row.payload});
}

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
    result.picture = m_kept.picture().size();
    return result;
}

// Whether the canvas shows any of the label: none when the label's width, height or unit is
// 0, when its ten-to-a-point picture would be below one pixel (a negative or tiny size) or its
// size is not a number at all. The canvas neither scrolls nor shows anything past its edges:
// only the part of the label it can show is drawn.
bool PreviewPainter::labelShown() {
    if (m_view.width == 0 || m_view.height == 0 || m_view.unitPixels == 0)
        return false;
    m_widthPoints = m_view.width * m_view.unitPixels;
    m_heightPoints = m_view.height * m_view.unitPixels;
    if (!(std::trunc(m_widthPoints * PreviewPixelsPerPoint) >= 1) ||
        !(std::trunc(m_heightPoints * PreviewPixelsPerPoint) >= 1) || !(m_view.scale > 0))
        return false;
    m_shownWidth = std::min(m_widthPoints, m_canvasSize.width() / m_view.scale);
    m_shownHeight = std::min(m_heightPoints, m_canvasSize.height() / m_view.scale);
    return m_shownWidth > 0 && m_shownHeight > 0;
}

// Rows, matched with those kept by their ids: where rows were added or went, the others keep
// what was measured of them. The rows kept in the same order as before need nothing but a look
// at their cells.
void PreviewPainter::matchRows() {
    m_geometryChanged = !m_kept.measuredFor(m_view.width, m_view.unitPixels);
    for (const PreviewCache::Row &gone : m_kept.match(m_rows, m_isNew, m_reordered))
        forget(gone);
}

// The label at `pixelsPerPoint`, as the preview draws it. Whatever the view scale, a picture
// shows at no more than ten pixels a point: a copy of that size serves every repaint, however
// large the picture's own pixels.
LabelPlacement PreviewPainter::placementAt(double pixelsPerPoint) const {
    LabelPlacement p;
    p.xScale = p.yScale = pixelsPerPoint;
    p.width = m_view.width;
    p.height = m_view.height;
    p.labelIndex = 0;
    p.unitPixels = m_view.unitPixels;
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
        PreviewCache::Row &row = m_kept.row(i);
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
        m_kept.rowMeasured();
    }
    m_kept.setMeasuredFor(m_view.width, m_view.unitPixels);
    // Every row that records bounds writes them, in list order, as drawing them would; a row
    // of an unknown kind leaves its entry as it was.
    for (int i = 0; i < m_count; ++i) {
        const PreviewCache::Row &row = m_kept.row(i);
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
    m_density = std::max(1.0, m_view.devicePixelRatio);
    m_budgetResolution = std::sqrt(double(PreviewPixelBudget) / (m_shownWidth * m_shownHeight));
    m_resolution = std::min({PreviewPixelsPerPoint, m_view.scale * m_density, m_budgetResolution});
    m_pictureSize = QSize(int(pictureSide(m_shownWidth, m_resolution)), int(pictureSide(m_shownHeight, m_resolution)));
    m_factor = 1;
    if (m_resolution < MinimumDrawingResolution)
        m_factor = int(std::max(1.0, std::min(std::ceil(MinimumDrawingResolution / m_resolution - 1e-9),
                                              std::floor(m_budgetResolution * 0.8 / m_resolution))));
    m_drawingResolution = m_resolution * m_factor;
    m_whole = QRect(QPoint(0, 0), m_pictureSize);
    m_place = placementAt(m_drawingResolution);
    m_drawingFrom = {m_view.width, m_view.height, m_view.unitPixels, m_resolution, m_factor, m_render.fonts()};
}

// What a row's drawing touches is found by drawing it, as it is drawn on the picture, on a
// device that only notes where the drawing lands: in pixels of the picture, however far off
// the label the item lies. The part of the picture it covers is onPicture's.
QRectF PreviewPainter::inkOf(const ItemRows &from, int row, RenderCache *cache) {
    if (!m_inkGraphics) {
        m_inkDevice.emplace(m_pictureSize * m_factor);
        m_inkPainter.emplace(&*m_inkDevice);
        m_inkGraphics.emplace(&*m_inkPainter, m_render.fonts());
        m_inkGraphics->setAntiAliased(true);
        m_inkGraphics->setForScreen(&m_kept.reductions());
    }
    m_inkDevice->engine().clear();
    DrawLabelRows(from, *m_inkGraphics, m_place, nullptr, cache, row, row + 1);
    const QRectF drawn = m_inkDevice->engine().ink();
    return QRectF(drawn.topLeft() / m_factor, drawn.size() / m_factor);
}

// The pixels of the picture `ink` covers: clipped to the picture before it becomes whole
// pixels, however far off the label the item lies; a pixel more each way for the averaging of
// a finer drawing.
QRect PreviewPainter::onPicture(const QRectF &ink) const {
    const QRectF clipped = ink & QRectF(m_whole);
    if (clipped.isEmpty())
        return QRect();
    return clipped.toAlignedRect().adjusted(-1, -1, 1, 1) & m_whole;
}

// The pixels of the picture a row's drawing touches, found again only for a picture of
// another size.
const QRect &PreviewPainter::pixelsOf(PreviewCache::Row &row) {
    if (row.pixelsOf != m_pictureSize) {
        row.pixels = onPicture(row.ink);
        row.pixelsOf = m_pictureSize;
    }
    return row.pixels;
}

// What to draw: nothing when the picture shows the rows as they are; the pixels the changed
// rows touched before and touch now when that is small; otherwise the whole.
QRect PreviewPainter::findRegion() {
    PreviewCache &kept = m_kept;
    if (!m_keeping || !kept.fits(m_pictureSize, m_drawingFrom) || m_geometryChanged || m_reordered)
        return m_whole;
    if (m_changedRows.isEmpty() && m_oldInk.isEmpty() && m_oldCells.isEmpty())
        return QRect();
    // What a row touches is found when a change first needs it, once for its cells and the
    // drawing: for every row not found since, and for the rows that went or changed from the
    // cells they were drawn from, so that a part drawn again holds every row that touches it.
    for (int i = 0; i < m_count; ++i) {
        PreviewCache::Row &row = kept.row(i);
        if (!row.inked) {
            row.ink = inkOf(m_rows, i, &m_render);
            row.inked = true;
            row.pixelsOf = QSize();
        }
    }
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
    for (const QRectF &r : std::as_const(m_oldInk))
        region |= onPicture(r);
    for (int i : std::as_const(m_changedRows))
        region |= pixelsOf(kept.row(i));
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
    QImage *picture = kept.pictureToDraw(m_pictureSize, all);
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
    if (!picture || (factor > 1 && larger.isNull()))
        return false;
    QImage &drawing = factor > 1 ? larger : *picture;
    QPainter painter(&drawing);
    if (!all)
        painter.setClipRect(part);
    painter.fillRect(part, Qt::white);
    Graphics g(&painter, m_render.fonts());
    g.setAntiAliased(true);
    g.setForScreen(&kept.reductions());
    // Rows in list order: all of them, or those that touch the part drawn.
    for (int i = 0; i < m_count; ++i)
        if (all || pixelsOf(kept.row(i)).intersects(region))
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
        QPainter into(picture);
        into.setCompositionMode(QPainter::CompositionMode_Source);
        into.drawImage(region.topLeft(), reduced);
    }
    kept.pictureDrawn(m_drawingFrom, all);
    m_drawing = larger.size();
    return true;
}

// The picture onto the canvas, device pixel for device pixel at the resolution the canvas
// shows, scaled up with smoothing where the label is drawn at fewer pixels than that. The
// picture's last pixels reach past the label's edge: they lie under the frame or outside the
// clip.
void PreviewPainter::copy() {
    const QImage &picture = m_kept.picture();
    const double density = m_density, scale = m_view.scale;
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

PreviewPaint PaintPreview(QPainter &canvas, QSize canvasSize, const ItemRows &rows, const LabelView &view,
                          ItemBounds &bounds, RenderCache *cache, PreviewCache *previewCache) {
    return PreviewPainter(canvas, canvasSize, rows, view, bounds, cache, previewCache).paint();
}
