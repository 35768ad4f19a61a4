// Taking a phone's photo into a picture item, as the picture editor's "Select Picture..."
// does in a shown design window: reading the file, turning it upright, storing it in the
// payload, and the first paint of the preview that decodes it again. Reports wall time and
// the peak memory of the whole process (Qt and the windows included). Each photo
// is taken in a process of its own so that its peak is its own:
//
//   bench_picture                 writes the photos (JPEG, with an orientation tag) into a
//                                 temporary folder, takes each, prints a table
//   bench_picture FILE            takes one photo (used by the above); prints
//                                 "wall_seconds maxrss_kb before_kb payload_bytes taken"

#include "document/ItemRows.h"
#include "editors/ItemEditor.h"
#include "mainwindow/MainWindow.h"
#include "platform/HeapTuning.h"
#include "platform/PictureBytes.h"
#include "support/ScriptedPlatform.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The peak resident memory of this process's own memory since it started its program
// (`VmHWM`; `ru_maxrss` would count what the parent held when it started the child).
long maxRssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// A photo-like picture: smooth bands with a little noise, as a camera's sensor leaves, so that
// neither JPEG nor PNG squeeze it to nothing. Written as a phone writes a portrait photo: the
// pixels stored sideways and an orientation tag saying to turn them a quarter.
QByteArray photo(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = 2463534242u;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int n = int(state & 15) - 8;
            line[x] = qRgb(std::clamp(x * 255 / width + n, 0, 255), std::clamp(y * 255 / height + n, 0, 255),
                           std::clamp(128 + n, 0, 255));
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(90);
    writer.write(image);
    // An Exif segment with the orientation tag 6, right after the start marker.
    QByteArray tiff("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    char size[2];
    qToBigEndian(quint16(app1.size() + 2), size);
    return jpeg.left(2) + QByteArray("\xff\xe1", 2) + QByteArray(size, 2) + app1 + jpeg.mid(2);
}

int takeOne(const QString &file) {
    ScriptedPlatform platform;
    auto window = std::make_unique<MainWindow>();
    window->resize(760, 520);
    window->show();
    window->TabPanel1()->setCurrentIndex(0);  // "Label Design"
    ItemRows &rows = *window->itemRows();
    const int row = rows.addRow(QStringLiteral(" "));
    ItemEditor *editor = window->openItemEditor(ItemRecords::Kind::Picture, row, true);
    editor->show();
    QApplication::processEvents();
    const long before = maxRssKb();

    QElapsedTimer clock;
    clock.start();
    platform.openAnswers << file;
    editor->findChild<QPushButton *>(QStringLiteral("BevelButton1"))->click();
    // Drawn at a size, so the preview decodes and shows it.
    rows.setCell(row, ItemRows::RecordCell, QStringLiteral("PICTURE\t1.3\t0.5\t0.6\t0.8\t0"));
    window->Canvas1()->repaint();
    QApplication::processEvents();
    const double seconds = clock.nsecsElapsed() / 1e9;

    const QString payload = rows.cell(row, ItemRows::PayloadCell);
    std::printf("%.3f %ld %ld %lld %d\n", seconds, maxRssKb(), before, qint64(payload.size()),
                platform.count(QStringLiteral("messageBox")) == 0 && !payload.isEmpty() ? 1 : 0);
    delete editor;
    window->markUnchangedForTest();
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    KeepLargeBlocksInHeap();  // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc == 2)
        return takeOne(QString::fromLocal8Bit(argv[1]));

    QTemporaryDir dir;
    const struct {
        const char *name;
        int width, height;  // as stored: shown turned, height x width
    } photos[] = {
        {"12 MP (4032 x 3024)", 4032, 3024},    {"36 MP (6000 x 6000)", 6000, 6000},
        {"50 MP (8160 x 6120)", 8160, 6120},    {"64 MP (9248 x 6936)", 9248, 6936},
        {"108 MP (12000 x 9000)", 12000, 9000},
    };
    QTextStream out(stdout);
    out << "| photo | JPEG MB | taken | wall s | peak MB | before MB | payload MB "
           "|\n|---|---:|---|---:|---:|---:|---:|\n";
    out.flush();
    for (const auto &p : photos) {
        const QString file = dir.filePath(QStringLiteral("%1x%2.jpg").arg(p.width).arg(p.height));
        qint64 jpegBytes = 0;
        {
            const QByteArray bytes = photo(p.width, p.height);
            jpegBytes = bytes.size();
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                return 1;
        }
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {file});
        child.waitForFinished(-1);
        const QStringList f = QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '));
        if (f.size() < 5) {
            out << "| " << p.name << " | failed |\n";
            continue;
        }
        out << "| " << p.name << " | " << QString::number(jpegBytes / 1e6, 'f', 1) << " | "
            << (f[4].trimmed() == QLatin1String("1") ? "yes" : "no (refused)") << " | " << f[0] << " | "
            << QString::number(f[1].toDouble() / 1024, 'f', 0) << " | "
            << QString::number(f[2].toDouble() / 1024, 'f', 0) << " | "
            << QString::number(f[3].toDouble() / 1e6, 'f', 1) << " |\n";
        out.flush();
        QFile::remove(file);
    }
    return 0;
}
