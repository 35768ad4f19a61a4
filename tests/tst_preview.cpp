// The preview without a window: view scale, painting through the off-screen picture, the
// double-click detection and the hit test.

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

#include "document/ItemRows.h"
#include "platform/FontIndex.h"
#include "platform/Graphics.h"
#include "platform/PictureBytes.h"
#include "render/LabelRenderer.h"
#include "render/Preview.h"
#include "render/PreviewPainter.h"

#include <cmath>
#include <functional>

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
    out.paint = PaintPreview(painter, canvasSize, rows, LabelView{w, h, unitPixels, ViewScale::Factor(scaleText)},
                             bounds, nullptr);
    return out;
}

bool isBackdrop(const QImage &img, int x, int y) { return QColor(img.pixel(x, y)) == kBackdrop; }

// The label painted on a fresh canvas of `canvasSize` through `cache` and, when given, the kept
// picture `kept`: what a paint of the canvas shows, for comparing a kept picture with a fresh one.
QImage paintOnCanvas(const ItemRows &rows, const LabelView &view, QSize canvasSize, RenderCache &cache,
                     PreviewCache *kept) {
    QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(kBackdrop);
    QPainter painter(&canvas);
    ItemBounds bounds;
    PaintPreview(painter, canvasSize, rows, view, bounds, &cache, kept);
    return canvas;
}

// A design with an item of every kind on a 2.675 x 1 inch label: thin and thick lines, framed
// and filled shapes, texts plain, bold, italic, underlined and centred, a picture reduced
// many times over and a serial number.
void everyKind(ItemRows &rows) {
    // A picture many times larger than it is shown, with stripes one pixel wide.
    QImage img(480, 320, QImage::Format_ARGB32);
    img.fill(Qt::yellow);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::darkGreen, 12));
        p.drawEllipse(24, 24, 432, 272);
        for (int x = 200; x < 280; x += 2)
            p.fillRect(x, 80, 1, 160, Qt::blue);
    }
    const QString picture = PictureBytes::toCell(PictureBytes::encode(img));
    rows.addRow(rec({"LINE", "0.1", "0.9", "2.5", "0.1", "1", "0", "0", "0"}));
    rows.addRow(rec({"LINE", "0.2", "0.15", "1.2", "0.15", "4", "0.8", "0", "0"}));
    rows.addRow(rec({"CIRCLE", "1.6", "0.3", "0.6", "0.5", "2", "0", "0", "1", "0"}));
    rows.addRow(rec({"CIRCLE", "2.3", "0.1", "0.25", "0.25", "1", "0", "0.6", "0", "1"}));
    rows.addRow(rec({"RECTANGLE", "0.5", "0.55", "0.6", "0.4", "3", "0", "0", "0", "0"}));
    rows.addRow(rec({"RECTANGLE", "2.3", "0.75", "0.5", "0.3", "1", "1", "0.5", "0", "1"}));
    rows.addRow(rec({"TEXT", "0.15", "0.45", "12", "DEJAVU SANS", "0", "0", "0", "0", "0", "1", "0", "0"}), QString(),
                QString(), QStringLiteral("Quillet label text"));
    rows.addRow(rec({"TEXT", "0", "0.95", "9", "DEJAVU SERIF", "0", "0", "0", "0.5", "1", "0", "1", "1"}), QString(),
                QString(), QStringLiteral("Centred, italic and underlined"));
    rows.addRow(rec({"TEXT", "1.3", "0.3", "20", "DEJAVU SANS", "0", "0.6", "0", "0", "0", "1", "0", "0"}), QString(),
                QString(), QStringLiteral("Big"));
    rows.addRow(rec({"PICTURE", "1.2", "0.6", "0.6", "0.4", "0"}), QString(), QString(), picture);
    rows.addRow(rec({"SERIAL", "1.7", "0.95", "10", "DEJAVU SANS MONO", "0", "0", "0", "0", "0", "0", "0", "0", "0", "",
                     "1017", "No. 00000"}));
    rows.addRow(rec({"LINE", "0.2", "0.75", "2.2", "0.55", "0.25", "0", "0", "0"}));  // a hairline
}

// The preview as it was made before it kept its picture: the whole label drawn at ten pixels
// per point, then averaged down with smoothing to the canvas's size and framed at the canvas's
// resolution. The ten-times picture here spans whole canvas pixels, so that it is reduced onto
// the canvas's own pixel grid. What the preview looks like is measured against this.
QImage tenTimesPictureReduced(const ItemRows &rows, double w, double h, double scale, QSize canvasSize) {
    const double widthPoints = w * 72, heightPoints = h * 72;
    const QSizeF labelOnCanvas(widthPoints * scale, heightPoints * scale);
    // The canvas pixels the label touches, rounded up so the ten-times picture is whole pixels.
    int step = 1;
    while (step < 100 && std::abs(step * 10 / scale - std::round(step * 10 / scale)) > 1e-9)
        ++step;
    const int across = (int(std::ceil(labelOnCanvas.width())) + step - 1) / step * step;
    const int down = (int(std::ceil(labelOnCanvas.height())) + step - 1) / step * step;
    QImage picture(qRound(across * 10 / scale), qRound(down * 10 / scale), QImage::Format_ARGB32_Premultiplied);
    picture.fill(kBackdrop);
    {
        QPainter painter(&picture);
        painter.fillRect(QRectF(0, 0, widthPoints * 10, heightPoints * 10), Qt::white);
        Graphics g(&painter);
        g.setAntiAliased(true);
        LabelPlacement place;
        place.xScale = place.yScale = 10;
        place.width = w;
        place.height = h;
        place.unitPixels = 72;
        DrawLabel(rows, g, place, nullptr, nullptr);
        g.setColor(0, 0, 0);
        g.setPenWidth(1);
        g.setPenHeight(1);
        g.drawRect(0, 0, widthPoints * 10, heightPoints * 10);
    }
    QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(kBackdrop);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, picture.scaled(across, down, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    const double right = std::ceil(labelOnCanvas.width()), bottom = std::ceil(labelOnCanvas.height());
    painter.fillRect(QRectF(0, 0, right, 1), Qt::black);
    painter.fillRect(QRectF(0, 0, 1, bottom), Qt::black);
    painter.fillRect(QRectF(right - 1, 0, 1, bottom), Qt::black);
    painter.fillRect(QRectF(0, bottom - 1, right, 1), Qt::black);
    painter.fillRect(QRectF(right, 0, canvasSize.width() - right, canvasSize.height()), kBackdrop);
    painter.fillRect(QRectF(0, bottom, canvasSize.width(), canvasSize.height() - bottom), kBackdrop);
    return canvas;
}

// Mean absolute difference of two images of one size, in levels of 255 over every channel.
double meanDifference(const QImage &a, const QImage &b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// How sharply the brightness changes at each pixel (the larger step across or down).
QVector<int> edgeStrength(const QImage &img) {
    QVector<int> e(img.width() * img.height(), 0);
    for (int y = 0; y + 1 < img.height(); ++y)
        for (int x = 0; x + 1 < img.width(); ++x) {
            const int g = qGray(img.pixel(x, y));
            e[y * img.width() + x] =
                std::max(std::abs(g - qGray(img.pixel(x + 1, y))), std::abs(g - qGray(img.pixel(x, y + 1))));
        }
    return e;
}

// Pixels of `a` with a strong edge that `b` has no edge near (within one pixel each way):
// an edge that moved further, or appeared or vanished. Edges that are only weaker in `b`
// still count as present.
int edgesMissing(const QImage &a, const QImage &b, QPoint *where) {
    const QVector<int> ea = edgeStrength(a), eb = edgeStrength(b);
    const int w = a.width(), h = a.height();
    int missing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (ea[y * w + x] < 96)
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < w && ny < h && eb[ny * w + nx] >= 32;
                }
            if (!near) {
                if (!missing && where)
                    *where = QPoint(x, y);
                ++missing;
            }
        }
    return missing;
}

// Pixels where two images of one size differ by more than `tolerance` in a colour component
// and that lie, in one of them, amid pixels of one brightness: ink left behind or missing, not an
// edge that antialiasing drew a shade lighter or darker.
int inkDiffering(const QImage &a, const QImage &b, int tolerance, QPoint *first) {
    const auto flat = [](const QImage &img, int x, int y) {
        int low = 255, high = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = std::clamp(x + dx, 0, img.width() - 1), ny = std::clamp(y + dy, 0, img.height() - 1);
                const int g = qGray(img.pixel(nx, ny));
                low = std::min(low, g);
                high = std::max(high, g);
            }
        return high - low < 24;
    };
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) <= tolerance && std::abs(qGreen(p) - qGreen(q)) <= tolerance &&
                std::abs(qBlue(p) - qBlue(q)) <= tolerance)
                continue;
            if (!flat(a, x, y) && !flat(b, x, y))
                continue;
            if (!n && first)
                *first = QPoint(x, y);
            ++n;
        }
    return n;
}

// Pixels where two images of one size differ by more than `tolerance` in a colour component.
int pixelsDiffering(const QImage &a, const QImage &b, int tolerance) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                 std::abs(qBlue(p) - qBlue(q)) > tolerance;
        }
    return n;
}

// What tells a kept picture from a fresh paint of the same design, empty for nothing: ink left
// behind or missing (a difference in a flat area), or anything drawn elsewhere (more than
// antialiasing changes, also along edges, as a glyph drawn a pixel away). Parts drawn again
// round the antialiasing of their edges a few levels differently.
QString keptDiffers(const QImage &kept, const QImage &fresh) {
    QPoint where;
    const int stale = inkDiffering(kept, fresh, 4, &where);
    if (stale)
        return QStringLiteral("%1 pixels of ink left behind or missing, the first at %2, %3")
            .arg(stale)
            .arg(where.x())
            .arg(where.y());
    const int moved = pixelsDiffering(kept, fresh, 24);
    if (moved)
        return QStringLiteral("%1 pixels differ by more than antialiasing").arg(moved);
    return QString();
}

// Random items of every kind for a 2.675 x 1 inch label, and random edits of one row.
class RandomDesign {
public:
    explicit RandomDesign(QRandomGenerator &random) : m_random(random) {
        for (const QColor &c : {QColor(Qt::red), QColor(Qt::darkBlue)}) {
            QImage img(40 + m_pictures.size() * 30, 30, QImage::Format_ARGB32);
            img.fill(c);
            QPainter(&img).fillRect(5, 5, 10, 10, Qt::yellow);
            m_pictures << PictureBytes::toCell(PictureBytes::encode(img));
        }
    }

    void addItem(ItemRows &rows) {
        QString payload;
        const QString record = item(&payload);
        rows.addRow(record, QString(), QString(), payload);
    }

    // Changes one row (or adds or removes one) and tells what it did.
    QString edit(ItemRows &rows) {
        const int n = rows.count();
        const int choice = int(m_random.bounded(12));
        if (n == 0 || choice == 0) {
            addItem(rows);
            return QStringLiteral("added");
        }
        const int row = int(m_random.bounded(n));
        if (choice == 1 && n > 1) {
            rows.removeRowAt(row);
            return QStringLiteral("removed %1").arg(row);
        }
        if (choice == 2) {
            QString payload;
            const QString record = item(&payload);
            rows.setCell(row, ItemRows::RecordCell, record);
            rows.setCell(row, ItemRows::PayloadCell, payload);
            return QStringLiteral("row %1 replaced").arg(row);
        }
        QStringList fields = rows.cell(row, ItemRows::RecordCell).split(QLatin1Char('\t'));
        const QString kind = fields.value(0);
        const bool isText = kind == QLatin1String("TEXT") || kind == QLatin1String("SERIAL");
        int field = 0;
        if (isText && choice == 3 && kind == QLatin1String("TEXT")) {
            rows.setCell(row, ItemRows::PayloadCell, text());
            return QStringLiteral("row %1's words").arg(row);
        }
        if (isText && choice == 4 && fields.size() >= 13) {
            // Bold, italic or underlined turned on or off.
            field = int(m_random.bounded(11, 14));
            fields[field - 1] = fields.at(field - 1) == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0");
        } else if (choice == 5 && fields.size() > 3) {
            // Moved just off the label, or back onto it: its start across or down.
            field = int(m_random.bounded(2, 4));
            fields[field - 1] = field == 2 ? offLabel(-0.9, 2.675) : offLabel(-0.4, 1.0);
        } else if (isText && choice <= 7) {
            // One of a text's settings.
            field = int(m_random.bounded(2, 14));
            fields[field - 1] = textField(field);
        } else if (fields.size() > 3) {
            // A shape, line or picture moved or resized: one of its numbers.
            field = int(m_random.bounded(2, std::min<int>(fields.size(), 7)));
            fields[field - 1] = field == 6 ? QString::number(m_random.bounded(8) / 2.0) : number(-0.4, 3.0);
        }
        rows.setCell(row, ItemRows::RecordCell, fields.join(QLatin1Char('\t')));
        return QStringLiteral("row %1 field %2 now %3").arg(row).arg(field).arg(fields.value(field - 1));
    }

private:
    // A start a little before the label's start or past its end `size`.
    QString offLabel(double before, double size) {
        const double d = m_random.generateDouble() * 0.5;
        return QString::number(m_random.bounded(2) ? before - d : size + d, 'f', 3);
    }
    QString number(double from, double to) {
        // Now and then far off the label.
        if (m_random.bounded(40) == 0)
            return m_random.bounded(2) ? QStringLiteral("1e12") : QStringLiteral("-3e9");
        return QString::number(from + m_random.generateDouble() * (to - from), 'f', 3);
    }
    QString colour() { return QString::number(m_random.bounded(4) / 4.0); }
    QString flag(int oneIn) { return m_random.bounded(oneIn) == 0 ? QStringLiteral("1") : QStringLiteral("0"); }
    QString text() {
        static const QStringList texts = {
            QStringLiteral("a\tb"),
            QStringLiteral("Tab\tstop\tthere"),
            QStringLiteral("\tlead"),
            QStringLiteral("שָׁלוֹם עולם"),
            QStringLiteral("مرحبا بالعالم"),
            QStringLiteral("漢字テキスト"),
            QStringLiteral("g\u0303\u0303\u0303\u0303y"),
            QStringLiteral("A\u0301\u0302\u0303\u0304 q\u0323\u0324\u0325"),
            QStringLiteral("Quillet label"),
            QStringLiteral("two\nlines"),
            QStringLiteral("Wjfg ÅÉ"),
            QStringLiteral("A") + QString(10, QChar(0x0302)),
            QStringLiteral("q") + QString(8, QChar(0x0323)),
            QStringLiteral("fly ffi //"),
        };
        return texts.at(int(m_random.bounded(texts.size())));
    }
    QString font() {
        static const QStringList names = {QStringLiteral("DEJAVU SANS"),  QStringLiteral("DEJAVU SERIF"),
                                          QStringLiteral("NIMBUS SANS"),  QStringLiteral("URW GOTHIC"),
                                          QStringLiteral("NIMBUS ROMAN"), QStringLiteral("NO SUCH FONT")};
        return names.at(int(m_random.bounded(names.size())));
    }
    // A random value of field `field` of a TEXT or SERIAL record.
    QString textField(int field) {
        switch (field) {
        case 2: return number(-0.6, 2.8);
        case 3: return number(-0.1, 1.3);
        case 4: return QString::number(3 + m_random.bounded(80) / 2.0);
        case 5: return font();
        case 6: return QString::number(m_random.bounded(4) * 90);
        case 7:
        case 8:
        case 9: return colour();
        case 10: return flag(6);
        default: return flag(2);  // bold, italic, underlined
        }
    }
    QString item(QString *payload) {
        payload->clear();
        switch (m_random.bounded(7)) {
        case 0:
            return rec({"LINE", number(-0.4, 3), number(-0.2, 1.2), number(-0.4, 3), number(-0.2, 1.2),
                        QString::number(m_random.bounded(12) / 2.0), colour(), colour(), colour()});
        case 1:
        case 2:
            return rec({m_random.bounded(2) ? "CIRCLE" : "RECTANGLE", number(-0.4, 2.8), number(-0.3, 1.1),
                        number(0.02, 1.2), number(0.02, 0.8), QString::number(m_random.bounded(10) / 2.0), colour(),
                        colour(), colour(), flag(2)});
        case 3:
            *payload = m_pictures.at(int(m_random.bounded(m_pictures.size())));
            return rec({"PICTURE", number(-0.3, 2.8), number(-0.2, 1.1), number(0.05, 0.8), number(0.05, 0.6), "0"});
        case 4:
        case 5: {
            QStringList fields{"TEXT"};
            for (int f = 2; f <= 13; ++f)
                fields << textField(f);
            *payload = text();
            return rec(fields);
        }
        default: {
            QStringList fields{"SERIAL"};
            for (int f = 2; f <= 13; ++f)
                fields << textField(f);
            fields << "0"
                   << "" << QString::number(m_random.bounded(100000)) << "No. 00000";
            return rec(fields);
        }
        }
    }

    QRandomGenerator &m_random;
    QStringList m_pictures;
};

}  // namespace

class TestPreview : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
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
    void looksAsTheTenTimesPicture_data();
    void looksAsTheTenTimesPicture();
    void keptPictureFollowsTheDesign_data();
    void keptPictureFollowsTheDesign();
    void keptPictureMatchesAFreshPaint_data();
    void keptPictureMatchesAFreshPaint();
    void stackedMarksLeaveNothingBehind_data();
    void stackedMarksLeaveNothingBehind();
    void textKeepsItsPlaceInAPartDrawnAgain();
    void keptInkAfterAWholeDrawing_data();
    void keptInkAfterAWholeDrawing();
    void fontsChangedDrawLabelAgain();
    void highDensityScreen();
    void doubleClick_data();
    void doubleClick();
    void hitTest_data();
    void hitTest();
};

// How Qt's FreeType engine draws a glyph too large for its glyph cache, as an outline, depends
// by a fraction of a pixel on the glyphs of the same face it drew before at other sizes while
// that cache is on: the same text drawn twice can differ along its edges by a few tens of
// levels. The kept picture is compared with a fresh paint pixel by pixel, so the glyphs are
// made the same way every time. Set before the first font is made.
void TestPreview::initTestCase() { qputenv("QT_NO_FT_CACHE", "1"); }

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
    QTest::addColumn<QSize>("picture");
    QTest::newRow("100") << "100" << 192.6 << 72.0 << QSize(193, 72);
    QTest::newRow("200") << "200" << 385.2 << 144.0 << QSize(386, 144);
    QTest::newRow("5 shows at 10") << "5" << 19.26 << 7.2 << QSize(20, 8);
    QTest::newRow("empty shows at 10") << "" << 19.26 << 7.2 << QSize(20, 8);
}

// A 2.675 x 1 inch label, shown at the view scale: its picture has the pixels the canvas
// shows, its item bounds are at ten pixels per point (1926 x 720 for the whole label).
void TestPreview::labelDrawnAtViewScale() {
    QFETCH(QString, scale);
    QFETCH(double, shownWidth);
    QFETCH(double, shownHeight);
    QFETCH(QSize, picture);
    ItemRows rows;
    rows.addRow(rec({"RECTANGLE", "1", "0.5", "0.5", "0.25", "1", "0", "0", "1", "1"}));  // blue, filled
    ItemBounds bounds;
    const Painted p = paintPreview(rows, 2.675, 1, 72, scale, bounds);
    QVERIFY(p.paint.drawn);
    QCOMPARE(p.paint.picture, picture);
    QCOMPARE(p.paint.picturePixelsPerPoint, ViewScale::Factor(scale));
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
            // The kept picture and the finer one it is averaged from, together.
            QVERIFY(qint64(p.paint.picture.width()) * p.paint.picture.height() +
                        qint64(p.paint.drawing.width()) * p.paint.drawing.height() <=
                    PreviewPixelBudget * 101 / 100);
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
        return PaintPreview(painter, canvas.size(), rows, LabelView{2, 0.5, 72, 1}, bounds, &cache).drawn;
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

// Nudging a picture's size in its editor repaints at every step. The first paint decodes the
// picture straight to the size it is shown at; once its size changes it is decoded whole and
// kept while it is being reduced, so each later size is reduced from it, not decoded again; a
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
        return PaintPreview(painter, canvas.size(), rows, LabelView{1, 1, 72, 1}, bounds, &cache).drawn;
    };
    int decodes = 1;
    for (const char *size : {"0.5", "0.501", "0.502", "0.9", "0.2"}) {
        rows.setCell(0, ItemRows::RecordCell, rec({"PICTURE", "0.5", "0.5", size, size, "0"}));
        QVERIFY(paint());
        // The picture's box at 100 %: its edges half its size either side of (36, 36).
        const int half = int(QString(size).toDouble() * 36);
        QCOMPARE(QColor(canvas.pixel(36 + half - 2, 36 - half + 2)), QColor(Qt::blue));
        QCOMPARE(QColor(canvas.pixel(36 + half + 2, 36)), QColor(Qt::white));
        QCOMPARE(cache.decodeCount(), decodes);
        decodes = 2;
    }
    QVERIFY(paint());
    QVERIFY(cache.pictureBytes() < image.sizeInBytes() / 10);
    QCOMPARE(cache.decodeCount(), 2);
}

void TestPreview::looksAsTheTenTimesPicture_data() {
    QTest::addColumn<QString>("scale");
    QTest::newRow("10") << "10";
    QTest::newRow("100") << "100";
    QTest::newRow("250") << "250";
    QTest::newRow("800") << "800";
}

// The label drawn at the resolution the canvas shows it looks as the ten-times picture
// reduced to that size: the same colours within what smoothing changes, and no edge more
// than a pixel away from where it was.
void TestPreview::looksAsTheTenTimesPicture() {
    QFETCH(QString, scale);
    const double s = ViewScale::Factor(scale);
    ItemRows rows;
    everyKind(rows);
    const QSize canvasSize(int(std::ceil(2.675 * 72 * s)) + 4, int(std::ceil(72 * s)) + 4);
    ItemBounds bounds;
    const Painted p = paintPreview(rows, 2.675, 1, 72, scale, bounds, canvasSize);
    QVERIFY(p.paint.drawn);
    QVERIFY(p.paint.picturePixelsPerPoint <= s + 1e-9);
    const QImage reference = tenTimesPictureReduced(rows, 2.675, 1, s, canvasSize);
    const double mean = meanDifference(p.canvas, reference);
    QVERIFY2(mean <= 2.0, qPrintable(QString::number(mean)));
    QPoint where;
    const int lost = edgesMissing(reference, p.canvas, &where);
    QVERIFY2(lost == 0,
             qPrintable(QStringLiteral("%1 edges moved, the first at %2, %3").arg(lost).arg(where.x()).arg(where.y())));
    const int added = edgesMissing(p.canvas, reference, &where);
    QVERIFY2(
        added == 0,
        qPrintable(QStringLiteral("%1 edges added, the first at %2, %3").arg(added).arg(where.x()).arg(where.y())));
}

// The two ways a kept picture is drawn: finer and averaged down (below 200 %), or as shown.
static void addScaleRows() {
    QTest::addColumn<QString>("scale");
    QTest::newRow("100, drawn finer and averaged") << "100";
    QTest::newRow("250, drawn as shown") << "250";
}

void TestPreview::keptPictureFollowsTheDesign_data() { addScaleRows(); }

// Between paints the preview keeps its picture and measures. Whatever changes, a paint from
// what was kept shows what a paint from scratch shows, with the same item bounds; a
// paint after no change draws nothing anew, and a change to one item draws only part of the
// picture again.
void TestPreview::keptPictureFollowsTheDesign() {
    QFETCH(QString, scale);
    const double s = ViewScale::Factor(scale);
    struct Step {
        const char *what;
        std::function<void(ItemRows &)> change;
        double labelWidth;
        enum { Nothing, Part, Whole } drawn;
    };
    const QString big = rec({"TEXT", "1.3", "0.3", "20", "DEJAVU SANS", "0", "0.6", "0", "0", "0", "1", "0", "0"});
    const QVector<Step> steps = {
        {"no change", [](ItemRows &) {}, 2.675, Step::Nothing},
        {"a text's words",
         [](ItemRows &r) { r.setCell(6, ItemRows::PayloadCell, QStringLiteral("Quillet label tex")); }, 2.675,
         Step::Part},
        {"a text's colour only in the list", [](ItemRows &r) { r.setCell(6, ItemRows::ColourCell, "1\t0\t0"); }, 2.675,
         Step::Nothing},
        {"a text moved and made larger",
         [&big](ItemRows &r) {
             r.setCell(8, ItemRows::RecordCell, QString(big).replace("\t20\t", "\t26\t").replace("1.3", "1.25"));
         },
         2.675, Step::Part},
        {"a shape recoloured",
         [](ItemRows &r) {
             r.setCell(5, ItemRows::RecordCell,
                       rec({"RECTANGLE", "2.3", "0.75", "0.5", "0.3", "1", "0", "0.5", "1", "1"}));
         },
         2.675, Step::Part},
        {"a line drawn across the label",
         [](ItemRows &r) {
             r.setCell(0, ItemRows::RecordCell, rec({"LINE", "0.1", "0.1", "2.5", "0.9", "3", "0", "0", "1"}));
         },
         2.675, Step::Whole},
        {"a row of no known kind", [](ItemRows &r) { r.setCell(3, ItemRows::RecordCell, QStringLiteral(" ")); }, 2.675,
         Step::Part},
        {"the serial number's start",
         [](ItemRows &r) {
             r.setCell(10, ItemRows::RecordCell, r.cell(10, ItemRows::RecordCell).replace("1017", "2024"));
         },
         2.675, Step::Part},
        {"a row added",
         [](ItemRows &r) {
             r.addRow(rec({"CIRCLE", "0.2", "0.2", "0.2", "0.2", "1", "0", "0", "0", "1"}));
         },
         2.675, Step::Part},
        {"a row removed", [](ItemRows &r) { r.removeRowAt(2); }, 2.675, Step::Part},
        {"every row anew, as a design read again",
         [](ItemRows &r) {
             QVector<ItemRows::Cells> cells;
             for (int i = 0; i < r.count(); ++i)
                 cells << ItemRows::Cells{r.cell(i, 0), r.cell(i, 1), r.cell(i, 2), r.cell(i, 3)};
             r.replaceAll(cells);
         },
         2.675, Step::Whole},
        {"the label narrower", [](ItemRows &) {}, 2.5, Step::Whole},
    };
    ItemRows rows;
    everyKind(rows);
    PreviewCache kept;
    RenderCache renderCache;
    ItemBounds keptBounds;
    const QSize canvasSize(int(2.675 * 72 * s) + 4, int(72 * s) + 4);
    const auto paint = [&](const ItemRows &r, double w, ItemBounds &bounds, PreviewCache *k, PreviewPaint *out) {
        QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(kBackdrop);
        QPainter painter(&canvas);
        const PreviewPaint done =
            PaintPreview(painter, canvasSize, r, LabelView{w, 1, 72, s}, bounds, k ? &renderCache : nullptr, k);
        if (out)
            *out = done;
        return canvas;
    };
    PreviewPaint first;
    paint(rows, 2.675, keptBounds, &kept, &first);
    QVERIFY(first.redrawn);
    QCOMPARE(kept.pictureDraws(), 1);
    QCOMPARE(kept.rowMeasures(), rows.count());
    for (const Step &step : steps) {
        step.change(rows);
        const int whole = kept.pictureDraws(), parts = kept.partDraws(), measures = kept.rowMeasures();
        // A fresh paint writes its bounds over those of the paint before, as the kept one does.
        ItemBounds freshBounds = keptBounds;
        PreviewPaint done;
        const QImage fromKept = paint(rows, step.labelWidth, keptBounds, &kept, &done);
        const QImage fresh = paint(rows, step.labelWidth, freshBounds, nullptr, nullptr);
        // Drawn in parts, shapes and glyph edges may round a little differently.
        QVERIFY2(inkDiffering(fromKept, fresh, 4, nullptr) == 0, step.what);
        QVERIFY2(keptBounds.x1 == freshBounds.x1 && keptBounds.y1 == freshBounds.y1 &&
                     keptBounds.x2 == freshBounds.x2 && keptBounds.y2 == freshBounds.y2,
                 step.what);
        QCOMPARE(done.redrawn, step.drawn != Step::Nothing);
        QVERIFY2(kept.pictureDraws() - whole == (step.drawn == Step::Whole ? 1 : 0), step.what);
        QVERIFY2(kept.partDraws() - parts == (step.drawn == Step::Part ? 1 : 0), step.what);
        // Rows are measured again only when their cells changed, or all with the label's width.
        if (step.labelWidth == 2.675 && step.drawn != Step::Whole)
            QVERIFY2(kept.rowMeasures() - measures <= 1, step.what);
    }
}

void TestPreview::keptPictureMatchesAFreshPaint_data() {
    QTest::addColumn<QString>("scale");
    QTest::newRow("25") << "25";
    QTest::newRow("100") << "100";
    QTest::newRow("250") << "250";
    QTest::newRow("400") << "400";
}

// Random designs of every kind, with texts that hold tabs, right-to-left scripts, scripts the
// chosen font lacks, marks stacked many high or deep, bold, italic and underlining turned on
// and off, and items partly or far off the label, edited one row at a time through long
// sequences: after every edit the kept picture, drawn again only where rows changed, shows
// what a fresh paint shows. A fault of the kept picture can lie unseen for many edits, until a
// part drawn again beside it shows it, so each design goes through many edits.
void TestPreview::keptPictureMatchesAFreshPaint() {
    QFETCH(QString, scale);
    const double s = ViewScale::Factor(scale);
    QRandomGenerator random(339);
    const int designs = 2, edits = 90;
    const FontIndex fonts(QFontDatabase::families());
    RandomDesign design(random);
    const QSize canvasSize(int(2.675 * 72 * s) + 4, int(72 * s) + 4);
    const auto paint = [&](const ItemRows &rows, RenderCache &cache, PreviewCache *kept) {
        return paintOnCanvas(rows, LabelView{2.675, 1, 72, s}, canvasSize, cache, kept);
    };
    int partDraws = 0;
    for (int d = 0; d < designs; ++d) {
        ItemRows rows;
        const int items = random.bounded(4, 12);
        for (int i = 0; i < items; ++i)
            design.addItem(rows);
        PreviewCache kept;
        RenderCache keptCache;
        keptCache.setFonts(fonts);
        paint(rows, keptCache, &kept);
        for (int e = 0; e < edits; ++e) {
            const QString what = design.edit(rows);
            const QImage fromKept = paint(rows, keptCache, &kept);
            RenderCache freshCache;
            freshCache.setFonts(fonts);
            const QImage fresh = paint(rows, freshCache, nullptr);
            const QString differ = keptDiffers(fromKept, fresh);
            QVERIFY2(differ.isEmpty(),
                     qPrintable(QStringLiteral("design %1, edit %2 (%3): %4").arg(d).arg(e).arg(what, differ)));
        }
        partDraws += kept.partDraws();
    }
    // The edits mostly redraw parts of the picture: those are what is checked here.
    QVERIFY2(partDraws >= designs * edits / 3, qPrintable(QString::number(partDraws)));
}

void TestPreview::stackedMarksLeaveNothingBehind_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("scale");
    const auto text = [](const char *x, const char *y, const char *font, const char *red) {
        return rec({"TEXT", x, y, "48", font, "0", red, "0", "0", "0", "0", "0", "0"});
    };
    const QString hats = QStringLiteral("A") + QString(10, QChar(0x0302));
    const QString dots = QStringLiteral("q") + QString(8, QChar(0x0323));
    for (const char *scale : {"100", "200", "400"}) {
        // The font stacks the marks itself, far above the letter.
        QTest::addRow("A and ten circumflexes recoloured, %s", scale)
            << hats << text("0.5", "1.8", "DEJAVU SANS", "0") << text("0.5", "1.8", "DEJAVU SANS", "1") << scale;
        // The font lacks the mark: a fallback font places the dots, far below the letter.
        QTest::addRow("q and eight dots below moved, %s", scale)
            << dots << text("1.2", "0.5", "URW GOTHIC", "0") << text("1.6", "0.6", "URW GOTHIC", "0") << scale;
    }
}

// Marks stacked far above or below their letter are ink of the text like any other: a
// change to the text leaves none of them behind in the kept picture.
void TestPreview::stackedMarksLeaveNothingBehind() {
    QFETCH(QString, text);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, scale);
    const double s = ViewScale::Factor(scale);
    const QSize canvasSize(int(2.675 * 72 * s) + 4, int(2 * 72 * s) + 4);
    const FontIndex fonts(QFontDatabase::families());
    const auto paint = [&](const ItemRows &rows, RenderCache &cache, PreviewCache *kept) {
        return paintOnCanvas(rows, LabelView{2.675, 2, 72, s}, canvasSize, cache, kept);
    };
    ItemRows rows;
    rows.addRow(before, QString(), QString(), text);
    rows.addRow(rec({"RECTANGLE", "2.3", "1.5", "0.3", "0.3", "1", "0", "0", "1", "1"}));
    PreviewCache kept;
    RenderCache keptCache;
    keptCache.setFonts(fonts);
    paint(rows, keptCache, &kept);
    rows.setCell(0, ItemRows::RecordCell, after);
    const QImage fromKept = paint(rows, keptCache, &kept);
    RenderCache freshCache;
    freshCache.setFonts(fonts);
    const QImage fresh = paint(rows, freshCache, nullptr);
    QCOMPARE(kept.partDraws(), 1);
    const QString differ = keptDiffers(fromKept, fresh);
    QVERIFY2(differ.isEmpty(), qPrintable(differ));
}

// Below 200 % the picture is drawn finer and averaged down, in parts too. A part drawn again
// below a text's baseline holds the text's descenders where the whole picture has them,
// wherever the baseline falls between two pixels.
void TestPreview::textKeepsItsPlaceInAPartDrawnAgain() {
    const QSize canvasSize(int(2.675 * 72) + 4, 72 + 4);
    const FontIndex fonts(QFontDatabase::families());
    const auto paint = [&](const ItemRows &rows, RenderCache &cache, PreviewCache *kept) {
        return paintOnCanvas(rows, LabelView{2.675, 1, 72, 1.0}, canvasSize, cache, kept);
    };
    // The label is drawn at two pixels to the point: the baseline steps through one pixel of
    // that drawing in 128 steps.
    QStringList differing;
    for (int step = 0; step < 128; ++step) {
        const double baseline = (60 + step / 128.0) / 144.0;
        ItemRows rows;
        rows.addRow(rec({"TEXT", "0.3", QString::number(baseline, 'g', 17), "20", "DEJAVU SANS", "0", "0", "0", "0",
                         "0", "0", "0", "0"}),
                    QString(), QString(), QStringLiteral("gjpqy gjpqy"));
        // A bar a little below the baseline, across the descenders.
        const QString bar = QString::number(baseline + 4.0 / 72, 'f', 6);
        rows.addRow(rec({"RECTANGLE", "0.8", bar, "0.6", "0.01", "1", "0", "0", "1", "1"}));
        PreviewCache kept;
        RenderCache keptCache;
        keptCache.setFonts(fonts);
        paint(rows, keptCache, &kept);
        rows.setCell(1, ItemRows::RecordCell, rec({"RECTANGLE", "0.8", bar, "0.6", "0.01", "1", "1", "0", "0", "1"}));
        const QImage fromKept = paint(rows, keptCache, &kept);
        RenderCache freshCache;
        freshCache.setFonts(fonts);
        const QImage fresh = paint(rows, freshCache, nullptr);
        QCOMPARE(kept.partDraws(), 1);
        const QString differ = keptDiffers(fromKept, fresh);
        if (!differ.isEmpty())
            differing << QStringLiteral("baseline %1/128 of a pixel: %2").arg(step).arg(differ);
    }
    QVERIFY2(differing.isEmpty(), qPrintable(differing.join(QLatin1String("; "))));
}

void TestPreview::keptInkAfterAWholeDrawing_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<bool>("canvasGrows");
    QTest::newRow("100 %, the canvas grown") << 1.0 << 1.0 << true;
    QTest::newRow("250 %, the canvas grown") << 2.5 << 2.5 << true;
    QTest::newRow("100 % to 250 %") << 1.0 << 2.5 << false;
    QTest::newRow("50 % to 400 %") << 0.5 << 4.0 << false;
    QTest::newRow("250 % to 100 %") << 2.5 << 1.0 << false;
}

// What a row touches is kept over a whole drawing of the same label at the same scale, here
// when the canvas grows to show more of the label; over a drawing at another view scale it was
// found at another resolution and is forgotten. Either way a change after it leaves nothing
// behind, also where the row reached past the smaller canvas.
void TestPreview::keptInkAfterAWholeDrawing() {
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(bool, canvasGrows);
    const double larger = std::max(from, to);
    const QSize large(int(2.675 * 72 * larger) + 4, int(72 * larger) + 4);
    const QSize first = canvasGrows ? QSize(int(1.0 * 72 * from), int(72 * from) + 4) : large;
    const auto paint = [&](const ItemRows &rows, double scale, QSize canvasSize, RenderCache &cache,
                           PreviewCache *kept) {
        return paintOnCanvas(rows, LabelView{2.675, 1, 72, scale}, canvasSize, cache, kept);
    };
    ItemRows rows;
    everyKind(rows);
    PreviewCache kept;
    RenderCache keptCache;
    paint(rows, from, first, keptCache, &kept);
    // A first change finds what every row touches; the text of row 6 reaches past a small
    // canvas.
    rows.setCell(7, ItemRows::PayloadCell, QStringLiteral("Centred"));
    paint(rows, from, first, keptCache, &kept);
    paint(rows, to, large, keptCache, &kept);
    QCOMPARE(kept.pictureDraws(), 2);
    rows.setCell(6, ItemRows::PayloadCell, QStringLiteral("Quillet"));
    const QImage fromKept = paint(rows, to, large, keptCache, &kept);
    QCOMPARE(kept.partDraws(), 2);
    RenderCache freshCache;
    const QImage fresh = paint(rows, to, large, freshCache, nullptr);
    const QString differ = keptDiffers(fromKept, fresh);
    QVERIFY2(differ.isEmpty(), qPrintable(differ));
}

// A picture drawn with other fonts does not serve: the label is drawn again with the fonts
// the paint is handed.
void TestPreview::fontsChangedDrawLabelAgain() {
    const QSize canvasSize(int(2.675 * 72) + 4, 72 + 4);
    const auto paint = [&](const ItemRows &rows, RenderCache &cache, PreviewCache *kept) {
        return paintOnCanvas(rows, LabelView{2.675, 1, 72, 1.0}, canvasSize, cache, kept);
    };
    ItemRows rows;
    rows.addRow(rec({"TEXT", "0.2", "0.6", "28", "URW GOTHIC", "0", "0", "0", "0", "0", "0", "0", "0"}), QString(),
                QString(), QStringLiteral("Quillet"));
    PreviewCache kept;
    RenderCache keptCache;  // no fonts: the text keeps the default family
    const QImage before = paint(rows, keptCache, &kept);
    keptCache.setFonts(FontIndex(QFontDatabase::families()));
    const QImage fromKept = paint(rows, keptCache, &kept);
    RenderCache freshCache;
    freshCache.setFonts(FontIndex(QFontDatabase::families()));
    const QImage fresh = paint(rows, freshCache, nullptr);
    QVERIFY2(!keptDiffers(before, fresh).isEmpty(), "the fonts draw the text alike");
    const QString differ = keptDiffers(fromKept, fresh);
    QVERIFY2(differ.isEmpty(), qPrintable(differ));
    QCOMPARE(kept.pictureDraws(), 2);
}

// On a screen of two device pixels to a canvas pixel the label is drawn at twice the
// resolution, device pixel for device pixel; the item bounds stay where they were.
void TestPreview::highDensityScreen() {
    ItemRows rows;
    rows.addRow(rec({"RECTANGLE", "1", "0.5", "0.5", "0.25", "1", "0", "0", "1", "1"}));  // blue, filled
    QImage canvas(QSize(640, 400), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2);
    canvas.fill(kBackdrop);
    ItemBounds bounds;
    PreviewPaint p;
    {
        QPainter painter(&canvas);
        p = PaintPreview(painter, QSize(320, 200), rows, LabelView{2.675, 1, 72, 1.0, CanvasPixelRatio(painter)},
                         bounds, nullptr);
    }
    QVERIFY(p.drawn);
    QCOMPARE(p.picturePixelsPerPoint, 2.0);
    QCOMPARE(p.picture, QSize(386, 144));
    QCOMPARE(bounds.x1[0], qint64(540));
    QCOMPARE(PreviewHitTest(72, 36, 1.0, p.pixelsPerPoint, bounds, 1), 0);
    // The rectangle's edges (108 .. 180 x 54 .. 90 device pixels) and the label's, one device
    // pixel wide, are sharp.
    const auto at = [&canvas](int x, int y) { return QColor(canvas.pixel(x, y)); };
    QCOMPARE(at(108, 70), QColor(Qt::blue));
    QCOMPARE(at(107, 70), QColor(Qt::white));
    QCOMPARE(at(179, 89), QColor(Qt::blue));
    QCOMPARE(at(180, 89), QColor(Qt::white));
    QCOMPARE(at(0, 70), QColor(Qt::black));
    QCOMPARE(at(1, 70), QColor(Qt::white));
    QCOMPARE(at(385, 70), QColor(Qt::black));
    QCOMPARE(at(384, 70), QColor(Qt::white));
    QCOMPARE(at(386, 70), kBackdrop);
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
