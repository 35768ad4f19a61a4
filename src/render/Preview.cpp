#include "render/Preview.h"

#include "document/ItemRows.h"
#include "platform/Graphics.h"
#include "platform/NumberText.h"
#include "render/LabelRenderer.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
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

    // Rows: their item bounds at ten pixels per point, whatever the picture's resolution, and
    // their ink, measured only for rows whose cells changed since the last paint (all of them
    // when the label's width or unit changed: centred texts and every position depend on it).
    const int count = rows.count();
    const bool geometryChanged =
        !kept.m_measured || kept.m_measuredWidth != labelWidth || kept.m_measuredUnit != unitPixels;
    const bool countChanged = kept.m_rows.size() != count;
    kept.m_rows.resize(count);
    QVector<QRectF> changedInk;  // of the rows that changed, before and after, in points
    QImage measureDevice;
    std::optional<QPainter> measurePainter;
    std::optional<Graphics> measure;
    ItemBounds measured;
    LabelPlacement measurePlace;
    measurePlace.xScale = measurePlace.yScale = PreviewPixelsPerPoint;
    measurePlace.width = labelWidth;
    measurePlace.height = labelHeight;
    measurePlace.labelIndex = 0;
    measurePlace.unitPixels = unitPixels;
    // Whatever the view scale, a picture shows at no more than ten pixels a point: a copy of
    // that size serves every repaint, however large the picture's own pixels.
    measurePlace.picturePixelsPerPoint = PreviewPixelsPerPoint;
    for (int i = 0; i < count; ++i) {
        PreviewCache::Row &row = kept.m_rows[i];
        const QString record = rows.cell(i, ItemRows::RecordCell);
        const QString payload = rows.cell(i, ItemRows::PayloadCell);
        const bool same = sameText(record, row.record) && sameText(payload, row.payload);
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
        measure->clearInk();
        DrawLabelRows(rows, *measure, measurePlace, &measured, render, i, i + 1);
        if (!same)
            changedInk << row.ink;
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
        const QRectF ink = measure->ink();
        row.ink = ink.isValid() ? QRectF(ink.topLeft() / PreviewPixelsPerPoint, ink.size() / PreviewPixelsPerPoint)
                                : QRectF();
        if (!same)
            changedInk << row.ink;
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

    // What to draw: nothing when the picture shows the rows as they are; the part of it the
    // changed rows covered or now cover when that is small; otherwise the whole.
    const bool pictureFits = !kept.m_picture.isNull() && kept.m_picture.size() == pictureSize &&
                             kept.m_width == labelWidth && kept.m_height == labelHeight && kept.m_unit == unitPixels &&
                             kept.m_resolution == resolution;
    const QRect whole(QPoint(0, 0), pictureSize);
    // The ink as measured plus what the text sizes drawn and antialiasing may add.
    const auto onPicture = [resolution, &whole](const QRectF &ink) {
        if (!ink.isValid())
            return QRect();
        const double mx = 2 + ink.width() * resolution * 0.02, my = 2 + ink.height() * resolution * 0.02;
        const QRectF r(ink.left() * resolution - mx, ink.top() * resolution - my, ink.width() * resolution + 2 * mx,
                       ink.height() * resolution + 2 * my);
        if (!(r.right() > 0 && r.bottom() > 0 && r.left() < whole.width() && r.top() < whole.height()))
            return QRect();
        return r.toAlignedRect() & whole;
    };
    QRect region;
    if (!pictureFits || countChanged || geometryChanged) {
        region = whole;
    } else {
        for (const QRectF &ink : std::as_const(changedInk))
            region |= onPicture(ink);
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
        // kept picture itself, cleared where it is drawn again.
        QImage larger;
        if (factor > 1)
            larger = QImage(region.size() * factor, QImage::Format_ARGB32_Premultiplied);
        if (kept.m_picture.isNull() || (factor > 1 && larger.isNull())) {
            kept.clear();
            return result;
        }
        QImage &drawing = factor > 1 ? larger : kept.m_picture;
        const double drawingResolution = resolution * factor;
        QPainter painter(&drawing);
        if (factor > 1) {
            drawing.fill(Qt::white);
            painter.translate(-region.x() * factor, -region.y() * factor);
        } else {
            painter.setClipRect(region);
            painter.fillRect(region, Qt::white);
        }
        Graphics g(&painter, render->fonts());
        g.setAntiAliased(true);
        g.setForScreen(&kept.m_reductions);
        LabelPlacement place;
        place.xScale = place.yScale = drawingResolution;
        place.width = labelWidth;
        place.height = labelHeight;
        place.labelIndex = 0;
        place.unitPixels = unitPixels;
        place.picturePixelsPerPoint = PreviewPixelsPerPoint;
        // Rows in list order, those that touch the part drawn.
        for (int i = 0; i < count; ++i)
            if (onPicture(kept.m_rows.at(i).ink).intersects(region))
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
            const QImage reduced = larger.scaled(region.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (reduced.isNull()) {
                kept.clear();
                return result;
            }
            QPainter into(&kept.m_picture);
            into.setCompositionMode(QPainter::CompositionMode_Source);
            into.drawImage(region.topLeft(), reduced);
        }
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
