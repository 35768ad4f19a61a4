// The preview without a window: view scale, painting through the off-screen picture, the
// double-click detection and the hit test.

#include <QImage>
#include <QPainter>
#include <QtTest>

#include "document/ItemRows.h"
#include "platform/PictureBytes.h"
#include "render/LabelRenderer.h"
#include "render/Preview.h"

namespace {

QString rec(const QStringList &fields) { return fields.join(QLatin1Char('\t')); }

const QColor kBackdrop(200, 200, 200);

struct Painted {
    QImage canvas;
    PreviewPaint paint;
};

Painted paintPreview(const ItemRows &rows, double w, double h, double unitPixels, const QString &scaleText,
                     ItemBounds &bounds, QSize canvasSize = QSize(640, 400)) {
    Painted out;
    out.canvas = QImage(canvasSize, QImage::Format_ARGB32_Premultiplied);
    out.canvas.fill(kBackdrop);
    QPainter painter(&out.canvas);
    out.paint = PaintPreview(painter, canvasSize, rows, w, h, unitPixels, ViewScale::Factor(scaleText), bounds,
                             nullptr);
    return out;
}

bool isBackdrop(const QImage &img, int x, int y) { return QColor(img.pixel(x, y)) == kBackdrop; }

}  // namespace

class TestPreview : public QObject {
    Q_OBJECT
private slots:
    void viewScale_data();
    void viewScale();
    void sliderValue_data();
    void sliderValue();
    void labelDrawnAtViewScale_data();
    void labelDrawnAtViewScale();
    void nothingDrawnWithoutALabel_data();
    void nothingDrawnWithoutALabel();
    void hugeLabelStaysWithinBudget();
    void picturesDecodedOncePerChange();
    void resizedPictureNotDecodedAgain();
    void doubleClick_data();
    void doubleClick();
    void hitTest_data();
    void hitTest();
};

void TestPreview::viewScale_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("factor");
    QTest::newRow("100") << "100" << 1.0;
    QTest::newRow("200") << "200" << 2.0;
    QTest::newRow("150.5") << "150.5" << 1.505;
    QTest::newRow("below 10") << "5" << 0.1;
    QTest::newRow("empty") << "" << 0.1;
    QTest::newRow("not a number") << "abc" << 0.1;
    QTest::newRow("negative") << "-300" << 0.1;
    QTest::newRow("above 800") << "1000" << 8.0;
    QTest::newRow("huge") << "1e300" << 8.0;
    QTest::newRow("leading blanks, trailing text") << "  75%" << 0.75;
}

void TestPreview::viewScale() {
    QFETCH(QString, text);
    QFETCH(double, factor);
    QCOMPARE(ViewScale::Factor(text), factor);
}

void TestPreview::sliderValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("150.5 keeps its whole part") << "150.5" << 150;
    QTest::newRow("5 is a slider value") << "5" << 5;
    QTest::newRow("above the range") << "1000" << 800;
    QTest::newRow("huge") << "1e300" << 800;
    QTest::newRow("negative") << "-5" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestPreview::sliderValue() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(ViewScale::SliderValue(text), value);
}

void TestPreview::labelDrawnAtViewScale_data() {
    QTest::addColumn<QString>("scale");
    QTest::addColumn<double>("shownWidth");
    QTest::addColumn<double>("shownHeight");
    QTest::newRow("100") << "100" << 192.6 << 72.0;
    QTest::newRow("200") << "200" << 385.2 << 144.0;
    QTest::newRow("5 shows at 10") << "5" << 19.26 << 7.2;
    QTest::newRow("empty shows at 10") << "" << 19.26 << 7.2;
}

// A 2.675 x 1 inch label: its picture is 1926 x 720 pixels, shown at the view scale.
void TestPreview::labelDrawnAtViewScale() {
    QFETCH(QString, scale);
    QFETCH(double, shownWidth);
    QFETCH(double, shownHeight);
    ItemRows rows;
    rows.addRow(rec({"RECTANGLE", "1", "0.5", "0.5", "0.25", "1", "0", "0", "1", "1"}));  // blue, filled
    ItemBounds bounds;
    const Painted p = paintPreview(rows, 2.675, 1, 72, scale, bounds);
    QVERIFY(p.paint.drawn);
    QCOMPARE(p.paint.picture, QSize(1926, 720));
    QCOMPARE(p.paint.pixelsPerPoint, 10.0);
    QCOMPARE(bounds.x1[0], qint64(540));
    // The label ends where it should: inside is white or drawn, one pixel beyond is backdrop.
    const int right = int(std::ceil(shownWidth)), bottom = int(std::ceil(shownHeight));
    QVERIFY(!isBackdrop(p.canvas, right - 2, bottom / 2));
    QVERIFY(isBackdrop(p.canvas, right + 1, bottom / 2));
    QVERIFY(!isBackdrop(p.canvas, right / 2, bottom - 2));
    QVERIFY(isBackdrop(p.canvas, right / 2, bottom + 1));
    // The filled rectangle sits at 54..90 x 27..45 points.
    const double s = shownWidth / 192.6;
    const QColor centre(p.canvas.pixel(int(72 * s), int(36 * s)));
    QVERIFY2(centre.blue() > 200 && centre.red() < 60, qPrintable(centre.name()));
    // The outline is plainly visible on all four edges, also where the picture's own
    // outline is a tenth of a canvas pixel; the inside next to it stays white.
    const auto dark = [&p](int x, int y) { return qGray(p.canvas.pixel(x, y)) < 64; };
    QVERIFY(dark(0, bottom / 2));
    QVERIFY(dark(right - 1, bottom / 2));
    QVERIFY(dark(right / 4, 0));
    QVERIFY(dark(right / 4, bottom - 1));
    if (s >= 1)
        QCOMPARE(QColor(p.canvas.pixel(3, bottom / 2)), QColor(Qt::white));
}

void TestPreview::nothingDrawnWithoutALabel_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("unitPixels");
    QTest::newRow("no width") << 0.0 << 1.0 << 72.0;
    QTest::newRow("no height") << 1.0 << 0.0 << 72.0;
    QTest::newRow("no unit") << 1.0 << 1.0 << 0.0;
    QTest::newRow("negative width") << -2.0 << 1.0 << 72.0;
    QTest::newRow("below one pixel") << 0.001 << 1.0 << 72.0;
    QTest::newRow("not a number") << qQNaN() << 1.0 << 72.0;
}

void TestPreview::nothingDrawnWithoutALabel() {
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, unitPixels);
    ItemRows rows;
    rows.addRow(rec({"LINE", "0", "0", "1", "1", "1"}));
    ItemBounds bounds;
    bounds.SetItemBounds(0, 1, 2, 3, 4);
    const Painted p = paintPreview(rows, width, height, unitPixels, "100", bounds);
    QVERIFY(!p.paint.drawn);
    QImage untouched(p.canvas.size(), p.canvas.format());
    untouched.fill(kBackdrop);
    QCOMPARE(p.canvas, untouched);
    QCOMPARE(bounds.x1[0], qint64(1));
}

// A 20 x 20 inch label (and a label of absurd size) paints without a picture of gigabytes,
// and the hit test still finds its items where they are shown.
void TestPreview::hugeLabelStaysWithinBudget() {
    for (const double side : {20.0, 1e6}) {
        for (const char *scale : {"10", "100", "800"}) {
            ItemRows rows;
            rows.addRow(rec({"RECTANGLE", "0.25", "0.25", "0.3", "0.3", "1", "1", "0", "0", "1"}));  // red, filled
            ItemBounds bounds;
            const Painted p = paintPreview(rows, side, side, 72, scale, bounds);
            QVERIFY(p.paint.drawn);
            QVERIFY(qint64(p.paint.picture.width()) * p.paint.picture.height() <= PreviewPixelBudget * 101 / 100);
            const double s = ViewScale::Factor(scale);
            const QColor centre(p.canvas.pixel(int(18 * s), int(18 * s)));
            QVERIFY2(centre.red() > 200 && centre.green() < 60, qPrintable(centre.name()));
            QCOMPARE(PreviewHitTest(18 * s, 18 * s, s, p.paint.pixelsPerPoint, bounds, rows.count()), 0);
            QCOMPARE(PreviewHitTest(3 * s, 18 * s, s, p.paint.pixelsPerPoint, bounds, rows.count()), -1);
        }
    }
}

// Pictures far larger than the preview shows, each alone more than the cache's budget: the
// preview keeps copies no larger than it can show, so repaints decode nothing until a
// picture's bytes change, and the cache stays within its budget.
void TestPreview::picturesDecodedOncePerChange() {
    const auto payload = [](QColor colour) {
        QImage image(800, 600, QImage::Format_RGB32);  // 1,920,000 bytes once decoded
        image.fill(colour);
        return PictureBytes::toCell(PictureBytes::encode(image));
    };
    ItemRows rows;
    const QString red = payload(Qt::red);
    rows.addRow(rec({"PICTURE", "0.25", "0.25", "0.5", "0.375", "0"}), QString(), QString(), red);
    rows.addRow(rec({"PICTURE", "0.75", "0.25", "0.5", "0.375", "0"}), QString(), QString(), payload(Qt::green));
    rows.addRow(rec({"PICTURE", "1.25", "0.25", "0.5", "0.375", "0"}), QString(), QString(), payload(Qt::blue));
    // The first picture once more, smaller, from a text of its own with the same bytes.
    rows.addRow(rec({"PICTURE", "1.75", "0.25", "0.25", "0.25", "0"}), QString(), QString(),
                QString(red.constData(), red.size()));
    const qint64 budget = 1'500'000;
    RenderCache cache(budget);
    ItemBounds bounds;
    QImage canvas(200, 60, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        canvas.fill(kBackdrop);
        QPainter painter(&canvas);
        return PaintPreview(painter, canvas.size(), rows, 2, 0.5, 72, 1, bounds, &cache).drawn;
    };
    // At 100 % a point is a canvas pixel: the pictures' centres lie at 18, 54, 90 and 126.
    const auto shows = [&](const QVector<QColor> &colours) {
        for (int i = 0; i < colours.size(); ++i)
            if (QColor(canvas.pixel(18 + 36 * i, 18)) != colours[i])
                return false;
        return true;
    };
    for (int repaint = 0; repaint < 5; ++repaint) {
        QVERIFY(paint());
        QVERIFY(shows({Qt::red, Qt::green, Qt::blue, Qt::red}));
        QCOMPARE(cache.decodeCount(), 3);
        QVERIFY2(cache.pictureBytes() <= budget, qPrintable(QString::number(cache.pictureBytes())));
    }
    rows.setCell(1, ItemRows::PayloadCell, payload(Qt::yellow));
    for (int repaint = 0; repaint < 3; ++repaint) {
        QVERIFY(paint());
        QVERIFY(shows({Qt::red, Qt::yellow, Qt::blue, Qt::red}));
        QCOMPARE(cache.decodeCount(), 4);
        QVERIFY(cache.pictureBytes() <= budget);
    }
}

// Nudging a picture's size in its editor repaints at every step: the picture as decoded is
// kept while it is being reduced, so each new size is reduced from it, not decoded again; a
// repaint that needs no new copy gives it up.
void TestPreview::resizedPictureNotDecodedAgain() {
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ItemRows rows;
    rows.addRow(rec({"PICTURE", "0.5", "0.5", "0.5", "0.5", "0"}), QString(), QString(),
                PictureBytes::toCell(PictureBytes::encode(image)));
    RenderCache cache;
    ItemBounds bounds;
    QImage canvas(100, 100, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        canvas.fill(kBackdrop);
        QPainter painter(&canvas);
        return PaintPreview(painter, canvas.size(), rows, 1, 1, 72, 1, bounds, &cache).drawn;
    };
    for (const char *size : {"0.5", "0.501", "0.502", "0.9", "0.2"}) {
        rows.setCell(0, ItemRows::RecordCell, rec({"PICTURE", "0.5", "0.5", size, size, "0"}));
        QVERIFY(paint());
        // The picture's box at 100 %: its edges half its size either side of (36, 36).
        const int half = int(QString(size).toDouble() * 36);
        QCOMPARE(QColor(canvas.pixel(36 + half - 2, 36 - half + 2)), QColor(Qt::blue));
        QCOMPARE(QColor(canvas.pixel(36 + half + 2, 36)), QColor(Qt::white));
        QCOMPARE(cache.decodeCount(), 1);
    }
    QVERIFY(paint());
    QVERIFY(cache.pictureBytes() < image.sizeInBytes() / 10);
    QCOMPARE(cache.decodeCount(), 1);
}

void TestPreview::doubleClick_data() {
    QTest::addColumn<qint64>("now");
    QTest::addColumn<qint64>("x");
    QTest::addColumn<qint64>("y");
    QTest::addColumn<bool>("isDouble");
    // The remembered click: tick 1000 at (100, 100); the interval is 30 ticks.
    QTest::newRow("same place, soon") << qint64(1010) << qint64(100) << qint64(100) << true;
    QTest::newRow("5 pixels each way, at the interval") << qint64(1030) << qint64(105) << qint64(95) << true;
    QTest::newRow("6 pixels across") << qint64(1010) << qint64(106) << qint64(100) << false;
    QTest::newRow("6 pixels down") << qint64(1010) << qint64(100) << qint64(94) << false;
    QTest::newRow("too late") << qint64(1031) << qint64(100) << qint64(100) << false;
}

void TestPreview::doubleClick() {
    QFETCH(qint64, now);
    QFETCH(qint64, x);
    QFETCH(qint64, y);
    QFETCH(bool, isDouble);
    QCOMPARE(IsDoubleClick(now, x, y, 1000, 100, 100, 30), isDouble);
    // The first click of a window (remembered as tick 0 at 0, 0) is never a double click.
    QVERIFY(!IsDoubleClick(100000, 2, 2, 0, 0, 0, 30));
}

void TestPreview::hitTest_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("row");
    // At 200 %, row 0 (box 540..900 x 270..450 in the picture) is shown at 108..180 x 54..90.
    QTest::newRow("inside") << 144.0 << 72.0 << 3 << 0;
    QTest::newRow("top-left corner") << 108.0 << 54.0 << 3 << 0;
    QTest::newRow("bottom-right corner") << 180.0 << 90.0 << 3 << 0;
    QTest::newRow("10 left") << 98.0 << 72.0 << 3 << -1;
    QTest::newRow("10 right") << 190.0 << 72.0 << 1 << -1;
    QTest::newRow("10 above") << 144.0 << 44.0 << 3 << -1;
    QTest::newRow("10 below") << 144.0 << 100.0 << 3 << -1;
    // Row 1 overlaps row 0 from 160 across: the lower row index wins.
    QTest::newRow("overlap: lower row wins") << 170.0 << 72.0 << 3 << 0;
    QTest::newRow("only the later row") << 200.0 << 72.0 << 3 << 1;
    // Row 2 is a reversed line: its box contains no point.
    QTest::newRow("reversed box") << 20.0 << 20.0 << 3 << -1;
    // After the rows were cut, their boxes count no more.
    QTest::newRow("deleted rows") << 144.0 << 72.0 << 0 << -1;
    QTest::newRow("deleted later row") << 200.0 << 72.0 << 1 << -1;
}

void TestPreview::hitTest() {
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(int, rowCount);
    QFETCH(int, row);
    ItemRows rows;
    rows.addRow(rec({"RECTANGLE", "1", "0.5", "0.5", "0.25", "1", "0", "0", "0", "0"}));
    rows.addRow(rec({"CIRCLE", "1.1111111", "0.375", "0.5", "0.25", "1", "0", "0", "0", "0"}));
    rows.addRow(rec({"LINE", "0.2", "0.2", "0.05", "0.05", "1"}));
    ItemBounds bounds;
    const Painted p = paintPreview(rows, 2.675, 1, 72, "200", bounds);
    QVERIFY(p.paint.drawn);
    QCOMPARE(PreviewHitTest(x, y, 2.0, p.paint.pixelsPerPoint, bounds, rowCount), row);
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
