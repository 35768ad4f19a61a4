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

PreviewPaint PaintPreview(QPainter &canvas, QSize canvasSize, const ItemRows &rows, double labelWidth,
                          double labelHeight, double unitPixels, double scale, ItemBounds &bounds,
                          RenderCache *cache) {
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
    // label it can show, and fewer pixels per point when even that part is too large.
    const double shownWidth = std::min(widthPoints, canvasSize.width() / scale);
    const double shownHeight = std::min(heightPoints, canvasSize.height() / scale);
    if (!(shownWidth > 0) || !(shownHeight > 0))
        return result;
    double f = PreviewPixelsPerPoint;
    if (shownWidth * f * shownHeight * f > double(PreviewPixelBudget))
        f = std::sqrt(double(PreviewPixelBudget) / (shownWidth * shownHeight));
    const auto side = [f](double points, double shown) {
        // The whole label: the picture is its truncated size; a clipped label: what is shown,
        // rounded up so the canvas's last pixel is covered.
        return points == shown ? std::trunc(points * f) : std::ceil(shown * f);
    };
    const double picWidth = std::max(1.0, side(widthPoints, shownWidth));
    const double picHeight = std::max(1.0, side(heightPoints, shownHeight));

    QImage picture(int(picWidth), int(picHeight), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return result;
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        Graphics g(&painter, cache ? cache->fonts() : FontIndex());
        g.setAntiAliased(true);
        LabelPlacement place;
        place.xScale = place.yScale = f;
        place.width = labelWidth;
        place.height = labelHeight;
        place.labelIndex = 0;
        place.unitPixels = unitPixels;
        // Whatever the view scale, a picture shows at no more than ten pixels a point: a copy
        // of that size serves every repaint, however large the picture's own pixels.
        place.picturePixelsPerPoint = PreviewPixelsPerPoint;
        DrawLabel(rows, g, place, &bounds, cache);
        // The label's outline on top of the items.
        g.setColor(0, 0, 0);
        g.setPenWidth(1);
        g.setPenHeight(1);
        g.drawRect(0, 0, widthPoints * f, heightPoints * f);
    }

    // Scaled down by averaging, not by sampling, so thin lines stay visible at every scale.
    const QRectF target(0, 0, picWidth * scale / f, picHeight * scale / f);
    // On a high-density screen a canvas pixel has several device pixels: keep all of them.
    const double density = canvas.device() ? std::max(1.0, canvas.device()->devicePixelRatioF()) : 1.0;
    const QSize shown(std::max(1, int(std::ceil(target.width() * density))),
                      std::max(1, int(std::ceil(target.height() * density))));
    canvas.save();
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    if (shown.width() < picture.width() && shown.height() < picture.height()) {
        const QImage small = picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        canvas.drawImage(target, small);
    } else {
        canvas.drawImage(target, picture);
    }
    // The picture's one-pixel outline is a tenth of a canvas pixel at 100 % and fades to a
    // faint grey when scaled down: frame the label once more at the canvas's own resolution,
    // one device pixel wide, on the same edges. Edges past the canvas are not drawn.
    const double t = 1.0 / density;
    const double labelRight = std::ceil(widthPoints * scale * density) / density;
    const double labelBottom = std::ceil(heightPoints * scale * density) / density;
    const double right = std::min(labelRight, double(canvasSize.width()));
    const double bottom = std::min(labelBottom, double(canvasSize.height()));
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.fillRect(QRectF(0, 0, right, t), Qt::black);
    canvas.fillRect(QRectF(0, 0, t, bottom), Qt::black);
    if (labelRight <= canvasSize.width())
        canvas.fillRect(QRectF(labelRight - t, 0, t, bottom), Qt::black);
    if (labelBottom <= canvasSize.height())
        canvas.fillRect(QRectF(0, labelBottom - t, right, t), Qt::black);
    canvas.restore();

    result.drawn = true;
    result.pixelsPerPoint = f;
    result.picture = picture.size();
    return result;
}

bool IsDoubleClick(qint64 now, qint64 x, qint64 y, qint64 lastTicks, qint64 lastX, qint64 lastY,
                   qint64 intervalTicks) {
    const auto distance = [](qint64 a, qint64 b) { return std::abs(double(a) - double(b)); };
    return double(now) - double(lastTicks) <= double(intervalTicks) && distance(x, lastX) <= 5 &&
           distance(y, lastY) <= 5;
}

int PreviewHitTest(double x, double y, double scale, double pixelsPerPoint, const ItemBounds &bounds,
                   int rowCount) {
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
