/*
 * Draws the manual's illustrations with QPainter into raster images and gives them to a
 * QTextDocument as image resources named "figure:" plus each figure's name. Each figure is an
 * entry in kFigures that pairs a drawing function with a size in points. render makes an image of
 * that size times kPixelsPerPoint and scales the painter so the drawing functions work in points.
 * registerFigures adds every rendered image to a document, and figureSize returns the layout size
 * for a resource name, matching on the same "figure:" prefix. The helpers arrowHead, dimension,
 * dot and note each save and restore the painter, so a caller's pen, brush and font survive them.
 */
#include "Figures.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTextDocument>
#include <QUrl>
#include <QtMath>

#include <functional>

namespace {

// Figures are drawn in points and rendered at this many pixels per point.
const qreal kPixelsPerPoint = 4;
const QColor kInk(0x20, 0x20, 0x20);
const QColor kAccent(0xc0, 0x39, 0x2b);
const QColor kLabelFill(0xfd, 0xf6, 0xe3);
const QColor kSheetFill(Qt::white);

QFont figureFont(qreal size, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}

// Fills a triangle whose point is at tip and which opens back toward from. QLineF::angle counts
// degrees anticlockwise, but y grows downward, hence the negated sine. The two back corners lie
// len points from tip, at spread radians either side of the shaft. For example, with tip (0,0) and
// from (10,0) the angle is 0, and the corners are about (4.5,-2.17) and (4.5,2.17). The brush
// takes the pen's colour, so the head matches its line.
void arrowHead(QPainter &p, QPointF tip, QPointF from) {
    const QLineF shaft(tip, from);
    const qreal angle = qDegreesToRadians(shaft.angle());
    const qreal len = 5, spread = 0.45;
    QPolygonF head;
    head << tip << tip + QPointF(len * qCos(angle + spread), -len * qSin(angle + spread))
         << tip + QPointF(len * qCos(angle - spread), -len * qSin(angle - spread));
    p.save();
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
    p.restore();
}

// A dimension: a line with arrow heads at both ends and its caption beside it.
void dimension(QPainter &p, QPointF a, QPointF b, const QString &caption, Qt::Alignment side) {
    p.save();
    p.setPen(QPen(kAccent, 0.8));
    p.drawLine(a, b);
    arrowHead(p, a, b);
    arrowHead(p, b, a);
    p.setFont(figureFont(7, true));
    const QPointF mid = (a + b) / 2;
    // A 120 by 24 box centred on the midpoint. The side flags slide it clear of the line, by 1
    // point vertically or 3 points horizontally.
    const QRectF box(mid.x() - 60, mid.y() - 12, 120, 24);
    QRectF where = box;
    if (side & Qt::AlignTop)
        where.moveBottom(mid.y() - 1);
    if (side & Qt::AlignBottom)
        where.moveTop(mid.y() + 1);
    if (side & Qt::AlignLeft)
        where.moveRight(mid.x() - 3);
    if (side & Qt::AlignRight)
        where.moveLeft(mid.x() + 3);
    // The later tests win, so a top or bottom flag overrides left or right for the text alignment.
    // The box position, though, applies every flag given.
    Qt::Alignment textAlign = Qt::AlignHCenter | Qt::AlignVCenter;
    if (side & Qt::AlignLeft)
        textAlign = Qt::AlignRight | Qt::AlignVCenter;
    if (side & Qt::AlignRight)
        textAlign = Qt::AlignLeft | Qt::AlignVCenter;
    if (side & Qt::AlignTop)
        textAlign = Qt::AlignHCenter | Qt::AlignBottom;
    if (side & Qt::AlignBottom)
        textAlign = Qt::AlignHCenter | Qt::AlignTop;
    p.drawText(where, textAlign, caption);
    p.restore();
}

void dot(QPainter &p, QPointF at) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(at, 2.6, 2.6);
    p.restore();
}

void note(QPainter &p, QPointF at, const QString &text, Qt::Alignment align = Qt::AlignLeft) {
    p.save();
    p.setPen(kInk);
    p.setFont(figureFont(7));
    // The box is 170 by 20 and vertically centred on at.y. By default its left edge is at at.x.
    // The flags passed to drawText keep only right or centre, because with no horizontal flag Qt
    // draws left-aligned text.
    QRectF r(at.x(), at.y() - 10, 170, 20);
    if (align & Qt::AlignRight)
        r.moveRight(at.x());
    if (align & Qt::AlignHCenter)
        r.moveCenter(QPointF(at.x(), at.y()));
    p.drawText(r, (align & (Qt::AlignRight | Qt::AlignHCenter)) | Qt::AlignVCenter, text);
    p.restore();
}

// The top-left corner of a sheet: margins, pitches and the size of one label.
void drawSheet(QPainter &p) {
    // The sheet is drawn in inches scaled by s. For example, the label at row 0, column 1 has its
    // left edge at 40 + (0.9 + 2.4) * 50 = 205 and its top at 22 + 0.6 * 50 = 52, and it measures
    // 92.5 by 50.
    const qreal s = 50;  // points of figure per inch of sheet
    const QPointF page(40, 22);
    const qreal left = 0.9, top = 0.6, pitchX = 2.4, pitchY = 1.45, w = 1.85, h = 1.0;
    // The sheet area is 395 by 160 and ends at x 435 and y 182, inside the 500 by 200 figure. That
    // leaves room on the right for the Row Spacing caption.
    const QRectF sheetArea(page, QSizeF(7.9 * s, 3.2 * s));

    // The sheet: only its top-left part; its other edges are off the drawing.
    QPainterPath sheet;
    // The fill covers the whole area, but the stroke traces only the left and top edges.
    sheet.moveTo(sheetArea.bottomLeft());
    sheet.lineTo(sheetArea.topLeft());
    sheet.lineTo(sheetArea.topRight());
    p.setPen(QPen(kInk, 1));
    p.fillRect(sheetArea, kSheetFill);
    p.drawPath(sheet);

    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const QRectF label(page.x() + (left + c * pitchX) * s, page.y() + (top + r * pitchY) * s, w * s, h * s);
            p.setPen(QPen(QColor(0x8a, 0x7a, 0x50), 0.8));
            p.setBrush(kLabelFill);
            p.drawRoundedRect(label, 6, 6);
        }
    p.setBrush(Qt::NoBrush);

    const qreal x0 = page.x() + left * s, y0 = page.y() + top * s;
    // Here y0 is 52, so gapY is 52 + 50 + 0.45 * 50 / 2 = 113.25. The Column Spacing dimension
    // drawn there crosses no label.
    const qreal gapY = y0 + h * s + (pitchY - h) * s / 2;  // middle of the gap between rows
    // The left margin's caption is wider than the margin: it starts at the sheet's edge.
    dimension(p, QPointF(page.x(), y0 - 6), QPointF(x0, y0 - 6), QString(), Qt::AlignTop);
    p.save();
    p.setPen(kAccent);
    p.setFont(figureFont(7, true));
    p.drawText(QPointF(page.x() + 3, y0 - 10), QStringLiteral("LeftMargin"));
    p.restore();
    dimension(p, QPointF(x0 + 0.35 * s, page.y()), QPointF(x0 + 0.35 * s, y0), QStringLiteral("TopMargin"),
              Qt::AlignRight);
    dimension(p, QPointF(x0, gapY - 5), QPointF(x0 + pitchX * s, gapY - 5), QStringLiteral("Column Spacing"),
              Qt::AlignBottom);
    // Here x0 is 85, so this is 85 + 240 + 92.5 + 8 = 425.5, which is 8 points right of the third
    // column.
    const qreal rightOfLast = x0 + 2 * pitchX * s + w * s + 8;
    dimension(p, QPointF(rightOfLast, y0), QPointF(rightOfLast, y0 + pitchY * s), QStringLiteral("Row Spacing"),
              Qt::AlignRight);
    dimension(p, QPointF(x0 + pitchX * s, y0 + 0.3 * s), QPointF(x0 + pitchX * s + w * s, y0 + 0.3 * s),
              QStringLiteral("Label Width"), Qt::AlignBottom);
    dimension(p, QPointF(x0 + 0.5 * s, y0 + pitchY * s), QPointF(x0 + 0.5 * s, y0 + pitchY * s + h * s),
              QStringLiteral("Label Height"), Qt::AlignRight);
    note(p, QPointF(page.x(), page.y() - 11), QStringLiteral("top-left corner of the sheet"));
}

// Where each kind of item is anchored on the label.
void drawAnchors(QPainter &p) {
    const QRectF label(30, 26, 400, 190);
    p.setPen(QPen(QColor(0x8a, 0x7a, 0x50), 1));
    p.setBrush(kLabelFill);
    p.drawRoundedRect(label, 8, 8);
    p.setBrush(Qt::NoBrush);

    // Axes from the label's top-left corner.
    p.setPen(QPen(kInk, 0.8));
    const QPointF o = label.topLeft();
    p.drawLine(o, o + QPointF(60, 0));
    arrowHead(p, o + QPointF(60, 0), o);
    p.drawLine(o, o + QPointF(0, 45));
    arrowHead(p, o + QPointF(0, 45), o);
    note(p, o + QPointF(50, -9), QStringLiteral("Horizontal (x)"));
    note(p, o + QPointF(-4, 52), QStringLiteral("Vertical (y)"), Qt::AlignHCenter);
    // The origin caption is right-aligned so that it ends just left of the corner it names.
    note(p, o + QPointF(-3, -11), QStringLiteral("0 , 0"), Qt::AlignRight);

    const QPen shape(kInk, 1.6);

    // Line: start and end points.
    p.setPen(shape);
    const QPointF a(label.left() + 30, label.top() + 150), b(label.left() + 95, label.top() + 100);
    p.drawLine(a, b);
    dot(p, a);
    dot(p, b);
    note(p, a + QPointF(4, 12), QStringLiteral("Line: Start"));
    note(p, b + QPointF(-30, -12), QStringLiteral("Line: End"));

    // Circle: the top-left corner of the box it is drawn in.
    const QRectF circleBox(label.left() + 150, label.top() + 60, 70, 50);
    // The dashed rectangle shows the box whose corner is the circle's anchor. The ellipse is then
    // drawn inside that box.
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 0.6, Qt::DashLine));
    p.drawRect(circleBox);
    p.setPen(shape);
    p.drawEllipse(circleBox);
    dot(p, circleBox.topLeft());
    note(p, circleBox.topLeft() + QPointF(-2, -10), QStringLiteral("Circle: corner of its box"));

    // Rectangle: its centre.
    const QRectF rect(label.left() + 255, label.top() + 40, 100, 55);
    p.setPen(shape);
    p.drawRect(rect);
    dot(p, rect.center());
    note(p, rect.center() + QPointF(0, 38), QStringLiteral("Rectangle: centre"), Qt::AlignHCenter);

    // Text: start of the baseline.
    p.setFont(figureFont(16));
    p.setPen(kInk);
    const QPointF base(label.left() + 140, label.top() + 165);
    p.drawText(base, QStringLiteral("Sample Text"));
    // The dashed line marks the baseline the text sits on, extended a little on both sides.
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 0.6, Qt::DashLine));
    p.drawLine(base + QPointF(-10, 0), base + QPointF(130, 0));
    dot(p, base);
    note(p, base + QPointF(0, 12), QStringLiteral("Text, Serial: start of the baseline"));

    // Picture: its centre.
    const QRectF pic(label.left() + 318, label.top() + 112, 70, 48);
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(0xd6, 0xe4, 0xf0));
    p.drawRect(pic);
    p.setBrush(Qt::NoBrush);
    p.drawLine(pic.topLeft(), pic.bottomRight());
    p.drawLine(pic.bottomLeft(), pic.topRight());
    dot(p, pic.center());
    note(p, QPointF(pic.center().x(), pic.bottom() + 11), QStringLiteral("Picture: centre"), Qt::AlignHCenter);
}

// The four print markers on a Letter page.
void drawMarkers(QPainter &p) {
    // At 26 points per inch the Letter page is 221 by 286 and reaches y 300, inside the 420 by 320
    // figure. That leaves room for the captions.
    const qreal s = 26;  // points of figure per inch of paper
    const QRectF page(60, 14, 8.5 * s, 11 * s);
    p.setPen(QPen(kInk, 1));
    p.setBrush(kSheetFill);
    p.drawRect(page);
    p.setBrush(Qt::NoBrush);

    p.setPen(QPen(kInk, 1.2));
    // Two marker lines run across the page, at 1 and 10 inches down. Two run down the page, at 1
    // and 7.5 inches across.
    p.drawLine(QPointF(page.left(), page.top() + 1 * s), QPointF(page.right(), page.top() + 1 * s));
    p.drawLine(QPointF(page.left() + 1 * s, page.top()), QPointF(page.left() + 1 * s, page.bottom()));
    p.drawLine(QPointF(page.left(), page.top() + 10 * s), QPointF(page.right(), page.top() + 10 * s));
    p.drawLine(QPointF(page.left() + 7.5 * s, page.top()), QPointF(page.left() + 7.5 * s, page.bottom()));

    dimension(p, QPointF(page.left() - 12, page.top()), QPointF(page.left() - 12, page.top() + 1 * s),
              QStringLiteral("1 in"), Qt::AlignLeft);
    dimension(p, QPointF(page.left() - 12, page.top() + 1 * s), QPointF(page.left() - 12, page.top() + 10 * s),
              QStringLiteral("9 in"), Qt::AlignLeft);
    dimension(p, QPointF(page.left(), page.top() + 4 * s), QPointF(page.left() + 1 * s, page.top() + 4 * s),
              QStringLiteral("1 in"), Qt::AlignTop);
    dimension(p, QPointF(page.left() + 1 * s, page.top() + 6 * s), QPointF(page.left() + 7.5 * s, page.top() + 6 * s),
              QStringLiteral("6.5 in"), Qt::AlignTop);
    note(p, QPointF(page.right() + 8, page.top() + 1 * s), QStringLiteral("marker 1 (1 in down)"));
    note(p, QPointF(page.right() + 8, page.top() + 10 * s), QStringLiteral("marker 3 (10 in down)"));
    note(p, QPointF(page.left() + 1 * s + 3, page.bottom() + 9), QStringLiteral("marker 2"));
    note(p, QPointF(page.left() + 7.5 * s + 3, page.bottom() + 9), QStringLiteral("marker 4"));
}

// name becomes the resource URL after "figure:". size sets both the image's pixel size and,
// through figureSize, the size the document lays it out at.
struct Figure {
    const char *name;
    QSizeF size;  // points
    std::function<void(QPainter &)> draw;
};

const Figure kFigures[] = {
    {"sheet", QSizeF(500, 200), drawSheet},
    {"anchors", QSizeF(460, 240), drawAnchors},
    {"markers", QSizeF(420, 320), drawMarkers},
};

QImage render(const Figure &figure) {
    // For example, the sheet figure at 500 by 200 points becomes a 2000 by 800 image. RGB32 has no
    // alpha, so the image is filled white before painting.
    QImage image((figure.size * kPixelsPerPoint).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // After this scale, one unit in the drawing functions is one point of the figure.
    p.scale(kPixelsPerPoint, kPixelsPerPoint);
    figure.draw(p);
    // Painting is ended before the image is returned, so every stroke is in it.
    p.end();
    return image;
}

}  // namespace

// Each call renders every figure again and adds it under its "figure:" URL.
void registerFigures(QTextDocument &doc) {
    for (const Figure &figure : kFigures)
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("figure:") + QLatin1String(figure.name)),
                        render(figure));
}

// The name is compared with the prefix included, as an image name read from Markdown would carry
// it. An unknown name returns a default QSizeF, which is empty.
QSizeF figureSize(const QString &name) {
    for (const Figure &figure : kFigures)
        if (name == QStringLiteral("figure:") + QLatin1String(figure.name))
            return figure.size;
    return QSizeF();
}
