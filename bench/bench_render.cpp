// How fast a label is drawn, and how fast and how large the preview painting is.
//   build/bench/bench_render            (QT_QPA_PLATFORM=offscreen without a display)

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QComboBox>
#include <memory>

#include "document/ItemRows.h"
#include "editors/ItemEditor.h"
#include "mainwindow/MainWindow.h"
#include "platform/Graphics.h"
#include "platform/PictureBytes.h"
#include "support/ScriptedPlatform.h"
#include "render/LabelRenderer.h"
#include "mainwindow/PreviewCanvas.h"
#include "render/Preview.h"
#include "render/PreviewPainter.h"
#include "platform/HeapTuning.h"
#include "support/InstalledFonts.h"

namespace {

QString rec(const QStringList &fields) { return fields.join(QLatin1Char('\t')); }

QString picturePayload() {
    QImage img(300, 200, QImage::Format_ARGB32);
    img.fill(Qt::yellow);
    QPainter p(&img);
    p.drawEllipse(10, 10, 280, 180);
    p.end();
    return PictureBytes::toCell(PictureBytes::encode(img));
}

// One item of the given kind (0..5), placed by `n` so that items of a larger design spread out
// over `spread` x `spreadDown` inches.
void addItem(ItemRows &rows, int kind, int n, double spread = 2.4, double spreadDown = 0.8) {
    const QString x = QString::number(0.1 + std::fmod(n * 0.37, spread));
    const QString y = QString::number(0.1 + std::fmod(n * 0.19, spreadDown));
    switch (kind) {
    case 0: rows.addRow(rec({"LINE", x, y, "2.5", "0.9", "1", "0", "0", "1"})); break;
    case 1: rows.addRow(rec({"CIRCLE", x, y, "0.4", "0.3", "2", "1", "0", "0", "0"})); break;
    case 2: rows.addRow(rec({"RECTANGLE", x, y, "0.5", "0.25", "1", "0", "0.5", "0", "1"})); break;
    case 3:
        rows.addRow(rec({"TEXT", x, y, "12", "DEJAVU SANS", "0", "0", "0", "0", "0", "1", "0", "0"}), QString(),
                    QString(), QStringLiteral("Quillet label text"));
        break;
    case 4: rows.addRow(rec({"PICTURE", x, y, "0.6", "0.4", "0"}), QString(), QString(), picturePayload()); break;
    default:
        rows.addRow(rec({"SERIAL", x, y, "10", "DEJAVU SANS", "0", "0", "0", "0", "0", "0", "0", "0", "0", "", "1000",
                         "No. 00000"}));
    }
}

LabelPlacement previewPlacement(double w = 2.675, double h = 1) {
    LabelPlacement p;
    p.xScale = p.yScale = 10;
    p.width = w;
    p.height = h;
    return p;
}

void drawLoop(benchmark::State &state, const ItemRows &rows, const LabelPlacement &place, QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    RenderCache cache;
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter painter(&img);
        Graphics g(&painter, installedFonts());
        g.setAntiAliased(true);
        DrawLabel(rows, g, place, nullptr, &cache);
        painter.end();
        benchmark::DoNotOptimize(img.constBits());
    }
}

// One item of each kind on a 2.675 x 1 inch label at the preview's ten pixels per point.
void BM_DrawLabelOneItem(benchmark::State &state) {
    ItemRows rows;
    addItem(rows, int(state.range(0)), 0);
    state.SetLabel(rows.cell(0, 0).section(QLatin1Char('\t'), 0, 0).toStdString());
    drawLoop(state, rows, previewPlacement(), QSize(1926, 720));
}
BENCHMARK(BM_DrawLabelOneItem)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_DrawLabelTwentyItems(benchmark::State &state) {
    ItemRows rows;
    for (int i = 0; i < 20; ++i)
        addItem(rows, i % 6, i);
    drawLoop(state, rows, previewPlacement(), QSize(1926, 720));
}
BENCHMARK(BM_DrawLabelTwentyItems)->Unit(benchmark::kMicrosecond);

// A label as large as a letter page, printed: one unit per point on a 612 x 792 page.
void BM_DrawFullPageLabel(benchmark::State &state) {
    ItemRows rows;
    for (int i = 0; i < 20; ++i)
        addItem(rows, i % 6, i, 7.5);
    LabelPlacement place;
    place.width = 8.5;
    place.height = 11;
    drawLoop(state, rows, place, QSize(612, 792));
}
BENCHMARK(BM_DrawFullPageLabel)->Unit(benchmark::kMicrosecond);

// The whole preview paint on a 640 x 400 canvas, with nothing kept from an earlier paint (as
// the first paint of a window); range: label side in inches x 1000 and the view scale in
// percent. The counters show the bytes of the off-screen picture kept and of the finer one it
// is averaged from (none at and above two pixels per point).
void BM_PaintPreview(benchmark::State &state) {
    const double side = state.range(0) / 1000.0;
    const double scale = state.range(1) / 100.0;
    ItemRows rows;
    for (int i = 0; i < 20; ++i)
        addItem(rows, i % 6, i);
    const bool square = side > 3;
    QImage canvas(640, 400, QImage::Format_ARGB32_Premultiplied);
    RenderCache cache;
    cache.setFonts(installedFonts());
    ItemBounds bounds;
    PreviewPaint last;
    for (auto _ : state) {
        canvas.fill(Qt::lightGray);
        QPainter painter(&canvas);
        last = PaintPreview(painter, canvas.size(), rows,
                            LabelView{square ? side : 2.675, square ? side : 1, 72, scale}, bounds, &cache);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.counters["picture_MB"] = double(last.picture.width()) * last.picture.height() * 4 / 1e6;
    state.counters["drawing_MB"] = double(last.drawing.width()) * last.drawing.height() * 4 / 1e6;
}
BENCHMARK(BM_PaintPreview)
    ->Args({2675, 100})
    ->Args({2675, 800})
    ->Args({20000, 100})
    ->Args({20000, 800})
    ->Args({20000, 10})
    ->Unit(benchmark::kMillisecond);

// A 6000 x 4000 picture (a camera's size) of plain bands, quick to encode.
QString photoPayload(QRgb background) {
    QImage image(6000, 4000, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    for (int band = 0; band < 8; ++band)
        p.fillRect(0, band * 500, 6000, 120, QColor::fromHsv(band * 45, 200, 230));
    p.end();
    return PictureBytes::toCell(PictureBytes::encode(image));
}

// Repaints of the preview of a label with three such pictures, the design unchanged between
// paints (as when the window is uncovered or the view scale moves). The counters show the
// pictures decoded per paint and the megabytes the cache holds between paints.
void BM_PaintPreviewPhotos(benchmark::State &state) {
    ItemRows rows;
    const QRgb backgrounds[] = {qRgb(250, 240, 220), qRgb(220, 240, 250), qRgb(230, 250, 220)};
    for (int i = 0; i < 3; ++i)
        rows.addRow(rec({"PICTURE", QString::number(0.45 + i * 0.86), "0.5", "0.8", "0.53", "0"}), QString(), QString(),
                    photoPayload(backgrounds[i]));
    QImage canvas(640, 400, QImage::Format_ARGB32_Premultiplied);
    RenderCache cache;
    ItemBounds bounds;
    const auto paint = [&] {
        canvas.fill(Qt::lightGray);
        QPainter painter(&canvas);
        PaintPreview(painter, canvas.size(), rows, LabelView{2.625, 1, 72, 1.0}, bounds, &cache);
    };
    paint();  // the first paint decodes every picture in any case
    const int before = cache.decodeCount();
    for (auto _ : state) {
        paint();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.counters["decodes_per_paint"] =
        benchmark::Counter(double(cache.decodeCount() - before), benchmark::Counter::kAvgIterations);
    state.counters["cache_MB"] = double(cache.pictureBytes()) / 1e6;
}
BENCHMARK(BM_PaintPreviewPhotos)->Unit(benchmark::kMillisecond);

// The labels the preview benchmarks draw: the common 2.675 x 1 inch address label and a
// 4 x 3 inch shipping label.
struct BenchLabel {
    double width, height;
};
constexpr BenchLabel kLabels[] = {{2.675, 1}, {4, 3}};

// A design of `items` items cycling through all six kinds, spread over the label.
void makeDesign(ItemRows &rows, int items, const BenchLabel &label) {
    for (int i = 0; i < items; ++i)
        addItem(rows, i % 6, i, label.width - 0.3, label.height - 0.2);
}

// The design window's canvas as laid out (577 x 200 in the form, grown with the window).
const QSize kCanvas(697, 270);

// A whole repaint of the preview at 100 % with nothing changed, as when the window is
// uncovered; range: items, label (0: 2.675 x 1 in, 1: 4 x 3 in).
void BM_PreviewRepaint(benchmark::State &state) {
    const BenchLabel &label = kLabels[state.range(1)];
    ItemRows rows;
    makeDesign(rows, int(state.range(0)), label);
    QImage canvas(kCanvas, QImage::Format_ARGB32_Premultiplied);
    RenderCache cache;
    PreviewCache kept;
    ItemBounds bounds;
    for (auto _ : state) {
        canvas.fill(Qt::lightGray);
        QPainter painter(&canvas);
        PaintPreview(painter, canvas.size(), rows, LabelView{label.width, label.height, 72, 1.0}, bounds, &cache,
                     &kept);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.counters["items"] = double(state.range(0));
}
BENCHMARK(BM_PreviewRepaint)->ArgsProduct({{20, 200, 2000}, {0, 1}})->Unit(benchmark::kMillisecond);

// The first paint of a design, with nothing kept from an earlier paint: every row measured,
// the label drawn whole. Range as BM_PreviewRepaint.
void BM_PreviewFirstPaint(benchmark::State &state) {
    const BenchLabel &label = kLabels[state.range(1)];
    ItemRows rows;
    makeDesign(rows, int(state.range(0)), label);
    QImage canvas(kCanvas, QImage::Format_ARGB32_Premultiplied);
    RenderCache cache;
    ItemBounds bounds;
    for (auto _ : state) {
        canvas.fill(Qt::lightGray);
        QPainter painter(&canvas);
        PaintPreview(painter, canvas.size(), rows, LabelView{label.width, label.height, 72, 1.0}, bounds, &cache,
                     nullptr);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.counters["items"] = double(state.range(0));
}
BENCHMARK(BM_PreviewFirstPaint)->ArgsProduct({{20, 200, 2000}, {0, 1}})->Unit(benchmark::kMillisecond);

// A repaint after the view scale moved by one step (100 % and 101 % in turn, as while the
// slider is dragged): the label must be drawn anew. Range as BM_PreviewRepaint.
void BM_PreviewRescale(benchmark::State &state) {
    const BenchLabel &label = kLabels[state.range(1)];
    ItemRows rows;
    makeDesign(rows, int(state.range(0)), label);
    QImage canvas(kCanvas, QImage::Format_ARGB32_Premultiplied);
    RenderCache cache;
    PreviewCache kept;
    ItemBounds bounds;
    bool odd = false;
    for (auto _ : state) {
        canvas.fill(Qt::lightGray);
        QPainter painter(&canvas);
        PaintPreview(painter, canvas.size(), rows, LabelView{label.width, label.height, 72, odd ? 1.01 : 1.0}, bounds,
                     &cache, &kept);
        painter.end();
        odd = !odd;
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.counters["items"] = double(state.range(0));
    state.counters["decodes"] = cache.decodeCount();
    state.counters["draws"] = kept.pictureDraws();
    state.counters["reductions"] = kept.reductionCount();
}
BENCHMARK(BM_PreviewRescale)->ArgsProduct({{20, 200, 2000}, {0, 1}})->Unit(benchmark::kMillisecond);

// One keystroke at the preview's level: the text of `row` gets a letter more or one less, and
// the preview paints. Not inlined, so an instruction count can be limited to it
// (valgrind --tool=callgrind --toggle-collect='*previewKeystroke*').
[[gnu::noinline]] void previewKeystroke(ItemRows &rows, int row, bool erase, QImage &canvas, double scale,
                                        RenderCache &cache, PreviewCache &kept, ItemBounds &bounds) {
    QString text = rows.cell(row, ItemRows::PayloadCell);
    if (erase)
        text.chop(1);
    else
        text += QLatin1Char('x');
    rows.setCell(row, ItemRows::PayloadCell, text);
    canvas.fill(Qt::lightGray);
    QPainter painter(&canvas);
    PaintPreview(painter, canvas.size(), rows, LabelView{4, 3, 72, scale}, bounds, &cache, &kept);
}

// A keystroke into the text in the middle of a design on the 4 x 3 inch label, at 100 % in a
// canvas that shows the label's upper part (697 x 200), once keystrokes went before it, right
// after (not timed): 0, another keystroke; 1, a paint that drew the label whole at the same scale (the canvas a pixel
// taller or shorter in turn, as while the window is resized); 2, a paint at 101 % and one back
// at 100 % (the view scale moved and back). range: items, what came before.
void BM_PreviewKeystroke(benchmark::State &state) {
    const int items = int(state.range(0));
    const int before = int(state.range(1));
    ItemRows rows;
    makeDesign(rows, items, kLabels[1]);
    int row = items / 2;
    while (!rows.cell(row, ItemRows::RecordCell).startsWith(QLatin1String("TEXT")))
        ++row;
    QImage canvas(QSize(697, 200), QImage::Format_ARGB32_Premultiplied);
    QImage resized(QSize(697, 201), QImage::Format_ARGB32_Premultiplied);
    RenderCache cache;
    cache.setFonts(installedFonts());
    PreviewCache kept;
    ItemBounds bounds;
    const auto paintOn = [&](QImage &image, double scale) {
        image.fill(Qt::lightGray);
        QPainter painter(&image);
        PaintPreview(painter, image.size(), rows, LabelView{4, 3, 72, scale}, bounds, &cache, &kept);
    };
    paintOn(canvas, 1.0);
    // A letter typed and erased: what comes before each keystroke then follows a keystroke.
    previewKeystroke(rows, row, false, canvas, 1.0, cache, kept, bounds);
    previewKeystroke(rows, row, true, canvas, 1.0, cache, kept, bounds);
    bool erase = false;
    int keystrokes = 0;
    const int wholeBefore = kept.pictureDraws();
    for (auto _ : state) {
        if (before != 0) {
            state.PauseTiming();
            if (before == 1) {
                paintOn(resized, 1.0);
            } else {
                paintOn(canvas, 1.01);
            }
            paintOn(canvas, 1.0);
            state.ResumeTiming();
        }
        previewKeystroke(rows, row, erase, canvas, 1.0, cache, kept, bounds);
        erase = !erase;
        ++keystrokes;
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.counters["items"] = items;
    state.counters["keystrokes"] = keystrokes;
    state.counters["whole draws"] = kept.pictureDraws() - wholeBefore;
}
BENCHMARK(BM_PreviewKeystroke)->ArgsProduct({{20, 200, 2000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// A keystroke in a text editor of a design window: the key reaches the editor's text field,
// the editor writes the row's cells, the item list updates and the preview repaints, all in
// the real windows (offscreen). Keys alternate between typing a letter and erasing it.
// Range as BM_PreviewRepaint.
// One key typed into `field` as the user types it, and what it sets off (the list's and the
// preview's repaints) run to the end.
void typeKey(QWidget *field, int key, const QString &text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QApplication::sendEvent(field, &release);
    QApplication::processEvents();
}

void BM_EditorKeystroke(benchmark::State &state) {
    const BenchLabel &label = kLabels[state.range(1)];
    ScriptedPlatform platform;
    auto window = std::make_unique<MainWindow>();
    window->PopupUnits()->setCurrentIndex(0);
    window->EditLabelWidth()->setText(QString::number(label.width));
    window->EditLabelHeight()->setText(QString::number(label.height));
    window->EditViewScale()->setText(QStringLiteral("100"));
    makeDesign(*window->itemRows(), int(state.range(0)), label);
    window->PopulateListBox();
    window->resize(760, 520);
    window->show();
    window->TabPanel1()->setCurrentIndex(0);  // "Label Design"
    QApplication::processEvents();
    // The text in the middle of the design.
    int row = int(state.range(0)) / 2;
    while (!window->itemRows()->cell(row, 0).startsWith(QLatin1String("TEXT")))
        ++row;
    QWidget *editor = window->openItemEditor(ItemRecords::Kind::Text, row, false);
    QLineEdit *field = editor->findChild<QLineEdit *>(QStringLiteral("EditText"));
    field->setFocus();
    field->end(false);
    QApplication::processEvents();
    const PreviewCache &kept = window->Canvas1()->previewCache();
    const int wholeBefore = kept.pictureDraws(), partsBefore = kept.partDraws();
    bool erase = false;
    for (auto _ : state) {
        const int key = erase ? Qt::Key_Backspace : Qt::Key_X;
        const QString text = erase ? QString() : QStringLiteral("x");
        typeKey(field, key, text);
        erase = !erase;
    }
    if (!window->Canvas1()->isVisible())
        state.SkipWithError("the preview is not shown");
    if (window->itemRows()->cell(row, ItemRows::PayloadCell) != QLatin1String("Quillet label text") &&
        window->itemRows()->cell(row, ItemRows::PayloadCell) != QLatin1String("Quillet label textx"))
        state.SkipWithError("the keystrokes did not reach the row");
    state.counters["whole draws"] = kept.pictureDraws() - wholeBefore;
    state.counters["part draws"] = kept.partDraws() - partsBefore;
    delete editor;
    window->markUnchangedForTest();
    state.counters["items"] = double(state.range(0));
}
BENCHMARK(BM_EditorKeystroke)->ArgsProduct({{20, 200, 2000}, {0, 1}})->Unit(benchmark::kMillisecond);

// A picture like a photo: noise in every channel, which PNG cannot squeeze, so the payload of
// a `side` x `side` picture holds about 3 bytes per pixel (27 MB at 3000 x 3000).
QString photoPayload(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    quint32 state = 2463534242u;
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            state ^= state << 13;  // xorshift: quick, and the same picture every run
            state ^= state >> 17;
            state ^= state << 5;
            line[x] = 0xff000000u | (state & 0xffffffu);
        }
    }
    return PictureBytes::toCell(PictureBytes::encode(image));
}

// Ten keystrokes in the picture editor of a design window beside a picture of range(0) x
// range(0) pixels (100: a small one; 3000: a photo-like one, 27 MB of payload): the key reaches
// the editor's horizontal position field, the editor writes the row, the item list updates
// and the preview repaints, all in the real windows (offscreen). Keys alternate between typing
// a digit and erasing it. One iteration is the ten keystrokes, typed right after the preview
// was drawn whole (as after opening the design or changing the view scale; not timed), so
// that the first of them finds what it needs as it would then.
void BM_PictureEditorKeystrokes(benchmark::State &state) {
    const int side = int(state.range(0));
    ScriptedPlatform platform;
    auto window = std::make_unique<MainWindow>();
    window->PopupUnits()->setCurrentIndex(0);
    window->EditLabelWidth()->setText(QStringLiteral("4"));
    window->EditLabelHeight()->setText(QStringLiteral("3"));
    window->EditViewScale()->setText(QStringLiteral("100"));
    ItemRows &rows = *window->itemRows();
    rows.addRow(rec({"TEXT", "0.2", "0.4", "12", "DEJAVU SANS", "0", "0", "0", "0", "0", "1", "0", "0"}), QString(),
                QString(), QStringLiteral("Quillet label text"));
    const QString payload = photoPayload(side);
    const int row = rows.addRow(rec({"PICTURE", "2", "1.5", "2", "2", "0"}), QString(), QString(), payload);
    window->PopulateListBox();
    window->resize(760, 520);
    window->show();
    window->TabPanel1()->setCurrentIndex(0);  // "Label Design"
    QApplication::processEvents();
    QWidget *editor = window->openItemEditor(ItemRecords::Kind::Picture, row, false);
    QLineEdit *field = editor->findChild<QLineEdit *>(QStringLiteral("EditStartX"));
    field->setFocus();
    field->end(false);
    QApplication::processEvents();
    int decodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const char *scale : {"101", "100"}) {
            window->EditViewScale()->setText(QString::fromLatin1(scale));
            window->Canvas1()->update();
            QApplication::processEvents();
        }
        const int decodedBefore = PictureBytes::decodeCount();
        state.ResumeTiming();
        for (int k = 0; k < 10; ++k) {
            const bool erase = k % 2 == 1;
            const int key = erase ? Qt::Key_Backspace : Qt::Key_5;
            const QString text = erase ? QString() : QStringLiteral("5");
            typeKey(field, key, text);
        }
        decodes += PictureBytes::decodeCount() - decodedBefore;
    }
    if (!window->Canvas1()->isVisible())
        state.SkipWithError("the preview is not shown");
    state.counters["decodes_per_10"] = double(decodes) / double(state.iterations());
    if (rows.cell(row, ItemRows::RecordCell) != rec({"PICTURE", "2", "1.5", "2", "2", "0"}))
        state.SkipWithError("the keystrokes did not reach the row");
    if (rows.cell(row, ItemRows::PayloadCell) != payload)
        state.SkipWithError("the picture was lost");
    state.counters["payload_MB"] = double(payload.size()) / 1e6;
    delete editor;
    window->markUnchangedForTest();
}
BENCHMARK(BM_PictureEditorKeystrokes)->Arg(100)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    KeepLargeBlocksInHeap();  // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
