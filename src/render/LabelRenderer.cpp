#include "render/LabelRenderer.h"

#include "document/ItemRecords.h"
#include "document/ItemRows.h"
#include "platform/Graphics.h"
#include "platform/NumberText.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

namespace LineF = ItemRecords::LineField;
namespace BoxF = ItemRecords::BoxField;
namespace PictureF = ItemRecords::PictureField;
namespace TextF = ItemRecords::TextField;
namespace SerialF = ItemRecords::SerialField;

qint64 cut(double v) { return NumberText::ToInt64(v); }

// Every kind with a colour holds it in the same three fields.
static_assert(int(LineF::Red) == int(TextF::Red) && int(BoxF::Red) == int(TextF::Red), "colour fields differ by kind");

// A colour field written as component / 255 comes back as the integer part of 256 times it:
// every component 0 to 254 exactly, and a stored 1 as 256, which the context limits to 255.
void setItemColour(Graphics &g, const RecordFields &r) {
    g.setColor(cut(r.number(TextF::Red) * 256.0), cut(r.number(TextF::Green) * 256.0),
               cut(r.number(TextF::Blue) * 256.0));
}

void setPen(Graphics &g, double weight, const LabelPlacement &p) {
    g.setPenWidth(weight * p.xScale);
    g.setPenHeight(weight * p.yScale);
}

double deviceX(double c, const LabelPlacement &p) { return (c + p.x) * p.unitPixels * p.xScale; }
double deviceY(double c, const LabelPlacement &p) { return (c + p.y) * p.unitPixels * p.yScale; }

struct Box {
    double left, top, width, height;
};

// A box whose top-left corner is (sx, sy) in sheet units.
Box boxAt(double sx, double sy, double width, double height, const LabelPlacement &p) {
    return Box{deviceX(sx, p), deviceY(sy, p), p.unitPixels * width * p.xScale, p.unitPixels * height * p.yScale};
}

void recordBox(ItemBounds *bounds, int row, const Box &b) {
    if (bounds)
        bounds->SetItemBounds(row, cut(b.left), cut(b.top), cut(b.left + b.width), cut(b.top + b.height));
}

void drawShape(Graphics &g, const RecordFields &r, int row, bool oval, const LabelPlacement &p, ItemBounds *bounds) {
    double sx = r.number(BoxF::StartX), sy = r.number(BoxF::StartY);
    const double width = r.number(BoxF::Width), height = r.number(BoxF::Height);
    setItemColour(g, r);
    setPen(g, r.number(BoxF::Weight), p);
    if (!oval) {  // a rectangle is stored by its centre
        sx -= width / 2;
        sy -= height / 2;
    }
    const Box b = boxAt(sx, sy, width, height, p);
    const bool fill = r.whole(BoxF::Fill) == 1;
    if (oval)
        fill ? g.fillOval(b.left, b.top, b.width, b.height) : g.drawOval(b.left, b.top, b.width, b.height);
    else
        fill ? g.fillRect(b.left, b.top, b.width, b.height) : g.drawRect(b.left, b.top, b.width, b.height);
    recordBox(bounds, row, b);
}

// Texts and serial numbers: every text field but the rotation, which is not applied.
void drawText(Graphics &g, const RecordFields &r, const QString &text, int row, const LabelPlacement &p,
              ItemBounds *bounds) {
    const double size = r.number(TextF::Size);
    g.setTextSize(float(size));
    g.setTextFont(r.text(TextF::Font));
    setItemColour(g, r);
    g.setBold(r.flag(TextF::Bold));
    g.setItalic(r.flag(TextF::Italic));
    g.setUnderline(r.flag(TextF::Underlined));
    double x = r.number(TextF::StartX);
    if (r.flag(TextF::Centered)) {
        // Centred on the label width, measured at the unscaled size so the position is the
        // same in the preview and on paper.
        const double tw = g.stringWidth(text);
        x = ((p.width * p.unitPixels - tw) / 2) / p.unitPixels;
    }
    g.setTextSize(float(size * p.xScale));
    const double px = deviceX(x, p), py = deviceY(r.number(TextF::StartY), p);
    g.drawString(text, px, py, 0);
    if (bounds) {
        const double th = g.stringHeight(text, 9999);
        const double tw = g.stringWidth(text);
        bounds->SetItemBounds(row, cut(px), cut(py - th), cut(tw + px), cut(py));
    }
}

// Whole pixels for a length of `v` pixels: at least one, and within what a QSize holds.
int wholePixels(double v) {
    const double up = std::ceil(std::abs(v) - 1e-6);
    return up >= 1 ? int(std::min(up, 1e9)) : 1;
}

// The most pixels a picture drawn into `b` needs: its drawn size at the resolution the
// placement asks for (the preview's, whatever its scale, within what its largest picture
// holds), or else at the resolution of the device drawn on, where one unit is as many device
// pixels as the painter's transformation makes it (a printer page in points: the printer's
// dots).
QSize pictureRequest(Graphics &g, const Box &b, double width, double height, const LabelPlacement &p) {
    if (p.picturePixelsPerPoint > 0) {
        double w = wholePixels(p.unitPixels * width * p.picturePixelsPerPoint);
        double h = wholePixels(p.unitPixels * height * p.picturePixelsPerPoint);
        if (w * h > double(PictureCache::MaxCopyPixels)) {
            const double k = std::sqrt(double(PictureCache::MaxCopyPixels) / (w * h));
            w = std::max(1.0, std::floor(w * k));
            h = std::max(1.0, std::floor(h * k));
        }
        return QSize(int(w), int(h));
    }
    const QPainter *painter = g.painter();
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QRectF device = painter->combinedTransform().mapRect(QRectF(b.left, b.top, b.width, b.height));
    return QSize(wholePixels(device.width() * ratio), wholePixels(device.height() * ratio));
}

void drawPicture(Graphics &g, const RecordFields &r, const QString &payload, int row, const LabelPlacement &p,
                 ItemBounds *bounds, RenderCache &pictures) {
    const double width = r.number(PictureF::Width), height = r.number(PictureF::Height);
    g.setColor(0, 0, 0);
    g.setPenWidth(1);
    g.setPenHeight(1);
    const Box b =
        boxAt(r.number(PictureF::StartX) - width / 2, r.number(PictureF::StartY) - height / 2, width, height, p);
    // A box with no area draws nothing, so its picture need not be decoded either; nor does
    // a context that only measures.
    const bool drawable = std::isfinite(b.left) && std::isfinite(b.top) && std::isfinite(b.width) &&
                          std::isfinite(b.height) && b.width > 0 && b.height > 0;
    if (!payload.isEmpty() && drawable && !g.measuring()) {
        const QImage image = pictures.picture(row, payload, pictureRequest(g, b, width, height, p));
        if (!image.isNull())
            g.drawImage(image, QRectF(0, 0, image.width(), image.height()), QRectF(b.left, b.top, b.width, b.height));
    }
    recordBox(bounds, row, b);
}

void drawSerial(Graphics &g, const RecordFields &r, int row, const LabelPlacement &p, ItemBounds *bounds) {
    if (r.whole(SerialF::SerialType) == 0) {
        const qint64 n = SerialNumberAfter(r.whole(SerialF::Starting), p.labelIndex);
        drawText(g, r, NumberText::Format(double(n), r.text(SerialF::FormatMask)), row, p, bounds);
        return;
    }
    // Serial numbers read from a file are not drawn; the row still gets a box, an empty one
    // at its start point.
    if (bounds) {
        const qint64 px = cut(deviceX(r.number(TextF::StartX), p));
        const qint64 py = cut(deviceY(r.number(TextF::StartY), p));
        bounds->SetItemBounds(row, px, py, px, py);
    }
}

}  // namespace

qint64 SerialNumberAfter(qint64 start, qint64 labels) {
    qint64 sum;
    if (__builtin_add_overflow(start, labels, &sum))
        return labels > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

void ItemBounds::SetItemBounds(int row, qint64 left, qint64 top, qint64 right, qint64 bottom) {
    if (row < 0)
        return;
    for (QVector<qint64> *a : {&x1, &x2, &y1, &y2})
        if (a->size() <= row)
            a->resize(row + 1, 0);
    x1[row] = left;
    x2[row] = right;
    y1[row] = top;
    y2[row] = bottom;
}

QImage RenderCache::picture(int row, const QString &payloadCell, QSize atMost) {
    if (row < 0 || row >= m_records.size())
        return m_pictures.image(payloadCell, atMost);
    SplitRow &split = m_records[row];
    QImage image;
    if (split.picture && split.pictureRequest == atMost && m_pictures.held(split.picture, payloadCell, &image))
        return image;
    const bool resizing = split.picture && m_pictures.holds(split.picture, payloadCell);
    image = m_pictures.image(payloadCell, atMost, &split.picture, resizing);
    split.pictureRequest = atMost;
    return image;
}

RecordFields::RecordFields(const QString &cell) : m_record(cell.toUpper()), m_kind(m_record.kind()) {}

double RecordFields::number(int n) const {
    if (n < 1 || n > 32)
        return m_record.number(n);
    const quint32 bit = quint32(1) << (n - 1);
    if (!(m_parsed & bit)) {
        if (m_numbers.size() < n)
            m_numbers.resize(n);
        m_numbers[n - 1] = m_record.number(n);
        m_parsed |= bit;
    }
    return m_numbers.at(n - 1);
}

qint64 RecordFields::whole(int n) const { return NumberText::ToInt64(number(n)); }

const RecordFields &RenderCache::record(int row, const QString &cell) {
    if (row >= m_records.size())
        m_records.resize(row + 1);
    SplitRow &split = m_records[row];
    // An unchanged row hands back the same buffer; a changed one is compared by its text.
    const bool same =
        (cell.constData() == split.cell.constData() && cell.size() == split.cell.size()) || cell == split.cell;
    if (!same) {
        ++m_splits;
        split.fields = RecordFields(cell);
        split.cell = cell;
    }
    return split.fields;
}

void RenderCache::dropRecordsFrom(int row) {
    if (row >= 0 && row < m_records.size())
        m_records.resize(row);
}

void RenderCache::clear() {
    m_records.clear();
    m_pictures.clear();
}

void DrawLabel(const ItemRows &rows, Graphics &g, const LabelPlacement &place, ItemBounds *bounds, RenderCache *given) {
    // One whole label: nothing its pictures need is given up while it is drawn, and what it
    // drew is kept for the next label. The preview, which draws rows one at a time and keeps
    // its picture between paints, leaves its pictures to the cache's budget instead.
    if (given)
        given->beginLabel();
    DrawLabelRows(rows, g, place, bounds, given, 0, rows.count());
    if (given)
        given->endLabel();
}

void DrawLabelRows(const ItemRows &rows, Graphics &g, const LabelPlacement &place, ItemBounds *bounds,
                   RenderCache *given, int first, int end) {
    if (!(place.unitPixels > 0) || !std::isfinite(place.unitPixels))
        return;
    RenderCache callCache;
    RenderCache &cache = given ? *given : callCache;
    // Rows past the end of the design need no split records any more.
    cache.dropRecordsFrom(rows.count());
    for (int i = std::max(first, 0); i < std::min(end, rows.count()); ++i) {
        const RecordFields &r = cache.record(i, rows.cell(i, ItemRows::RecordCell));
        switch (r.kind()) {
        case ItemRecords::Kind::Line: {
            setItemColour(g, r);
            setPen(g, r.number(LineF::Weight), place);
            const double sx = deviceX(r.number(LineF::StartX), place);
            const double sy = deviceY(r.number(LineF::StartY), place);
            const double ex = deviceX(r.number(LineF::EndX), place);
            const double ey = deviceY(r.number(LineF::EndY), place);
            g.drawLine(sx, sy, ex, ey);
            if (bounds)
                bounds->SetItemBounds(i, cut(sx), cut(sy), cut(ex), cut(ey));
            break;
        }
        case ItemRecords::Kind::Circle: drawShape(g, r, i, true, place, bounds); break;
        case ItemRecords::Kind::Rectangle: drawShape(g, r, i, false, place, bounds); break;
        case ItemRecords::Kind::Text: drawText(g, r, rows.cell(i, ItemRows::PayloadCell), i, place, bounds); break;
        case ItemRecords::Kind::Picture:
            drawPicture(g, r, rows.cell(i, ItemRows::PayloadCell), i, place, bounds, cache);
            break;
        case ItemRecords::Kind::Serial: drawSerial(g, r, i, place, bounds); break;
        case ItemRecords::Kind::Unknown:  // the blank record of a just-added row, a damaged one
            break;
        }
    }
}
