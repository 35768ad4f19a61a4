/*
 * Preview-side helpers: turns the view-scale field into a zoom factor and slider position, keeps
 * per-row measurements across edits by matching row ids, reuses one off-screen image for drawing
 * the preview, and maps a click to the item row whose recorded device rectangle holds it.
 * PreviewCache keeps rows, image and drawing state together, so clear must spare its counters.
 */
#include "render/Preview.h"

#include "document/ItemRows.h"
#include "platform/NumberText.h"
#include "render/LabelRenderer.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

static_assert(PictureCache::MaxCopyPixels >= PreviewPixelBudget,
              "a picture's copy may need every pixel of the off-screen picture");

namespace ViewScale {

// Reads a percentage clamped to 10..800 and returns it as a fraction: "250" gives 2.5, "5" or
// non-numeric text gives 0.1, "900" gives 8.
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

double CanvasPixelRatio(const QPainter &canvas) { return canvas.device() ? canvas.device()->devicePixelRatioF() : 1.0; }

// Resets every member but the three counters, which thus count across clears.
void PreviewCache::clear() {
    const int draws = m_pictureDraws, parts = m_partDraws, measures = m_rowMeasures;
    *this = PreviewCache();
    m_pictureDraws = draws;
    m_partDraws = parts;
    m_rowMeasures = measures;
}

// Where rows were added or went, the others keep what was measured of them. The rows kept in
// the same order as before need nothing but a look at their ids.
QVector<PreviewCache::Row> PreviewCache::match(const ItemRows &rows, QVector<bool> &isNew, bool &reordered) {
    const int count = rows.count();
    bool sameRows = m_rows.size() == count;
    for (int i = 0; sameRows && i < count; ++i)
        sameRows = m_rows.at(i).id == rows.idOf(i);
    // Unchanged rows return no gone rows and leave isNew and reordered as they were.
    if (sameRows)
        return {};
    QHash<quint64, int> before;
    before.reserve(m_rows.size());
    for (int j = 0; j < m_rows.size(); ++j)
        before.insert(m_rows.at(j).id, j);
    QVector<Row> next(count);
    QVector<bool> taken(m_rows.size(), false);
    isNew.fill(false, count);
    int last = -1;
    for (int i = 0; i < count; ++i) {
        const quint64 id = rows.idOf(i);
        const int j = before.value(id, -1);
        // An id of 0 never matches, and a repeated id takes only the first untaken old row; later
        // repeats count as new.
        if (id != 0 && j >= 0 && !taken.at(j)) {
            taken[j] = true;
            next[i] = std::move(m_rows[j]);
            // Taking old rows 2 then 0 gives 0 < 2, so reordered becomes true; it is never cleared
            // here.
            reordered = reordered || j < last;
            last = j;
        } else {
            next[i].id = id;
            isNew[i] = true;
        }
    }
    QVector<Row> gone;
    for (int j = 0; j < m_rows.size(); ++j)
        if (!taken.at(j))
            gone << std::move(m_rows[j]);
    m_rows = std::move(next);
    return gone;
}

void PreviewCache::setMeasuredFor(double width, double unitPixels) {
    m_measured = true;
    m_measuredWidth = width;
    m_measuredUnit = unitPixels;
}

QImage *PreviewCache::pictureToDraw(QSize size, bool whole) {
    // A part redraw reuses the existing image whatever its size; a failed allocation leaves it
    // null and returns nullptr.
    if (whole && m_picture.size() != size)
        m_picture = QImage();  // the old one goes before the new one is made
    if (m_picture.isNull())
        m_picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
    return m_picture.isNull() ? nullptr : &m_picture;
}

void PreviewCache::pictureDrawn(const Drawing &drawing, bool whole) {
    // A whole redraw of another drawing clears every row's inked flag.
    if (whole && drawing != m_drawing)
        for (Row &row : m_rows)
            row.inked = false;
    m_drawing = drawing;
    ++(whole ? m_pictureDraws : m_partDraws);
}

bool IsDoubleClick(qint64 now, qint64 x, qint64 y, qint64 lastTicks, qint64 lastX, qint64 lastY, qint64 intervalTicks) {
    // Differences are taken in double so extreme tick or coordinate values cannot overflow qint64;
    // both axes allow 5 units, inclusive.
    const auto distance = [](qint64 a, qint64 b) { return std::abs(double(a) - double(b)); };
    return double(now) - double(lastTicks) <= double(intervalTicks) && distance(x, lastX) <= 5 &&
           distance(y, lastY) <= 5;
}

int PreviewHitTest(double x, double y, double scale, double pixelsPerPoint, const ItemBounds &bounds, int rowCount) {
    // A zero, negative or NaN scale hits nothing.
    if (!(scale > 0))
        return -1;
    // Preview coordinates to device units: x 100 at scale 2 and 1 pixel per point gives 50.
    const double px = x * pixelsPerPoint / scale, py = y * pixelsPerPoint / scale;
    const int n = std::min(bounds.size(), rowCount);
    // The first row in list order whose rectangle contains the point wins.
    for (int i = 0; i < n; ++i)
        if (double(bounds.x1[i]) <= px && px <= double(bounds.x2[i]) && double(bounds.y1[i]) <= py &&
            py <= double(bounds.y2[i]))
            return i;
    return -1;
}
