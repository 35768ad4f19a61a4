// The label renderer and its drawing context, drawn into images and PDFs without any window.

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QtTest>

#include "document/ItemRows.h"
#include "platform/Graphics.h"
#include "platform/NumberText.h"
#include "platform/PictureBytes.h"
#include "render/LabelRenderer.h"
#include "render/PrintRun.h"
#include "support/InstalledFonts.h"

#include "PdfProbe.h"

namespace {

QString rec(const QStringList &fields) { return fields.join(QLatin1Char('\t')); }

LabelPlacement preview(double unitPixels = 72.0) {
    LabelPlacement p;
    p.xScale = p.yScale = 10;
    p.width = 2.625;
    p.height = 1;
    p.unitPixels = unitPixels;
    return p;
}

LabelPlacement paper(double originX = 0, double originY = 0) {
    LabelPlacement p;
    p.x = originX;
    p.y = originY;
    p.width = 2.625;
    p.height = 1;
    return p;
}

QImage blank(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

// Draws `rows` into a white image and returns it; bounds go to `bounds` when given.
QImage render(const ItemRows &rows, const LabelPlacement &p, QSize size, ItemBounds *bounds = nullptr,
              RenderCache *cache = nullptr) {
    QImage img = blank(size.width(), size.height());
    QPainter painter(&img);
    Graphics g(&painter, installedFonts());
    DrawLabel(rows, g, p, bounds, cache);
    painter.end();
    return img;
}

QVector<qint64> boundsOf(const ItemBounds &b, int row) {
    return {b.x1.value(row), b.y1.value(row), b.x2.value(row), b.y2.value(row)};
}

QString pngPayload(QColor colour, QSize size = QSize(2, 2)) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(colour);
    return PictureBytes::toCell(PictureBytes::encode(img));
}

// Height in pixels of the rows holding any non-white pixel.
int inkHeight(const QImage &img) {
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

const char *kFont = "DejaVu Sans";

}  // namespace

Q_DECLARE_METATYPE(LabelPlacement)

class TestLabelRenderer : public QObject {
    Q_OBJECT
private slots:
    void bounds_data();
    void bounds();
    void boundsGrowAndNeverShrink();
    void pens_data();
    void pens();
    void everyComponentDrawsItsColour();
    void fill_data();
    void fill();
    void drawsItemsWherePlaced();
    void centredText();
    void textSizeIsInUnitsOnEveryDevice();
    void tabsLandAtOnePlaceOnEveryDevice();
    void underlineSpansTheText_data();
    void underlineSpansTheText();
    void boldLooksTheSameOnPaper_data();
    void boldLooksTheSameOnPaper();
    void fontsFoundWithoutRegardToCase();
    void fontsOnlyFromTheListHanded_data();
    void fontsOnlyFromTheListHanded();
    void plainFamilyNames();
    void capitalsReachFontAndMask();
    void serialNumbers_data();
    void serialNumbers();
    void serialFromFileDrawsNothing();
    void pictures();
    void pictureDecodedOncePerCache();
    void largePicturesDecodedOncePerRun();
    void picturesKeptAtTheirDrawnSize_data();
    void picturesKeptAtTheirDrawnSize();
    void reducedPicturesLookAsTheWholeReduced_data();
    void reducedPicturesLookAsTheWholeReduced();
    void recordsSplitOncePerCache();
    void keptFontsDrawAsFreshOnes();
    void contextKeepsLastSettings();
    void absurdNumbersDoNotFail_data();
    void absurdNumbersDoNotFail();
};

void TestLabelRenderer::bounds_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<LabelPlacement>("place");
    QTest::addColumn<QVector<qint64>>("expected");

    const QString line = rec({"LINE", "1", "1", "2", "1", "1", "0", "0", "0"});
    QTest::newRow("line in the preview") << line << QString() << preview() << QVector<qint64>{720, 720, 1440, 720};
    QTest::newRow("line printed at an origin")
        << line << QString() << paper(0.125, 0.5) << QVector<qint64>{81, 108, 153, 108};
    QTest::newRow("reversed line keeps its order") << rec({"LINE", "2", "1", "1", "1", "1", "0", "0", "0"}) << QString()
                                                   << preview() << QVector<qint64>{1440, 720, 720, 720};
    QTest::newRow("lower-case kind") << rec({"line", "1", "1", "2", "1", "1", "0", "0", "0"}) << QString() << preview()
                                     << QVector<qint64>{720, 720, 1440, 720};
    QTest::newRow("rectangle by its centre") << rec({"RECTANGLE", "1", "1", "1", "0.5", "1", "0", "0", "0", "0"})
                                             << QString() << paper() << QVector<qint64>{36, 54, 108, 90};
    QTest::newRow("circle by its corner") << rec({"CIRCLE", "1", "1", "1", "0.5", "1", "0", "0", "0", "0"}) << QString()
                                          << paper() << QVector<qint64>{72, 72, 144, 108};
    QTest::newRow("circle in centimetres, cut toward zero")
        << rec({"CIRCLE", "1", "1", "1", "1", "1", "0", "0", "0", "1"}) << QString() << preview(28.346457)
        << QVector<qint64>{283, 283, 566, 566};
    QTest::newRow("rectangle at 200 % hit-test example")
        << rec({"RECTANGLE", "1", "0.5", "0.5", "0.25", "1", "0", "0", "0", "0"}) << QString() << preview()
        << QVector<qint64>{540, 270, 900, 450};
    QTest::newRow("picture without payload still has its box")
        << rec({"PICTURE", "1", "1", "1", "0.5", "0"}) << QString() << paper() << QVector<qint64>{36, 54, 108, 90};
    QTest::newRow("picture with bytes that are no picture")
        << rec({"PICTURE", "1", "1", "1", "0.5", "0"}) << QStringLiteral("not a png") << paper()
        << QVector<qint64>{36, 54, 108, 90};
    QTest::newRow("missing fields read as 0")
        << rec({"RECTANGLE", "1", "1"}) << QString() << paper() << QVector<qint64>{72, 72, 72, 72};
    QTest::newRow("negative coordinates cut toward zero")
        << rec({"LINE", "-0.01", "-0.01", "0.01", "0.01", "1"}) << QString() << paper() << QVector<qint64>{0, 0, 0, 0};
}

void TestLabelRenderer::bounds() {
    QFETCH(QString, record);
    QFETCH(QString, payload);
    QFETCH(LabelPlacement, place);
    QFETCH(QVector<qint64>, expected);
    ItemRows rows;
    rows.addRow(record, QString(), QString(), payload);
    ItemBounds b;
    render(rows, place, QSize(300, 300), &b);
    QCOMPARE(boundsOf(b, 0), expected);
}

void TestLabelRenderer::boundsGrowAndNeverShrink() {
    ItemBounds b;
    QCOMPARE(b.size(), 2);
    ItemRows rows;
    rows.addRow(rec({"LINE", "0", "0", "1", "1", "1"}));
    rows.addRow(QStringLiteral(" "));  // a just-added row: nothing drawn, nothing recorded
    rows.addRow(QStringLiteral("BANANA\t1\t1"));
    for (int i = 0; i < 3; ++i)
        rows.addRow(rec({"CIRCLE", "0", "0", "1", "1", "1"}));
    b.SetItemBounds(1, 7, 8, 9, 10);
    b.SetItemBounds(2, 11, 12, 13, 14);
    render(rows, paper(), QSize(100, 100), &b);
    QCOMPARE(b.size(), 6);
    QCOMPARE(boundsOf(b, 1), (QVector<qint64>{7, 8, 9, 10}));
    QCOMPARE(boundsOf(b, 2), (QVector<qint64>{11, 12, 13, 14}));
    QCOMPARE(boundsOf(b, 5), (QVector<qint64>{0, 0, 72, 72}));

    // Fewer rows later: the entries past them stay as they were.
    rows.removeRowAt(5);
    rows.removeRowAt(4);
    b.SetItemBounds(9, 1, 2, 3, 4);
    render(rows, paper(), QSize(100, 100), &b);
    QCOMPARE(b.size(), 10);
    QCOMPARE(boundsOf(b, 5), (QVector<qint64>{0, 0, 72, 72}));
    QCOMPARE(boundsOf(b, 8), (QVector<qint64>{0, 0, 0, 0}));
    QCOMPARE(boundsOf(b, 9), (QVector<qint64>{1, 2, 3, 4}));

    // No drawable scale: nothing drawn, nothing recorded.
    LabelPlacement none = paper();
    none.unitPixels = 0;
    ItemBounds untouched;
    const QImage img = render(rows, none, QSize(50, 50), &untouched);
    QCOMPARE(untouched.size(), 2);
    QCOMPARE(img, blank(50, 50));
}

void TestLabelRenderer::pens_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("xScale");
    QTest::addColumn<double>("yScale");
    QTest::addColumn<double>("penWidth");
    QTest::addColumn<double>("penHeight");
    for (const char *kind : {"LINE", "CIRCLE", "RECTANGLE"}) {
        QTest::addRow("%s preview", kind) << kind << 10.0 << 10.0 << 20.0 << 20.0;
        QTest::addRow("%s paper", kind) << kind << 1.0 << 1.0 << 2.0 << 2.0;
        QTest::addRow("%s uneven scales", kind) << kind << 3.0 << 5.0 << 6.0 << 10.0;
    }
    // A picture sets a pen of 1 whatever the scale.
    QTest::newRow("PICTURE preview") << "PICTURE" << 10.0 << 10.0 << 1.0 << 1.0;
}

void TestLabelRenderer::pens() {
    QFETCH(QString, kind);
    QFETCH(double, xScale);
    QFETCH(double, yScale);
    QFETCH(double, penWidth);
    QFETCH(double, penHeight);
    ItemRows rows;
    rows.addRow(rec({kind, "0.1", "0.1", "0.5", "0.5", "2", "0", "0", "0", "0"}));
    QImage img = blank(400, 400);
    QPainter painter(&img);
    Graphics g(&painter, installedFonts());
    LabelPlacement p = paper();
    p.xScale = xScale;
    p.yScale = yScale;
    DrawLabel(rows, g, p, nullptr, nullptr);
    QCOMPARE(g.penWidth(), penWidth);
    QCOMPARE(g.penHeight(), penHeight);
}

// Colours are stored as component / 255 in the shortest text; the renderer reads 256 times
// that. Every component must draw as itself, full intensity (a stored 1) included.
void TestLabelRenderer::everyComponentDrawsItsColour() {
    ItemRows rows;
    for (int c = 0; c <= 255; ++c) {
        const QString f = NumberText::Str(c / 255.0);
        const QString g = NumberText::Str((255 - c) / 255.0);
        rows.addRow(rec({"RECTANGLE", QString::number(c + 0.5), "0.5", "1", "1", "1", f, g, f, "1"}));
    }
    LabelPlacement p = paper();
    p.unitPixels = 1;
    const QImage img = render(rows, p, QSize(256, 1));
    for (int c = 0; c <= 255; ++c)
        QCOMPARE(QColor(img.pixel(c, 0)), QColor(c, 255 - c, c));

    // Shortened texts of the fractions still give the components back.
    ItemRows shortened;
    shortened.addRow(rec({"RECTANGLE", "0.5", "0.5", "1", "1", "1", "0.5019608", "0", "1", "1"}));
    QCOMPARE(QColor(render(shortened, p, QSize(1, 1)).pixel(0, 0)), QColor(128, 0, 255));
}

void TestLabelRenderer::fill_data() {
    QTest::addColumn<QString>("fill");
    QTest::addColumn<bool>("filled");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("1.5") << "1.5" << true;
    QTest::newRow("2") << "2" << false;
    QTest::newRow("0.9") << "0.9" << false;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("-1") << "-1" << false;
}

void TestLabelRenderer::fill() {
    QFETCH(QString, fill);
    QFETCH(bool, filled);
    for (const char *kind : {"RECTANGLE", "CIRCLE"}) {
        // Both boxes span 10..90 on a 100-pixel image at one unit per point.
        const QString x = QLatin1String(kind) == QLatin1String("CIRCLE") ? "10" : "50";
        ItemRows rows;
        rows.addRow(rec({kind, x, x, "80", "80", "2", "1", "0", "0", fill}));
        LabelPlacement p = paper();
        p.unitPixels = 1;
        const QImage img = render(rows, p, QSize(100, 100));
        QCOMPARE(QColor(img.pixel(50, 50)) == QColor(Qt::red), filled);
        // The outline lies inside the box: its left edge is red, just outside is white.
        QCOMPARE(QColor(img.pixel(11, 50)), QColor(Qt::red));
        QCOMPARE(QColor(img.pixel(8, 50)), QColor(Qt::white));
    }
}

void TestLabelRenderer::drawsItemsWherePlaced() {
    ItemRows rows;
    rows.addRow(rec({"LINE", "0.1", "0.2", "0.9", "0.2", "2", "0", "0", "1"}));            // blue
    rows.addRow(rec({"RECTANGLE", "0.5", "0.6", "0.4", "0.2", "1", "0", "1", "0", "1"}));  // green
    rows.addRow(rec({"CIRCLE", "1.2", "0.1", "0.5", "0.5", "1", "1", "0", "0", "0"}));     // red ring
    rows.addRow(rec({"TEXT", "1.1", "0.95", "20", kFont, "0", "0", "0", "0", "0", "1", "0", "0"}), QString(), QString(),
                QStringLiteral("HH"));
    ItemBounds b;
    const QImage img = render(rows, paper(), QSize(200, 80), &b);
    QCOMPARE(QColor(img.pixel(36, 14)), QColor(Qt::blue));    // on the line
    QCOMPARE(QColor(img.pixel(36, 20)), QColor(Qt::white));   // below its 2-point pen
    QCOMPARE(QColor(img.pixel(36, 43)), QColor(Qt::green));   // inside the filled rectangle
    QCOMPARE(QColor(img.pixel(18, 43)), QColor(Qt::white));   // left of it
    QCOMPARE(QColor(img.pixel(86, 25)), QColor(Qt::red));     // left edge of the ring
    QCOMPARE(QColor(img.pixel(104, 25)), QColor(Qt::white));  // its hole
    // The text sits on its baseline at y 68.4, inside its recorded box.
    const QRect textBox(int(b.x1[3]), int(b.y1[3]), int(b.x2[3] - b.x1[3]), int(b.y2[3] - b.y1[3]));
    int ink = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qRed(img.pixel(x, y)) < 100 && qGreen(img.pixel(x, y)) < 100 && qBlue(img.pixel(x, y)) < 100) {
                ++ink;
                QVERIFY2(textBox.adjusted(-1, -1, 1, 2).contains(x, y), qPrintable(QString("%1,%2").arg(x).arg(y)));
            }
    QVERIFY(ink > 20);
}

void TestLabelRenderer::centredText() {
    // Centred on a 2.625-inch label whatever StartX holds, at the same place in preview and print.
    QImage img = blank(10, 10);
    QPainter painter(&img);
    Graphics g(&painter, installedFonts());
    g.setTextFont(kFont);
    g.setTextSize(12);
    const QString text = QStringLiteral("Centred text");
    const double tw = g.stringWidth(text);
    QVERIFY(tw > 10);
    const double x = ((2.625 * 72 - tw) / 2) / 72;
    for (const char *startX : {"0", "1.7"}) {
        ItemRows rows;
        rows.addRow(rec({"TEXT", startX, "0.5", "12", kFont, "0", "0", "0", "0", "1", "0", "0", "0"}), QString(),
                    QString(), text);
        ItemBounds pb, bb;
        render(rows, preview(), QSize(20, 20), &pb);
        render(rows, paper(), QSize(20, 20), &bb);
        QCOMPARE(pb.x1[0], NumberText::ToInt64(x * 72 * 10));
        QCOMPARE(bb.x1[0], NumberText::ToInt64(x * 72));
        QVERIFY(qAbs(pb.x2[0] - pb.x1[0] - 10 * tw) <= 0.02 * 10 * tw + 1);  // unhinted: scales by ten
        QCOMPARE(pb.y2[0], qint64(360));                                     // the box ends at the baseline
    }
    // 100 points of text on a 2.625-inch label starts 44.5 points in.
    QCOMPARE(((2.625 * 72 - 100) / 2), 44.5);
}

// 12 units of text are 12 units tall on a 96-dpi image, on a 1200-dpi image scaled to points,
// and in a 1200-dpi PDF scaled to points.
void TestLabelRenderer::textSizeIsInUnitsOnEveryDevice() {
    auto heightOn = [](QPaintDevice *device, double scale) {
        QPainter painter(device);
        painter.scale(scale, scale);
        Graphics g(&painter, installedFonts());
        g.setTextFont(kFont);
        g.setTextSize(12);
        return g.stringHeight(QStringLiteral("Hg"), 0);
    };
    QImage screen = blank(100, 100);
    const double expected = heightOn(&screen, 1);
    QFont font(kFont);
    font.setPixelSize(120);
    QVERIFY(qAbs(expected - QFontMetricsF(font).height() / 10) < 0.5);

    QImage fine = blank(100, 100);
    fine.setDotsPerMeterX(qRound(1200 / 0.0254));
    fine.setDotsPerMeterY(qRound(1200 / 0.0254));
    QVERIFY(qAbs(heightOn(&fine, 1200.0 / 72) - expected) < 0.3);

    QBuffer pdfBytes;
    pdfBytes.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&pdfBytes);
    pdf.setResolution(1200);
    QVERIFY(qAbs(heightOn(&pdf, 1200.0 / 72) - expected) < 0.3);

    // The ink: a capital H of 12 points on the 1200-dpi image is about 0.73 em tall.
    {
        QImage page = blank(400, 400);
        page.setDotsPerMeterX(qRound(1200 / 0.0254));
        page.setDotsPerMeterY(qRound(1200 / 0.0254));
        QPainter painter(&page);
        painter.scale(1200.0 / 72, 1200.0 / 72);
        Graphics g(&painter, installedFonts());
        g.setTextFont(kFont);
        g.setTextSize(12);
        g.drawString(QStringLiteral("H"), 2, 16);
        painter.end();
        const double capPoints = inkHeight(page) * 72.0 / 1200;
        QVERIFY2(capPoints > 8.3 && capPoints < 9.2, qPrintable(QString::number(capPoints)));
    }
}

// A tab moves the text after it by the same distance in points on the screen at any zoom and on
// a 1200-dpi page, and the width measured for centring and the hit test is the width drawn.
void TestLabelRenderer::tabsLandAtOnePlaceOnEveryDevice() {
    const QString text = QStringLiteral("I\tI\tI");
    struct Seen {
        double inkRight;  // points from the text's start to the right edge of its last letter
        double measured;  // stringWidth, points
    };
    auto seenAt = [&](double pixelsPerPoint, int dpi) {
        QImage page = blank(int(80 * pixelsPerPoint), int(20 * pixelsPerPoint));
        page.setDotsPerMeterX(qRound(dpi / 0.0254));
        page.setDotsPerMeterY(qRound(dpi / 0.0254));
        QPainter painter(&page);
        painter.scale(pixelsPerPoint, pixelsPerPoint);
        Graphics g(&painter, installedFonts());
        g.setTextFont(kFont);
        g.setTextSize(10.5f);
        g.drawString(text, 2, 14);
        const double measured = g.stringWidth(text);
        painter.end();
        int right = -1;
        for (int y = 0; y < page.height(); ++y)
            for (int x = page.width() - 1; x > right; --x)
                if (qGray(page.pixel(x, y)) < 128)
                    right = x;
        return Seen{(right + 1) / pixelsPerPoint - 2, measured};
    };
    const Seen paper = seenAt(1200.0 / 72, 1200);
    // Two tab stops of eight spaces, then an I: well past where Qt's stops of 80 device pixels
    // would put it on this page (under 10 points).
    QVERIFY2(paper.inkRight > 40, qPrintable(QString::number(paper.inkRight)));
    QVERIFY2(qAbs(paper.measured - paper.inkRight) < 1.5,
             qPrintable(QStringLiteral("%1 %2").arg(paper.measured).arg(paper.inkRight)));
    for (const double pixelsPerPoint : {1.0, 2.5, 10.0}) {
        const Seen screen = seenAt(pixelsPerPoint, 96);
        QVERIFY2(qAbs(screen.inkRight - paper.inkRight) < 1.5 / pixelsPerPoint + 0.1,
                 qPrintable(QStringLiteral("%1 px/pt: %2 against %3 on paper")
                                .arg(pixelsPerPoint)
                                .arg(screen.inkRight)
                                .arg(paper.inkRight)));
        QVERIFY(qAbs(screen.measured - paper.measured) < 0.05);
    }
}

void TestLabelRenderer::underlineSpansTheText_data() {
    QTest::addColumn<double>("pixelsPerPoint");
    QTest::addColumn<double>("unitsPerPoint");
    QTest::newRow("paper at 1200 dpi") << 1200.0 / 72 << 1.0;
    QTest::newRow("preview") << 10.0 << 10.0;
}

// An underline runs exactly under the text's advance, as thick in proportion on paper as in
// the preview: not snapped to whole units, which on paper are whole points.
void TestLabelRenderer::underlineSpansTheText() {
    QFETCH(double, pixelsPerPoint);
    QFETCH(double, unitsPerPoint);
    const double x = 5.3, baseline = 20, size = 12;
    QImage img = blank(int(60 * pixelsPerPoint), int(30 * pixelsPerPoint));
    const double dpm = pixelsPerPoint / unitsPerPoint * 72 / 0.0254;
    img.setDotsPerMeterX(qRound(dpm));
    img.setDotsPerMeterY(qRound(dpm));
    QPainter painter(&img);
    painter.scale(pixelsPerPoint / unitsPerPoint, pixelsPerPoint / unitsPerPoint);
    Graphics g(&painter, installedFonts());
    g.setTextFont(kFont);
    g.setTextSize(float(size * unitsPerPoint));
    g.setUnderline(true);
    const QString text = QStringLiteral("HHHH");  // no ink below the baseline but the underline
    g.drawString(text, x * unitsPerPoint, baseline * unitsPerPoint);
    const double advance = g.stringWidth(text) / unitsPerPoint;
    painter.end();

    int left = img.width(), right = -1, top = img.height(), bottom = -1;
    for (int py = int(baseline * pixelsPerPoint) + 1; py < img.height(); ++py)
        for (int px = 0; px < img.width(); ++px)
            if (qGray(img.pixel(px, py)) < 128) {
                left = std::min(left, px);
                right = std::max(right, px + 1);
                top = std::min(top, py);
                bottom = std::max(bottom, py + 1);
            }
    QVERIFY(right > left);
    const double tolerance = 0.12;  // points
    QVERIFY2(qAbs(left / pixelsPerPoint - x) < tolerance, qPrintable(QString::number(left / pixelsPerPoint)));
    QVERIFY2(qAbs(right / pixelsPerPoint - (x + advance)) < tolerance,
             qPrintable(QString::number(right / pixelsPerPoint)));
    // DejaVu Sans draws its underline about 0.044 em thick, just under the baseline.
    const double thickness = (bottom - top) / pixelsPerPoint;
    QVERIFY2(thickness > 0.044 * size - 0.15 && thickness < 0.044 * size + 0.15,
             qPrintable(QString::number(thickness)));
    QVERIFY2(top / pixelsPerPoint - baseline < 0.1 * size, qPrintable(QString::number(top / pixelsPerPoint)));
}

void TestLabelRenderer::boldLooksTheSameOnPaper_data() {
    QTest::addColumn<QString>("font");
    QTest::newRow("URW Gothic, heaviest face Demi") << "URW GOTHIC";
    QTest::newRow("URW Bookman, heaviest face Demi") << "URW BOOKMAN";
    QTest::newRow("DejaVu Sans, a real Bold") << "DEJAVU SANS";
    QTest::newRow("Nimbus Sans, a real Bold") << "NIMBUS SANS";
}

// A bold text prints as the preview shows it, in a family with a real Bold and in one whose
// heaviest face is lighter than Bold: the same face, as heavy, its ink starting and ending at
// the same places (within half a percent of its width), and within the item's bounds that the
// hit test uses.
void TestLabelRenderer::boldLooksTheSameOnPaper() {
    QFETCH(QString, font);
    if (!PdfProbe::toolsAvailable())
        QSKIP("poppler-utils (pdftoppm) are not installed");
    ItemRows rows;
    rows.addRow(rec({"TEXT", "0.5", "1", "18", font, "0", "0", "0", "0", "0", "1", "0", "0"}), QString(), QString(),
                QStringLiteral("Quillet Bold WQ"));
    LabelPlacement place = paper();
    place.width = 4;
    place.height = 1.5;
    struct Ink {
        double left = 0, right = 0, amount = 0;  // points from the label's edge; square points of ink
    };
    const auto inkOf = [](const QImage &img, double pixelsPerPoint) {
        int left = img.width(), right = -1;
        double amount = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const int ink = 255 - qGray(img.pixel(x, y));
                if (ink > 8) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                }
                amount += ink / 255.0;
            }
        return Ink{left / pixelsPerPoint, right / pixelsPerPoint, amount / pixelsPerPoint / pixelsPerPoint};
    };
    // The preview's picture at ten pixels to the point, with the item bounds of the hit test.
    LabelPlacement shown = place;
    shown.xScale = shown.yScale = 10;
    QImage picture = blank(4 * 720, 3 * 360);
    ItemBounds bounds;
    {
        QPainter painter(&picture);
        Graphics g(&painter, installedFonts());
        g.setAntiAliased(true);
        ImageReductions reductions;
        g.setForScreen(&reductions);
        DrawLabel(rows, g, shown, &bounds, nullptr);
    }
    // Paper: a PDF drawn in points, as a print run draws it, read back at ten pixels to the point.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("bold.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QSizeF(4, 1.5), QPageSize::Inch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.scale(1200.0 / 72, 1200.0 / 72);
        Graphics g(&painter, installedFonts());
        g.setAntiAliased(true);
        DrawLabel(rows, g, place, nullptr, nullptr);
    }
    const QImage printed = PdfProbe::renderPage(pdf, 1, 720);
    QVERIFY(!printed.isNull());
    const Ink onScreen = inkOf(picture, 10), onPaper = inkOf(printed, 10);
    const double width = onScreen.right - onScreen.left;
    QVERIFY2(width > 100, qPrintable(QString::number(width)));
    const QString seen = QStringLiteral("preview %1..%2 pt, %3 pt2 of ink; paper %4..%5 pt, %6 pt2")
                             .arg(onScreen.left)
                             .arg(onScreen.right)
                             .arg(onScreen.amount)
                             .arg(onPaper.left)
                             .arg(onPaper.right)
                             .arg(onPaper.amount);
    QVERIFY2(qAbs(onPaper.left - onScreen.left) <= 0.005 * width, qPrintable(seen));
    QVERIFY2(qAbs((onPaper.right - onPaper.left) - width) <= 0.005 * width, qPrintable(seen));
    QVERIFY2(qAbs(onPaper.amount - onScreen.amount) <= 0.01 * onScreen.amount, qPrintable(seen));
    // The hit test's box holds the ink across, on paper as in the preview (a tenth of a point
    // for the antialiasing of the outermost pixels).
    const double boxLeft = bounds.x1[0] / 10.0, boxRight = bounds.x2[0] / 10.0;
    for (const Ink &ink : {onScreen, onPaper})
        QVERIFY2(ink.left >= boxLeft - 0.1 && ink.right <= boxRight + 0.1,
                 qPrintable(QStringLiteral("box %1..%2 pt; %3").arg(boxLeft).arg(boxRight).arg(seen)));
}

void TestLabelRenderer::fontsFoundWithoutRegardToCase() {
    QCOMPARE(installedFonts().family(QStringLiteral("DEJAVU SANS")), QStringLiteral("DejaVu Sans"));
    QCOMPARE(installedFonts().family(QStringLiteral("dejavu serif")), QStringLiteral("DejaVu Serif"));
    QCOMPARE(installedFonts().family(QStringLiteral("No Such Family")), QString());

    QImage img = blank(10, 10);
    QPainter painter(&img);
    Graphics g(&painter, installedFonts());
    g.setTextFont(QStringLiteral("DEJAVU SERIF"));
    QCOMPARE(QFontInfo(g.currentFont()).family(), QStringLiteral("DejaVu Serif"));
    g.setTextFont(QStringLiteral("DEJAVU SANS MONO"));
    QCOMPARE(QFontInfo(g.currentFont()).family(), QStringLiteral("DejaVu Sans Mono"));
}

void TestLabelRenderer::fontsOnlyFromTheListHanded_data() {
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found");
    const QStringList two{"DejaVu Sans", "DejaVu Serif"};
    QTest::newRow("upper-cased") << two << "DEJAVU SERIF"
                                 << "DejaVu Serif";
    QTest::newRow("blanks around") << two << "  dejavu sans "
                                   << "DejaVu Sans";
    QTest::newRow("installed but not listed") << two << "DEJAVU SANS MONO"
                                              << "";
    QTest::newRow("listed, not installed") << QStringList{"Alpha Sans"} << "ALPHA SANS"
                                           << "Alpha Sans";
    QTest::newRow("first of names differing in case") << QStringList{"Alpha", "ALPHA"} << "alpha"
                                                      << "Alpha";
    QTest::newRow("empty list") << QStringList() << "DEJAVU SANS"
                                << "";
    QTest::newRow("empty name") << two << ""
                                << "";
    // Where two foundries make a family the list names it once for each, with a tag; a record
    // names the family alone, or (made where the font menu offered tags) with one.
    const QStringList tagged{"Nimbus Sans [urw]", "DejaVu Sans", "Nimbus Sans [UKWN]"};
    QTest::newRow("two foundries, plain name") << tagged << "NIMBUS SANS"
                                               << "Nimbus Sans";
    QTest::newRow("two foundries, tagged name") << tagged << "Nimbus Sans [urw]"
                                                << "Nimbus Sans";
    QTest::newRow("two foundries, upper-cased tag") << tagged << "NIMBUS SANS [UKWN]"
                                                    << "Nimbus Sans";
    QTest::newRow("a foundry not listed") << tagged << "nimbus sans [acme]"
                                          << "Nimbus Sans";
    QTest::newRow("tagged name, untagged family") << tagged << "DEJAVU SANS [UKWN]"
                                                  << "DejaVu Sans";
    QTest::newRow("tagged name, missing family") << tagged << "NIMBUS ROMAN [urw]"
                                                 << "";
    QTest::newRow("prefix of a tagged family") << tagged << "NIMBUS"
                                               << "";
    QTest::newRow("brackets inside a name") << QStringList{"Alpha [b] Sans"} << "ALPHA [B] SANS"
                                            << "Alpha [b] Sans";
    QTest::newRow("a name of brackets alone") << QStringList{"[x]"} << "[X]"
                                              << "[x]";
}

// A context finds a family only in the list it was handed (the one the font menus offer);
// any other name draws in the default family, as an unknown name always did.
void TestLabelRenderer::fontsOnlyFromTheListHanded() {
    QFETCH(QStringList, families);
    QFETCH(QString, name);
    QFETCH(QString, found);
    const FontIndex fonts(families);
    QCOMPARE(fonts.family(name), found);

    QImage img = blank(10, 10);
    QPainter painter(&img);
    Graphics g(&painter, fonts);
    g.setTextFont(name);
    QCOMPARE(g.currentFont().family(), found.isEmpty() ? QFont().family() : found);
}

// What a font menu offers: every family once, by the name a record stores.
void TestLabelRenderer::plainFamilyNames() {
    QCOMPARE(FontIndex::plainFamilies({"Nimbus Sans [urw]", "DejaVu Sans", "Nimbus Sans [UKWN]", "nimbus sans",
                                       "Nimbus Mono PS [urw]", " ", "Alpha [b] Sans", "[x]"}),
             QStringList({"Nimbus Sans", "DejaVu Sans", "Nimbus Mono PS", "Alpha [b] Sans", "[x]"}));
    QCOMPARE(FontIndex::plainFamilies({}), QStringList());
}

void TestLabelRenderer::capitalsReachFontAndMask() {
    ItemRows rows;
    rows.addRow(rec({"TEXT", "0", "0.5", "12", "DejaVu Serif", "90", "0", "0", "0", "0", "0", "0", "0"}), QString(),
                QString(), QStringLiteral("Mixed Case"));
    QImage img = blank(10, 10);
    QPainter painter(&img);
    Graphics g(&painter, installedFonts());
    ItemBounds b;
    DrawLabel(rows, g, paper(), &b, nullptr);
    QCOMPARE(g.textFont(), QStringLiteral("DEJAVU SERIF"));
    QCOMPARE(QFontInfo(g.currentFont()).family(), QStringLiteral("DejaVu Serif"));
    // The text keeps its case (and Rotation 90 changes nothing): its width is that of "Mixed Case".
    QCOMPARE(b.x2[0] - b.x1[0], NumberText::ToInt64(g.stringWidth(QStringLiteral("Mixed Case"))));

    // The mask reaches the formatter in capitals: a serial draws exactly as the text
    // NumberText::Format gives for the upper-cased mask.
    const QString serial =
        rec({"SERIAL", "0.1", "0.5", "12", kFont, "0", "0", "0", "0", "0", "0", "0", "0", "0", "", "17", "No. 000"});
    const QString expected = NumberText::Format(17, QStringLiteral("NO. 000"));
    ItemRows serialRows, textRows;
    serialRows.addRow(serial);
    textRows.addRow(rec({"TEXT", "0.1", "0.5", "12", kFont, "0", "0", "0", "0", "0", "0", "0", "0"}), QString(),
                    QString(), expected);
    QCOMPARE(render(serialRows, paper(), QSize(200, 72)), render(textRows, paper(), QSize(200, 72)));
}

void TestLabelRenderer::serialNumbers_data() {
    QTest::addColumn<QString>("starting");
    QTest::addColumn<qint64>("labelIndex");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<double>("number");
    QTest::newRow("12.7 on label 5") << "12.7" << qint64(5) << "" << 17.0;
    QTest::newRow("-3.5 on label 0") << "-3.5" << qint64(0) << "" << -3.0;
    QTest::newRow("masked") << "7" << qint64(10) << "000" << 17.0;
    QTest::newRow("largest value does not wrap")
        << "9223372036854775807" << qint64(1000) << "" << 9223372036854775807.0;
    QTest::newRow("huge start") << "1e300" << qint64(3) << "" << 9223372036854775807.0;
}

void TestLabelRenderer::serialNumbers() {
    QFETCH(QString, starting);
    QFETCH(qint64, labelIndex);
    QFETCH(QString, mask);
    QFETCH(double, number);
    const QStringList styles{"14", kFont, "0", "0", "0", "0", "0", "1", "0", "0"};
    ItemRows serialRows, textRows;
    serialRows.addRow(rec(QStringList{"SERIAL", "0.2", "0.6"} + styles + QStringList{"0", "", starting, mask}));
    textRows.addRow(rec(QStringList{"TEXT", "0.2", "0.6"} + styles), QString(), QString(),
                    NumberText::Format(number, mask.toUpper()));
    LabelPlacement p = preview();
    p.labelIndex = labelIndex;
    ItemBounds sb, tb;
    const QImage serialImage = render(serialRows, p, QSize(1900, 720), &sb);
    QCOMPARE(serialImage, render(textRows, p, QSize(1900, 720), &tb));
    QCOMPARE(boundsOf(sb, 0), boundsOf(tb, 0));
    QVERIFY(serialImage != blank(1900, 720));
}

void TestLabelRenderer::serialFromFileDrawsNothing() {
    ItemRows rows;
    rows.addRow(
        rec({"SERIAL", "0.2", "0.6", "14", kFont, "0", "0", "0", "0", "0", "1", "0", "0", "1", "/tmp/x", "5", ""}));
    ItemBounds b;
    QCOMPARE(render(rows, preview(), QSize(400, 400), &b), blank(400, 400));
    const qint64 px = NumberText::ToInt64(0.2 * 72 * 10), py = NumberText::ToInt64(0.6 * 72 * 10);
    QCOMPARE(boundsOf(b, 0), (QVector<qint64>{px, py, px, py}));
}

void TestLabelRenderer::pictures() {
    ItemRows rows;
    rows.addRow(rec({"PICTURE", "1", "1", "1", "0.5", "0"}), QString(), QString(), pngPayload(Qt::red));
    ItemBounds b;
    const QImage img = render(rows, paper(), QSize(150, 150), &b);
    QCOMPARE(boundsOf(b, 0), (QVector<qint64>{36, 54, 108, 90}));
    QCOMPARE(QColor(img.pixel(40, 60)), QColor(Qt::red));
    QCOMPARE(QColor(img.pixel(104, 86)), QColor(Qt::red));
    QCOMPARE(QColor(img.pixel(34, 60)), QColor(Qt::white));
    QCOMPARE(QColor(img.pixel(40, 92)), QColor(Qt::white));

    // Bytes that are no PNG picture draw nothing, but the box is recorded all the same.
    for (const QString &junk : {QStringLiteral("GIF89a"), QString(QChar(0x263A)), QString(2000, QChar(0xFF))}) {
        ItemRows bad;
        bad.addRow(rec({"PICTURE", "1", "1", "1", "0.5", "0"}), QString(), QString(), junk);
        ItemBounds jb;
        QCOMPARE(render(bad, paper(), QSize(150, 150), &jb), blank(150, 150));
        QCOMPARE(boundsOf(jb, 0), (QVector<qint64>{36, 54, 108, 90}));
    }
}

void TestLabelRenderer::pictureDecodedOncePerCache() {
    ItemRows rows;
    const QString payload = pngPayload(Qt::blue, QSize(64, 64));
    rows.addRow(rec({"PICTURE", "0.5", "0.5", "1", "1", "0"}), QString(), QString(), payload);
    rows.addRow(rec({"PICTURE", "1.5", "0.5", "1", "1", "0"}), QString(), QString(), payload);
    RenderCache cache;
    QImage page = blank(600, 600);
    QPainter painter(&page);
    Graphics g(&painter, installedFonts());
    for (int label = 0; label < 200; ++label) {
        LabelPlacement p = paper((label % 3) * 2.5, (label / 3) % 8);
        p.labelIndex = label;
        DrawLabel(rows, g, p, nullptr, &cache);
    }
    QCOMPARE(cache.decodeCount(), 1);
    // A changed payload is decoded anew.
    rows.setCell(1, ItemRows::PayloadCell, pngPayload(Qt::green));
    DrawLabel(rows, g, paper(), nullptr, &cache);
    QCOMPARE(cache.decodeCount(), 2);
    painter.end();
    QCOMPARE(QColor(page.pixel(108, 36)), QColor(Qt::green));
    QCOMPARE(QColor(page.pixel(36, 36)), QColor(Qt::blue));

    // Pictures replaced one after another do not pile up.
    for (int i = 0; i < 150; ++i)
        QVERIFY(!cache.picture(pngPayload(QColor(i, 0, 0))).isNull());
    QVERIFY(cache.size() <= 64);
    QCOMPARE(cache.decodeCount(), 152);
}

// Pictures that together need more than the cache's budget: a run of many labels over many
// pages still decodes each of them once, and draws every one of them on every label.
void TestLabelRenderer::largePicturesDecodedOncePerRun() {
    // Three pictures of 300 x 200 pixels, 240,000 bytes each once decoded; the budget holds two.
    ItemRows rows;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i)
        rows.addRow(rec({"PICTURE", QString::number(0.25 + i * 0.5), "0.25", "0.5", "0.5", "0"}), QString(), QString(),
                    pngPayload(colours[i], QSize(300, 200)));
    RenderCache cache(500'000);
    PrintLayout layout;
    layout.geometry.unitPixels = 72;
    layout.geometry.columnSpacing = 1.5;
    layout.geometry.rowSpacing = 0.5;
    layout.geometry.labelWidth = 1.5;
    layout.geometry.labelHeight = 0.5;
    layout.columns = 4;
    layout.rows = 10;
    layout.pages = 5;
    QImage page = blank(432, 360);
    QPainter painter(&page);
    Graphics g(&painter, installedFonts());
    int pages = 1;
    const PrintOutcome outcome = DrawPrintRun(
        rows, g, layout,
        [&] {
            ++pages;
            page.fill(Qt::white);
            return true;
        },
        nullptr, &cache);
    painter.end();
    QVERIFY(outcome.ok);
    QCOMPARE(outcome.labels, qint64(200));
    QCOMPARE(pages, 5);
    QCOMPARE(cache.decodeCount(), 3);
    // Every picture of the last label (and of the first) on the last page.
    for (const QPoint corner : {QPoint(0, 0), QPoint(324, 324)})
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QColor(page.pixel(corner.x() + 18 + 36 * i, corner.y() + 18)), colours[i]);
}

void TestLabelRenderer::picturesKeptAtTheirDrawnSize_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<double>("deviceScale");  // device pixels per painter unit
    QTest::addColumn<double>("perPoint");     // the placement's picture pixels per point (0: the device's)
    QTest::addColumn<QSize>("kept");
    // The item is 1 x 0.8 inch: 72 x 57.6 points.
    QTest::newRow("printer at 1200 dpi") << QSize(2400, 1920) << false << 1200.0 / 72 << 0.0 << QSize(1200, 960);
    QTest::newRow("printer, with transparency") << QSize(2400, 1920) << true << 1200.0 / 72 << 0.0 << QSize(1200, 960);
    QTest::newRow("image at a pixel a point") << QSize(2400, 1920) << false << 1.0 << 0.0 << QSize(72, 58);
    QTest::newRow("preview") << QSize(2400, 1920) << false << 1.0 << 10.0 << QSize(720, 576);
    QTest::newRow("small picture stays as it is") << QSize(300, 200) << false << 1200.0 / 72 << 0.0 << QSize(300, 200);
    QTest::newRow("wider than needed only") << QSize(3000, 500) << false << 1200.0 / 72 << 0.0 << QSize(1200, 500);
}

// A picture larger than its item shows is kept reduced to the item's drawn size at the
// resolution asked for or, by default, the device's: never as decoded, never enlarged. The
// next label draws it from what was kept.
void TestLabelRenderer::picturesKeptAtTheirDrawnSize() {
    QFETCH(QSize, picture);
    QFETCH(bool, transparent);
    QFETCH(double, deviceScale);
    QFETCH(double, perPoint);
    QFETCH(QSize, kept);
    QImage image(picture, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(QColor(200, 40, 20));
    if (transparent) {  // a clear corner, away from the pixel looked at below
        QPainter clear(&image);
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        clear.fillRect(picture.width() - 100, picture.height() - 100, 100, 100, Qt::transparent);
    }
    ItemRows rows;
    rows.addRow(rec({"PICTURE", "0.5", "0.4", "1", "0.8", "0"}), QString(), QString(),
                PictureBytes::toCell(PictureBytes::encode(image)));
    RenderCache cache;
    QImage page = blank(200, 200);
    QPainter painter(&page);
    painter.scale(deviceScale, deviceScale);
    Graphics g(&painter, installedFonts());
    LabelPlacement place = paper();
    place.picturePixelsPerPoint = perPoint;
    place.xScale = place.yScale = perPoint > 0 ? perPoint : 1;
    for (int label = 0; label < 3; ++label) {
        place.labelIndex = label;
        DrawLabel(rows, g, place, nullptr, &cache);
        QCOMPARE(cache.pictureSizes(), QVector<QSize>{kept});
    }
    painter.end();
    QCOMPARE(cache.decodeCount(), 1);
    QCOMPARE(QColor(page.pixel(30, 30)), QColor(200, 40, 20));
}

void TestLabelRenderer::reducedPicturesLookAsTheWholeReduced_data() {
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("opaque: reduced as it is decoded") << QImage::Format_RGB32;
    QTest::newRow("with transparency: reduced from the whole") << QImage::Format_ARGB32;
}

// A picture kept reduced has the pixels smooth scaling of the whole picture gives, to a level
// or two of a colour component: thin stripes, a thick ring and a gradient, reduced sixfold.
void TestLabelRenderer::reducedPicturesLookAsTheWholeReduced() {
    QFETCH(QImage::Format, format);
    QImage image(1440, 1152, format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 3 ? 250 : 10, y * 255 / image.height(), (x / 7 + y / 5) % 2 ? 40 : 220));
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::darkGreen, 30));
        p.drawEllipse(100, 100, 1240, 952);
    }
    ItemRows rows;
    rows.addRow(rec({"PICTURE", "0.5", "0.4", "1", "0.8", "0"}), QString(), QString(),
                PictureBytes::toCell(PictureBytes::encode(image)));
    RenderCache cache;
    const QImage kept = cache.picture(0, rows.cell(0, ItemRows::PayloadCell), QSize(240, 192));
    const QImage whole = image.scaled(240, 192, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QCOMPARE(kept.size(), whole.size());
    double sum = 0;
    int most = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) {
            const QRgb a = kept.pixel(x, y), b = whole.pixel(x, y);
            for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
                sum += std::abs(d);
                most = std::max(most, std::abs(d));
            }
        }
    const double mean = sum / (3.0 * whole.width() * whole.height());
    QVERIFY2(mean <= 1.0 && most <= 3, qPrintable(QStringLiteral("mean %1, most %2").arg(mean).arg(most)));
}

// A run splits each record once; a row whose text changes, or that moves, is read anew.
void TestLabelRenderer::recordsSplitOncePerCache() {
    ItemRows rows;
    rows.addRow(rec({"RECTANGLE", "0.5", "0.5", "0.5", "0.5", "1", "1", "0", "0", "1"}));
    rows.addRow(rec({"CIRCLE", "1", "0", "0.5", "0.5", "1", "0", "0", "1", "1"}));
    RenderCache cache;
    for (int label = 0; label < 50; ++label)
        render(rows, paper(), QSize(150, 80), nullptr, &cache);
    QCOMPARE(cache.splitCount(), 2);

    auto same = [&](const ItemRows &design) {
        ItemBounds cached, fresh;
        const QImage a = render(design, paper(), QSize(150, 80), &cached, &cache);
        const QImage b = render(design, paper(), QSize(150, 80), &fresh);
        return a == b && boundsOf(cached, 0) == boundsOf(fresh, 0) && boundsOf(cached, 1) == boundsOf(fresh, 1);
    };
    rows.setCell(1, ItemRows::RecordCell, rec({"CIRCLE", "1.2", "0.1", "0.4", "0.4", "1", "0", "1", "0", "0"}));
    QVERIFY(same(rows));
    QCOMPARE(cache.splitCount(), 3);
    rows.removeRowAt(0);  // the circle moves up to row 0
    QVERIFY(same(rows));
    rows.addRow(rec({"LINE", "0", "0", "2", "1", "3", "0", "0", "0"}));
    QVERIFY(same(rows));
}

// A context that keeps the fonts it made draws exactly as fresh contexts do, also when labels
// switch between fonts, sizes and styles.
void TestLabelRenderer::keptFontsDrawAsFreshOnes() {
    ItemRows rows;
    // Each text differs from the first in one setting only: style, size or family.
    const auto text = [&rows](const char *x, const char *y, const char *size, const char *font, const char *bold,
                              const char *italic, const char *underline) {
        rows.addRow(rec({"TEXT", x, y, size, font, "0", "0", "0", "0", "0", bold, italic, underline}), QString(),
                    QString(), QStringLiteral("Text"));
    };
    text("0.1", "0.3", "12", "DEJAVU SERIF", "1", "0", "1");
    rows.addRow(rec(
        {"SERIAL", "0.1", "0.7", "12", "dejavu serif", "0", "0", "0", "0", "0", "1", "1", "1", "0", "", "5", "000"}));
    text("1", "0.3", "12", "DEJAVU SERIF", "0", "0", "1");
    text("1", "0.7", "12", "DEJAVU SERIF", "1", "0", "0");
    text("2", "0.3", "9", "DEJAVU SERIF", "1", "0", "1");
    text("2", "0.7", "12", "DEJAVU SANS MONO", "1", "0", "1");
    const QSize size(220, 3 * 72);
    QImage kept = blank(size.width(), size.height()), fresh = kept;
    {
        QPainter painter(&kept);
        Graphics g(&painter, installedFonts());
        for (int label = 0; label < 3; ++label) {
            LabelPlacement p = paper(0, label);
            p.labelIndex = label;
            DrawLabel(rows, g, p, nullptr, nullptr);
        }
    }
    // Each item alone, on a context of its own.
    for (int label = 0; label < 3; ++label)
        for (int i = 0; i < rows.count(); ++i) {
            ItemRows one;
            one.addRow(rows.cell(i, ItemRows::RecordCell), QString(), QString(), rows.cell(i, ItemRows::PayloadCell));
            QPainter painter(&fresh);
            Graphics g(&painter, installedFonts());
            LabelPlacement p = paper(0, label);
            p.labelIndex = label;
            DrawLabel(one, g, p, nullptr, nullptr);
        }
    QCOMPARE(kept, fresh);
    QVERIFY(kept != blank(size.width(), size.height()));
}

// The renderer sets only what each item uses and restores nothing.
void TestLabelRenderer::contextKeepsLastSettings() {
    ItemRows rows;
    rows.addRow(rec({"TEXT", "0", "0.5", "9", kFont, "0", "0", "1", "0", "0", "1", "1", "0"}), QString(), QString(),
                QStringLiteral("x"));
    rows.addRow(rec({"LINE", "0", "0", "1", "1", "3", "1", "0", "0"}));
    QImage img = blank(100, 100);
    QPainter painter(&img);
    Graphics g(&painter, installedFonts());
    g.setUnderline(true);
    DrawLabel(rows, g, preview(), nullptr, nullptr);
    QCOMPARE(g.color(), QColor(255, 0, 0));
    QCOMPARE(g.penWidth(), 30.0);
    QCOMPARE(g.textSize(), 90.0f);  // the scaled size of the text stays
    QVERIFY(g.bold());
    QVERIFY(g.italic());
    QVERIFY(!g.underline());
}

void TestLabelRenderer::absurdNumbersDoNotFail_data() {
    QTest::addColumn<QString>("record");
    QTest::newRow("line far away") << rec({"LINE", "1e300", "-1e300", "1e308", "5", "1"});
    QTest::newRow("huge pen") << rec({"LINE", "0", "0", "1", "1", "1e300"});
    QTest::newRow("huge pen on a circle") << rec({"CIRCLE", "0", "0", "1", "1", "1e12"});
    QTest::newRow("huge rectangle") << rec({"RECTANGLE", "0", "0", "1e300", "1e300", "1", "0", "0", "0", "1"});
    QTest::newRow("infinite text size") << rec(
        {"TEXT", "0", "1", "1e300", kFont, "0", "0", "0", "0", "1", "1", "1", "1"});
    QTest::newRow("zero text size") << rec({"TEXT", "0", "1", "0", kFont, "0", "0", "0", "0", "1"});
    QTest::newRow("negative text size") << rec({"TEXT", "0", "1", "-12", kFont, "0", "0", "0", "0", "1"});
    QTest::newRow("huge colours") << rec({"LINE", "0", "0", "1", "1", "1", "1e300", "-1e300", "nan"});
    QTest::newRow("huge fill and type") << rec(
        {"SERIAL", "0", "1", "12", kFont, "0", "0", "0", "0", "0", "0", "0", "0", "1e300", "", "1e300", ""});
    QTest::newRow("picture huge box") << rec({"PICTURE", "1e300", "1e300", "1e300", "-1e300", "1"});
}

void TestLabelRenderer::absurdNumbersDoNotFail() {
    QFETCH(QString, record);
    ItemRows rows;
    rows.addRow(record, QString(), QString(), QStringLiteral("Some text"));
    rows.addRow(rec({"PICTURE", "1e300", "1e300", "1e300", "-1e300", "1"}), QString(), QString(), pngPayload(Qt::red));
    ItemBounds b;
    render(rows, preview(), QSize(500, 500), &b);
    render(rows, paper(3e200, -1e300), QSize(500, 500), &b);
    QVERIFY(b.size() >= 2);
}

QTEST_MAIN(TestLabelRenderer)
#include "tst_labelrenderer.moc"
