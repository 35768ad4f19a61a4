// How fast a design is written and read, and how long the reader takes to pass through a large
// file that is no design at all (it looks for the marker up to the file's end: linear in size).
//   build/bench/bench_setdocument

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

#include "document/SetDocument.h"
#include "platform/PictureBytes.h"

namespace {

// `rows` items of four kinds, the first picture `pictureSide` pixels square.
SetDocument design(int rows, int pictureSide) {
    SetDocument doc;
    doc.topMargin = "0.5";
    doc.leftMargin = "0.1875";
    QImage image(pictureSide, pictureSide, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < pictureSide; ++y)
        for (int x = 0; x < pictureSide; ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);  // noise: PNG cannot shrink it
    const QString picture = PictureBytes::toCell(PictureBytes::encode(image));
    for (int i = 0; i < rows; ++i) {
        switch (i % 4) {
        case 0: doc.rows.append(SetDocument::Row{"LINE\t1\t2\t3\t4\t1\t0\t0\t0", ""}); break;
        case 1:
            doc.rows.append(SetDocument::Row{"TEXT\t0.5\t0.5\t12\tDejaVu Sans\t0\t0\t0\t0\t1\t0\t0\t0", "Label text"});
            break;
        case 2: doc.rows.append(SetDocument::Row{"RECTANGLE\t1\t1\t2\t3\t1\t0\t0\t0\t0", ""}); break;
        case 3: doc.rows.append(SetDocument::Row{"PICTURE\t1\t1\t2\t2\t0", i == 3 ? picture : QString()}); break;
        }
    }
    return doc;
}

QByteArray bytesOf(const SetDocument &doc) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeSetDocument(buffer, doc);
    return bytes;
}

bool readsAsDesign(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    SetDocument doc;
    return readSetDocument(buffer, doc).complete;
}

void BM_WriteDesign(benchmark::State &state) {
    const SetDocument doc = design(int(state.range(0)), int(state.range(1)));
    qint64 size = 0;
    for (auto _ : state) {
        const QByteArray bytes = bytesOf(doc);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(size);
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_WriteDesign)->Args({10, 64})->Args({2000, 64})->Args({10, 1024});

void BM_ReadDesign(benchmark::State &state) {
    const QByteArray bytes = bytesOf(design(int(state.range(0)), int(state.range(1))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(readsAsDesign(bytes));
    }
    state.counters["bytes"] = double(bytes.size());
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadDesign)->Args({10, 64})->Args({2000, 64})->Args({10, 1024});

// A large file of zeros is a long run of empty strings before any marker; none comes.
void BM_ReadForeignZeros(benchmark::State &state) {
    const QByteArray bytes(int(state.range(0)), '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(readsAsDesign(bytes));
    }
}
BENCHMARK(BM_ReadForeignZeros)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
